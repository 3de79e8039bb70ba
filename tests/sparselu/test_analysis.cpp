// The analyse phase and the solve: transversal, block triangular form, the pivot search,
// singular cases, reuse of the kept order, and solves in both directions against LAPACK.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "linearsolution/kxsim_vt.hpp"
#include "linearsolution/lhs_labels.hpp"
#include "memory/kxmnz.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "runtime/vt_output.hpp"
#include "sparselu/amd_order.hpp"
#include "sparselu/factor_cache.hpp"
#include "sparselu/frontal_lu.hpp"
#include "sparselu/lu_controls.hpp"
#include "sparselu/m_ma50flo.hpp"
#include "sparselu/ma48a_clean.hpp"
#include "sparselu/ma48bg.hpp"
#include "sparselu/ma48c_solve.hpp"
#include "sparselu/mc13d_btf.hpp"
#include "sparselu/mc21_transversal.hpp"
#include "tests/runtime/end_fixture.hpp"
#include "tests/sparselu/lu_test_support.hpp"
#include "tools/lu_model_matrix/lu_model_matrix.hpp"

namespace {

using i32 = std::int32_t;

// Pattern by rows from (row, column) pairs, 1-based.
struct rows_pattern {
    std::vector<i32> icn, ip, lenr;
};
rows_pattern by_rows(int n, const std::vector<std::pair<int, int>>& e) {
    rows_pattern r;
    r.ip.assign(n, 0);
    r.lenr.assign(n, 0);
    for (auto [i, j] : e) ++r.lenr[i - 1];
    int p = 1;
    for (int i = 0; i < n; ++i) {
        r.ip[i] = p;
        p += r.lenr[i];
    }
    r.icn.assign(e.size(), 0);
    std::vector<int> fill(r.ip);
    for (auto [i, j] : e) r.icn[fill[i - 1]++ - 1] = j;
    return r;
}

TEST(Mc13d, EdgeCases) {
    i32 num = -1;
    mc13d(0, nullptr, 0, nullptr, nullptr, nullptr, nullptr, num, nullptr);
    EXPECT_EQ(num, 0);
    const int n = 5;
    auto run = [&](const std::vector<std::pair<int, int>>& e, std::vector<i32>& ior, std::vector<i32>& ib) {
        auto r = by_rows(n, e);
        ior.assign(n, 0);
        ib.assign(n, 0);
        std::vector<i32> iw(3 * n);
        mc13d(n, r.icn.data(), static_cast<i32>(r.icn.size()), r.ip.data(), r.lenr.data(), ior.data(), ib.data(), num,
              iw.data());
    };
    std::vector<i32> ior, ib;
    std::vector<std::pair<int, int>> diag, cyc, lower, upper;
    for (int i = 1; i <= n; ++i) {
        diag.push_back({i, i});
        cyc.push_back({i, i % n + 1});
        for (int j = 1; j <= n; ++j) {
            if (j <= i) lower.push_back({i, j});
            if (j >= i) upper.push_back({i, j});
        }
    }
    run(diag, ior, ib);
    EXPECT_EQ(num, n);
    EXPECT_EQ(ior, (std::vector<i32>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ib, (std::vector<i32>{1, 2, 3, 4, 5}));
    run(cyc, ior, ib);
    EXPECT_EQ(num, 1);
    EXPECT_EQ(ib[0], 1);
    EXPECT_EQ(ior[n - 1], 1);
    run(lower, ior, ib);
    EXPECT_EQ(num, n);
    EXPECT_EQ(ior, (std::vector<i32>{1, 2, 3, 4, 5}));
    run(upper, ior, ib);
    EXPECT_EQ(num, n);
    EXPECT_EQ(ior, (std::vector<i32>{5, 4, 3, 2, 1}));
}

// The blocks of patterns with their diagonals and some entries more are the strongly connected
// components of the graph of the rows (row i leads to every column it holds), in an order that
// leaves every entry on or below the block diagonal: found against the transitive closure. The
// rows' own entries and the cycles through them are where a node's low link meets itself.
TEST(Mc13d, BlocksOfRandomPatternsAreTheStronglyConnectedComponentsInLowerOrder) {
    std::mt19937 g(20261230);
    for (int trial = 0; trial < 60; ++trial) {
        const int n = 2 + trial % 40;
        std::uniform_int_distribution<int> pick(1, n);
        std::vector<std::pair<int, int>> e;
        for (int i = 1; i <= n; ++i)
            if (trial % 4 != 3 || i % 3 != 0) e.push_back({i, i});
        const int extra = n * (1 + trial % 3) / 2;
        for (int k = 0; k < extra; ++k) e.push_back({pick(g), pick(g)});
        std::sort(e.begin(), e.end());
        e.erase(std::unique(e.begin(), e.end()), e.end());
        std::vector<std::vector<char>> reach(n + 1, std::vector<char>(n + 1, 0));
        for (int i = 1; i <= n; ++i) reach[i][i] = 1;
        for (auto [i, j] : e) reach[i][j] = 1;
        for (int k = 1; k <= n; ++k)
            for (int i = 1; i <= n; ++i)
                if (reach[i][k])
                    for (int j = 1; j <= n; ++j) reach[i][j] = reach[i][j] || reach[k][j];
        auto r = by_rows(n, e);
        std::vector<i32> ior(n), ib(n), iw(3 * static_cast<std::size_t>(n));
        i32 num = -1;
        mc13d(n, r.icn.data(), static_cast<i32>(r.icn.size()), r.ip.data(), r.lenr.data(), ior.data(), ib.data(), num,
              iw.data());
        std::vector<int> block_of(n + 1, -1);
        for (int b = 0; b < num; ++b) {
            const int last = b + 1 < num ? ib[b + 1] - 1 : n;
            for (int k = ib[b]; k <= last; ++k) block_of[ior[k - 1]] = b;
        }
        for (int i = 1; i <= n; ++i) ASSERT_GE(block_of[i], 0) << "trial " << trial << ", node " << i;
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                EXPECT_EQ(block_of[i] == block_of[j], reach[i][j] && reach[j][i])
                    << "trial " << trial << ", nodes " << i << " and " << j;
        for (auto [i, j] : e) EXPECT_LE(block_of[j], block_of[i]) << "trial " << trial << ", entry " << i << ", " << j;
    }
}

// A plain augmenting-path matching, for comparison.
int plain_matching(int n, const std::vector<std::vector<int>>& rowcols) {
    std::vector<int> colmate(n + 1, 0);
    int count = 0;
    for (int r = 1; r <= n; ++r) {
        std::vector<char> seen(n + 1, 0);
        std::function<bool(int)> aug = [&](int u) {
            for (int c : rowcols[u]) {
                if (seen[c]) continue;
                seen[c] = 1;
                if (colmate[c] == 0 || aug(colmate[c])) {
                    colmate[c] = u;
                    return true;
                }
            }
            return false;
        };
        if (aug(r)) ++count;
    }
    return count;
}

TEST(Mc21, EdgeCasesAndRandomPatterns) {
    auto run = [](int n, const std::vector<std::pair<int, int>>& e, std::vector<i32>& iperm) {
        auto r = by_rows(n, e);
        iperm.assign(n, 0);
        i32 numnz = -1;
        mc21_methods::mc21a_interface(n, r.icn.data(), static_cast<i32>(r.icn.size()), r.ip.data(), r.lenr.data(),
                                      iperm.data(), numnz);
        return numnz;
    };
    std::vector<i32> iperm;
    std::vector<std::pair<int, int>> diag, bidiag;
    for (int i = 1; i <= 6; ++i) {
        diag.push_back({i, i});
        bidiag.push_back({i, i});
        if (i < 6) bidiag.push_back({i, i + 1});
    }
    EXPECT_EQ(run(6, diag, iperm), 6);
    EXPECT_EQ(iperm, (std::vector<i32>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(run(6, bidiag, iperm), 6);
    EXPECT_EQ(iperm, (std::vector<i32>{1, 2, 3, 4, 5, 6}));
    // A diagonal without a zero is the transversal, whatever else the rows hold.
    std::vector<std::pair<int, int>> full;
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) full.push_back({i, j});
    EXPECT_EQ(run(4, full, iperm), 4);
    EXPECT_EQ(iperm, (std::vector<i32>{1, 2, 3, 4}));
    EXPECT_EQ(run(3, {}, iperm), 0);
    EXPECT_EQ(iperm, (std::vector<i32>{0, 0, 0}));
    EXPECT_EQ(run(2, {{1, 1}, {2, 1}}, iperm), 1);
    EXPECT_EQ(iperm[0], 1);
    EXPECT_EQ(iperm[1], 0);

    std::mt19937 g(17);
    for (int trial = 0; trial < 40; ++trial) {
        const int n = 5 + trial * 7;
        std::uniform_int_distribution<int> pick(1, n);
        std::vector<std::pair<int, int>> e;
        std::vector<std::vector<int>> rc(n + 1);
        const int ne = n * (1 + trial % 3);
        for (int k = 0; k < ne; ++k) {
            const int i = pick(g), j = pick(g);
            e.push_back({i, j});
            rc[i].push_back(j);
        }
        const i32 numnz = run(n, e, iperm);
        EXPECT_EQ(numnz, plain_matching(n, rc)) << n;
        std::set<int> rows;
        for (int c = 1; c <= n; ++c) {
            const int r = iperm[c - 1];
            if (r == 0) continue;
            EXPECT_TRUE(rows.insert(r).second);
            EXPECT_NE(std::find(rc[r].begin(), rc[r].end(), c), rc[r].end());
        }
        EXPECT_EQ(static_cast<int>(rows.size()), numnz);
    }
}

// The analyse, factorize and solve pipeline on the nonzero storage.
struct system {
    int m, n;
    std::vector<float> a;
    std::vector<i32> irn, jcn;
    std::vector<i32> keep, map, info = std::vector<i32>(12), iw;
    std::vector<float> w;
    float cntl[5];
    i32 icntl[9];
    float rinfo = 0;
    std::vector<i32> lindepj;
    std::string errmes;

    system(int m_, int n_) : m(m_), n(n_) { ma48i(cntl, icntl); }
    void add(int i, int j, float v) {
        irn.push_back(i);
        jcn.push_back(j);
        a.push_back(v);
    }
    int ne() const { return static_cast<int>(a.size()); }
    void analyse(int la = 0) {
        if (la == 0) la = 2 * ne();
        std::string em;
        kxmnz::allmnz(kxmnz::eqcoef.allocated() ? "d" : "p", la, la, em);
        for (int k = 0; k < ne(); ++k) {
            kxmnz::eqcoef(k + 1) = a[k];
            kxmnz::eqrow(k + 1) = irn[k];
            kxmnz::eqcol(k + 1) = jcn[k];
        }
        keep.assign(ma48mod::keep_length(m, n), 0);
        ma48mod::ma48a_clean(m, n, ne(), 1, la, kxmnz::eqcoef.data(), kxmnz::eqrow.data(), kxmnz::eqcol.data(),
                             keep.data(), cntl, icntl, info.data(), rinfo, lindepj);
        map.assign(kxmnz::eqcol.data(), kxmnz::eqcol.data() + ne());
    }
    void factorize() {
        w.assign(std::max(m, 1), 0.0f);
        iw.assign(2 * (m + n), 0);
        i32 job = 1;
        std::vector<i32> debg(400, 0);
        ma48bg(m, n, ne(), job, map.data(), keep.data(), cntl, icntl, w.data(), iw.data(), info.data(), rinfo, 400,
               debg.data(), errmes);
    }
    std::vector<double> dense() const {
        std::vector<double> d(static_cast<std::size_t>(m) * n, 0.0);
        for (int k = 0; k < ne(); ++k) d[(irn[k] - 1) + static_cast<std::size_t>(jcn[k] - 1) * m] += a[k];
        return d;
    }
    std::vector<float> solve(const std::vector<float>& b, bool trans, int job, float* err, i32& status) {
        std::vector<float> x(trans ? m : n), wk(4 * std::max(m, n));
        std::vector<i32> iwk(2 * std::max(m, n));
        i32 inf[12] = {};
        ma48c(m, n, trans, job, static_cast<i32>(kxmnz::mmnz), kxmnz::eqcoef.data(), kxmnz::eqrow.data(), keep.data(),
              cntl, icntl, b.data(), x.data(), err, wk.data(), iwk.data(), inf);
        status = inf[0];
        return x;
    }
};

// A random n x n system with block structure hidden by random permutations, some
// duplicates and a few dense rows and columns.
system random_system(int n, std::uint32_t seed, int dense_lines) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<float> v(-1.0f, 1.0f);
    std::vector<int> pr(n), pc(n);
    std::iota(pr.begin(), pr.end(), 1);
    std::iota(pc.begin(), pc.end(), 1);
    std::shuffle(pr.begin(), pr.end(), g);
    std::shuffle(pc.begin(), pc.end(), g);
    system s(n, n);
    // Blocks of random sizes along the diagonal, lower coupling between blocks.
    int start = 1;
    while (start <= n) {
        const int len = std::min(n - start + 1, 1 + static_cast<int>(g() % 12));
        for (int j = start; j < start + len; ++j) {
            s.add(pr[j - 1], pc[j - 1], 3.0f + v(g));
            for (int k = 0; k < 2 && len > 1; ++k) {
                const int i = start + static_cast<int>(g() % len);
                s.add(pr[i - 1], pc[j - 1], v(g));
            }
            if (j > 1 && g() % 3 == 0) s.add(pr[j - 1], pc[static_cast<int>(g() % (j - 1))], v(g));
        }
        start += len;
    }
    for (int d = 0; d < dense_lines; ++d) {
        const int line = 1 + static_cast<int>(g() % n);
        for (int k = 1; k <= n; k += 2) {
            s.add(pr[std::max(line, k) - 1], pc[k - 1], 0.1f * v(g));
            s.add(pr[k - 1], pc[line - 1], 0.1f * v(g));
        }
    }
    // Duplicates: the same entry given twice.
    for (int k = 0; k < 5; ++k) {
        const int t = static_cast<int>(g() % s.ne());
        s.add(s.irn[t], s.jcn[t], 0.5f * v(g));
    }
    return s;
}

// A 5 x 5 system whose column 4 is column 1 plus column 2 plus own in row 4 (singular for 0).
system column4_near_1_plus_2(float own) {
    system s(5, 5);
    const float c1[] = {2, 1, 0, 0, 1}, c2[] = {0, 3, 1, 0, 0}, c4[] = {0, 0, 0, 1, 0};
    for (int i = 1; i <= 5; ++i) {
        if (c1[i - 1] != 0) s.add(i, 1, c1[i - 1]);
        if (c2[i - 1] != 0) s.add(i, 2, c2[i - 1]);
        const float v4 = c1[i - 1] + c2[i - 1] + own * c4[i - 1];
        if (v4 != 0) s.add(i, 4, v4);
    }
    s.add(4, 3, 5);
    s.add(1, 3, 1);
    s.add(5, 5, 2);
    s.add(4, 5, 1);
    return s;
}

class Analysis : public ::testing::Test {
protected:
    void SetUp() override {
        vt_test::start_run();
        kxmnz::reset();
        m_ma50flo::reset();
    }
    void TearDown() override {
        vt_output::set_terminal_sink(nullptr);
        kxmnz::reset();
        m_ma50flo::reset();
    }
};

TEST_F(Analysis, RandomSystemsSolveBothWaysLikeLapack) {
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    int checked = 0;
    const int sizes[] = {1, 2, 9, 40, 90, 150, 200};
    std::uint32_t seed = 1;
    for (int n : sizes) {
        for (int dense : {0, 2}) {
            system s = random_system(n, seed++, n > 20 ? dense : 0);
            s.analyse();
            ASSERT_EQ(s.info[0], 0) << n;
            s.factorize();
            ASSERT_EQ(s.info[0], 0) << n;
            const auto d = s.dense();
            if (lu_test::rcond_of(d, n) < 1e-3) continue;
            ++checked;
            for (bool trans : {false, true}) {
                std::vector<double> xref(n);
                for (int j = 0; j < n; ++j) xref[j] = 1.0 + 0.01 * j;
                std::vector<double> bd(n, 0.0);
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i)
                        bd[trans ? j : i] += d[i + static_cast<std::size_t>(j) * n] * xref[trans ? i : j];
                std::vector<float> b(bd.begin(), bd.end());
                const auto ref = lu_test::dense_solve(d, n, std::vector<double>(b.begin(), b.end()), trans);
                float err[3] = {};
                i32 st = 0;
                const auto x = s.solve(b, trans, 1, err, st);
                EXPECT_EQ(st, 0);
                EXPECT_LE(lu_test::rel_err(std::vector<double>(x.begin(), x.end()), ref), 1e-4) << n << trans;
                const auto x4 = s.solve(b, trans, 4, err, st);
                EXPECT_EQ(st, 0);
                // Relative residual in double.
                double rmax = 0, bmax = 0;
                for (int i = 0; i < n; ++i) {
                    double r = b[i];
                    for (int j = 0; j < n; ++j)
                        r -= (trans ? d[j + static_cast<std::size_t>(i) * n] : d[i + static_cast<std::size_t>(j) * n]) *
                             x4[j];
                    rmax = std::max(rmax, std::fabs(r));
                    bmax = std::max(bmax, std::fabs(double(b[i])));
                }
                EXPECT_LE(rmax / bmax, 1e-6) << n << trans;
                const auto x2 = s.solve(b, trans, 2, err, st);
                EXPECT_LE(err[0], 1e-5f);
            }
        }
    }
    EXPECT_GE(checked, 8);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("[MA48C. Iterative refinement took "), std::string::npos);
}

