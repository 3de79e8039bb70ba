// show_results on the files of the example model S (examples/shrmod): its program is run on the
// example's Command file, or on one the test writes, and the printer's lines are checked against
// the model's closed form, worked out here from the example's data (X = 20 40 60 80, T = 200,
// S = X / T, Y = 200) and the shocks: X'(c) = X(c) (1 + s(c)/100) (1 + y/100), T' = SUM(c,
// X'(c)); Johansen's method gives the linear answer x(c) = s(c) + y, t = SUM(c, X(c) x(c)) / T.
// The levels results are printed from the runs of models L, P and S (x backsolved) on the
// writer's inputs of variant "levels", against the data the runs read.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "programs/model_identity.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"
#include "tools/model_inputs/model_inputs.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int commodities = 4;
constexpr std::array<double, commodities> start_x = {20.0, 40.0, 60.0, 80.0};
constexpr double start_t = 200.0;

struct shocks {
    std::array<double, commodities> s;
    double y;
};

// The percentage changes of x(COM) and t, exact (the closed form) or linear (Johansen).
struct answer {
    std::array<double, commodities> x;
    double t;
};
answer closed_form(const shocks& k) {
    answer a{};
    double total = 0.0;
    for (int c = 0; c < commodities; ++c) {
        const double g = (1.0 + k.s[c] / 100.0) * (1.0 + k.y / 100.0);
        a.x[c] = 100.0 * (g - 1.0);
        total += start_x[c] * g;
    }
    a.t = 100.0 * (total / start_t - 1.0);
    return a;
}
answer linear(const shocks& k) {
    answer a{};
    for (int c = 0; c < commodities; ++c) {
        a.x[c] = k.s[c] + k.y;
        a.t += start_x[c] / start_t * a.x[c];
    }
    return a;
}

// A run folder with the example's files and its program.
struct example_run {
    fs::path dir;
    explicit example_run() : dir(vt_test::scratch_dir("vt_show_results_")) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const char* f : {"shrmod.axs", "shrmod.axt", "shrmod.cmf", "shrmod-in.har"})
            fs::copy_file(fs::path(EXAMPLE_DIR) / f, dir / f);
        fs::copy_file(SHRMOD_PROGRAM, dir / "shrmod");
    }
    ~example_run() { fs::remove_all(dir); }
    example_run(const example_run&) = delete;
    example_run& operator=(const example_run&) = delete;

    // The program on the Command file `cmf` (the example's own unless text is given).
    vt_test::run_result solve(const std::string& text = {}) const {
        if (!text.empty()) std::ofstream(dir / "shrmod.cmf", std::ios::trunc) << text;
        vt_test::run_options o;
        o.timeout_s = 60;
        return vt_test::run_program((dir / "shrmod").string(), dir, {"-cmf", "shrmod.cmf"}, o);
    }
    vt_test::run_result show(const std::vector<std::string>& words) const {
        vt_test::run_options o;
        o.timeout_s = 60;
        return vt_test::run_program(SHOW_RESULTS, dir, words, o);
    }
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> l;
    std::istringstream in(text);
    for (std::string s; std::getline(in, s);) l.push_back(s);
    return l;
}

// The line of a component ("  x(\"c1\")   15.50000 ..."): its numbers and what follows them.
struct component_line {
    bool found = false;
    std::vector<double> numbers;
    std::string rest;
};
// The numbers and the rest of what follows a component's label on its line.
component_line numbers_after(const std::string& text) {
    component_line c;
    c.found = true;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        if (end != word.c_str() + word.size()) {
            std::getline(in, c.rest);
            c.rest = word + c.rest;
            break;
        }
        c.numbers.push_back(v);
    }
    return c;
}
component_line component(const std::string& out, const std::string& label) {
    for (const std::string& l : lines_of(out))
        if (l.rfind("  " + label + " ", 0) == 0) return numbers_after(l.substr(2 + label.size()));
    return {};
}

bool has_line(const std::string& out, const std::string& line) {
    for (const std::string& l : lines_of(out))
        if (l == line) return true;
    return false;
}

std::string element(int c) { return "(\"c" + std::to_string(c + 1) + "\")"; }

