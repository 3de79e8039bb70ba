// A model run by hand as the README tells: the program linked beside the model's files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/e2e_harness.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::model_dir;
using e2e::run_result;

// A symbolic link to the built program, beside the model's auxiliary files, finds them there.
TEST(e2e_by_hand, AProgramLinkedBesideTheModelFilesFindsThem) {
    const model_dir d("norvak1", {"--sizes", "4,3,20"}, NORVAK1_PROGRAM, MAKE_MODEL_INPUTS);
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    fs::remove(d.dir / "norvak1");
    fs::create_symlink(fs::absolute(NORVAK1_PROGRAM), d.dir / "norvak1");
    const run_result r = d.run_cmf();
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(fs::exists(d.dir / "norvak1-out.har"));
    EXPECT_NE(r.out.find("'" + (d.dir / "norvak1.axs").string() + "'"), std::string::npos) << r.out;
}

}  // namespace
