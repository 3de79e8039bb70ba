// The value check of one onto set mapping of 10 million values into 10,000 elements (kxchmr),
// against a plain loop over the same values in the same run: range-check each value, mark it in
// a 10,000-entry array, then scan the marks. Reports both times (best of five) and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "modeltables/kdkxcom1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "sets/mapping_checks.hpp"
#include "sets/set_store.hpp"

namespace {

constexpr std::int32_t ndomain = 10'000'000;
constexpr std::int32_t ncodomain = 10'000;
constexpr int repeats = 5;

std::vector<std::int32_t>& mapping() {
    static std::vector<std::int32_t> v;
    return v;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Two sets without element names and one mapping between them, declared onto.
void make_tables() {
    namespace k = kdkxcom1;
    k::reset();
    k::numst = k::mmnst = 2;
    k::stnam.set_rows(2);
    k::stnam(1) = "DOM";
    k::stnam(2) = "COD";
    k::stadd.set_rows(2, 0);
    k::stelst.set_rows(2, 'u');
    k::ssz.set_rows(2, 0);
    k::ssz(1) = ndomain;
    k::ssz(2) = ncodomain;
    k::numcs = k::mmncs = 1;
    k::csnam.set_rows(1, "MAP");
    k::csmpdm.set_rows(1, 1);
    k::csmpcd.set_rows(1, 2);
    k::csmptp.set_rows(1, "o ");
    mapping().resize(ndomain);
    for (std::int32_t i = 0; i < ndomain; ++i) mapping()[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(std::int64_t{i} * 7919 % ncodomain + 1);
    program_callbacks::callbacks cb;
    cb.kxctp = [](std::int32_t, tpcsvcrpointers&, tpcsvcdpointers&, tpcsvcipointers& i, tpcscpointers&,
                  std::string&) { i.pivalues(1).point_at(mapping().data(), {ndomain}); };
    program_callbacks::register_callbacks(cb);
}

// What a user could write: one pass of range checks and marks, then a scan of the marks.
bool plain_check(const std::vector<std::int32_t>& v) {
    std::vector<unsigned char> reached(ncodomain + 1, 0);
    bool bad = false;
    for (std::int32_t x : v) {
        if (x < 1 || x > ncodomain) {
            bad = true;
            continue;
        }
        reached[static_cast<std::size_t>(x)] = 1;
    }
    for (std::int32_t j = 1; j <= ncodomain; ++j) bad |= reached[static_cast<std::size_t>(j)] == 0;
    return bad;
}

void BM_OntoMappingCheck(benchmark::State& state) {
    make_tables();
    std::string errmes;
    double ours = 1e30, plain = 1e30;
    for (auto _ : state) {
        for (int r = 0; r < repeats; ++r) {
            mapping_methods::reset();  // a mapping is examined once per run
            auto t0 = std::chrono::steady_clock::now();
            kxchmr(true, 1, errmes);
            ours = std::min(ours, seconds_since(t0));
            t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(plain_check(mapping()));
            plain = std::min(plain, seconds_since(t0));
        }
        state.SetIterationTime(ours);
    }
    state.counters["kxchmr_s"] = ours;
    state.counters["plain_s"] = plain;
    state.counters["time_ratio"] = ours / plain;  // target: at most 1.5
}

BENCHMARK(BM_OntoMappingCheck)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
