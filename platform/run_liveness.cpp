// Whether an earlier run is still there: the lock of its owner record, or its process id and start.
#include "platform/run_liveness.hpp"

#include <sys/file.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace run_liveness {

std::optional<unsigned long long> started_at(long pid) {
    if (pid <= 0) return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(in, text)) return std::nullopt;
    // The command name in parentheses may hold blanks: the fields after it are counted.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(text.substr(close + 1));
    std::string field;
    for (int k = 3; k <= 22; ++k)
        if (!(rest >> field)) return std::nullopt;
    unsigned long long start = 0;
    const auto r = std::from_chars(field.data(), field.data() + field.size(), start);
    if (r.ec != std::errc() || r.ptr != field.data() + field.size()) return std::nullopt;
    return start;
}

const this_run& self() {
    static const this_run me = [] {
        this_run r;
        r.id.pid = static_cast<long>(::getpid());
        const std::optional<unsigned long long> start = started_at(r.id.pid);
        r.known = start.has_value();
        r.id.start = start.value_or(0);
        return r;
    }();
    return me;
}

bool is_live(long pid, unsigned long long start) {
    return started_at(pid) == start;
}

bool take_record_lock(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

}  // namespace run_liveness
