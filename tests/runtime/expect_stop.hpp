// Death-test helper: the run must end with this exit code and write this text (either stream).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#define VT_EXPECT_STOP(statement, code, regex) \
    EXPECT_EXIT({ ::dup2(2, 1); statement; }, ::testing::ExitedWithCode(code), regex)
