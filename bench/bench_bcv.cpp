// Reading the set elements of a reused BCV file (kxrtb2) against a plain read of the file's bytes
// and a loop copying the 12-character names into an array, in the same run, for 10^6 names.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "closure/element_reader.hpp"
#include "files/close_position.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/typed_get_put.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "modeltables/bcv_file.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

namespace k = kdkxcom1;

// The three sizes must add up to total: 500 + 500 + 999'000 = 1'000'000. The ELAD positions 1, 501
// and 1001 that the fixture writes follow from them, so a changed size needs changed positions
// too.
constexpr std::int32_t sizes[3] = {500, 500, 999'000};  // 10^6 names
constexpr std::int32_t total = 1'000'000;

// Names run from "e1" to "e1000000", at most 8 characters, so each fits the 12-character width
// used for STEL.
std::string name_of(std::int32_t i) { return "e" + std::to_string(i); }

struct bcv_file {
    std::filesystem::path dir, path;
    std::int32_t unit = 0;

    // Writes the file once, closes it for reuse, and then puts the set count and sizes into
    // kdkxcom1, where run_ours takes them as arguments for kxrtb2.
    bcv_file() {
        vtbas1_variables::reset();
        vtrun::reset();
        vtrun::apply_defaults(0);
        std::string e;
        vtscmp(e);
        vtseha("off", e);
        std::int32_t u = 0;
        vtunit("begin", u, e);
        dir = std::filesystem::temp_directory_path() / ("vtbench_bcv_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = dir / "model.bcv";
        vtunit("new", unit, e);
        std::int32_t acrecl = 0;
        bool ok = false;
        opsfpn(unit, path.string(), "new", "header", 0, acrecl, ok, e);
        std::string wt = "ha";
        vtflwt("wr", unit, wt, e);
        vt::array1<std::string> st{"k", "k", "k"};
        putcv(unit, "ELST", st, 3, 1, 3, 1, "element status", e);
        vt::array1<std::int32_t> elad{1, 501, 1001};
        putim(unit, "ELAD", elad, 3, 1, 3, 1, "first positions", e);
        vt::array1<std::string> names(total);
        for (std::int32_t i = 1; i <= total; ++i) names(i) = name_of(i);
        putcv(unit, "STEL", names, total, 1, total, 12, "element names", e);
        clnwhf(unit, "keep", e);
        k::allst("p", 3, e);
        k::numst = 3;
        // ssz counts from 1 and sizes from 0, so ssz(3) takes sizes[2] = 999'000.
        for (std::int32_t i = 1; i <= 3; ++i) k::ssz(i) = sizes[i - 1];
    }
    ~bcv_file() { std::filesystem::remove_all(dir); }
};

// Built on the first call and destroyed at normal program exit, which removes its folder. Both
// runners call it before starting their clocks, so writing the file is in neither of their times.
bcv_file& fixture() {
    static bcv_file f;
    return f;
}

// Times open, kxrtb2 and close together. The call to allel comes before the clock starts and the
// reset after it stops.
double run_ours() {
    bcv_file& f = fixture();
    std::string e;
    qrinc3::allel("p", total, e);
    const auto t0 = std::chrono::steady_clock::now();
    std::int32_t acrecl = 0;
    bool ok = false;
    opsfpn(f.unit, f.path.string(), "old", "header", 0, acrecl, ok, e);
    kxrtb2(f.unit, k::mmnst, k::numst, k::ssz, k::stadd, k::stelst, qrinc3::mmel, e);
    clfile(f.unit, "keep", e);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Checked after the clock has stopped. Only the first 8 characters of the last name are
    // compared, so what follows them in the store does not matter; a mismatch ends the program
    // instead of reporting a time.
    if (qrinc3::stel(total).substr(0, name_of(total).size()) != name_of(total)) std::abort();
    qrinc3::reset();
    return s;
}

// The baseline: the file's bytes in one read, the names copied 12 characters at a time.
double run_plain() {
    bcv_file& f = fixture();
    // Both arrays are allocated and touched before the clock starts, as the element store is.
    static std::vector<char> names(static_cast<std::size_t>(total) * 12, ' ');
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(f.path));
    static std::vector<char> bytes;
    // The static vector keeps its capacity, so a later call with the same file size zeroes it
    // without allocating again.
    bytes.assign(size, 0);
    const auto t0 = std::chrono::steady_clock::now();
    const int fd = ::open(f.path.c_str(), O_RDONLY);
    std::size_t got = 0;
    // read may return fewer bytes than asked for, hence the loop. An early end of file or an
    // error, including a descriptor of -1 from a failed open, aborts.
    while (got < size) {
        const ssize_t r = ::read(fd, bytes.data() + got, size - got);
        if (r <= 0) std::abort();
        got += static_cast<std::size_t>(r);
    }
    ::close(fd);
    // The copy starts at the first occurrence of "e1" in the file's bytes.
    const std::string first = name_of(1);
    const char* p = static_cast<const char*>(memmem(bytes.data(), size, first.data(), first.size()));
    if (p == nullptr) std::abort();
    std::size_t off = static_cast<std::size_t>(p - bytes.data());
    // The second condition ends the loop when fewer than 12 bytes remain, so memcpy stays inside
    // bytes.
    for (std::int32_t i = 0; i < total && off + 12 <= size; ++i, off += 12)
        std::memcpy(names.data() + static_cast<std::size_t>(i) * 12, bytes.data() + off, 12);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(names.data());
    return s;
}

// The counters come from the runners' own clocks. The time the library itself prints covers both
// runners and their untimed preparation, and in the first iteration the building of the fixture.
void BM_Pair(benchmark::State& state) {
    double ours = 0, plain = 0;
    for (auto _ : state) {
        ours += run_ours();
        plain += run_plain();
    }
    state.counters["kxrtb2_ms"] = 1000 * ours / static_cast<double>(state.iterations());
    state.counters["plain_ms"] = 1000 * plain / static_cast<double>(state.iterations());
    state.counters["ratio"] = ours / plain;
}
BENCHMARK(BM_Pair)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