// JOB 2's backward error is the componentwise one of the solution it returns, formed here from
// the matrix (duplicates summed in single precision in input order, as the analysis sums them).
TEST_F(Analysis, BackwardErrorOfJobTwoIsThatOfItsSolution) {
    struct sample {
        int n;
        std::uint32_t seed;
        int dense_lines;
    };
    for (const sample& c : {sample{40, 9, 1}, sample{90, 21, 2}, sample{150, 5, 3}}) {
        system s = random_system(c.n, c.seed, c.dense_lines);
        s.analyse();
        ASSERT_EQ(s.info[0], 0);
        s.factorize();
        ASSERT_EQ(s.info[0], 0);
        const int n = c.n;
        std::vector<float> af(static_cast<std::size_t>(n) * n, 0.0f);
        for (int k = 0; k < s.ne(); ++k) af[(s.irn[k] - 1) + static_cast<std::size_t>(s.jcn[k] - 1) * n] += s.a[k];
        for (bool trans : {false, true}) {
            std::vector<float> b(n);
            for (int i = 0; i < n; ++i) b[i] = 1.0f + 0.25f * static_cast<float>(i % 7);
            float err[3] = {};
            i32 st = 0;
            const auto x = s.solve(b, trans, 2, err, st);
            ASSERT_EQ(st, 0);
            double omega = 0.0;
            for (int i = 0; i < n; ++i) {
                double r = b[i], ax = 0.0;
                for (int j = 0; j < n; ++j) {
                    const std::size_t row = trans ? j : i, col = trans ? i : j;
                    const std::size_t at = row + col * static_cast<std::size_t>(n);
                    const double v = af[at];
                    r -= v * x[j];
                    ax += std::fabs(v * x[j]);
                }
                omega = std::max(omega, std::fabs(r) / (ax + std::fabs(double(b[i]))));
            }
            ASSERT_GT(omega, 0.0) << n << trans;
            EXPECT_NEAR(err[0], omega, 1e-4 * omega) << n << trans;
            EXPECT_EQ(err[1], 0.0f) << n << trans;
        }
    }
}

TEST_F(Analysis, SingularMatricesAndBadArguments) {
    {  // structurally singular: column 3 has entries only in rows 1 and 2, as do 1 and 2... rank 3 of 4
        system s(4, 4);
        s.add(1, 1, 1);
        s.add(2, 1, 1);
        s.add(1, 2, 2);
        s.add(2, 2, 1);
        s.add(1, 3, 1);
        s.add(2, 3, 3);
        s.add(3, 4, 1);
        s.add(4, 4, 1);
        s.add(2, 1, 0.5f);  // a duplicate, given after entries of later columns
        s.analyse();
        EXPECT_EQ(s.info[0], -4);
        EXPECT_EQ(s.info[9], 3);
        EXPECT_EQ(s.lindepj, (std::vector<i32>{1, 2, 3}));
        // The analysis works in JCN; a refused matrix gets its columns back as they were given.
        EXPECT_EQ(s.map, s.jcn);
        EXPECT_EQ(std::vector<i32>(kxmnz::eqrow.data(), kxmnz::eqrow.data() + s.ne()), s.irn);
    }
    {  // exactly singular: column 4 = column 1 + column 2
        system s = column4_near_1_plus_2(0.0f);
        s.analyse();
        EXPECT_EQ(s.info[0], 2);
        EXPECT_EQ(s.info[4], 4);
        std::vector<i32> dep = s.lindepj;
        std::sort(dep.begin(), dep.end());
        EXPECT_EQ(dep, (std::vector<i32>{1, 2, 4}));
    }
    {  // rectangular: one block, the factorization finds the rank
        system s(6, 4);
        for (int j = 1; j <= 4; ++j) {
            s.add(j, j, 2.0f);
            s.add(j + 2, j, 1.0f);
        }
        s.analyse();
        EXPECT_EQ(s.info[0], 0);
        s.factorize();
        EXPECT_EQ(s.info[0], 0);
        EXPECT_EQ(s.info[4], 4);
    }
    {  // bad job, short storage, index out of range
        system s(2, 2);
        s.add(1, 1, 1);
        s.add(2, 2, 1);
        std::vector<i32> keep(ma48mod::keep_length(2, 2));
        std::vector<float> a = {1, 1, 0, 0};
        std::vector<i32> irn = {1, 2, 0, 0}, jcn = {1, 2, 0, 0};
        ma48mod::ma48a_clean(2, 2, 2, 7, 4, a.data(), irn.data(), jcn.data(), keep.data(), s.cntl, s.icntl,
                             s.info.data(), s.rinfo, s.lindepj);
        EXPECT_EQ(s.info[0], -6);
        ma48mod::ma48a_clean(2, 2, 2, 1, 3, a.data(), irn.data(), jcn.data(), keep.data(), s.cntl, s.icntl,
                             s.info.data(), s.rinfo, s.lindepj);
        EXPECT_EQ(s.info[0], -3);
        EXPECT_EQ(s.info[2], 4);
        jcn[1] = 3;
        ma48mod::ma48a_clean(2, 2, 2, 1, 4, a.data(), irn.data(), jcn.data(), keep.data(), s.cntl, s.icntl,
                             s.info.data(), s.rinfo, s.lindepj);
        EXPECT_EQ(s.info[0], -5);
        EXPECT_EQ(s.info[11], 1);
        irn[0] = 0;
        ma48mod::ma48a_clean(2, 2, 2, 1, 4, a.data(), irn.data(), jcn.data(), keep.data(), s.cntl, s.icntl,
                             s.info.data(), s.rinfo, s.lindepj);
        EXPECT_EQ(s.info[0], -5);
        EXPECT_EQ(s.info[11], 2);
        // The columns counted in a refused call are not carried into the next one, which sums
        // a duplicate entry (row 2 of column 2 given twice).
        std::vector<float> a2 = {1, 1, 0.5f, 0, 0, 0};
        std::vector<i32> irn2 = {1, 2, 2, 0, 0, 0}, jcn2 = {1, 2, 2, 0, 0, 0};
        ma48mod::ma48a_clean(2, 2, 3, 1, 6, a2.data(), irn2.data(), jcn2.data(), keep.data(), s.cntl, s.icntl,
                             s.info.data(), s.rinfo, s.lindepj);
        EXPECT_EQ(s.info[0], 0);
        EXPECT_EQ(s.info[4], 2);
        EXPECT_EQ(s.info[10], 1);
    }
}

// The refined solve (JOB 4) of A x = A 1 on the factors in the nonzero storage, for the values
// of the system times `scale`: its status and the largest residual over the largest |b|.
double refined_residual(system& s, float scale, i32& status) {
    std::vector<double> bd(s.n, 0.0);
    for (int k = 0; k < s.ne(); ++k) bd[s.irn[k] - 1] += double(scale * s.a[k]);
    const std::vector<float> b(bd.begin(), bd.end());
    float err[3] = {};
    const auto x = s.solve(b, false, 4, err, status);
    std::vector<double> r(b.begin(), b.end());
    for (int k = 0; k < s.ne(); ++k) r[s.irn[k] - 1] -= double(scale * s.a[k]) * x[s.jcn[k] - 1];
    double rmax = 0, bmax = 0;
    for (int i = 0; i < s.n; ++i) {
        rmax = std::max(rmax, std::fabs(r[i]));
        bmax = std::max(bmax, std::fabs(double(b[i])));
    }
    return rmax / bmax;
}

// Two cases: a random system with dense lines, and a model-shaped one (long coupling rows and
// columns, a large strongly connected block) whose elimination updates through rows and through
// columns and fills both ways. Its refined solve must also meet the residual. The same order and
// factors come run after run and with one, two or four threads for the parallel regions.
TEST_F(Analysis, SameInputGivesTheSameOrderAndFactorsBitForBit) {
    const auto model = lu_model_matrix::generate(4000);
    for (const bool model_shaped : {false, true}) {
        const auto make = [&] {
            if (!model_shaped) return random_system(120, 77, 2);
            system s(model.n, model.n);
            for (std::size_t k = 0; k < model.row.size(); ++k) s.add(model.row[k], model.col[k], model.val[k]);
            return s;
        };
        std::vector<i32> keep0;
        std::vector<float> a0;
        // Once more on one thread, then with two and four threads for the parallel regions.
        const int threads_before = omp_get_max_threads();
        for (const int threads : {1, 1, 2, 4}) {
            const bool first = keep0.empty();
            omp_set_num_threads(threads);
            m_ma50flo::reset();
            system s = make();
            s.analyse(model_shaped ? 12 * s.ne() : 0);
            ASSERT_EQ(s.info[0], 0);
            s.factorize();
            ASSERT_EQ(s.info[0], 0);
            const std::vector<float> a(kxmnz::eqcoef.data(), kxmnz::eqcoef.data() + s.info[3]);
            omp_set_num_threads(threads_before);
            if (first) {
                keep0 = s.keep;
                a0 = a;
                continue;
            }
            EXPECT_EQ(s.keep, keep0);
            ASSERT_EQ(a.size(), a0.size());
            EXPECT_EQ(0, std::memcmp(a.data(), a0.data(), sizeof(float) * a.size()));
            if (!model_shaped) continue;
            i32 st = 0;
            const double relres = refined_residual(s, 1.0f, st);
            EXPECT_EQ(st, 0);
            EXPECT_LE(relres, 1e-6);
        }
    }
}

// The pivot order of a model-shaped system is pinned: what the analysis gives (KEEP, the rows of
// the entries in block order, the map, INFO) hashes to the value of the order as last settled.
// Work on the analysis's speed leaves it so; a deliberate change of the order changes the value.
TEST_F(Analysis, ModelShapedOrderIsPinned) {
    const auto model = lu_model_matrix::generate(3000);
    system s(model.n, model.n);
    for (std::size_t k = 0; k < model.row.size(); ++k) s.add(model.row[k], model.col[k], model.val[k]);
    s.analyse(12 * s.ne());
    ASSERT_EQ(s.info[0], 0);
    const i32 nb = s.keep[keep_offsets(s.n, s.n, 0).kblock + 3 - 1];
    const i32 newne = s.keep[keep_offsets(s.n, s.n, nb).kblock - 1] - 1;
    std::uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](const i32* p, std::size_t count) {
        const auto* b = reinterpret_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < count * sizeof(i32); ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(s.keep.data(), s.keep.size());
    mix(kxmnz::eqrow.data(), static_cast<std::size_t>(newne));
    mix(s.map.data(), s.map.size());
    mix(s.info.data(), s.info.size());
    EXPECT_EQ(h, 0x77cf1363c8d9fdb0ull);
}

// The system of a generated model-shaped matrix.
system model_system(const lu_model_matrix::triplets& t) {
    system s(t.n, t.n);
    for (std::size_t k = 0; k < t.row.size(); ++k) s.add(t.row[k], t.col[k], t.val[k]);
    return s;
}

