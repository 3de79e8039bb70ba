// Model P run as a whole program: Euler's method with 1, 2 and 4 steps, alone and extrapolated,
// against the closed form of x2 = B x1 in percentage changes for a 10 per cent shock to x1.
#include <gtest/gtest.h>

#include <algorithm>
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
namespace mi = model_identity;

constexpr int n = 3;

model_dir pctmod_inputs(const char* program = PCTMOD_PROGRAM) {
    return model_dir("pctmod", {}, program, MAKE_MODEL_INPUTS);
}

using e2e::header;
using e2e::replace_in_command_file;

// The updated values after the run, against the closed form: X1' = 1.1 X1, X2' = 1.1^B X2,
// Y' = X1' + X2'. The largest relative error of X2' comes back.
double run_and_compare(const model_dir& d, const std::string& steps) {
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 0) << steps << "\n" << r.out;
    const std::vector<float> x1 = header(d, "pctmod-in.har", mi::pct_x1_header);
    const std::vector<float> x2 = header(d, "pctmod-in.har", mi::pct_x2_header);
    const std::vector<float> b = header(d, "pctmod-in.har", mi::pct_b_header);
    const std::vector<float> u1 = header(d, "pctmod-up.har", mi::pct_x1_header);
    const std::vector<float> u2 = header(d, "pctmod-up.har", mi::pct_x2_header);
    const std::vector<float> uy = header(d, "pctmod-up.har", mi::pct_y_header);
    if (u1.size() != n || u2.size() != n || uy.size() != n) return 1.0;
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(u1[i], 1.1 * x1[i], 1e-5 * x1[i]) << steps << " sector " << i + 1;
        EXPECT_NEAR(uy[i], double(u1[i]) + u2[i], 1e-5 * uy[i]) << steps << " sector " << i + 1;
        const double exact = x2[i] * std::pow(1.1, double(b[i]));
        worst = std::max(worst, std::fabs(u2[i] - exact) / exact);
    }
    return worst;
}

using e2e::expect_in_order;

TEST(e2e_pctmod, EulerApproachesTheClosedFormAndExtrapolationWithin1e4) {
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const double extrapolated = run_and_compare(d, "1 2 4");
    EXPECT_LT(extrapolated, 1e-4);
    // The Solution file holds each calculation's result and the extrapolated one (x1, x2, y by
    // sector): x2 of sector 3 (B = 2) is 100((1 + 2 s)^n - 1) with s = 1.1^(1/n) - 1.
    e2e::start_library_reader();
    const double expected_x2[] = {20.0, 20.476461, 20.731889, 20.998782};
    const char* const results[] = {"SOL1", "SOL2", "SOL3", "SOLN"};
    for (int k = 0; k < 4; ++k) {
        std::vector<float> sol;
        std::string error;
        ASSERT_TRUE(model_inputs::read_result((d.dir / "pctmod.sl4").string(), results[k], 3 * n, 1, sol, error)) << error;
        EXPECT_NEAR(sol[n + 2], expected_x2[k], 2e-4) << results[k];
        EXPECT_NEAR(sol[0], 10.0, 1e-5) << results[k];
    }
    std::vector<double> err;
    std::string last = "steps = 1 2 4 ;";
    for (const std::string steps : {"1", "2", "4"}) {
        const std::string line = "steps = " + steps + " ;";
        replace_in_command_file(d, last, line);
        last = line;
        err.push_back(run_and_compare(d, steps));
    }
    // B = 2: x2 = 20, 20.476461, 20.731889 per cent against 21.
    EXPECT_GT(err[0], err[1]);
    EXPECT_GT(err[1], err[2]);
    EXPECT_GT(err[2], extrapolated);
    EXPECT_NEAR(err[0], (1.21 - 1.2) / 1.21, 1e-5);
}

// Euler 1, 2, 4 extrapolated again from the Equations and SLC files of a first run: each
// calculation's result, the extrapolated one and the updated data are the same bit for bit.
TEST(e2e_pctmod, SecondRunFromTheSavedEquationsFileGivesTheSameResults) {
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    replace_in_command_file(d, "method = euler ;", "method = euler ;\nequations file = pctmod ;");
    const run_result first = d.run_cmf();
    ASSERT_EQ(first.code, 0) << first.out;
    e2e::start_library_reader();
    const char* const results[] = {"SOL1", "SOL2", "SOL3", "SOLN"};
    auto solutions = [&](const std::string& file) {
        std::vector<std::vector<float>> all;
        for (const char* h : results) {
            std::vector<float> sol;
            std::string error;
            EXPECT_TRUE(model_inputs::read_result((d.dir / file).string(), h, 3 * n, 1, sol, error)) << error;
            all.push_back(sol);
        }
        return all;
    };
    const auto sol1 = solutions("pctmod.sl4");
    const std::vector<float> x2 = header(d, "pctmod-up.har", mi::pct_x2_header);
    const std::vector<float> y = header(d, "pctmod-up.har", mi::pct_y_header);
    replace_in_command_file(d, "equations file = pctmod ;", "use equations file pctmod ;");
    replace_in_command_file(d, "solution file = pctmod ;", "solution file = second ;");
    const run_result second = d.run_cmf();
    ASSERT_EQ(second.code, 0) << second.out;
    const auto sol2 = solutions("second.sl4");
    for (std::size_t k = 0; k < sol1.size(); ++k) EXPECT_TRUE(model_inputs::same_bits(sol2[k], sol1[k])) << results[k];
    EXPECT_TRUE(model_inputs::same_bits(header(d, "pctmod-up.har", mi::pct_x2_header), x2));
    EXPECT_TRUE(model_inputs::same_bits(header(d, "pctmod-up.har", mi::pct_y_header), y));
}

