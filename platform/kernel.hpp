// Kernel services: own program path, existence tests, memory, processors, current directory,
// environment, pauses, clocks and the system's release caption.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vtkern {

// Full path of the running program: the path it was started by, made absolute, when that path
// has a "/" and names a file (a symbolic link keeps its own folder), else the executable itself
// (/proc/self/exe); false when neither can be had.
bool program_path(std::string& path);
// The path the program was started by (its argv[0]); a program's start sets it.
void set_started_as(const std::string& argv0);

// Current working directory.
bool current_directory(std::string& dir);

// True when `name` exists and is not a directory (symbolic links are followed).
bool file_exists(const std::string& name);
// True when `name` exists and is a directory.
bool dir_exists(const std::string& name);

// Physical memory and swap in bytes, from /proc/meminfo.
struct MemoryStatus {
    std::uint64_t total_phys = 0;
    std::uint64_t avail_phys = 0;
    std::uint64_t total_swap = 0;
    std::uint64_t free_swap = 0;
    std::uint32_t memory_load = 0;  // per cent of physical memory in use
};
bool memory_status(MemoryStatus& ms);

// The address space the process may still take under its limit (RLIMIT_AS) in bytes: the limit
// less its present size (/proc/self/statm); nullopt when the address space is not limited.
std::optional<std::uint64_t> address_space_left();

// Number of logical processors online (at least 1).
int logical_processors();

// Value of an environment variable; nullopt when it is not set.
std::optional<std::string> get_env(const std::string& name);

// Pauses of whole seconds. When fast pauses are on (environment VT_FAST_RETRY=1, or the
// setter), each second becomes a few milliseconds so that tests of retries run quickly.
void pause_seconds(int seconds);
bool fast_pauses();
void set_fast_pauses(bool on);

// Local calendar time.
struct DateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
DateTime local_now();

// Clock hooks for tests: when set, local_now() returns this value.
void set_fixed_time(const std::optional<DateTime>& t);

// Processor time of the process in seconds.
double cpu_seconds();

// A monotonic-free count of the system clock (nanoseconds since the epoch).
std::int64_t system_clock_count();

// Caption of the operating system from its own release information (/etc/os-release,
// else uname); empty when neither can be read.
std::string os_release_caption();
// The caption from the text of an os-release file (PRETTY_NAME, else NAME and VERSION).
std::string parse_os_release(const std::string& text);

}  // namespace vtkern