// The map the analysis leaves in JCN: every entry given goes to a place of its own column's part
// of IRN (inside its block from IPTRD, outside it from IPTRO) that holds its row's new number,
// entries given twice share their place, every place is taken once, and a triangular block's
// column holds its diagonal first. The map is made over the rows by unique entry in place.
TEST_F(Analysis, TheMapPutsEveryEntryAtItsRowInItsColumn) {
    system wide(7, 11), tall(11, 7);
    std::mt19937 g(20261230u);
    for (int k = 0; k < 40; ++k) {
        wide.add(1 + static_cast<int>(g() % 7), 1 + static_cast<int>(g() % 11), 1.0f + static_cast<float>(k));
        tall.add(1 + static_cast<int>(g() % 11), 1 + static_cast<int>(g() % 7), 1.0f + static_cast<float>(k));
    }
    system model = model_system(lu_model_matrix::generate(2000));
    model.add(model.irn[7], model.jcn[7], 0.25f);  // a duplicate, given last
    const struct {
        const char* what;
        system s;
        i32 minorder;
    } cases[] = {
        {"blocks of up to 12, two dense lines", random_system(300, 5u, 2), 1},
        {"the same, blocks under 20 joined to the next", random_system(300, 5u, 2), 20},
        {"blocks of up to 12, no dense line", random_system(200, 9u, 0), 1},
        {"model-shaped 2000", model, 1},
        {"7 x 11", wide, 1},
        {"11 x 7", tall, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        system s = c.s;
        s.icntl[5] = c.minorder;
        s.analyse(4 * s.ne());
        ASSERT_GE(s.info[0], 0);
        const int m = s.m, n = s.n;
        const i32 nb = s.keep[keep_offsets(m, n, 0).kblock + 3 - 1];
        const keep_offsets ko(m, n, nb);
        const auto keep = [&s](std::int64_t at) { return s.keep[at - 1]; };
        const i32 nu = keep(ko.kblock) - 1;
        std::vector<i32> colpos(n + 1, 0), block_of(n + 1, 0);
        for (int k = 1; k <= n; ++k) colpos[keep(m + k)] = k;
        std::vector<std::pair<int, int>> block_range;
        for (int b = 1, k = 1; b <= nb; ++b) {
            block_range.push_back({k, k + keep(ko.nblock + 3 * b) - 1});
            for (int t = 0; t < keep(ko.nblock + 3 * b); ++t) block_of[k++] = b - 1;
        }
        std::map<std::pair<int, int>, i32> place_of;
        std::vector<int> taken(nu + 1, 0);
        for (int e = 0; e < s.ne(); ++e) {
            const i32 place = std::abs(s.map[e]);
            ASSERT_GE(place, 1);
            ASSERT_LE(place, nu);
            const i32 row = keep(s.irn[e]), col = colpos[s.jcn[e]];
            EXPECT_EQ(kxmnz::eqrow(place), row) << "entry " << e;
            const auto [lo, hi] = nb == 1 ? std::pair<int, int>{1, m} : block_range[block_of[col]];
            const bool inside = row >= lo && row <= hi;
            const std::int64_t from = inside ? ko.iptrd : ko.iptro;
            EXPECT_GE(place, keep(from + col)) << "entry " << e;
            EXPECT_LT(place, keep(from + col + 1)) << "entry " << e;
            const auto [at, fresh] = place_of.insert({{s.irn[e], s.jcn[e]}, place});
            if (fresh) ++taken[place];
            EXPECT_EQ(at->second, place) << "entry " << e;
        }
        EXPECT_EQ(static_cast<i32>(place_of.size()), nu);
        EXPECT_EQ(std::count(taken.begin() + 1, taken.end(), 1), nu);
        EXPECT_EQ(s.map[0] < 0, nu < s.ne());
        for (int b = 1; b <= nb; ++b) {
            if (keep(ko.mblock + 3 * b) != -1) continue;
            for (int k = block_range[b - 1].first; k <= block_range[b - 1].second; ++k) {
                EXPECT_EQ(kxmnz::eqrow(keep(ko.iptrd + k)), k) << "column " << k;
            }
        }
    }
}

// A random pattern (5 entries a row beside the diagonal) fills catastrophically under every
// order. Being far from symmetric, its elimination turns dense later than the counts of the
// order on B + B^T say, and its dense tail starts later: its factors hold no more entries than
// KLU's (tol 0.1) on the same matrix, 42.50 an entry of A at order 1000 as bench_sparse_lu
// measures them (47.09 with the tail where the counts put it). The refined solve meets the
// residual.
TEST_F(Analysis, UnsymmetricRandomPatternFillsNoMoreThanTheReferenceSolver) {
    system s = model_system(lu_model_matrix::random_rows(1000, 20261228u));
    s.analyse(80 * s.ne());
    ASSERT_EQ(s.info[0], 0);
    s.factorize();
    ASSERT_EQ(s.info[0], 0);
    EXPECT_LE(double(kxma48b1::totnzludiag), 42.50 * s.ne());
    i32 st = 0;
    EXPECT_LE(refined_residual(s, 1.0f, st), 1e-6);
    EXPECT_EQ(st, 0);
}

// A power-law graph of 10,000 nodes (a circuit's): the order sets its hubs aside, and the nodes
// whose neighbours are all hubs stand apart from the rest of the order. Where they came after it,
// at the end where the elimination turns dense, each stored a row and a column of zeros in the
// trial's dense part: 12.80 entries per entry of A against KLU's 12.53 (tol 0.1) on the same
// matrix as bench_sparse_lu measures them. The factors hold no more than KLU's, and the refined
// solve meets the residual.
TEST_F(Analysis, PowerLawGraphFillsNoMoreThanTheReferenceSolver) {
    system s = model_system(lu_model_matrix::power_law(10000, 20261229u));
    std::set<std::pair<int, int>> entries;
    for (int k = 0; k < s.ne(); ++k) entries.insert({s.irn[k], s.jcn[k]});
    s.analyse(16 * s.ne());
    ASSERT_EQ(s.info[0], 0);
    s.factorize();
    ASSERT_EQ(s.info[0], 0);
    EXPECT_LE(double(kxma48b1::totnzludiag), 12.53 * double(entries.size()));
    i32 st = 0;
    EXPECT_LE(refined_residual(s, 1.0f, st), 1e-6);
    EXPECT_EQ(st, 0);
}

// Blocks of a band below the pattern order's size (the Markowitz search takes them) whose columns
// hold a few entries: more than eps_col of the block's order, but at most 16, so none is set
// aside as dense. Diagonally dominant, the band's factors keep to the band (no fill), where
// columns set aside took the block's whole dense part with them, stored full (n^2).
TEST_F(Analysis, SmallBandBlocksKeepTheirFactorsInsideTheBand) {
    struct band_case {
        int n, half;
    };
    for (const band_case c : {band_case{100, 2}, band_case{100, 7}, band_case{127, 5}, band_case{60, 3}}) {
        std::mt19937 g(20261230u + static_cast<std::uint32_t>(c.n * 16 + c.half));
        std::uniform_real_distribution<float> v(-1.0f, 1.0f);
        system s(c.n, c.n);
        for (int j = 1; j <= c.n; ++j)
            for (int i = std::max(1, j - c.half); i <= std::min(c.n, j + c.half); ++i)
                s.add(i, j, i == j ? 4.0f * float(c.half) + v(g) : v(g));
        s.analyse(20 * s.ne());
        ASSERT_EQ(s.info[0], 0) << c.n << " " << c.half;
        s.factorize();
        ASSERT_EQ(s.info[0], 0) << c.n << " " << c.half;
        EXPECT_EQ(kxma48b1::totnzludiag, s.ne()) << c.n << " " << c.half;
        i32 st = 0;
        EXPECT_LE(refined_residual(s, 1.0f, st), 1e-6) << c.n << " " << c.half;
        EXPECT_EQ(st, 0);
    }
}

// A small block a quarter full whose elimination fills little: four dense diagonal blocks of 12
// joined in a cycle by one entry each (order 48, one irreducible block that the Markowitz search
// takes). The search stays sparse while the active part is under half full, and its factors hold
// about the four blocks' entries, where leaving the block to the dense kernels at once stored
// all 48 x 48.
TEST_F(Analysis, SmallBlockAQuarterFullIsEliminatedSparse) {
    constexpr int parts = 4, part = 12, n = parts * part;
    std::mt19937 g(20261231u);
    std::uniform_real_distribution<float> v(-1.0f, 1.0f);
    system s(n, n);
    for (int b = 0; b < parts; ++b) {
        const int o = b * part;
        for (int j = 1; j <= part; ++j)
            for (int i = 1; i <= part; ++i) s.add(o + i, o + j, i == j ? 2.0f * part + v(g) : v(g));
        // The last row of this part meets the first column of the next.
        s.add(o + part, (o + part) % n + 1, 0.1f);
    }
    s.analyse(20 * s.ne());
    ASSERT_EQ(s.info[0], 0);
    s.factorize();
    ASSERT_EQ(s.info[0], 0);
    EXPECT_LE(kxma48b1::totnzludiag, n * n / 2);
    i32 st = 0;
    EXPECT_LE(refined_residual(s, 1.0f, st), 1e-6);
    EXPECT_EQ(st, 0);
}

// The first position and the order of the largest diagonal block an analysis left in KEEP.
struct block_span {
    i32 start = 0, order = 0;
};
block_span largest_block(const system& s) {
    const i32 nb = s.keep[keep_offsets(s.n, s.n, 0).kblock + 3 - 1];
    const keep_offsets ko(s.n, s.n, nb);
    block_span best;
    i32 start = 1;
    for (i32 jb = 1; jb <= nb; ++jb) {
        const i32 nc = s.keep[ko.nblock + 3 * jb - 1];
        if (nc > best.order) best = {start, nc};
        start += nc;
    }
    return best;
}

// The large block of a model-shaped system is ordered on its pattern and its pivots chosen by
// a trial factorization, whose factors the factorization takes as they are when it is given the
// same values. With switch 27 on (which reports every column whose recommended row was not
// taken) the block factorization computes every block again on the analysis's recommended rows
// instead. Both factorizations solve the system to the residual; the factors taken hold fewer
// entries. Changed values are factorized afresh, as switch 27 does.
TEST_F(Analysis, FactorsTakenFromTheAnalysisAndComputedAgain) {
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    system s = model_system(lu_model_matrix::generate(3000));
    s.analyse(12 * s.ne());
    ASSERT_EQ(s.info[0], 0);
    ASSERT_GE(largest_block(s).order, 1000);
    const std::int64_t la = kxmnz::mmnz;
    const std::vector<float> a0(kxmnz::eqcoef.data(), kxmnz::eqcoef.data() + la);
    const std::vector<i32> r0(kxmnz::eqrow.data(), kxmnz::eqrow.data() + la);
    const std::vector<i32> keep0 = s.keep;
    // Factorizes the analysed values times `scale` (1 or the changed ones), then solves A x = A 1
    // with refinement; returns the storage the factors needed and the residual.
    const auto factorize_and_solve = [&](bool recompute, float scale, i32& need, double& relres) {
        std::copy(a0.begin(), a0.end(), kxmnz::eqcoef.data());
        std::copy(r0.begin(), r0.end(), kxmnz::eqrow.data());
        for (int k = 0; k < s.ne(); ++k) kxmnz::eqcoef(k + 1) = scale * s.a[k];
        s.keep = keep0;
        std::vector<float> w(s.n);
        std::vector<i32> iw(4 * s.n), debg(400, 0), info(12, 0);
        if (recompute) debg[27 - 1] = 1;
        i32 job = 1;
        float rinfo = 0;
        std::string em;
        ma48bg(s.n, s.n, s.ne(), job, s.map.data(), s.keep.data(), s.cntl, s.icntl, w.data(), iw.data(), info.data(),
               rinfo, 400, debg.data(), em);
        ASSERT_EQ(info[0], 0);
        need = info[3];
        i32 st = 0;
        relres = refined_residual(s, scale, st);
        EXPECT_EQ(st, 0);
    };
    i32 taken = 0, computed = 0, changed = 0, changed_computed = 0;
    double res_taken = 1, res_computed = 1, res_changed = 1, res_changed_computed = 1;
    factorize_and_solve(false, 1.0f, taken, res_taken);
    factorize_and_solve(true, 1.0f, computed, res_computed);
    factorize_and_solve(false, 0.75f, changed, res_changed);
    factorize_and_solve(true, 0.75f, changed_computed, res_changed_computed);
    EXPECT_LE(res_taken, 1e-6);
    EXPECT_LE(res_computed, 1e-6);
    EXPECT_LE(res_changed, 1e-6);
    EXPECT_LT(taken, computed);
    EXPECT_EQ(changed, changed_computed);
}

// A column of the large block of a model-shaped system that is the sum of two others: the
// trial factorization finds no pivot for it and the block is searched on its values instead,
// which reports it with the columns it is made of.
TEST_F(Analysis, DependentColumnInALargeBlockIsReported) {
    const auto model = lu_model_matrix::generate(3000);
    // Three columns of the large block (as the analysis of the plain model finds it).
    system plain = model_system(model);
    plain.analyse(12 * plain.ne());
    ASSERT_EQ(plain.info[0], 0);
    const block_span core = largest_block(plain);
    ASSERT_GE(core.order, 1000);
    const i32 c1 = plain.keep[plain.n + core.start - 1], c2 = plain.keep[plain.n + core.start],
              c3 = plain.keep[plain.n + core.start + 1];
    // Column c3 becomes column c1 plus column c2.
    system s(model.n, model.n);
    for (std::size_t k = 0; k < model.row.size(); ++k) {
        if (model.col[k] == c3) continue;
        s.add(model.row[k], model.col[k], model.val[k]);
        if (model.col[k] == c1 || model.col[k] == c2) s.add(model.row[k], c3, model.val[k]);
    }
    s.analyse(12 * s.ne());
    EXPECT_EQ(s.info[0], 2);
    EXPECT_EQ(s.info[4], model.n - 1);
    std::vector<i32> dep = s.lindepj;
    std::sort(dep.begin(), dep.end());
    std::vector<i32> want{c1, c2, c3};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(dep, want);
}

// A later analysis of the same pattern with pivot reuse on (as the analysis leaves it after a
// full-rank order) factorizes the large block again in the kept order, and the factorization
// takes those factors: with every value times 1.5 the order is the kept one and the factors need
// the storage of the first step's taken ones (factors computed again need more, see above). Values
// changed by up to 2 per cent keep the status and the residual; a column made the sum of two
// others is still reported with them.
TEST_F(Analysis, LaterStepOfThePatternFactorizesTheKeptOrderAgain) {
    const auto model = lu_model_matrix::generate(3000);
    system s = model_system(model);
    s.analyse(12 * s.ne());
    ASSERT_EQ(s.info[0], 0);
    ASSERT_GE(largest_block(s).order, 1000);
    ASSERT_TRUE(m_ma50flo::attempt_reuse);
    s.factorize();
    ASSERT_EQ(s.info[0], 0);
    const i32 need1 = s.info[3];
    const std::vector<i32> keep1 = s.keep;
    std::vector<i32> debg(400, 0);
    const auto step = [&](const std::vector<float>& values, i32& status_a, i32& status_b, double& relres) {
        s.a = values;
        s.analyse(12 * s.ne());
        status_a = s.info[0];
        if (status_a != 0) return;
        s.factorize();
        status_b = s.info[0];
        i32 st = 0;
        relres = refined_residual(s, 1.0f, st);
        EXPECT_EQ(st, 0);
    };
    std::vector<float> scaled = model.val;
    for (float& v : scaled) v *= 1.5f;
    i32 sa = -99, sb = -99;
    double relres = 1;
    step(scaled, sa, sb, relres);
    EXPECT_EQ(sa, 0);
    EXPECT_EQ(sb, 0);
    EXPECT_EQ(s.keep, keep1);
    EXPECT_EQ(s.info[3], need1);
    EXPECT_LE(relres, 1e-6);
    std::mt19937 g(5);
    std::uniform_real_distribution<float> d(-0.02f, 0.02f);
    for (int k = 0; k < 3; ++k) {
        std::vector<float> changed = model.val;
        for (float& v : changed) v *= 1.0f + d(g);
        sa = sb = -99;
        step(changed, sa, sb, relres);
        EXPECT_EQ(sa, 0) << "step " << k + 2;
        EXPECT_EQ(sb, 0) << "step " << k + 2;
        EXPECT_LE(relres, 1e-6) << "step " << k + 2;
    }
    // A column that becomes the sum of two others in the reused order (column c3 on the rows of
    // c1 and c2, first with values of its own): the same report as in a first analysis.
    const block_span core = largest_block(s);
    const i32 c1 = s.keep[s.n + core.start - 1], c2 = s.keep[s.n + core.start], c3 = s.keep[s.n + core.start + 1];
    m_ma50flo::reset();
    system u(model.n, model.n);
    std::vector<std::size_t> c3_entry_of;  // u's entry of c3 made from model entry k, or 0
    for (std::size_t k = 0; k < model.row.size(); ++k) {
        c3_entry_of.push_back(0);
        if (model.col[k] == c3) continue;
        u.add(model.row[k], model.col[k], model.val[k]);
        if (model.col[k] != c1 && model.col[k] != c2) continue;
        c3_entry_of.back() = u.a.size();
        u.add(model.row[k], c3, model.col[k] == c1 ? 1.0f : -2.0f);
    }
    u.analyse(12 * u.ne());
    ASSERT_EQ(u.info[0], 0);
    ASSERT_TRUE(m_ma50flo::attempt_reuse);
    for (std::size_t k = 0; k < model.row.size(); ++k)
        if (c3_entry_of[k] > 0) u.a[c3_entry_of[k]] = model.val[k];
    u.analyse(12 * u.ne());
    EXPECT_EQ(u.info[0], 2);
    EXPECT_EQ(u.info[4], model.n - 1);
    std::vector<i32> dep = u.lindepj;
    std::sort(dep.begin(), dep.end());
    std::vector<i32> want{c1, c2, c3};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(dep, want);
}

// Storage too short for the factors the analysis kept (a first step's storage comes from
// estimates) grows to take them: the storage need, the status and the solution (bit for bit)
// are those of the same factorization on storage sized beforehand, and the storage has grown.
TEST_F(Analysis, KeptFactorsAreTakenOnStorageThatMustGrow) {
    const auto model = lu_model_matrix::generate(3000);
    const auto factorize_on = [&](int la, std::vector<float>& x, i32& need, std::int64_t& grown_to) {
        m_ma50flo::reset();
        system s = model_system(model);
        s.analyse(la);
        ASSERT_EQ(s.info[0], 0);
        s.factorize();
        ASSERT_EQ(s.info[0], 0);
        need = s.info[3];
        grown_to = kxmnz::mmnz;
        std::vector<float> b(s.n);
        for (int i = 0; i < s.n; ++i) b[i] = 1.0f + static_cast<float>(i % 7);
        float err[3] = {};
        i32 st = -1;
        x = s.solve(b, false, 2, err, st);
        EXPECT_EQ(st, 0);
    };
    const int ne = static_cast<int>(model.row.size());
    std::vector<float> roomy, short_of_room;
    i32 need_roomy = 0, need_short = 0;
    std::int64_t la_roomy = 0, la_short = 0;
    factorize_on(12 * ne, roomy, need_roomy, la_roomy);
    factorize_on(2 * ne, short_of_room, need_short, la_short);
    ASSERT_GT(need_roomy, 2 * ne);
    EXPECT_EQ(need_short, need_roomy);
    EXPECT_GE(la_short, need_short);
    ASSERT_EQ(short_of_room.size(), roomy.size());
    EXPECT_EQ(0, std::memcmp(short_of_room.data(), roomy.data(), sizeof(float) * roomy.size()));
}

// The analysis keeps its storage from one call to the next: systems of other sizes and shapes
// analysed in between (a larger block, a rectangular one, a singular one, a reused order that
// fails) leave no trace in the order, the map or the factors of the next.
TEST_F(Analysis, AnalysesInTurnGiveWhatEachGivesAlone) {
    const auto model = lu_model_matrix::generate(3000);
    const auto make = [&](int which) {
        switch (which) {
            case 0: {
                system s(model.n, model.n);
                for (std::size_t k = 0; k < model.row.size(); ++k) s.add(model.row[k], model.col[k], model.val[k]);
                return s;
            }
            case 1:
                return random_system(150, 5, 3);
            case 2: {  // rectangular: one block, no block triangular form
                system s(7, 5);
                for (int j = 1; j <= 5; ++j)
                    for (int i = j; i <= 7; i += 2) s.add(i, j, 1.0f + 0.25f * float(i * j % 5));
                return s;
            }
            case 3:  // column 4 = column 1 + column 2: numerically singular
                return column4_near_1_plus_2(0.0f);
            default:
                return random_system(40, 9, 1);
        }
    };
    struct outcome {
        std::vector<i32> info, keep, map, lindepj;
        std::vector<float> factors;
        bool operator==(const outcome&) const = default;
    };
    const auto analyse = [&](int which) {
        m_ma50flo::reset();
        system s = make(which);
        s.analyse(which == 0 ? 12 * s.ne() : 4 * s.ne() + 200);
        outcome o{s.info, s.keep, s.map, s.lindepj, {}};
        if (s.info[0] >= 0 && s.m == s.n) {
            s.factorize();
            o.info = s.info;
            o.factors.assign(kxmnz::eqcoef.data(), kxmnz::eqcoef.data() + std::max(s.info[3], 0));
        }
        return o;
    };
    std::vector<outcome> first;
    for (int which = 0; which < 5; ++which) first.push_back(analyse(which));
    EXPECT_EQ(first[3].info[0], 2);
    // A failed reuse in between: the kept order of system 4 meets changed values.
    {
        m_ma50flo::reset();
        system s = make(4);
        s.analyse(4 * s.ne() + 200);
        ASSERT_EQ(s.info[0], 0);
        for (float& v : s.a) v = 1e-6f * v;
        s.a[0] = 5.0f;
        s.analyse(4 * s.ne() + 200);
        EXPECT_GE(s.info[0], 0);
    }
    // Again in reverse order, the kept storage given back before every other system.
    for (int which = 4; which >= 0; --which) {
        if (which % 2 == 0) ma48mod::release_analysis_storage();
        const outcome again = analyse(which);
        EXPECT_TRUE(again == first[which]) << "system " << which;
    }
}

TEST_F(Analysis, KeptOrderIsReusedWhileItsPivotsPass) {
    system s = random_system(60, 99, 2);
    s.analyse();
    ASSERT_EQ(s.info[0], 0);
    EXPECT_TRUE(m_ma50flo::attempt_reuse);
    const auto keep1 = s.keep;
    // Same pattern, slightly different values: the kept order is taken again.
    for (auto& v : s.a) v *= 1.01f;
    s.analyse();
    EXPECT_EQ(s.info[0], 0);
    EXPECT_EQ(s.keep, keep1);
    // A kept pivot that has become tiny: a new search, status 4.
    const int nb = s.keep[keep_offsets(60, 60, 0).kblock + 3 - 1];
    const keep_offsets ko(60, 60, nb);
    int start = 1, pivot_row = 0, pivot_col = 0;
    for (int jb = 1; jb <= nb; ++jb) {
        const int order = s.keep[ko.nblock + 3 * jb - 1], np = s.keep[ko.mblock + 3 * jb - 1];
        if (np >= 1 && order > 1) {
            pivot_col = s.keep[60 + start - 1];
            for (int i = 1; i <= 60; ++i)
                if (s.keep[i - 1] == start) pivot_row = i;
            break;
        }
        start += order;
    }
    ASSERT_GT(pivot_col, 0);
    for (int k = 0; k < s.ne(); ++k)
        if (s.irn[k] == pivot_row && s.jcn[k] == pivot_col) s.a[k] = 1e-6f;
    s.analyse();
    EXPECT_EQ(s.info[0], 4);
    EXPECT_NE(s.keep, keep1);
    s.factorize();
    EXPECT_EQ(s.info[0], 0);
}

// A dense integer matrix of order n whose last column is column 1 plus column 2, plus `own`
// in row n (exactly singular for 0): the analysis leaves such matrices from order 32 on to the
// dense kernels, which must find the dependence as the sparse search does for smaller orders.
system dense_last_column_1_plus_2(int n, std::uint32_t seed, float own) {
    std::mt19937 g(seed);
    std::uniform_int_distribution<int> v(-9, 9);
    std::vector<float> c1(n), c2(n);
    system s(n, n);
    for (int j = 1; j < n; ++j)
        for (int i = 1; i <= n; ++i) {
            float x = static_cast<float>(v(g));
            if (x == 0.0f) x = 10.0f;
            if (j == 1) c1[i - 1] = x;
            if (j == 2) c2[i - 1] = x;
            s.add(i, j, x);
        }
    for (int i = 1; i <= n; ++i) {
        const float x = c1[i - 1] + c2[i - 1] + (i == n ? own : 0.0f);
        if (x != 0.0f) s.add(i, n, x);
    }
    return s;
}

// Rank by LAPACK in double: pivots of dgetrf above 1e-10 of the largest entry.
int lapack_rank(std::vector<double> d, int n) {
    double big = 0.0;
    for (const double x : d) big = std::max(big, std::fabs(x));
    std::vector<int> ipiv(n);
    int info = 0;
    dgetrf_(&n, &n, d.data(), &n, ipiv.data(), &info);
    int rank = 0;
    for (int k = 0; k < n; ++k) rank += std::fabs(d[k + static_cast<std::size_t>(k) * n]) > 1e-10 * big ? 1 : 0;
    return rank;
}

TEST_F(Analysis, DependentColumnFoundInTheDensePartByEveryKernel) {
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    std::uint32_t seed = 7;
    for (const int n : {20, 31, 32, 33, 40, 64, 80, 128, 200}) {
        for (const i32 kernel : {0, 1, 128}) {
            SCOPED_TRACE(std::to_string(n) + " kernel " + std::to_string(kernel));
            ++seed;
            system s = dense_last_column_1_plus_2(n, seed, 0.0f);
            ASSERT_EQ(lapack_rank(s.dense(), n), n - 1);
            s.icntl[4] = kernel;
            s.analyse(4 * n * n + 100);
            if (n < 32) {
                // Kept sparse: the analysis finds the dependent columns itself.
                EXPECT_EQ(s.info[0], 2);
                EXPECT_EQ(s.info[4], n - 1);
                continue;
            }
            ASSERT_EQ(s.info[0], 0);
            s.factorize();
            EXPECT_EQ(s.info[0], 2);
            EXPECT_EQ(s.info[4], n - 1);
            // With a share of its own the last column has a pivot: full rank, and the solution
            // of A x = 1 is LAPACK's.
            system t = dense_last_column_1_plus_2(n, seed, 1.0f);
            t.icntl[4] = kernel;
            t.analyse(4 * n * n + 100);
            ASSERT_EQ(t.info[0], 0);
            t.factorize();
            ASSERT_EQ(t.info[0], 0);
            EXPECT_EQ(t.info[4], n);
            const std::vector<float> b(n, 1.0f);
            const auto ref = lu_test::dense_solve(t.dense(), n, std::vector<double>(n, 1.0));
            float err[3] = {};
            i32 st = 0;
            const auto x = t.solve(b, false, 4, err, st);
            EXPECT_EQ(st, 0);
            EXPECT_LE(lu_test::rel_err(std::vector<double>(x.begin(), x.end()), ref), 1e-4);
        }
    }
}

TEST_F(Analysis, NearlySingularSystemsAndTheRefinementStatuses) {
    // Column 4 is column 1 plus column 2 but for a small share of its own: a nearly singular
    // matrix still has a pivot in every column; the refined solve is backward stable and as
    // accurate as the conditioning allows, and leaves the right-hand side alone.
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    for (float own : {1e-2f, 1e-3f, 1e-4f}) {
        system s = column4_near_1_plus_2(own);
        s.analyse();
        ASSERT_EQ(s.info[0], 0) << own;
        EXPECT_TRUE(s.lindepj.empty()) << own;
        s.factorize();
        ASSERT_EQ(s.info[0], 0) << own;
        const std::vector<float> b = {1.0f, -2.0f, 0.5f, 3.0f, 1.5f};
        const std::vector<float> b0 = b;
        float err[3] = {-1, -1, -1};
        i32 st = 0;
        const auto x = s.solve(b, false, 4, err, st);
        EXPECT_EQ(st, 0) << own;
        EXPECT_EQ(b, b0);
        EXPECT_LE(err[0], 1.2e-7f) << own;
        EXPECT_GE(err[2], 0.0f) << own;
        const auto ref = lu_test::dense_solve(s.dense(), 5, std::vector<double>(b.begin(), b.end()), false);
        EXPECT_LE(lu_test::rel_err(std::vector<double>(x.begin(), x.end()), ref), 10 * 1.2e-7 / own) << own;
    }
    // Factors made inexact by a drop tolerance: without refinement steps the solve ends in -8,
    // with them it converges; the step count is reported either way.
    system s = random_system(60, 5, 2);
    s.analyse();
    ASSERT_EQ(s.info[0], 0);
    s.cntl[2] = 0.05f;
    s.factorize();
    ASSERT_GE(s.info[0], 0);
    ASSERT_GT(s.info[5], 0) << "nothing was dropped";
    std::vector<float> b(60);
    for (int i = 0; i < 60; ++i) b[i] = 1.0f + 0.37f * static_cast<float>(i % 7);
    float err[3] = {};
    i32 st = 0;
    s.icntl[8] = 0;
    lines.clear();
    s.solve(b, false, 4, err, st);
    EXPECT_EQ(st, -8);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("[MA48C. Iterative refinement took 0 steps.]"), std::string::npos);
    s.icntl[8] = 20;
    s.solve(b, false, 4, err, st);
    EXPECT_EQ(st, 0);
    EXPECT_LE(err[0], 1.2e-7f);
    EXPECT_EQ(lines.back().find("[MA48C. Iterative refinement took 0 steps.]"), std::string::npos);
    // A job the solve does not know.
    s.solve(b, false, 3, err, st);
    EXPECT_LT(st, 0);
}

