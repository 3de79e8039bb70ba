// Header-array layer: records of a full data block written and read back, and walks of the
// strided iterator element by element and block by block.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "headerarray/ha_records.hpp"
#include "headerarray/indexer.hpp"
#include "platform/record_io.hpp"

namespace {

// Measures throughput of the record layer and of the indexer, in two independent pairs. The record
// benchmarks build or parse a payload in memory and pass it through one unit number and one
// scratch path, so each opens, closes and finally removes the file itself. The walks share one
// function that drives an indexer from init through repeated passes to release, with a flag
// choosing single elements or contiguous runs.
constexpr std::int32_t unit = 71;
constexpr std::size_t values_per_record = 7996;

// The process id in the name keeps two benchmark processes running at once from sharing a file.
std::filesystem::path scratch() {
    return std::filesystem::temp_directory_path() / ("bench_ha_" + std::to_string(::getpid()) + ".har");
}

vtio::OpenOptions stream_opts(const char* status) {
    vtio::OpenOptions o;
    o.status = status;
    o.access = vtio::Access::stream;
    o.form = vtio::Form::unformatted;
    return o;
}

// Writes nrec records of 7996 reals each (8 blanks, three counts, the values), as a full block.
void BM_WriteRecords(benchmark::State& state) {
    const auto nrec = static_cast<std::int64_t>(state.range(0));
    std::vector<float> values(values_per_record, 1.5f);
    ha_records::payload_writer w;
    std::string msg;
    for (auto _ : state) {
        vtio::open_unit(unit, scratch().string(), stream_opts("replace"), msg);
        for (std::int64_t r = 0; r < nrec; ++r) {
            w.clear();
            w.put_blanks(8);
            // Counts down to 1 at the last record: with nrec = 125, the first record carries 125.
            w.put_i64(nrec - r);
            w.put_i64(static_cast<std::int64_t>(values.size()));
            // One-based position of the record's first value in the whole array: 1 for r = 0, 7997
            // for r = 1.
            w.put_i64(r * static_cast<std::int64_t>(values.size()) + 1);
            w.put_array(values.data(), values.size());
            ha_records::write_record(unit, w.bytes(), "bench", 1);
        }
        vtio::close_unit(unit, false, msg);
    }
    // Counts the values alone, without the leading fields: 125 * 7996 * 4 = 3998000 bytes per
    // iteration.
    state.SetBytesProcessed(state.iterations() * nrec * static_cast<std::int64_t>(values.size() * 4));
    std::filesystem::remove(scratch());
}
BENCHMARK(BM_WriteRecords)->Arg(125)->Unit(benchmark::kMillisecond);

void BM_ReadRecords(benchmark::State& state) {
    const auto nrec = static_cast<std::int64_t>(state.range(0));
    std::vector<float> values(values_per_record, 2.5f);
    std::string msg;
    {
        // The input file is written before the timed loop, so only opening, reading and closing
        // are measured.
        ha_records::payload_writer w;
        vtio::open_unit(unit, scratch().string(), stream_opts("replace"), msg);
        for (std::int64_t r = 0; r < nrec; ++r) {
            w.clear();
            w.put_blanks(32);
            w.put_array(values.data(), values.size());
            ha_records::write_record(unit, w.bytes(), "bench", 1);
        }
        vtio::close_unit(unit, false, msg);
    }
    std::vector<std::byte> payload;
    for (auto _ : state) {
        vtio::open_unit(unit, scratch().string(), stream_opts("old"), msg);
        for (std::int64_t r = 0; r < nrec; ++r) {
            ha_records::read_record(unit, payload, 8, "bench", 2);
            ha_records::payload_reader rd(payload, "bench", 2);
            // Must match the 32 blanks put before the values above, or the floats would be taken
            // from the wrong bytes.
            rd.skip(32);
            rd.get_array(values.data(), values.size());
        }
        vtio::close_unit(unit, false, msg);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(state.iterations() * nrec * static_cast<std::int64_t>(values.size() * 4));
    std::filesystem::remove(scratch());
}
BENCHMARK(BM_ReadRecords)->Arg(125)->Unit(benchmark::kMillisecond);

// Sums a 100 x 100 x 100 array over a part with a partial second dimension.
void walk(benchmark::State& state, bool blocks) {
    std::vector<float> a(1000000, 1.0f);
    std::vector<std::int64_t> dims{100, 100, 100}, off{1, 2, 1}, todo{100, 98, 100};
    indexing_types::indexer* d = nullptr;
    indexing_types::indexer_init(d, std::span<const std::int64_t>(dims), off, todo);
    for (auto _ : state) {
        // A float holds this sum exactly: 100 * 98 * 100 = 980000 ones, below 2^24.
        float s = 0;
        if (blocks) {
            while (!d->at_end) {
                // The offset is one-based, hence the - 1.
                const float* p = a.data() + d->offset - 1;
                for (std::int64_t i = 0; i < d->nmemcontel; ++i) s += p[i];
                // The inner loop has consumed the contiguous dimensions, so the step is made in
                // the next one up.
                d->inds(d->nmemcontdim + 1).do_increment();
            }
        } else {
            while (!d->at_end) {
                s += a[static_cast<std::size_t>(d->offset - 1)];
                d->inds(1).do_increment();
            }
        }
        // The walk ends with at_end set; without the restart later iterations would skip their
        // loop and time nothing.
        indexing_types::indexer_restart(d);
        benchmark::DoNotOptimize(s);
    }
    // Reads the indexer, so it has to come before the release.
    state.SetItemsProcessed(state.iterations() * d->nitertot);
    indexing_types::indexer_release(d);
}
void BM_WalkElements(benchmark::State& state) { walk(state, false); }
void BM_WalkBlocks(benchmark::State& state) { walk(state, true); }
BENCHMARK(BM_WalkElements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkBlocks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
