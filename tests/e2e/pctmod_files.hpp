// The files of a run of model P in the tests: its Command file edited, its header-array files read.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/e2e_harness.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace e2e {

// The first `from` of the model's Command file (pctmod.cmf for model P) replaced by `to`.
inline void replace_in_command_file(const model_dir& d, const std::string& from, const std::string& to) {
    const fs::path cmf = d.dir / (d.model + ".cmf");
    std::string text = slurp(cmf);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(cmf, std::ios::trunc) << text;
}

// The `rows` reals of header h of a header-array file of the run.
inline std::vector<float> header(const model_dir& d, const std::string& file, std::string_view h,
                                 int rows = 3) {
    start_library_reader();
    std::vector<float> v;
    std::string error;
    EXPECT_TRUE(model_inputs::read_result((d.dir / file).string(), h, rows, 1, v, error))
        << file << " " << error;
    return v;
}

// The texts appear in the output in this order.
inline void expect_in_order(const std::string& o, const std::vector<std::string>& in_order) {
    std::size_t at = 0;
    for (const std::string& text : in_order) {
        at = o.find(text, at);
        ASSERT_NE(at, std::string::npos) << text << "\n" << o;
        at += text.size();
    }
}

}  // namespace e2e
