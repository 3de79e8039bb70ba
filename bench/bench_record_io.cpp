// Throughput of unformatted records through the record layer against plain system calls.
//
// Each run writes or reads a 1 GiB file of records of 32016 bytes (the record size of
// header-array files) in a temporary directory; the plain runs write and read the same bytes,
// one system call per record. Set VT_BENCH_MIB for a smaller file. The pair runs alternate the
// two inside one benchmark and report the ratio of throughputs.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/record_io.hpp"

namespace {

// One record as the caller sees it; the layer functions pass exactly this many bytes per call,
// while the plain ones transfer the larger image.
constexpr std::size_t payload = 32016;
// Four bytes of length before the payload and four after it, so 32024 bytes in the file for each
// record.
constexpr std::size_t image = payload + 8;

// Whole records only, rounded down: 1024 MiB is 1073741824 bytes, which gives 33529 records and
// leaves 9128 bytes unused.
std::size_t record_count() {
    std::size_t mib = 1024;
    if (const char* e = std::getenv("VT_BENCH_MIB")) mib = std::strtoull(e, nullptr, 10);
    return (mib << 20) / image;
}

// Owns a temporary directory for the life of the object: the constructor creates it and the
// destructor deletes it with everything in it.
struct Scratch {
    std::filesystem::path dir;
    Scratch() {
        std::string t = (std::filesystem::temp_directory_path() / "vtbenchXXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs the writable string t, and
        // dir may be set only after the call.
        if (::mkdtemp(t.data()) == nullptr) std::abort();
        dir = t;
    }
    ~Scratch() { std::filesystem::remove_all(dir); }
    std::string file() const { return (dir / "records.bin").string(); }
    // The file the read runs share, written once.
    std::string input(std::size_t count);
    // Remembers only that the file exists, not its length: the first count passed to input decides
    // the size, and later calls get the same file whatever count they pass.
    bool input_written = false;
};

// The directory appears at the first call and goes when static objects are destroyed at normal
// exit, so all benchmarks of a run share it.
Scratch& scratch() {
    static Scratch s;
    return s;
}

// Lays out a record as it stands in the file: length at bytes 0 to 3, payload at 4 to 32019,
// length again at 32020 to 32023, both in the byte order of the machine. The payload pattern
// repeats every 256 bytes.
std::vector<char> record_image() {
    std::vector<char> r(image);
    const std::uint32_t n = payload;
    std::memcpy(r.data(), &n, 4);
    for (std::size_t i = 0; i < payload; ++i) r[4 + i] = static_cast<char>(i * 7);
    std::memcpy(r.data() + 4 + payload, &n, 4);
    return r;
}

void plain_write_file(const std::string& path, std::size_t count) {
    const std::vector<char> rec = record_image();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    // A short write counts as a failure too, since carrying on would leave a broken record and
    // time less work than reported.
    for (std::size_t i = 0; i < count; ++i)
        if (::write(fd, rec.data(), rec.size()) != static_cast<ssize_t>(rec.size())) std::abort();
    ::close(fd);
}

// Written with plain calls, so the plain and the layer reads both start from the same bytes.
std::string Scratch::input(std::size_t count) {
    const std::string path = (dir / "input.bin").string();
    if (!input_written) plain_write_file(path, count);
    input_written = true;
    return path;
}

// Each write run starts without the file, outside the timing.
void remove_output(benchmark::State& state) {
    state.PauseTiming();
    std::filesystem::remove(scratch().file());
    state.ResumeTiming();
}

// Counts the length fields as well as the payload, for plain and layer runs alike, so their rates
// compare directly.
void finish(benchmark::State& state, std::size_t count) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * count * image));
}

// Takes a full record image but hands over only its payload, starting 4 bytes in, past the leading
// length.
void layer_write_file(const std::string& path, std::size_t count, const std::vector<char>& rec) {
    std::string msg;
    vtio::OpenOptions o;
    o.status = "replace";
    o.form = vtio::Form::unformatted;
    if (vtio::open_unit(51, path, o, msg) != 0) std::abort();
    for (std::size_t i = 0; i < count; ++i)
        if (vtio::write_record(51, rec.data() + 4, payload, msg) != 0) std::abort();
    if (vtio::close_unit(51, false, msg) != 0) std::abort();
}

// Needs room for a whole image in rec, length fields included, and at least count records in the
// file: a read at the end returns 0 and aborts.
void plain_read_file(const std::string& path, std::size_t count, std::vector<char>& rec) {
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) std::abort();
    for (std::size_t i = 0; i < count; ++i)
        if (::read(fd, rec.data(), image) != static_cast<ssize_t>(image)) std::abort();
    ::close(fd);
    benchmark::DoNotOptimize(rec.data());
}

