// Settings of a simulation that a modeller combines every day, through whole runs of the model
// programs: a subinterval that automatic accuracy does again, shocks to components named as the
// closure names them, and a new LU file written by a run with servants. Each is checked against
// a run that must agree with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/e2e_harness.hpp"
#include "e2e/pctmod_files.hpp"
#include "programs/model_identity.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

namespace fs = std::filesystem;
namespace mi = model_identity;
using e2e::expect_in_order;
using e2e::model_dir;
using e2e::occurrences;
using e2e::replace_in_command_file;
using e2e::run_result;

constexpr int p_sectors = 3;  // model P: x1, x2 and y over 3 sectors
constexpr int s_results = 10; // model S: its SOLN record

// The result records of a run and the updated data, end to end.
std::vector<float> results_of(const model_dir& d, const std::string& solution, int size,
                              const std::vector<std::string_view>& updated, int rows) {
    std::vector<float> all = e2e::header(d, solution, "SOLN", size);
    for (const std::string_view h : updated) {
        const std::vector<float> v = e2e::header(d, d.model + "-up.har", h, rows);
        all.insert(all.end(), v.begin(), v.end());
    }
    return all;
}

std::vector<float> p_results(const model_dir& d, const std::string& solution = "pctmod.sl4") {
    return results_of(d, solution, 3 * p_sectors, {mi::pct_x1_header, mi::pct_x2_header, mi::pct_y_header},
                      p_sectors);
}

// ---- a subinterval done again -----------------------------------------------------------------

// Automatic accuracy on model P asks for 5 figures: the first subinterval (half the simulation)
// is not accurate enough and is done again at a quarter. The first step of the subinterval done
// again has the left-hand side of the first time: its decomposition is read back from the pivot
// work file instead of being made again, once in the run, and the results are those of the run
// that makes it again (debug switch 53 keeps the run from writing the file), bit for bit; also
// with a new Equations file, which the redone first step of the first subinterval reads again.
TEST(e2e_sim_road_combos, RedoneSubintervalReadsItsFirstStepFromThePivotWorkFile) {
    const std::string accuracy = "steps = 1 2 4 ;\nautomatic accuracy = yes ;\naccuracy figures = 5 ;";
    const std::string pwk = " (Read LU decomposition from PWK file.)";
    for (const char* more : {"", "\nequations file = peq ;"}) {
        SCOPED_TRACE(more);
        std::vector<float> without_file, with_file;
        for (const bool keep_file : {false, true}) {
            const model_dir d("pctmod", {}, PCTMOD_PROGRAM, MAKE_MODEL_INPUTS);
            ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
            replace_in_command_file(d, "steps = 1 2 4 ;",
                                    accuracy + more + (keep_file ? "" : "\ndebug options = 53 ;"));
            const run_result r = d.run_cmf();
            ASSERT_EQ(r.code, 0) << r.out;
            EXPECT_NE(r.out.find("(The program has completed without warnings.)"), std::string::npos) << r.out;
            if (keep_file) {
                expect_in_order(r.out, {" Redoing this subinterval.", "+++>  Beginning subinterval number 1.", pwk,
                                        "+++>  Beginning subinterval number 2."});
                EXPECT_EQ(occurrences(r.out, pwk), 1u) << r.out;
                with_file = p_results(d);
            } else {
                EXPECT_NE(r.out.find(" Redoing this subinterval."), std::string::npos) << r.out;
                EXPECT_EQ(r.out.find(pwk), std::string::npos) << r.out;
                without_file = p_results(d);
            }
        }
        ASSERT_EQ(with_file.size(), static_cast<std::size_t>(6 * p_sectors));
        EXPECT_TRUE(model_inputs::same_bits(with_file, without_file));
    }
}

// ---- component numbers of shock statements -----------------------------------------------------

