// Text data of a large array: 10^7 single-precision values (10000 x 1000, row order) written and
// read back through the text driver, against plain std::to_chars / std::from_chars loops over
// the same lines, and the peak memory of the read.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/unit_pool.hpp"
#include "platform/record_io.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "textdata/rwrictx.hpp"

namespace {

// Element (i, j), counted from 0, sits at i + j * rows, so columns are contiguous in memory. The
// files run row by row instead: from (0, 0) to (0, 1) is a jump of 10000 floats, 40000 bytes.
// Writers and readers must both keep to this mapping.
constexpr std::int64_t rows = 10000, cols = 1000;

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Resident and peak resident memory of the process, in bytes.
std::int64_t status_bytes(const char* key) {
    // The key is matched at the start of a line and includes its colon, as in "VmRSS:". std::stoll
    // skips the blanks after it and stops before the unit; the kernel gives kB, hence the factor
    // 1024. A key that is not found gives -1.
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stoll(line.substr(std::strlen(key))) * 1024;
    return -1;
}
// On Linux, writing 5 here sets the peak resident size (VmHWM) back to the current one. Without it
// the peak would still include whatever the earlier write phase needed.
void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Repeatable test data of both signs: every third value, starting with the first, is negative. The
// magnitude grows by 3.71% a step from about 1.2e-3 and starts again once past 1e6, after some 560
// values, so fields of many lengths and exponents occur. No value is zero, which the relative
// tolerance in the final comparison relies on.
std::vector<float> values() {
    std::vector<float> v(static_cast<std::size_t>(rows * cols));
    float x = 1.234567e-3f;
    for (std::size_t i = 0; i < v.size(); ++i) {
        v[i] = (i % 3 ? x : -x);
        x = x > 1e6f ? 1.234567e-3f : x * 1.0371f;
    }
    return v;
}

vt::array1<std::int64_t> dims(std::int64_t a, std::int64_t b) {
    vt::array1<std::int64_t> d(15, 1);
    d(1) = a;
    d(2) = b;
    return d;
}

// Takes a unit number from vtunit first and then connects the file to it. Each call is paired with
// close_unit below, which closes the file before passing the number to vtunit with "end".
std::int32_t open_on(const std::string& name, const char* status) {
    std::string e, msg;
    std::int32_t u = 0;
    vtunit("new", u, e);
    vtio::OpenOptions o;
    o.status = status;
    vtio::open_unit(u, name, o, msg);
    return u;
}
void close_unit(std::int32_t u) {
    std::string msg, e;
    vtio::close_unit(u, false, msg);
    vtunit("end", u, e);
}

// Runs one whole-array transfer, 'w' or 'r'. For 'r' the vector must already have rows * cols
// elements, and the result is expected in v through a.singlearray, as nothing is copied back
// afterwards.
bool transfer(char act, std::int32_t u, std::vector<float>& v) {
    textdata::txarrays a;
    a.usesinglearray = true;
    a.singlearray = v;
    auto d = dims(rows, cols), st = dims(1, 1), count = dims(rows, cols);
    std::string order = "row", e;
    bool ok = false;
    const textdata::txsets sets;
    rwrictxss(act, u, true, false, 2, d, st, a, count, order, " ", false, 0, {}, true, false, "X",
              vt::array1<std::int32_t>(15, 0), vt::array1<std::int64_t>(15, 0), sets, false, ok, false, "", "", e);
    return ok;
}

// The baseline writer: the same lines (five values of 15 characters to a line, one row after
// another) from std::to_chars, written with plain write calls of 1 MiB.
void write_baseline(const std::string& name, const std::vector<float>& v) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string buf;
    // The size is tested only at the end of a line, so the buffer can pass 1 MiB by part of a
    // line; the extra 256 bytes hold that without a reallocation.
    buf.reserve((1 << 20) + 256);
    for (std::int64_t i = 0; i < rows; ++i)
        for (std::int64_t j = 0; j < cols; ++j) {
            char field[32];
            const auto r = std::to_chars(field, field + sizeof field, v[static_cast<std::size_t>(i + j * rows)],
                                         std::chars_format::general, 8);
            const std::size_t n = static_cast<std::size_t>(r.ptr - field);
            // Right-aligns the field in 16 columns: 9 characters get 7 blanks before them. With 15
            // or more, one blank still separates it from its neighbour.
            buf.append(n < 15 ? 16 - n : 1, ' ');
            buf.append(field, n);
            // The second condition ends the line at the end of a row even if cols were not a
            // multiple of 5, so no line mixes two rows.
            if (j % 5 == 4 || j == cols - 1) {
                buf += '\n';
                if (buf.size() >= (1u << 20)) {
                    [[maybe_unused]] ssize_t w = ::write(fd, buf.data(), buf.size());
                    buf.clear();
                }
            }
        }
    [[maybe_unused]] ssize_t w = ::write(fd, buf.data(), buf.size());
    ::close(fd);
}

