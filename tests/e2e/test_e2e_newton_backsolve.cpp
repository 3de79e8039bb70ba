// Newton's method, the Newton report, the extrapolation accuracy file, subtotals and the closure
// of models that backsolve. Model N with the level V = X1 Y and its variable v before the Newton
// variable (levels X1, X2, Y = X1 + X2, W W = X1 X2 and V over S of 3 sectors, x1 and x2 shocked
// by 10 and 20 per cent), v kept (nwtmod_with_v) and v backsolved from its equation, Newton term
// included (nwtmod_backsolves_v); model S with x kept (shrmod) and backsolved (bsvmod).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.hpp"
#include "e2e/pctmod_files.hpp"
#include "programs/model_identity.hpp"
#include "tools/model_inputs/equation_models.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

namespace mi = model_identity;
namespace fs = std::filesystem;
using e2e::expect_in_order;
using e2e::model_dir;
using e2e::replace_in_command_file;
using e2e::run_result;
using e2e::shown;

constexpr int n = 3;
constexpr int sol_size = 5 * n + 1;  // x1, x2, y, w, v over S, then $del_Newton

double relative(double got, double want) {
    return std::fabs(got - want) / std::max(1.0, std::fabs(want));
}

// Model N with v, kept or backsolved, its Command file's "method = newton ;" replaced by `run`
// (each test's scratch directory holds one model at a time).
struct model_n {
    bool backsolved;
    model_dir d;
    explicit model_n(bool back)
        : backsolved(back), d("nwtmod", {"--variant", back ? "backsolved-v" : "with-v"},
                              back ? NWTMOD_BACKSOLVES_V : NWTMOD_WITH_V, MAKE_MODEL_INPUTS) {}
    run_result run(const std::string& method, const std::vector<std::pair<std::string, std::string>>& more = {}) {
        EXPECT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        replace_in_command_file(d, "method = newton ;", method);
        for (const auto& [from, to] : more) replace_in_command_file(d, from, to);
        return d.run_cmf();
    }
    std::vector<float> solution(const char* header = "SOLN", int size = sol_size) const {
        e2e::start_library_reader();
        std::vector<float> sol;
        std::string error;
        EXPECT_TRUE(model_inputs::read_result((d.dir / "nwtmod.sl4").string(), header, size, 1, sol, error))
            << header << " " << error;
        return sol;
    }
    // The updated levels X1, X2, Y, W, V end to end.
    std::vector<float> levels() const {
        std::vector<float> all;
        for (const std::string_view h : {mi::nwt_x1_header, mi::nwt_x2_header, mi::nwt_y_header, mi::nwt_w_header,
                                         model_inputs::newton_v_header}) {
            const std::vector<float> l = e2e::header(d, "nwtmod-up.har", h, n);
            all.insert(all.end(), l.begin(), l.end());
        }
        return all;
    }
};

// One run of model N with v and what it wrote: the results, the levels after the simulation
// ("PSLV") and the updated levels.
struct n_outcome {
    run_result r;
    std::vector<float> soln, pslv, updated;
};
n_outcome run_n(bool backsolved, const std::string& method,
                const std::vector<std::pair<std::string, std::string>>& more = {}) {
    model_n m(backsolved);
    n_outcome o;
    o.r = m.run(method, more);
    if (o.r.code != 0) return o;
    o.soln = m.solution();
    o.pslv = m.solution("PSLV", 5 * n);
    o.updated = m.levels();
    return o;
}

// The levels answer: X1' = 1.1 X1, X2' = 1.2 X2, Y' = X1' + X2', W' = sqrt(X1' X2'), V' = X1' Y',
// from X1 = s, X2 = 4 s, Y = 5 s, W = 2 s, V = 5 s s; and its percentage changes.
std::vector<double> closed_form_levels() {
    std::vector<double> l(5 * n);
    for (int i = 0; i < n; ++i) {
        const double s = i + 1.0, x1 = 1.1 * s, x2 = 4.8 * s;
        l[i] = x1, l[n + i] = x2, l[2 * n + i] = x1 + x2, l[3 * n + i] = std::sqrt(x1 * x2);
        l[4 * n + i] = x1 * (x1 + x2);
    }
    return l;
}
std::vector<double> closed_form_solution() {
    std::vector<double> r(sol_size, 0.0);
    for (int i = 0; i < n; ++i) {
        r[i] = 10.0, r[n + i] = 20.0, r[2 * n + i] = 18.0, r[3 * n + i] = 100.0 * (std::sqrt(1.32) - 1.0);
        r[4 * n + i] = 100.0 * (1.1 * 1.18 - 1.0);
    }
    return r;  // $del_Newton 0
}

