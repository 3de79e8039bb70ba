// One pass of the per-statement coefficient memory calls in low-memory mode over a synthetic data
// job of 20,000 FORMULA statements with 5 coefficients each (its own and four earlier ones),
// against a plain walk that reads every statement's list once in the same run. Reports the time
// ratio (calls / walk).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "memory/coefficient_memory.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/program_callbacks.hpp"

namespace {

constexpr std::int32_t nstatements = 20'000;
constexpr std::int32_t per_statement = 5;
constexpr std::int32_t back[per_statement - 1] = {1, 3, 7, 20};  // the earlier coefficients used

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Statement g assigns coefficient g from coefficients g-1, g-3, g-7 and g-20 (those that exist).
void build_model() {
    using namespace kdkxcom1;
    reset();
    kxbas1::reset();
    qrinc1::reset();
    const std::int32_t n = nstatements;
    numcs = n;
    csnam.set_rows(n);
    cslb.set_rows(n);
    cstp.set_rows(n, 'r');
    cspostsim.set_rows(n, 'n');
    for (auto* c : {&csmpdm, &csmpcd, &csvrp}) c->set_rows(n, 0);
    csisallocated.set_rows(n, false);
    cssize.set_rows(n, 0);
    numig = n;
    ncsrig.set_rows(n, 0);
    igtbn.set_rows(n, 0);
    igtp.set_rows(n, "fm");
    doig.set_rows(n, 'y');
    igpostsim.set_rows(n, 'n');
    igdone.set_rows(n, false);
    std::vector<std::int32_t> list;
    for (std::int32_t g = 1; g <= n; ++g) {
        list.push_back(g);
        for (std::int32_t b : back) list.push_back(g - b >= 1 ? g - b : g);
        ncsrig(g) = per_statement;
    }
    tcsrig = static_cast<std::int32_t>(list.size());
    csrig.set_rows(tcsrig, 0);
    for (std::size_t k = 0; k < list.size(); ++k) csrig(static_cast<std::int64_t>(k) + 1) = list[k];
    kxbas1::datamaniplowmem = true;
    coefficient_memory::reset();

    // Plain functions, as the model programs register them.
    program_callbacks::callbacks cb;
    cb.kxal1c = +[](std::int32_t cs) {
        if (csisallocated(cs)) return;
        csisallocated(cs) = true;
        cssize(cs) = 1000;
    };
    cb.kxda1c = +[](std::int32_t cs) { csisallocated(cs) = false; };
    program_callbacks::register_callbacks(cb);
}

double one_pass() {
    std::string em;
    const auto t0 = std::chrono::steady_clock::now();
    for (std::int32_t g = 1; g <= nstatements; ++g) {
        kxchmembefig(g, em);
        kxchmemaftig(g, em);
    }
    return seconds_since(t0);
}

// The baseline: every statement's list read once, as a plain loop over the same tables.
double plain_walk(std::int64_t& sum) {
    using namespace kdkxcom1;
    const auto t0 = std::chrono::steady_clock::now();
    std::int64_t at = 0;
    for (std::int32_t g = 1; g <= numig; ++g) {
        const std::int32_t n = ncsrig(g);
        for (std::int32_t k = 1; k <= n; ++k) sum += csrig(at + k);
        at += n;
    }
    return seconds_since(t0);
}

void BM_CoefMemPass(benchmark::State& state) {
    // The fastest of the runs of each, so that a busy machine disturbs the ratio less.
    double calls_s = 1e9, walk_s = 1e9;
    for (auto _ : state) {
        build_model();
        const double c = one_pass();
        benchmark::DoNotOptimize(kdkxcom1::maxprecsmem);
        std::int64_t sum = 0;
        const double w = plain_walk(sum);
        benchmark::DoNotOptimize(sum);
        calls_s = std::min(calls_s, c);
        walk_s = std::min(walk_s, w);
        state.SetIterationTime(c);
    }
    state.counters["calls_s"] = calls_s;
    state.counters["walk_s"] = walk_s;
    state.counters["time_ratio"] = calls_s / walk_s;  // target: at most 20
    state.counters["max_bytes"] = static_cast<double>(kdkxcom1::maxprecsmem);
}

BENCHMARK(BM_CoefMemPass)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