// The baseline reader: the file read in 1 MiB blocks, comment and blank lines skipped, every
// word of the value lines through std::from_chars into the same positions.
bool read_baseline(const std::string& name, std::vector<float>& v) {
    const int fd = ::open(name.c_str(), O_RDONLY);
    std::vector<char> buf(1 << 20);
    // Holds the start of a line cut off by the end of a block, until a later block brings its
    // newline.
    std::string carry;
    std::int64_t k = 0;  // values read, row by row
    bool seen_header = false;
    auto line_done = [&](const char* p, const char* e) {
        while (p < e && *p == ' ') ++p;
        if (p == e || *p == '!') return;
        if (!seen_header) {
            seen_header = true;  // the how-much-data line
            return;
        }
        while (p < e) {
            while (p < e && *p == ' ') ++p;
            if (p == e) break;
            float x;
            const auto r = std::from_chars(p, e, x);
            // Turns the running count into a position: k = 1001 gives i = 1, j = 1 and so index
            // 10001.
            const std::int64_t i = k / cols, j = k % cols;
            v[static_cast<std::size_t>(i + j * rows)] = x;
            ++k;
            p = r.ptr;
        }
    };
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n <= 0) break;
        const char* p = buf.data();
        const char* e = p + n;
        while (p < e) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(e - p)));
            if (!nl) {
                carry.append(p, e);
                break;
            }
            if (!carry.empty()) {
                carry.append(p, nl);
                line_done(carry.data(), carry.data() + carry.size());
                carry.clear();
            } else {
                line_done(p, nl);
            }
            p = nl + 1;
        }
    }
    ::close(fd);
    return k == rows * cols;
}

void text_data_10m(benchmark::State& state) {
    vtbas1_variables::reset();
    vtrun::reset();
    vtrun::apply_defaults(0);
    std::string e;
    std::int32_t u0 = 0;
    vtunit("begin", u0, e);
    const auto dir = std::filesystem::temp_directory_path() / ("vtbench_text_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string ours = (dir / "ours.txt").string(), base = (dir / "base.txt").string();
    std::vector<float> v = values();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        std::int32_t u = open_on(ours, "replace");
        const bool wok = transfer('w', u, v);
        close_unit(u);
        const double write_s = seconds_since(t0);

        t0 = std::chrono::steady_clock::now();
        write_baseline(base, v);
        const double write_base_s = seconds_since(t0);

        std::vector<float> back(v.size(), 0.0f);
        // The 40 MB of the array must be resident before VmRSS is read below; otherwise its own
        // pages, about 38 MiB, would count as memory needed by the read.
        std::memset(back.data(), 0, back.size() * sizeof(float));
        const std::int64_t before = status_bytes("VmRSS:");
        reset_peak();
        t0 = std::chrono::steady_clock::now();
        u = open_on(ours, "old");
        const bool rok = transfer('r', u, back);
        close_unit(u);
        const double read_s = seconds_since(t0);
        // Taken before back2 is allocated, which would raise the peak by another 38 MiB.
        const std::int64_t peak = status_bytes("VmHWM:");

        std::vector<float> back2(v.size(), 0.0f);
        t0 = std::chrono::steady_clock::now();
        // Reads the driver's file, not base.txt, so both readers parse the same text and their
        // results can be compared exactly.
        const bool bok = read_baseline(ours, back2);
        const double read_base_s = seconds_since(t0);

        // Eight significant digits on the file: the values come back within that rounding, and
        // exactly as a plain parse of the same lines gives them.
        bool close_enough = true;
        for (std::size_t i = 0; i < v.size(); ++i)
            close_enough = close_enough && std::fabs(back[i] - v[i]) <= 1e-7f * std::fabs(v[i]);
        if (!wok || !rok || !bok || !close_enough || back2 != back)
            state.SkipWithError("values differ after the round trip");
        state.counters["write_s"] = write_s;
        state.counters["write_base_s"] = write_base_s;
        state.counters["write_ratio"] = write_s / write_base_s;
        state.counters["read_s"] = read_s;
        state.counters["read_base_s"] = read_base_s;
        state.counters["read_ratio"] = read_s / read_base_s;
        state.counters["read_peak_extra_MiB"] = static_cast<double>(peak - before) / (1 << 20);
        std::fprintf(stderr, "write %.3f s (baseline %.3f s), read %.3f s (baseline %.3f s), read peak +%.1f MiB\n",
                     write_s, write_base_s, read_s, read_base_s, static_cast<double>(peak - before) / (1 << 20));
        if (write_s > 4 * write_base_s) state.SkipWithError("write slower than 4x the baseline");
        if (read_s > 3 * read_base_s) state.SkipWithError("read slower than 3x the baseline");
        // The limit is well below the 38 MiB of the array, so a read that held a second full copy
        // of it would fail here.
        if (peak - before > 16 * (1 << 20)) state.SkipWithError("read needs more than 16 MiB beyond the array");
    }
    std::filesystem::remove_all(dir);
}
// One iteration is enough, as each moves 10^7 values several times. The library's own time covers
// the baselines and checks too; the counters hold the separate timings.
BENCHMARK(text_data_10m)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
