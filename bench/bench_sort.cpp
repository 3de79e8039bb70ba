// Ranking sort, duplicate test and block copy on large inputs.
#include <benchmark/benchmark.h>

#include <random>

#include "runtime/vt_dup_table.hpp"
#include "runtime/vt_sort.hpp"
#include "runtime/vt_words.hpp"

// Times vtqsort on random and on ascending keys, vtcda on a list of names, and vteqar on a block
// of two float arrays. Storage is set up before each loop, but the sorts refill their key list
// inside it, so the refill is part of their time. The random keys come from a fixed seed.
static void BM_vtqsort_random(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> dist(-1000.0f, 1000.0f);
    std::vector<float> keys(static_cast<std::size_t>(n));
    for (auto& k : keys) k = dist(gen);
    std::vector<float> list(keys.size());
    std::vector<std::int32_t> order(keys.size());
    for (auto _ : state) {
        // Restores the random order, whatever the last sort left in list; otherwise later passes
        // could time input already in order.
        list = keys;
        vtqsort(n, false, list.data(), order.data());
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_vtqsort_random)->Arg(1000000);

static void BM_vtqsort_sorted(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    std::vector<float> list(static_cast<std::size_t>(n));
    std::vector<std::int32_t> order(list.size());
    for (auto _ : state) {
        // Whole numbers up to 2^24 are exact in float, so a million keys stay distinct and
        // strictly ascending.
        for (std::int32_t i = 0; i < n; ++i) list[static_cast<std::size_t>(i)] = static_cast<float>(i);
        vtqsort(n, true, list.data(), order.data());
        benchmark::DoNotOptimize(order.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_vtqsort_sorted)->Arg(1000000);

static void BM_vtcda_names(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    vt::array1<std::string> names(n);
    // The names are all distinct, so the case timed is the one with no duplicate to find.
    for (std::int32_t i = 1; i <= n; ++i) names(i) = "el" + std::to_string(i);
    for (auto _ : state) {
        bool dup = false;
        std::int32_t p1 = 0, p2 = 0;
        std::string e;
        vtcda("first", n, names, 12, true, dup, p1, p2, e);
        benchmark::DoNotOptimize(dup);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_vtcda_names)->Arg(100000);

static void BM_vteqar_block(benchmark::State& state) {
    const std::int32_t d1 = 1000, d2 = 1000;
    std::vector<float> a(static_cast<std::size_t>(d1) * d2, 1.0f), b(a.size());
    for (auto _ : state) {
        std::string e;
        vteqar(d1, d2, 1, 1, 1, 1, 1, a, b, 2, 2, 1, 1, 1, 1, 1, d1 - 2, d2 - 2, 1, 1, 1, 1, 1, e);
        benchmark::DoNotOptimize(b.data());
    }
    // Counts the 998 x 998 block at four bytes a float, 3984016 bytes a pass, not the whole
    // arrays.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(d1 - 2) * (d2 - 2) * 4);
}
BENCHMARK(BM_vteqar_block);

BENCHMARK_MAIN();
