// norvak3 run as a whole program on inputs from the model input writer.
#include <gtest/gtest.h>

#include "e2e/e2e_harness.hpp"

namespace {

using e2e::model_dir;
using e2e::run_result;

bool has(const run_result& r, const std::string& text) {
    return r.out.find(text) != std::string::npos;
}

model_dir norvak3_inputs(const std::vector<std::string>& writer_args) {
    return model_dir("norvak3", writer_args, NORVAK3_PROGRAM, MAKE_MODEL_INPUTS);
}

TEST(e2e_norvak3, AuxiliaryFilesFromAnEarlierRunAreRefused) {
    const model_dir d = norvak3_inputs({"--sizes", "4,3,20", "--variant", "stale-stamp"});
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has(r, "E-PG date problem")) << r.out;
    EXPECT_TRUE(has(r, "<norvak3 28-SEP-2018 (a KELDO-generated program)>")) << r.out;
}

}  // namespace
