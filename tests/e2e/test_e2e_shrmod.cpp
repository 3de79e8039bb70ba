// Model S run as a whole program: the values X(c) = S(c) Y over four commodities and their
// summed total T, with s and y shocked. The closed form: X'(c) = X(c) (1 + s(c)/100) 1.1,
// S'(c) = S(c) (1 + s(c)/100), Y' = 1.1 Y and T' = SUM(c, X'(c)). Johansen's method gives the
// linear answer x(c) = s(c) + y, t = SUM(c, SH(c) x(c)) with SH = X / T; Euler, Gragg and the
// midpoint method approach the closed form, and their extrapolations (and subintervals) reach
// it within each method's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.hpp"
#include "e2e/pctmod_files.hpp"
#include "programs/model_identity.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

using e2e::header;
using e2e::model_dir;
using e2e::run_result;
namespace mi = model_identity;

constexpr int n = 4;
constexpr int sol_size = 2 * n + 2;  // x(COM), s(COM), y, t
constexpr double shock_s[n] = {5.0, -4.0, 10.0, 2.0};
constexpr double shock_y = 10.0;

model_dir shrmod_inputs() {
    return model_dir("shrmod", {}, SHRMOD_PROGRAM, MAKE_MODEL_INPUTS);
}

// The Command file's method and steps replaced by `run`.
void set_method(const model_dir& d, const std::string& run) {
    std::string text = e2e::slurp(d.dir / "shrmod.cmf");
    const std::string from = "method = gragg ;\nsteps = 2 4 6 ;";
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, from.size(), run);
    std::ofstream(d.dir / "shrmod.cmf", std::ios::trunc) << text;
}

std::vector<float> solution(const model_dir& d, const char* h) {
    e2e::start_library_reader();
    std::vector<float> sol;
    std::string error;
    EXPECT_TRUE(model_inputs::read_result((d.dir / "shrmod.sl4").string(), h, sol_size, 1, sol, error)) << error;
    return sol;
}

// The starting data as the writer wrote it.
struct levels {
    std::vector<float> x, s, y, t;
};
levels read_levels(const model_dir& d, const std::string& file) {
    return {header(d, file, mi::shr_x_header, n), header(d, file, mi::shr_s_header, n),
            header(d, file, mi::shr_y_header, 1), header(d, file, mi::shr_t_header, 1)};
}

// Model S run by `run` (its method and steps); the starting data come back.
levels run_with(const model_dir& d, const std::string& run) {
    EXPECT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    set_method(d, run);
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 0) << run << "\n" << r.out;
    levels in = read_levels(d, "shrmod-in.har");
    EXPECT_EQ(in.x.size(), static_cast<std::size_t>(n));
    return in;
}

// The percentage changes of x(COM) and t when each commodity's value grows by the factor
// g(c): x(c) = 100 (g(c) - 1), t = 100 (SUM(c, X(c) g(c)) / T - 1).
std::vector<double> changes(const levels& in, const std::vector<double>& g) {
    std::vector<double> z;
    double total = 0.0, t0 = 0.0;
    for (int c = 0; c < n; ++c) {
        z.push_back(100.0 * (g[c] - 1.0));
        total += in.x[c] * g[c];
        t0 += in.x[c];
    }
    z.push_back(100.0 * (total / t0 - 1.0));
    return z;
}

// The factor of each commodity's value: exact, or after `steps` Euler steps, each of which adds
// the step's shares of the two shocks, compounded ((1 + s)^(1/N) - 1 of each).
std::vector<double> growth(int steps = 0) {
    std::vector<double> g;
    for (int c = 0; c < n; ++c) {
        const double fs = 1.0 + shock_s[c] / 100.0, fy = 1.0 + shock_y / 100.0;
        if (steps == 0) {
            g.push_back(fs * fy);
        } else {
            const double one = std::pow(fs, 1.0 / steps) + std::pow(fy, 1.0 / steps) - 1.0;
            g.push_back(std::pow(one, steps));
        }
    }
    return g;
}

// The largest difference, relative to max(1, |expected|), of x(COM) and t on a Solution
// header; the exogenous s and y must be their shocks.
double solution_error(const std::vector<float>& sol, const std::vector<double>& expected) {
    if (sol.size() != static_cast<std::size_t>(sol_size)) return 1.0;
    for (int c = 0; c < n; ++c) EXPECT_NEAR(sol[n + c], shock_s[c], 1e-5 * std::fabs(shock_s[c]));
    EXPECT_NEAR(sol[2 * n], shock_y, 1e-5 * shock_y);
    double worst = 0.0;
    for (int c = 0; c <= n; ++c) {
        const double got = c < n ? sol[c] : sol[2 * n + 1];
        worst = std::max(worst, std::fabs(got - expected[c]) / std::max(1.0, std::fabs(expected[c])));
    }
    return worst;
}