// Newton's method on the model whose backsolved v comes before "$del_Newton": the answer is the
// levels answer, and component by component that of the same model with v kept, results and
// updated levels alike; so with the usual shocks on each Euler step and with several steps.
TEST(e2e_newton_backsolve, NewtonWithABacksolvedVariableGivesTheAnswerOfTheModelWithItKept) {
    const std::pair<const char*, const char*> settings[] = {{"method = newton ;", "steps = 1 ;"},
                                                           {"method = newton ;\nnewton shock = no ;", "steps = 3 ;"}};
    for (const auto& [method, steps] : settings) {
        SCOPED_TRACE(method + std::string(" ") + steps);
        const n_outcome kept = run_n(false, method, {{"steps = 1 ;", steps}});
        const n_outcome back = run_n(true, method, {{"steps = 1 ;", steps}});
        ASSERT_EQ(kept.r.code, 0) << kept.r.out;
        ASSERT_EQ(back.r.code, 0) << back.r.out;
        const std::vector<float>&sk = kept.soln, &sb = back.soln;
        const std::vector<double> want = closed_form_solution();
        ASSERT_EQ(sk.size(), want.size());
        ASSERT_EQ(sb.size(), want.size());
        for (std::size_t j = 0; j < want.size(); ++j) {
            EXPECT_LE(relative(sb[j], sk[j]), 1e-5) << "result " << j + 1 << ": " << sb[j] << " " << sk[j];
            EXPECT_LE(relative(sb[j], want[j]), 1e-5) << "result " << j + 1 << ": " << sb[j];
            EXPECT_LE(relative(sk[j], want[j]), 1e-5) << "result " << j + 1 << ": " << sk[j];
        }
        EXPECT_EQ(sb[5 * n], 0.0f);
        // The updated data, and the levels after the simulation of the Solution file.
        const std::vector<double> lw = closed_form_levels();
        for (const bool updated : {true, false}) {
            SCOPED_TRACE(updated ? "updated data" : "PSLV");
            const std::vector<float>& lk = updated ? kept.updated : kept.pslv;
            const std::vector<float>& lb = updated ? back.updated : back.pslv;
            ASSERT_EQ(lk.size(), lw.size());
            ASSERT_EQ(lb.size(), lw.size());
            for (std::size_t j = 0; j < lw.size(); ++j) {
                EXPECT_LE(std::fabs(lb[j] - lk[j]) / lw[j], 1e-5) << "level " << j + 1;
                EXPECT_LE(std::fabs(lb[j] - lw[j]) / lw[j], 1e-5) << "level " << j + 1;
            }
        }
    }
}

// ---- the Newton report ----------------------------------------------------------------------

