// Model N run as a whole program by Newton's method: the levels equations Y = X1 + X2 and
// W W = X1 X2 over three sectors, X1 and X2 shocked by 10 and 20 per cent. The levels answer:
// X1' = 1.1 X1, X2' = 1.2 X2, Y' = X1' + X2' and W' = W sqrt(1.1 1.2). One Euler step gives
// w = 15 per cent (the linearised answer), the Newton corrections that follow it take w to
// 100 (sqrt(1.32) - 1); the model without the Newton variable, and subtotals, stop the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.hpp"
#include "e2e/pctmod_files.hpp"
#include "programs/model_identity.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

using e2e::expect_in_order;
using e2e::header;
using e2e::model_dir;
using e2e::replace_in_command_file;
using e2e::run_result;
using e2e::shown;
namespace mi = model_identity;

constexpr int n = 3;
constexpr int sol_size = 4 * n + 1;  // x1, x2, y, w over S, then $del_Newton
const double exact_w = 100.0 * (std::sqrt(1.1 * 1.2) - 1.0);

model_dir nwtmod_inputs() {
    return model_dir("nwtmod", {}, NWTMOD_PROGRAM, MAKE_MODEL_INPUTS);
}

// The run on its Command file with the answers `typed` at the terminal.
run_result run_typed(const model_dir& d, const std::string& typed) {
    vt_test::run_options o;
    o.timeout_s = 60;
    o.typed = typed;
    return vt_test::run_program((d.dir / d.model).string(), d.dir, {"-cmf", d.model + ".cmf"}, o);
}

std::vector<float> solution(const model_dir& d) {
    e2e::start_library_reader();
    std::vector<float> sol;
    std::string error;
    EXPECT_TRUE(model_inputs::read_result((d.dir / "nwtmod.sl4").string(), "SOLN", sol_size, 1, sol, error))
        << error;
    return sol;
}

double relative(double got, double want) {
    return std::fabs(got - want) / std::max(1.0, std::fabs(want));
}

// The run's result: x1 and x2 their shocks, y = 18 per cent (exact from any step) and w as
// given; the Newton variable's result is 0. The largest relative difference of w.
double w_error(const model_dir& d, double w) {
    const std::vector<float> sol = solution(d);
    if (sol.size() != static_cast<std::size_t>(sol_size)) return 1.0;
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(sol[i], 10.0, 1e-5 * 10.0);
        EXPECT_NEAR(sol[n + i], 20.0, 1e-5 * 20.0);
        EXPECT_LE(relative(sol[2 * n + i], 18.0), 1e-5) << sol[2 * n + i];
        worst = std::max(worst, relative(sol[3 * n + i], w));
    }
    EXPECT_EQ(sol[4 * n], 0.0f);
    return worst;
}

// The updated levels against the levels answer: the largest relative difference.
double levels_error(const model_dir& d) {
    const std::vector<float> x1 = header(d, "nwtmod-up.har", mi::nwt_x1_header, n);
    const std::vector<float> x2 = header(d, "nwtmod-up.har", mi::nwt_x2_header, n);
    const std::vector<float> y = header(d, "nwtmod-up.har", mi::nwt_y_header, n);
    const std::vector<float> w = header(d, "nwtmod-up.har", mi::nwt_w_header, n);
    if (x1.size() != n || x2.size() != n || y.size() != n || w.size() != n) return 1.0;
    const auto off = [](double got, double want) { return std::fabs(got - want) / want; };
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        const double s = i + 1.0;  // the data: X1 = s, X2 = 4 s, Y = 5 s, W = 2 s
        worst = std::max({worst, off(x1[i], 1.1 * s), off(x2[i], 4.8 * s), off(y[i], 5.9 * s),
                          off(w[i], 2.0 * s * std::sqrt(1.32))});
    }
    return worst;
}

// The norm of each Newton correction, in the order of the reports.
std::vector<double> correction_norms(const std::string& out) {
    const std::string lead = ".\n  The norm of this Newton correction vector is ";
    std::vector<double> norms;
    for (std::size_t at = out.find(lead); at != std::string::npos; at = out.find(lead, at + 1))
        norms.push_back(std::strtod(out.c_str() + at + lead.size(), nullptr));
    return norms;
}

// The report of Newton correction k after e Euler steps, up to its sum of absolute values.
std::string report(int k, int e) {
    return shown("\n [After Newton correction number " + std::to_string(k) + " after " + std::to_string(e) +
                 " Euler steps.]") +
           "\n" + shown(" Sum of absolute values of endogenous variables for Newton correction is ");
}

std::string heading(int pass, int passes, int euler) {
    return shown("\n --->  Beginning pass number " + std::to_string(pass) + " of " + std::to_string(passes) +
                 "-pass calculation.") +
           "\n" + shown(" [This is actual Euler step number " + std::to_string(euler) + ".]");
}

