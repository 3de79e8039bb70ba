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

// x = -A^-1 G f by LAPACK in double, f(k) = k.
std::vector<double> dense_answer(const model_dir& d) {
    const std::vector<float> a = header(d, "linmod-in.har", mi::lin_a_header, n, n);
    const std::vector<float> g = header(d, "linmod-in.har", mi::lin_g_header, n, nx);
    std::vector<double> ad(a.begin(), a.end()), b(n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < nx; ++k) b[i] -= double(g[i + n * k]) * (k + 1);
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
std::vector<float> solution(const model_dir& d, const std::string& file) {
    return header(d, file, "SOLN", n + nx, 1);
}

TEST(e2e_linmod, JohansenRunSolvesTheSystemAndUpdatesTheData) {
    const model_dir d = linmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const run_result r = d.run_cmf();
    ASSERT_EQ(r.code, 0) << r.out;
    const std::vector<float> lv = header(d, "linmod-in.har", mi::lin_lv_header, n, 1);
    const std::vector<float> up = header(d, "linmod-up.har", mi::lin_lv_header, n, 1);
    ASSERT_EQ(up.size(), static_cast<std::size_t>(n));
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) x[i] = double(up[i]) - double(lv[i]);
    EXPECT_LT(relative(x, dense_answer(d)), 1e-5) << r.out;
    // The other headers go to the updated file unchanged.
    EXPECT_EQ(header(d, "linmod-up.har", mi::lin_a_header, n, n), header(d, "linmod-in.har", mi::lin_a_header, n, n));
    EXPECT_FALSE(std::filesystem::exists(d.dir / "linmod-up.har.vt-partial"));
    // The Solution file: the result of every component, the shocks and the records its readers
    // take (model, variables, sets).
    const std::vector<float> sol = solution(d, "linmod.sl4");
    ASSERT_EQ(sol.size(), static_cast<std::size_t>(n + nx));
    EXPECT_LT(relative(std::vector<double>(sol.begin(), sol.begin() + n), dense_answer(d)), 1e-5);
    for (int k = 0; k < nx; ++k) EXPECT_EQ(sol[n + k], float(k + 1));
    const std::string sl4 = e2e::slurp(d.dir / "linmod.sl4");
    for (const char* h : {"MODL", "VARS", "VNCP", "ENDO", "SHCK", "ELST", "ELAD", "STEL"})
        EXPECT_NE(sl4.find(h), std::string::npos) << h;
}

// A run that saves the Equations file and the LU file: both are written, the Equations file with
// the records its reader takes. A run that would start from them stops, naming what it cannot do.
TEST(e2e_linmod, EquationsAndLuFilesSavedAndTheirReuseRefused) {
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
    rewrite_command_file(d, {{"equations file = linmod ;\nsave LU file linmod ;",
                              "use equations file linmod ;\nuse LU file linmod ;"},
                             {"solution file = linmod ;", "solution file = second ;"}});
    const run_result second = d.run_cmf();
    EXPECT_EQ(second.code, 1) << second.out;
    EXPECT_TRUE(has(second, " %% This program does not do runs that start from an existing Equations file.")) << second.out;
    EXPECT_TRUE(has(second, "E-Use equations file not supported here")) << second.out;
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
         {" %% Component number \"\" is not one of 1 to 45.", "E-Component number out of range"}},
        {"a shock component past every column", {}, {{"shock f = 1 2 3 4 5 ;", "shock f 99999999999 = 1 ;"}},
         {" %% Component number \"99999999999\" is not one of 1 to 45.", "E-Component number out of range"}},
        {"a shock range that runs backwards", {}, {{"shock f = 1 2 3 4 5 ;", "shock f 4-2 = 1 1 1 ;"}},
         {" %% Component range \"4-2\" runs backwards.", "E-Component number out of range"}},
        {"a swap", {}, {{"rest endogenous ;", "rest endogenous ;\nswap f 1 = x 1 ;"}},
         {" %% This program does not do the Command-file statement \"swap\".", "E-Statement swap not supported here"}},
        {"a closure without its rest statement", {}, {{"rest endogenous ;", ""}},
         {"E-Closure not complete"}},
        {"one endogenous component too few, named by its element", {}, {{"exogenous f ;", "exogenous f x(\"e1\") ;"}},
         {"  (The following components of 'x' have been chosen to be exogenous :", "E-NENDOG does not equal NEQUAT"}},
        {"rows 1 and 2 of A equal", {"--variant", "singular-numeric"}, {},
         {"   %% Left-hand-side matrix is NUMERICALLY singular.", "   (Numerical rank seems to be 39.)",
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
