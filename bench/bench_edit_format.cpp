// Throughput of the number-formatting engine on the forms messages and text files use.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/edit_format.hpp"

namespace {

// Measures how fast single numbers are turned into text and one text is read back, with one number
// per iteration reported as items per second. The real-number benchmarks cycle through the same
// 1024 values, which alternate in sign and grow in size from about 1.2e-9 to 1.7e7, so small and
// large exponents are both met.
std::vector<double> sample_values() {
    std::vector<double> v;
    double x = 1.234567e-9;
    for (int i = 0; i < 1024; ++i) {
        v.push_back((i % 2 ? -x : x));
        x *= 1.037;
    }
    return v;
}

void format_double(benchmark::State& state, const char* desc) {
    const std::vector<double> values = sample_values();
    std::size_t i = 0;
    for (auto _ : state) {
        // The mask takes index 1024 back to 0 without a division; it works only while the sample
        // count is exactly 1024, a power of two.
        std::string s = vtfmt::format_real(values[i++ & 1023], desc);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}

void format_float_appended(benchmark::State& state) {
    const std::vector<double> values = sample_values();
    vtfmt::EditDescriptor d;
    // Parsed once outside the loop, so this timing leaves out the descriptor text that
    // format_double hands over on every call.
    vtfmt::parse_descriptor("1PG15.7E2", d);
    std::string line;
    std::size_t i = 0;
    for (auto _ : state) {
        line.clear();
        vtfmt::append_real(line, static_cast<float>(values[i++ & 1023]), d);
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations());
}

void format_integer(benchmark::State& state) {
    std::int64_t v = 1;
    for (auto _ : state) {
        std::string s = vtfmt::format_int(v, "I0");
        benchmark::DoNotOptimize(s);
        v = v * 7 + 3;
    }
    state.SetItemsProcessed(state.iterations());
}

void read_real(benchmark::State& state) {
    double v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vtfmt::read_list_double("  -1.2345678E-03 ", v));
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(format_double, g_1p, "1PG15.7E2");
BENCHMARK_CAPTURE(format_double, f12_3, "F12.3");
BENCHMARK_CAPTURE(format_double, e15_7, "E15.7");
BENCHMARK_CAPTURE(format_double, en12_4, "EN12.4");
BENCHMARK(format_float_appended);
BENCHMARK(format_integer);
BENCHMARK(read_real);

}  // namespace

BENCHMARK_MAIN();