// Each component of x, s, y and t: its result within single precision of the answer (and of
// each subtotal's), the exogenous ones marked shocked with their shocks.
void expect_components(const std::string& out, const shocks& k, const answer& a,
                       const std::vector<std::pair<shocks, answer>>& subtotals = {}) {
    const auto near = [](double got, double want) { return std::fabs(got - want) <= 1e-6 * std::max(1.0, std::fabs(want)); };
    const auto check = [&](const std::string& label, double want, double shock, bool exogenous,
                           const std::vector<double>& parts) {
        SCOPED_TRACE(label);
        const component_line c = component(out, label);
        ASSERT_TRUE(c.found) << out;
        ASSERT_EQ(c.numbers.size(), 1 + parts.size()) << out;
        EXPECT_TRUE(near(c.numbers[0], want)) << c.numbers[0] << " against " << want;
        for (std::size_t p = 0; p < parts.size(); ++p)
            EXPECT_TRUE(near(c.numbers[p + 1], parts[p])) << "subtotal " << p + 1 << ": " << c.numbers[p + 1];
        EXPECT_EQ(c.rest, exogenous ? (shock != 0 ? "exogenous, shocked" : "exogenous") : "");
    };
    for (int c = 0; c < commodities; ++c) {
        std::vector<double> xs, ss;
        for (const auto& [sk, sa] : subtotals) {
            xs.push_back(sa.x[c]);
            ss.push_back(sk.s[c]);
        }
        check("x" + element(c), a.x[c], 0, false, xs);
        check("s" + element(c), k.s[c], k.s[c], true, ss);
    }
    std::vector<double> ys, ts;
    for (const auto& [sk, sa] : subtotals) {
        ys.push_back(sk.y);
        ts.push_back(sa.t);
    }
    check("y", k.y, k.y, true, ys);
    check("t", a.t, 0, false, ts);
}

const std::string variable_headings[] = {
    "x: Value of each commodity (percentage change, over COM), 4 components",
    "s: Share of each commodity (percentage change, over COM), 4 components",
    "y: Scale of the values (percentage change), 1 component",
    "t: Total value (percentage change), 1 component",
};

// The example as it stands: Gragg's method with 2, 4 and 6 steps, extrapolated, reaches the
// closed form; every variable is printed under its label, kind and set, each component named by
// its element as a Command file names it.
TEST(show_results, ExampleSolutionByVariableAndComponent) {
    const example_run r;
    const vt_test::run_result run = r.solve();
    ASSERT_EQ(run.code, 0) << run.out;
    // The example's Command file names its model.
    EXPECT_NE(run.out.find("\n  (Model is 'shrmod'.   Version number is 1.)\n"), std::string::npos) << run.out;
    const vt_test::run_result shown = r.show({"solution", "shrmod.sl4"});
    ASSERT_EQ(shown.code, 0) << shown.out;
    EXPECT_TRUE(has_line(shown.out, "Solution file shrmod.sl4: 4 variables, 10 components.")) << shown.out;
    // The verbal description at the head: the Command file's two lines, then the method's and
    // the Command file's.
    const std::string description = "Solution file shrmod.sl4: 4 variables, 10 components.\n"
                                    "Verbal description:\n"
                                    "  Model S, the example: the shares shocked by 5, -4, 10 and 2 per cent and the\n"
                                    "  scale by 10 per cent.\n"
                                    "  [Solution method is gragg. Steps = 2,4,6.]\n"
                                    "  [CMF file: shrmod.cmf]\n"
                                    "Results: SOLN, the result of the simulation.\n";
    EXPECT_EQ(shown.out.rfind(description, 0), 0u) << shown.out;
    EXPECT_TRUE(has_line(shown.out, "Results: SOLN, the result of the simulation.")) << shown.out;
    for (const std::string& h : variable_headings) EXPECT_TRUE(has_line(shown.out, h)) << h << "\n" << shown.out;
    const shocks k{{5.0, -4.0, 10.0, 2.0}, 10.0};
    expect_components(shown.out, k, closed_form(k));
}

