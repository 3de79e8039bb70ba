// What the tests of stopped runs ask of a process they started.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

namespace e2e {

// Whether process `pid` has ended (a zombie not yet waited for counts as ended).
inline bool has_ended(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t close = text.rfind(')');
    return close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z';
}

}  // namespace e2e
