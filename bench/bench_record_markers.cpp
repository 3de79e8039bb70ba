// Conversion of files with variable-length record markers: many small records and a few large ones.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "files/record_markers.hpp"
#include "files/unit_pool.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

// Times vttclf converting marked records from "lah" to "fuj". BM_ConvertLah resets the shared
// run-time state, has make_lah write the input once outside the timed loop, converts it on each
// pass and then removes both files. The process id in the names keeps concurrent runs apart.
std::string temp_name(const char* what) {
    return (std::filesystem::temp_directory_path() / ("vtbench_" + std::to_string(::getpid()) + what)).string();
}

// A file of nrec records of len bytes in the variable-marker layout, written through the
// marker writer's own rules (lengths below 2^30).
void make_lah(const std::string& name, std::int64_t nrec, std::int32_t len) {
    // The low two bits hold n, the count of bytes beyond the first, and the trailing marker
    // reverses the bytes so that a backward reader meets those bits first. Length 100 gives n = 1
    // and x = 401, lead bytes 0x91 0x01.
    auto marker = [](std::int64_t v, bool lead) {
        const int n = v <= 63 ? 0 : v <= 16383 ? 1 : v <= 4194303 ? 2 : 3;
        const std::uint32_t x = static_cast<std::uint32_t>(v * 4 + n);
        std::string b;
        for (int i = 0; i <= n; ++i) b += static_cast<char>(x >> (8 * (lead ? i : n - i)));
        return std::make_pair(b, n);
    };
    std::ofstream f(name, std::ios::binary);
    f.put(static_cast<char>(253));
    const std::string data(static_cast<std::size_t>(len), 'd');
    const auto [lead, n] = marker(len, true);
    // Counts the lead marker too: 100 data bytes after a two-byte marker give 102.
    const std::string trail = marker(len + n + 1, false).first;
    for (std::int64_t i = 0; i < nrec; ++i) f << lead << data << trail;
}

void BM_ConvertLah(benchmark::State& state) {
    vtbas1_variables::reset();
    vtrun::reset();
    vtrun::apply_defaults(0);
    std::string e;
    std::int32_t u = 0;
    vtunit("begin", u, e);
    const std::string in = temp_name("_in.lah"), out = temp_name("_out.fuj");
    const std::int64_t nrec = state.range(0);
    const std::int32_t len = static_cast<std::int32_t>(state.range(1));
    make_lah(in, nrec, len);
    for (auto _ : state) {
        bool doneok = false, result = false;
        vttclf("lah", in, "fuj", out, true, doneok, result, e);
        benchmark::DoNotOptimize(result);
    }
    // Counts data bytes alone, without the markers.
    state.SetBytesProcessed(state.iterations() * nrec * len);
    std::filesystem::remove(in);
    std::filesystem::remove(out);
}
BENCHMARK(BM_ConvertLah)->Args({100000, 100})->Args({64, 1 << 20})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
