// Model P run as a whole program on Command files that a new user gets wrong: each stop names
// what is wrong (the component, the file, the statement), the closure's count says what was
// chosen, and the updated data file keeps the long names of the headers it updates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.hpp"
#include "e2e/pctmod_files.hpp"
#include "programs/model_identity.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

using e2e::model_dir;
using e2e::expect_in_order;
using e2e::occurrences;
using e2e::replace_in_command_file;
using e2e::run_result;
namespace mi = model_identity;

model_dir pctmod_inputs() {
    return model_dir("pctmod", {}, PCTMOD_PROGRAM, MAKE_MODEL_INPUTS);
}

// A run of model P with `from` in its Command file replaced by `to`.
struct edited_run {
    model_dir d = pctmod_inputs();
    run_result r;
    edited_run(const std::string& from, const std::string& to) {
        EXPECT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        replace_in_command_file(d, from, to);
        r = d.run_cmf();
    }
};


struct refused_case {
    const char* what;
    std::string shocks;                  // in place of "shock x1 = 10 ;"
    std::vector<std::string> in_order;  // texts of the output, in order
};

// A component shocked by two statements is an error of the Command file naming it, whichever
// value would have been meant; a shock read from a file is refused naming the file.
const refused_case refused_cases[] = {
    {"the whole variable twice",
     "shock x1 = 10 ;\nshock x1 = 12 ;",
     {" (3 of these components were already shocked.)",
      "\n  %% Components 1, 2, 3 of variable 'x1' are shocked more than once.\n"
      "    Shock each component once.\n",
      "\n (E-Component shocked twice)\n"}},
    {"some components again",
     "shock x1 1 = 10 ;\nshock x1 1-3 = 12 ;",
     {" (1 of these components were already shocked.)",
      "\n  %% Component 1 of variable 'x1' is shocked more than once.\n"
      "    Shock each component once.\n",
      "\n (E-Component shocked twice)\n"}},
    {"components by element names",
     "shock x1 = 10 ;\nshock x1(\"s2\") = 12 ;",
     {"\n  %% Component 2 of variable 'x1' is shocked more than once.\n",
      "\n (E-Component shocked twice)\n"}},
    {"one statement naming a component twice",
     "shock x1 2 3 2 = 10 11 12 ;",
     {"\n  %% Component 2 of variable 'x1' is shocked more than once.\n", "\n (E-Component shocked twice)\n"}},
    {"a shock from a file",
     "shock x1 = file nosuch.har ;",
     {"\n  %% This program does not do shocks read from a file (file 'nosuch.har' for variable 'x1').\n",
      "\n (E-Shock file not supported here)\n"}},
};

TEST(e2e_sim_messages, ShockStatementsTheRunRefusesNameWhatIsWrong) {
    for (const refused_case& c : refused_cases) {
        SCOPED_TRACE(c.what);
        const edited_run run("shock x1 = 10 ;", c.shocks);
        const run_result& r = run.r;
        EXPECT_EQ(r.code, 1) << r.out;
        expect_in_order(r.out, c.in_order);
        EXPECT_EQ(occurrences(r.out, "(The program has completed without error.)"), 0u) << r.out;
        EXPECT_FALSE(std::filesystem::exists(run.d.dir / "pctmod-up.har"));
    }
}

// The closure's count is said once, with the number chosen: 3 exogenous after "rest
// endogenous", 6 endogenous after "rest exogenous".
TEST(e2e_sim_messages, ClosureCountSaysWhatWasChosen) {
    struct closure_case {
        const char* closure;
        const char* count_line;
    };
    for (const closure_case& c :
         {closure_case{"exogenous x1 ;\nrest endogenous ;", "\n   Total number (of components) chosen to\n    be exogenous is 3.\n"},
          closure_case{"endogenous x2 y ;\nrest exogenous ;",
                       "\n   Total number (of components) chosen to\n    be endogenous is 6.\n"}}) {
        SCOPED_TRACE(c.closure);
        const edited_run run("exogenous x1 ;\nrest endogenous ;", c.closure);
        const run_result& r = run.r;
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(occurrences(r.out, "Total number (of components) chosen to"), 1u) << r.out;
        EXPECT_EQ(occurrences(r.out, c.count_line), 1u) << r.out;
    }
}

// A restart from an Equations file: without "use slc file" the SLC file has the Equations
// file's name, and when there is none the stop says that the SLC file could not be opened.
TEST(e2e_sim_messages, RestartWithoutItsSlcFileSaysWhichFileIsMissing) {
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    replace_in_command_file(d, "solution file = pctmod ;", "solution file = first ;\nequations file = leq ;");
    const run_result first = d.run_cmf();
    ASSERT_EQ(first.code, 0) << first.out;
    ASSERT_TRUE(std::filesystem::exists(d.dir / "first.slc"));

    replace_in_command_file(d, "solution file = first ;\nequations file = leq ;",
                            "solution file = again ;\nuse equations file leq ;");
    const run_result missing = d.run_cmf();
    EXPECT_EQ(missing.code, 1) << missing.out;
    expect_in_order(missing.out, {" (Using existing Equations file 'leq.eq4'.)", "\n  %% UNABLE TO OPEN FILE 'leq.slc'.\n",
                                  "   It seems that the file does not exist.\n",
                                  "  (Without a \"use slc file\" statement the SLC file has the name of the Equations\n"
                                  "   file with suffix \".slc\".)\n",
                                  "\n (E-Could not open existing SLC file)\n"});
    EXPECT_EQ(occurrences(missing.out, "E-Unexpected input in non-recovery mode"), 0u) << missing.out;

    replace_in_command_file(d, "use equations file leq ;", "use equations file leq ;\nuse slc file first ;");
    const run_result named = d.run_cmf();
    EXPECT_EQ(named.code, 0) << named.out;
    EXPECT_EQ(occurrences(named.out, " (Using existing SLC file 'first.slc'.)"), 1u) << named.out;

    replace_in_command_file(d, "use equations file leq ;", "use equations file nosuch ;");
    const run_result no_equations = d.run_cmf();
    EXPECT_EQ(no_equations.code, 1) << no_equations.out;
    expect_in_order(no_equations.out,
                    {"\n  %% UNABLE TO OPEN FILE 'nosuch.eq4'.\n", "\n (E-Could not open Equations file)\n"});
}

// The updated data file: each header the run updates keeps the long name the original file
// gives it (the coefficient Y's label is "Output, X1 + X2", its header's long name "Output"),
// and a header copied unchanged keeps its own.
TEST(e2e_sim_messages, UpdatedHeadersKeepTheirLongNames) {
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result r = d.run_cmf();
    ASSERT_EQ(r.code, 0) << r.out;
    struct named {
        std::string_view header;
        const char* long_name;
    };
    for (const named& h : {named{mi::pct_x1_header, "First input"}, named{mi::pct_x2_header, "Second input"},
                           named{mi::pct_y_header, "Output"}, named{mi::pct_b_header, "Elasticity of x2 to x1"}}) {
        for (const char* file : {"pctmod-in.har", "pctmod-up.har"}) {
            e2e::start_library_reader();
            std::string lname, error;
            ASSERT_TRUE(model_inputs::read_long_name((d.dir / file).string(), h.header, lname, error)) << error;
            EXPECT_EQ(lname, h.long_name) << file << " " << h.header;
        }
    }
}

}  // namespace