// A system of order nd + nd / 2 whose dense part (rows and columns 1..nd, every entry) is
// coupled both ways to a sparse part (a diagonal and one entry each way per column), so that
// the analysis eliminates the sparse part and leaves the dense part to the dense kernels.
// Columns deps[k] of the dense part are then replaced by a single-precision combination of
// two other columns (over all rows): dependent but for the rounding of that combination.
system dense_part_with_dependent_columns(int nd, int ndep, std::uint32_t seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<float> v(-1.0f, 1.0f);
    const int n = nd + nd / 2;
    std::vector<std::vector<std::pair<int, float>>> cols(static_cast<std::size_t>(n));
    for (int j = 1; j <= nd; ++j)
        for (int i = 1; i <= nd; ++i) cols[j - 1].push_back({i, v(g)});
    for (int j = nd + 1; j <= n; ++j) {
        cols[j - 1].push_back({j, 2.0f + v(g)});
        cols[j - 1].push_back({1 + static_cast<int>(g() % nd), v(g)});
        cols[static_cast<std::size_t>(g() % nd)].push_back({j, v(g)});
    }
    std::vector<int> order(static_cast<std::size_t>(nd));
    std::iota(order.begin(), order.end(), 1);
    std::shuffle(order.begin(), order.end(), g);
    // The first ndep of the shuffled columns become combinations of two of the others.
    for (int k = 0; k < ndep; ++k) {
        const int d = order[k], p = order[ndep + 2 * k], q = order[ndep + 2 * k + 1];
        const float alpha = v(g), beta = v(g);
        std::vector<float> dense(static_cast<std::size_t>(n) + 1, 0.0f);
        for (const auto& [i, x] : cols[p - 1]) dense[i] += alpha * x;
        for (const auto& [i, x] : cols[q - 1]) dense[i] = dense[i] + beta * x;
        std::vector<std::pair<int, float>>& c = cols[d - 1];
        c.clear();
        for (int i = 1; i <= n; ++i)
            if (dense[i] != 0.0f) c.push_back({i, dense[i]});
    }
    system s(n, n);
    for (int j = 1; j <= n; ++j)
        for (const auto& [i, x] : cols[j - 1]) s.add(i, j, x);
    return s;
}

