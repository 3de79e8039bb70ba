// Kernel services on Linux.
#include "platform/kernel.hpp"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/fs_process.hpp"
#include "platform/record_io.hpp"

namespace vtkern {

namespace {
// -1 not yet decided, 0 whole seconds, 1 fast
std::atomic<int> fast_state{-1};
// While set, local_now returns this; the other clocks here do not look at it. Held without a lock,
// so it is to be set while no other thread reads the time.
std::optional<DateTime> fixed_time;
}  // namespace

namespace {
// Empty until set_started_as is called; program_path then goes straight to /proc/self/exe.
std::string started_as;
}  // namespace

void set_started_as(const std::string& argv0) { started_as = argv0; }

bool program_path(std::string& path) {
    path.clear();
    // A name without a slash says nothing of the program's folder, so it is left to
    // /proc/self/exe.
    if (started_as.find('/') != std::string::npos) {
        // The folder as the system resolves it (".." after a link is the kernel's).
        std::error_code ec;
        const std::filesystem::path p(vtfs::resolved_name(started_as));
        if (std::filesystem::is_regular_file(p, ec)) {
            path = p.string();
            return true;
        }
    }
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n <= 0) return false;
        // readlink cuts a long path without saying so and adds no null. A result that fills the
        // buffer may be cut, so it is read again with twice the room; the last size tried is 2
        // MiB.
        if (static_cast<std::size_t>(n) < buf.size()) {
            path.assign(buf.data(), static_cast<std::size_t>(n));
            return true;
        }
        if (buf.size() > (1u << 20)) return false;
        buf.resize(buf.size() * 2);
    }
}

bool current_directory(std::string& dir) {
    dir.clear();
    std::vector<char> buf(4096);
    for (;;) {
        if (::getcwd(buf.data(), buf.size()) != nullptr) {
            dir = buf.data();
            return true;
        }
        // ERANGE alone means the buffer was too small; other errors, such as a removed folder, do
        // not go away with more room.
        if (errno != ERANGE || buf.size() > (1u << 20)) return false;
        buf.resize(buf.size() * 2);
    }
}

bool file_exists(const std::string& name) {
    struct stat st {};
    if (name.empty() || ::stat(vtio::physical_name(name).c_str(), &st) != 0) return false;
    // A pipe, device or terminal counts as a file here; a link to nothing fails in stat and does
    // not.
    return !S_ISDIR(st.st_mode);
}

bool dir_exists(const std::string& name) {
    struct stat st {};
    if (name.empty() || ::stat(name.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode);
}

bool memory_status(MemoryStatus& ms) {
    ms = MemoryStatus{};
    std::ifstream in("/proc/meminfo");
    if (!in) return false;
    bool have_total = false, have_avail = false;
    std::string key;
    std::uint64_t value = 0;
    std::string unit;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        // Lines look like "MemTotal: 16000 kB": a key with its colon, a number and a unit. A line
        // without a number is passed over.
        if (!(ls >> key >> value)) continue;
        unit.clear();
        ls >> unit;
        std::uint64_t bytes = (unit == "kB") ? value * 1024u : value;
        if (key == "MemTotal:") {
            ms.total_phys = bytes;
            have_total = true;
        } else if (key == "MemAvailable:") {
            ms.avail_phys = bytes;
            have_avail = true;
        } else if (key == "SwapTotal:") {
            ms.total_swap = bytes;
        } else if (key == "SwapFree:") {
            ms.free_swap = bytes;
        }
    }
    if (!have_total) return false;
    if (!have_avail) ms.avail_phys = 0;
    // The test keeps the divisor from zero and the unsigned result from wrapping. With 16000 in
    // all and 4000 available the load is 100 - 25 = 75; figures that fail the test leave it 0.
    if (ms.total_phys > 0 && ms.avail_phys <= ms.total_phys)
        ms.memory_load = static_cast<std::uint32_t>(100 - (ms.avail_phys * 100) / ms.total_phys);
    return true;
}

