// Model L run as a whole program: a Johansen simulation of the linear system A x + G f = 0 with
// f exogenous and shocked, checked against a dense solve of the same system in double; closures
// and inputs the run refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.hpp"
#include "programs/model_identity.hpp"
#include "tools/model_inputs/model_inputs.hpp"

extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
                       const int* ldb, int* info);

namespace {

using e2e::model_dir;
using e2e::run_result;
namespace mi = model_identity;

constexpr int n = 40, nx = 5;

bool has(const run_result& r, const std::string& text) {
    return r.out.find(text) != std::string::npos;
}

model_dir linmod_inputs(const std::vector<std::string>& more = {}) {
    return model_dir("linmod", more, LINMOD_PROGRAM, MAKE_MODEL_INPUTS);
}

// The command file with some of its lines replaced.
void rewrite_command_file(const model_dir& d, const std::vector<std::pair<std::string, std::string>>& swaps) {
    std::string text = e2e::slurp(d.dir / "linmod.cmf");
    for (const auto& [from, to] : swaps) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    std::ofstream(d.dir / "linmod.cmf", std::ios::trunc) << text;
}

std::vector<float> header(const model_dir& d, const std::string& file, std::string_view h, int rows, int cols) {
    e2e::start_library_reader();
    std::vector<float> v;
    std::string error;
    EXPECT_TRUE(model_inputs::read_result((d.dir / file).string(), h, rows, cols, v, error)) << error;
    return v;
}

// x = -A^-1 G f by LAPACK in double, f(k) = k for the components first .. last of f (others 0);
// A of order size (n unless the inputs were written with other sizes).
std::vector<double> dense_answer(const model_dir& d, int first = 1, int last = nx, int size = n) {
    const int n = size;
    const std::vector<float> a = header(d, "linmod-in.har", mi::lin_a_header, n, n);
    const std::vector<float> g = header(d, "linmod-in.har", mi::lin_g_header, n, nx);
    std::vector<double> ad(a.begin(), a.end()), b(n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int k = first - 1; k < last; ++k) b[i] -= double(g[i + n * k]) * (k + 1);
    std::vector<int> ipiv(n);
    int info = 0, one = 1, nn = n;
    dgesv_(&nn, &one, ad.data(), &nn, ipiv.data(), b.data(), &nn, &info);
    EXPECT_EQ(info, 0);
    return b;
}

double relative(const std::vector<double>& x, const std::vector<double>& ref) {
    double num = 0.0, den = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        num = std::max(num, std::fabs(x[i] - ref[i]));
        den = std::max(den, std::fabs(ref[i]));
    }
    return num / den;
}

// The results of the Solution file: x then f.
std::vector<float> solution(const model_dir& d, const std::string& file, int size = n) {
    return header(d, file, "SOLN", size + nx, 1);
}

// The change of every level in the run: the updated data's LEVL less the input's (empty when the
// updated file lacks them).
std::vector<double> level_change(const model_dir& d, int size = n) {
    const std::vector<float> lv = header(d, "linmod-in.har", mi::lin_lv_header, size, 1);
    const std::vector<float> up = header(d, "linmod-up.har", mi::lin_lv_header, size, 1);
    if (up.size() != static_cast<std::size_t>(size) || lv.size() != up.size()) return {};
    std::vector<double> x(up.size());
    for (std::size_t i = 0; i < up.size(); ++i) x[i] = double(up[i]) - double(lv[i]);
    return x;
}