extern "C" void dgesdd_(const char* jobz, const int* m, const int* n, double* a, const int* lda, double* s, double* u,
                        const int* ldu, double* vt, const int* ldvt, double* work, const int* lwork, int* iwork,
                        int* info, std::size_t len);

// LAPACK's numerical rank of a square matrix: its singular values (dgesdd, in double) above
// n times the single-precision rounding unit times the largest.
int lapack_svd_rank(std::vector<double> d, int n) {
    std::vector<double> sv(static_cast<std::size_t>(n)), work(1);
    std::vector<int> iwork(8 * static_cast<std::size_t>(n));
    int info = 0, lwork = -1, one = 1;
    double u = 0, vt = 0;
    dgesdd_("N", &n, &n, d.data(), &n, sv.data(), &u, &one, &vt, &one, work.data(), &lwork, iwork.data(), &info, 1);
    lwork = static_cast<int>(work[0]);
    work.assign(static_cast<std::size_t>(lwork), 0.0);
    dgesdd_("N", &n, &n, d.data(), &n, sv.data(), &u, &one, &vt, &one, work.data(), &lwork, iwork.data(), &info, 1);
    if (info != 0 || n == 0) return -1;
    const double tol = n * 1.1920929e-07 * sv[0];
    return static_cast<int>(std::count_if(sv.begin(), sv.end(), [&](double x) { return x > tol; }));
}

// Dense parts of 60 to 400 columns with 1 to 12 columns dependent at rounding level, each
// kernel in turn: the rank is LAPACK's (never above it), status 2; the same matrices without the
// dependent columns keep full rank.
TEST_F(Analysis, RoundingLevelDependencesInTheDensePartGiveLapacksRank) {
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    const i32 kernels[] = {128, 1, 0};
    int plain_below_tolerance = 0;
    for (int c = 0; c < 45; ++c) {
        const int nd = 60 + (c * 97) % 341, ndep = 1 + c % 12;
        for (const int dependent : {ndep, 0}) {
            SCOPED_TRACE("case " + std::to_string(c) + ": dense part " + std::to_string(nd) + ", " +
                         std::to_string(dependent) + " dependent");
            system s = dense_part_with_dependent_columns(nd, dependent, 4100u + static_cast<std::uint32_t>(c));
            s.icntl[4] = kernels[c % 3];
            const int want = lapack_svd_rank(s.dense(), s.n);
            if (dependent == 0 && want < s.n) {
                // Ill-conditioned beyond LAPACK's tolerance without any dependent column (one
                // plain matrix of the 45): what the factorization gives is not pinned.
                ++plain_below_tolerance;
                continue;
            }
            ASSERT_EQ(want, s.n - dependent);
            s.analyse(4 * nd * nd + 4 * s.ne());
            ASSERT_GE(s.info[0], 0);
            // A rank deficiency the analysis finds ends there; otherwise the factorization finds it.
            if (s.info[0] != 2) s.factorize();
            EXPECT_EQ(s.info[0], dependent > 0 ? 2 : 0);
            EXPECT_EQ(s.info[4], want);
        }
    }
    EXPECT_EQ(plain_below_tolerance, 1);
}


// Rows and columns of s scaled by 10^U(-5, 5).
void scale_badly(system& s, std::uint32_t seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<float> e(-5.0f, 5.0f);
    std::vector<float> r(static_cast<std::size_t>(s.m)), c(static_cast<std::size_t>(s.n));
    for (float& x : r) x = std::pow(10.0f, e(g));
    for (float& x : c) x = std::pow(10.0f, e(g));
    for (int k = 0; k < s.ne(); ++k) s.a[k] *= r[s.irn[k] - 1] * c[s.jcn[k] - 1];
}

// Nonsingular systems of order 200 (hidden block structure, or every entry set) whose rows and
// columns are scaled by 10^U(-5, 5), given as they are to the analysis and the factorization:
// full rank, status 0, and the refined solve converges, as without the scaling.
TEST_F(Analysis, BadlyScaledSystemsFactorizeWithFullRank) {
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    for (const bool dense : {false, true})
        for (std::uint32_t seed = 1; seed <= 11; ++seed)
            for (const bool scaled : {false, true}) {
                SCOPED_TRACE(std::string(dense ? "dense" : "sparse") + " seed " + std::to_string(seed) +
                             (scaled ? " scaled" : ""));
                system s(200, 200);
                if (dense) {
                    const lu_test::csc a = lu_test::random_sparse(200, 200, 0, seed);
                    for (int j = 0; j < 200; ++j)
                        for (int p = a.colstart[j] - 1; p < a.colstart[j + 1] - 1; ++p) s.add(a.row[p], j + 1, a.val[p]);
                } else {
                    s = random_system(200, seed, 3);
                }
                if (scaled) scale_badly(s, 1000 + seed);
                m_ma50flo::reset();  // no kept order of the same pattern
                s.analyse(4 * 200 * 200);
                ASSERT_EQ(s.info[0], 0);
                s.factorize();
                EXPECT_EQ(s.info[0], 0);
                EXPECT_EQ(s.info[4], 200);
                // A x = A 1: the refined solve converges to a backward error of a few rounding units.
                std::vector<double> bd(200, 0.0);
                for (int k = 0; k < s.ne(); ++k) bd[s.irn[k] - 1] += s.a[k];
                const std::vector<float> b(bd.begin(), bd.end());
                float err[3] = {};
                i32 st = 0;
                s.icntl[8] = 10;
                s.solve(b, false, 4, err, st);
                EXPECT_EQ(st, 0);
                EXPECT_LE(err[0], 1e-5f);
            }
}

// A k x k grid of the 5-point convection-diffusion stencil (unsymmetric values, a symmetric
// pattern), its rows and columns numbered at random. twin >= 1 adds a node whose column is node
// twin's (a singular system of symmetric pattern); small >= 1 makes node small's own entry 1e-3.
system grid_system(int k, std::uint32_t seed, int twin = 0, int small = 0) {
    const int n = k * k + (twin > 0 ? 1 : 0);
    std::mt19937 g(seed);
    std::vector<int> pr(n), pc(n);
    std::iota(pr.begin(), pr.end(), 1);
    std::iota(pc.begin(), pc.end(), 1);
    std::shuffle(pr.begin(), pr.end(), g);
    std::shuffle(pc.begin(), pc.end(), g);
    struct triple {
        int i, j;
        float v;
    };
    std::vector<triple> t;
    for (int y = 0; y < k; ++y)
        for (int x = 0; x < k; ++x) {
            const int v = 1 + x + k * y;
            t.push_back({v, v, v == small ? 1e-3f : 4.0f + 0.01f * float(v % 11)});
            if (x > 0) t.push_back({v - 1, v, -1.3f});
            if (x + 1 < k) t.push_back({v + 1, v, -0.7f});
            if (y > 0) t.push_back({v - k, v, -1.15f});
            if (y + 1 < k) t.push_back({v + k, v, -0.85f});
        }
    if (twin > 0) {
        std::vector<triple> col;
        for (const triple& e : t)
            if (e.j == twin) col.push_back({e.i, n, e.v});
        for (const triple& e : col)
            if (e.i != twin) t.push_back({n, e.i, 0.5f});
        t.push_back({n, twin, 2.0f});
        col.push_back({n, n, 2.0f});
        t.insert(t.end(), col.begin(), col.end());
    }
    system s(n, n);
    for (const triple& e : t) s.add(pr[e.i - 1], pc[e.j - 1], e.v);
    return s;
}

// Whether the factors the analysis keeps for block jb (from 0) are, bit for bit, those of the
// frontal kernel on the kept inputs (rows recommended in order; rows of scale 1, which only the
// pivot test reads): the left-looking kernel sums in other orders.
bool kept_factors_are_frontal(int jb) {
    const auto& kept = lu_factor_cache::blocks();
    if (static_cast<std::size_t>(jb) >= kept.size() || !kept[jb].valid) return false;
    const lu_factor_cache::block& kb = kept[jb];
    const int n = kb.n;
    std::vector<i32> ip(n), iptrl(n), iptru(n), info(7);
    std::iota(ip.begin(), ip.end(), 1);
    const std::vector<std::int64_t> limit(n, std::int64_t(1) << 40);
    sparselu::frontal_trial ft;
    if (!ft.analyse(n, kb.ne, kb.irna.data(), kb.iptra.data(), ip.data(), kb.np, limit.data())) return false;
    std::vector<float> fact(static_cast<std::size_t>(ft.storage())), scale(n, 1.0f);
    std::vector<i32> irnf(static_cast<std::size_t>(ft.storage()));
    float rinfo = 0;
    if (!ft.factorize(kb.aa.data(), kb.irna.data(), kb.iptra.data(), kb.cntl, kb.icntl, scale.data(), ft.storage(),
                      fact.data(), irnf.data(), iptrl.data(), iptru.data(), ip.data(), info.data(), rinfo))
        return false;
    const std::size_t used = static_cast<std::size_t>(kb.used);
    return iptrl == kb.iptrl && iptru == kb.iptru && std::equal(info.begin(), info.end(), kb.info) &&
           std::equal(irnf.begin(), irnf.begin() + used, kb.irnf.begin()) &&
           std::memcmp(fact.data(), kb.fact.data(), used * sizeof(float)) == 0;
}

// Turns the frontal kernel off for the life of the object (the analysis then runs as it did
// before the kernel).
struct left_looking_only {
    left_looking_only() { sparselu::frontal_trial_on() = false; }
    ~left_looking_only() { sparselu::frontal_trial_on() = true; }
    left_looking_only(const left_looking_only&) = delete;
    left_looking_only& operator=(const left_looking_only&) = delete;
};