// Euler's method on model N with v kept, in double: the levels after each step of `steps` steps
// in each of `subintervals` subintervals (each step's percentage shock the share of the total
// that compounds to it), and the levels errors of the rows E_y, E_w, E_v over S as the model's
// "$del_Newton" column gives them (100 times the error of the levels equation).
struct euler_model {
    std::array<double, n> x1{}, x2{}, y{}, w{}, v{};
    euler_model() {
        for (int i = 0; i < n; ++i) {
            const double s = i + 1.0;
            x1[i] = s, x2[i] = 4 * s, y[i] = 5 * s, w[i] = 2 * s, v[i] = 5 * s * s;
        }
    }
    void step(int total_steps) {
        const double p1 = 100.0 * (std::pow(1.1, 1.0 / total_steps) - 1.0);
        const double p2 = 100.0 * (std::pow(1.2, 1.0 / total_steps) - 1.0);
        for (int i = 0; i < n; ++i) {
            const double py = (x1[i] * p1 + x2[i] * p2) / y[i];
            const double pw = x1[i] * x2[i] * (p1 + p2) / (2.0 * w[i] * w[i]);
            const double pv = x1[i] * y[i] * (p1 + py) / v[i];
            x1[i] *= 1 + p1 / 100, x2[i] *= 1 + p2 / 100, y[i] *= 1 + py / 100, w[i] *= 1 + pw / 100;
            v[i] *= 1 + pv / 100;
        }
    }
    // A subinterval of `nsint` by the calculations of 1 and 2 steps, extrapolated: 2 L2 - L1 of
    // each level.
    void extrapolated_subinterval(int nsint) {
        euler_model one = *this, two = *this;
        one.step(nsint);
        two.step(2 * nsint);
        two.step(2 * nsint);
        for (int i = 0; i < n; ++i) {
            x1[i] = 2 * two.x1[i] - one.x1[i], x2[i] = 2 * two.x2[i] - one.x2[i], y[i] = 2 * two.y[i] - one.y[i];
            w[i] = 2 * two.w[i] - one.w[i], v[i] = 2 * two.v[i] - one.v[i];
        }
    }
    std::vector<double> errors() const {
        std::vector<double> e;
        for (int i = 0; i < n; ++i) e.push_back(100.0 * (y[i] - x1[i] - x2[i]));
        for (int i = 0; i < n; ++i) e.push_back(100.0 * (w[i] * w[i] - x1[i] * x2[i]));
        for (int i = 0; i < n; ++i) e.push_back(100.0 * (v[i] - x1[i] * y[i]));
        return e;
    }
};

// The report as the run wrote it against the one the test expects: word for word, but for the
// numbers (three figures, "1.86E+00"), which the run works out in single precision from levels
// whose errors are differences of nearly equal products: each within a hundredth of the expected
// one (and 2E-03, the rounding of those products, near 0).
void expect_report(const std::string& out, const std::string& want) {
    const std::size_t from = out.find(want.substr(0, want.find('\n', 2)));
    ASSERT_NE(from, std::string::npos) << out;
    const std::size_t to = out.find("Maximum residual ratio", from);
    std::istringstream got_words(out.substr(from, to - from)), want_words(want);
    std::vector<std::string> g, w;
    for (std::string x; got_words >> x;) g.push_back(x);
    for (std::string x; want_words >> x;) w.push_back(x);
    ASSERT_EQ(g.size(), w.size()) << out.substr(from, to - from) << "\nwanted\n" << want;
    for (std::size_t k = 0; k < w.size(); ++k) {
        const bool number = w[k].find("E+") != std::string::npos || w[k].find("E-") != std::string::npos;
        if (!number || g[k] == w[k]) {
            EXPECT_EQ(g[k], w[k]) << out.substr(from, to - from);
            continue;
        }
        const double a = std::strtod(g[k].c_str(), nullptr), b = std::strtod(w[k].c_str(), nullptr);
        EXPECT_LE(std::fabs(a - b), 0.01 * std::fabs(b) + 2e-3) << g[k] << " for " << w[k];
    }
}

std::string e_form(double x) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2E", x);
    return b;
}

const char* const row_label[3 * n] = {"E_y(\"s1\")", "E_y(\"s2\")", "E_y(\"s3\")", "E_w(\"s1\")", "E_w(\"s2\")",
                                      "E_w(\"s3\")", "E_v(\"s1\")", "E_v(\"s2\")", "E_v(\"s3\")"};

// The report's lines for one stage: the largest error and the components above the least one.
std::string stage_report(const std::string& stage, const std::vector<double>& e, double least) {
    std::size_t big = 0, above = 0;
    for (std::size_t r = 0; r < e.size(); ++r) {
        if (std::fabs(e[r]) > std::fabs(e[big])) big = r;
        if (std::fabs(e[r]) > least) ++above;
    }
    const double largest = std::fabs(e[big]) < 1e-3 ? 0.0 : std::fabs(e[big]);
    std::string t = "\n " + stage + ": the largest levels error is " + e_form(largest) +
                    (largest > 0.0 ? std::string(", in ") + row_label[big] : std::string()) + ".\n";
    if (above == 0) return t + "   No equation component has a levels error above " + e_form(least) + ".";
    t += "   " + std::to_string(above) + " of " + std::to_string(e.size()) + " equation components have a levels " +
         "error above " + e_form(least) + ":";
    for (std::size_t r = 0; r < e.size(); ++r)
        if (std::fabs(e[r]) > least) t += std::string("\n     ") + row_label[r] + "  " + e_form(e[r]);
    return t;
}