TEST(e2e_linmod, JohansenRunSolvesTheSystemAndUpdatesTheData) {
    const model_dir d = linmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result r = d.run_cmf();
    ASSERT_EQ(r.code, 0) << r.out;
    const std::vector<double> x = level_change(d);
    ASSERT_EQ(x.size(), static_cast<std::size_t>(n));
    EXPECT_LT(relative(x, dense_answer(d)), 1e-5) << r.out;
    // The other headers go to the updated file unchanged.
    EXPECT_EQ(header(d, "linmod-up.har", mi::lin_a_header, n, n), header(d, "linmod-in.har", mi::lin_a_header, n, n));
    EXPECT_FALSE(std::filesystem::exists(d.dir / "linmod-up.har.vt-partial"));
    // The updated header carries the set and elements of its coefficient, LV(EQ).
    {
        e2e::start_library_reader();
        std::vector<std::string> sets, elements;
        std::string error;
        ASSERT_TRUE(model_inputs::read_sets((d.dir / "linmod-up.har").string(), mi::lin_lv_header, sets, elements, error))
            << error;
        EXPECT_EQ(sets, std::vector<std::string>{"EQ"});
        ASSERT_EQ(elements.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(elements.front(), "e1");
        EXPECT_EQ(elements.back(), "e40");
    }
    // The Solution file: the result of every component, the shocks and the records its readers
    // take (model, variables, sets).
    const std::vector<float> sol = solution(d, "linmod.sl4");
    ASSERT_EQ(sol.size(), static_cast<std::size_t>(n + nx));
    EXPECT_LT(relative(std::vector<double>(sol.begin(), sol.begin() + n), dense_answer(d)), 1e-5);
    for (int k = 0; k < nx; ++k) EXPECT_EQ(sol[n + k], float(k + 1));
    const std::string sl4 = e2e::slurp(d.dir / "linmod.sl4");
    for (const char* h : {"MODL", "VARS", "VNCP", "ENDO", "SHCK", "ELST", "ELAD", "STEL"})
        EXPECT_NE(sl4.find(h), std::string::npos) << h;
    // The end-of-run reports of a simulation: the nonzero sizes it needed, the memory and the
    // largest residual ratio.
    for (const char* t : {" (Minimum values for successful completion seem to be:",
                          " [The likely maximum memory used in this run has ",
                          " Maximum residual ratio across whole simulation is "})
        EXPECT_TRUE(has(r, t)) << t << "\n" << r.out;
}

// A linear model with constant coefficients is solved exactly by every method: Gragg's and the
// midpoint method (change variables: leapfrog passes double the step's shocks), alone and
// extrapolated, over one and two subintervals, give the dense answer and LV + x.
TEST(e2e_linmod, EveryMethodSolvesTheLinearSystem) {
    const char* const runs[] = {"method = gragg ;\nsteps = 4 ;", "method = gragg ;\nsteps = 2 4 6 ;",
                                "method = midpoint ;\nsteps = 3 5 ;", "method = gragg ;\nsteps = 2 4 ;\nsubintervals = 2 ;"};
    for (const char* run : runs) {
        SCOPED_TRACE(run);
        const model_dir d = linmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        rewrite_command_file(d, {{"method = johansen ;", run}});
        const run_result r = d.run_cmf();
        ASSERT_EQ(r.code, 0) << r.out;
        const std::vector<double> answer = dense_answer(d);
        const std::vector<double> x = level_change(d);
        ASSERT_EQ(x.size(), static_cast<std::size_t>(n));
        EXPECT_LT(relative(x, answer), 1e-5);
        const std::vector<float> sol = solution(d, "linmod.sl4");
        ASSERT_EQ(sol.size(), static_cast<std::size_t>(n + nx));
        EXPECT_LT(relative(std::vector<double>(sol.begin(), sol.begin() + n), answer), 1e-5);
        for (int k = 0; k < nx; ++k) EXPECT_NEAR(sol[n + k], float(k + 1), 1e-5 * (k + 1));
    }
}

// A system of 400 equations, whose left-hand side holds one large block after the block
// triangular form: its LU is ordered on the block's pattern, its pivots chosen by the analysis's
// own factorization, whose factors the factorization takes as they are; the later steps of
// Gragg's method reuse that order. Both methods give the dense answer, in the updated data and
// in the Solution file.
TEST(e2e_linmod, SystemWithALargeBlockSolvesToTheDenseAnswer) {
    constexpr int big = 400;
    for (const char* run : {"method = johansen ;", "method = gragg ;\nsteps = 2 4 6 ;"}) {
        SCOPED_TRACE(run);
        const model_dir d = linmod_inputs({"--sizes", std::to_string(big) + ",5,0"});
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        rewrite_command_file(d, {{"method = johansen ;", run}});
        const run_result r = d.run_cmf();
        ASSERT_EQ(r.code, 0) << r.out;
        const std::vector<double> answer = dense_answer(d, 1, nx, big);
        const std::vector<double> x = level_change(d, big);
        ASSERT_EQ(x.size(), static_cast<std::size_t>(big));
        EXPECT_LT(relative(x, answer), 1e-5);
        const std::vector<float> sol = solution(d, "linmod.sl4", big);
        ASSERT_EQ(sol.size(), static_cast<std::size_t>(big + nx));
        EXPECT_LT(relative(std::vector<double>(sol.begin(), sol.begin() + big), answer), 1e-5);
        EXPECT_TRUE(has(r, " (Every equation was satisfied accurately in every calculation.)")) << r.out;
    }
}

// The LU file's row numbers are the same in two runs of one model: the working space after the
// factors holds zeros, not what the process's memory held before (addresses, once).
TEST(e2e_linmod, TwoRunsSaveTheSameRowNumbersInTheLuFile) {
    const model_dir d = linmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    rewrite_command_file(d, {{"method = johansen ;", "method = johansen ;\nsave LU file linmod ;"}});
    std::vector<std::string> rows;
    for (int run = 0; run < 2; ++run) {
        const run_result r = d.run_cmf();
        ASSERT_EQ(r.code, 0) << r.out;
        const std::string lu = e2e::slurp(d.dir / "linmod.lu4");
        const std::size_t from = lu.find("IR48"), to = lu.find("IK48");
        ASSERT_NE(from, std::string::npos);
        ASSERT_NE(to, std::string::npos);
        ASSERT_LT(from, to);
        rows.push_back(lu.substr(from, to - from));
    }
    EXPECT_TRUE(rows[0] == rows[1]);
}

// A run that saves the Equations file and the LU file: both are written, the Equations file with
// the records its reader takes. A second run starts from them (with the SLC file of the first)
// and gives the same solution bit for bit, with the saved LU decomposition and without it.
TEST(e2e_linmod, SecondRunFromTheSavedEquationsAndLuFilesGivesTheSameSolution) {
    const model_dir d = linmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    rewrite_command_file(d, {{"method = johansen ;", "method = johansen ;\nequations file = linmod ;\nsave LU file linmod ;"}});
    const run_result first = d.run_cmf();
    ASSERT_EQ(first.code, 0) << first.out;
    const std::string eq4 = e2e::slurp(d.dir / "linmod.eq4");
    for (const char* h : {"MODL", "VARS", "VNCP", "NROW", "NONZ", "RPOS", "CPTR"})
        EXPECT_NE(eq4.find(h), std::string::npos) << h;
    // NONZ: the entries of A and G, column by column.
    std::vector<float> entries;
    for (const float v : header(d, "linmod-in.har", mi::lin_a_header, n, n))
        if (v != 0.0f) entries.push_back(v);
    for (const float v : header(d, "linmod-in.har", mi::lin_g_header, n, nx))
        if (v != 0.0f) entries.push_back(v);
    EXPECT_EQ(header(d, "linmod.eq4", "NONZ", static_cast<int>(entries.size()), 1), entries);
    EXPECT_GT(std::filesystem::file_size(d.dir / "linmod.lu4"), 0u);
    ASSERT_TRUE(std::filesystem::exists(d.dir / "linmod.slc"));
    const std::vector<float> sol1 = solution(d, "linmod.sl4");
    ASSERT_EQ(sol1.size(), static_cast<std::size_t>(n + nx));
    const std::vector<float> lv1 = header(d, "linmod-up.har", mi::lin_lv_header, n, 1);
    const std::vector<float> a1 = header(d, "linmod-up.har", mi::lin_a_header, n, n);

    const std::string saved = e2e::slurp(d.dir / "linmod.cmf");
    for (const bool lu : {true, false}) {
        SCOPED_TRACE(lu ? "with the LU file" : "without the LU file");
        std::ofstream(d.dir / "linmod.cmf", std::ios::trunc) << saved;
        rewrite_command_file(d, {{"equations file = linmod ;\nsave LU file linmod ;",
                                  lu ? "use equations file linmod ;\nuse LU file linmod ;" : "use equations file linmod ;"},
                                 {"solution file = linmod ;", "solution file = second ;"}});
        const run_result second = d.run_cmf();
        ASSERT_EQ(second.code, 0) << second.out;
        EXPECT_TRUE(has(second, "Using existing Equations file")) << second.out;
        EXPECT_TRUE(has(second, "Using existing SLC file")) << second.out;
        EXPECT_TRUE(model_inputs::same_bits(solution(d, "second.sl4"), sol1));
        EXPECT_TRUE(has(second, "   (Old LU decomposition read.)") == lu) << second.out;
        // The updated data hold the same values: the run has them from the SLC file and the
        // solution, not from the data file.
        EXPECT_TRUE(model_inputs::same_bits(header(d, "linmod-up.har", mi::lin_lv_header, n, 1), lv1));
        EXPECT_TRUE(model_inputs::same_bits(header(d, "linmod-up.har", mi::lin_a_header, n, n), a1));
        // The Equations, SLC and LU files of the first run are kept as they were.
        EXPECT_EQ(e2e::slurp(d.dir / "linmod.eq4"), eq4);
    }
}

// With debug switch 184 the Equations, LU and Solution files are tagged sequential ("4b") files;
// a second run from the tagged Equations and LU files gives the solution of the run that saved
// them bit for bit, which is that of the header-array files.
TEST(e2e_linmod, SecondRunFromTaggedEquationsAndLuFilesGivesTheSameSolution) {
    const model_dir d = linmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    ASSERT_EQ(d.run_cmf().code, 0);
    const std::vector<float> plain = solution(d, "linmod.sl4");
    auto tagged = [&](const std::string& file) {
        std::vector<float> v;
        std::string error;
        EXPECT_TRUE(model_inputs::read_tagged_result((d.dir / file).string(), "SOLN", n + nx, v, error))
            << error;
        return v;
    };
    rewrite_command_file(
        d, {{"method = johansen ;", "method = johansen ;\nequations file = tagged ;\nsave LU file tagged ;"},
            {"solution file = linmod ;", "solution file = tagged ;"}});
    const run_result first = d.run_cmf({"-deb=184"});
    ASSERT_EQ(first.code, 0) << first.out;
    EXPECT_TRUE(model_inputs::same_bits(tagged("tagged.sl4"), plain));
    const std::string eq4 = e2e::slurp(d.dir / "tagged.eq4"), lu4 = e2e::slurp(d.dir / "tagged.lu4");
    ASSERT_GT(eq4.size(), 8u);
    EXPECT_EQ(eq4.substr(4, 4), "CREI");
    EXPECT_GT(lu4.size(), 0u);
    for (const bool lu : {true, false}) {
        SCOPED_TRACE(lu ? "with the LU file" : "without the LU file");
        const std::string from =
            lu ? "equations file = tagged ;\nsave LU file tagged ;" : "use LU file tagged ;";
        rewrite_command_file(
            d, {{from, lu ? "use equations file tagged ;\nuse LU file tagged ;" : ""},
                {lu ? "solution file = tagged ;" : "solution file = again ;", "solution file = again ;"}});
        const run_result second = d.run_cmf({"-deb=184"});
        ASSERT_EQ(second.code, 0) << second.out;
        EXPECT_TRUE(has(second, "Using existing Equations file")) << second.out;
        EXPECT_TRUE(has(second, "   (Old LU decomposition read.)") == lu) << second.out;
        EXPECT_TRUE(model_inputs::same_bits(tagged("again.sl4"), plain));
        EXPECT_EQ(e2e::slurp(d.dir / "tagged.eq4"), eq4);
        EXPECT_EQ(e2e::slurp(d.dir / "tagged.lu4"), lu4);
    }
}

// A simulation keeps its coefficient values on its SLC file: a CVL file asked for is not written.
TEST(e2e_linmod, CvlFileOfASimulationIgnored) {
    const model_dir d = linmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    rewrite_command_file(d, {{"method = johansen ;", "method = johansen ;\nCVL file = values ;"}});
    const run_result r = d.run_cmf();
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(has(r, " Ignoring request to write CVL file since are doing simulation.")) << r.out;
    EXPECT_FALSE(std::filesystem::exists(d.dir / "values.cvl"));
    EXPECT_TRUE(std::filesystem::exists(d.dir / "linmod.slc"));
}

// Shocks named by the elements or the set of their arguments, or by component numbers in any
// order, give the same shocks (f(k) = k: each value goes to the component named in its place)
// and the same solution as the shock of every component in order.
TEST(e2e_linmod, ShocksNamedByTheirArguments) {
    const model_dir d = linmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    ASSERT_EQ(d.run_cmf().code, 0);
    const std::vector<float> sol = solution(d, "linmod.sl4");
    const std::string saved = e2e::slurp(d.dir / "linmod.cmf");
    for (const char* shocks : {"shock f(\"k1\") = 1 ;\nshock f(\"k3\") = 3 ;\nshock f(\"k2\") = 2 ;\n"
                               "shock f(\"k5\") = 5 ;\nshock f(\"k4\") = 4 ;",
                               "shock f(EX) = 1 2 3 4 5 ;", "shock f 5 3 1 4 2 = 5 3 1 4 2 ;",
                               "shock f 4-5 1-3 = 4 5 1 2 3 ;", "shock f 3 1 = 3 1 ;\nshock f 5 2 4 = 5 2 4 ;"}) {
        SCOPED_TRACE(shocks);
        std::ofstream(d.dir / "linmod.cmf", std::ios::trunc) << saved;
        rewrite_command_file(d, {{"shock f = 1 2 3 4 5 ;", shocks}, {"solution file = linmod ;", "solution file = byargs ;"}});
        const run_result r = d.run_cmf();
        ASSERT_EQ(r.code, 0) << r.out;
        const std::vector<float> shck = header(d, "byargs.sl4", "SHCK", n + nx, 1);
        ASSERT_EQ(shck.size(), static_cast<std::size_t>(n + nx));
        for (int k = 1; k <= nx; ++k) EXPECT_EQ(shck[static_cast<std::size_t>(n + k - 1)], static_cast<float>(k)) << k;
        EXPECT_TRUE(model_inputs::same_bits(solution(d, "byargs.sl4"), sol));
    }
    std::ofstream(d.dir / "linmod.cmf", std::ios::trunc) << saved;
    rewrite_command_file(d, {{"shock f = 1 2 3 4 5 ;", "shock f(\"k9\") = 1 ;"}});
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has(r, "   This is not an element of the required set 'EX'.")) << r.out;
}