// "method = newton ;" with one step: the Euler step, then 2 + 4 corrections (the default
// corrections after each step and the extra ones after the last), each reported; the answer is
// the levels answer.
TEST(e2e_newton, OneEulerStepAndItsCorrectionsReachTheLevelsAnswer) {
    const model_dir d = nwtmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result r = d.run_cmf();
    ASSERT_EQ(r.code, 0) << r.out;
    expect_in_order(r.out, {shown("\n (Method is newton."), shown(" (Doing a single 1-step euler solution.)"),
                            shown(" (Each euler step followed by 2 newton corrections,"),
                            shown("  with 4 extra newton corrections after the last step.)")});
    std::vector<std::string> in_order{heading(1, 1, 1)};
    for (int k = 1; k <= 6; ++k) {
        in_order.push_back(heading(k + 1, 7, 1));
        in_order.push_back(report(k, 1));
    }
    expect_in_order(r.out, in_order);
    EXPECT_EQ(e2e::occurrences(r.out, "[After Newton correction number"), 6u) << r.out;
    EXPECT_EQ(e2e::occurrences(r.out, "--->  Beginning pass number"), 7u) << r.out;
    // The first correction takes w from 15 per cent to where W W = X1 X2 at the new levels:
    // 100 (1.32 / 1.15^2 - 1) / 2 of each of the three w (y is right already); Newton's method
    // then converges to rounding.
    const std::vector<double> norms = correction_norms(r.out);
    ASSERT_EQ(norms.size(), 6u) << r.out;
    const double first = std::sqrt(3.0) * 100.0 * (1.15 * 1.15 - 1.32) / (2.0 * 1.15 * 1.15);
    EXPECT_LE(std::fabs(norms[0] - first), 1e-3 * first) << norms[0];
    EXPECT_LE(norms[1], 1e-3 * norms[0]);
    EXPECT_LE(norms[5], 1e-4);
    EXPECT_LE(w_error(d, exact_w), 1e-5);
    EXPECT_LE(levels_error(d), 1e-5);
}

// The Newton settings decide the corrections after each Euler step and after the last; the
// shock of each Euler step is the usual one with or without a correction added. Without
// corrections the run is Euler's method: w = 15 per cent. No Euler step after corrections warns
// of a variation between passes: it is compared with the Euler step before.
TEST(e2e_newton, CorrectionsAsTheNewtonSettingsAsk) {
    struct settings {
        const char* statements;
        int steps;
        std::vector<int> corrections;  // after each Euler step
        bool converged;
    };
    const settings cases[] = {
        {"newton steps-per-euler = 0 ;\nnewton extra-steps-at-end = 0 ;", 1, {0}, false},
        {"newton shock = no ;\nnewton steps-per-euler = 1 ;\nnewton extra-steps-at-end = 2 ;", 1, {3}, true},
        {"newton steps-per-euler = 1 ;\nnewton extra-steps-at-end = 3 ;", 3, {1, 1, 4}, true},
    };
    for (const settings& c : cases) {
        SCOPED_TRACE(c.statements);
        const model_dir d = nwtmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        replace_in_command_file(d, "steps = 1 ;",
                                "steps = " + std::to_string(c.steps) + " ;\n" + c.statements);
        const run_result r = d.run_cmf();
        ASSERT_EQ(r.code, 0) << r.out;
        // pass p of a calculation that counts the passes known when it begins
        std::vector<std::string> in_order;
        int pass = 0, known = c.steps;
        for (int e = 1; e <= c.steps; ++e) {
            in_order.push_back(heading(++pass, known, e));
            known += c.corrections[static_cast<std::size_t>(e - 1)];
            for (int k = 1; k <= c.corrections[static_cast<std::size_t>(e - 1)]; ++k) {
                in_order.push_back(heading(++pass, known, e));
                in_order.push_back(report(k, e));
            }
        }
        expect_in_order(r.out, in_order);
        EXPECT_EQ(e2e::occurrences(r.out, "--->  Beginning pass number"), static_cast<std::size_t>(pass))
            << r.out;
        // Each Euler step is compared with the one before, not with the corrections between.
        EXPECT_NE(r.out.find("(The program has completed without warnings.)"), std::string::npos) << r.out;
        if (c.converged) {
            EXPECT_LE(w_error(d, exact_w), 1e-5);
            EXPECT_LE(levels_error(d), 1e-5);
        } else {
            EXPECT_LE(w_error(d, 15.0), 1e-5);
        }
    }
}

// The model compiled without the Newton variable: Newton's method stops at set-up with the
// explanation; Euler's method runs.
TEST(e2e_newton, ModelWithoutTheNewtonVariable) {
    const model_dir d("nwtmod", {"--variant", "no-newton-variable"}, NWTMOD_WITHOUT_NEWTON_VARIABLE,
                      MAKE_MODEL_INPUTS);
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 1) << r.out;
    expect_in_order(r.out,
                    {shown("\n %% The Newton variable \"$del_Newton\" is not in the model.\n   Did you use "
                           "option NWT when you ran KELDO?"),
                     "[TopicID:vtd3.7.5]", "E-Newton variable not found"});
    EXPECT_FALSE(std::filesystem::exists(d.dir / "nwtmod.sl4"));
    EXPECT_FALSE(std::filesystem::exists(d.dir / "nwtmod-up.har"));

    replace_in_command_file(d, "method = newton ;", "method = euler ;");
    const run_result euler = d.run_cmf();
    ASSERT_EQ(euler.code, 0) << euler.out;
    EXPECT_EQ(euler.out.find("[This is actual Euler step number"), std::string::npos) << euler.out;
    e2e::start_library_reader();
    std::vector<float> sol;
    std::string error;
    ASSERT_TRUE(model_inputs::read_result((d.dir / "nwtmod.sl4").string(), "SOLN", 4 * n, 1, sol, error))
        << error;
    for (int i = 0; i < n; ++i) EXPECT_LE(relative(sol[3 * n + i], 15.0), 1e-5);
}