// Other shocks and methods, written by the test: the closed form again, and Johansen's linear
// answer with a column for each subtotal (the shares' part and the scale's).
TEST(show_results, ResultsAndSubtotalsOfOtherRuns) {
    const std::string data = "file INDATA = shrmod-in.har ;\nupdated file INDATA = shrmod-up.har ;\n"
                             "exogenous s y ;\nrest endogenous ;\nsolution file = shrmod ;\n"
                             "verbal description = another run ;\n";
    {
        SCOPED_TRACE("Gragg with 4, 6 and 8 steps, extrapolated");
        const shocks k{{-10.0, 0.0, 20.0, 5.0}, 3.0};
        const example_run r;
        const vt_test::run_result run =
            r.solve(data + "shock s = -10 0 20 5 ;\nshock y = 3 ;\nmethod = gragg ;\nsteps = 4 6 8 ;\n");
        ASSERT_EQ(run.code, 0) << run.out;
        const vt_test::run_result shown = r.show({"solution", "shrmod.sl4"});
        ASSERT_EQ(shown.code, 0) << shown.out;
        expect_components(shown.out, k, closed_form(k));
    }
    {
        SCOPED_TRACE("Johansen with subtotals");
        const shocks k{{1.0, 2.0, 3.0, 4.0}, -5.0};
        const shocks shares{{1.0, 2.0, 3.0, 4.0}, 0.0}, scale{{0.0, 0.0, 0.0, 0.0}, -5.0};
        const example_run r;
        const vt_test::run_result run =
            r.solve(data + "shock s = 1 2 3 4 ;\nshock y = -5 ;\nmethod = johansen ;\n"
                           "subtotal s = the shares ;\nsubtotal y = the scale ;\n");
        ASSERT_EQ(run.code, 0) << run.out;
        const vt_test::run_result shown = r.show({"solution", "shrmod.sl4"});
        ASSERT_EQ(shown.code, 0) << shown.out;
        EXPECT_TRUE(has_line(shown.out, "Results: SOLN, the result of the simulation; S001, subtotal \"the "
                                        "shares\"; S002, subtotal \"the scale\"."))
            << shown.out;
        expect_components(shown.out, k, linear(k), {{shares, linear(shares)}, {scale, linear(scale)}});
    }
}

// The library's run settings in their start state, for its reader.
void start_library_reader() {
    vtbas1_variables::reset();
    vtrun::reset();
    vtrun::apply_defaults(0);
}

// The inputs of variant "levels" of one of the writer's models, its program beside them.
struct levels_run {
    fs::path dir;
    std::string model;
    vt_test::run_result written, solved;
    levels_run(const std::string& name, const char* program) : dir(vt_test::scratch_dir("vt_show_levels_")), model(name) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        written = vt_test::run_program(MAKE_MODEL_INPUTS, dir, {model, dir.string(), "--variant", "levels"});
        fs::copy_file(program, dir / model);
        vt_test::run_options o;
        o.timeout_s = 60;
        solved = vt_test::run_program((dir / model).string(), dir, {"-cmf", model + ".cmf"}, o);
    }
    ~levels_run() { fs::remove_all(dir); }
    levels_run(const levels_run&) = delete;
    levels_run& operator=(const levels_run&) = delete;

    vt_test::run_result show(const std::vector<std::string>& words) const {
        vt_test::run_options o;
        o.timeout_s = 60;
        return vt_test::run_program(SHOW_RESULTS, dir, words, o);
    }
    // The reals of a header of one of the run's files, through the library's reader.
    std::vector<float> reals(const std::string& file, std::string_view header, int rows) const {
        start_library_reader();
        std::vector<float> v;
        std::string error;
        EXPECT_TRUE(model_inputs::read_result((dir / file).string(), header, rows, 1, v, error)) << error;
        v.resize(static_cast<std::size_t>(rows));
        return v;
    }
};

