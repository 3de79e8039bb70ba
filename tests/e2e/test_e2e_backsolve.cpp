// Model S with x backsolved (bsvmod: the condensed system is the summed row alone, x(c) = s(c) + y
// backsolved after each step) beside model S with x kept (shrmod): the same results for every
// variable, x included, and the same updated data, by Johansen's method, by Euler's and Gragg's
// with extrapolation, with automatic accuracy, with servants and from an earlier run's Equations
// and SLC files; the convergence warnings of the backsolved x in a run of several subintervals.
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

namespace mi = model_identity;
using e2e::model_dir;
using e2e::run_result;

constexpr int n = 4;
constexpr int sol_size = 2 * n + 2;  // x(COM), s(COM), y, t: every variable of the model

// One run of one of the two programs (in the test's scratch directory, which each run makes
// afresh): its Command file's method and steps replaced by `run`, the output, the exit code and
// what the run wrote.
struct outcome {
    run_result r;
    std::vector<std::vector<float>> solutions;  // the headers asked for, in their order
    std::vector<float> updated;                 // the updated levels X, S, Y, T end to end
};

outcome run_model(const std::string& model, const std::string& program, const std::string& run,
                  const std::vector<const char*>& headers,
                  const std::pair<std::string, std::string>& change = {"exogenous s y ;", "exogenous s y ;"},
                  const std::vector<std::pair<std::string, std::string>>& rerun = {}) {
    outcome o;
    const model_dir d(model, {}, program, MAKE_MODEL_INPUTS);
    EXPECT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    std::string text = e2e::slurp(d.dir / (model + ".cmf"));
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"method = gragg ;\nsteps = 2 4 6 ;", run},
                                   change}) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << text;
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    std::ofstream(d.dir / (model + ".cmf"), std::ios::trunc) << text;
    o.r = d.run_cmf();
    // A second run from what the first left, its Command file changed again; its Solution file
    // is second.sl4.
    if (o.r.code == 0 && !rerun.empty()) {
        for (const auto& [from, to] : rerun) {
            const std::size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << text;
            if (at != std::string::npos) text.replace(at, from.size(), to);
        }
        std::ofstream(d.dir / (model + ".cmf"), std::ios::trunc) << text;
        o.r = d.run_cmf();
    }
    if (o.r.code != 0) return o;
    const std::string sl4 = (d.dir / ((rerun.empty() ? model : std::string("second")) + ".sl4")).string();
    std::string error;
    for (const char* h : headers) {
        e2e::start_library_reader();
        std::vector<float> sol;
        EXPECT_TRUE(model_inputs::read_result(sl4, h, sol_size, 1, sol, error)) << model << " " << h << " " << error;
        o.solutions.push_back(sol);
    }
    for (const auto& [h, rows] : {std::pair{mi::shr_x_header, n}, std::pair{mi::shr_s_header, n},
                                  std::pair{mi::shr_y_header, 1}, std::pair{mi::shr_t_header, 1}}) {
        const std::vector<float> v = e2e::header(d, model + "-up.har", h, rows);
        o.updated.insert(o.updated.end(), v.begin(), v.end());
    }
    return o;
}

// Equal within single precision: a few roundings of the larger value apart.
void expect_same(const std::vector<float>& kept, const std::vector<float>& backsolved, const char* what) {
    ASSERT_EQ(kept.size(), backsolved.size()) << what;
    for (std::size_t j = 0; j < kept.size(); ++j)
        EXPECT_NEAR(backsolved[j], kept[j], 4e-7 * std::max(1.0f, std::fabs(kept[j]))) << what << " value " << j + 1;
}

const std::string warning_heading =
    "\n  CONVERGENCE WARNINGS FOR BACKSOLVED VARIABLES\n  ---------------------------------------------\n"
    "  %%WARNING. The results of the following backsolved variables may not\n    have converged: in at least one "
    "subinterval their extrapolations agree\n    to fewer figures than the accuracy the run asks for.\n";

