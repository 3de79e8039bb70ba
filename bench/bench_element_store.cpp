// Filling the element store with 10 million positions from 52-byte element records (12-character
// short name, 40-character long name), against a plain copy of the same bytes into one buffer in
// the same run. Reports the time ratio (store / copy) and the growth of the peak resident memory
// while the store is filled, as a multiple of the 52 bytes per position of the records.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "memory/qrinc3.hpp"

namespace {

constexpr std::int64_t npos = 10'000'000;
constexpr std::int64_t reclen = 52;

// Peak resident set of the process in bytes (VmHWM), or -1 when unknown.
std::int64_t peak_rss() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return -1;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The records as the element file holds them: short name then long name, blank-padded.
std::vector<char> make_records() {
    std::vector<char> recs(static_cast<std::size_t>(npos * reclen), ' ');
    char buf[64];
    for (std::int64_t i = 0; i < npos; ++i) {
        char* r = recs.data() + i * reclen;
        const int n = std::snprintf(buf, sizeof buf, "e%lld", static_cast<long long>(i));
        std::memcpy(r, buf, static_cast<std::size_t>(n));
        const int m = std::snprintf(buf, sizeof buf, "element number %lld of the big set", static_cast<long long>(i));
        std::memcpy(r + 12, buf, static_cast<std::size_t>(m));
    }
    return recs;
}

// The store as the element-file reader fills it: allocate, then each record's two names.
double fill_store(const std::vector<char>& recs) {
    std::string em;
    const auto t0 = std::chrono::steady_clock::now();
    qrinc3::allel("p", static_cast<std::int32_t>(npos), em);
    char* s = qrinc3::stel.data();
    char* l = qrinc3::longstel.data();
    const char* r = recs.data();
    for (std::int64_t i = 0; i < npos; ++i, r += reclen) {
        std::memcpy(s + i * qrinc3::stel_width, r, qrinc3::stel_width);
        std::memcpy(l + i * qrinc3::longstel_width, r + qrinc3::stel_width, qrinc3::longstel_width);
    }
    return seconds_since(t0);
}

// The baseline: one new buffer of the records' size, the bytes copied in one call.
double plain_copy(const std::vector<char>& recs, std::unique_ptr<char[]>& out) {
    const auto t0 = std::chrono::steady_clock::now();
    out.reset(new char[recs.size()]);
    std::memcpy(out.get(), recs.data(), recs.size());
    return seconds_since(t0);
}

void BM_ElementStoreFill(benchmark::State& state) {
    const std::vector<char> recs = make_records();
    double store_s = 0, copy_s = 0, growth = 0;
    for (auto _ : state) {
        qrinc3::reset();
        const std::int64_t before = peak_rss();
        store_s = fill_store(recs);
        const std::int64_t after = peak_rss();
        growth = static_cast<double>(after - before) / static_cast<double>(npos * reclen);
        benchmark::DoNotOptimize(qrinc3::longstel(npos));
        qrinc3::reset();
        std::unique_ptr<char[]> out;
        copy_s = plain_copy(recs, out);
        benchmark::DoNotOptimize(out.get());
        state.SetIterationTime(store_s);
    }
    state.counters["store_s"] = store_s;
    state.counters["copy_s"] = copy_s;
    state.counters["time_ratio"] = store_s / copy_s;          // target: at most 3
    state.counters["memory_growth"] = growth;                 // target: at most 1.15
}

BENCHMARK(BM_ElementStoreFill)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