// The first record of a sequential file (after its 4-byte length).
std::string first_record(const model_dir& d, const std::string& file) {
    const std::string bytes = e2e::slurp(d.dir / file);
    return bytes.size() >= 8 ? bytes.substr(4, 4) : std::string();
}

// With debug switch 184 the Solution and Equations files are tagged sequential ("4b") files: the
// creation record first, every header a record with its name and counted records. They hold the
// same results bit for bit as the header-array files of the same run, and a second run from the
// tagged Equations file (and the SLC file) gives them again.
TEST(e2e_pctmod, TaggedSequentialSolutionAndEquationsFiles) {
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const char* const results[] = {"SOL1", "SOL2", "SOL3", "SOLN"};
    ASSERT_EQ(d.run_cmf().code, 0);
    e2e::start_library_reader();
    std::vector<std::vector<float>> plain;
    for (const char* h : results) {
        std::vector<float> sol;
        std::string error;
        EXPECT_TRUE(model_inputs::read_result((d.dir / "pctmod.sl4").string(), h, 3 * n, 1, sol, error))
            << error;
        plain.push_back(sol);
    }
    const std::vector<float> x2 = header(d, "pctmod-up.har", mi::pct_x2_header);
    auto tagged = [&](const std::string& file) {
        std::vector<std::vector<float>> all;
        for (const char* h : results) {
            std::vector<float> sol;
            std::string error;
            EXPECT_TRUE(model_inputs::read_tagged_result((d.dir / file).string(), h, 3 * n, sol, error))
                << error;
            all.push_back(sol);
        }
        return all;
    };
    replace_in_command_file(d, "method = euler ;", "method = euler ;\nequations file = tagged ;");
    replace_in_command_file(d, "solution file = pctmod ;", "solution file = tagged ;");
    const run_result first = d.run_cmf({"-deb=184"});
    ASSERT_EQ(first.code, 0) << first.out;
    for (const char* f : {"tagged.sl4", "tagged.eq4"}) {
        EXPECT_EQ(first_record(d, f), "CREI") << f;
        const std::string bytes = e2e::slurp(d.dir / f);
        EXPECT_EQ(bytes.find("XXHS"), std::string::npos) << f;
        for (const char* h : {"XXWT", "XXNB", "XXPG", "XXPR", "XXVN", "MODL", "VARS", "VNCP"})
            EXPECT_NE(bytes.find(h), std::string::npos) << f << " " << h;
    }
    const std::string sl4 = e2e::slurp(d.dir / "tagged.sl4");
    for (const char* h :
         {"XXTD", "PGNM", "WDIR", "CMDL", "XXTT", "CMDF", "CMFN", "ENDO", "SHCK", "ELST", "ELAD", "STEL"})
        EXPECT_NE(sl4.find(h), std::string::npos) << h;
    const std::string eq4 = e2e::slurp(d.dir / "tagged.eq4");
    for (const char* h : {"NROW", "NONZ", "RPOS", "CPTR"}) EXPECT_NE(eq4.find(h), std::string::npos) << h;
    const auto sol1 = tagged("tagged.sl4");
    for (std::size_t k = 0; k < sol1.size(); ++k)
        EXPECT_TRUE(model_inputs::same_bits(sol1[k], plain[k])) << results[k];
    EXPECT_TRUE(model_inputs::same_bits(header(d, "pctmod-up.har", mi::pct_x2_header), x2));

    replace_in_command_file(d, "equations file = tagged ;", "use equations file tagged ;");
    replace_in_command_file(d, "solution file = tagged ;", "solution file = again ;");
    const run_result second = d.run_cmf({"-deb=184"});
    ASSERT_EQ(second.code, 0) << second.out;
    EXPECT_NE(second.out.find("Using existing Equations file"), std::string::npos) << second.out;
    const auto sol2 = tagged("again.sl4");
    for (std::size_t k = 0; k < sol2.size(); ++k)
        EXPECT_TRUE(model_inputs::same_bits(sol2[k], plain[k])) << results[k];
    EXPECT_EQ(e2e::slurp(d.dir / "tagged.eq4"), eq4);
}

// Gragg's method with 2, 4 and 6 steps (3, 5 and 7 passes) and the midpoint method with even and
// with odd step counts: each calculation's error falls as the square of the step length, every
// calculation keeps x1 on its path (10 per cent), and the extrapolation (in the square of the
// step length) comes within 1e-5 of the closed form.
TEST(e2e_pctmod, GraggAndMidpointApproachTheClosedFormAndExtrapolateWithin1e5) {
    struct method_case {
        const char* method;
        int steps[3];
        int last_passes;
    };
    const method_case cases[] = {{"gragg", {2, 4, 6}, 7}, {"midpoint", {2, 4, 6}, 6}, {"midpoint", {3, 5, 7}, 7}};
    for (const method_case& c : cases) {
        const std::string steps = std::to_string(c.steps[0]) + " " + std::to_string(c.steps[1]) + " " +
                                  std::to_string(c.steps[2]);
        SCOPED_TRACE(std::string(c.method) + " " + steps);
        const model_dir d = pctmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        replace_in_command_file(d, "method = euler ;", std::string("method = ") + c.method + " ;");
        replace_in_command_file(d, "steps = 1 2 4 ;", "steps = " + steps + " ;");
        const run_result all = d.run_cmf();
        const std::string last = std::to_string(c.last_passes);
        EXPECT_NE(all.out.find("--->  Beginning pass number " + last + " of " + last + "-pass calculation."),
                  std::string::npos)
            << all.out;
        EXPECT_EQ(all.out.find("of " + std::to_string(c.last_passes + 1) + "-pass calculation."), std::string::npos);
        EXPECT_NE(all.out.find("---> Beginning the extrapolation."), std::string::npos) << all.out;
        e2e::start_library_reader();
        for (const char* h : {"SOL1", "SOL2", "SOL3", "SOLN"}) {
            std::vector<float> sol;
            std::string error;
            ASSERT_TRUE(model_inputs::read_result((d.dir / "pctmod.sl4").string(), h, 3 * n, 1, sol, error)) << error;
            for (int i = 0; i < n; ++i) EXPECT_NEAR(sol[i], 10.0, 1e-5) << h << " " << i;
        }
        const double extrapolated = run_and_compare(d, steps);
        EXPECT_LT(extrapolated, 1e-5);
        std::vector<double> err;
        std::string line = "steps = " + steps + " ;";
        for (const int k : c.steps) {
            const std::string next = "steps = " + std::to_string(k) + " ;";
            replace_in_command_file(d, line, next);
            line = next;
            err.push_back(run_and_compare(d, std::to_string(k)));
        }
        // The error of n steps is about c / n^2.
        for (int k = 1; k < 3; ++k) {
            const double expect = std::pow(double(c.steps[k - 1]) / c.steps[k], 2);
            EXPECT_NEAR(err[k] / err[k - 1], expect, 0.03) << c.steps[k];
        }
        EXPECT_GT(err[2], extrapolated);
    }
}

