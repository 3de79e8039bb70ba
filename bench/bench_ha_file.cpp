// Writing then reading a header-array file of 10 headers of 10 million reals each through the
// header layer (registration, writer, parser, reader), against plain stream writes and reads
// of the same number of bytes in record-sized pieces. Reports the ratio plain / header layer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "headerarray/create_header_methods.hpp"
#include "headerarray/har_data_write.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/read_header_methods.hpp"
#include "bench/bench_stream_file.hpp"
#include "platform/record_io.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace {

constexpr std::int32_t nheaders = 10;
constexpr std::int32_t nvalues = 10'000'000;
constexpr std::int32_t unit = 78;

std::string bench_file(const char* what) { return bench_stream::file_name("vt_bench_ha_file_", what); }
void open_stream(const std::string& name, const char* status) { bench_stream::open(unit, name, status); }
void close_stream() { bench_stream::close(unit); }

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string header_name(int h) { return "H" + std::to_string(100 + h).substr(1); }

// Writes the headers, reopens the file, parses it and reads every header back.
double header_layer(std::vector<float>& data, std::vector<float>& back, std::int64_t& bytes) {
    const std::string name = bench_file("ha");
    const auto t0 = std::chrono::steady_clock::now();
    open_stream(name, "replace");
    har_files::ensure_har_file_index(unit);
    for (int h = 0; h < nheaders; ++h) {
        data_container_types::data_args a;
        a.rdat = ha_view<float>(data.data(), nvalues);
        a.data_dim = std::vector<std::int32_t>{nvalues};
        create_header_methods::set_header_data_obj(unit, header_name(h), 'r', a);
        har_data_write::write_header_to_file(unit, header_name(h));
    }
    bytes = vtio::file_size(unit);
    har_files::remove_har_file_index(unit);
    close_stream();
    open_stream(name, "old");
    read_header_methods::create_har_file_index(unit);
    for (int h = 0; h < nheaders; ++h) {
        data_container_types::data_args a;
        a.rdat = ha_view<float>(back.data(), nvalues);
        a.data_dim = std::vector<std::int32_t>{nvalues};
        create_header_methods::register_header_data_obj(unit, header_name(h), a);
        read_header_methods::read_header_data(unit, header_name(h));
    }
    har_files::remove_har_file_index(unit);
    close_stream();
    const double s = seconds_since(t0);
    std::filesystem::remove(name);
    return s;
}

// The same number of bytes written and read in pieces of one 2R record.
double plain(std::vector<float>& data, std::vector<float>& back, std::int64_t bytes) {
    const std::string name = bench_file("plain");
    constexpr std::int64_t piece = 32 + 4 * 3996 + 8;
    const std::int64_t per_header = bytes / nheaders;
    const std::int64_t have = static_cast<std::int64_t>(data.size()) * 4;
    std::string msg;
    const auto t0 = std::chrono::steady_clock::now();
    open_stream(name, "replace");
    const auto* src = reinterpret_cast<const char*>(data.data());
    for (int h = 0; h < nheaders; ++h)
        for (std::int64_t off = 0; off < per_header; off += piece)
            vtio::stream_write(unit, 0, src + off % have, static_cast<std::size_t>(std::min(piece, per_header - off)),
                               msg);
    close_stream();
    open_stream(name, "old");
    auto* dst = reinterpret_cast<char*>(back.data());
    for (int h = 0; h < nheaders; ++h)
        for (std::int64_t off = 0; off < per_header; off += piece)
            vtio::stream_read(unit, 0, dst + off % have, static_cast<std::size_t>(std::min(piece, per_header - off)), msg);
    close_stream();
    const double s = seconds_since(t0);
    std::filesystem::remove(name);
    return s;
}

void BM_HaFileWriteRead(benchmark::State& state) {
    vtbas1_variables::reset();
    std::vector<float> data(nvalues), back(nvalues + 65536);
    for (std::int32_t k = 0; k < nvalues; ++k) data[static_cast<std::size_t>(k)] = 0.5f + static_cast<float>(k % 1013);
    double ha = 0, pl = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        ha = header_layer(data, back, bytes);
        pl = plain(data, back, bytes);
        state.SetIterationTime(ha);
    }
    state.counters["ha_s"] = ha;
    state.counters["plain_s"] = pl;
    state.counters["ratio"] = pl / ha;
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

BENCHMARK(BM_HaFileWriteRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
