// LOOP statements: the cost of one repetition of a loop with an empty body (the LOOP call that
// reads and checks the loop's header record and advances the index, the END LOOP call that reads
// its header record and rewinds the loop's file), against a plain loop that parses the same two
// header records from memory.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "datastatements/loop_statements.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "platform/record_io.hpp"

namespace {

namespace k = kdkxcom1;
constexpr std::int32_t main_unit = 941, loop_unit = 942;
constexpr std::int32_t reps = 10'000'000;

// Builds an 11-byte record: the six characters LBL lp, the four bytes of igno in the machine's own
// byte order, then be. BM_plain_loop reads these positions by fixed offsets, so a change of layout
// here must be carried over there.
std::string header(std::int32_t igno, char be) {
    std::string r = "LBL lp";
    char b[4];
    std::memcpy(b, &igno, 4);
    r.append(b, 4);
    r += be;
    return r;
}

// Sets up the units and tables for as long as the object lives, so it must exist before the first
// kxloop call. The tables and unit numbers are process-wide: two objects must not be alive at
// once.
struct loop_files {
    std::filesystem::path dir;
    loop_files() {
        // The process id keeps simultaneous runs out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("bench_loop_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::string msg;
        vtio::OpenOptions o;
        o.status = "replace";
        o.form = vtio::Form::unformatted;
        const std::string b = header(1, 'b'), e = header(2, 'e');
        vtio::open_unit(main_unit, (dir / "main").string(), o, msg);
        vtio::open_unit(loop_unit, (dir / "loop").string(), o, msg);
        // Both files get both headers, b before e, and are rewound so that the next read starts at
        // b, not past e.
        for (std::int32_t u : {main_unit, loop_unit}) {
            vtio::write_record(u, b.data(), b.size(), msg);
            vtio::write_record(u, e.data(), e.size(), msg);
            vtio::rewind_unit(u, msg);
        }
        k::numig = 2;
        k::igtp.set_rows(2, "lp");
        k::igtbn.set_rows(2);
        k::igtbn(1) = 1;
        k::igtbn(2) = 2;
        k::doig.set_rows(2, 'y');
        k::numst = 1;
        k::ssz.set_rows(1, reps);
        k::stadd.set_rows(1, 1);
        k::numloopig = 2;
        k::loopigarray[0] = {1, 'b', 1, 1, 2, -1, "L", 1, loop_unit, false};
        k::loopigarray[1] = {2, 'e', 1, 1, 1, -1, "L", 1, main_unit, false};
        kxbas1::iskxprog = true;
        qrinc1::echo1 = false;
    }
    // Closes the units before removing the directory that holds their files, then resets the
    // kdkxcom1 tables. iskxprog and echo1 keep the values set by the constructor.
    ~loop_files() {
        std::string msg;
        vtio::close_unit(main_unit, true, msg);
        vtio::close_unit(loop_unit, true, msg);
        std::filesystem::remove_all(dir);
        k::reset();
    }
};

void BM_kxloop_empty_body(benchmark::State& state) {
    loop_files files;
    std::string errmes, msg;
    bool cyc = false, brk = false;
    for (auto _ : state) {
        // Each pass must start at the first record of the main file, wherever the pass before left
        // it.
        vtio::rewind_unit(main_unit, msg);
        std::int32_t axsun = main_unit;
        for (std::int32_t i = 1; i <= reps; ++i) {
            kxloop(axsun, 1, i, cyc, brk, errmes);
            kxloop(axsun, 2, i, cyc, brk, errmes);
        }
        benchmark::DoNotOptimize(axsun);
    }
    // The inverted rate is time / (iterations * reps * 1e-9), hence nanoseconds: a pass of 0.5 s
    // gives 0.5 / 0.01 = 50.
    state.counters["ns_per_rep"] =
        benchmark::Counter(reps * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Baseline: the two framed header records in memory, parsed and checked per repetition.
void BM_plain_loop(benchmark::State& state) {
    std::string file;
    for (const std::string& r : {header(1, 'b'), header(2, 'e')}) {
        // The length stands before and after the record, so 11 bytes take 19 and the second header
        // starts at byte 19.
        const std::int32_t n = static_cast<std::int32_t>(r.size());
        file.append(reinterpret_cast<const char*>(&n), 4);
        file += r;
        file.append(reinterpret_cast<const char*>(&n), 4);
    }
    std::int64_t sum = 0;
    for (auto _ : state) {
        std::int32_t value = -1;
        for (std::int32_t i = 1; i <= reps; ++i) {
            std::size_t pos = 0;
            for (std::int32_t want : {1, 2}) {
                std::int32_t len = 0, igno = 0;
                std::memcpy(&len, file.data() + pos, 4);
                // Behind the 4-byte length, the l of lp is at 4 + 4 = 8 and igno at 4 + 6 = 10.
                // The second igno is at byte 29, which is unaligned, hence memcpy.
                std::memcpy(&igno, file.data() + pos + 10, 4);
                if (file[pos + 8] != 'l' || igno != want) std::abort();
                pos += static_cast<std::size_t>(len) + 8;
            }
            // A value of -1 means not yet started: the first repetition gives 1, later ones add 1,
            // so it must equal i.
            value = value < 0 ? 1 : value + 1;
            if (value != i) std::abort();
            // Without this the compiler could parse the unchanging bytes once and move the work
            // out of the loop.
            benchmark::DoNotOptimize(file.data());
        }
        sum += value;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["ns_per_rep"] =
        benchmark::Counter(reps * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_kxloop_empty_body)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_plain_loop)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
