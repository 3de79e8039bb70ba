// Pointer lists over 10 million components in 2,000 variables, half of them partly listed:
// the list to a flag array and back (ssltc, ssctl) and the complement (opptr), against plain
// loops over std::vector doing the same work in the same run. Times are the best of five;
// the counters give both and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "closure/pointer_lists.hpp"

namespace {

constexpr std::int32_t nvar = 2'000;
constexpr std::int32_t per_var = 5'000;  // 10 million components in all
constexpr std::int64_t ncol = std::int64_t{nvar} * per_var;
constexpr int repeats = 5;

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Even variables list every third component; odd ones are all listed or not at all.
struct lists {
    ivec1 vectle{ivec1(nvar, per_var)}, counts{ivec1(nvar, 0)}, entries;
    std::int32_t total = 0;
    lists() {
        std::vector<std::int32_t> e;
        for (std::int32_t i = 1; i <= nvar; ++i) {
            if (i % 2 == 0) {
                for (std::int32_t c = 1; c <= per_var; c += 3) e.push_back(c);
                counts(i) = (per_var + 2) / 3;
            } else {
                counts(i) = i % 4 == 1 ? per_var : 0;
            }
        }
        total = static_cast<std::int32_t>(e.size());
        entries.resize(static_cast<std::int64_t>(e.size()) * 3);
        std::copy(e.begin(), e.end(), entries.data());
    }
};

// What a user could write: flags from the counts and entries, entries back from the flags.
std::int32_t plain_round_trip(const lists& l, std::vector<char>& flags, std::vector<std::int32_t>& out) {
    std::fill(flags.begin(), flags.end(), 'n');
    std::int64_t start = 0, nex = 0;
    for (std::int32_t i = 0; i < nvar; ++i) {
        const std::int32_t n = l.vectle.data()[i], s = l.counts.data()[i];
        if (s == n) std::fill(flags.begin() + start, flags.begin() + start + n, 'y');
        else
            for (std::int32_t j = 0; j < s; ++j) flags[static_cast<std::size_t>(start + l.entries.data()[nex + j] - 1)] = 'y';
        if (s != n) nex += s;
        start += n;
    }
    std::int32_t t = 0;
    start = 0;
    for (std::int32_t i = 0; i < nvar; ++i) {
        const std::int32_t n = l.vectle.data()[i];
        const char* f = flags.data() + start;
        if (std::any_of(f + 1, f + n, [&](char c) { return c != f[0]; }))
            for (std::int32_t j = 0; j < n; ++j)
                if (f[j] == 'y') out[static_cast<std::size_t>(t++)] = j + 1;
        start += n;
    }
    return t;
}

// What a user could write for the complement: mark the listed components, keep the others.
std::int32_t plain_complement(const lists& l, std::vector<std::int32_t>& work, std::vector<std::int32_t>& out) {
    std::int32_t t = 0;
    std::int64_t used = 0;
    for (std::int32_t i = 0; i < nvar; ++i) {
        const std::int32_t m = l.vectle.data()[i], o = l.counts.data()[i];
        if (o == 0 || o == m) continue;
        std::fill(work.begin(), work.begin() + m, 0);
        for (std::int32_t k = 0; k < o; ++k) work[static_cast<std::size_t>(l.entries.data()[used + k] - 1)] = 1;
        used += o;
        for (std::int32_t k = 0; k < m; ++k)
            if (work[static_cast<std::size_t>(k)] == 0) out[static_cast<std::size_t>(t++)] = k + 1;
    }
    return t;
}

void BM_PointerLists(benchmark::State& state) {
    const lists l;
    const std::int32_t mmlist = static_cast<std::int32_t>(l.entries.size());
    std::string errmes, chlst(static_cast<std::size_t>(ncol), ' ');
    ivec1 back(mmlist), finaln(nvar), finall(mmlist), work(per_var);
    std::vector<char> flags(static_cast<std::size_t>(ncol));
    std::vector<std::int32_t> out(static_cast<std::size_t>(mmlist)), pwork(per_var);
    double ours_rt = 1e30, plain_rt = 1e30, ours_op = 1e30, plain_op = 1e30;
    for (auto _ : state) {
        for (int r = 0; r < repeats; ++r) {
            std::int32_t ts = 0, tf = 0;
            auto t0 = std::chrono::steady_clock::now();
            ssltc('y', 'n', l.counts, l.entries, l.vectle, ncol, nvar, mmlist, ncol, 1, chlst, errmes);
            ssctl('y', ncol, 1, chlst, nvar, l.vectle, nvar, 0, l.counts, mmlist, "MMLIST", 0, back, ts, errmes);
            ours_rt = std::min(ours_rt, seconds_since(t0));
            t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(plain_round_trip(l, flags, out));
            plain_rt = std::min(plain_rt, seconds_since(t0));
            t0 = std::chrono::steady_clock::now();
            opptr(nvar, l.vectle, l.counts, l.total, l.entries, mmlist, per_var, finaln, tf, finall, work, errmes);
            ours_op = std::min(ours_op, seconds_since(t0));
            t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(plain_complement(l, pwork, out));
            plain_op = std::min(plain_op, seconds_since(t0));
            benchmark::DoNotOptimize(ts + tf);
        }
        state.SetIterationTime(ours_rt + ours_op);
    }
    state.counters["flags_and_back_s"] = ours_rt;
    state.counters["plain_flags_and_back_s"] = plain_rt;
    state.counters["flags_and_back_ratio"] = ours_rt / plain_rt;  // target: at most 2
    state.counters["complement_s"] = ours_op;
    state.counters["plain_complement_s"] = plain_op;
    state.counters["complement_ratio"] = ours_op / plain_op;  // target: at most 2
}

BENCHMARK(BM_PointerLists)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