const std::string report_heading =
    "\n NEWTON ERRORS\n -------------\n (The levels error of each equation component, in the units of its "
    "linearised form.)";

// "report Newton errors = ... ;" with "report Newton min_error = 0.5 ;" on Euler's method (the
// data satisfy the levels equations, one Euler step leaves errors in E_w and E_v): each flag's
// stages, in the order of the run, the components above 0.5 listed. "none" reports nothing;
// without "min_error" every component above 0 is listed.
TEST(e2e_newton_backsolve, TheNewtonReportGivesTheStagesEachFlagAsksFor) {
    struct flag_case {
        const char* flag;
        int steps, subintervals;
        std::vector<std::string> stages;  // "start", "pass k", "subinterval k", "end"
    };
    const flag_case cases[] = {
        {"initial", 1, 1, {"start"}},
        {"final", 1, 1, {"start", "end"}},
        {"subinterval", 1, 2, {"start", "subinterval 1", "end"}},
        {"all", 2, 1, {"start", "pass 1", "pass 2", "end"}},
    };
    for (const flag_case& c : cases) {
        SCOPED_TRACE(c.flag);
        model_n m(false);
        // Subintervals extrapolate from the calculations of 1 and 2 steps.
        const std::string steps = c.subintervals > 1 ? "1 2" : std::to_string(c.steps);
        const std::string method = "method = euler ;\nsubintervals = " + std::to_string(c.subintervals) +
                                   " ;\nreport Newton errors = " + c.flag + " ;\nreport Newton min_error = 0.5 ;";
        const run_result r = m.run(method, {{"steps = 1 ;", "steps = " + steps + " ;"}});
        ASSERT_EQ(r.code, 0) << r.out;
        euler_model e;
        std::vector<std::string> want{shown(report_heading)};
        // The errors before the run and after each step (after each subinterval with subintervals).
        std::vector<std::vector<double>> after_steps{e.errors()};
        for (int k = 0; k < c.steps * c.subintervals; ++k) {
            if (c.subintervals > 1) e.extrapolated_subinterval(c.subintervals);
            else e.step(c.steps);
            after_steps.push_back(e.errors());
        }
        for (const std::string& s : c.stages) {
            if (s == "start") want.push_back(shown(stage_report("At the start of the simulation", after_steps[0], 0.5)));
            if (s.rfind("pass ", 0) == 0) {
                const int k = std::stoi(s.substr(5));
                want.push_back(shown(stage_report("Before pass " + std::to_string(k) + " of calculation 1",
                                                  after_steps[static_cast<std::size_t>(k - 1)], 0.5)));
            }
            if (s.rfind("subinterval ", 0) == 0) {
                const int k = std::stoi(s.substr(12));
                want.push_back(shown(stage_report("After subinterval " + std::to_string(k),
                                                  after_steps[static_cast<std::size_t>(k * c.steps)], 0.5)));
            }
            if (s == "end") want.push_back(shown(stage_report("After the simulation", after_steps.back(), 0.5)));
        }
        std::string whole;
        for (const std::string& part : want) whole += part + "\n";
        expect_report(r.out, whole);
        EXPECT_EQ(e2e::occurrences(r.out, "the largest levels error is"), c.stages.size()) << r.out;
    }
    {
        SCOPED_TRACE("none");
        model_n m(false);
        const run_result r = m.run("method = euler ;\nreport Newton errors = none ;");
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(r.out.find("NEWTON ERRORS"), std::string::npos) << r.out;
    }
    {
        // min_error 0 (the default): after the Euler step E_w and E_v are listed, and E_y, right
        // to rounding, as far as its rounding is not 0.
        SCOPED_TRACE("final, no min_error");
        model_n m(true);
        const run_result r = m.run("method = euler ;\nreport Newton errors = final ;");
        ASSERT_EQ(r.code, 0) << r.out;
        expect_in_order(r.out, {shown(report_heading),
                                shown("\n At the start of the simulation: the largest levels error is 0.00E+00.\n"
                                      "   No equation component has a levels error above 0.00E+00."),
                                shown("\n After the simulation: the largest levels error is 9.00E+00, in "
                                      "E_w(\"s3\").")});
        // The backsolved model's condensed system has E_y and E_w alone.
        EXPECT_NE(r.out.find(" of 6 equation components have a levels error above 0.00E+00:"), std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("E_v(\""), std::string::npos) << r.out;
    }
}