// Subtotals of a split of the shocks: each is the dense answer of its own shocks (f and its own
// shocks in the Solution file, under its description) and together they make up the cumulative
// result, with Johansen's and Euler's method.
TEST(e2e_linmod, SubtotalsOfASplitOfTheShocks) {
    const model_dir d = linmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const std::string saved = e2e::slurp(d.dir / "linmod.cmf");
    for (const char* method : {"method = johansen ;", "method = euler ;\nsteps = 3 ;"}) {
        SCOPED_TRACE(method);
        std::ofstream(d.dir / "linmod.cmf", std::ios::trunc) << saved;
        rewrite_command_file(d, {{"method = johansen ;", std::string(method) +
                                                             "\nsubtotal f 1-2 = first two shocks ;"
                                                             "\nsubtotal f 3-5 = the other shocks ;"}});
        const run_result r = d.run_cmf();
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_TRUE(has(r, "first two shocks")) << r.out;
        const std::vector<float> total = solution(d, "linmod.sl4");
        const std::vector<float> s1 = header(d, "linmod.sl4", "S001", n + nx, 1);
        const std::vector<float> s2 = header(d, "linmod.sl4", "S002", n + nx, 1);
        ASSERT_EQ(s1.size(), static_cast<std::size_t>(n + nx));
        ASSERT_EQ(s2.size(), static_cast<std::size_t>(n + nx));
        EXPECT_LT(relative(std::vector<double>(s1.begin(), s1.begin() + n), dense_answer(d, 1, 2)), 1e-5);
        EXPECT_LT(relative(std::vector<double>(s2.begin(), s2.begin() + n), dense_answer(d, 3, 5)), 1e-5);
        EXPECT_LT(relative(std::vector<double>(total.begin(), total.begin() + n), dense_answer(d)), 1e-5);
        for (int i = 0; i < n; ++i) EXPECT_NEAR(s1[i] + s2[i], total[i], 1e-5 * (1.0 + std::fabs(total[i]))) << i;
        // The shocks of f: each subtotal has its own.
        for (int k = 0; k < nx; ++k) {
            EXPECT_EQ(s1[n + k], k < 2 ? float(k + 1) : 0.0f) << k;
            EXPECT_EQ(s2[n + k], k < 2 ? 0.0f : float(k + 1)) << k;
        }
        const std::string sl4 = e2e::slurp(d.dir / "linmod.sl4");
        EXPECT_NE(sl4.find("first two shocks"), std::string::npos);
        EXPECT_NE(sl4.find("the other shocks"), std::string::npos);
    }
}

