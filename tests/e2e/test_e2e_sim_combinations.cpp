// Newton's method, backsolved variables and levels results together with the settings a modeller
// combines them with, through whole runs of the model programs. Model N (levels Y = X1 + X2 and
// W W = X1 X2, X1 and X2 shocked by 10 and 20 per cent) has a closed form: X1' = 1.1 X1,
// X2' = 1.2 X2, Y' = X1' + X2', W' = W sqrt(1.32), which every Newton run must reach, its levels
// results and updated data included. Where no closed form is at hand, two runs that must agree
// are compared: model S with x backsolved against model S with x kept, a run with servants
// against the same run without. A combination the system does not do stops with its text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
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
using e2e::replace_in_command_file;
using e2e::run_result;
using e2e::shown;

// ---- model N by Newton's method ------------------------------------------------------------

constexpr int n = 3;                 // sectors of model N
constexpr int newton_results = 13;   // x1, x2, y, w over S, then $del_Newton
constexpr int newton_levels = 4 * n;  // the levels of x1, x2, y and w
const std::string newton_run = "method = newton ;\nsteps = 1 ;";

std::vector<float> reals(const model_dir& d, const std::string& file, std::string_view h, int rows) {
    e2e::start_library_reader();
    std::vector<float> v;
    std::string error;
    EXPECT_TRUE(model_inputs::read_result((d.dir / file).string(), h, rows, 1, v, error)) << file << " " << error;
    v.resize(static_cast<std::size_t>(rows));
    return v;
}

// The levels of model N in sector s (1 to n): its data before the simulation (X1 = s, X2 = 4 s,
// Y = 5 s, W = 2 s), or the closed form after it, in the order of the levels records.
std::vector<double> newton_levels_of(bool after) {
    std::vector<double> v(newton_levels);
    for (int i = 0; i < n; ++i) {
        const double s = i + 1.0;
        v[static_cast<std::size_t>(i)] = after ? 1.1 * s : s;
        v[static_cast<std::size_t>(n + i)] = after ? 4.8 * s : 4.0 * s;
        v[static_cast<std::size_t>(2 * n + i)] = after ? 5.9 * s : 5.0 * s;
        v[static_cast<std::size_t>(3 * n + i)] = after ? 2.0 * s * std::sqrt(1.32) : 2.0 * s;
    }
    return v;
}

void expect_near_relative(const std::vector<float>& got, const std::vector<double>& want, double tol,
                          const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t j = 0; j < got.size(); ++j)
        EXPECT_LE(std::fabs(got[j] - want[j]), tol * std::max(1.0, std::fabs(want[j])))
            << what << " value " << j + 1 << ": " << got[j] << " against " << want[j];
}

// The Solution file `sol` of model N holds the closed form: the shocks, y = 18 and
// w = 100 (sqrt(1.32) - 1) per cent, the Newton variable 0; with `levels`, its levels records are
// the data and the closed form.
void expect_newton_answer(const model_dir& d, const std::string& sol, bool levels) {
    std::vector<double> want;
    for (const double v : {10.0, 20.0, 18.0, 100.0 * (std::sqrt(1.32) - 1.0)})
        want.insert(want.end(), n, v);
    want.push_back(0.0);
    expect_near_relative(reals(d, sol, "SOLN", newton_results), want, 1e-5, "SOLN");
    if (!levels) return;
    const std::vector<double> pre = newton_levels_of(false), post = newton_levels_of(true);
    std::vector<double> change(pre.size());
    for (std::size_t j = 0; j < pre.size(); ++j) change[j] = post[j] - pre[j];
    expect_near_relative(reals(d, sol, "PRLV", newton_levels), pre, 1e-6, "PRLV");
    expect_near_relative(reals(d, sol, "PSLV", newton_levels), post, 1e-5, "PSLV");
    expect_near_relative(reals(d, sol, "CHLV", newton_levels), change, 1e-5, "CHLV");
}

// The updated data of model N are the closed form.
void expect_newton_updated_data(const model_dir& d) {
    std::vector<float> got;
    for (const std::string_view h : {mi::nwt_x1_header, mi::nwt_x2_header, mi::nwt_y_header, mi::nwt_w_header}) {
        const std::vector<float> v = reals(d, "nwtmod-up.har", h, n);
        got.insert(got.end(), v.begin(), v.end());
    }
    expect_near_relative(got, newton_levels_of(true), 1e-5, "updated data");
}

