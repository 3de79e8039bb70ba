// A model that contains complementarities is refused at set-up, naming what the program does not
// do, before any file of the run is made: models L, P and S, each with one complementarity.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "e2e/e2e_harness.hpp"
#include "e2e/pctmod_files.hpp"

namespace {

using e2e::model_dir;
using e2e::run_result;

TEST(e2e_complementarity, ModelWithComplementaritiesIsRefusedNamingTheFeature) {
    const std::pair<const char*, const char*> models[] = {
        {"linmod", LINMOD_PROGRAM}, {"pctmod", PCTMOD_PROGRAM}, {"shrmod", SHRMOD_PROGRAM}};
    for (const auto& [model, program] : models) {
        SCOPED_TRACE(model);
        const model_dir d(model, {"--variant", "complementarity"}, program, MAKE_MODEL_INPUTS);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, 1) << r.out;
        e2e::expect_in_order(r.out,
                             {"\n  %% This program does not do the approximate and accurate complementarity "
                              "runs of a model that contains complementarities.\n",
                              "\n (E-Complementarities not supported here)\n"});
        EXPECT_FALSE(std::filesystem::exists(d.dir / (std::string(model) + ".sl4")));
        EXPECT_FALSE(std::filesystem::exists(d.dir / (std::string(model) + "-up.har")));
    }
}

}  // namespace
