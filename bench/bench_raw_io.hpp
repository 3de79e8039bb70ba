// The baseline of the header-array benchmarks: what a user could write without the library, plain
// write(2) and read(2) of the same bytes in 8 MiB pieces, from and into memory already touched.
// Also timing, dropping a file's cached pages, and the ratio counters shared by the benchmarks.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace bench_raw {

inline constexpr std::size_t piece = std::size_t{8} << 20;

inline double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor seconds of the calling thread (system time included), blind to waits for the disk
// and for other processes: a steadier measure of the work a transfer costs on a busy machine.
inline double thread_cpu() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Values per benchmark array: 10^8 unless VT_BENCH_VALUES says otherwise.
inline std::int64_t values(std::int64_t normal) {
    if (const char* e = std::getenv("VT_BENCH_VALUES")) return std::max<std::int64_t>(std::strtoll(e, nullptr, 10), 1000);
    return normal;
}

// Interleaved runs per case: 5, each one pair of ours and plain per transfer (VT_BENCH_RUNS says otherwise).
inline int runs() {
    if (const char* e = std::getenv("VT_BENCH_RUNS")) return std::max(1, std::atoi(e));
    return 5;
}

// Whether reads start from a file whose pages were dropped from the cache (VT_BENCH_UNCACHED=1).
inline bool uncached() {
    const char* e = std::getenv("VT_BENCH_UNCACHED");
    return e != nullptr && e[0] == '1';
}

// Drops the file's pages from the page cache (written back first); false where not allowed.
inline bool drop_cache(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0) return false;
    ::fdatasync(fd);
    const bool ok = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return ok;
}

// Share of the file's pages in memory now (mincore over a mapping of it; -1 where it cannot tell):
// after drop_cache it tells whether an "uncached" read really starts from the disk.
inline double resident_share(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    const auto size = static_cast<std::size_t>(::lseek(fd, 0, SEEK_END));
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* p = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (p == MAP_FAILED) return -1;
    std::vector<unsigned char> in((size + page - 1) / page);
    const bool ok = ::mincore(p, size, in.data()) == 0;
    ::munmap(p, size);
    if (!ok) return -1;
    const auto held = std::count_if(in.begin(), in.end(), [](unsigned char c) { return (c & 1) != 0; });
    return static_cast<double>(held) / static_cast<double>(in.size());
}

// The whole file, read once (into memory that is then touched).
inline std::vector<char> file_bytes(const std::string& name) {
    std::vector<char> b(static_cast<std::size_t>(std::filesystem::file_size(name)));
    const int fd = ::open(name.c_str(), O_RDONLY);
    std::size_t at = 0;
    while (fd >= 0 && at < b.size()) {
        const ssize_t r = ::read(fd, b.data() + at, std::min(piece, b.size() - at));
        if (r <= 0) break;
        at += static_cast<std::size_t>(r);
    }
    if (fd >= 0) ::close(fd);
    return b;
}

// Seconds to write n bytes from p to a new file name in pieces of 8 MiB (open and close included).
inline double plain_write(const std::string& name, const void* p, std::size_t n) {
    const double t0 = now();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::abort();
    const char* b = static_cast<const char*>(p);
    for (std::size_t at = 0; at < n;) {
        const ssize_t r = ::write(fd, b + at, std::min(piece, n - at));
        if (r <= 0) std::abort();
        at += static_cast<std::size_t>(r);
    }
    ::close(fd);
    return now() - t0;
}

// Seconds to read the whole file into p (room bytes, at least the file's size, already touched).
inline double plain_read(const std::string& name, void* p, std::size_t room) {
    const double t0 = now();
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0) std::abort();
    char* b = static_cast<char*>(p);
    for (std::size_t at = 0; at < room;) {
        const ssize_t r = ::read(fd, b + at, std::min(piece, room - at));
        if (r <= 0) break;
        at += static_cast<std::size_t>(r);
    }
    ::close(fd);
    return now() - t0;
}

// Least and median of repeated timings.
struct timings {
    std::vector<double> s;
    void add(double t) { s.push_back(t); }
    double least() const { return s.empty() ? 0 : *std::min_element(s.begin(), s.end()); }
    double median() const {
        if (s.empty()) return 0;
        std::vector<double> c = s;
        std::sort(c.begin(), c.end());
        return c[c.size() / 2];
    }
};

// Counters of one interleaved comparison: the ratio plain / ours of the least times (1 means as
// fast as plain system calls), the median of the ratios of the pairs run next to each other
// (steadier on a busy machine) with their spread (least and greatest), and the least times
// themselves.
inline void report(benchmark::State& state, const char* what, const timings& ours, const timings& plain) {
    const std::string w(what);
    state.counters["raw_ratio_" + w] = plain.least() / ours.least();
    timings pairs;
    for (std::size_t i = 0; i < ours.s.size() && i < plain.s.size(); ++i) pairs.add(plain.s[i] / ours.s[i]);
    state.counters["pair_ratio_" + w] = pairs.median();
    state.counters["pair_min_" + w] = pairs.least();
    state.counters["pair_max_" + w] = pairs.s.empty() ? 0 : *std::max_element(pairs.s.begin(), pairs.s.end());
    state.counters[w + "_s"] = ours.least();
    state.counters["plain_" + w + "_s"] = plain.least();
}

}  // namespace bench_raw