// The component lines of a variable as printed: those after its column headings, up to the
// blank line; headings gets the column headings.
std::vector<component_line> variable_lines(const std::string& out, const std::string& name, std::string& headings) {
    std::vector<component_line> got;
    const std::vector<std::string> l = lines_of(out);
    std::size_t i = 0;
    while (i < l.size() && l[i].rfind(name + ":", 0) != 0) ++i;
    if (i + 1 >= l.size()) return got;
    headings = l[i + 1];
    for (i += 2; i < l.size() && !l[i].empty(); ++i) {
        const std::size_t end = l[i].find(' ', 2);
        got.push_back(numbers_after(end == std::string::npos ? std::string() : l[i].substr(end)));
    }
    return got;
}

struct levels_variable {
    const char* name;
    int components;
    bool percent;
    std::string_view levels_header;  // the data header of its levels (empty: it has none)
};
struct levels_case {
    const char* model;
    const char* program;
    int with_levels;
    std::vector<levels_variable> variables;
};

namespace mi = model_identity;

const levels_case levels_cases[] = {
    // Johansen's method; x(EQ) moves LV by its change, f(EX) has no levels.
    {"linmod", LINMOD_PROGRAM, 1, {{"x", 40, false, mi::lin_lv_header}, {"f", 5, false, {}}}},
    // Euler's method with 1, 2 and 4 steps, extrapolated.
    {"pctmod",
     PCTMOD_PROGRAM,
     3,
     {{"x1", 3, true, mi::pct_x1_header}, {"x2", 3, true, mi::pct_x2_header}, {"y", 3, true, mi::pct_y_header}}},
    // Model S with x backsolved, Gragg's method with 2, 4 and 6 steps.
    {"bsvmod",
     BSVMOD_PROGRAM,
     4,
     {{"x", 4, true, mi::shr_x_header},
      {"s", 4, true, mi::shr_s_header},
      {"y", 1, true, mi::shr_y_header},
      {"t", 1, true, mi::shr_t_header}}},
};

const std::string result_headings = "  component                         result";
const std::string levels_headings =
    "  component                         result   levels before    levels after          change";

// Beside the result of each component of a variable with levels: its levels before the
// simulation (the data the run read), after it (the levels before moved by the result:
// compounded for a percentage change, added for a change) and the change; a variable without
// levels has the result alone.
TEST(show_results, LevelsBeforeAndAfterBesideTheResults) {
    for (const levels_case& c : levels_cases) {
        SCOPED_TRACE(c.model);
        const levels_run r(c.model, c.program);
        ASSERT_EQ(r.written.code, 0) << r.written.out;
        ASSERT_EQ(r.solved.code, 0) << r.solved.out;
        const std::string sl4 = std::string(c.model) + ".sl4";
        const vt_test::run_result shown = r.show({"solution", sl4});
        ASSERT_EQ(shown.code, 0) << shown.out;
        EXPECT_TRUE(has_line(shown.out, "Levels results of " + std::to_string(c.with_levels) + " variable" +
                                            (c.with_levels == 1 ? "" : "s") +
                                            ": the levels before (PRLV) and after (PSLV) the simulation and their "
                                            "change (CHLV)."))
            << shown.out;
        for (const levels_variable& v : c.variables) {
            SCOPED_TRACE(v.name);
            std::string headings;
            const std::vector<component_line> got = variable_lines(shown.out, v.name, headings);
            ASSERT_EQ(got.size(), static_cast<std::size_t>(v.components)) << shown.out;
            if (v.levels_header.empty()) {
                EXPECT_EQ(headings, result_headings);
                for (const component_line& l : got) EXPECT_EQ(l.numbers.size(), 1u) << shown.out;
                continue;
            }
            EXPECT_EQ(headings, levels_headings);
            const std::vector<float> data = r.reals(std::string(c.model) + "-in.har", v.levels_header, v.components);
            for (int k = 0; k < v.components; ++k) {
                SCOPED_TRACE("component " + std::to_string(k + 1));
                const component_line& l = got[static_cast<std::size_t>(k)];
                ASSERT_EQ(l.numbers.size(), 4u) << shown.out;
                const double x = l.numbers[0], before = data[static_cast<std::size_t>(k)];
                const double after = v.percent ? before * (1.0 + x / 100.0) : before + x;
                const double scale = std::max(std::fabs(before), std::fabs(after));
                EXPECT_NEAR(l.numbers[1], before, 1e-6 * std::fabs(before));
                EXPECT_NEAR(l.numbers[2], after, 2e-6 * scale);
                EXPECT_NEAR(l.numbers[3], after - before, 2e-6 * scale);
            }
        }
    }
}

