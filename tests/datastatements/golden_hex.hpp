// Files compared with golden files kept as hex text: 32 bytes a line, two digits each. With
// VT_UPDATE_GOLDEN set, the golden file is written from what the test made.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/file_bytes.hpp"

namespace ds_test {

inline std::string hex_lines(const std::string& bytes) {
    std::string out;
    char b[4];
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        std::snprintf(b, sizeof b, "%02x", static_cast<unsigned char>(bytes[k]));
        out += b;
        out += (k % 32 == 31 || k + 1 == bytes.size()) ? '\n' : ' ';
    }
    return out;
}

// The bytes of file against the golden file (a path under the test folder's golden/).
inline void expect_golden_bytes(const std::filesystem::path& file, const std::string& golden) {
    const std::string got = hex_lines(bytes_of(file));
    const std::string at = std::string(VT_TEST_DATA_DIR) + "/golden/" + golden;
    if (std::getenv("VT_UPDATE_GOLDEN") != nullptr) std::ofstream(at, std::ios::binary) << got;
    EXPECT_FALSE(got.empty()) << file;
    EXPECT_EQ(got, bytes_of(at)) << file << " against " << at;
}

}  // namespace ds_test
