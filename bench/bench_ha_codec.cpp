// Writing and reading a 100-million-value real block through the codec, full and sparse at
// 10% density, against plain stream writes and reads of the same bytes in record-sized pieces.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "headerarray/ha_codecs.hpp"
#include "headerarray/indexer.hpp"
#include "bench/bench_stream_file.hpp"
#include "platform/record_io.hpp"

namespace {

constexpr std::int64_t nvalues = 100'000'000;
constexpr std::int32_t unit = 77;

std::string bench_file(const char* what) { return bench_stream::file_name("vt_bench_ha_codec_", what); }
void open_stream(const std::string& name, const char* status) { bench_stream::open(unit, name, status); }
void close_stream() { bench_stream::close(unit); }

// The data: every value nonzero (full), or every tenth (sparse).
const std::vector<float>& data(bool sparse) {
    static std::vector<float> full, tenth;
    std::vector<float>& v = sparse ? tenth : full;
    if (v.empty()) {
        v.resize(nvalues);
        for (std::int64_t k = 0; k < nvalues; ++k)
            v[k] = sparse ? (k % 10 == 3 ? 1.0f + static_cast<float>(k % 97) : 0.0f) : 0.5f + static_cast<float>(k % 1013);
    }
    return v;
}

struct whole_indexer {
    indexing_types::indexer* p = nullptr;
    whole_indexer() {
        const std::vector<std::int64_t> dims{nvalues}, one{1};
        indexing_types::indexer_init(p, dims, one, dims);
    }
    ~whole_indexer() { indexing_types::indexer_release(p); }
};

std::int64_t stored(bool sparse) { return sparse ? nvalues / 10 : nvalues; }

void codec_write(benchmark::State& state, bool sparse) {
    const std::vector<float>& v = data(sparse);
    whole_indexer ix;
    const std::string name = bench_file(sparse ? "sparse" : "full");
    for (auto _ : state) {
        open_stream(name, "replace");
        har_data_write_r_r::write_header_r_r(unit, ha_view<const float>(v.data(), nvalues), *ix.p, stored(sparse),
                                             sparse);
        close_stream();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(name)));
}

void codec_read(benchmark::State& state, bool sparse) {
    std::vector<float> dest(nvalues);
    whole_indexer ix;
    const std::string name = bench_file(sparse ? "sparse" : "full");
    for (auto _ : state) {
        open_stream(name, "old");
        har_data_write_r_r::read_header_r_r(unit, ha_view<float>(dest.data(), nvalues), *ix.p, sparse);
        close_stream();
        benchmark::DoNotOptimize(dest.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(name)));
}

// The bytes the codec wrote, moved as they are: one stream transfer per record.
std::vector<std::byte> file_bytes(const std::string& name) {
    std::vector<std::byte> b(std::filesystem::file_size(name));
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f) {
        if (std::fread(b.data(), 1, b.size(), f) != b.size()) b.clear();
        std::fclose(f);
    }
    return b;
}

std::vector<std::size_t> record_sizes(const std::vector<std::byte>& b) {
    std::vector<std::size_t> sizes;
    for (std::size_t at = 0; at + 4 <= b.size();) {
        std::int32_t len;
        std::memcpy(&len, b.data() + at, 4);
        sizes.push_back(static_cast<std::size_t>(len) + 8);
        at += sizes.back();
    }
    return sizes;
}

void plain_write(benchmark::State& state, bool sparse) {
    const std::string src = bench_file(sparse ? "sparse" : "full");
    const std::vector<std::byte> bytes = file_bytes(src);
    const std::vector<std::size_t> sizes = record_sizes(bytes);
    const std::string name = bench_file(sparse ? "sparse_plain" : "full_plain");
    std::string msg;
    for (auto _ : state) {
        open_stream(name, "replace");
        std::size_t at = 0;
        for (std::size_t n : sizes) {
            vtio::stream_write(unit, 0, bytes.data() + at, n, msg);
            at += n;
        }
        close_stream();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void plain_read(benchmark::State& state, bool sparse) {
    const std::string name = bench_file(sparse ? "sparse" : "full");
    const std::vector<std::size_t> sizes = record_sizes(file_bytes(name));
    std::vector<std::byte> bytes(std::filesystem::file_size(name));
    std::string msg;
    for (auto _ : state) {
        open_stream(name, "old");
        std::size_t at = 0;
        for (std::size_t n : sizes) {
            vtio::stream_read(unit, 0, bytes.data() + at, n, msg);
            at += n;
        }
        close_stream();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

}  // namespace

// Order matters: the codec writes the files that the other benchmarks read.
BENCHMARK_CAPTURE(codec_write, full, false)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(plain_write, full, false)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(codec_read, full, false)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(plain_read, full, false)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(codec_write, sparse10, true)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(plain_write, sparse10, true)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(codec_read, sparse10, true)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(plain_read, sparse10, true)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* w : {"full", "sparse", "full_plain", "sparse_plain"}) std::filesystem::remove(bench_file(w));
    return 0;
}