// The analysis of a grid block (symmetric pattern) and its factorization, once with the frontal
// kernel and once without: its order and kept storage, the statuses, and the refined residual.
struct grid_run {
    std::vector<i32> keep, info, lindepj;
    std::int64_t used = 0, need = 0;
    bool frontal = false;
    double relres = 1;
    i32 status_b = -99;
};
grid_run run_grid(system& s, bool with_frontal) {
    grid_run r;
    {
        std::unique_ptr<left_looking_only> off;
        if (!with_frontal) off = std::make_unique<left_looking_only>();
        s.analyse(12 * s.ne());
    }
    r.keep = s.keep;
    r.info = s.info;
    r.lindepj = s.lindepj;
    const auto& kept = lu_factor_cache::blocks();
    if (!kept.empty() && kept[0].valid) {
        r.used = kept[0].used;
        r.need = kept[0].need;
        r.frontal = kept_factors_are_frontal(0);
    }
    if (s.info[0] != 0) return r;
    s.factorize();
    r.status_b = s.info[0];
    i32 st = 0;
    r.relres = refined_residual(s, 1.0f, st);
    EXPECT_EQ(st, 0);
    return r;
}

// A grid system is one block of symmetric pattern: the frontal kernel factorizes it in the
// analysis, to the order, storage and statuses the left-looking kernel gives it, and a residual
// as small.
TEST_F(Analysis, GridBlockFactorizesOnTheFrontalKernel) {
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    system s = grid_system(60, 31);
    const grid_run left = run_grid(s, false);
    const grid_run front = run_grid(s, true);
    ASSERT_EQ(largest_block(s).order, s.n);
    EXPECT_EQ(front.info[0], 0);
    EXPECT_EQ(front.info, left.info);
    EXPECT_EQ(front.keep, left.keep);
    EXPECT_GT(front.used, s.ne());
    EXPECT_EQ(front.used, left.used);
    EXPECT_EQ(front.need, left.need);
    EXPECT_TRUE(front.frontal);
    EXPECT_FALSE(left.frontal);
    EXPECT_EQ(front.status_b, 0);
    EXPECT_LE(front.relres, 1e-6);
    EXPECT_LE(front.relres, 4 * left.relres + 1e-7);
}

// Blocks of symmetric pattern that the frontal kernel refuses: one whose recommended row fails
// the threshold in a column (a small own entry), and a singular one (a column equal to
// another's). The analysis gives what the left-looking kernel alone gives: the order, the kept
// factors, the statuses, the rank and the dependent columns.
TEST_F(Analysis, SymmetricBlocksTheFrontalKernelRefusesAnalyseAsBefore) {
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    struct variant {
        const char* name;
        int twin, small, status, rank_short;
    } variants[] = {{"small own entry", 0, 1234, 0, 0}, {"twin column", 777, 0, 2, 1}};
    for (const auto& v : variants) {
        system s = grid_system(45, 32, v.twin, v.small);
        const grid_run left = run_grid(s, false);
        const std::vector<float> kept_left(kxmnz::eqcoef.data(), kxmnz::eqcoef.data() + kxmnz::mmnz);
        const grid_run front = run_grid(s, true);
        const std::vector<float> kept_front(kxmnz::eqcoef.data(), kxmnz::eqcoef.data() + kxmnz::mmnz);
        EXPECT_EQ(front.info[0], v.status) << v.name;
        EXPECT_EQ(front.info[4], s.n - v.rank_short) << v.name;
        EXPECT_EQ(front.info, left.info) << v.name;
        EXPECT_EQ(front.keep, left.keep) << v.name;
        EXPECT_EQ(front.lindepj, left.lindepj) << v.name;
        EXPECT_EQ(front.used, left.used) << v.name;
        EXPECT_FALSE(front.frontal) << v.name;
        EXPECT_EQ(front.status_b, left.status_b) << v.name;
        if (v.status == 0) {
            EXPECT_EQ(kept_front, kept_left) << v.name;
            EXPECT_EQ(front.relres, left.relres) << v.name;
        } else {
            EXPECT_EQ(front.lindepj.size(), 2u) << v.name;
        }
    }
}

// A later step of a simulation on the grid's pattern (pivot reuse on): the kept order is
// factorized again by the frontal kernel, on values changed by up to 2 per cent.
TEST_F(Analysis, LaterStepOfAGridFactorizesTheKeptOrderOnTheFrontalKernel) {
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    system s = grid_system(60, 33);
    const grid_run first = run_grid(s, true);
    ASSERT_EQ(first.info[0], 0);
    ASSERT_TRUE(first.frontal);
    ASSERT_TRUE(m_ma50flo::attempt_reuse);
    const std::vector<float> values = s.a;
    std::mt19937 g(6);
    std::uniform_real_distribution<float> d(-0.02f, 0.02f);
    for (int step = 0; step < 2; ++step) {
        for (std::size_t k = 0; k < values.size(); ++k) s.a[k] = values[k] * (1.0f + d(g));
        const grid_run later = run_grid(s, true);
        EXPECT_EQ(later.info[0], 0) << step;
        EXPECT_EQ(later.keep, first.keep) << step;
        EXPECT_EQ(later.used, first.used) << step;
        EXPECT_TRUE(later.frontal) << step;
        EXPECT_EQ(later.status_b, 0) << step;
        EXPECT_LE(later.relres, 1e-6) << step;
    }
}


// Rows and columns 1..n in a random order each.
std::pair<std::vector<int>, std::vector<int>> random_numbers(int n, std::mt19937& g) {
    std::pair<std::vector<int>, std::vector<int>> p{std::vector<int>(n), std::vector<int>(n)};
    for (std::vector<int>* v : {&p.first, &p.second}) {
        std::iota(v->begin(), v->end(), 1);
        std::shuffle(v->begin(), v->end(), g);
    }
    return p;
}

// A k x k x k grid of the 7-point convection-diffusion stencil (unsymmetric values, a symmetric
// pattern), its rows and columns numbered at random.
system grid3_system(int k, std::uint32_t seed) {
    const int n = k * k * k;
    std::mt19937 g(seed);
    std::uniform_real_distribution<float> v(-0.2f, 0.2f);
    const auto numbers = random_numbers(n, g);
    const std::vector<int>& pr = numbers.first, &pc = numbers.second;
    system s(n, n);
    const int step[3] = {1, k, k * k};
    for (int z = 0; z < k; ++z)
        for (int y = 0; y < k; ++y)
            for (int x = 0; x < k; ++x) {
                const int at[3] = {x, y, z}, node = x + k * y + k * k * z;
                s.add(pr[node], pc[node], 6.0f + v(g));
                for (int d = 0; d < 3; ++d) {
                    if (at[d] > 0) s.add(pr[node - step[d]], pc[node], -1.0f - 0.3f * float(d) + v(g));
                    if (at[d] + 1 < k) s.add(pr[node + step[d]], pc[node], -1.0f + 0.3f * float(d) + v(g));
                }
            }
    return s;
}

// Matrices of the families a model's left-hand side takes. model: the model-shaped generator of
// another seed; bordered: regional blocks of 40 to 80 variables (a diagonal and a few entries
// among them) joined by a border of trade rows and columns (one in 50) that reach some hundreds
// of variables anywhere; band: a band whose half width each row draws from 1 to 8; grid3: the
// 3-D grid of the nearest cube.
enum class lu_family { model, bordered, band, grid3 };
const char* family_name(lu_family f) {
    switch (f) {
        case lu_family::model: return "model-shaped";
        case lu_family::bordered: return "block-bordered";
        case lu_family::band: return "band";
        case lu_family::grid3: return "3-D grid";
    }
    return "";
}
system family_system(lu_family f, int n, std::uint32_t seed) {
    if (f == lu_family::model) {
        lu_model_matrix::parameters p;
        p.seed = seed;
        return model_system(lu_model_matrix::generate(n, p));
    }
    if (f == lu_family::grid3) return grid3_system(static_cast<int>(std::lround(std::cbrt(double(n)))), seed);
    std::mt19937 g(seed);
    std::uniform_real_distribution<float> v(-1.0f, 1.0f);
    const auto numbers = random_numbers(n, g);
    const std::vector<int>& pr = numbers.first, &pc = numbers.second;
    system s(n, n);
    const auto add = [&](int i, int j, float x) { s.add(pr[i - 1], pc[j - 1], x); };
    if (f == lu_family::band) {
        for (int i = 1; i <= n; ++i) {
            const int w = 1 + static_cast<int>(g() % 8);
            for (int j = std::max(1, i - w); j <= std::min(n, i + w); ++j) add(i, j, j == i ? 4.0f + v(g) : v(g));
        }
        return s;
    }
    const int border = std::max(8, n / 50), inner = n - border;
    for (int start = 1; start <= inner;) {
        const int len = std::min(inner - start + 1, 40 + static_cast<int>(g() % 41));
        for (int i = start; i < start + len; ++i) {
            add(i, i, 3.0f + v(g));
            for (int k = 0; k < 3; ++k) {
                const int j = start + static_cast<int>(g() % len);
                if (j != i) add(i, j, v(g));
            }
        }
        start += len;
    }
    for (int b = inner + 1; b <= n; ++b) {
        add(b, b, 3.0f + v(g));
        std::set<int> row_cols, col_rows;
        while (static_cast<int>(row_cols.size()) < 200) row_cols.insert(1 + static_cast<int>(g() % inner));
        while (static_cast<int>(col_rows.size()) < 200) col_rows.insert(1 + static_cast<int>(g() % inner));
        for (const int j : row_cols) add(b, j, 0.1f * v(g));
        for (const int i : col_rows) add(i, b, 0.1f * v(g));
    }
    return s;
}

// The entries of the symmetric factor of a symmetric graph (nb: each node's neighbours) in the
// elimination order order (nodes from 0), from the elimination tree and each row's subtree: the
// entries of L and U with the diagonal once.
double symbolic_lu_entries(const std::vector<std::vector<int>>& nb, const std::vector<int>& order) {
    const int n = static_cast<int>(order.size());
    std::vector<int> at(n), parent(n, -1), ancestor(n, -1), mark(n, -1);
    for (int q = 0; q < n; ++q) at[order[q]] = q;
    for (int k = 0; k < n; ++k)
        for (const int w : nb[order[k]])
            for (int i = at[w]; i < k;) {
                const int up = ancestor[i];
                ancestor[i] = k;
                if (up < 0) parent[i] = k;
                if (up < 0) break;
                i = up;
            }
    double below = 0;
    for (int k = 0; k < n; ++k) {
        mark[k] = k;
        for (const int w : nb[order[k]])
            for (int i = at[w]; i < k && mark[i] != k; i = parent[i]) {
                mark[i] = k;
                below += 1;
            }
    }
    return n + 2 * below;
}

// A 3-D grid is one block of symmetric pattern that the frontal kernel factorizes in the
// analysis: its factors hold the symbolic factor of the order chosen and no zeros (a dense tail
// begun where its columns were a quarter full stored 63.1 entries per entry of A on the
// benchmark's grid of 30, its symbolic factor 60.4, where the reference solver, KLU at tolerance
// 0.1, stores 60.9).
TEST_F(Analysis, SymmetricGridBlockStoresItsSymbolicFactorAlone) {
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    system s = grid3_system(30, 41);
    s.analyse(70 * s.ne());
    ASSERT_EQ(s.info[0], 0);
    s.factorize();
    ASSERT_EQ(s.info[0], 0);
    // Each column's pivot row: its own entry, far the largest; the graph on the columns through it.
    const int n = s.n;
    std::vector<int> col_of_row(n + 1, 0);
    std::vector<float> biggest(n + 1, 0.0f);
    for (int k = 0; k < s.ne(); ++k)
        if (std::fabs(s.a[k]) > biggest[s.jcn[k]]) {
            biggest[s.jcn[k]] = std::fabs(s.a[k]);
            col_of_row[s.irn[k]] = s.jcn[k];
        }
    std::vector<std::vector<int>> nb(n);
    for (int k = 0; k < s.ne(); ++k) {
        const int c = s.jcn[k] - 1, c2 = col_of_row[s.irn[k]] - 1;
        ASSERT_GE(c2, 0);
        if (c2 != c) nb[c].push_back(c2);
    }
    std::vector<int> order(n);
    for (int q = 0; q < n; ++q) order[q] = s.keep[n + q] - 1;
    EXPECT_EQ(double(kxma48b1::totnzludiag), symbolic_lu_entries(nb, order));
    i32 st = 0;
    EXPECT_LE(refined_residual(s, 1.0f, st), 1e-6);
    EXPECT_EQ(st, 0);
}

// Hubs of a spread of degrees: 600 hubs in a ring, each with 20 leaves of their own (order 12600,
// a symmetric pattern, one block). The hubs have more neighbours than ten times the mean, the
// bound at which a model's coupling rows are set aside to the end, where the 600 of them made a
// dense tail stored full (360,000 entries); they are 4.8 % of the nodes, so the order with the
// wider bound is made too and kept: the leaves, then the ring, with next to no fill. The
// factors hold no more than the symbolic factor of that order.
TEST_F(Analysis, HubsOfAWideSpreadOfDegreesTakePartInTheOrder) {
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    constexpr int hubs = 600, leaves = 20, n = hubs * (1 + leaves);
    std::mt19937 g(20261232u);
    std::uniform_real_distribution<float> v(-1.0f, 1.0f);
    std::vector<std::vector<int>> nb(n);
    const auto join = [&](int a, int b) {
        nb[a].push_back(b);
        nb[b].push_back(a);
    };
    for (int h = 0; h < hubs; ++h) {
        join(h, (h + 1) % hubs);
        for (int l = 0; l < leaves; ++l) join(h, hubs + h * leaves + l);
    }
    system s(n, n);
    for (int c = 0; c < n; ++c) {
        s.add(c + 1, c + 1, float(nb[c].size()) + 1.0f + 0.5f * v(g));
        for (const int r : nb[c]) s.add(r + 1, c + 1, 0.5f * v(g));
    }
    s.analyse(20 * s.ne());
    ASSERT_EQ(s.info[0], 0);
    s.factorize();
    ASSERT_EQ(s.info[0], 0);
    std::vector<int> leaves_then_ring(n);
    for (int q = 0; q < n; ++q) leaves_then_ring[q] = (q + hubs) % n;
    EXPECT_LE(double(kxma48b1::totnzludiag), symbolic_lu_entries(nb, leaves_then_ring));
    i32 st = 0;
    EXPECT_LE(refined_residual(s, 1.0f, st), 1e-6);
    EXPECT_EQ(st, 0);
}

