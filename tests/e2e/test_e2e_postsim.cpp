// Model P with a POSTSIM part run as a whole program: after the simulation the post-simulation
// passes compute R = X1 / X2 from the updated data and write it to the output file; the run
// settings that leave the post-simulation statements out, or refuse them.
#include <gtest/gtest.h>

#include <cmath>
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
using e2e::run_result;
using e2e::shown;
namespace mi = model_identity;

constexpr int sectors = 3;


const std::string pass1_text = shown(
    "\n [On this pass, do all reads and formulas, starting from the updated data.\n  This finds the "
    "post-simulation values of all Coefficients.]\n");
const std::string pass2_text = shown(
    "\n [On this pass, do all sets, subsets and mappings\n  defined in the PostSim part of the KDL file.]\n");
const std::string pass3_text = shown(
    "\n [On this pass, carry out all actions (reads, formulas, writes etc)\n  in the PostSim part of the KDL "
    "file.]\n");

model_dir postsim_inputs(const char* program = PCTMOD_POSTSIM) {
    return model_dir("pctmod", {"--variant", "postsim"}, program, MAKE_MODEL_INPUTS);
}

using e2e::replace_in_command_file;

std::vector<float> header_of(const model_dir& d, const std::string& file, std::string_view h) {
    return e2e::header(d, file, h, sectors);
}

// R after the simulation against the closed form X1' / X2' = 1.1 X1 / (1.1^B X2), and exactly the
// ratio of the values on the updated file (the post-simulation passes start from them).
void expect_ratio(const model_dir& d, double tolerance) {
    const std::vector<float> x1 = header_of(d, "pctmod-in.har", mi::pct_x1_header);
    const std::vector<float> x2 = header_of(d, "pctmod-in.har", mi::pct_x2_header);
    const std::vector<float> b = header_of(d, "pctmod-in.har", mi::pct_b_header);
    const std::vector<float> u1 = header_of(d, "pctmod-up.har", mi::pct_x1_header);
    const std::vector<float> u2 = header_of(d, "pctmod-up.har", mi::pct_x2_header);
    const std::vector<float> r = header_of(d, "pctmod-out.har", mi::pct_ratio_header);
    ASSERT_EQ(r.size(), static_cast<std::size_t>(sectors));
    ASSERT_EQ(u1.size(), r.size());
    ASSERT_EQ(u2.size(), r.size());
    for (int i = 0; i < sectors; ++i) {
        const double exact = 1.1 * x1[i] / (std::pow(1.1, double(b[i])) * x2[i]);
        EXPECT_NEAR(r[i], exact, tolerance * exact) << "sector " << i + 1;
        EXPECT_FLOAT_EQ(r[i], u1[i] / u2[i]) << "sector " << i + 1;
        EXPECT_NEAR(u1[i], 1.1 * x1[i], 1e-5 * x1[i]) << "sector " << i + 1;
    }
}

TEST(e2e_postsim, PassesOneToThreeAfterTheSimulationWriteTheRatioOfTheUpdatedValues) {
    const model_dir d = postsim_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result r = d.run_cmf();
    ASSERT_EQ(r.code, 0) << r.out;
    // After the extrapolation, three passes with their messages, in order.
    const std::size_t extrapolation = r.out.find("---> Beginning the extrapolation.");
    ASSERT_NE(extrapolation, std::string::npos) << r.out;
    std::size_t at = extrapolation;
    for (int k = 1; k <= 3; ++k) {
        const std::size_t heading =
            r.out.find("--->  Beginning pass number " + std::to_string(k) + " of 3-pass calculation.", at);
        ASSERT_NE(heading, std::string::npos) << "pass " << k << "\n" << r.out;
        const std::string& text = k == 1 ? pass1_text : k == 2 ? pass2_text : pass3_text;
        const std::size_t message = r.out.find(text, heading);
        ASSERT_NE(message, std::string::npos) << "pass " << k << "\n" << r.out;
        at = message;
    }
    EXPECT_GT(r.out.find("of 3-pass calculation."), extrapolation);
    EXPECT_EQ(r.out.find("--->  Beginning pass number 4 of 3-pass"), std::string::npos);
    EXPECT_EQ(r.out.find("Post-simulation not supported here"), std::string::npos);
    // The post-simulation set on pass 2 alone; the Solution file's set records have its elements.
    const std::size_t set_sp = r.out.find("\n Set 'SP'\n   [Set has size 3.]");
    ASSERT_NE(set_sp, std::string::npos) << r.out;
    EXPECT_GT(set_sp, r.out.find(pass2_text));
    EXPECT_LT(set_sp, r.out.find(pass3_text));
    EXPECT_EQ(r.out.find("\n Set 'SP'", set_sp + 1), std::string::npos);
    EXPECT_NE(e2e::slurp(d.dir / "pctmod.sl4")
                  .find("s1          s2          s3          p1          p2          p3"),
              std::string::npos);
    // Only pass 3 carries out the post-simulation formula.
    const std::size_t formula = r.out.find(" Formula for 'R'");
    ASSERT_NE(formula, std::string::npos) << r.out;
    EXPECT_GT(formula, r.out.find(pass3_text));
    EXPECT_EQ(r.out.find(" Formula for 'R'", formula + 1), std::string::npos);
    expect_ratio(d, 1e-4);
    // The READ of the POSTSIM part reads the data file as it was (pass 3 alone).
    const std::size_t read = r.out.find("\n Reading X1P(S)\n");
    EXPECT_GT(read, r.out.find(pass3_text));
    EXPECT_EQ(r.out.find("\n Reading X1P(S)\n", read + 1), std::string::npos);
    EXPECT_EQ(header_of(d, "pctmod-out.har", mi::pct_x1_read_header),
              header_of(d, "pctmod-in.har", mi::pct_x1_header));
    // The SLC file: the post-simulation values of the model's coefficients (after pass 1) and of
    // R (after pass 3).
    const std::vector<float> u1 = header_of(d, "pctmod-up.har", mi::pct_x1_header);
    const std::vector<float> ratio = header_of(d, "pctmod-out.har", mi::pct_ratio_header);
    EXPECT_EQ(header_of(d, "pctmod.slc", "U001"), u1);
    EXPECT_EQ(header_of(d, "pctmod.slc", "0005"), ratio);
}