// Subtotals cannot be had from Newton corrections; the NWT option does not go with "method =
// newton" (two ways to the same corrections) nor with Gragg's method; the Newton code "c" cannot
// start the later calculations of an extrapolating run (NWT option, answers at the terminal).
// Each stops the run, leaving no updated data.
TEST(e2e_newton, RunsNewtonsMethodCannotDoStop) {
    struct refused {
        const char *from, *to, *typed;
        int code;  // 4: a program error, as the template classes it; 1: a user error
        std::vector<std::string> texts;
    };
    const refused cases[] = {
        {"shock x2 = 20 ;",
         "shock x2 = 20 ;\nsubtotal x1 = first input ;",
         "",
         1,
         {shown("\n %% Subtotals cannot be worked out with Newton's method."),
          "\n (E-Subtotals and Newton's method not compatible)\n"}},
        {"method = newton ;",
         "NWT = yes ;\nmethod = newton ;",
         "",
         1,
         {shown("\n %% NWT = yes ; or NWT option can not be used with \"method = newton\" statement."),
          "E-NWT not needed with method=newton"}},
        {"method = newton ;\nsteps = 1 ;",
         "NWT = yes ;\nmethod = gragg ;\nsteps = 2 4 ;",
         "",
         1,
         {shown("\n For Newton solution, you must select Newton's  method or Euler's method."),
          "E - Newton solution needs Euler method"}},
        {"method = newton ;\nsteps = 1 ;",
         "NWT = yes ;\nmethod = euler ;\nsteps = 1 2 ;",
         "c\n0\n",
         4,
         {shown("\n Do you want to\n    give the usual shocks                        [u] or"),
          shown("    add a Newton correction to the usual shocks  [c], or"),
          shown("\n How many (if any) subsequent Newton corrections do you want?"),
          "E-NEWTAN should not be c here"}},
    };
    for (const refused& c : cases) {
        SCOPED_TRACE(c.to);
        const model_dir d = nwtmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        replace_in_command_file(d, c.from, c.to);
        const run_result r = run_typed(d, c.typed);
        EXPECT_EQ(r.code, c.code) << r.out;
        expect_in_order(r.out, c.texts);
        EXPECT_FALSE(std::filesystem::exists(d.dir / "nwtmod-up.har"));
    }
}

// At the terminal (NWT option): the usual shocks, then one correction after the step.
TEST(e2e_newton, AnswersAtTheTerminal) {
    const model_dir d = nwtmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    replace_in_command_file(d, "method = newton ;", "NWT = yes ;\nmethod = euler ;");
    const run_result r = run_typed(d, "u\n1\n");
    ASSERT_EQ(r.code, 0) << r.out;
    expect_in_order(r.out, {heading(1, 1, 1), shown("\n Do you want to"), heading(2, 2, 1), report(1, 1)});
    EXPECT_EQ(e2e::occurrences(r.out, "[After Newton correction number"), 1u) << r.out;
    // One correction: w within the square of the first correction's size of the answer.
    EXPECT_LE(w_error(d, exact_w), 1e-4);
}

}  // namespace

// A report of the Newton errors after the simulation wants post-simulation pass 1 when the model
// has the Newton variable; without it, a run by Euler's method reports no Newton errors.
TEST(e2e_newton, NewtonErrorsAfterTheSimulationWantPostSimulationPass1) {
    const std::string pass1 = shown(
        "\n [On this pass, do all reads and formulas, starting from the updated data.\n  "
        "This finds the post-simulation values of all Coefficients.]\n");
    {
        const model_dir d = nwtmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        replace_in_command_file(d, "steps = 1 ;", "steps = 1 ;\nreport newton errors = f ;");
        const run_result r = d.run_cmf();
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(e2e::occurrences(r.out, pass1), 1u) << r.out;
        EXPECT_LE(w_error(d, exact_w), 1e-5);
    }
    {
        const model_dir d("nwtmod", {"--variant", "no-newton-variable"}, NWTMOD_WITHOUT_NEWTON_VARIABLE,
                          MAKE_MODEL_INPUTS);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        replace_in_command_file(d, "method = newton ;\nsteps = 1 ;",
                                "method = euler ;\nsteps = 1 ;\nreport newton errors = f ;");
        const run_result r = d.run_cmf();
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(r.out.find(pass1), std::string::npos) << r.out;
    }
}