// Here rec receives the payload alone, starting at its first byte, unlike the plain read, which
// puts the length there.
void layer_read_file(const std::string& path, std::size_t count, std::vector<char>& rec) {
    std::string msg;
    vtio::OpenOptions o;
    o.status = "old";
    o.form = vtio::Form::unformatted;
    o.read_only = true;
    if (vtio::open_unit(51, path, o, msg) != 0) std::abort();
    std::size_t got = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (vtio::read_record(51, rec.data(), payload, got, msg) != 0) std::abort();
    if (vtio::close_unit(51, false, msg) != 0) std::abort();
    benchmark::DoNotOptimize(rec.data());
}

// Times a whole file per call, so the indirect call through std::function happens once and not per
// record.
double seconds_of(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Plain and layer runs alternate inside one benchmark, so that the load of the machine falls on
// both alike; the counters give both throughputs and their ratio (layer / plain).
void report_pair(benchmark::State& state, std::size_t count, double plain_s, double layer_s) {
    const double gib = static_cast<double>(count * image) * static_cast<double>(state.iterations()) / (1 << 30);
    state.counters["plain_GiB_s"] = gib / plain_s;
    state.counters["layer_GiB_s"] = gib / layer_s;
    // Both sides move the same bytes, so the ratio of throughputs is the inverse ratio of times: 2
    // s plain against 4 s layer gives 0.5, and values below 1 mean the layer is slower.
    state.counters["ratio"] = plain_s / layer_s;
}

void BM_write_pair(benchmark::State& state) {
    const std::size_t count = record_count();
    const std::vector<char> rec = record_image();
    double plain_s = 0, layer_s = 0;
    bool plain_first = true;
    for (auto _ : state) {
        // The sums run over all iterations, while SetIterationTime wants this one alone, hence the
        // difference from the value saved here.
        const double before = plain_s + layer_s;
        for (int k = 0; k < 2; ++k) {
            // Done before either writer and outside seconds_of, so both create a new file and
            // neither is charged for the deletion.
            std::filesystem::remove(scratch().file());
            // With plain_first true, k = 0 runs plain and k = 1 the layer; with it false, k = 0
            // runs the layer and k = 1 plain. Each iteration thus runs both once.
            if ((k == 0) == plain_first)
                plain_s += seconds_of([&] { plain_write_file(scratch().file(), count); });
            else
                layer_s += seconds_of([&] { layer_write_file(scratch().file(), count, rec); });
        }
        // Swapping the order keeps either side from always gaining or losing by going second.
        plain_first = !plain_first;
        state.SetIterationTime(plain_s + layer_s - before);
    }
    report_pair(state, count, plain_s, layer_s);
}

void BM_read_pair(benchmark::State& state) {
    const std::size_t count = record_count();
    // Fetched before the loop, so creating the file is not part of any measured time.
    const std::string input = scratch().input(count);
    std::vector<char> rec(image);
    double plain_s = 0, layer_s = 0;
    bool plain_first = true;
    for (auto _ : state) {
        const double before = plain_s + layer_s;
        for (int k = 0; k < 2; ++k) {
            if ((k == 0) == plain_first)
                plain_s += seconds_of([&] { plain_read_file(input, count, rec); });
            else
                layer_s += seconds_of([&] { layer_read_file(input, count, rec); });
        }
        plain_first = !plain_first;
        state.SetIterationTime(plain_s + layer_s - before);
    }
    report_pair(state, count, plain_s, layer_s);
}

void BM_plain_write(benchmark::State& state) {
    const std::size_t count = record_count();
    for (auto _ : state) {
        remove_output(state);
        plain_write_file(scratch().file(), count);
    }
    finish(state, count);
}

void BM_layer_write(benchmark::State& state) {
    const std::size_t count = record_count();
    const std::vector<char> rec = record_image();
    for (auto _ : state) {
        remove_output(state);
        layer_write_file(scratch().file(), count, rec);
    }
    finish(state, count);
}

// One buffer serves all iterations, so its allocation stays out of the timing.
void BM_plain_read(benchmark::State& state) {
    const std::size_t count = record_count();
    const std::string input = scratch().input(count);
    std::vector<char> rec(image);
    for (auto _ : state) plain_read_file(input, count, rec);
    finish(state, count);
}

void BM_layer_read(benchmark::State& state) {
    const std::size_t count = record_count();
    const std::string input = scratch().input(count);
    std::vector<char> rec(image);
    for (auto _ : state) layer_read_file(input, count, rec);
    finish(state, count);
}

}  // namespace

// Real time makes the rates include waits for the disk, which processor time would miss.
BENCHMARK(BM_plain_write)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_layer_write)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_plain_read)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_layer_read)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
// Manual time takes the values given to SetIterationTime. Keep the iteration counts of the pairs
// even, so that each order runs equally often: 6 gives three of each, 10 gives five.
BENCHMARK(BM_write_pair)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);
BENCHMARK(BM_read_pair)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

BENCHMARK_MAIN();