// ---- the extrapolation accuracy file ----------------------------------------------------------

// Component lines of an extrapolation accuracy file by label: the numbers after the label.
std::map<std::string, std::vector<double>> accuracy_lines(const fs::path& file) {
    std::map<std::string, std::vector<double>> lines;
    std::istringstream in(e2e::slurp(file));
    std::string l;
    bool body = false;
    while (std::getline(in, l)) {
        if (l.rfind(" Component", 0) == 0) {
            body = true;
            continue;
        }
        if (!body || l.size() < 2) continue;
        std::istringstream w(l);
        std::string label, v;
        w >> label;
        std::vector<double>& numbers = lines[label];
        while (w >> v) numbers.push_back(std::strtod(v.c_str(), nullptr));
    }
    return lines;
}

// Model S, x kept or backsolved, its Command file's method and steps replaced by `run`.
std::unique_ptr<model_dir> share_model(bool backsolved, const std::string& run) {
    auto d = std::make_unique<model_dir>(backsolved ? "bsvmod" : "shrmod", std::vector<std::string>{},
                                         backsolved ? BSVMOD_PROGRAM : SHRMOD_PROGRAM, MAKE_MODEL_INPUTS);
    EXPECT_EQ(d->writer_result.code, 0) << d->writer_result.out;
    replace_in_command_file(*d, "method = gragg ;\nsteps = 2 4 6 ;", run);
    return d;
}

// The file lists the backsolved x(c) as the endogenous components they are: the model with x
// backsolved has the lines of the model with x kept, label for label, each calculation's result,
// the extrapolated one and the figures of agreement.
TEST(e2e_newton_backsolve, TheAccuracyFileListsTheBacksolvedComponents) {
    const std::string run = "method = euler ;\nsteps = 1 2 4 ;\nextrapolation accuracy file = yes ;";
    std::map<std::string, std::vector<double>> lk, lb;
    for (const bool backsolved : {false, true}) {
        const auto d = share_model(backsolved, run);
        const run_result r = d->run_cmf();
        ASSERT_EQ(r.code, 0) << r.out;
        (backsolved ? lb : lk) = accuracy_lines(d->dir / (d->model + ".xac"));
    }
    std::vector<std::string> labels;
    for (const auto& [label, numbers] : lb) labels.push_back(label);
    EXPECT_EQ(labels, (std::vector<std::string>{"t", "x(\"c1\")", "x(\"c2\")", "x(\"c3\")", "x(\"c4\")"}));
    ASSERT_EQ(lk.size(), lb.size());
    for (const auto& [label, numbers] : lk) {
        SCOPED_TRACE(label);
        ASSERT_EQ(lb.count(label), 1u);
        const std::vector<double>& b = lb.at(label);
        ASSERT_EQ(b.size(), numbers.size());
        ASSERT_EQ(b.size(), 6u);  // three calculations, the extrapolation, CX and EX
        for (std::size_t k = 0; k < 4; ++k) EXPECT_LE(relative(b[k], numbers[k]), 1e-6) << k;
        EXPECT_EQ(b[4], numbers[4]);
        EXPECT_EQ(b[5], numbers[5]);
    }
}

// ---- subtotals ------------------------------------------------------------------------------