// Two subintervals of Gragg's method, and automatic accuracy: the post-simulation job follows the
// last subinterval and its headings name no subinterval.
TEST(e2e_postsim, FollowTheLastSubinterval) {
    struct run_kind {
        const char* from;
        const char* to;
        const char* last;  // heading of the last subinterval
    };
    const run_kind kinds[] = {
        {"method = euler ;\nsteps = 1 2 4 ;", "method = gragg ;\nsteps = 2 4 6 ;\nsubintervals = 2 ;",
         "+++>  Beginning subinterval number 2."},
        {"steps = 1 2 4 ;", "steps = 1 2 4 ;\nautomatic accuracy = yes ;\naccuracy figures = 5 ;",
         "+++>  Beginning subinterval number 4."},
    };
    for (const run_kind& k : kinds) {
        SCOPED_TRACE(k.to);
        const model_dir d = postsim_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        replace_in_command_file(d, k.from, k.to);
        const run_result r = d.run_cmf();
        ASSERT_EQ(r.code, 0) << r.out;
        const std::size_t last = r.out.rfind(k.last);
        ASSERT_NE(last, std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("+++>  Beginning subinterval number", last + 1), std::string::npos);
        const std::size_t job = r.out.find("--->  Beginning pass number 1 of 3-pass calculation.\n", last);
        ASSERT_NE(job, std::string::npos) << r.out;
        EXPECT_GT(r.out.find(pass1_text, job), job);
        expect_ratio(d, 1e-5);
    }
}

