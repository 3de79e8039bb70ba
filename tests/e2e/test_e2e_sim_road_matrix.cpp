// Settings of a simulation taken two and three at a time, through whole runs of the model
// programs: servants with a backsolved variable, shocks and closures named by component lists,
// subtotals, automatic accuracy, subintervals, the accuracy file, a new LU file and the Newton
// report. Each run is checked against the run without the setting that must not change its
// answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e/e2e_harness.hpp"
#include "e2e/pctmod_files.hpp"
#include "programs/model_identity.hpp"
#include "tools/model_inputs/equation_models.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

namespace fs = std::filesystem;
namespace mi = model_identity;
using e2e::model_dir;
using e2e::replace_in_command_file;
using e2e::run_result;
using e2e::shown;
using changes = std::vector<std::pair<std::string, std::string>>;

constexpr int s_size = 10;  // model S: x and s over 4 commodities, y, t
constexpr int n_size = 16;  // model N: x1, x2, y, w, v over 3 sectors, $del_Newton

// A model's run with some changes to its Command file: what it said, its result records (SOLN,
// then each subtotal) and its updated data, end to end.
struct outcome {
    run_result r;
    std::vector<float> results, updated;
    std::string accuracy_file;
};

enum class model { s_backsolved, n_backsolved };

outcome run(model m, const changes& change, int subtotals = 0) {
    const bool s = m == model::s_backsolved;
    const model_dir d(s ? "bsvmod" : "nwtmod", s ? std::vector<std::string>{} : std::vector<std::string>{"--variant", "backsolved-v"},
                      s ? BSVMOD_PROGRAM : NWTMOD_BACKSOLVES_V, MAKE_MODEL_INPUTS);
    EXPECT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    for (const auto& [from, to] : change) replace_in_command_file(d, from, to);
    outcome o;
    o.r = d.run_cmf();
    if (o.r.code != 0) return o;
    const int size = s ? s_size : n_size;
    std::vector<std::string> records{"SOLN"};
    for (int k = 1; k <= subtotals; ++k) records.push_back("S00" + std::to_string(k));
    for (const std::string& h : records) {
        e2e::start_library_reader();
        std::vector<float> v;
        std::string error;
        EXPECT_TRUE(model_inputs::read_result((d.dir / (d.model + ".sl4")).string(), h, size, 1, v, error))
            << h << " " << error;
        o.results.insert(o.results.end(), v.begin(), v.end());
    }
    const std::vector<std::string_view> up =
        s ? std::vector<std::string_view>{mi::shr_x_header, mi::shr_s_header}
          : std::vector<std::string_view>{mi::nwt_x1_header, mi::nwt_x2_header, mi::nwt_y_header, mi::nwt_w_header,
                                          model_inputs::newton_v_header};
    for (const std::string_view h : up) {
        const std::vector<float> v = e2e::header(d, d.model + "-up.har", h, s ? 4 : 3);
        o.updated.insert(o.updated.end(), v.begin(), v.end());
    }
    if (fs::exists(d.dir / (d.model + ".xac"))) {
        // Its lines after the heading: the heading names the time the file was made.
        const std::string text = e2e::slurp(d.dir / (d.model + ".xac"));
        const std::size_t body = text.find(" Component");
        o.accuracy_file = body == std::string::npos ? text : text.substr(body);
    }
    if (fs::exists(d.dir / "blu.lu4")) o.accuracy_file += "\n[LU file written]";
    return o;
}