std::string repeated(const std::string& answer, int times) {
    std::string s;
    for (int k = 0; k < times; ++k) s += answer;
    return s;
}

run_result run_typed(const model_dir& d, const std::string& typed) {
    vt_test::run_options o;
    o.timeout_s = 60;
    o.typed = typed;
    return vt_test::run_program((d.dir / d.model).string(), d.dir, {"-cmf", d.model + ".cmf"}, o);
}

// Newton corrections with extrapolation, subintervals, servants, no final updates and a restart
// from an earlier run's Equations, SLC and LU files: each reaches the closed form. Under the NWT
// option the corrections are answered at the terminal ("u" and a count for every Euler step).
TEST(e2e_sim_combinations, NewtonsMethodWithTheRunSettingsReachesTheLevelsAnswer) {
    struct newton_case {
        std::string run;    // in place of the Command file's "method = newton ;\nsteps = 1 ;"
        std::string typed;  // answers at the terminal
        std::vector<std::string> says;
        bool updates = true;                                   // an updated data file is written
        std::vector<std::pair<std::string, std::string>> rerun;  // a second run, its Command file changed so
    };
    const newton_case cases[] = {
        // Three calculations of 1, 2 and 4 Euler steps, one correction after each step, extrapolated.
        {"NWT = yes ;\nmethod = euler ;\nsteps = 1 2 4 ;", repeated("u\n1\n", 7), {}, true, {}},
        // Two subintervals of calculations of 1 and 2 Euler steps, two corrections after each step.
        {"NWT = yes ;\nmethod = euler ;\nsteps = 1 2 ;\nsubintervals = 2 ;", repeated("u\n2\n", 6), {}, true, {}},
        // One calculation: the servants are not needed.
        {newton_run + "\nservants = 1 ;",
         "",
         {shown("\n %% INFORMATION. Ignoring servants statement in Command file since only doing 1 multi-step "
                "calculation.\n   [Will not be a master.]")},
         true,
         {}},
        // No final updates: the results and levels results all the same, no updated data.
        {newton_run + "\nNUD = yes ;", "", {}, false, {}},
        // From the Equations, SLC and LU files of a Newton run: the corrections rebuild the
        // equations at each step's levels; no levels results, and the run says why.
        {newton_run + "\nequations file = neq ;\nsave LU file nlu ;",
         "",
         {shown("\n Levels results will not be available since are\n starting from existing Equations and BCV "
                "files.")},
         true,
         {{"equations file = neq ;\nsave LU file nlu ;", "use equations file neq ;\nuse slc file nwtmod ;\nuse LU "
                                                          "file nlu ;"},
          {"solution file = nwtmod ;", "solution file = second ;"}}},
    };
    for (const newton_case& c : cases) {
        SCOPED_TRACE(c.run);
        const model_dir d("nwtmod", {}, NWTMOD_PROGRAM, MAKE_MODEL_INPUTS);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        replace_in_command_file(d, newton_run, c.run);
        run_result r = run_typed(d, c.typed);
        ASSERT_EQ(r.code, 0) << r.out;
        for (const auto& [from, to] : c.rerun) replace_in_command_file(d, from, to);
        if (!c.rerun.empty()) {
            r = run_typed(d, c.typed);
            ASSERT_EQ(r.code, 0) << r.out;
        }
        expect_in_order(r.out, c.says);
        EXPECT_NE(r.out.find("(The program has completed without warnings.)"), std::string::npos) << r.out;
        const bool restart = !c.rerun.empty();
        expect_newton_answer(d, restart ? "second.sl4" : "nwtmod.sl4", !restart);
        if (restart) {
            e2e::start_library_reader();
            std::vector<float> none;
            std::string error;
            EXPECT_FALSE(model_inputs::read_result((d.dir / "second.sl4").string(), "PSLV", newton_levels, 1, none,
                                                   error));
        }
        if (c.updates)
            expect_newton_updated_data(d);
        else
            EXPECT_FALSE(fs::exists(d.dir / "nwtmod-up.har"));
    }
}