// Model S shocks s by 5 -4 10 2. The same shocks to components named by numbers separated by
// blanks or commas, and by ranges with or without blanks, as the closure statements name them,
// give the run's results and updated data.
TEST(e2e_sim_road_combos, ShockComponentsAreReadAsTheClosureReadsThem) {
    const std::string whole = "shock s = 5 -4 10 2 ;";
    const std::vector<std::string_view> updated{mi::shr_x_header, mi::shr_s_header};
    std::vector<float> reference;
    for (const std::string& shocks :
         {whole, std::string("shock s 1,2 = 5 -4 ;\nshock s 3-4 = 10 2 ;"),
          std::string("shock s 1-2 = 5 -4 ;\nshock s 3,4 = 10 2 ;"), std::string("shock s 1 , 2,3 4 = 5 -4 10 2 ;"),
          std::string("shock s 1 - 2, 3-4 = 5 -4 10 2 ;"), std::string("shock s 4,1 2-3 = 2 5 -4 10 ;")}) {
        SCOPED_TRACE(shocks);
        const model_dir d("shrmod", {}, SHRMOD_PROGRAM, MAKE_MODEL_INPUTS);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        replace_in_command_file(d, whole, shocks);
        const run_result r = d.run_cmf();
        ASSERT_EQ(r.code, 0) << r.out;
        const std::vector<float> got = results_of(d, "shrmod.sl4", s_results, updated, 4);
        if (reference.empty()) {
            reference = got;
            continue;
        }
        EXPECT_TRUE(model_inputs::same_bits(got, reference));
    }
}

// Component lists the closure's reader refuses stop a shock statement with the reader's own
// texts: the list shown, a mark under the word, why.
TEST(e2e_sim_road_combos, ShockComponentListsTheReaderRefusesStopTheRun) {
    struct refused {
        std::string shock;
        std::vector<std::string> says;
    };
    const refused cases[] = {
        {"shock s 1,,2 = 5 -4 ;", {"\n 1,,2\n   ?\n  Expecting an integer.\n", "(E- can not find components.)"}},
        {"shock s 3- = 5 ;", {"\n 3-\n  ?\n  Expecting an integer.\n", "(E- can not find components.)"}},
        {"shock s 4-2 = 5 -4 10 ;",
         {"\n 4-2\n   ?\n  Input of the form M - N is only accepted if M is less than or equal to N. Expecting ',' or "
          "an integer.\n",
          "(E- can not find components.)"}},
        {"shock s 5 = 1 ;", {" Component number 5 chosen is out of range.", "(E-Unexpected input in non-recovery mode)"}},
    };
    for (const refused& c : cases) {
        SCOPED_TRACE(c.shock);
        const model_dir d("shrmod", {}, SHRMOD_PROGRAM, MAKE_MODEL_INPUTS);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        replace_in_command_file(d, "shock s = 5 -4 10 2 ;", c.shock);
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, 1) << r.out;
        expect_in_order(r.out, c.says);
        EXPECT_FALSE(fs::exists(d.dir / "shrmod.sl4")) << r.out;
    }
}

// ---- a new LU file with servants ---------------------------------------------------------------

// Model P's three calculations with two servants and "save LU file": the master writes the LU
// file from the first step of its calculation and no servant stops on it; a restart from the
// run's Equations, SLC and LU files gives the run's results.
TEST(e2e_sim_road_combos, SaveLUFileWithTwoServants) {
    const model_dir d("pctmod", {}, PCTMOD_PROGRAM, MAKE_MODEL_INPUTS);
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    replace_in_command_file(d, "steps = 1 2 4 ;", "steps = 1 2 4 ;\nequations file = peq ;\nsave LU file plu ;\nservants = 2 ;");
    const run_result r = d.run_cmf();
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find("SAVELU"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("internal program error"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" New LU file is"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("servant"), std::string::npos) << r.out;
    ASSERT_TRUE(fs::exists(d.dir / "plu.lu4")) << r.out;
    const std::vector<float> first = p_results(d);
    replace_in_command_file(d, "equations file = peq ;\nsave LU file plu ;\nservants = 2 ;",
                            "use equations file peq ;\nuse slc file pctmod ;\nuse LU file plu ;");
    replace_in_command_file(d, "solution file = pctmod ;", "solution file = second ;");
    const run_result again = d.run_cmf();
    ASSERT_EQ(again.code, 0) << again.out;
    const std::vector<float> restart = p_results(d, "second.sl4");
    ASSERT_EQ(restart.size(), first.size());
    for (std::size_t j = 0; j < first.size(); ++j)
        EXPECT_NEAR(restart[j], first[j], 4e-7 * std::max(1.0f, std::fabs(first[j]))) << "value " << j + 1;
}

}  // namespace
