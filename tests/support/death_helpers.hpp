// Death-test helpers: inside the dying process, what is meant for the terminal goes to the
// error stream as well, so that EXPECT_EXIT can match it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "runtime/vt_output.hpp"

namespace vt_test {

// Standard output, and the message writer's terminal lines even while a capture is set, go to
// the error stream.
inline void terminal_to_stderr() {
    ::dup2(2, 1);
    vt_output::set_terminal_sink([](std::string_view l) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(l.size()), l.data());
    });
}

}  // namespace vt_test

// The statement must end the run with this exit code and write text matching regex.
#define VT_EXPECT_STOP(statement, code, regex) \
    EXPECT_EXIT({ ::vt_test::terminal_to_stderr(); statement; }, ::testing::ExitedWithCode(code), regex)