// -nps: the simulation alone, its updated data written, the post-simulation statements left out.
TEST(e2e_postsim, SuppressedFromTheCommandLine) {
    const model_dir d = postsim_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result r = d.run_cmf({"-nps"});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("[Postsim processing suppressed (from command line)]"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[On this pass, do all reads and formulas"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(" Formula for 'R'"), std::string::npos) << r.out;
    // The output file, opened with the run's other data files, holds no R.
    e2e::start_library_reader();
    std::vector<float> v;
    std::string error;
    EXPECT_FALSE(model_inputs::read_result((d.dir / "pctmod-out.har").string(), mi::pct_ratio_header, sectors,
                                           1, v, error));
    EXPECT_EQ(header_of(d, "pctmod-up.har", mi::pct_x1_header).size(), static_cast<std::size_t>(sectors));
}

// -nosim: the post-simulation statements are ignored with a warning (counted); the model runs as
// one calculation of reads and formulas, without a step, post-simulation passes or updated data.
TEST(e2e_postsim, IgnoredWithAWarningWhenNotSimulating) {
    const model_dir d = postsim_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result r = d.run_cmf({"-nosim"});
    EXPECT_EQ(r.code, 0) << r.out;
    const std::size_t warning =
        r.out.find(shown("\n %%WARNING. \n    Are not doing a simulation so the postsim\n     "
                         "statements will be ignored."));
    EXPECT_NE(warning, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("There are no EQUATIONs or UPDATEs"), std::string::npos) << r.out;
    EXPECT_GT(r.out.find(" --->  Beginning the reads, formulas (etc)."), warning) << r.out;
    EXPECT_NE(r.out.find("(There was 1 general warning.)"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Beginning pass number"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(pass1_text), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(d.dir / "pctmod-up.har"));
}

// A run that writes no updated data cannot do the post-simulation statements.
TEST(e2e_postsim, RefusedWithoutUpdatedData) {
    const model_dir d = postsim_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    replace_in_command_file(d, "method = euler ;", "method = euler ;\nnud = yes ;");
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(
                  shown("\n %% Cannot do postsim statements since you are not writing updated data.  [Remove "
                        "\"nud = yes ;\" from your Command file if it is there.]")),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("E-Must do updated data for postsim statements"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(d.dir / "pctmod-out.har"));
}

// Without post-simulation statements a UDC file still asks for post-simulation pass 1 alone: the
// post-simulation values of every coefficient, those after the simulation.
TEST(e2e_postsim, UdcFileDoesPassOneAlone) {
    const model_dir d("pctmod", {}, PCTMOD_PROGRAM, MAKE_MODEL_INPUTS);
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    replace_in_command_file(d, "method = euler ;", "method = euler ;\nudc file = yes ;");
    const run_result r = d.run_cmf();
    ASSERT_EQ(r.code, 0) << r.out;
    const std::size_t job = r.out.find("--->  Beginning pass number 1 of 1-pass calculation.",
                                       r.out.find("---> Beginning the extrapolation."));
    ASSERT_NE(job, std::string::npos) << r.out;
    EXPECT_NE(r.out.find(pass1_text, job), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(pass2_text), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(shown("\n (Writing post-simulation values of all Coefficients to UDC file.)"), job),
              std::string::npos)
        << r.out;
    const std::vector<float> u1 = header_of(d, "pctmod-up.har", mi::pct_x1_header);
    const std::vector<float> c1 = header_of(d, "pctmod.udc", "0001");
    ASSERT_EQ(c1.size(), u1.size());
    for (std::size_t i = 0; i < u1.size(); ++i) EXPECT_FLOAT_EQ(c1[i], u1[i]) << "sector " << i + 1;
}

// A master with two servants: the post-simulation passes are the master's, with the same R as
// the run without servants, bit for bit.
TEST(e2e_postsim, MasterWithServantsDoesThePassesAfterThem) {
    const model_dir alone = postsim_inputs();
    ASSERT_EQ(alone.writer_result.code, 0) << alone.writer_result.out;
    ASSERT_EQ(alone.run_cmf().code, 0);
    const model_dir d = postsim_inputs();
    const run_result r = d.run_cmf({"-serv2"});
    ASSERT_EQ(r.code, 0) << r.out;
    const std::size_t job = r.out.rfind("--->  Beginning pass number 1 of 3-pass calculation.");
    ASSERT_NE(job, std::string::npos) << r.out;
    EXPECT_GT(job, r.out.rfind("---> Beginning the extrapolation."));
    EXPECT_EQ(r.out.find("--->  Beginning pass number 1 of 3-pass calculation."), job);
    const std::vector<float> ratio = header_of(d, "pctmod-out.har", mi::pct_ratio_header);
    EXPECT_EQ(ratio.size(), static_cast<std::size_t>(sectors));
    EXPECT_EQ(ratio, header_of(alone, "pctmod-out.har", mi::pct_ratio_header));
}

// A run that starts from the Equations and SLC files of an earlier one cannot have the
// post-simulation sets.
TEST(e2e_postsim, RefusedFromExistingEquationsFileWithPostsimSets) {
    const model_dir d = postsim_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    replace_in_command_file(d, "method = euler ;", "method = euler ;\nequations file = pctmod ;");
    ASSERT_EQ(d.run_cmf().code, 0);
    const std::string updated = e2e::slurp(d.dir / "pctmod-up.har");
    replace_in_command_file(d, "equations file = pctmod ;", "use equations file pctmod ;");
    replace_in_command_file(d, "solution file = pctmod ;", "solution file = second ;");
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(shown(
                  "\n %% Sorry, you cannot start from Equations and BCV files\n   since there are postsim "
                  "sets in the model.\n")),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("E-Using Eq,SLC not allowed with postsim sets"), std::string::npos) << r.out;
    EXPECT_EQ(e2e::slurp(d.dir / "pctmod-up.har"), updated);
}

// A data program cannot simulate: post-simulation extra statements of its Command file are
// ignored with a warning, and the run goes on.
TEST(e2e_postsim, IgnoredWithAWarningByADataProgram) {
    const model_dir d("norvak1", {}, NORVAK1_PROGRAM, MAKE_MODEL_INPUTS);
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    std::ofstream(d.dir / "norvak1.cmf", std::ios::app)
        << "xpostsim (begin) ;\nxset extra1 (c1 - c5) ;\nxpostsim (end) ;\n";
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(shown("\n %%WARNING. \n    There are no EQUATIONs or UPDATEs so the postsim\n     "
                               "statements will be ignored.")),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("(There was 1 general warning.)"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[On this pass"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(d.dir / "norvak1-out.har"));
}

}  // namespace