// Newton corrections under the NWT option that the run cannot give stop it at set-up, leaving
// no Solution file and no updated data: subtotals, automatic accuracy, and servants, which run
// without a terminal to answer the questions of each step.
TEST(e2e_sim_combinations, NewtonCorrectionsTheRunCannotGiveStopIt) {
    struct refused {
        std::string run;
        int code;
        std::vector<std::string> says;
    };
    const refused cases[] = {
        {"NWT = yes ;\nmethod = euler ;\nsteps = 1 ;\nsubtotal x1 = first input ;",
         1,
         {shown("\n %% Subtotals cannot be worked out with Newton's method."),
          "\n (E-Subtotals and Newton's method not compatible)\n"}},
        {"NWT = yes ;\nmethod = euler ;\nsteps = 1 2 4 ;\nautomatic accuracy = yes ;",
         1,
         {shown("\n %% Automatic accuracy cannot be used with Newton's method."), "E-Aut acc and Newton incompatible"}},
        {"NWT = yes ;\nmethod = euler ;\nsteps = 1 2 4 ;\nservants = 1 ;",
         1,
         {shown("\n %% This program does not do servants in a run that asks at the terminal, step by step, "
                "about Newton corrections (NWT)."),
          "\n (E-Servants with NWT not supported here)\n"}},
    };
    for (const refused& c : cases) {
        SCOPED_TRACE(c.run);
        const model_dir d("nwtmod", {}, NWTMOD_PROGRAM, MAKE_MODEL_INPUTS);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        replace_in_command_file(d, newton_run, c.run);
        const std::set<std::string> before = e2e::entry_names(d.dir);
        const run_result r = run_typed(d, repeated("u\n1\n", 7));
        EXPECT_EQ(r.code, c.code) << r.out;
        expect_in_order(r.out, c.says);
        EXPECT_EQ(r.out.find("Beginning pass number"), std::string::npos) << r.out;
        EXPECT_TRUE(e2e::left_by_stop(d.dir, before, r.out).empty()) << r.out;
    }
}

// ---- two runs that must agree ----------------------------------------------------------------

struct run_of {
    const char* model;
    const char* program;
    const char* from;  // replaced in its Command file by `to`
    std::string to;
};

const char* const records[] = {"SOLN", "PRLV", "PSLV", "CHLV"};

// The results and levels records of a run of a model with levels values (the writer's variant
// "levels"): SOLN, PRLV, PSLV and CHLV, `size` reals each, end to end.
std::vector<float> results_and_levels(const run_of& a, int size, std::string& out) {
    const model_dir d(a.model, {"--variant", "levels"}, a.program, MAKE_MODEL_INPUTS);
    EXPECT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    replace_in_command_file(d, a.from, a.to);
    const run_result r = d.run_cmf();
    out = r.out;
    EXPECT_EQ(r.code, 0) << r.out;
    if (r.code != 0) return {};
    std::vector<float> all;
    for (const char* h : records) {
        const std::vector<float> v = reals(d, std::string(a.model) + ".sl4", h, size);
        all.insert(all.end(), v.begin(), v.end());
    }
    return all;
}

// Levels results of a backsolved variable, and levels results with servants and subtotals: the
// model with x backsolved gives the results and levels records of the model with x kept (x's
// levels among them, from its backsolved result), within single precision, with subintervals,
// automatic accuracy, servants and no final updates; servants and subtotals leave a run's results
// and levels records as they are without them.
TEST(e2e_sim_combinations, LevelsResultsAgreeWhateverWayTheRunIsDone) {
    struct pair_case {
        run_of one, other;
        int size;  // variables' components, each with levels
    };
    const char* gragg = "steps = 2 4 6 ;";
    const char* euler = "steps = 1 2 4 ;";
    const std::string sub2 = "\nsubintervals = 2 ;";
    const pair_case cases[] = {
        {{"shrmod", SHRMOD_PROGRAM, gragg, gragg + sub2}, {"bsvmod", BSVMOD_PROGRAM, gragg, gragg + sub2}, 10},
        {{"shrmod", SHRMOD_PROGRAM, gragg, gragg + std::string("\nautomatic accuracy = yes ;")},
         {"bsvmod", BSVMOD_PROGRAM, gragg, gragg + std::string("\nautomatic accuracy = yes ;")},
         10},
        {{"shrmod", SHRMOD_PROGRAM, gragg, gragg + sub2 + "\nservants = 2 ;"},
         {"bsvmod", BSVMOD_PROGRAM, gragg, gragg + sub2 + "\nservants = 2 ;"},
         10},
        {{"shrmod", SHRMOD_PROGRAM, gragg, gragg + std::string("\nNUD = yes ;")},
         {"bsvmod", BSVMOD_PROGRAM, gragg, gragg + std::string("\nNUD = yes ;")},
         10},
        {{"bsvmod", BSVMOD_PROGRAM, gragg, gragg + sub2}, {"bsvmod", BSVMOD_PROGRAM, gragg, gragg + sub2 + "\nservants = 2 ;"},
         10},
        {{"pctmod", PCTMOD_PROGRAM, euler, euler + sub2}, {"pctmod", PCTMOD_PROGRAM, euler, euler + sub2 + "\nservants = 2 ;"},
         9},
        {{"pctmod", PCTMOD_PROGRAM, euler, euler}, {"pctmod", PCTMOD_PROGRAM, euler, euler + std::string("\nsubtotal x1 = first ;")},
         9},
    };
    for (const pair_case& c : cases) {
        SCOPED_TRACE(std::string(c.one.model) + ": " + c.one.to + " / " + c.other.model + ": " + c.other.to);
        std::string out_one, out_other;
        const std::vector<float> one = results_and_levels(c.one, c.size, out_one);
        const std::vector<float> other = results_and_levels(c.other, c.size, out_other);
        ASSERT_EQ(one.size(), static_cast<std::size_t>(4 * c.size));
        ASSERT_EQ(other.size(), one.size());
        for (std::size_t j = 0; j < one.size(); ++j)
            EXPECT_NEAR(other[j], one[j], 4e-7 * std::max(1.0f, std::fabs(one[j])))
                << records[j / static_cast<std::size_t>(c.size)] << " value " << j % static_cast<std::size_t>(c.size) + 1;
        EXPECT_EQ(out_other.find("CONVERGENCE WARNINGS"), std::string::npos) << out_other;
    }
}

