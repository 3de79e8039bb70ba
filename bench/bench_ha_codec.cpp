// Writing and reading a 100-million-value real block through the codec, full and sparse at
// 10% density, against plain write(2) and read(2) of the same number of bytes (for the sparse
// block, the full array's) in 8 MiB pieces from and into memory already touched. Each iteration
// runs, interleaved: codec write, plain write, codec read, plain read; the counters are the
// ratios plain / codec of the least times (raw_ratio_write, raw_ratio_read).
// Environment: VT_BENCH_VALUES, VT_BENCH_UNCACHED=1, VT_BENCH_RUNS (see bench_raw_io.hpp).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_raw_io.hpp"
#include "headerarray/ha_codecs.hpp"
#include "headerarray/indexer.hpp"
#include "bench/bench_stream_file.hpp"
#include "platform/record_io.hpp"

namespace {

constexpr std::int32_t unit = 77;

std::string bench_file(const char* what) { return bench_stream::file_name("vt_bench_ha_codec_", what); }

struct whole_indexer {
    indexing_types::indexer* p = nullptr;
    explicit whole_indexer(std::int64_t n) {
        const std::vector<std::int64_t> dims{n}, one{1};
        indexing_types::indexer_init(p, dims, one, dims);
    }
    ~whole_indexer() { indexing_types::indexer_release(p); }
};

void codec_pair(benchmark::State& state, bool sparse) {
    const std::int64_t n = bench_raw::values(100'000'000);
    const std::size_t room = static_cast<std::size_t>(n + n / 50 + 65536);
    std::vector<float> src(room), dst(room);
    std::int64_t nnz = 0;
    for (std::int64_t k = 0; k < n; ++k) {
        const bool keep = !sparse || k % 10 == 3;
        src[static_cast<std::size_t>(k)] = keep ? 0.5f + static_cast<float>(k % 1013) : 0.0f;
        nnz += keep ? 1 : 0;
    }
    whole_indexer ix(n);
    const std::string ours = bench_file("ours"), plain = bench_file("plain");
    bench_raw::timings w, pw, r, pr;
    std::int64_t round = 0;
    for (auto _ : state) {
        // Which of the pair goes first alternates (the plain write needs the codec's file size first).
        const bool ours_first = round++ % 2 == 0;
        auto plain_write = [&] {
            const std::size_t bytes = sparse ? static_cast<std::size_t>(n) * 4 : std::filesystem::file_size(ours);
            pw.add(bench_raw::plain_write(plain, src.data(), bytes));
        };
        if (!ours_first) plain_write();
        double t0 = bench_raw::now();
        bench_stream::open(unit, ours, "replace");
        har_data_write_r_r::write_header_r_r(unit, ha_view<const float>(src.data(), n), *ix.p, nnz, sparse);
        bench_stream::close(unit);
        w.add(bench_raw::now() - t0);
        if (ours_first) plain_write();
        auto plain_read = [&] {
            if (bench_raw::uncached()) bench_raw::drop_cache(plain);
            pr.add(bench_raw::plain_read(plain, dst.data(), room * 4));
        };
        if (!ours_first) plain_read();
        if (bench_raw::uncached()) bench_raw::drop_cache(ours);
        t0 = bench_raw::now();
        bench_stream::open(unit, ours, "old");
        har_data_write_r_r::read_header_r_r(unit, ha_view<float>(dst.data(), n), *ix.p, sparse);
        bench_stream::close(unit);
        r.add(bench_raw::now() - t0);
        if (!std::equal(src.begin(), src.begin() + n, dst.begin())) state.SkipWithError("read back differs");
        if (ours_first) plain_read();
        state.SetIterationTime(w.s.back() + r.s.back());
    }
    bench_raw::report(state, "write", w, pw);
    bench_raw::report(state, "read", r, pr);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(ours)) / 1e6;
    std::filesystem::remove(ours);
    std::filesystem::remove(plain);
}

const int bench_runs = bench_raw::runs();

}  // namespace

BENCHMARK_CAPTURE(codec_pair, full, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench_runs);
BENCHMARK_CAPTURE(codec_pair, sparse10, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench_runs);

BENCHMARK_MAIN();