std::optional<std::uint64_t> address_space_left() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    std::uint64_t used = 0;
    std::ifstream statm("/proc/self/statm");
    // The first number in statm is the whole size in pages. If it cannot be read, the size counts
    // as 0 and the full limit is returned.
    if (std::uint64_t pages = 0; statm >> pages) used = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const std::uint64_t cap = limit.rlim_cur;
    // The numbers are unsigned: with a limit below the present size, a plain subtraction would
    // wrap to a huge value.
    return cap > used ? cap - used : 0;
}

int logical_processors() {
    long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n >= 1 ? static_cast<int>(n) : 1;
}

std::optional<std::string> get_env(const std::string& name) {
    if (name.empty()) return std::nullopt;
    const char* v = std::getenv(name.c_str());
    // A variable set to nothing gives an empty string, not nullopt.
    if (v == nullptr) return std::nullopt;
    return std::string(v);
}

bool fast_pauses() {
    int s = fast_state.load();
    // The environment is read on the first question and the answer kept; a set_fast_pauses before
    // that keeps it from being read at all.
    if (s < 0) {
        const char* v = std::getenv("VT_FAST_RETRY");
        s = (v != nullptr && std::string(v) == "1") ? 1 : 0;
        fast_state.store(s);
    }
    return s == 1;
}

void set_fast_pauses(bool on) { fast_state.store(on ? 1 : 0); }

void pause_seconds(int seconds) {
    if (seconds <= 0) return;
    if (fast_pauses()) {
        // Three seconds become 6 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * seconds));
    } else {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
    }
}

void set_fixed_time(const std::optional<DateTime>& t) { fixed_time = t; }

DateTime local_now() {
    if (fixed_time) return *fixed_time;
    auto now = std::chrono::system_clock::now();
    std::time_t tt = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    // A clock before 1970 gives a negative remainder: -250 becomes 750.
    if (ms < 0) ms += 1000;
    std::tm tm {};
    ::localtime_r(&tt, &tm);
    DateTime d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    // tm_sec may be 60 in a leap second; it is held to 59 so that the second stays in its usual
    // range.
    d.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
    d.millisecond = static_cast<int>(ms);
    return d;
}

// The time of all threads is added up, so it can grow faster than real time; 0 when the clock
// cannot be read.
double cpu_seconds() {
    timespec ts {};
    if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0.0;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::int64_t system_clock_count() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

namespace {
// Value of KEY=value or KEY="value" (single or double quotes).
std::string os_release_value(const std::string& line, std::size_t eq) {
    std::string v = line.substr(eq + 1);
    while (!v.empty() && (v.back() == '\r' || v.back() == ' ')) v.pop_back();
    // Only a matching pair at both ends is taken off; a lone quote stays, and the size test keeps
    // one character from counting as both ends.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A backslash gives way to the character after it; one at the very end stays.
        if (v[i] == '\\' && i + 1 < v.size()) ++i;
        out += v[i];
    }
    return out;
}
}  // namespace

std::string parse_os_release(const std::string& text) {
    std::istringstream in(text);
    std::string line, pretty, name, version;
    while (std::getline(in, line)) {
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        if (key == "PRETTY_NAME") pretty = os_release_value(line, eq);
        else if (key == "NAME") name = os_release_value(line, eq);
        else if (key == "VERSION") version = os_release_value(line, eq);
    }
    // A key given twice keeps its last value. NAME=Foo with VERSION="2 (Bar)" gives "Foo 2 (Bar)";
    // a VERSION alone gives nothing.
    if (!pretty.empty()) return pretty;
    if (!name.empty()) return version.empty() ? name : name + " " + version;
    return {};
}

std::string os_release_caption() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(path);
        if (!in) continue;
        std::ostringstream ss;
        ss << in.rdbuf();
        std::string cap = parse_os_release(ss.str());
        // A file that opens but yields no caption sends the search on to the next one, then to
        // uname.
        if (!cap.empty()) return cap;
    }
    struct utsname u {};
    if (::uname(&u) == 0) return std::string(u.sysname) + " " + u.release;
    return {};
}

}  // namespace vtkern