// The entries of the L and U factors (diagonal included) of the symbolic elimination of the n x n
// pattern of s with the pivots on the diagonal, the columns and rows in the given order (by bits).
double symbolic_unsymmetric_lu_entries(const system& s, const std::vector<int>& order) {
    const int n = s.n;
    const std::size_t words = (static_cast<std::size_t>(n) + 63) / 64;
    std::vector<int> at(n);
    for (int q = 0; q < n; ++q) at[order[q]] = q;
    std::vector<std::uint64_t> rows(words * n, 0);
    for (int k = 0; k < s.ne(); ++k) {
        const std::size_t i = at[s.irn[k] - 1], j = at[s.jcn[k] - 1];
        rows[i * words + j / 64] |= std::uint64_t(1) << (j % 64);
    }
    double entries = 0;
    for (int k = 0; k < n; ++k) {
        const std::size_t w0 = static_cast<std::size_t>(k) / 64;
        const std::uint64_t bit = std::uint64_t(1) << (k % 64), above = ~((bit << 1) - 1);
        const std::uint64_t* rk = &rows[static_cast<std::size_t>(k) * words];
        entries += 1 + std::popcount(rk[w0] & (k % 64 == 63 ? 0 : above));
        for (std::size_t w = w0 + 1; w < words; ++w) entries += std::popcount(rk[w]);
        for (int i = k + 1; i < n; ++i) {
            std::uint64_t* ri = &rows[static_cast<std::size_t>(i) * words];
            if (!(ri[w0] & bit)) continue;
            entries += 1;
            for (std::size_t w = w0; w < words; ++w) ri[w] |= rk[w];
        }
    }
    return entries;
}

// A random matrix of the test model L's shape (order 3000: the diagonal, 5..6, and three entries
// of 0..1 at random places in each row): a block of 2790 columns of a pattern far from symmetric.
// Its order on B + B^T ended in a dense part of 928 columns, stored full (967,927 entries in
// all); the diagonal Markowitz order on its own pattern leaves 811 (678,000). The factors store
// fewer entries than even the exact (sparse) L and U of the minimum degree order of A + A^T
// (937,817), what a solver ordering each block on A + A^T and pivoting on the diagonal stores.
TEST_F(Analysis, UnsymmetricBlockStoresLessThanTheSparseFactorsOfTheSymmetricOrder) {
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    constexpr int n = 3000;
    std::mt19937 g(20261230u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> any(1, n);
    system s(n, n);
    std::vector<std::set<int>> nb(n);
    for (int i = 1; i <= n; ++i) {
        s.add(i, i, 5.0f + unit(g));
        std::set<int> cols;
        while (cols.size() < 3) {
            const int j = any(g);
            if (j != i) cols.insert(j);
        }
        for (const int j : cols) {
            s.add(i, j, unit(g));
            nb[i - 1].insert(j - 1);
            nb[j - 1].insert(i - 1);
        }
    }
    std::vector<std::int64_t> xadj(1, 0);
    std::vector<i32> adj, order, below;
    for (const auto& l : nb) {
        adj.insert(adj.end(), l.begin(), l.end());
        xadj.push_back(static_cast<std::int64_t>(adj.size()));
    }
    sparselu::amd_order(n, xadj, adj, n, order, below);
    const double symmetric_order_lu = symbolic_unsymmetric_lu_entries(s, std::vector<int>(order.begin(), order.end()));
    s.analyse(8 * s.ne());
    ASSERT_EQ(s.info[0], 0);
    s.factorize();
    ASSERT_EQ(s.info[0], 0);
    EXPECT_LT(double(kxma48b1::totnzludiag), symmetric_order_lu);
    i32 st = 0;
    EXPECT_LE(refined_residual(s, 1.0f, st), 1e-6);
    EXPECT_EQ(st, 0);
}

// Rows of s scaled by 10^U(-d, d).
void scale_rows(system& s, float d, std::uint32_t seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<float> e(-d, d);
    std::vector<float> r(static_cast<std::size_t>(s.m));
    for (float& x : r) x = std::pow(10.0f, e(g));
    for (int k = 0; k < s.ne(); ++k) s.a[k] *= r[s.irn[k] - 1];
}

// b = A 1, in double from the single A, rounded to single.
std::vector<float> times_ones(const system& s) {
    std::vector<double> bd(s.n, 0.0);
    for (int k = 0; k < s.ne(); ++k) bd[s.irn[k] - 1] += s.a[k];
    return std::vector<float>(bd.begin(), bd.end());
}

// The largest backward error of x by rows: |b - A x| over |A| |x| + |b|, in double.
double row_backward_error(const system& s, const std::vector<float>& b, const std::vector<float>& x) {
    std::vector<double> r(b.begin(), b.end()), scale(b.size(), 0.0);
    for (std::size_t i = 0; i < b.size(); ++i) scale[i] = std::fabs(double(b[i]));
    for (int k = 0; k < s.ne(); ++k) {
        const double t = double(s.a[k]) * x[s.jcn[k] - 1];
        r[s.irn[k] - 1] -= t;
        scale[s.irn[k] - 1] += std::fabs(t);
    }
    double worst = 0;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (scale[i] > 0) worst = std::max(worst, std::fabs(r[i]) / scale[i]);
    return worst;
}

// The refined solve (JOB 4, up to 10 corrections) of A x = A 1 on the factors of s: status 0 and
// a backward error of a few rounding units on every row. Returns A 1.
std::vector<float> expect_solved_by_rows(system& s) {
    const std::vector<float> b = times_ones(s);
    float err[3] = {};
    i32 st = 0;
    s.icntl[8] = 10;
    const std::vector<float> x = s.solve(b, false, 4, err, st);
    EXPECT_EQ(st, 0);
    EXPECT_LE(row_backward_error(s, b, x), 1e-5);
    return b;
}

// One decomposition step of the linear solution (kxsim_vt::factorize_matrix, as the one-step
// driver calls it) on s, on storage of per_entry entries an entry (12 unless given), then the
// refined solve of A x = A 1 on its factors: the status and rank, the factors and the solution,
// and the storage's length at the end with what the factorization reported it needs.
struct road_outcome {
    bool ok = false;
    i32 status = -99, rank = -1;
    std::vector<float> factors, x;
    std::int64_t storage = 0, need = 0;
};
road_outcome through_the_road(const system& s, i32 per_entry = 12) {
    road_outcome o;
    const i32 n = s.n, ne = s.ne();
    std::string em;
    if (kxmnz::eqcoef.allocated()) kxmnz::reset();
    kxmnz::allmnz("p", per_entry * ne, per_entry * ne, em);
    kxmnz::mmnz48 = std::min(kxmnz::mmnz, kxmnz::mmnz1);
    qrinc1::totrow = n;
    qrinc5::ikeep1.assign(ma48mod::keep_length(n, n), 0);
    qrinc5::simrw.assign(5 * std::int64_t(n), 0.0f);
    qrinc5::iww.assign(9 * std::int64_t(n), 0);
    std::copy(s.a.begin(), s.a.end(), kxmnz::eqcoef.data());
    std::copy(s.irn.begin(), s.irn.end(), kxmnz::eqrow.data());
    std::copy(s.jcn.begin(), s.jcn.end(), kxmnz::eqcol.data());
    float cntl[5];
    i32 icntl[9], info[12] = {};
    ma48i(cntl, icntl);
    const lhs_label_tables tables{};
    kxsim_vt::factorize_matrix(ne, "test", false, 0.1f, info, icntl, cntl, false, o.ok, false, tables, em);
    o.status = info[0];
    o.rank = info[4];
    o.storage = std::min(kxmnz::eqcoef.size(), kxmnz::eqrow.size());
    o.need = info[3];
    if (!o.ok || info[0] != 0) return o;
    o.factors.assign(kxmnz::eqcoef.data(), kxmnz::eqcoef.data() + info[3]);
    std::vector<float> b = times_ones(s), wk(4 * std::size_t(n));
    std::vector<i32> iwk(2 * std::size_t(n));
    o.x.assign(n, 0.0f);
    float err[3] = {};
    i32 inf[12] = {};
    icntl[8] = 10;
    ma48c(n, n, false, 4, kxmnz::mmnz48, kxmnz::eqcoef.data(), kxmnz::eqrow.data(), qrinc5::ikeep1.data(), cntl, icntl,
          b.data(), o.x.data(), err, wk.data(), iwk.data(), inf);
    return o;
}

// Nonsingular matrices of each family, their rows scaled by 10^U(-d, d) as a model without
// `scale equations` gives them, analysed and factorized as they are, then once more through the
// linear solution's decomposition step: full rank, status 0, and the refined solve of A x = A 1
// meets a backward error of a few rounding units on every row, as without the scaling. (The
// trial's test of a column fallen to rounding level took the multipliers of its U entries for the
// entries themselves, on their rows' scale: from d = 6 it left columns of such matrices without
// pivot, and the factorization found them numerically singular.)
TEST_F(Analysis, RowScalingLeavesTheRankOfEveryFamily) {
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    const lu_family families[] = {lu_family::model, lu_family::bordered, lu_family::band, lu_family::grid3};
    for (const lu_family f : families)
        for (const float d : {0.0f, 6.0f, 8.0f}) {
            SCOPED_TRACE(std::string(family_name(f)) + ", d = " + std::to_string(int(d)));
            m_ma50flo::reset();
            system s = family_system(f, 4000, 20261229u);
            if (d > 0) scale_rows(s, d, 77);
            s.analyse(40 * s.ne());
            ASSERT_EQ(s.info[0], 0);
            s.factorize();
            EXPECT_EQ(s.info[0], 0);
            EXPECT_EQ(s.info[4], s.n);
            if (s.info[0] != 0) continue;
            const std::vector<float> b = expect_solved_by_rows(s);
            // Through the road, as a first step.
            m_ma50flo::reset();
            const road_outcome r = through_the_road(s);
            EXPECT_TRUE(r.ok);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.rank, s.n);
            if (r.status == 0) {
                EXPECT_LE(row_backward_error(s, b, r.x), 1e-5);
            }
        }
}

// The same matrix twice through the linear solution's decomposition step, as two steps of a
// simulation whose left-hand side did not change: the second step reuses the first one's order
// and gives its factors and its solution bit for bit.
TEST_F(Analysis, SameMatrixTwiceThroughTheRoadIsBitIdentical) {
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    for (const int k : {14, 18, 22}) {
        SCOPED_TRACE("3-D grid " + std::to_string(k));
        m_ma50flo::reset();
        const system s = grid3_system(k, 29u + static_cast<std::uint32_t>(k));
        const road_outcome first = through_the_road(s);
        ASSERT_TRUE(first.ok);
        ASSERT_EQ(first.status, 0);
        ASSERT_TRUE(m_ma50flo::attempt_reuse);
        const road_outcome second = through_the_road(s);
        ASSERT_TRUE(second.ok);
        EXPECT_EQ(second.status, 0);
        ASSERT_EQ(second.factors.size(), first.factors.size());
        EXPECT_EQ(0, std::memcmp(second.factors.data(), first.factors.data(), sizeof(float) * first.factors.size()));
        ASSERT_EQ(second.x.size(), first.x.size());
        EXPECT_EQ(0, std::memcmp(second.x.data(), first.x.data(), sizeof(float) * first.x.size()));
    }
}


// A first step's decomposition starts on storage of twice the entries, which the factorize
// driver grows as the factors need it: the analysis tells it what every block's factors take
// (the trial's exactly), so that it grows once, to what the factors need, instead of by a margin
// over each block's request (the storage ended about half as large again as the factors). The
// same matrix through the road on storage sized for it gives the same solution bit for bit.
TEST_F(Analysis, TheRoadGrowsItsStorageToWhatTheFactorsNeed) {
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    const lu_family families[] = {lu_family::model, lu_family::bordered, lu_family::band, lu_family::grid3};
    for (const lu_family f : families) {
        SCOPED_TRACE(family_name(f));
        m_ma50flo::reset();
        const system s = family_system(f, 4000, 20261231u);
        const road_outcome grown = through_the_road(s, 2);
        ASSERT_TRUE(grown.ok);
        ASSERT_EQ(grown.status, 0);
        EXPECT_GT(grown.need, 2 * s.ne());
        EXPECT_EQ(grown.storage, grown.need);
        m_ma50flo::reset();
        const road_outcome sized = through_the_road(s);
        ASSERT_EQ(sized.status, 0);
        ASSERT_EQ(sized.need, grown.need);
        ASSERT_EQ(sized.x.size(), grown.x.size());
        EXPECT_EQ(0, std::memcmp(sized.x.data(), grown.x.data(), sizeof(float) * grown.x.size()));
    }
}

// The road just run (got, with KEEP and the factors' rows it left) against an earlier run (want):
// the same storage, description, factors and solution, bit for bit.
void expect_same_road(const road_outcome& got, const road_outcome& want, const std::vector<i32>& want_keep,
                      const std::vector<i32>& want_rows) {
    EXPECT_EQ(got.need, want.need);
    EXPECT_EQ(got.storage, want.storage);
    EXPECT_EQ(std::vector<i32>(qrinc5::ikeep1.data(), qrinc5::ikeep1.data() + qrinc5::ikeep1.size()), want_keep);
    ASSERT_EQ(got.factors.size(), want.factors.size());
    EXPECT_EQ(0, std::memcmp(got.factors.data(), want.factors.data(), sizeof(float) * want.factors.size()));
    EXPECT_EQ(0, std::memcmp(kxmnz::eqrow.data(), want_rows.data(), sizeof(i32) * want_rows.size()));
    ASSERT_EQ(got.x.size(), want.x.size());
    EXPECT_EQ(0, std::memcmp(got.x.data(), want.x.data(), sizeof(float) * want.x.size()));
}