// Two subintervals, each extrapolated from Euler's method with 1 and 2 steps (a run of several
// subintervals extrapolates): each subinterval has its heading and its passes name it; the
// shocks of each are half the total, compounded, so x2 = B x1 grows by the factor
// G = 2 (1 + B s2)^2 - (1 + B s1) in each, s1 = 1.1^(1/2) - 1, s2 = 1.1^(1/4) - 1, whatever the
// data; the second subinterval starts from the first one's extrapolated data.
TEST(e2e_pctmod, TwoSubintervalsEachExtrapolatedCompoundTheirResults) {
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    replace_in_command_file(d, "steps = 1 2 4 ;", "steps = 1 2 ;");
    const double one = run_and_compare(d, "1 2");
    replace_in_command_file(d, "steps = 1 2 ;", "steps = 1 2 ;\nsubintervals = 2 ;");
    const run_result two = d.run_cmf();
    ASSERT_EQ(two.code, 0) << two.out;
    const std::string pass = "-pass calculation, subinterval ";
    for (const std::string& text : std::vector<std::string>{
             "+++>  Beginning subinterval number 1.", "+++>  Beginning subinterval number 2.",
             "--->  Beginning pass number 1 of 1" + pass + "1.", "--->  Beginning pass number 2 of 2" + pass + "1.",
             "--->  Beginning pass number 2 of 2" + pass + "2.", "---> Beginning the extrapolation."})
        EXPECT_NE(two.out.find(text), std::string::npos) << text << "\n" << two.out;
    EXPECT_LT(two.out.find("Beginning subinterval number 1."), two.out.find("Beginning subinterval number 2."));
    EXPECT_EQ(two.out.find("Beginning subinterval number 3."), std::string::npos);
    const double twice = run_and_compare(d, "1 2, 2 subintervals");
    EXPECT_LT(twice, one);
    const std::vector<float> x2 = header(d, "pctmod-in.har", mi::pct_x2_header);
    const std::vector<float> b = header(d, "pctmod-in.har", mi::pct_b_header);
    const std::vector<float> u2 = header(d, "pctmod-up.har", mi::pct_x2_header);
    e2e::start_library_reader();
    std::vector<float> sol;
    std::string error;
    ASSERT_TRUE(model_inputs::read_result((d.dir / "pctmod.sl4").string(), "SOLN", 3 * n, 1, sol, error)) << error;
    const double s1 = std::pow(1.1, 0.5) - 1.0, s2 = std::pow(1.1, 0.25) - 1.0;
    for (int i = 0; i < n; ++i) {
        const double g = 2.0 * std::pow(1.0 + b[i] * s2, 2) - (1.0 + b[i] * s1);
        EXPECT_NEAR(u2[i], x2[i] * g * g, 1e-5 * x2[i]) << i;
        EXPECT_NEAR(sol[n + i], 100.0 * (g * g - 1.0), 2e-4) << i;
        EXPECT_NEAR(sol[i], 10.0, 1e-5) << i;
    }
}

