// Positioning at the end of large sequential files, and the unit pool's scans.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "files/close_position.hpp"
#include "files/unit_pool.hpp"
#include "platform/record_io.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

// The process id in the name keeps benchmarks running at the same time from sharing a file.
std::string temp_name(const char* what) {
    return (std::filesystem::temp_directory_path() / ("vtbench_" + std::to_string(::getpid()) + what)).string();
}

void BM_EndseqUnformatted(benchmark::State& state) {
    vtbas1_variables::reset();
    vtrun::reset();
    vtrun::apply_defaults(0);
    std::string e, msg;
    std::int32_t u = 0;
    vtunit("begin", u, e);
    vtunit("new", u, e);
    vtio::OpenOptions o;
    o.status = "replace";
    o.form = vtio::Form::unformatted;
    const std::string name = temp_name("_endseq.bin");
    vtio::open_unit(u, name, o, msg);
    std::vector<float> rec(16, 1.0f);
    const auto nrec = state.range(0);
    // Each record carries 16 floats, 64 bytes, so 100000 records hold 6.4 MB of values. The
    // writing is outside the timed loop.
    for (std::int64_t i = 0; i < nrec; ++i) vtio::write_record(u, rec.data(), rec.size() * sizeof(float), msg);
    bool ok = false;
    // The unit stays open between rounds, so each call after the first starts from where the
    // previous one left the file.
    for (auto _ : state) {
        endseq(u, "unformatted", ok, e);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * nrec);
    clfile(u, "delete", e);
}
BENCHMARK(BM_EndseqUnformatted)->Arg(100000)->Unit(benchmark::kMillisecond);

// The library may call this function several times while settling the iteration count, so each
// call sets up the pool again before taking its 1000 units.
void BM_UnitPoolNewEnd(benchmark::State& state) {
    vtbas1_variables::reset();
    std::string e;
    std::int32_t u = 0;
    vtunit("begin", u, e);
    std::vector<std::int32_t> held(1000);
    for (auto& h : held) vtunit("new", h, e);  // a nearly full pool: the scan is long
    for (auto _ : state) {
        // The unit is given back in the same round, so every round meets the same 1000 held units.
        vtunit("new", u, e);
        vtunit("end", u, e);
    }
}
BENCHMARK(BM_UnitPoolNewEnd);

}  // namespace

BENCHMARK_MAIN();
