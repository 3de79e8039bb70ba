// Cost of the call-information guard on the entry and exit of a routine, untraced and traced.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "runtime/vt_callinfo.hpp"

namespace {

void leaf() { vt_callinfo::scope ci("VTBENCH"); }

void BM_GuardUntraced(benchmark::State& state) {
    vt_callinfo::init_callinfo(0.05f, false, 55);
    for (auto _ : state) leaf();
}
BENCHMARK(BM_GuardUntraced);

void BM_GuardTraced(benchmark::State& state) {
    vt_callinfo::init_callinfo(0.05f, false, 55, {"--trace=1"});
    vt_callinfo::cinfo.trace = false;  // accumulate without printing
    for (auto _ : state) leaf();
}
BENCHMARK(BM_GuardTraced);

}  // namespace

BENCHMARK_MAIN();