// The backsolved x of model S: its levels after the simulation are the closed form's values
// X'(c) = X(c) (1 + s(c)/100) (1 + y/100), its levels before the data X.
TEST(show_results, LevelsOfABacksolvedVariable) {
    const levels_run r("bsvmod", BSVMOD_PROGRAM);
    ASSERT_EQ(r.solved.code, 0) << r.solved.out;
    const vt_test::run_result shown = r.show({"solution", "bsvmod.sl4", "x"});
    ASSERT_EQ(shown.code, 0) << shown.out;
    const shocks k{{5.0, -4.0, 10.0, 2.0}, 10.0};
    const answer a = closed_form(k);
    for (int c = 0; c < commodities; ++c) {
        SCOPED_TRACE(c + 1);
        const component_line l = component(shown.out, "x" + element(c));
        ASSERT_TRUE(l.found) << shown.out;
        ASSERT_EQ(l.numbers.size(), 4u) << shown.out;
        const double after = start_x[c] * (1.0 + a.x[c] / 100.0);
        EXPECT_NEAR(l.numbers[0], a.x[c], 1e-5 * std::fabs(a.x[c]));
        EXPECT_NEAR(l.numbers[1], start_x[c], 1e-6 * start_x[c]);
        EXPECT_NEAR(l.numbers[2], after, 1e-5 * after);
        EXPECT_NEAR(l.numbers[3], after - start_x[c], 1e-5 * after);
    }
    // A Solution file whose levels flags lack the levels they flag is refused, naming the header.
    std::string error;
    start_library_reader();
    ASSERT_TRUE(model_inputs::copy_without_header((r.dir / "bsvmod.sl4").string(), (r.dir / "damaged.sl4").string(),
                                                  "PSLV", error))
        << error;
    const vt_test::run_result damaged = r.show({"solution", "damaged.sl4"});
    EXPECT_EQ(damaged.code, 1);
    EXPECT_EQ(damaged.out, "show_results: damaged.sl4 has no header PSLV\n");
}

