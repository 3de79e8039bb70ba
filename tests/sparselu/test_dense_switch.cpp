// The trial factorization's switch to the dense kernels where its columns show the remaining
// matrix filled in: where it begins, the same sparse columns before it, right solutions, the rank
// found inside the dense part it makes, and the analysis and factorize driver on such a block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "memory/kxmnz.hpp"
#include "sparselu/lu_controls.hpp"
#include "sparselu/ma48a_clean.hpp"
#include "sparselu/ma48bg.hpp"
#include "sparselu/ma48c_solve.hpp"
#include "sparselu/ma50bg.hpp"
#include "sparselu/m_ma50flo.hpp"
#include "tests/sparselu/lu_test_support.hpp"
#include "tools/lu_model_matrix/lu_model_matrix.hpp"

namespace {

using lu_test::csc;

struct trial_result {
    std::vector<std::int32_t> ip, irnf, iptrl, iptru, info;
    std::vector<float> fact;
    std::int32_t np_used = -1;
};

// ma50b_trial on a in its own order (row k recommended for column k, rows unscaled), np sparse
// columns; switching: np_used given, so that the trial may begin its dense part sooner.
trial_result run_trial(const csc& a, int np, bool switching) {
    const int n = a.n, ne = a.ne();
    const int lfact = 4 * ne + 2 * n * n + 100;
    trial_result r;
    r.ip.resize(n);
    std::iota(r.ip.begin(), r.ip.end(), 1);
    r.irnf.assign(lfact, 0);
    r.fact.assign(lfact, 0.0f);
    r.iptrl.assign(n, 0);
    r.iptru.assign(n, 0);
    r.info.assign(7, 0);
    std::vector<float> w(n), row_scale(n, 1.0f);
    std::vector<std::int32_t> iw(3 * static_cast<std::size_t>(n));
    const std::vector<std::int64_t> limit(n, std::int64_t(1) << 40);
    const float cntl[4] = {0.4f, 0.1f, 0.0f, 0.0f};
    const std::int32_t icntl[7] = {0, 0, 0, 3, 128, 0, 0};
    std::string em;
    float rinfo = 0;
    ma50b_trial(n, n, ne, a.val.data(), a.row.data(), a.colstart.data(), cntl, icntl, r.ip.data(), np, lfact,
                r.fact.data(), r.irnf.data(), r.iptrl.data(), r.iptru.data(), w.data(), iw.data(), r.info.data(), rinfo,
                row_scale.data(), limit.data(), em, ma50b_placed_rows_min, switching ? &r.np_used : nullptr);
    return r;
}

// The solution of A x = A (1, 2, ..., n) from the trial's factors (rows renumbered by IP as the
// block factorization's solve expects them: row IP(i) of the factors is row i of A).
std::vector<double> solve_with(const csc& a, const trial_result& r, int np) {
    const int n = a.n;
    std::vector<double> x0(n), b(n, 0.0);
    for (int j = 0; j < n; ++j) x0[j] = j + 1.0;
    for (int j = 0; j < n; ++j)
        for (int p = a.colstart[j] - 1; p < a.colstart[j + 1] - 1; ++p) b[a.row[p] - 1] += a.val[p] * x0[j];
    return lu_test::solve_block(n, np, r.fact.data(), r.irnf.data(), r.iptrl.data(), r.iptru.data(), b);
}

std::vector<double> one_to_n(int n) {
    std::vector<double> x(n);
    for (int j = 0; j < n; ++j) x[j] = j + 1.0;
    return x;
}

TEST(TrialDenseSwitch, BeginsWhereTheColumnsFillInAndKeepsTheSparseColumnsBeforeIt) {
    // Random columns of 6 entries in their own order fill in after a few hundred columns.
    for (const std::uint32_t seed : {11u, 12u, 13u}) {
        const csc a = lu_test::random_sparse(1400, 6, 0, seed);
        const int n = a.n;
        const trial_result plain = run_trial(a, n, false), switched = run_trial(a, n, true);
        ASSERT_EQ(plain.info[0], ma50b_status::ok) << seed;
        ASSERT_EQ(switched.info[0], ma50b_status::ok) << seed;
        EXPECT_EQ(switched.info[4], n) << seed;
        const int np = switched.np_used;
        EXPECT_GT(np, 0) << seed;
        EXPECT_LE(np, n - 512) << seed;
        // Up to the switch the columns are those of the trial without it, bit for bit: the same U
        // parts and pivots, the same L entries (which the later columns' pruning may reorder).
        for (int k = 1; k <= np; ++k) {
            ASSERT_EQ(switched.iptrl[k - 1], plain.iptrl[k - 1]) << seed << " " << k;
            ASSERT_EQ(switched.iptru[k - 1], plain.iptru[k - 1]) << seed << " " << k;
            const int u1 = k == 1 ? 3 : plain.iptrl[k - 2] + 1, piv = plain.iptru[k - 1] + 1, l2 = plain.iptrl[k - 1];
            auto entries = [&](const trial_result& r, int p1, int p2) {
                std::vector<std::pair<std::int32_t, std::uint32_t>> e;
                for (int p = p1; p <= p2; ++p) {
                    std::uint32_t bits = 0;
                    std::memcpy(&bits, &r.fact[p - 1], sizeof bits);
                    e.push_back({r.irnf[p - 1], bits});
                }
                return e;
            };
            ASSERT_EQ(entries(switched, u1, std::min(piv, l2)), entries(plain, u1, std::min(piv, l2))) << seed << " " << k;
            auto sw = entries(switched, piv + 1, l2), pl = entries(plain, piv + 1, l2);
            std::sort(sw.begin(), sw.end());
            std::sort(pl.begin(), pl.end());
            ASSERT_EQ(sw, pl) << seed << " " << k;
        }
        // Every column from np + 1 on has a dense column of as many rows as lack a pivot.
        EXPECT_EQ(switched.irnf[1], n - np) << seed;
        const std::vector<double> ref = one_to_n(n);
        EXPECT_LT(lu_test::rel_err(solve_with(a, switched, np), ref), 2e-3) << seed;
        EXPECT_LT(lu_test::rel_err(solve_with(a, plain, n), ref), 2e-3) << seed;
    }
}

TEST(TrialDenseSwitch, StaysSparseWhereTheColumnsDoNotFillIn) {
    // A band of width 2 never fills in: no switch, the trial of before.
    const int n = 600;
    csc a;
    a.m = a.n = n;
    a.colstart.push_back(1);
    for (int j = 1; j <= n; ++j) {
        for (int i = std::max(1, j - 2); i <= std::min(n, j + 2); ++i) {
            a.row.push_back(i);
            a.val.push_back(i == j ? 4.0f : -1.0f + 0.1f * static_cast<float>(i % 3));
        }
        a.colstart.push_back(a.ne() + 1);
    }
    const trial_result switched = run_trial(a, n, true), plain = run_trial(a, n, false);
    ASSERT_EQ(switched.info[0], ma50b_status::ok);
    EXPECT_EQ(switched.np_used, n);
    EXPECT_EQ(switched.iptrl, plain.iptrl);
    EXPECT_EQ(switched.fact, plain.fact);
}

TEST(TrialDenseSwitch, FindsARoundingLevelDependenceInTheDensePartItBegins) {
    // The last column a combination of two others, rounded to single precision: in the dense
    // part the switch begins, the dense kernels' rank test leaves it without pivot.
    csc a = lu_test::random_sparse(1400, 6, 0, 21u);
    const int n = a.n;
    std::vector<double> d = a.dense();
    std::vector<float> last(n);
    for (int i = 0; i < n; ++i)
        last[i] = static_cast<float>(d[i + 0 * std::size_t(n)] / 3.0 + 0.7 * d[i + 1 * std::size_t(n)] +
                                     0.5 * d[i + 5 * std::size_t(n)]);
    csc b;
    b.m = b.n = n;
    b.colstart.push_back(1);
    for (int j = 0; j < n; ++j) {
        if (j + 1 < n) {
            for (int p = a.colstart[j] - 1; p < a.colstart[j + 1] - 1; ++p) {
                b.row.push_back(a.row[p]);
                b.val.push_back(a.val[p]);
            }
        } else {
            for (int i = 0; i < n; ++i)
                if (last[i] != 0.0f) {
                    b.row.push_back(i + 1);
                    b.val.push_back(last[i]);
                }
        }
        b.colstart.push_back(b.ne() + 1);
    }
    const trial_result r = run_trial(b, n, true);
    ASSERT_LT(r.np_used, n - 512);
    EXPECT_EQ(r.info[0], ma50b_status::rank_deficient);
    EXPECT_EQ(r.info[4], n - 1);
}

// A matrix of random rows (tools/lu_model_matrix: its own entry and 5 others a row), in triplets.
struct triplets {
    int n = 0;
    std::vector<std::int32_t> rows, cols;
    std::vector<float> vals;
    std::int32_t ne() const { return static_cast<std::int32_t>(rows.size()); }
};
triplets random_rows(int n, std::uint32_t seed) {
    const lu_model_matrix::triplets m = lu_model_matrix::random_rows(n, seed);
    return {m.n, m.row, m.col, m.val};
}

// One analysis of t with the switch on or off on this thread, on fresh storage of la entries.
struct analysis {
    std::vector<std::int32_t> keep, info, lindepj;
    float cntl[5] = {};
    std::int32_t icntl[9] = {};
    std::int32_t la = 0;
};
analysis analyse(const triplets& t, bool switch_on) {
    sparselu::trial_dense_switch_on() = switch_on;
    const int n = t.n;
    analysis r;
    r.la = 400 * t.ne();
    std::string em;
    if (kxmnz::eqcoef.allocated()) kxmnz::reset();
    kxmnz::allmnz("p", r.la, r.la, em);
    std::copy(t.vals.begin(), t.vals.end(), kxmnz::eqcoef.data());
    std::copy(t.rows.begin(), t.rows.end(), kxmnz::eqrow.data());
    std::copy(t.cols.begin(), t.cols.end(), kxmnz::eqcol.data());
    float rinfo = 0;
    ma48i(r.cntl, r.icntl);
    r.keep.assign(ma48mod::keep_length(n, n), 0);
    r.info.assign(12, 0);
    m_ma50flo::attempt_reuse = false;
    ma48mod::ma48a_clean(n, n, t.ne(), 1, r.la, kxmnz::eqcoef.data(), kxmnz::eqrow.data(), kxmnz::eqcol.data(),
                         r.keep.data(), r.cntl, r.icntl, r.info.data(), rinfo, r.lindepj);
    sparselu::trial_dense_switch_on() = true;
    return r;
}

// The sparse columns (NP) of the largest block an analysis left in KEEP.
std::int32_t np_of_largest_block(const analysis& r, int n) {
    const std::int32_t nb = r.keep[keep_offsets(n, n, 0).kblock + 3 - 1];
    const keep_offsets ko(n, n, nb);
    std::int32_t largest = 0, np = 0;
    for (std::int32_t jb = 1; jb <= nb; ++jb)
        if (r.keep[ko.nblock + 3 * jb - 1] > largest) {
            largest = r.keep[ko.nblock + 3 * jb - 1];
            np = r.keep[ko.mblock + 3 * jb - 1];
        }
    return np;
}

// The analysis and factorize driver on a matrix of random rows, with the switch on and off on
// this thread: status 0 both ways, and the refined solve right; the dense part begins sooner with
// the switch.
TEST(TrialDenseSwitch, AnalysisAndFactorizeOfAFillingBlockSolveRight) {
    const triplets t = random_rows(2000, 5u);
    const int n = t.n;
    std::vector<std::int32_t> np_of_block;
    for (const bool on : {true, false}) {
        analysis r = analyse(t, on);
        ASSERT_EQ(r.info[0], 0) << on;
        std::vector<std::int32_t> iw(4 * n), debg(400, 0);
        std::vector<float> w(n);
        std::int32_t job = 1;
        float rinfo = 0;
        std::string em;
        ma48bg(n, n, t.ne(), job, kxmnz::eqcol.data(), r.keep.data(), r.cntl, r.icntl, w.data(), iw.data(),
               r.info.data(), rinfo, 400, debg.data(), em);
        ASSERT_EQ(r.info[0], 0) << on;
        // The solve of A x = A (1..n), refined.
        std::vector<double> bd(n, 0.0);
        for (std::int32_t k = 0; k < t.ne(); ++k) bd[t.rows[k] - 1] += double(t.vals[k]) * t.cols[k];
        std::vector<float> b(bd.begin(), bd.end()), x(n), wk(4 * static_cast<std::size_t>(n)), err(3);
        std::vector<std::int32_t> iwk(2 * static_cast<std::size_t>(n)), cinfo(12);
        r.icntl[8] = 10;
        ma48c(n, n, false, 4, r.la, kxmnz::eqcoef.data(), kxmnz::eqrow.data(), r.keep.data(), r.cntl, r.icntl,
              b.data(), x.data(), err.data(), wk.data(), iwk.data(), cinfo.data());
        std::vector<double> xd(x.begin(), x.end());
        EXPECT_LT(lu_test::rel_err(xd, one_to_n(n)), 1e-4) << on;
        np_of_block.push_back(np_of_largest_block(r, n));
    }
    EXPECT_LT(np_of_block[0], np_of_block[1]);
}

// A column that is twice another: the analysis reports the rank and the dependent columns with
// the switch as without it.
TEST(TrialDenseSwitch, DependentColumnIsReportedAsWithoutTheSwitch) {
    triplets t = random_rows(2000, 6u);
    const int c1 = 17, c3 = 1999;
    triplets s;
    s.n = t.n;
    for (std::int32_t k = 0; k < t.ne(); ++k) {
        if (t.cols[k] == c3) continue;
        s.rows.push_back(t.rows[k]);
        s.cols.push_back(t.cols[k]);
        s.vals.push_back(t.vals[k]);
        if (t.cols[k] == c1) {
            s.rows.push_back(t.rows[k]);
            s.cols.push_back(c3);
            s.vals.push_back(2.0f * t.vals[k]);
        }
    }
    std::vector<std::vector<std::int32_t>> deps;
    for (const bool on : {true, false}) {
        const analysis r = analyse(s, on);
        EXPECT_EQ(r.info[0], 2) << on;
        EXPECT_EQ(r.info[4], s.n - 1) << on;
        std::vector<std::int32_t> dep = r.lindepj;
        std::sort(dep.begin(), dep.end());
        deps.push_back(dep);
    }
    EXPECT_EQ(deps[0], (std::vector<std::int32_t>{c1, c3}));
    EXPECT_EQ(deps[1], deps[0]);
}

}  // namespace