// Subtotals of the shocks of s and of y in the model with x backsolved: each variable's two
// subtotals, x's too, add up to its result, and each is that of the model with x kept.
TEST(e2e_newton_backsolve, SubtotalsOfAModelThatBacksolvesAddUp) {
    const std::string run = "method = euler ;\nsteps = 1 2 4 ;";
    const std::string subtotals = "shock y = 10 ;\nsubtotal s = shares ;\nsubtotal y = scale ;";
    constexpr int size = 2 * 4 + 2;  // x(COM), s(COM), y, t
    std::map<std::string, std::vector<float>> result[2];
    for (const bool backsolved : {false, true}) {
        SCOPED_TRACE(backsolved ? "x backsolved" : "x kept");
        const auto dir = share_model(backsolved, run);
        const model_dir& d = *dir;
        replace_in_command_file(d, "shock y = 10 ;", subtotals);
        const run_result r = d.run_cmf();
        ASSERT_EQ(r.code, 0) << r.out;
        for (const char* h : {"SOLN", "S001", "S002"}) {
            e2e::start_library_reader();
            std::string error;
            std::vector<float>& v = result[backsolved ? 1 : 0][h];
            EXPECT_TRUE(model_inputs::read_result((d.dir / (d.model + ".sl4")).string(), h, size, 1, v, error))
                << h << " " << error;
            ASSERT_EQ(v.size(), static_cast<std::size_t>(size)) << h;
        }
        const auto& m = result[backsolved ? 1 : 0];
        for (int j = 0; j < size; ++j)
            EXPECT_LE(relative(m.at("S001")[j] + m.at("S002")[j], m.at("SOLN")[j]), 1e-5) << "component " << j + 1;
    }
    for (const char* h : {"SOLN", "S001", "S002"})
        for (int j = 0; j < size; ++j)
            EXPECT_LE(relative(result[1][h][j], result[0][h][j]), 1e-5) << h << " component " << j + 1;
}

// ---- the closure ----------------------------------------------------------------------------

// A closure, shock or subtotal statement that names the backsolved x stops the run, saying that
// x is backsolved and stays endogenous; the run's input files stay as they were.
TEST(e2e_newton_backsolve, StatementsNamingABacksolvedVariableAreRefused) {
    struct refusal {
        std::pair<std::string, std::string> change;
        std::string keyword;
    };
    const refusal cases[] = {
        {{"exogenous s y ;", "exogenous s x ;"}, "exogenous"},
        {{"exogenous s y ;", "exogenous s y ;\nshock x(\"c2\") = 10 ;"}, "shock"},
        {{"exogenous s y ;\nrest endogenous ;", "endogenous x t ;\nrest exogenous ;"}, "endogenous"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.change.second);
        const auto dir = share_model(true, "method = johansen ;");
        const model_dir& d = *dir;
        replace_in_command_file(d, c.change.first, c.change.second);
        const std::string cmf = e2e::slurp(d.dir / "bsvmod.cmf"), data = e2e::slurp(d.dir / "bsvmod-in.har");
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, 1) << r.out;
        expect_in_order(r.out, {shown("\n %% Variable 'x' is backsolved: its values come from its own equation after "
                                      "each\n   step, so it must stay endogenous and no \"" +
                                      c.keyword + "\" statement may name it."),
                                "\n (E-Backsolved variable must stay endogenous)\n"});
        EXPECT_EQ(r.out.find("is not one of the variables"), std::string::npos) << r.out;
        EXPECT_EQ(e2e::slurp(d.dir / "bsvmod.cmf"), cmf);
        EXPECT_EQ(e2e::slurp(d.dir / "bsvmod-in.har"), data);
        EXPECT_FALSE(fs::exists(d.dir / "bsvmod.sl4"));
    }
}

// "endogenous $del_Newton ;" is said to be overridden: the Newton variable stays exogenous, the
// run counts the warning and gives the answer it gives without the statement.
TEST(e2e_newton_backsolve, AStatementMakingTheNewtonVariableEndogenousIsSaid) {
    const n_outcome plain = run_n(true, "method = newton ;");
    const n_outcome said = run_n(true, "method = newton ;", {{"exogenous x1 x2 ;\nrest endogenous ;",
                                                              "endogenous y w $del_Newton ;\nrest exogenous ;"}});
    ASSERT_EQ(plain.r.code, 0) << plain.r.out;
    ASSERT_EQ(said.r.code, 0) << said.r.out;
    expect_in_order(said.r.out, {shown("\n %%WARNING. The Newton variable \"$del_Newton\" is exogenous in every "
                                       "closure:\n   the \"endogenous\" statement naming it does not make it "
                                       "endogenous.")});
    EXPECT_EQ(plain.r.out.find("%%WARNING. The Newton variable"), std::string::npos);
    EXPECT_EQ(said.r.out.find("(The program has completed without warnings.)"), std::string::npos) << said.r.out;
    ASSERT_EQ(plain.soln.size(), said.soln.size());
    for (std::size_t j = 0; j < plain.soln.size(); ++j) EXPECT_EQ(plain.soln[j], said.soln[j]) << j + 1;
}

}  // namespace