// Subtotals of the shock to x1 split by sector: extrapolated (Euler, Gragg), over two
// subintervals, with automatic accuracy (a subinterval redone) and shared with two servants they add up to the cumulative result within 1e-5,
// and each holds the result of its own sectors (the sectors of model P do not interact). The
// servants' run gives the results of the run without them bit for bit.
TEST(e2e_pctmod, SubtotalsAddUpToTheCumulativeResult) {
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const std::string saved = e2e::slurp(d.dir / "pctmod.cmf");
    struct subtotal_run {
        const char* steps;
        std::vector<std::string> options;
    };
    const subtotal_run runs[] = {{"method = euler ;\nsteps = 1 2 4 ;", {}},
                                 {"method = gragg ;\nsteps = 2 4 6 ;", {}},
                                 {"method = euler ;\nsteps = 1 2 ;\nsubintervals = 2 ;", {}},
                                 {"method = euler ;\nsteps = 1 2 4 ;\nautomatic accuracy = yes ;\naccuracy figures = 5 ;", {}},
                                 {"method = euler ;\nsteps = 1 2 4 ;", {"-serv2"}}};
    std::vector<std::vector<float>> alone;  // SOLN, S001, S002 of the first run
    for (const auto& [run, options] : runs) {
        SCOPED_TRACE(run + std::string(options.empty() ? "" : " -serv2"));
        std::ofstream(d.dir / "pctmod.cmf", std::ios::trunc) << saved;
        replace_in_command_file(d, "method = euler ;\nsteps = 1 2 4 ;",
                                std::string(run) + "\nsubtotal x1 1 = sector one ;\nsubtotal x1 2-3 = sectors two and three ;");
        const run_result r = d.run_cmf(options);
        ASSERT_EQ(r.code, 0) << r.out;
        e2e::start_library_reader();
        std::vector<float> total, s1, s2;
        std::string error;
        const std::string sl4 = (d.dir / "pctmod.sl4").string();
        ASSERT_TRUE(model_inputs::read_result(sl4, "SOLN", 3 * n, 1, total, error)) << error;
        ASSERT_TRUE(model_inputs::read_result(sl4, "S001", 3 * n, 1, s1, error)) << error;
        ASSERT_TRUE(model_inputs::read_result(sl4, "S002", 3 * n, 1, s2, error)) << error;
        for (int i = 0; i < 3 * n; ++i) {
            EXPECT_NEAR(s1[i] + s2[i], total[i], 1e-5 * std::fabs(total[i])) << i;
            const bool first_sector = i % n == 0;
            EXPECT_NEAR(first_sector ? s1[i] : s2[i], total[i], 1e-5 * std::fabs(total[i])) << i;
            EXPECT_EQ(first_sector ? s2[i] : s1[i], 0.0f) << i;
        }
        EXPECT_NEAR(total[0], 10.0, 1e-5);
        EXPECT_NEAR(s1[0], 10.0, 1e-5);
        if (alone.empty()) alone = {total, s1, s2};
        if (std::string(run).find("automatic") != std::string::npos) {
            EXPECT_NE(r.out.find(" Redoing this subinterval."), std::string::npos) << r.out;
        }
        if (!options.empty()) {
            EXPECT_TRUE(r.out.find("servant") != std::string::npos) << r.out;
            EXPECT_TRUE(model_inputs::same_bits(total, alone[0]));
            EXPECT_TRUE(model_inputs::same_bits(s1, alone[1]));
            EXPECT_TRUE(model_inputs::same_bits(s2, alone[2]));
            // The servants' work directories, with their subtotal work files, are gone.
            EXPECT_FALSE(std::filesystem::exists(d.dir / "pctmod-ms2"));
            EXPECT_FALSE(std::filesystem::exists(d.dir / "pctmod-ms3"));
        }
    }
}

// Automatic accuracy (two subintervals to start with, by default): a subinterval whose two
// extrapolations (from 1 and 2 steps, from 2 and 4) do not agree to the figures asked for on
// 80 per cent of the updated values is done again at half its length, and the next subintervals
// keep that length; the last one ends the simulation. The accuracy summary closes the run.
TEST(e2e_pctmod, AutomaticAccuracyRedoesASubintervalThatIsNotAccurate) {
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    replace_in_command_file(d, "steps = 1 2 4 ;", "steps = 1 2 4 ;\nautomatic accuracy = yes ;\naccuracy figures = 5 ;");
    const run_result r = d.run_cmf();
    ASSERT_EQ(r.code, 0) << r.out;
    const std::string& o = r.out;
    const std::vector<std::string> in_order = {
        "+++>  Beginning subinterval number 1.",
        "[Completed 0.000000 percent of the whole sim. Subint 1 will do 50.00000.]",
        " Redoing this subinterval.",
        "+++>  Beginning subinterval number 1.",
        "[Completed 0.000000 percent of the whole sim. Subint 1 will do 25.00000.]",
        "+++>  Beginning subinterval number 2.",
        "[Completed 25.00000 percent of the whole sim. Subint 2 will do 25.00000.]",
        "+++>  Beginning subinterval number 4.",
        "[Completed 75.00000 percent of the whole sim. Subint 4 will do 25.00000.]",
        "[Accuracy summary of the simulation (automatic accuracy, 4 subintervals).]",
        "   0 data values and 0 solution values agree to 4 figures.",
        " [The accuracy asked for was reached.  :-)]",
        "[36 of 36 values are accurate to at least 5 figures.]"};
    expect_in_order(o, in_order);
    EXPECT_EQ(o.find("Redoing this subinterval.", o.find("will do 25.00000")), std::string::npos);
    EXPECT_EQ(o.find("Beginning subinterval number 5."), std::string::npos);
    // Four subintervals of a quarter, each extrapolated: within 1e-5 of the closed form.
    EXPECT_LT(run_and_compare(d, "automatic accuracy"), 1e-5);
}