// Variables named on the command line are printed in that order and alone; a name the file does
// not have stops the printer naming the variables it has.
TEST(show_results, OnlyTheVariablesAsked) {
    const example_run r;
    ASSERT_EQ(r.solve().code, 0);
    const vt_test::run_result shown = r.show({"solution", "shrmod.sl4", "T", "x"});
    ASSERT_EQ(shown.code, 0) << shown.out;
    const std::size_t t_at = shown.out.find(variable_headings[3]), x_at = shown.out.find(variable_headings[0]);
    ASSERT_NE(t_at, std::string::npos) << shown.out;
    ASSERT_NE(x_at, std::string::npos) << shown.out;
    EXPECT_LT(t_at, x_at);
    EXPECT_EQ(shown.out.find("s: Share"), std::string::npos) << shown.out;
    EXPECT_FALSE(component(shown.out, "y").found) << shown.out;

    const vt_test::run_result unknown = r.show({"solution", "shrmod.sl4", "x", "z"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_EQ(unknown.out, "show_results: the Solution file shrmod.sl4 has no variable \"z\" (its variables: x s y t)\n");
}

// The example's x and t as printed without a Table file: x's 4 components by number, each of the
// closed form, and t numbered too (without the tables a single component may be a scalar or a set
// of one).
void expect_numbered(const std::string& out) {
    EXPECT_TRUE(has_line(out, "x, 4 components")) << out;
    const shocks k{{5.0, -4.0, 10.0, 2.0}, 10.0};
    const answer a = closed_form(k);
    for (int c = 0; c < commodities; ++c) {
        const component_line l = component(out, "x(" + std::to_string(c + 1) + ")");
        ASSERT_TRUE(l.found) << out;
        ASSERT_EQ(l.numbers.size(), 1u);
        EXPECT_NEAR(l.numbers[0], a.x[c], 1e-6 * std::fabs(a.x[c]));
    }
    EXPECT_TRUE(component(out, "t(1)").found) << out;
}

// The sets and kinds come from the model's Auxiliary Table file: beside the program that wrote
// the Solution file, or named by --tables; without one the components are numbered.
TEST(show_results, ComponentsByNumberWithoutTheTableFile) {
    const example_run r;
    ASSERT_EQ(r.solve().code, 0);
    fs::remove(r.dir / "shrmod.axt");
    const vt_test::run_result bare = r.show({"solution", "shrmod.sl4", "x", "t"});
    ASSERT_EQ(bare.code, 0) << bare.out;
    EXPECT_TRUE(has_line(bare.out, "No Auxiliary Table file found (--tables AXT): components are shown by number."))
        << bare.out;
    expect_numbered(bare.out);

    const std::string tables = (fs::path(EXAMPLE_DIR) / "shrmod.axt").string();
    const vt_test::run_result named = r.show({"solution", "shrmod.sl4", "--tables", tables, "x"});
    ASSERT_EQ(named.code, 0) << named.out;
    EXPECT_TRUE(has_line(named.out, "Sets and kinds of the variables from " + tables + ".")) << named.out;
    EXPECT_TRUE(has_line(named.out, variable_headings[0])) << named.out;
    EXPECT_TRUE(component(named.out, "x(\"c4\")").found) << named.out;
}

// A Table file of another model, or of the model with other sets, does not describe the Solution
// file: the printer says so and why, and shows the components by number, without the labels,
// kinds and sets it would take from it.
TEST(show_results, TableFileOfAnotherModelIsSaidNotToBelong) {
    const example_run r;
    ASSERT_EQ(r.solve().code, 0);
    struct other_case {
        std::vector<std::string> writer;  // the model input writer's words after the folder
        std::string axt;
        std::string why;
    };
    const other_case cases[] = {
        {{"shrmod", "six", "--sizes", "6,0,0"}, "six/shrmod.axt",
         "variable x has 4 components in the Solution file, 6 in the Table file, over COM of 6"},
        {{"pctmod", "pct"}, "pct/pctmod.axt", "it has no variable x"},
    };
    for (const other_case& c : cases) {
        SCOPED_TRACE(c.axt);
        const vt_test::run_result written = vt_test::run_program(MAKE_MODEL_INPUTS, r.dir, c.writer);
        ASSERT_EQ(written.code, 0) << written.out;
        const vt_test::run_result shown = r.show({"solution", "shrmod.sl4", "--tables", c.axt, "x", "t"});
        ASSERT_EQ(shown.code, 0) << shown.out;
        EXPECT_TRUE(has_line(shown.out, "The Auxiliary Table file " + c.axt + " does not belong to this Solution file (" +
                                            c.why + "): components are shown by number, without labels, kinds or sets."))
            << shown.out;
        expect_numbered(shown.out);
    }
}

// A modeller's own data for the example, as the README shows: the text data file
// examples/shrmod/shrmod-values.txt (X = 10 30 60 100, S = X / 200, Y = T = 200) made into the
// data file by the model input writer's --data-from holds those values, and the example run on
// it reaches the closed form of those data: x(c) as before, t = 100 (SUM(c, X'(c)) / 200 - 1)
// with SUM(c, X'(c)) = (10 1.05 + 30 0.96 + 60 1.1 + 100 1.02) 1.1 = 228.03.
TEST(show_results, ExampleOnAModellersOwnData) {
    const example_run r;
    const std::string values = (fs::path(EXAMPLE_DIR) / "shrmod-values.txt").string();
    const vt_test::run_result written =
        vt_test::run_program(MAKE_MODEL_INPUTS, r.dir, {"shrmod", "own", "--data-from", values});
    ASSERT_EQ(written.code, 0) << written.out;
    fs::copy_file(r.dir / "own" / "shrmod-in.har", r.dir / "shrmod-in.har", fs::copy_options::overwrite_existing);
    const vt_test::run_result data = r.show({"data", "shrmod-in.har", "XCOM", "SHAR", "YLEV", "TOTL"});
    ASSERT_EQ(data.code, 0) << data.out;
    std::vector<double> got;
    for (const std::string& l : lines_of(data.out))
        if (l.rfind("  (", 0) == 0) got.push_back(std::strtod(l.c_str() + l.find(')') + 1, nullptr));
    const std::vector<double> want{10, 30, 60, 100, 0.05, 0.15, 0.3, 0.5, 200, 200};
    ASSERT_EQ(got.size(), want.size()) << data.out;
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-7 * want[i]) << i;

    ASSERT_EQ(r.solve().code, 0);
    const vt_test::run_result shown = r.show({"solution", "shrmod.sl4", "x", "t"});
    ASSERT_EQ(shown.code, 0) << shown.out;
    const shocks k{{5.0, -4.0, 10.0, 2.0}, 10.0};
    const answer a = closed_form(k);
    for (int c = 0; c < commodities; ++c) {
        const component_line l = component(shown.out, "x" + element(c));
        ASSERT_TRUE(l.found) << shown.out;
        EXPECT_NEAR(l.numbers.at(0), a.x[c], 1e-5 * std::fabs(a.x[c]));
    }
    const component_line t = component(shown.out, "t");
    ASSERT_TRUE(t.found) << shown.out;
    EXPECT_NEAR(t.numbers.at(0), 14.015, 1e-5 * 14.015);
}

// The modeller's text data file must hold every array of the data file, each of its size: one
// that does not is refused, naming the arrays wanted, and no file is written.
TEST(show_results, OwnDataOfOtherSizesAreRefused) {
    const example_run r;
    std::ofstream(r.dir / "short.txt") << "4 real ;\n1 2 3 4\n4 real ;\n0.1 0.2 0.3 0.4\n3 real ;\n1 2 3\n";
    const vt_test::run_result written =
        vt_test::run_program(MAKE_MODEL_INPUTS, r.dir, {"shrmod", "own", "--data-from", "short.txt"});
    EXPECT_EQ(written.code, 1);
    EXPECT_NE(written.out.find(" make_model_inputs: an array of short.txt is not 1 x 1\n"
                               " make_model_inputs: --data-from wants the arrays of XCOM (4), SHAR (4), YLEV (1), "
                               "TOTL (1), in that order\n"),
              std::string::npos)
        << written.out;
    EXPECT_FALSE(fs::exists(r.dir / "own"));
}

// The updated data file: each header's name, long name, kind, size and set, and its values by
// element: X'(c), S'(c) = S(c) (1 + s(c)/100), Y' = 1.1 Y and T' of the closed form.
TEST(show_results, UpdatedDataHeadersWithTheirElements) {
    const example_run r;
    ASSERT_EQ(r.solve().code, 0);
    const vt_test::run_result shown = r.show({"data", "shrmod-up.har", "XCOM", "SHAR", "TOTL"});
    ASSERT_EQ(shown.code, 0) << shown.out;
    EXPECT_TRUE(has_line(shown.out, "File shrmod-up.har: 7 headers.")) << shown.out;
    EXPECT_TRUE(has_line(shown.out, "XCOM: Value of each commodity")) << shown.out;
    EXPECT_TRUE(has_line(shown.out, "SHAR: Share of each commodity")) << shown.out;
    EXPECT_TRUE(has_line(shown.out, "  real, 4 (COM)")) << shown.out;
    EXPECT_TRUE(has_line(shown.out, "TOTL: Total value")) << shown.out;
    EXPECT_TRUE(has_line(shown.out, "  real, 1")) << shown.out;
    EXPECT_EQ(shown.out.find("YLEV"), std::string::npos) << shown.out;
    const shocks k{{5.0, -4.0, 10.0, 2.0}, 10.0};
    // The values of XCOM come first, then those of SHAR: each labelled by its element.
    std::vector<double> got;
    for (const std::string& l : lines_of(shown.out))
        for (int c = 0; c < commodities; ++c)
            if (l.rfind("  (c" + std::to_string(c + 1) + ") ", 0) == 0) got.push_back(std::strtod(l.c_str() + 6, nullptr));
    ASSERT_EQ(got.size(), 2u * commodities) << shown.out;
    double total = 0.0;
    for (int c = 0; c < commodities; ++c) {
        const double x = start_x[c] * (1.0 + k.s[c] / 100.0) * (1.0 + k.y / 100.0);
        const double s = start_x[c] / start_t * (1.0 + k.s[c] / 100.0);
        total += x;
        EXPECT_NEAR(got[c], x, 1e-5 * x) << "XCOM c" << c + 1;
        EXPECT_NEAR(got[commodities + c], s, 1e-5 * s) << "SHAR c" << c + 1;
    }
    const component_line t = component(shown.out, "(1)");
    ASSERT_TRUE(t.found) << shown.out;
    ASSERT_EQ(t.numbers.size(), 1u);
    EXPECT_NEAR(t.numbers[0], total, 1e-5 * total);
}

// Files and words the printer cannot use: the message that says why and the exit code, never a
// crash or an internal-error banner.
TEST(show_results, RefusesWhatItCannotRead) {
    const example_run r;
    ASSERT_EQ(r.solve().code, 0);
    struct bad_case {
        std::vector<std::string> words;
        int code;
        std::string out;
    };
    const std::string usage = "usage: show_results solution FILE [--tables AXT] [VARIABLE ...]\n"
                              "       show_results data FILE [HEADER ...]\n";
    const bad_case cases[] = {
        {{}, 2, usage},
        {{"results", "shrmod.sl4"}, 2, usage},
        {{"solution"}, 2, usage},
        {{"solution", "shrmod.sl4", "--tables"}, 2, usage},
        {{"data", "none.har"}, 1, "show_results: cannot open none.har: File none.har does not exist\n"},
        {{"data", "shrmod.cmf"}, 1, "show_results: shrmod.cmf is not a header-array file\n"},
        {{"solution", "shrmod.cmf"}, 1, "show_results: shrmod.cmf is not a header-array file\n"},
        {{"solution", "shrmod-in.har"}, 1, "show_results: shrmod-in.har has no header VARS (is it a Solution file?)\n"},
        {{"data", "shrmod-up.har", "XCOM", "NONE"}, 1, "show_results: the file shrmod-up.har has no header \"NONE\"\n"},
        {{"solution", "shrmod.sl4", "--tables", "shrmod-in.har"}, 1, "show_results: shrmod-in.har has no header VCNM\n"},
    };
    for (const bad_case& b : cases) {
        std::string words;
        for (const std::string& w : b.words) words += " " + w;
        SCOPED_TRACE(words);
        const vt_test::run_result got = r.show(b.words);
        EXPECT_EQ(got.code, b.code);
        EXPECT_EQ(got.out, b.out);
    }
}

// The example's Auxiliary and data files are the ones the model input writer writes now (but for
// the time of writing, XXCD): the example keeps up with the program built from its code.
TEST(show_results, ExampleFilesAreTheWritersOwn) {
    const example_run r;
    const fs::path fresh = r.dir / "fresh";
    const vt_test::run_result written = vt_test::run_program(MAKE_MODEL_INPUTS, r.dir, {"shrmod", fresh.string()});
    ASSERT_EQ(written.code, 0) << written.out;
    std::ifstream a(fresh / "shrmod.axs", std::ios::binary), b(fs::path(EXAMPLE_DIR) / "shrmod.axs", std::ios::binary);
    EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b), {}));
    // Every header but the time of writing, as show_results prints it.
    const auto headers = [&](const fs::path& file) {
        const vt_test::run_result shown = r.show({"data", file.string()});
        EXPECT_EQ(shown.code, 0) << shown.out;
        std::string kept;
        bool skip = false;
        for (const std::string& l : lines_of(shown.out)) {
            if (l.rfind("File ", 0) == 0) continue;
            if (!l.empty() && l[0] != ' ') skip = l.rfind("XXCD:", 0) == 0;
            if (!skip) kept += l + "\n";
        }
        return kept;
    };
    for (const char* f : {"shrmod.axt", "shrmod-in.har"}) {
        SCOPED_TRACE(f);
        const std::string now = headers(fresh / f), example = headers(fs::path(EXAMPLE_DIR) / f);
        EXPECT_GT(now.size(), 500u);
        EXPECT_EQ(now, example);
    }
}

}  // namespace