// The results of every calculation and of the run, x among them, and the updated data of the model with x backsolved are those of the model with x kept.
TEST(e2e_backsolve, BacksolvedModelGivesTheResultsAndUpdatedDataOfTheModelWithTheVariableKept) {
    struct method_case {
        const char* run;
        std::vector<const char*> headers;
        bool rerun = false;  // a second run from the first one's Equations and SLC files
    };
    const method_case cases[] = {
        {"method = johansen ;", {"SOLN"}},
        {"method = euler ;\nsteps = 1 2 4 ;", {"SOL1", "SOL2", "SOL3", "SOLN"}},
        {"method = gragg ;\nsteps = 2 4 6 ;", {"SOL1", "SOL2", "SOL3", "SOLN"}},
        // Automatic accuracy judges t alone in the model with x backsolved, t and x in the other;
        // both agree to 5 figures in every subinterval, and x warrants no warning.
        {"method = gragg ;\nsteps = 2 4 6 ;\nautomatic accuracy = yes ;\naccuracy figures = 5 ;\n"
         "accuracy criterion = solution ;",
         {"SOLN"}},
        // Two servants take calculations 2 and 3, each with its own backsolve.
        {"method = euler ;\nsteps = 1 2 4 ;\nservants = 2 ;\nlog file = run.log ;", {"SOLN"}},
        // A run from the Equations and SLC files of an earlier one.
        {"method = euler ;\nsteps = 1 2 4 ;\nequations file = beq ;", {"SOLN"}, true},
    };
    for (const method_case& m : cases) {
        SCOPED_TRACE(m.run);
        const auto rerun = [&](const std::string& model) {
            return m.rerun ? std::vector<std::pair<std::string, std::string>>{
                                 {"equations file = beq ;", "use equations file beq ;\nuse slc file " + model + " ;"},
                                 {"solution file = " + model + " ;", "solution file = second ;"}}
                           : std::vector<std::pair<std::string, std::string>>{};
        };
        const outcome kept = run_model("shrmod", SHRMOD_PROGRAM, m.run, m.headers, {}, rerun("shrmod"));
        const outcome back = run_model("bsvmod", BSVMOD_PROGRAM, m.run, m.headers, {}, rerun("bsvmod"));
        ASSERT_EQ(kept.r.code, 0) << kept.r.out;
        ASSERT_EQ(back.r.code, 0) << back.r.out;
        ASSERT_FALSE(HasFailure());
        for (std::size_t k = 0; k < m.headers.size(); ++k)
            expect_same(kept.solutions[k], back.solutions[k], m.headers[k]);
        expect_same(kept.updated, back.updated, "updated data");
        // No convergence warnings: one subinterval without automatic accuracy, or every
        // backsolved component as accurate as the run asks.
        EXPECT_EQ(back.r.out.find("CONVERGENCE WARNINGS"), std::string::npos) << back.r.out;
    }
}

// Euler's method with 1 and 2 steps over two subintervals: the backsolved x(c), which the
// automatic accuracy never judges, agree between the two extrapolations to fewer than the run's
// 4 figures, and each of its components gets a convergence warning, counted among the run's
// warnings; the same run of the model with x kept has none to give.
TEST(e2e_backsolve, BacksolvedComponentsThatDidNotConvergeGetConvergenceWarnings) {
    const char* run = "method = euler ;\nsteps = 1 2 ;\nsubintervals = 2 ;";
    const outcome kept = run_model("shrmod", SHRMOD_PROGRAM, run, {"SOLN"});
    const outcome back = run_model("bsvmod", BSVMOD_PROGRAM, run, {"SOLN"});
    ASSERT_EQ(kept.r.code, 0) << kept.r.out;
    ASSERT_EQ(back.r.code, 0) << back.r.out;
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(kept.r.out.find("CONVERGENCE WARNINGS"), std::string::npos) << kept.r.out;
    const std::string& out = back.r.out;
    std::vector<std::string> in_order{warning_heading};
    for (int c = 1; c <= n; ++c)
        in_order.push_back("    x(\"c" + std::to_string(c) + "\"): the extrapolations differ by up to ");
    in_order.push_back("\n    [4 components. More steps, or more subintervals, may give them the accuracy asked for.]\n");
    // Counted among the run's warnings.
    in_order.push_back("(There were 4 convergence warnings.)");
    e2e::expect_in_order(out, in_order);
    EXPECT_EQ(e2e::occurrences(out, ": the extrapolations differ by up to "), 4u);
    // Each line: the largest difference in subinterval 1 or 2.
    const std::string mark = "% in subinterval ";
    for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
        const char k = out[at + mark.size()];
        EXPECT_TRUE(k == '1' || k == '2') << out.substr(at, 40);
    }
    expect_same(kept.solutions[0], back.solutions[0], "SOLN");
}

// A backsolved variable is no variable of the condensed system: a closure or a shock that names
// it is refused, the run saying that it is backsolved and stays endogenous.
TEST(e2e_backsolve, ClosureAndShocksThatABacksolvedVariableCannotTake) {
    struct refusal {
        std::pair<std::string, std::string> change;
        std::vector<std::string> says;
    };
    const std::string stays = "' is backsolved: its values come from its own equation after each\n    step, so it must "
                              "stay endogenous and no \"";
    const refusal cases[] = {
        {{"exogenous s y ;", "exogenous s x ;"},
         {"  %% Variable 'x" + stays + "exogenous\" statement may name it.\n",
          "\n (E-Backsolved variable must stay endogenous)\n"}},
        {{"shock y = 10 ;", "shock x = 10 ;"},
         {"  %% Variable 'x" + stays + "shock\" statement may name it.\n",
          "\n (E-Backsolved variable must stay endogenous)\n"}},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.change.second);
        const outcome back = run_model("bsvmod", BSVMOD_PROGRAM, "method = johansen ;", {}, c.change);
        EXPECT_EQ(back.r.code, 1) << back.r.out;
        e2e::expect_in_order(back.r.out, c.says);
    }
}

// A program whose model backsolves but that gave the template no backsolve breaks the contract of
// generated code: the first step stops as a program error, before any result is written.
TEST(e2e_backsolve, ModelWithoutItsBacksolveStops) {
    const model_dir d("bsvmod", {}, BSVMOD_NO_BACKSOLVE, MAKE_MODEL_INPUTS);
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 4) << r.out;
    e2e::expect_in_order(r.out, {"\n (E-No backsolve for the backsolved variables)\n"});
    EXPECT_FALSE(std::filesystem::exists(d.dir / "bsvmod.sl4"));
    EXPECT_FALSE(std::filesystem::exists(d.dir / "bsvmod-up.har"));
}

}  // namespace