// The analysis gives back its copies of the entries, the work space of A and its positions' arrays
// as soon as it has done with them on a large matrix (the trial's local matrix written again from
// the trial's copy afterwards, the rows by unique entry found again from IRN and JCN), and the
// factorize driver moves into the storage it has the kept factors that fit before it grows it for
// the rest: with every matrix counted as large, the road on storage of twice the entries ends with
// the same factors, description, storage and solution, bit for bit, as with none.
TEST_F(Analysis, StorageGivenBackEarlyLeavesTheRoadsFactorsAsTheyWere) {
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    const std::int64_t from = ma48mod::storage_given_back_from();
    const lu_family families[] = {lu_family::model, lu_family::bordered, lu_family::band, lu_family::grid3};
    for (const lu_family f : families) {
        SCOPED_TRACE(family_name(f));
        const system s = family_system(f, 4000, 20261230u);
        m_ma50flo::reset();
        ma48mod::storage_given_back_from() = std::numeric_limits<std::int64_t>::max();
        const road_outcome kept = through_the_road(s, 2);
        const std::vector<i32> kept_keep(qrinc5::ikeep1.data(), qrinc5::ikeep1.data() + qrinc5::ikeep1.size());
        const std::vector<i32> kept_rows(kxmnz::eqrow.data(), kxmnz::eqrow.data() + std::max<std::int64_t>(kept.need, 0));
        m_ma50flo::reset();
        ma48mod::storage_given_back_from() = 0;
        const road_outcome given = through_the_road(s, 2);
        ma48mod::storage_given_back_from() = from;
        ASSERT_TRUE(kept.ok);
        ASSERT_EQ(kept.status, 0);
        ASSERT_TRUE(given.ok);
        ASSERT_EQ(given.status, 0);
        EXPECT_GT(given.need, 2 * s.ne());
        expect_same_road(given, kept, kept_keep, kept_rows);
    }
}

// A block's trial starts in the room its order's prediction asks for and goes on in the whole
// room its limits allow where that runs short; the dense part begins where it would have in the
// whole room: the road's factors, description, storage and solution are those of a trial given
// the whole room from the start, bit for bit, whether it never runs short (the share as it is),
// always does (a share of nearly nothing) or starts in the whole room (0).
TEST_F(Analysis, TrialStartedInLessRoomGivesTheFactorsOfTheWholeRoom) {
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    const double share = ma48mod::trial_start_share();
    std::vector<std::pair<std::string, system>> systems;
    for (const lu_family f : {lu_family::model, lu_family::bordered, lu_family::band, lu_family::grid3})
        systems.emplace_back(family_name(f), family_system(f, 4000, 20261231u));
    for (const auto& [name, s] : systems) {
        SCOPED_TRACE(name);
        m_ma50flo::reset();
        ma48mod::trial_start_share() = 0.0;
        const road_outcome whole = through_the_road(s, 2);
        const std::vector<i32> whole_keep(qrinc5::ikeep1.data(), qrinc5::ikeep1.data() + qrinc5::ikeep1.size());
        const std::vector<i32> whole_rows(kxmnz::eqrow.data(), kxmnz::eqrow.data() + std::max<std::int64_t>(whole.need, 0));
        ASSERT_TRUE(whole.ok);
        ASSERT_EQ(whole.status, 0);
        for (const double start : {share, 0.5, 1e-9}) {
            SCOPED_TRACE(start);
            m_ma50flo::reset();
            ma48mod::trial_start_share() = start;
            const road_outcome less = through_the_road(s, 2);
            ma48mod::trial_start_share() = share;
            ASSERT_TRUE(less.ok);
            ASSERT_EQ(less.status, 0);
            expect_same_road(less, whole, whole_keep, whole_rows);
        }
    }
    ma48mod::trial_start_share() = share;
}

// The kept order is tried again only on the pattern it was found for: the print of the rows and
// columns in input order tells a pattern from the same one with an entry moved to another row, two
// entries' places swapped, its transpose, or one entry more; the same pattern again reuses the order and gives
// the factors of a fresh analysis's order bit for bit.
TEST_F(Analysis, TheKeptOrderIsTriedOnItsOwnPatternOnly) {
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    m_ma50flo::reset();
    const system s = family_system(lu_family::band, 2000, 77u);
    const int ne = s.ne();
    const m_ma50flo::pattern_print own = m_ma50flo::print_of_pattern(ne, s.irn.data(), s.jcn.data());
    EXPECT_EQ(own, m_ma50flo::print_of_pattern(ne, s.irn.data(), s.jcn.data()));
    {
        std::vector<i32> irn = s.irn;
        irn[ne / 2] = irn[ne / 2] % s.n + 1;
        EXPECT_NE(own, m_ma50flo::print_of_pattern(ne, irn.data(), s.jcn.data()));
        // The transposed pattern.
        EXPECT_NE(own, m_ma50flo::print_of_pattern(ne, s.jcn.data(), s.irn.data()));
    }
    {
        std::vector<i32> irn = s.irn, jcn = s.jcn;
        std::swap(irn[3], irn[ne - 2]);
        std::swap(jcn[3], jcn[ne - 2]);
        EXPECT_NE(own, m_ma50flo::print_of_pattern(ne, irn.data(), jcn.data()));
        irn = s.irn;
        jcn = s.jcn;
        irn.push_back(1);
        jcn.push_back(1);
        EXPECT_NE(own, m_ma50flo::print_of_pattern(ne + 1, irn.data(), jcn.data()));
    }
    // Through the analysis: the same pattern reuses the kept order, and its factors are those of
    // the first analysis.
    system first = s;
    first.analyse(12 * ne);
    ASSERT_EQ(first.info[0], 0);
    const std::vector<i32> order = first.keep;
    first.factorize();
    ASSERT_EQ(first.info[0], 0);
    ASSERT_TRUE(m_ma50flo::kept_valid);
    EXPECT_EQ(m_ma50flo::kept_print, own);
    const std::vector<float> factors(kxmnz::eqcoef.data(), kxmnz::eqcoef.data() + first.info[3]);
    system again = s;
    again.analyse(12 * ne);
    ASSERT_EQ(again.info[0], 0);
    EXPECT_EQ(again.keep, order);
    again.factorize();
    ASSERT_EQ(again.info[0], 0);
    ASSERT_EQ(again.info[3], first.info[3]);
    EXPECT_EQ(0, std::memcmp(factors.data(), kxmnz::eqcoef.data(), sizeof(float) * factors.size()));
}

// Values the kept order of s (as its last analysis left KEEP) fits poorly: every entry times
// 10^U(-2, 2), and the pivots of that order times 1e-4 besides.
std::vector<float> poorly_fitting_values(const system& s, std::uint32_t seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<float> e(-2.0f, 2.0f);
    std::vector<i32> place_of_col(static_cast<std::size_t>(s.n) + 1, 0);
    for (i32 k = 1; k <= s.n; ++k) place_of_col[s.keep[s.m + k - 1]] = k;
    std::vector<float> v = s.a;
    for (int k = 0; k < s.ne(); ++k) {
        v[k] *= std::pow(10.0f, e(g));
        if (s.keep[s.irn[k] - 1] == place_of_col[s.jcn[k]]) v[k] *= 1e-4f;
    }
    return v;
}

// A later step whose values the kept order fits poorly (a simulation's step that moved far): the
// analysis gives the order up early (status 4), and its work, counted as the operations of every
// block factorization it ran (the trials it gave up included), is no more than a fresh analysis
// of the same values takes; it gives what the fresh analysis gives (order, rank, the
// factorization's status), and on the model-shaped matrix the factorization solves the system.
// Model-shaped (the left-looking trial) and a 3-D grid (the frontal kernel; its values so changed
// leave it numerically singular in single precision either way). (A failed reuse ran its whole
// trial and then searched afresh: 11.8 and 3.7 times the fresh analysis on these.)
TEST_F(Analysis, PoorlyFittingKeptOrderCostsNoMoreThanAFreshAnalysis) {
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    for (const lu_family f : {lu_family::model, lu_family::grid3}) {
        SCOPED_TRACE(family_name(f));
        m_ma50flo::reset();
        system s = family_system(f, 4000, 20261230u);
        s.analyse(40 * s.ne());
        ASSERT_EQ(s.info[0], 0);
        s.factorize();
        ASSERT_EQ(s.info[0], 0);
        ASSERT_TRUE(m_ma50flo::attempt_reuse);
        s.a = poorly_fitting_values(s, 91);
        s.analyse(40 * s.ne());
        const double reused = ma48mod::last_analysis_ops();
        EXPECT_EQ(s.info[0], 4);
        const std::vector<i32> keep_reused = s.keep;
        const i32 rank_reused = s.info[4];
        s.factorize();
        const i32 status_reused = s.info[0];
        if (f == lu_family::model) {
            EXPECT_EQ(status_reused, 0);
            expect_solved_by_rows(s);
        }
        m_ma50flo::reset();
        s.analyse(40 * s.ne());
        ASSERT_EQ(s.info[0], 0);
        const double fresh = ma48mod::last_analysis_ops();
        ASSERT_GT(fresh, 0.0);
        EXPECT_LE(reused, 1.1 * fresh) << reused << " against " << fresh;
        EXPECT_EQ(s.keep, keep_reused);
        EXPECT_EQ(s.info[4], rank_reused);
        s.factorize();
        EXPECT_EQ(s.info[0], status_reused);
    }
}

// The transversal is the same whether the caller gives the count of the diagonal entries (as the
// analysis does, counted while it sums duplicates) or the interface counts them itself: every row
// matched to its own column for a diagonal without a zero, listed last in its rows where the
// search would begin elsewhere, and the search's matching otherwise.
TEST(Mc21, DiagonalCountGivenOrCountedGivesTheSameTransversal) {
    std::mt19937 g(29);
    for (int trial = 0; trial < 30; ++trial) {
        const int n = 4 + trial * 5;
        std::uniform_int_distribution<int> pick(1, n);
        std::vector<std::pair<int, int>> e;
        for (int k = 0; k < 2 * n; ++k) e.push_back({pick(g), pick(g)});
        if (trial % 2 == 0)
            for (int i = 1; i <= n; ++i) e.push_back({i, i});
        std::set<int> diagonal;
        for (auto [i, j] : e)
            if (i == j) diagonal.insert(i);
        auto r = by_rows(n, e);
        std::vector<i32> given(n, 0), counted(n, 0);
        i32 numnz_given = -1, numnz_counted = -1;
        mc21_methods::mc21a_interface(n, r.icn.data(), static_cast<i32>(r.icn.size()), r.ip.data(), r.lenr.data(),
                                      given.data(), numnz_given, static_cast<std::int64_t>(diagonal.size()));
        mc21_methods::mc21a_interface(n, r.icn.data(), static_cast<i32>(r.icn.size()), r.ip.data(), r.lenr.data(),
                                      counted.data(), numnz_counted);
        EXPECT_EQ(numnz_given, numnz_counted) << "trial " << trial;
        EXPECT_EQ(given, counted) << "trial " << trial;
        if (static_cast<int>(diagonal.size()) == n) {
            std::vector<i32> identity(n);
            std::iota(identity.begin(), identity.end(), 1);
            EXPECT_EQ(numnz_given, n) << "trial " << trial;
            EXPECT_EQ(given, identity) << "trial " << trial;
        }
    }
}

// Entries given in strict order by rows or by columns hold no duplicates and go to their places
// without the duplicates' sum: the analysis is that of the same entries with a duplicate of zero
// after them (which takes the sum) but for the duplicate itself: the same INFO but the count of
// duplicates and the storage of twice the entries, KEEP, rows in block order and map (its first entry negated with a duplicate, the
// duplicate at its entry's place), then the same factors bit for bit.
TEST_F(Analysis, EntriesInOrderByRowsOrColumnsAnalyseAsWithTheDuplicatesSum) {
    for (const bool model_shaped : {false, true}) {
        const system given = model_shaped ? model_system(lu_model_matrix::generate(3000)) : random_system(300, 41, 2);
        for (const bool by_rows : {true, false}) {
            SCOPED_TRACE(std::string(model_shaped ? "model-shaped" : "random") + (by_rows ? ", by rows" : ", by columns"));
            std::map<std::pair<int, int>, float> summed;
            for (int k = 0; k < given.ne(); ++k)
                summed[by_rows ? std::pair{given.irn[k], given.jcn[k]} : std::pair{given.jcn[k], given.irn[k]}] +=
                    given.a[k];
            system ordered(given.m, given.n);
            for (const auto& [key, v] : summed)
                by_rows ? ordered.add(key.first, key.second, v) : ordered.add(key.second, key.first, v);
            const int ne = ordered.ne(), twice = ne / 2;
            system with_duplicate = ordered;
            with_duplicate.add(ordered.irn[twice], ordered.jcn[twice], 0.0f);
            const auto analyse = [](system& s) {
                m_ma50flo::reset();
                s.analyse(12 * s.ne());
                EXPECT_EQ(s.info[0], 0);
                return std::vector<i32>(kxmnz::eqrow.data(), kxmnz::eqrow.data() + s.ne());
            };
            const std::vector<i32> rows = analyse(ordered);
            const std::vector<i32> rows_summed = analyse(with_duplicate);
            EXPECT_EQ(ordered.info[10], 0);
            EXPECT_EQ(with_duplicate.info[10], 1);
            EXPECT_EQ(ordered.info[2], 2 * ne);
            EXPECT_EQ(with_duplicate.info[2], 2 * ne + 2);
            for (const int k : {0, 1, 3, 4, 5, 6, 7, 8, 9, 11}) EXPECT_EQ(ordered.info[k], with_duplicate.info[k]) << k;
            EXPECT_EQ(ordered.keep, with_duplicate.keep);
            EXPECT_EQ(rows, std::vector<i32>(rows_summed.begin(), rows_summed.begin() + ne));
            ASSERT_GT(ordered.map[0], 0);
            EXPECT_EQ(with_duplicate.map[0], -ordered.map[0]);
            EXPECT_EQ(std::vector<i32>(ordered.map.begin() + 1, ordered.map.end()),
                      std::vector<i32>(with_duplicate.map.begin() + 1, with_duplicate.map.begin() + ne));
            EXPECT_EQ(with_duplicate.map[ne], ordered.map[twice]);
            const auto factors = [](system& s) {
                s.analyse(12 * s.ne());
                s.factorize();
                EXPECT_EQ(s.info[0], 0);
                return std::vector<float>(kxmnz::eqcoef.data(), kxmnz::eqcoef.data() + s.info[3]);
            };
            m_ma50flo::reset();
            const std::vector<float> f = factors(ordered);
            m_ma50flo::reset();
            const std::vector<float> f_summed = factors(with_duplicate);
            ASSERT_EQ(f.size(), f_summed.size());
            EXPECT_EQ(0, std::memcmp(f.data(), f_summed.data(), sizeof(float) * f.size()));
        }
    }
}

}  // namespace
