// Model P with "extrapolation accuracy file = yes ;": the run ends as any other, and the file
// holds its heading and, per endogenous component, each calculation's result, the extrapolated
// result, the figures of agreement and the marks of the required figures, against values the
// test computes from the closed form of Euler's method.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_harness.hpp"
#include "e2e/pctmod_files.hpp"
#include "programs/model_identity.hpp"

namespace {

using e2e::header;
using e2e::model_dir;
using e2e::replace_in_command_file;
using e2e::run_result;
namespace mi = model_identity;
namespace fs = std::filesystem;

constexpr int n = 3;

// One component's line of the file: its label, then its numbers and its mark.
struct xac_line {
    std::vector<double> results;  // each calculation's, then the extrapolated one
    int cx = -1, ex = -1;
    std::string mark;
};

// The component lines of each block, by label, and the file's lines.
struct xac_file {
    std::vector<std::string> lines;
    std::vector<std::string> heads;  // the column heading of each block
    std::vector<std::map<std::string, xac_line>> blocks;
};

xac_file read_xac(const model_dir& d, int ncalc) {
    xac_file f;
    std::istringstream in(e2e::slurp(d.dir / "pctmod.xac"));
    std::string l;
    bool body = false;
    while (std::getline(in, l)) {
        f.lines.push_back(l);
        if (l.rfind(" Component", 0) == 0) {
            f.heads.push_back(l);
            f.blocks.emplace_back();
            body = true;
            continue;
        }
        if (!body || l.size() < 2 || l.rfind(" Subinterval", 0) == 0 || l == " ") continue;
        std::istringstream w(l);
        std::string label;
        w >> label;
        xac_line x;
        for (int k = 0; k <= ncalc; ++k) {
            std::string v;
            w >> v;
            x.results.push_back(std::strtod(v.c_str(), nullptr));
        }
        w >> x.cx >> x.ex >> x.mark;
        f.blocks.back()[label] = x;
    }
    return f;
}

// Model P run with "steps = 1 2 4 ;" of its Command file replaced by `steps`: the run ends as
// any other, and its extrapolation accuracy file is read.
xac_file run_and_read(const model_dir& d, const std::string& steps, int ncalc) {
    EXPECT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    replace_in_command_file(d, "steps = 1 2 4 ;", steps);
    const run_result r = d.run_cmf();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find("E-SLX should be kept"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Extrapolation accuracy file is"), std::string::npos) << r.out;
    // No work file of the run is left beside the results.
    for (const auto& e : fs::directory_iterator(d.dir)) EXPECT_NE(e.path().extension(), ".e2k") << e.path();
    return read_xac(d, ncalc);
}

// Figures to which a and b agree, 0 to 6 (as the file reports them).
int figures(double a, double b) {
    const double big = std::max(std::fabs(a), std::fabs(b));
    if (big == 0.0 || a == b) return 6;
    const double rel = std::fabs(a - b) / big;
    if (rel >= 1.0) return 0;
    return std::clamp(static_cast<int>(std::floor(-std::log10(rel))), 0, 6);
}

// Lagrange weights at 0 of the step lengths 1/steps (Euler) or their squares (Gragg).
std::vector<double> weights(const std::vector<int>& steps, bool squared) {
    std::vector<double> h, w(steps.size(), 1.0);
    for (const int s : steps) h.push_back(squared ? 1.0 / (double(s) * s) : 1.0 / s);
    for (std::size_t i = 0; i < h.size(); ++i)
        for (std::size_t j = 0; j < h.size(); ++j)
            if (i != j) w[i] *= -h[j] / (h[i] - h[j]);
    return w;
}

double combine(const std::vector<double>& w, const std::vector<double>& x, std::size_t from) {
    double s = 0.0;
    for (std::size_t i = 0; i < w.size(); ++i) s += w[i] * x[from + i];
    return s;
}

struct xac_case {
    const char* method;
    std::vector<int> steps;
    int rqf;  // 0: no "RQF" statement
};

TEST(e2e_extrapolation_file, HeadingAndOneLinePerEndogenousComponentAgainstTheComputedValues) {
    const xac_case cases[] = {{"euler", {1, 2, 4}, 0}, {"euler", {2, 4}, 4}, {"gragg", {2, 4, 6}, 5}};
    for (const xac_case& c : cases) {
        std::string steps, listed;
        for (const int s : c.steps) {
            steps += (steps.empty() ? "" : " ") + std::to_string(s);
            listed += (listed.empty() ? "" : ",  ") + std::to_string(s) + "-step";
        }
        SCOPED_TRACE(std::string(c.method) + " " + steps);
        const model_dir d("pctmod", {}, PCTMOD_PROGRAM, MAKE_MODEL_INPUTS);
        std::string more = "extrapolation accuracy file = yes ;";
        if (c.rqf > 0) more += "\nRQF = " + std::to_string(c.rqf) + " ;";
        replace_in_command_file(d, "method = euler ;", std::string("method = ") + c.method + " ;\n" + more);
        const int m = static_cast<int>(c.steps.size());
        const xac_file f = run_and_read(d, "steps = " + steps + " ;", m);
        ASSERT_GE(f.lines.size(), 3u);
        EXPECT_EQ(f.lines[0], " ");
        EXPECT_EQ(f.lines[1], " Results shown in the extrapolation part of this file are");
        EXPECT_EQ(f.lines[2], "  " + listed + "  and extrapolated results.");
        ASSERT_EQ(f.blocks.size(), 1u);
        std::string head = " Component";
        for (const int s : c.steps) head += "  " + std::to_string(s) + "-step";
        EXPECT_EQ(f.heads[0], head + "  Extrapolated  CX  EX" + (c.rqf > 0 ? "  Mark" : ""));

        const std::vector<float> x1 = header(d, "pctmod-in.har", mi::pct_x1_header);
        const std::vector<float> x2 = header(d, "pctmod-in.har", mi::pct_x2_header);
        const std::vector<float> b = header(d, "pctmod-in.har", mi::pct_b_header);
        ASSERT_EQ(b.size(), std::size_t(n));
        const std::map<std::string, xac_line>& lines = f.blocks[0];
        // x1 is exogenous; x2 and y of every sector are reported.
        EXPECT_EQ(lines.size(), std::size_t(2 * n));
        const bool squared = std::string(c.method) == "gragg";
        const std::vector<double> w = weights(c.steps, squared);
        const std::vector<double> wf = weights({c.steps[0], c.steps[1]}, squared);
        const std::vector<double> wl = m >= 3 ? weights({c.steps[m - 2], c.steps[m - 1]}, squared) : std::vector<double>{1.0};
        for (int i = 0; i < n; ++i) {
            const std::string s = "(\"s" + std::to_string(i + 1) + "\")";
            for (const std::string var : {"x2", "y"}) {
                SCOPED_TRACE(var + s);
                const auto at = lines.find(var + s);
                ASSERT_NE(at, lines.end());
                const xac_line& x = at->second;
                ASSERT_EQ(x.results.size(), std::size_t(m + 1));
                // y from x2: Y stays X1 + X2, so y = 100((1.1 X1 + (1 + x2/100) X2)/(X1 + X2) - 1).
                const auto y_of = [&](double px2) {
                    return 100.0 * ((1.1 * x1[i] + (1.0 + px2 / 100.0) * x2[i]) / (x1[i] + x2[i]) - 1.0);
                };
                // Euler with n steps: x2 = 100((1 + B s)^n - 1), s = 1.1^(1/n) - 1. Gragg's x2 has
                // no short closed form: only y is checked against it, step count by step count.
                std::vector<double> expect;
                for (int k = 0; k < m; ++k) {
                    const double st = std::pow(1.1, 1.0 / c.steps[k]) - 1.0;
                    const double e2 = squared ? lines.at("x2" + s).results[k]
                                              : 100.0 * (std::pow(1.0 + b[i] * st, c.steps[k]) - 1.0);
                    if (!squared || var == "y") expect.push_back(var == "x2" ? e2 : y_of(e2));
                }
                for (std::size_t k = 0; k < expect.size(); ++k) EXPECT_NEAR(x.results[k], expect[k], 2e-4) << k;
                // The extrapolated result is the weighted sum of the calculations, and close to the
                // closed form.
                EXPECT_NEAR(x.results[m], combine(w, x.results, 0), 2e-4);
                const double exact2 = 100.0 * (std::pow(1.1, double(b[i])) - 1.0);
                EXPECT_NEAR(x.results[m], var == "x2" ? exact2 : y_of(exact2), squared ? 1e-3 : 2e-2);
                // The figures: of the last two calculations, and of the two extrapolations.
                const int cx = figures(x.results[m - 2], x.results[m - 1]);
                const double a = combine(wf, x.results, 0);
                const double z = m >= 3 ? combine(wl, x.results, std::size_t(m - 2)) : x.results[1];
                const int ex = figures(a, z);
                EXPECT_EQ(x.cx, cx);
                EXPECT_EQ(x.ex, ex);
                const std::string mark = c.rqf == 0 ? "" : cx >= c.rqf ? "ERA" : ex >= c.rqf ? "XRA" : "";
                EXPECT_EQ(x.mark, mark);
            }
        }
    }
}

// Two subintervals: a block for each, headed with its number, share done and length.
TEST(e2e_extrapolation_file, ABlockForEachSubinterval) {
    const model_dir d("pctmod", {}, PCTMOD_PROGRAM, MAKE_MODEL_INPUTS);
    const xac_file f = run_and_read(d, "steps = 1 2 ;\nsubintervals = 2 ;\nextrapolation accuracy file = yes ;", 2);
    ASSERT_EQ(f.blocks.size(), 2u);
    for (const std::string l : {" Subinterval 1 (from 0.000000, length 0.500000 of the shocks).",
                                 " Subinterval 2 (from 0.500000, length 0.500000 of the shocks)."})
        EXPECT_NE(std::find(f.lines.begin(), f.lines.end(), l), f.lines.end()) << l;
    for (const auto& block : f.blocks) {
        EXPECT_EQ(block.size(), std::size_t(2 * n));
        // Euler's extrapolation from 1 and 2 steps: 2 x2 - x1.
        for (const auto& [label, x] : block) EXPECT_NEAR(x.results[2], 2 * x.results[1] - x.results[0], 2e-4) << label;
    }
}

}  // namespace
