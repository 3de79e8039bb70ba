// Model P's verbal description: the Command file's "verbal description = ... ;" lines, then
// the lines the program adds (the method and its steps, the Command file's name), echoed in the
// run's output and carried by the Solution file (header VDSC). A simulation without the
// statement, or with two, stops saying so.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_harness.hpp"
#include "e2e/pctmod_files.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

using e2e::model_dir;
using e2e::run_result;

// The writer's statement, which each case replaces.
const std::string writer_statement =
    "verbal description = Model pctmod with the closure and shocks of make_model_inputs ;";

model_dir pctmod_inputs() {
    return model_dir("pctmod", {}, PCTMOD_PROGRAM, MAKE_MODEL_INPUTS);
}

std::vector<std::string> description_on(const model_dir& d, const std::string& file) {
    e2e::start_library_reader();
    std::vector<std::string> lines;
    std::string error;
    EXPECT_TRUE(model_inputs::read_strings((d.dir / file).string(), "VDSC", lines, error)) << error;
    return lines;
}

struct described_case {
    const char* what;
    std::string statement;                // in place of the writer's
    std::string from, to;                 // a further change of the Command file (none when empty)
    std::vector<std::string> lines;       // VDSC, trailing blanks dropped
};

// Text after the "=" on its line keeps the blank before it; a line longer than 79 characters is
// broken at its last blank within the 79; a blank line is kept blank, leading blanks are kept,
// and a ";" on a line of its own closes the description with a blank line. Euler's method with
// 1, 2 and 4 steps is the writer's.
const described_case described[] = {
    {"one line", "verbal description = A short run ;", "", "",
     {" A short run", "[Solution method is euler. Steps = 1,2,4.]", "[CMF file: pctmod.cmf]"}},
    {"several lines, one longer than 79 characters",
     "verbal description =\n"
     "First line of the description\n"
     "\n"
     "  indented by two\n"
     "The shocks: x1 rises by ten per cent in every sector, and Euler's method solves it in three "
     "calculations of 1, 2 and 4 steps\n"
     ";",
     "", "",
     {"First line of the description", "", "  indented by two",
      "The shocks: x1 rises by ten per cent in every sector, and Euler's method",
      "solves it in three calculations of 1, 2 and 4 steps", "", "[Solution method is euler. Steps = 1,2,4.]",
      "[CMF file: pctmod.cmf]"}},
    {"Gragg's method over subintervals", "verbal description = Gragg ;", "method = euler ;\nsteps = 1 2 4 ;",
     "method = gragg ;\nsteps = 2 4 6 ;\nsubintervals = 3 ;",
     {" Gragg", "[Solution method is gragg. Steps = 2,4,6. 3 subintervals.]", "[CMF file: pctmod.cmf]"}},
    // The homogeneity simulation asked for has a line of its own.
    {"homogeneity simulation", "verbal description = Real ;", "method = euler ;",
     "homogeneity simulation = real ;\nmethod = euler ;",
     {" Real", "[Solution method is euler. Steps = 1,2,4.]", "[Automated real homogeneity simulation.]",
      "[CMF file: pctmod.cmf]"}},
    // Johansen's method is kept as one Euler step.
    {"Johansen's method", "verbal description = One step ;", "method = euler ;\nsteps = 1 2 4 ;",
     "method = johansen ;",
     {" One step", "[Solution method is euler. Steps = 1.]", "[CMF file: pctmod.cmf]"}},
};

TEST(e2e_verbal_description, EchoedAndCarriedByTheSolutionFile) {
    for (const described_case& c : described) {
        SCOPED_TRACE(c.what);
        const model_dir d = pctmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        e2e::replace_in_command_file(d, writer_statement, c.statement);
        if (!c.from.empty()) e2e::replace_in_command_file(d, c.from, c.to);
        const run_result r = d.run_cmf();
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(description_on(d, "pctmod.sl4"), c.lines);
        // The echo: the heading, then each line as a message of its own.
        std::string echo = "\n  VERBAL DESCRIPTION IS AS FOLLOWS:\n  \n";
        for (const std::string& l : c.lines) echo += " " + l + "\n";
        EXPECT_NE(r.out.find(echo), std::string::npos) << r.out;
        e2e::start_library_reader();
        std::string lname, error;
        ASSERT_TRUE(model_inputs::read_long_name((d.dir / "pctmod.sl4").string(), "VDSC", lname, error)) << error;
        EXPECT_EQ(lname, "Verbal description of this simulation");
    }
}

// The Command file of a simulation must describe it, once.
TEST(e2e_verbal_description, MissingOrRepeatedStops) {
    struct stop_case {
        const char* what;
        std::string statement;
        std::string message, error;
    };
    const stop_case cases[] = {
        {"missing", "", "\n Verbal description missing.\n", "\n (E-no verbal description)\n"},
        {"twice", "verbal description = a ;\nverbal description = b ;",
         "\n Found at least two lots of verbal description.\n  This is not allowed.\n",
         "\n (E-Repeated verbal description)\n"},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.what);
        const model_dir d = pctmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        e2e::replace_in_command_file(d, writer_statement, c.statement);
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, 1) << r.out;
        e2e::expect_in_order(r.out, {e2e::shown(c.message), c.error});
        EXPECT_FALSE(std::filesystem::exists(d.dir / "pctmod.sl4"));
    }
}

// A run that does not simulate has no description to give: it needs no statement.
TEST(e2e_verbal_description, NotAskedForWithoutASimulation) {
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    e2e::replace_in_command_file(d, writer_statement, "");
    const run_result r = d.run_cmf({"-nosim"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find("Verbal description missing."), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("VERBAL DESCRIPTION"), std::string::npos) << r.out;
}

}  // namespace