// A restart from the Equations and SLC files of an earlier run over several subintervals (or
// with automatic accuracy): only the first step of the first subinterval takes its equations
// from the file, every later one works them out from the values it starts from, so the restart
// gives the earlier run's results and updated data (model S with x kept and with x backsolved,
// model P).
TEST(e2e_sim_combinations, RestartOverSeveralSubintervalsGivesTheEarlierRunsResults) {
    struct restart_case {
        const char* model;
        const char* program;
        const char* steps;
        std::string more;
        int size;                               // components of the results
        std::vector<std::string_view> updated;  // headers of the updated data
        int rows;                               // reals of each
    };
    const std::vector<std::string_view> share{mi::shr_x_header, mi::shr_s_header};
    const restart_case cases[] = {
        {"pctmod", PCTMOD_PROGRAM, "steps = 1 2 4 ;", "subintervals = 2 ;", 9,
         {mi::pct_x1_header, mi::pct_x2_header, mi::pct_y_header},
         3},
        {"shrmod", SHRMOD_PROGRAM, "steps = 2 4 6 ;", "subintervals = 2 ;", 10, share, 4},
        {"bsvmod", BSVMOD_PROGRAM, "steps = 2 4 6 ;", "subintervals = 2 ;", 10, share, 4},
        {"shrmod", SHRMOD_PROGRAM, "steps = 2 4 6 ;", "automatic accuracy = yes ;", 10, share, 4},
    };
    for (const restart_case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + ": " + c.more);
        const std::string m(c.model);
        const model_dir d(m, {}, c.program, MAKE_MODEL_INPUTS);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        replace_in_command_file(d, c.steps, std::string(c.steps) + "\n" + c.more + "\nequations file = req ;");
        const run_result first = d.run_cmf();
        ASSERT_EQ(first.code, 0) << first.out;
        const auto data = [&](const std::string& solution) {
            std::vector<float> all = reals(d, solution, "SOLN", c.size);
            for (const std::string_view h : c.updated) {
                const std::vector<float> v = reals(d, m + "-up.har", h, c.rows);
                all.insert(all.end(), v.begin(), v.end());
            }
            return all;
        };
        const std::vector<float> earlier = data(m + ".sl4");
        replace_in_command_file(d, "equations file = req ;", "use equations file req ;\nuse slc file " + m + " ;");
        replace_in_command_file(d, "solution file = " + m + " ;", "solution file = second ;");
        const run_result restart = d.run_cmf();
        ASSERT_EQ(restart.code, 0) << restart.out;
        const std::vector<float> again = data("second.sl4");
        ASSERT_EQ(again.size(), earlier.size());
        for (std::size_t j = 0; j < again.size(); ++j)
            EXPECT_NEAR(again[j], earlier[j], 4e-7 * std::max(1.0f, std::fabs(earlier[j]))) << "value " << j + 1;
    }
}

}  // namespace
