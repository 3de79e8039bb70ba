// The scratch directory of the running test: one directory under the system's temporary
// directory, named after the prefix, the process and the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace vt_test {

// A parameterised test's name holds "/" ("Case/3"); it becomes "_" so the directory is one
// level deep and removing it leaves nothing behind.
inline std::filesystem::path scratch_dir(const std::string& prefix) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_" + name);
}

}  // namespace vt_test
