// Message writer to a file unit and dictionary insert/lookup at one million operations.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/record_io.hpp"
#include "runtime/vt_dicts.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtrcon.hpp"

namespace {

// Times messages written by vt_to_out_3 to a file unit, and dictionaries keyed by strings or
// integer pairs being filled and then read back. The writer needs its unit opened before the loop
// and closed after it. The dictionary benchmarks start from a new dictionary on each pass, so
// growth from empty is part of the time.
constexpr std::int32_t bench_unit = 91;

void BM_vt_to_out_3_file(benchmark::State& state) {
    vtrun::apply_defaults(1);
    const auto path = std::filesystem::temp_directory_path() / "bench_runtime_core_out.txt";
    vtio::OpenOptions o;
    o.status = "replace";
    std::string msg;
    if (vtio::open_unit(bench_unit, path.string(), o, msg) != 0) {
        state.SkipWithError(msg.c_str());
        return;
    }
    // Converted once here so that the loop times the writing, not the making of the number's text.
    const str value = m_str::str_from_int(123456);
    for (auto _ : state) vt_output::vt_to_out_3('f', bench_unit, str(" Value of coefficient X = "), value, " [units]");
    vtio::close_unit(bench_unit, true, msg);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_vt_to_out_3_file)->Iterations(1000000)->Unit(benchmark::kMillisecond);

std::vector<str> make_keys(std::int64_t n) {
    std::vector<str> keys;
    keys.reserve(static_cast<std::size_t>(n));
    // Scatters the numbers but keeps them repeatable, and distinct for n up to the modulus; the
    // product is taken in 64 bits. i = 1 gives 54435579 and i = 2 gives 8871151.
    for (std::int64_t i = 0; i < n; ++i) keys.emplace_back("Coef_" + std::to_string(i * 2654435761u % 100000007u));
    return keys;
}

void BM_dict_str_int_insert_lookup(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    const std::vector<str> keys = make_keys(n);
    for (auto _ : state) {
        dict_str_int d = vt_dict_str_int::create_dict(std::nullopt, "BENCH");
        for (std::int64_t i = 0; i < n; ++i) vt_dict_str_int::dict_str_int_set(d, keys[i], static_cast<std::int32_t>(i));
        // Needs 64 bits: the values 0 to 999999 add up to 499999500000.
        std::int64_t sum = 0;
        for (std::int64_t i = 0; i < n; ++i) sum += vt_dict_str_int::dict_str_int_get(d, keys[i]);
        benchmark::DoNotOptimize(sum);
    }
    // Each key counts twice, once set and once looked up.
    state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_dict_str_int_insert_lookup)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_dict_ivec_ivec_insert_lookup(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    for (auto _ : state) {
        dict_ivec_ivec d = vt_dict_ivec_ivec::create_dict(2, 1);
        for (std::int32_t i = 0; i < n; ++i) {
            // The first component alone keeps the keys distinct; i = 3 gives {3, -3}. n must fit
            // in 32 bits, as i does.
            const std::int32_t key[2] = {i, -i};
            vt_dict_ivec_ivec::dict_ivec_ivec_set(d, key, std::span<const std::int32_t>(&i, 1));
        }
        std::int64_t sum = 0;
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t key[2] = {i, -i};
            sum += vt_dict_ivec_ivec::dict_ivec_ivec_get(d, key)[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n * 2);
}
BENCHMARK(BM_dict_ivec_ivec_insert_lookup)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