// Lines of a run's output from `from` up to `to`, for texts that must agree between two runs.
std::string lines_between(const std::string& out, std::string_view from, std::string_view to) {
    const std::size_t a = out.find(from);
    if (a == std::string::npos) return {};
    const std::size_t b = out.find(to, a);
    return out.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

// The combinations and the run each must equal: with servants the same numbers bit for bit
// (each calculation is the same whoever does it); automatic accuracy, with and without servants,
// redoes the same subintervals.
TEST(e2e_sim_road_matrix, CombinationsGiveTheAnswerOfTheRunWithoutTheSetting) {
    const std::string gragg = "steps = 2 4 6 ;";
    const std::string subtotals = "shock y = 10 ;\nsubtotal s 1,2 = first two ;\nsubtotal s 3-4 y = the rest ;";
    const std::string subtotals_ranges = "shock y = 10 ;\nsubtotal s 1-2 = first two ;\nsubtotal s 3-4 y = the rest ;";
    const std::string newton_run = "method = newton ;\nsteps = 1 ;";
    struct combination {
        const char* name;
        model m;
        changes with, without;
        int subtotals;
    };
    const combination cases[] = {
        {"servants, x backsolved", model::s_backsolved, {{gragg, gragg + "\nservants = 2 ;"}}, {}, 0},
        {"servants, shock lists with commas",
         model::s_backsolved,
         {{gragg, gragg + "\nservants = 2 ;"}, {"shock s = 5 -4 10 2 ;", "shock s 1,2 = 5 -4 ;\nshock s 3, 4 = 10 2 ;"}},
         {},
         0},
        {"servants, closure lists with commas",
         model::s_backsolved,
         {{gragg, gragg + "\nservants = 1 ;"}, {"exogenous s y ;", "exogenous s 1,2 3-4 y ;"}},
         {},
         0},
        {"servants, subtotals with commas", model::s_backsolved,
         {{gragg, gragg + "\nservants = 2 ;"}, {"shock y = 10 ;", subtotals}}, {{"shock y = 10 ;", subtotals_ranges}}, 2},
        {"servants, subtotals, automatic accuracy",
         model::s_backsolved,
         {{gragg, gragg + "\nautomatic accuracy = yes ;\naccuracy figures = 6 ;\nservants = 2 ;"}, {"shock y = 10 ;", subtotals}},
         {{gragg, gragg + "\nautomatic accuracy = yes ;\naccuracy figures = 6 ;"}, {"shock y = 10 ;", subtotals}},
         2},
        {"servants, subintervals",
         model::s_backsolved,
         {{gragg, gragg + "\nsubintervals = 2 ;\nservants = 2 ;"}},
         {{gragg, gragg + "\nsubintervals = 2 ;"}},
         0},
        {"servants, accuracy file",
         model::s_backsolved,
         {{gragg, gragg + "\nextrapolation accuracy file = yes ;\nservants = 2 ;"}},
         {{gragg, gragg + "\nextrapolation accuracy file = yes ;"}},
         0},
        {"servants, new LU file, subtotals",
         model::s_backsolved,
         {{gragg, gragg + "\nequations file = beq ;\nsave LU file blu ;\nservants = 2 ;"}, {"shock y = 10 ;", subtotals}},
         {{gragg, gragg + "\nequations file = beq ;\nsave LU file blu ;"}, {"shock y = 10 ;", subtotals}},
         2},
        {"servants, Euler, levels, Newton report, v backsolved",
         model::n_backsolved,
         {{newton_run, "method = euler ;\nsteps = 1 2 4 ;\nsubintervals = 2 ;\nreport Newton errors = subinterval ;\n"
                  "servants = 2 ;"}},
         {{newton_run, "method = euler ;\nsteps = 1 2 4 ;\nsubintervals = 2 ;\nreport Newton errors = subinterval ;"}},
         0},
        {"servants, subtotals, v backsolved",
         model::n_backsolved,
         {{newton_run, "method = euler ;\nsteps = 1 2 4 ;\nservants = 2 ;"},
          {"shock x2 = 20 ;", "shock x2 = 20 ;\nsubtotal x1 = one ;\nsubtotal x2 = two ;"}},
         {{newton_run, "method = euler ;\nsteps = 1 2 4 ;"},
          {"shock x2 = 20 ;", "shock x2 = 20 ;\nsubtotal x1 = one ;\nsubtotal x2 = two ;"}},
         2},
    };
    for (const combination& c : cases) {
        SCOPED_TRACE(c.name);
        const outcome with = run(c.m, c.with, c.subtotals), without = run(c.m, c.without, c.subtotals);
        ASSERT_EQ(with.r.code, 0) << with.r.out;
        ASSERT_EQ(without.r.code, 0) << without.r.out;
        EXPECT_NE(with.r.out.find("(The program has completed without warnings.)"), std::string::npos) << with.r.out;
        EXPECT_EQ(with.r.out.find("internal program error"), std::string::npos) << with.r.out;
        const std::size_t size = static_cast<std::size_t>((c.m == model::s_backsolved ? s_size : n_size) * (1 + c.subtotals));
        ASSERT_EQ(with.results.size(), size);
        EXPECT_TRUE(model_inputs::same_bits(with.results, without.results));
        EXPECT_TRUE(model_inputs::same_bits(with.updated, without.updated));
        EXPECT_EQ(with.accuracy_file, without.accuracy_file);
        EXPECT_EQ(lines_between(with.r.out, " NEWTON ERRORS", "Maximum residual ratio"),
                  lines_between(without.r.out, " NEWTON ERRORS", "Maximum residual ratio"));
    }
}

// Subtotals cannot be had with Newton's method nor from an Equations file that is reused: the
// Command file asks for what cannot be done, and the run stops as at a user error, saying why,
// with no Solution file, not as at a fault of the program.
TEST(e2e_sim_road_matrix, SubtotalsThatCannotBeHadAreAUserError) {
    {
        SCOPED_TRACE("Newton's method, v backsolved");
        const outcome o = run(model::n_backsolved, {{"shock x2 = 20 ;", "shock x2 = 20 ;\nsubtotal x1 = one ;"}});
        EXPECT_EQ(o.r.code, 1) << o.r.out;
        e2e::expect_in_order(o.r.out, {shown("\n %% Subtotals cannot be worked out with Newton's method."),
                                       "\n (ERROR RETURN FROM ROUTINE:KXPROG)\n (E-Subtotals and Newton's method not "
                                       "compatible)\n"});
        EXPECT_EQ(o.r.out.find("internal program error"), std::string::npos) << o.r.out;
    }
    SCOPED_TRACE("reused Equations file, x backsolved");
    const model_dir d("bsvmod", {}, BSVMOD_PROGRAM, MAKE_MODEL_INPUTS);
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    replace_in_command_file(d, "steps = 2 4 6 ;", "steps = 2 4 6 ;\nequations file = beq ;");
    ASSERT_EQ(d.run_cmf().code, 0);
    replace_in_command_file(d, "equations file = beq ;",
                            "use equations file beq ;\nuse slc file bsvmod ;\nsubtotal s = shares ;");
    replace_in_command_file(d, "solution file = bsvmod ;", "solution file = second ;");
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 1) << r.out;
    e2e::expect_in_order(r.out, {shown("\n %% Subtotals need the equations of every step: they cannot be worked out "
                                       "from an\n   Equations file that is reused (\"use equations file\")."),
                                 "\n (ERROR RETURN FROM ROUTINE:KXPROG)\n (E-Subtotals and reusing old Eq file not "
                                 "compatible)\n"});
    EXPECT_EQ(r.out.find("internal program error"), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(d.dir / "second.sl4")) << r.out;
}