// Subtotals with what cannot give them: an existing Equations file (its right-hand sides are not
// those of the subtotals) and Newton's method.
TEST(e2e_linmod, SubtotalsWithAnOldEquationsFileOrNewtonsMethodStop) {
    const model_dir d = linmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    rewrite_command_file(d, {{"method = johansen ;", "method = johansen ;\nequations file = linmod ;"}});
    ASSERT_EQ(d.run_cmf().code, 0);
    const std::string saved = e2e::slurp(d.dir / "linmod.cmf");
    const std::vector<float> up = header(d, "linmod-up.har", mi::lin_lv_header, n, 1);
    const std::pair<const char*, const char*> cases[] = {
        {"method = johansen ;\nuse equations file linmod ;\nuse slc file linmod ;",
         "E-Subtotals and reusing old Eq file not compatible"},
        {"method = newton ;\nsteps = 2 ;", "E-Subtotals and Newton's method not compatible"},
    };
    const std::string why[] = {e2e::shown("\n %% Subtotals need the equations of every step: they cannot be worked "
                                          "out from an\n   Equations file that is reused (\"use equations file\")."),
                               e2e::shown("\n %% Subtotals cannot be worked out with Newton's method.")};
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const auto& [use, stop] = cases[k];
        SCOPED_TRACE(stop);
        std::ofstream(d.dir / "linmod.cmf", std::ios::trunc) << saved;
        rewrite_command_file(d, {{"method = johansen ;\nequations file = linmod ;",
                                  std::string(use) + "\nsubtotal f 1-2 = first two shocks ;"},
                                 {"solution file = linmod ;", "solution file = second ;"}});
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, 1) << r.out;  // the Command file's doing, not the program's
        EXPECT_TRUE(has(r, why[k])) << r.out;
        EXPECT_TRUE(has(r, "(ERROR RETURN FROM ROUTINE:KXPROG)\n (" + std::string(stop) + ")\n")) << r.out;
        EXPECT_FALSE(has(r, "internal program error")) << r.out;
        EXPECT_TRUE(has(r, "(ERROR RETURN FROM ROUTINE:KXPROG)")) << r.out;
        EXPECT_TRUE(model_inputs::same_bits(header(d, "linmod-up.har", mi::lin_lv_header, n, 1), up));
    }
    // "method = newton" without subtotals: model L has no Newton variable, and the run says so
    // instead of doing Euler's method alone.
    std::ofstream(d.dir / "linmod.cmf", std::ios::trunc) << saved;
    rewrite_command_file(d, {{"method = johansen ;\nequations file = linmod ;", "method = newton ;\nsteps = 2 ;"},
                             {"solution file = linmod ;", "solution file = second ;"}});
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has(r, e2e::shown("\n %% The Newton variable \"$del_Newton\" is not in the model.\n   Did you use "
                                  "option NWT when you ran KELDO?")))
        << r.out;
    EXPECT_TRUE(has(r, "E-Newton variable not found")) << r.out;
}

