// Model P run as a whole program: Euler's method with 1, 2 and 4 steps, alone and extrapolated,
// against the closed form of x2 = B x1 in percentage changes for a 10 per cent shock to x1.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.hpp"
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

void replace_in_command_file(const model_dir& d, const std::string& from, const std::string& to) {
    std::string text = e2e::slurp(d.dir / "pctmod.cmf");
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(d.dir / "pctmod.cmf", std::ios::trunc) << text;
}

std::vector<float> header(const model_dir& d, const std::string& file, std::string_view h) {
    e2e::start_library_reader();
    std::vector<float> v;
    std::string error;
    EXPECT_TRUE(model_inputs::read_result((d.dir / file).string(), h, n, 1, v, error)) << error;
    return v;
}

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

// Features of the multi-step simulations that this program does not do stop at set-up, each
// naming itself.
TEST(e2e_pctmod, FeaturesNotDoneStopNamingThemselves) {
    struct refused {
        const char* from;
        const char* to;
        const char* text;
        const char* stop;
    };
    const refused cases[] = {
        {"method = euler ;", "method = gragg ;\nsteps = 2 4 6 ;", "Gragg's method", "E-Gragg's method not supported here"},
        {"method = euler ;", "method = midpoint ;\nsteps = 2 4 6 ;", "the midpoint method",
         "E-Midpoint method not supported here"},
        {"steps = 1 2 4 ;", "steps = 1 2 4 ;\nsubintervals = 2 ;", "more than one subinterval",
         "E-Subintervals not supported here"},
        {"steps = 1 2 4 ;", "steps = 1 2 4 ;\nautomatic accuracy = yes ;", "automatic accuracy",
         "E-Automatic accuracy not supported here"},
    };
    {
        // The Solution and Equations files in the tagged sequential kind (debug switch 184).
        SCOPED_TRACE("-deb=184");
        const model_dir d = pctmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        const run_result r = d.run_cmf({"-deb=184"});
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find(" %% This program does not do tagged sequential (\"4b\") Solution and Equations files."),
                  std::string::npos) << r.out;
        EXPECT_NE(r.out.find("E-4b Solution file not supported here"), std::string::npos) << r.out;
    }
    for (const refused& c : cases) {
        SCOPED_TRACE(c.to);
        const model_dir d = pctmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        std::string text = e2e::slurp(d.dir / "pctmod.cmf");
        text.replace(text.find(c.from), std::string(c.from).size(), c.to);
        if (std::string(c.to).find("steps = 2 4 6") != std::string::npos)
            text.replace(text.find("steps = 1 2 4 ;"), std::string("steps = 1 2 4 ;").size(), "");
        std::ofstream(d.dir / "pctmod.cmf", std::ios::trunc) << text;
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find(" %% This program does not do " + std::string(c.text) + "."), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.stop), std::string::npos) << r.out;
    }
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