// The largest relative difference of the updated data from the levels that the factors g give;
// S and Y are the exogenous shocks' exact products whatever the method.
double updated_error(const levels& in, const levels& up, const std::vector<double>& g) {
    EXPECT_EQ(up.x.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(up.t.size(), 1u);
    if (up.x.size() != static_cast<std::size_t>(n) || up.t.size() != 1 || up.s.size() != static_cast<std::size_t>(n) ||
        up.y.size() != 1)
        return 1.0;
    double worst = 0.0, total = 0.0;
    for (int c = 0; c < n; ++c) {
        const double exact = in.x[c] * g[c];
        total += exact;
        worst = std::max(worst, std::fabs(up.x[c] - exact) / exact);
        EXPECT_NEAR(up.s[c], in.s[c] * (1.0 + shock_s[c] / 100.0), 1e-5 * in.s[c]) << "commodity " << c + 1;
    }
    EXPECT_NEAR(up.y[0], in.y[0] * (1.0 + shock_y / 100.0), 1e-5 * in.y[0]);
    return std::max(worst, std::fabs(up.t[0] - total) / total);
}

// Johansen's method: the linear answer, x(c) = s(c) + y and t = SUM(c, SH(c) x(c)) with the
// shares of the data, in the Solution file and in the updated data (X' = X (1 + x/100)).
TEST(e2e_shrmod, JohansenGivesTheLinearAnswer) {
    const model_dir d = shrmod_inputs();
    const levels in = run_with(d, "method = johansen ;");
    ASSERT_FALSE(HasFailure());
    std::vector<double> g;
    for (int c = 0; c < n; ++c) g.push_back(1.0 + (shock_s[c] + shock_y) / 100.0);
    const std::vector<double> linear = changes(in, g);
    // SUM(c, SH(c) x(c)) with SH = 0.1, 0.2, 0.3, 0.4 and x = 15, 6, 20, 12 is 13.5.
    EXPECT_NEAR(linear[n], 0.1 * 15 + 0.2 * 6 + 0.3 * 20 + 0.4 * 12, 1e-9);
    EXPECT_LT(solution_error(solution(d, "SOLN"), linear), 1e-6);
    EXPECT_LT(updated_error(in, read_levels(d, "shrmod-up.har"), g), 1e-6);
}

// Euler with 2, 4 and 6 steps: each calculation on the Solution file is Euler's own result (the
// step's shares of the shocks added, then compounded), whose error from the closed form falls
// with the steps; the extrapolation lands closer than any of them.
TEST(e2e_shrmod, EulerCalculationsAreEulersOwnAndTheirExtrapolationIsCloser) {
    const model_dir d = shrmod_inputs();
    const levels in = run_with(d, "method = euler ;\nsteps = 2 4 6 ;");
    ASSERT_FALSE(HasFailure());
    const std::vector<double> exact = changes(in, growth());
    const char* const calculations[] = {"SOL1", "SOL2", "SOL3"};
    const int steps[] = {2, 4, 6};
    std::vector<double> err;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(calculations[k]);
        const std::vector<float> sol = solution(d, calculations[k]);
        EXPECT_LT(solution_error(sol, changes(in, growth(steps[k]))), 2e-6);
        err.push_back(solution_error(sol, exact));
    }
    EXPECT_GT(err[0], err[1]);
    EXPECT_GT(err[1], err[2]);
    const double extrapolated = solution_error(solution(d, "SOLN"), exact);
    EXPECT_LT(extrapolated, err[2] / 10);
    EXPECT_LT(extrapolated, 1e-4);
    EXPECT_LT(updated_error(in, read_levels(d, "shrmod-up.har"), growth()), 1e-5);
}

// Every method with extrapolation, alone or over subintervals, reaches the closed form within
// its order: Euler's (first order) extrapolated from 2, 4 and 6 steps, Gragg's and the
// midpoint method's (second order) closer still; subintervals come nearer again.
TEST(e2e_shrmod, ExtrapolatedMethodsAndSubintervalsReachTheClosedForm) {
    // The updated data are single-precision levels carried through every step: their bound is
    // a few single-precision roundings over the steps, above the Solution file's.
    struct method_case {
        const char* run;
        double solution_tolerance, updated_tolerance;
    };
    const method_case cases[] = {
        {"method = gragg ;\nsteps = 2 4 6 ;", 1e-6, 5e-6},
        {"method = midpoint ;\nsteps = 2 4 6 ;", 1e-6, 5e-6},
        {"method = gragg ;\nsteps = 2 4 6 ;\nsubintervals = 2 ;", 1e-6, 5e-6},
        {"method = midpoint ;\nsteps = 2 4 ;\nsubintervals = 3 ;", 1e-6, 5e-6},
        {"method = euler ;\nsteps = 2 4 6 ;\nsubintervals = 3 ;", 1e-5, 1e-5},
    };
    for (const method_case& m : cases) {
        SCOPED_TRACE(m.run);
        const model_dir d = shrmod_inputs();
        const levels in = run_with(d, m.run);
        ASSERT_FALSE(HasFailure());
        EXPECT_LT(solution_error(solution(d, "SOLN"), changes(in, growth())), m.solution_tolerance);
        EXPECT_LT(updated_error(in, read_levels(d, "shrmod-up.har"), growth()), m.updated_tolerance);
    }
}

}  // namespace