// Runs that start from an Equations file they cannot use stop with the reader's message.
TEST(e2e_linmod, UnusableEquationsFilesStop) {
    // The Equations file of the model at other sizes, kept for the runs below.
    std::string small_eq4;
    {
        const model_dir small = linmod_inputs({"--sizes", "30,5,1"});
        ASSERT_EQ(small.writer_result.code, 0) << small.writer_result.out;
        rewrite_command_file(small, {{"method = johansen ;", "method = johansen ;\nequations file = small ;"}});
        ASSERT_EQ(small.run_cmf().code, 0);
        small_eq4 = e2e::slurp(small.dir / "small.eq4");
    }
    const model_dir d = linmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    std::ofstream(d.dir / "small.eq4", std::ios::binary) << small_eq4;
    rewrite_command_file(d, {{"method = johansen ;", "method = johansen ;\nequations file = linmod ;"}});
    ASSERT_EQ(d.run_cmf().code, 0);
    e2e::start_library_reader();
    std::string error;
    ASSERT_TRUE(model_inputs::copy_without_header((d.dir / "linmod.eq4").string(), (d.dir / "broken.eq4").string(),
                                                  "CPTR", error)) << error;
    const std::string saved = e2e::slurp(d.dir / "linmod.cmf");
    struct unusable {
        const char* name;
        const char* use;
        std::vector<std::string> texts;
    };
    const unusable cases[] = {
        {"an Equations file without its column pointers", "use equations file broken ;\nuse slc file linmod ;",
         {" There is no header 'CPTR' on the file.", "E-HEADER NOT FOUND"}},
        {"an Equations file of the model at other sizes", "use equations file small ;\nuse slc file linmod ;",
         {" Is count mismatch between some features of the", "  Equations file being used and the Auxiliary files."}},
        {"an LU file without an Equations file", "use LU file linmod ;",
         {" %% \"use LU file\" needs \"use equations file\" as well.", "E-Use LU file without use equations file"}},
    };
    for (const unusable& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(d.dir / "linmod.cmf", std::ios::trunc) << saved;
        rewrite_command_file(d, {{"equations file = linmod ;", c.use}, {"solution file = linmod ;", "solution file = second ;"}});
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, 1) << r.out;
        for (const std::string& t : c.texts) EXPECT_TRUE(has(r, t)) << t << "\n" << r.out;
        // Every line break of a message is taken: none is shown as a backslash.
        EXPECT_FALSE(has(r, "\\n")) << r.out;
    }
}

