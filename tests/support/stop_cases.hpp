// Tables of fatal paths: each case runs a call that must end the run with an exit code and
// write text matching a pattern.
#pragma once

#include <functional>
#include <string>

#include "tests/support/death_helpers.hpp"

namespace vt_test {

struct stop_case {
    const char* what;
    std::function<void(std::string&)> call;
    int code;
    const char* regex;
};

template <std::size_t N>
void expect_stops(const stop_case (&cases)[N], std::string& errmes) {
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.what);
        VT_EXPECT_STOP(c.call(errmes), c.code, c.regex);
    }
}

}  // namespace vt_test