// "report Newton errors = all ;" with servants: the master lists the passes it did and says
// which calculations the servants did, whose passes it cannot list; its stages are those of the
// run without servants that are its own.
TEST(e2e_sim_road_matrix, TheNewtonReportOfAllPassesSaysWhatServantsDid) {
    const std::string method = "method = euler ;\nsteps = 1 2 4 ;\nreport Newton errors = all ;";
    const outcome with = run(model::n_backsolved, {{"method = newton ;\nsteps = 1 ;", method + "\nservants = 2 ;"}});
    const outcome without = run(model::n_backsolved, {{"method = newton ;\nsteps = 1 ;", method}});
    ASSERT_EQ(with.r.code, 0) << with.r.out;
    ASSERT_EQ(without.r.code, 0) << without.r.out;
    const std::string note = " (Servants did calculations 2 and 3: the levels errors before their passes are not listed.)";
    e2e::expect_in_order(with.r.out,
                         {" NEWTON ERRORS", note, " At the start of the simulation", " Before pass 1 of calculation 1",
                          " After the simulation"});
    EXPECT_EQ(with.r.out.find("of calculation 2"), std::string::npos) << with.r.out;
    EXPECT_EQ(without.r.out.find(note), std::string::npos) << without.r.out;
    EXPECT_NE(without.r.out.find(" Before pass 4 of calculation 3"), std::string::npos) << without.r.out;
    EXPECT_EQ(lines_between(with.r.out, " After the simulation", "Maximum residual ratio"),
              lines_between(without.r.out, " After the simulation", "Maximum residual ratio"));
    EXPECT_TRUE(model_inputs::same_bits(with.results, without.results));
}

// The Newton variable takes its shock from the program, on each Newton correction: a shock
// statement naming it, with Newton's method or without, stops the run before the simulation,
// saying so, instead of running to the end and failing the check of shocks and results.
TEST(e2e_sim_road_matrix, AShockToTheNewtonVariableIsRefused) {
    for (const char* method : {"method = newton ;", "method = euler ;"}) {
        SCOPED_TRACE(method);
        const model_dir d("nwtmod", {"--variant", "backsolved-v"}, NWTMOD_BACKSOLVES_V, MAKE_MODEL_INPUTS);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        replace_in_command_file(d, "method = newton ;", method);
        replace_in_command_file(d, "shock x2 = 20 ;", "shock x2 = 20 ;\nshock $del_Newton = 1 ;");
        const std::set<std::string> before = e2e::entry_names(d.dir);
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, 1) << r.out;
        e2e::expect_in_order(r.out, {shown("\n %% The Newton variable \"$del_Newton\" is shocked by the program "
                                           "itself, on each Newton\n   correction: no \"shock\" statement may name "
                                           "it."),
                                     "\n (E-Newton variable shocked)\n"});
        EXPECT_EQ(r.out.find("Newton correction vector"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("solution obtained"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("internal program error"), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(d.dir / "nwtmod.sl4")) << r.out;
        EXPECT_TRUE(e2e::left_by_stop(d.dir, before, r.out).empty()) << r.out;
    }
}

}  // namespace
