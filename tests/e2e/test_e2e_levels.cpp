// The levels results of a simulation on its Solution file: models L, P and S with each variable's
// levels values held by a coefficient (the writer's variant "levels"). The levels before the
// simulation are the data read; those after it are the levels before moved by the variable's
// result (compounded for a percentage change, added for a change) and, since each levels
// coefficient is updated by its variable, the updated data; the change is their difference. A
// restart from existing Equations and BCV files gives no levels results and says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.hpp"
#include "e2e/pctmod_files.hpp"
#include "programs/model_identity.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

using e2e::model_dir;
using e2e::run_result;
namespace mi = model_identity;

// One variable of a model: its components, whether it is a percentage change, and the data
// header of its levels coefficient (empty: no levels).
struct variable {
    int components = 0;
    bool percent = true;
    std::string_view levels_header;
};

struct levels_case {
    const char* model;
    const char* program;
    std::vector<variable> variables;
    const char* from = nullptr;  // a text of the Command file replaced by `to`
    const char* to = nullptr;
};

const levels_case cases[] = {
    // Johansen's method; x(EQ) moves LV by its change, f(EX) has no levels.
    {"linmod", LINMOD_PROGRAM, {{40, false, mi::lin_lv_header}, {5, false, {}}}},
    // Euler's method with 1, 2 and 4 steps, extrapolated.
    {"pctmod",
     PCTMOD_PROGRAM,
     {{3, true, mi::pct_x1_header}, {3, true, mi::pct_x2_header}, {3, true, mi::pct_y_header}}},
    // Three subintervals of Euler's method with 2, 4 and 6 steps: the levels before are those of
    // the run's start.
    {"pctmod",
     PCTMOD_PROGRAM,
     {{3, true, mi::pct_x1_header}, {3, true, mi::pct_x2_header}, {3, true, mi::pct_y_header}},
     "steps = 1 2 4 ;",
     "steps = 2 4 6 ;\nsubintervals = 3 ;"},
    // Gragg's method with 2, 4 and 6 steps, extrapolated.
    {"shrmod",
     SHRMOD_PROGRAM,
     {{4, true, mi::shr_x_header},
      {4, true, mi::shr_s_header},
      {1, true, mi::shr_y_header},
      {1, true, mi::shr_t_header}}},
};

model_dir levels_inputs(const levels_case& c) {
    return model_dir(c.model, {"--variant", "levels"}, c.program, MAKE_MODEL_INPUTS);
}

std::vector<float> reals(const model_dir& d, const std::string& file, std::string_view h, int rows) {
    e2e::start_library_reader();
    std::vector<float> v;
    std::string error;
    EXPECT_TRUE(model_inputs::read_result((d.dir / file).string(), h, rows, 1, v, error))
        << file << " " << error;
    v.resize(static_cast<std::size_t>(rows));
    return v;
}

bool has(const run_result& r, const std::string& text) {
    return r.out.find(text) != std::string::npos;
}

const std::string restart_text =
    "\n  Levels results will not be available since are\n  starting from existing Equations and BCV files.\n";

TEST(e2e_levels, SolutionFileHoldsTheLevelsBeforeAndAfterAndTheirChange) {
    for (const levels_case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + (c.to != nullptr ? c.to : ""));
        const model_dir d = levels_inputs(c);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        if (c.from != nullptr) e2e::replace_in_command_file(d, c.from, c.to);
        const run_result r = d.run_cmf();
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_FALSE(has(r, "Levels results will not be available")) << r.out;
        const std::string model(c.model), sl4 = model + ".sl4";
        int columns = 0, tlval = 0;
        for (const variable& v : c.variables) {
            columns += v.components;
            tlval += v.levels_header.empty() ? 0 : v.components;
        }
        const std::vector<float> soln = reals(d, sl4, "SOLN", columns);
        const std::vector<float> pre = reals(d, sl4, "PRLV", tlval);
        const std::vector<float> post = reals(d, sl4, "PSLV", tlval);
        const std::vector<float> change = reals(d, sl4, "CHLV", tlval);
        int column = 0, at = 0;
        for (const variable& v : c.variables) {
            if (v.levels_header.empty()) {
                column += v.components;
                continue;
            }
            const std::vector<float> data = reals(d, model + "-in.har", v.levels_header, v.components);
            const std::vector<float> updated = reals(d, model + "-up.har", v.levels_header, v.components);
            for (int k = 0; k < v.components; ++k, ++column, ++at) {
                SCOPED_TRACE(std::string(v.levels_header) + " component " + std::to_string(k + 1));
                const auto i = static_cast<std::size_t>(at);
                const double x = soln[static_cast<std::size_t>(column)];
                const double before = data[static_cast<std::size_t>(k)];
                const double after = v.percent ? before * (1.0 + x / 100.0) : before + x;
                const double scale = std::max(std::fabs(before), std::fabs(after));
                EXPECT_EQ(pre[i], data[static_cast<std::size_t>(k)]);
                EXPECT_NEAR(post[i], after, 1e-6 * scale);
                EXPECT_NEAR(change[i], after - before, 1e-6 * scale);
                // The levels coefficient is updated by its variable: the updated data agree.
                EXPECT_NEAR(post[i], updated[static_cast<std::size_t>(k)], 1e-5 * scale);
            }
        }
        // With the flags of the variables that have levels results.
        const std::string file = e2e::slurp(d.dir / sl4);
        EXPECT_NE(file.find("LVVC"), std::string::npos);
        EXPECT_NE(file.find("1 for each variable with levels results"), std::string::npos);
    }
}