// A subinterval that would have to be shorter than the least length stops the run, or with
// "minimum subinterval fails = continue" is kept.
TEST(e2e_pctmod, AutomaticAccuracyAtTheLeastSubintervalLength) {
    for (const bool go_on : {false, true}) {
        SCOPED_TRACE(go_on);
        const model_dir d = pctmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        replace_in_command_file(d, "steps = 1 2 4 ;",
                                std::string("steps = 1 2 4 ;\nautomatic accuracy = yes ;\naccuracy figures = 5 ;\n"
                                            "minimum subinterval length = 0.3 ;\n") +
                                    (go_on ? "minimum subinterval fails = continue ;" : ""));
        const run_result r = d.run_cmf();
        if (!go_on) {
            EXPECT_EQ(r.code, 1) << r.out;
            EXPECT_NE(r.out.find("%% The subinterval would have to be shorter than the minimum subinterval length."),
                      std::string::npos)
                << r.out;
            EXPECT_NE(r.out.find("E-Minimum subinterval length reached"), std::string::npos) << r.out;
            continue;
        }
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_NE(r.out.find("(But continuing since subinterval length is minimum.)"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(" [The accuracy asked for was not reached.  :-(]"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("+++>  Beginning subinterval number 2."), std::string::npos);
        EXPECT_EQ(r.out.find("Redoing this subinterval."), std::string::npos);
    }
}

// Model P with X2 RANGE (>0), shocked by x1 = -80: a long step takes X2 of sector 3 (B = 2) out
// of its range. Under automatic accuracy the subinterval (half the simulation at first) is done
// again at half the length, and the run ends with every updated value inside the range; the
// settings of "range test updated values" decide which values are tested and whether a value
// out of range only warns. Without automatic accuracy the values out of range only warn.
TEST(e2e_pctmod, UpdatedValueOutOfItsRangeRedoesTheSubinterval) {
    const std::string updated = " %% W-Updated value out of range. X2(\"s3\") = ";
    const std::string extrapolated = " %% W-Extrapolated value out of range. X2(\"s3\") = ";
    const std::string required = " (required: GT 0).";
    const std::string redo = " (Will redo this subinterval.)";
    struct row {
        const char* what;
        const char* add;       // statements after "steps = 1 2 4 ;"
        int code;
        bool step_tested;      // the value out of range after the first Euler step is reported
        bool redone;           // the first subinterval is done again
        const char* last;      // the last subinterval heading
        const char* warnings;  // the end-of-run count, or empty for none
    };
    const char* const autacc = "\nautomatic accuracy = yes ;\naccuracy percent = 0 ;";
    const row rows[] = {
        {"both (default)", "", 0, true, true, "+++>  Beginning subinterval number 4.", ""},
        {"updated", "\nrange test updated values = updated ;", 0, true, true, "+++>  Beginning subinterval number 4.",
         ""},
        // the extrapolated values stay inside the range
        {"extrapolated", "\nrange test updated values = extrapolated ;", 0, false, false,
         "+++>  Beginning subinterval number 2.", ""},
        // the first Euler step of each half: the values out of range are kept and counted
        {"warn", "\nrange test updated values = warn ;", 0, true, false, "+++>  Beginning subinterval number 2.",
         "%% There were 2 warnings about updated values out of their required range."},
        {"no", "\nrange test updated values = no ;", 0, false, false, "+++>  Beginning subinterval number 2.", ""},
        {"least length", "\nminimum subinterval length = 0.3 ;", 1, true, false,
         "+++>  Beginning subinterval number 1.", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const model_dir d("pctmod", {"--variant", "ranges"}, PCTMOD_PROGRAM, MAKE_MODEL_INPUTS);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        replace_in_command_file(d, "shock x1 = 10 ;", "shock x1 = -80 ;");
        replace_in_command_file(d, "steps = 1 2 4 ;", std::string("steps = 1 2 4 ;") + autacc + r.add);
        const run_result res = d.run_cmf();
        const std::string& o = res.out;
        ASSERT_EQ(res.code, r.code) << o;
        const std::size_t warned = o.find(updated);
        EXPECT_EQ(warned != std::string::npos, r.step_tested) << o;
        if (r.step_tested) {
            EXPECT_EQ(o.substr(o.find('\n', warned) - required.size(), required.size()), required) << o;
        }
        EXPECT_EQ(o.find(extrapolated), std::string::npos) << o;
        EXPECT_NE(o.find(r.last), std::string::npos) << o;
        std::string beyond = r.last;  // the heading of the next subinterval, never begun
        ++beyond[beyond.size() - 2];
        EXPECT_EQ(o.find(beyond), std::string::npos) << o;
        if (r.code != 0) {
            EXPECT_NE(o.find(redo), std::string::npos) << o;
            EXPECT_NE(o.find("%% The subinterval would have to be shorter than the minimum subinterval length."),
                      std::string::npos)
                << o;
            EXPECT_NE(o.find("E-Minimum subinterval length reached"), std::string::npos) << o;
            continue;
        }
        if (r.redone) {
            // The redo comes from the range test alone (accuracy percent 0), once.
            const std::vector<std::string> in_order = {
                "[Completed 0.000000 percent of the whole sim. Subint 1 will do 50.00000.]", updated, redo,
                " Redoing this subinterval.", "+++>  Beginning subinterval number 1.",
                "[Completed 0.000000 percent of the whole sim. Subint 1 will do 25.00000.]",
                "[Completed 75.00000 percent of the whole sim. Subint 4 will do 25.00000.]"};
            expect_in_order(o, in_order);
            EXPECT_EQ(o.find(updated, warned + 1), std::string::npos) << o;
            EXPECT_EQ(o.find("Redoing this subinterval.", o.find("will do 25.00000")), std::string::npos) << o;
        } else {
            EXPECT_EQ(o.find(redo), std::string::npos) << o;
            EXPECT_EQ(o.find("Redoing this subinterval."), std::string::npos) << o;
        }
        EXPECT_EQ(o.find("There were") != std::string::npos, *r.warnings != '\0') << o;
        if (*r.warnings != '\0') {
            EXPECT_NE(o.find(r.warnings), std::string::npos) << o;
        }
        if (!r.redone) continue;
        // The updated data inside the range, near the closed form X2' = 0.2^B X2 (accuracy percent
        // 0 asks for no accuracy: four quarters extrapolated from 1, 2 and 4 Euler steps).
        const std::vector<float> x2 = header(d, "pctmod-in.har", mi::pct_x2_header);
        const std::vector<float> b = header(d, "pctmod-in.har", mi::pct_b_header);
        const std::vector<float> u2 = header(d, "pctmod-up.har", mi::pct_x2_header);
        ASSERT_EQ(u2.size(), std::size_t(n));
        for (int i = 0; i < n; ++i) {
            EXPECT_GT(u2[i], 0.0f) << i;
            const double exact = x2[i] * std::pow(0.2, double(b[i]));
            EXPECT_NEAR(u2[i], exact, 3e-2 * exact) << i;
        }
    }
}

// Without automatic accuracy a value out of its range only warns: every updated and
// extrapolated value of X2 out of its range is reported and counted at the end of the run.
TEST(e2e_pctmod, UpdatedValueOutOfItsRangeWithoutAutomaticAccuracyWarns) {
    const model_dir d("pctmod", {"--variant", "ranges"}, PCTMOD_PROGRAM, MAKE_MODEL_INPUTS);
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    replace_in_command_file(d, "shock x1 = 10 ;", "shock x1 = -80 ;");
    const run_result res = d.run_cmf();
    const std::string& o = res.out;
    ASSERT_EQ(res.code, 0) << o;
    EXPECT_NE(o.find("(Range test of updated or extrapolated values will produce warnings.)"), std::string::npos) << o;
    EXPECT_EQ(o.find("Redoing this subinterval."), std::string::npos) << o;
    EXPECT_EQ(o.find("(Will redo this subinterval.)"), std::string::npos) << o;
    // One Euler step of the whole shock and the first of two take X2 of sector 3 below 0, and so
    // does the extrapolation from 1, 2 and 4 steps.
    std::size_t count = 0;
    for (std::size_t at = o.find(" %% W-Updated value out of range. X2(\"s3\") = "); at != std::string::npos;
         at = o.find(" %% W-Updated value out of range. X2(\"s3\") = ", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << o;
    EXPECT_NE(o.find(" %% W-Extrapolated value out of range. X2(\"s3\") = "), std::string::npos) << o;
    EXPECT_NE(o.find("%% There were 3 warnings about updated values out of their required range."), std::string::npos)
        << o;
}

// A sequencer that breaks its contract with the template: the matrix never reported complete,
// or the step service never called.
TEST(e2e_pctmod, SequencerThatBreaksItsReportStops) {
    const std::pair<const char*, const char*> cases[] = {{PCTMOD_NO_SZENDN, "E-Expect SZENDN  true"},
                                                         {PCTMOD_NO_SHDONE, "E-Expect SHDONE true"}};
    for (const auto& [program, stop] : cases) {
        SCOPED_TRACE(stop);
        const model_dir d = pctmod_inputs(program);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, 4) << r.out;  // a program error
        EXPECT_NE(r.out.find(stop), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("(ERROR RETURN FROM ROUTINE:KXPROG)"), std::string::npos) << r.out;
    }
}

}  // namespace

namespace {

// Each calculation's result, the extrapolated one and the updated data of a run.
struct run_values {
    std::vector<std::vector<float>> solutions, updated;
};

run_values values_of(const model_dir& d, int calculations) {
    e2e::start_library_reader();
    run_values v;
    std::vector<std::string> results;
    for (int k = 1; k <= calculations; ++k) results.push_back("SOL" + std::to_string(k));
    results.push_back("SOLN");
    for (const std::string& h : results) {
        std::vector<float> sol;
        std::string error;
        EXPECT_TRUE(model_inputs::read_result((d.dir / "pctmod.sl4").string(), h, 3 * n, 1, sol, error)) << h << error;
        v.solutions.push_back(sol);
    }
    for (const std::string_view h : {mi::pct_x1_header, mi::pct_x2_header, mi::pct_y_header})
        v.updated.push_back(header(d, "pctmod-up.har", h));
    return v;
}

bool exists(const model_dir& d, const std::string& name) { return std::filesystem::exists(d.dir / name); }

}  // namespace

// A master hands calculations to servants (separate processes of the same program): the results
// and the updated data are those of the run without servants, bit for bit, and the servants'
// work directories and the master's copies of their files are gone at the end.
TEST(e2e_pctmod, ServantsShareTheCalculationsBitForBit) {
    struct servant_case {
        const char* name;
        const char* method;  // replaces "method = euler ;"
        const char* steps;   // replaces "steps = 1 2 4 ;"
        const char* statement;
        std::vector<std::string> options;
        std::vector<int> by_servant;
        const char* says = "";
    };
    const servant_case cases[] = {
        {"two servants", "method = euler ;", "steps = 1 2 4 ;", "servants = 2 ;", {}, {2, 3}},
        {"-serv2, two calculations", "method = euler ;", "steps = 1 2 ;", "", {"-serv2"}, {2},
         " [Will only use one servant since only doing 2 multi-step calculations.]"},
        {"Gragg, -serv1, an earlier calculation (debug 145)", "method = gragg ;", "steps = 2 4 6 ;", "",
         {"-serv1", "-deb=145"}, {2}},
    };
    for (const servant_case& c : cases) {
        SCOPED_TRACE(c.name);
        const model_dir d = pctmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        replace_in_command_file(d, "method = euler ;", c.method);
        replace_in_command_file(d, "steps = 1 2 4 ;", c.steps);
        std::vector<std::string> plain_options;
        for (const std::string& o : c.options)
            if (o.rfind("-serv", 0) != 0) plain_options.push_back(o);
        const run_result alone = d.run_cmf(plain_options);
        ASSERT_EQ(alone.code, 0) << alone.out;
        const int calculations = std::string(c.steps) == "steps = 1 2 ;" ? 2 : 3;
        const run_values expected = values_of(d, calculations);
        // The master's lines are read from its log: its servants write to the same terminal.
        replace_in_command_file(d, c.steps, std::string(c.steps) + "\nlog file = pctmod.log ;\n" + c.statement);
        const std::string cmf = e2e::slurp(d.dir / "pctmod.cmf");
        const run_result shared = d.run_cmf(c.options);
        ASSERT_EQ(shared.code, 0) << shared.out;
        const std::string log = e2e::slurp(d.dir / "pctmod.log");
        for (const int k : c.by_servant)
            EXPECT_NE(log.find(" [Started servant for multi-step calculation " + std::to_string(k) + ".]"),
                      std::string::npos) << log;
        for (int k = 1; k <= 3; ++k) {
            if (std::find(c.by_servant.begin(), c.by_servant.end(), k) != c.by_servant.end()) continue;
            EXPECT_EQ(log.find("Started servant for multi-step calculation " + std::to_string(k)), std::string::npos) << k;
        }
        EXPECT_NE(log.find(c.says), std::string::npos) << log;
        const run_values got = values_of(d, calculations);
        ASSERT_EQ(got.solutions.size(), expected.solutions.size());
        for (std::size_t k = 0; k < got.solutions.size(); ++k)
            EXPECT_TRUE(model_inputs::same_bits(got.solutions[k], expected.solutions[k]))
                << "solution " << k + 1 << ": " << testing::PrintToString(got.solutions[k]) << " against "
                << testing::PrintToString(expected.solutions[k]);
        for (std::size_t h = 0; h < got.updated.size(); ++h)
            EXPECT_TRUE(model_inputs::same_bits(got.updated[h], expected.updated[h])) << "updated header " << h;
        // The run leaves its Command file as it was and takes its servants' files away.
        EXPECT_EQ(e2e::slurp(d.dir / "pctmod.cmf"), cmf);
        for (int k = 1; k <= 3; ++k) {
            EXPECT_FALSE(exists(d, "pctmod-ms" + std::to_string(k))) << k;
            EXPECT_FALSE(exists(d, "pctmod-1-" + std::to_string(k) + ".uc" + std::to_string(4 + k))) << k;
        }
    }
}

// Servants with several subintervals: the master starts its servants again for each subinterval
// (a redone one too), each from the values at the start of its subinterval (the master's Interval
// Work file); the results and the updated data equal those of the run without servants bit for
// bit, and each subinterval's UC files are gone at the end.
TEST(e2e_pctmod, ServantsShareTheSubintervalsBitForBit) {
    struct subinterval_case {
        const char* name;
        const char* method;    // replaces "method = euler ;"
        const char* steps;     // replaces "steps = 1 2 4 ;"
        const char* settings;  // added after the steps
        std::vector<std::string> options;  // of the shared run; none: "servants = 2 ;"
        std::vector<int> by_servant;
        int begun;  // subintervals begun, counting a redone one
        int last;   // the last subinterval
        bool out_of_range = false;  // X2 RANGE (>0) and a shock of x1 = -80 (the master redoes)
    };
    const subinterval_case cases[] = {
        {"two subintervals", "method = euler ;", "steps = 1 2 4 ;", "subintervals = 2 ;", {}, {2, 3}, 2, 2},
        {"automatic accuracy with a redo", "method = euler ;", "steps = 1 2 4 ;",
         "automatic accuracy = yes ;\naccuracy figures = 5 ;", {}, {2, 3}, 5, 4},
        {"Gragg, two subintervals, an earlier calculation (debug 145)", "method = gragg ;", "steps = 2 4 6 ;",
         "subintervals = 2 ;", {"-serv1", "-deb=145"}, {2}, 2, 2},
        {"automatic accuracy, a redo for a value out of its range", "method = euler ;", "steps = 1 2 4 ;",
         "automatic accuracy = yes ;\naccuracy percent = 0 ;", {}, {2, 3}, 5, 4, true},
    };
    for (const subinterval_case& c : cases) {
        SCOPED_TRACE(c.name);
        const model_dir d = c.out_of_range
                                ? model_dir("pctmod", {"--variant", "ranges"}, PCTMOD_PROGRAM, MAKE_MODEL_INPUTS)
                                : pctmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        if (c.out_of_range) replace_in_command_file(d, "shock x1 = 10 ;", "shock x1 = -80 ;");
        replace_in_command_file(d, "method = euler ;", c.method);
        const std::string steps = c.steps;
        replace_in_command_file(d, "steps = 1 2 4 ;", steps + "\n" + c.settings);
        std::vector<std::string> plain_options;
        for (const std::string& o : c.options)
            if (o.rfind("-serv", 0) != 0) plain_options.push_back(o);
        const run_result alone = d.run_cmf(plain_options);
        ASSERT_EQ(alone.code, 0) << alone.out;
        const run_values expected = values_of(d, 0);
        // The same run shared with servants, logged with theirs.
        const std::string servants = c.options.empty() ? "\nservants = 2 ;" : "";
        replace_in_command_file(d, steps, steps + servants + "\nlog file = pctmod.log ;");
        const run_result shared = d.run_cmf(c.options);
        ASSERT_EQ(shared.code, 0) << shared.out;
        // The master's lines are counted in its log: its servants write to the same terminal.
        const std::string log = e2e::slurp(d.dir / "pctmod.log");
        for (const int k : c.by_servant) {
            const std::string started = " [Started servant for multi-step calculation " + std::to_string(k) + ".]";
            int times = 0;
            for (std::size_t at = log.find(started); at != std::string::npos; at = log.find(started, at + 1)) ++times;
            EXPECT_EQ(times, c.begun) << k << "\n" << log;
        }
        EXPECT_EQ(log.find("Redoing this subinterval.") != std::string::npos, c.begun > c.last) << log;
        const run_values got = values_of(d, 0);
        ASSERT_EQ(got.solutions.size(), 1u);
        EXPECT_TRUE(model_inputs::same_bits(got.solutions[0], expected.solutions[0]))
            << testing::PrintToString(got.solutions[0]) << " against " << testing::PrintToString(expected.solutions[0]);
        for (std::size_t h = 0; h < got.updated.size(); ++h)
            EXPECT_TRUE(model_inputs::same_bits(got.updated[h], expected.updated[h])) << "updated header " << h;
        // A servant of a later subinterval takes its sets from its master and skips the
        // subintervals before its own (the lines of the log carry their blank of carriage control).
        const std::string last = std::to_string(c.last);
        EXPECT_NE(log.find("Is a servant but will do preliminary pass\n    and then skip rest of subinterval number 1."),
                  std::string::npos);
        EXPECT_NE(log.find("Is a servant, only doing subinterval number " + last +
                           ".\n  So are skipping rest of subinterval number 1."),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("  (Reading the Interval Work file.)"), std::string::npos);
        for (int k = 1; k <= 3; ++k) {
            EXPECT_FALSE(exists(d, "pctmod-ms" + std::to_string(k))) << k;
            for (int i = 1; i <= c.last; ++i)
                EXPECT_FALSE(exists(d, "pctmod-" + std::to_string(i) + "-" + std::to_string(k) + ".uc" +
                                           std::to_string(4 + k)))
                    << i << " " << k;
        }
    }
}

// The end of each calculation reports the time since its first pass, a master's under its own
// caption; a servant reports its largest residual ratio and the time its calculation took, which
// reach the master's log with the servant's log. The times vary: the captions are checked up to
// the number.
// Whether `text` has a line ending in `first` followed by a line beginning (after the blank of its
// carriage control) with `second`: an elapsed-time caption up to its time.
bool has_caption(const std::string& text, const std::string& first, const std::string& second,
                 std::size_t from = 0) {
    for (std::size_t at = text.find(first + "\n", from); at != std::string::npos; at = text.find(first + "\n", at + 1)) {
        const std::size_t next = at + first.size() + 1;
        if (text.compare(next, second.size() + 1, " " + second) == 0) return true;
    }
    return false;
}

TEST(e2e_pctmod, MasterAndServantsReportTheirTimes) {
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result alone = d.run_cmf();
    ASSERT_EQ(alone.code, 0) << alone.out;
    for (const char* steps : {"1", "2", "4"})
        EXPECT_TRUE(has_caption(alone.out, " Elapsed time to do after-first-LU-decomp part",
                                " of this " + std::string(steps) + "-pass calculation is: "))
            << steps << "\n" << alone.out;
    EXPECT_NE(alone.out.find("\n  Maximum residual ratio across whole simulation is "), std::string::npos);
    EXPECT_EQ(alone.out.find("for master"), std::string::npos);

    // The master's own lines are read from its log: its servant writes to the same terminal.
    replace_in_command_file(d, "steps = 1 2 4 ;", "steps = 1 2 4 ;\nlog file = pctmod.log ;");
    const run_result r = d.run_cmf({"-serv1"});
    ASSERT_EQ(r.code, 0) << r.out;
    const std::string log = e2e::slurp(d.dir / "pctmod.log");
    // The master does calculations 1 and 2, its servant calculation 3 (4 steps).
    for (const char* steps : {"1", "2"})
        EXPECT_TRUE(has_caption(log, " Elapsed time for master to do after-first-LU-decomp part",
                                " of this " + std::string(steps) + "-pass calculation is: "))
            << steps << "\n" << log;
    EXPECT_NE(log.find("\n  Maximum residual ratio across whole simulation is "), std::string::npos);
    const std::size_t servant = log.find("&&& SERVANT LOG && Begin servant log file for multi-step calculation number 3.");
    ASSERT_NE(servant, std::string::npos) << log;
    const std::size_t ratio = log.find("\n  Maximum residual ratio from this servant is ", servant);
    EXPECT_NE(ratio, std::string::npos) << log;
    EXPECT_TRUE(has_caption(log, " Elapsed time for servant to do this", " 4-pass calculation is: ", ratio)) << log;
    EXPECT_EQ(log.find("of this 4-pass calculation"), std::string::npos) << log;
}

// A run of one multi-step calculation is no master: the information and the ordinary run.
TEST(e2e_pctmod, ServantsOfOneCalculationAreIgnored) {
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    replace_in_command_file(d, "steps = 1 2 4 ;", "steps = 4 ;\nservants = 2 ;");
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 0) << r.out;
    const std::size_t info =
        r.out.find(" %% INFORMATION. Ignoring servants statement in Command file since only doing 1 multi-step calculation.\n");
    EXPECT_NE(info, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("   [Will not be a master.]", info), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Started servant"), std::string::npos) << r.out;
    EXPECT_FALSE(exists(d, "pctmod-ms3"));
}

// The master never destroys a file it did not make: a foreign file in a servant's work directory
// and a file under the name of the master's copy of a servant's UC file both stop the run, and
// both files stay as they were.
TEST(e2e_pctmod, ServantsKeepTheUsersFiles) {
    {
        SCOPED_TRACE("foreign file in the work directory");
        const model_dir d = pctmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        std::filesystem::create_directory(d.dir / "pctmod-ms3");
        std::ofstream(d.dir / "pctmod-ms3" / "notes.txt") << "mine\n";
        const run_result r = d.run_cmf({"-serv1"});
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find("E-Servant work directory holds other files"), std::string::npos) << r.out;
        EXPECT_EQ(e2e::slurp(d.dir / "pctmod-ms3" / "notes.txt"), "mine\n");
    }
    {
        SCOPED_TRACE("file under the master's UC name");
        const model_dir d = pctmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        std::ofstream(d.dir / "pctmod-1-3.uc7") << "mine\n";
        const run_result r = d.run_cmf({"-serv1"});
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find("E-The master's UC file exists already"), std::string::npos) << r.out;
        EXPECT_EQ(e2e::slurp(d.dir / "pctmod-1-3.uc7"), "mine\n");
    }
}

// A servant that stops with an error ends its master cleanly: the servant of calculation 1 (two
// servants with debug switch 145) has no assertion file name of its own and stops; the master
// reports it, tells the other servant to stop and ends with its user error, and the updated file
// of an earlier run stays as it was.
TEST(e2e_pctmod, ServantThatStopsEndsTheMaster) {
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result first = d.run_cmf();
    ASSERT_EQ(first.code, 0) << first.out;
    const std::string updated = e2e::slurp(d.dir / "pctmod-up.har");
    const run_result r = d.run_cmf({"-serv2", "-deb=145"});
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(" %% Servant running KMSTSL=1 has had fatal error\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("E-Stopping because a servant has stopped with fatal error"), std::string::npos) << r.out;
    EXPECT_EQ(e2e::slurp(d.dir / "pctmod-up.har"), updated);
    // The servant's own report stays in its work directory.
    EXPECT_NE(e2e::slurp(d.dir / "pctmod-ms1" / "servant-log.ms0").find("E-Unexpected ThisSlaveKMSTSL value"),
              std::string::npos);
}
