// The blocked dense kernel ma50g (block size 128) against LAPACK's sgetrf from OpenBLAS on the
// same matrices, one thread, least of 5 interleaved repetitions. Counter time_ratio = ours/sgetrf.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "sparselu/ma50_dense.hpp"

extern "C" {
// Fortran calling convention: every argument is passed by address, and lda is the distance between
// columns.
void sgetrf_(const int* m, const int* n, float* a, const int* lda, int* ipiv, int* info);
void openblas_set_num_threads(int num_threads);
}

namespace {

double seconds_of(auto&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The second argument is a multiplier, so m >= n always holds and n pivots are enough for both
// kernels. The fixed seed gives the same matrix on every run.
void BM_ma50g_vs_sgetrf(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int m = n * static_cast<int>(state.range(1));
    openblas_set_num_threads(1);
    std::mt19937 g(42);
    std::uniform_real_distribution<float> v(-1.0f, 1.0f);
    std::vector<float> a0(static_cast<std::size_t>(m) * n);
    for (auto& x : a0) x = v(g);
    std::vector<float> a(a0.size());
    std::vector<std::int32_t> ipiv(n);
    std::vector<int> lpiv(n);
    double ours = 1e30, lapack = 1e30;
    for (auto _ : state) {
        for (int rep = 0; rep < 5; ++rep) {
            // Both kernels factorize in place, so the input is restored before each call, outside
            // the timed part.
            std::copy(a0.begin(), a0.end(), a.begin());
            std::int32_t rank = 0;
            ours = std::min(ours, seconds_of([&] { ma50g(m, n, a.data(), m, 128, 0.0f, ipiv.data(), rank); }));
            benchmark::DoNotOptimize(a.data());
            std::copy(a0.begin(), a0.end(), a.begin());
            int info = 0;
            lapack = std::min(lapack, seconds_of([&] { sgetrf_(&m, &n, a.data(), &m, lpiv.data(), &info); }));
            benchmark::DoNotOptimize(a.data());
        }
        // Only the least ma50g time is reported as the iteration's time; copies and sgetrf stay
        // out of it.
        state.SetIterationTime(ours);
    }
    // Below 1 means that ma50g was faster.
    state.counters["time_ratio"] = ours / lapack;
    state.counters["ours_s"] = ours;
    state.counters["sgetrf_s"] = lapack;
}

}  // namespace

// Ten cases. The largest, n = 4096 with m = 8192, holds 33,554,432 floats, 128 MiB for each of a0
// and a.
BENCHMARK(BM_ma50g_vs_sgetrf)
    ->ArgNames({"n", "m_over_n"})
    ->ArgsProduct({{256, 512, 1024, 2048, 4096}, {1, 2}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