// Model P's levels after the simulation against the closed form: X1' = 1.1 X1, X2' = 1.1^B X2,
// Y' = X1' + X2' (the extrapolation of Euler 1, 2, 4 within 1e-4).
TEST(e2e_levels, ModelPLevelsAfterTheSimulationMatchTheClosedForm) {
    const model_dir d = levels_inputs(cases[1]);
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    ASSERT_EQ(d.run_cmf().code, 0);
    const std::vector<float> x1 = reals(d, "pctmod-in.har", mi::pct_x1_header, 3);
    const std::vector<float> x2 = reals(d, "pctmod-in.har", mi::pct_x2_header, 3);
    const std::vector<float> b = reals(d, "pctmod-in.har", mi::pct_b_header, 3);
    const std::vector<float> post = reals(d, "pctmod.sl4", "PSLV", 9);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("sector " + std::to_string(i + 1));
        const double u1 = 1.1 * x1[i], u2 = x2[i] * std::pow(1.1, double(b[i]));
        EXPECT_NEAR(post[i], u1, 1e-4 * u1);
        EXPECT_NEAR(post[3 + i], u2, 1e-4 * u2);
        EXPECT_NEAR(post[6 + i], u1 + u2, 1e-4 * (u1 + u2));
    }
}

// A model without levels values, or a run that asks for no levels results, has none on its
// Solution file.
TEST(e2e_levels, NoLevelsResultsWithoutLevelsValuesOrWhenNotAskedFor) {
    {
        const model_dir d("pctmod", {}, PCTMOD_PROGRAM, MAKE_MODEL_INPUTS);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        ASSERT_EQ(d.run_cmf().code, 0);
        EXPECT_EQ(e2e::slurp(d.dir / "pctmod.sl4").find("PRLV"), std::string::npos);
    }
    const model_dir d = levels_inputs(cases[1]);
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    e2e::replace_in_command_file(d, "method = euler ;", "levels results = no ;\nmethod = euler ;");
    const run_result r = d.run_cmf();
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(e2e::slurp(d.dir / "pctmod.sl4").find("PRLV"), std::string::npos);
}

// A run from the Equations and BCV (SLC) files of an earlier run says that it gives no levels
// results, when they were asked for, and its Solution file has none; its results are those of
// the earlier run.
TEST(e2e_levels, RestartFromExistingEquationsAndBcvFilesSaysWhyThereAreNone) {
    const model_dir d = levels_inputs(cases[1]);
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    e2e::replace_in_command_file(d, "method = euler ;", "equations file = first ;\nmethod = euler ;");
    e2e::replace_in_command_file(d, "solution file = pctmod ;", "solution file = first ;");
    const run_result first = d.run_cmf();
    ASSERT_EQ(first.code, 0) << first.out;
    EXPECT_NE(e2e::slurp(d.dir / "first.sl4").find("PRLV"), std::string::npos);
    const std::vector<float> soln = reals(d, "first.sl4", "SOLN", 9);
    const std::string saved = e2e::slurp(d.dir / "pctmod.cmf");
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "levels results asked for" : "levels results = no");
        std::ofstream(d.dir / "pctmod.cmf", std::ios::trunc) << saved;
        e2e::replace_in_command_file(d, "equations file = first ;",
                                     std::string(asked ? "" : "levels results = no ;\n") +
                                         "use equations file first ;\nuse slc file first ;");
        e2e::replace_in_command_file(d, "solution file = first ;", "solution file = second ;");
        const run_result second = d.run_cmf();
        ASSERT_EQ(second.code, 0) << second.out;
        EXPECT_EQ(has(second, restart_text), asked) << second.out;
        EXPECT_EQ(e2e::slurp(d.dir / "second.sl4").find("PRLV"), std::string::npos);
        EXPECT_TRUE(model_inputs::same_bits(reals(d, "second.sl4", "SOLN", 9), soln));
    }
}

}  // namespace