// Closures and data the run refuses: the stop's text and exit code; the earlier updated file is
// left as it was.
TEST(e2e_linmod, RefusedClosuresAndSingularSystemsStop) {
    struct refused {
        const char* name;
        std::vector<std::string> writer;
        std::vector<std::pair<std::string, std::string>> swaps;
        std::vector<std::string> texts;
    };
    const refused cases[] = {
        {"shock to an endogenous component", {}, {{"shock f", "shock x 2 = 1 ;\nshock f"}},
         {" No components of 'x' are exogenous.", " Hence none can be chosen to be shocked.",
          " (No change made to components of 'x'.)", "E-Unexpected input in non-recovery mode"}},
        {"one endogenous component too many", {}, {{"exogenous f ;", "exogenous f 1-4 ;"}, {"shock f = 1 2 3 4 5 ;", "shock f 1-4 = 1 2 3 4 ;"}},
         {"E-NENDOG does not equal NEQUAT"}},
        {"a variable the model does not have", {}, {{"exogenous f ;", "exogenous g ;"}},
         {" 'g' is not one of the variables."}},
        {"too few shock values", {}, {{"shock f = 1 2 3 4 5 ;", "shock f = 1 2 ;"}},
         {" %% The shock statement gives 2 values for 5 components.", "E-Number of shock values wrong"}},
        {"a shock range without its end", {}, {{"shock f = 1 2 3 4 5 ;", "shock f 3- = 1 ;"}},
         {"\n 3-\n  ?\n  Expecting an integer.\n", "E- can not find components."}},
        {"a shock component past every column", {}, {{"shock f = 1 2 3 4 5 ;", "shock f 99999999999 = 1 ;"}},
         {" %% Component number \"99999999999\" is not one of 1 to 45.", "E-Component number out of range"}},
        {"a shock range that runs backwards", {}, {{"shock f = 1 2 3 4 5 ;", "shock f 4-2 = 1 1 1 ;"}},
         {"\n 4-2\n   ?\n  Input of the form M - N is only accepted if M is less than or equal to N. Expecting ',' "
          "or an integer.\n",
          "E- can not find components."}},
        {"a swap", {}, {{"rest endogenous ;", "rest endogenous ;\nswap f 1 = x 1 ;"}},
         {" %% This program does not do the Command-file statement \"swap\".", "E-Statement swap not supported here"}},
        {"a closure without its rest statement", {}, {{"rest endogenous ;", ""}},
         {"E-Closure not complete"}},
        {"one endogenous component too few, named by its element", {}, {{"exogenous f ;", "exogenous f x(\"e1\") ;"}},
         {"  (The following components of 'x' have been chosen to be exogenous :", "E-NENDOG does not equal NEQUAT"}},
        {"rows 1 and 2 of A equal", {"--variant", "singular-numeric"}, {},
         {"   %% Left-hand-side matrix is NUMERICALLY singular.", "   (Numerical rank seems to be 39.)",
          "E-LHS numerically singular"}},
        {"a dense A of order 300 whose last column is a rounded combination of columns 1 and 2",
         {"--variant", "singular-rounding", "--sizes", "300,5,0", "--seed", "1"}, {},
         {"   %% Left-hand-side matrix is NUMERICALLY singular.", "   (Numerical rank seems to be 299.)",
          "E-LHS numerically singular"}},
        {"rows 1 and 2 with their only entry in column 1", {"--variant", "singular-structural"}, {},
         {"   %% Left-hand-side matrix is STRUCTURALLY singular.", "  The set of linear dependent variables is:",
          "    x(\"e40\")", "    (Structural rank is 39.)", "E-LHS structurally singular"}},
    };
    for (const refused& c : cases) {
        SCOPED_TRACE(c.name);
        const model_dir d = linmod_inputs(c.writer);
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        rewrite_command_file(d, c.swaps);
        const std::string earlier = "the updated data of an earlier run\n";
        std::ofstream(d.dir / "linmod-up.har", std::ios::binary) << earlier;
        const run_result r = d.run_cmf();
        EXPECT_EQ(r.code, 1) << r.out;
        for (const std::string& t : c.texts) EXPECT_TRUE(has(r, t)) << t << "\n" << r.out;
        EXPECT_EQ(e2e::slurp(d.dir / "linmod-up.har"), earlier);
    }
}

}  // namespace
