// The block factorization: solves against LAPACK, refactorization, resumption after a
// shortage of storage, statuses and fatal stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "runtime/vtbas1_variables.hpp"
#include "sparselu/ma50bg.hpp"
#include "tests/runtime/end_fixture.hpp"
#include "tests/sparselu/lu_test_support.hpp"
#include "tests/support/death_helpers.hpp"

namespace {

using lu_test::csc;

// Everything one ma50bg call needs, sized for a block.
struct block_call {
    const csc& a;
    int np;
    int lfact;
    int job = 1;
    float cntl[4] = {0.4f, 0.1f, 0.0f, 0.0f};
    std::int32_t icntl[7] = {0, 0, 0, 3, 128, 0, 0};
    std::vector<std::int32_t> ip, iq, irnf, iptrl, iptru, iw, info, debg, holdint;
    std::vector<float> fact, w, holdreal;
    float rinfo = 0;
    std::string errmes;

    block_call(const csc& mat, int np_, int lfact_) : a(mat), np(np_), lfact(lfact_) {
        ip.resize(a.m);
        for (int i = 0; i < a.m; ++i) ip[i] = i + 1;
        iq.assign(std::max(a.n, 1), 0);
        fact.assign(lfact, 0.0f);
        irnf.assign(lfact, 0);
        iptrl.assign(a.n, 0);
        iptru.assign(a.n, 0);
        w.assign(a.m, 0.0f);
        iw.assign(a.m + 2 * a.n, 0);
        info.assign(7, 0);
        debg.assign(400, 0);
        holdint.assign(34, 0);
        holdreal.assign(5, 0.0f);
    }
    void call() {
        ma50bg(a.m, a.n, a.ne(), job, a.val.data(), a.row.data(), a.colstart.data(), cntl, icntl, ip.data(), iq.data(),
               np, lfact, fact.data(), irnf.data(), iptrl.data(), iptru.data(), w.data(), iw.data(), info.data(), rinfo,
               400, debg.data(), holdint.data(), holdreal.data(), errmes);
    }
    // Grows the factor storage as the driver does: first positions kept, new length given.
    void grow(int newlfact) {
        fact.resize(newlfact, 0.0f);
        irnf.resize(newlfact, 0);
        lfact = newlfact;
    }
    std::vector<double> solve(const std::vector<double>& b) const {
        return lu_test::solve_block(a.n, np, fact.data(), irnf.data(), iptrl.data(), iptru.data(), b);
    }
};

std::vector<double> ones_rhs(const csc& a, std::vector<double>& xref) {
    const auto d = a.dense();
    xref.assign(a.n, 0.0);
    for (int j = 0; j < a.n; ++j) xref[j] = 1.0 + 0.01 * j;
    std::vector<double> b(a.m, 0.0);
    for (int j = 0; j < a.n; ++j)
        for (int i = 0; i < a.m; ++i) b[i] += d[i + static_cast<std::size_t>(j) * a.m] * xref[j];
    return b;
}

TEST(Ma50bg, SolvesMatchLapackAndRefactorizeIsBitIdentical) {
    struct shape {
        int n, per_col, dense_cols, np_back, nb;
    } shapes[] = {{1, 1, 0, 0, 128}, {8, 2, 0, 0, 128}, {30, 3, 2, 4, 1}, {60, 4, 5, 10, 7},
                  {120, 3, 10, 20, 128}, {200, 2, 0, 0, 128}, {90, 5, 0, 90, 128}};
    std::uint32_t seed = 100;
    int checked = 0;
    for (const auto& s : shapes) {
        const csc a = lu_test::random_sparse(s.n, s.per_col, s.dense_cols, seed++);
        const double rc = lu_test::rcond_of(a.dense(), s.n);
        block_call c(a, s.n - s.np_back, 4 * a.ne() + 8 * s.n * s.n / 4 + 100);
        c.icntl[4] = s.nb;
        c.call();
        ASSERT_EQ(c.info[0], 0) << s.n;
        EXPECT_EQ(c.info[4], s.n);
        EXPECT_GT(c.rinfo, 0.0f);
        EXPECT_LE(c.info[3], c.lfact);
        if (rc >= 1e-3) {
            std::vector<double> xref;
            const auto b = ones_rhs(a, xref);
            EXPECT_LE(lu_test::rel_err(c.solve(b), xref), 1e-4) << s.n;
            ++checked;
        }
        // JOB 2 with the same values gives the same factors bit for bit.
        block_call r = c;
        r.job = 2;
        std::fill(r.w.begin(), r.w.end(), 0.0f);
        r.call();
        ASSERT_EQ(r.info[0], 0);
        const int used = c.info[3];
        EXPECT_EQ(0, std::memcmp(r.fact.data(), c.fact.data(), sizeof(float) * used)) << s.n;
        EXPECT_EQ(r.irnf, c.irnf);
        // JOB 3 keeps the first columns and factorizes the rest again with pivoting.
        block_call t = c;
        t.job = 3;
        t.icntl[5] = std::max(1, s.n / 2);
        t.call();
        ASSERT_EQ(t.info[0], 0);
        EXPECT_EQ(t.info[4], s.n);
        EXPECT_EQ(std::vector<std::int32_t>(t.iptrl.begin(), t.iptrl.begin() + (s.n - s.n / 2)),
                  std::vector<std::int32_t>(c.iptrl.begin(), c.iptrl.begin() + (s.n - s.n / 2)));
        if (rc >= 1e-3) {
            std::vector<double> xref;
            const auto b = ones_rhs(a, xref);
            EXPECT_LE(lu_test::rel_err(t.solve(b), xref), 1e-4) << s.n;
        }
    }
    EXPECT_GE(checked, 4);
}

// Entries that are exactly zero give zero multipliers, whose columns the update skips: the
// factors still solve, and the pattern keeps every row, so JOB 2 on the same pattern with the
// zeros made nonzero solves that matrix too.
TEST(Ma50bg, ZeroMultipliersKeepThePatternForRefactorization) {
    for (std::uint32_t seed : {31u, 32u, 33u}) {
        const csc full = lu_test::random_sparse(60, 5, 3, seed);
        csc zeroed = full;
        int zeros = 0;
        for (int j = 1; j <= full.n; ++j)
            for (int p = full.colstart[j - 1] - 1; p < full.colstart[j] - 1; ++p)
                if (full.row[p] != j && p % 3 == 0) {
                    zeroed.val[p] = 0.0f;
                    ++zeros;
                }
        ASSERT_GT(zeros, 20);
        block_call c(zeroed, 55, 4 * full.ne() + 60 * 60 + 100);
        c.call();
        ASSERT_EQ(c.info[0], 0) << seed;
        // Every stored U entry was applied, a zero multiplier as much as any other: one
        // operation and two per L entry below its step's pivot; one per reciprocal; the dense
        // block's count.
        float count = 0.0f;
        for (int k = 1; k <= full.n; ++k) {
            const int first = k == 1 ? 3 : c.iptrl[k - 2] + 1;
            for (int p = c.iptru[k - 1]; p >= first; --p) {
                const int step = c.irnf[p - 1];
                count += static_cast<float>(1 + 2 * (c.iptrl[step - 1] - (c.iptru[step - 1] + 1)));
            }
            if (k <= 55 && c.iptrl[k - 1] > c.iptru[k - 1]) count += 1.0f;
        }
        const int mf = c.irnf[1], nf = full.n - 55;
        for (int i = 1; i <= std::min(mf, nf); ++i) count += static_cast<float>(mf - i + 1 + 2 * (mf - i) * (nf - i));
        EXPECT_EQ(c.rinfo, count) << seed;
        std::vector<double> xref;
        if (lu_test::rcond_of(zeroed.dense(), 60) >= 1e-3) {
            const auto b = ones_rhs(zeroed, xref);
            EXPECT_LE(lu_test::rel_err(c.solve(b), xref), 1e-4) << seed;
        }
        block_call r(full, 55, c.lfact);
        r.fact = c.fact;
        r.irnf = c.irnf;
        r.iptrl = c.iptrl;
        r.iptru = c.iptru;
        r.ip = c.ip;
        r.iq = c.iq;
        r.job = 2;
        r.call();
        ASSERT_EQ(r.info[0], 0) << seed;
        EXPECT_EQ(r.rinfo, count) << seed;
        if (lu_test::rcond_of(full.dense(), 60) >= 1e-3) {
            const auto b = ones_rhs(full, xref);
            EXPECT_LE(lu_test::rel_err(r.solve(b), xref), 1e-3) << seed;
        }
    }
}

// A tail of full columns factorized in the sparse part gives runs of columns whose L parts nest,
// which update the later columns together; JOB 2 applies the same updates one at a time. Exact
// zeros at the head of some tail columns give zero multipliers inside such runs.
TEST(Ma50bg, NestedColumnsUpdatingTogetherGiveTheSameFactorsAsOneAtATime) {
    struct shape {
        int n, per_col, full_cols;
        bool zero_heads;
    } shapes[] = {{70, 3, 25, false}, {70, 3, 25, true}, {150, 2, 60, true}, {40, 40, 40, false}};
    std::uint32_t seed = 900;
    for (const auto& s : shapes) {
        csc a = lu_test::random_sparse(s.n, s.per_col, s.full_cols, seed++);
        if (s.zero_heads)
            for (int j = s.n - s.full_cols + 1; j <= s.n; j += 3)
                for (int p = a.colstart[j - 1] - 1; p < a.colstart[j] - 1; ++p)
                    if (a.row[p] < j - 5) a.val[p] = 0.0f;
        block_call c(a, s.n, 4 * a.ne() + 2 * s.n * s.n + 100);
        c.call();
        ASSERT_EQ(c.info[0], 0) << s.n;
        ASSERT_EQ(c.info[4], s.n);
        if (lu_test::rcond_of(a.dense(), s.n) >= 1e-3) {
            std::vector<double> xref;
            const auto b = ones_rhs(a, xref);
            EXPECT_LE(lu_test::rel_err(c.solve(b), xref), 1e-4) << s.n;
        }
        block_call r = c;
        r.job = 2;
        std::fill(r.w.begin(), r.w.end(), 0.0f);
        r.call();
        ASSERT_EQ(r.info[0], 0);
        const int used = c.iptrl[s.n - 1];
        EXPECT_EQ(0, std::memcmp(r.fact.data(), c.fact.data(), sizeof(float) * used)) << s.n;
        EXPECT_EQ(r.irnf, c.irnf);
        EXPECT_EQ(0, std::memcmp(&r.rinfo, &c.rinfo, sizeof(float))) << s.n;
    }
}

// Runs of nested columns hold their values in the panels' order while the factorization runs; a
// factorization stopped for room (the caller grows the storage and calls again) leaves each
// column's values in the order of its rows, and the calls together give the factors of one call
// bit for bit, whichever columns had joined a panel when it stopped.
TEST(Ma50bg, NestedColumnsStoppedForRoomGiveTheFactorsOfOneCall) {
    struct shape {
        int n, per_col, full_cols, step;  // step: the storage added at each stop beyond the least
    } shapes[] = {{70, 3, 25, 0}, {70, 3, 25, 5}, {120, 4, 50, 0}};
    std::uint32_t seed = 940;
    for (const auto& s : shapes) {
        const csc a = lu_test::random_sparse(s.n, s.per_col, s.full_cols, seed++);
        block_call one(a, s.n, 4 * a.ne() + 2 * s.n * s.n + 100);
        one.call();
        ASSERT_EQ(one.info[0], 0) << s.n;
        block_call part(a, s.n, a.ne() + 2 + 10);
        int stops = 0;
        part.call();
        while (part.info[0] == ma50b_status::needs_room) {
            ++stops;
            part.grow(part.holdint[32] + s.step);
            part.call();
        }
        ASSERT_EQ(part.info[0], 0) << s.n;
        EXPECT_GE(stops, 3) << s.n;
        const int used = one.iptrl[s.n - 1];
        EXPECT_EQ(part.iptrl, one.iptrl) << s.n;
        EXPECT_EQ(part.iptru, one.iptru) << s.n;
        EXPECT_EQ(part.ip, one.ip) << s.n;
        EXPECT_EQ(0, std::memcmp(part.fact.data(), one.fact.data(), sizeof(float) * used)) << s.n;
        EXPECT_EQ(0, std::memcmp(part.irnf.data(), one.irnf.data(), sizeof(std::int32_t) * used)) << s.n;
        EXPECT_EQ(0, std::memcmp(&part.rinfo, &one.rinfo, sizeof(float))) << s.n;
    }
}

TEST(Ma50bg, ThreeInterruptionsEqualOneCall) {
    const csc a = lu_test::random_sparse(80, 4, 12, 7);
    block_call one(a, 68, 200000);
    one.call();
    ASSERT_EQ(one.info[0], 0);

    block_call part(a, 68, a.ne() + 2 + 10);
    int interruptions = 0;
    part.call();
    while (part.info[0] == ma50b_status::needs_room) {
        ++interruptions;
        EXPECT_EQ(part.holdint[0], 1);
        EXPECT_EQ(part.holdint[33], part.lfact);
        part.grow(part.holdint[32]);  // just large enough for the column at hand
        part.call();
    }
    ASSERT_EQ(part.info[0], 0);
    EXPECT_GE(interruptions, 3);
    // Positions of the factors are the same, values bit for bit.
    const int nf = a.n - 68, mf = one.irnf[1], f = one.iptrl[a.n - 1];
    const int used = f + std::max(mf * nf, mf + nf);
    EXPECT_EQ(part.iptrl, one.iptrl);
    EXPECT_EQ(part.iptru, one.iptru);
    EXPECT_EQ(part.ip, one.ip);
    EXPECT_EQ(0, std::memcmp(part.fact.data(), one.fact.data(), sizeof(float) * used));
    EXPECT_EQ(0, std::memcmp(part.irnf.data(), one.irnf.data(), sizeof(std::int32_t) * (f + mf + nf)));
    EXPECT_EQ(part.rinfo, one.rinfo);
    EXPECT_EQ(part.info[4], one.info[4]);
}

TEST(Ma50bg, StatusesAndSingularBlocks) {
    const csc a = lu_test::random_sparse(10, 3, 0, 3);
    {  // LFACT below max(M, NE+2)
        block_call c(a, 10, a.ne() + 1);
        c.call();
        EXPECT_EQ(c.info[0], -3);
        EXPECT_EQ(c.info[3], a.ne() + 2);
    }
    {  // NP out of range, bad JOB
        block_call c(a, 11, 1000);
        c.call();
        EXPECT_EQ(c.info[0], -7);
        block_call d(a, 10, 1000);
        d.job = 4;
        d.call();
        EXPECT_EQ(d.info[0], -5);
    }
    {  // a duplicate entry within a column
        csc dup = a;
        dup.row[1] = dup.row[0];
        block_call c(dup, 10, 1000);
        c.call();
        EXPECT_EQ(c.info[0], -4);
    }
    {  // a zero column: rank deficient (status 1); JOB 2 on small pivots gives -(7+K)
        csc z = a;
        for (int p = z.colstart[3] - 1; p < z.colstart[4] - 1; ++p) z.val[p] = 0.0f;
        block_call c(z, 10, 1000);
        c.call();
        EXPECT_EQ(c.info[0], 1);
        EXPECT_EQ(c.info[4], 9);
        block_call ok(a, 10, 1000);
        ok.call();
        ASSERT_EQ(ok.info[0], 0);
        csc small = a;
        const int k = 5;
        for (int p = small.colstart[k - 1] - 1; p < small.colstart[k] - 1; ++p) small.val[p] *= 1e-30f;
        block_call r(small, 10, 1000);
        r.fact = ok.fact;
        r.irnf = ok.irnf;
        r.iptrl = ok.iptrl;
        r.iptru = ok.iptru;
        r.cntl[3] = 1e-20f;
        r.job = 2;
        r.call();
        EXPECT_EQ(r.info[0], -(7 + k));
    }
    {  // a drop tolerance, then JOB 2 is refused with -6
        block_call c(a, 10, 1000);
        c.cntl[2] = 0.5f;
        c.call();
        EXPECT_GE(c.info[0], 0);
        EXPECT_GT(c.info[5], 0);
        c.job = 2;
        c.call();
        EXPECT_EQ(c.info[0], -6);
    }
}

TEST(Ma50bgDeath, ResumeWithoutMoreRoomAndHugeDenseBlock) {
    const csc a = lu_test::random_sparse(40, 4, 10, 8);
    VT_EXPECT_STOP(
        {
            vt_test::start_run();
            block_call c(a, 30, a.ne() + 2 + 10);
            c.call();
            if (c.info[0] == ma50b_status::needs_room) c.call();
        },
        4, "E-Expect LFACTExtra > 0");
    // A 50000 x 50000 dense block has more than 2^31 entries.
    csc big;
    big.m = big.n = 50000;
    big.colstart.assign(big.n + 1, 2);
    big.colstart[0] = 1;
    big.row = {1};
    big.val = {1.0f};
    VT_EXPECT_STOP(
        {
            vt_test::start_run();
            block_call c(big, 0, 60000);
            c.call();
        },
        1, "E-Integer overflow calculating MF\\*NF, pos 1");
}

}  // namespace

namespace {

TEST(Ma50bg, CountingModeMeasuresInsteadOfStopping) {
    // With switch 109 a short factor area ends in -3 with an estimate of the length needed,
    // never in 11, and leaves the saved state alone; areas short by different amounts.
    const csc a = lu_test::random_sparse(80, 4, 12, 7);
    for (int extra : {10, 200, 600}) {
        block_call c(a, 68, a.ne() + 2 + extra);
        c.debg[109 - 1] = 1;
        c.call();
        EXPECT_EQ(c.info[0], -3) << extra;
        EXPECT_EQ(c.holdint, std::vector<std::int32_t>(34, 0)) << extra;
        EXPECT_GT(c.info[3], c.lfact) << extra;
    }
}

// The trial factorization of the analysis gives the same results, bit for bit and in the
// caller's rows, whether it numbers the rows by their recommended places (as on a large block)
// or keeps the caller's numbers: with and without a dense part, and with a dependent column
// left to the dense part.
TEST(Ma50bTrial, RowsNumberedByTheirPlacesGiveTheSameFactors) {
    struct shape {
        int n, per_col, dense_cols, dense_back;
        bool dependent;
    } shapes[] = {{300, 3, 0, 0, false}, {300, 3, 10, 20, false}, {250, 4, 5, 12, true}};
    std::uint32_t seed = 700;
    for (const auto& s : shapes) {
        csc a = lu_test::random_sparse(s.n, s.per_col, s.dense_cols, seed++);
        if (s.dependent) {
            // The last column is the sum of the two before it.
            const int last = s.n - 1;
            std::vector<float> sum(s.n, 0.0f);
            for (int j = last - 2; j < last; ++j)
                for (int p = a.colstart[j] - 1; p < a.colstart[j + 1] - 1; ++p) sum[a.row[p] - 1] += a.val[p];
            for (int p = a.colstart[last] - 1; p < a.colstart[last + 1] - 1; ++p) a.val[p] = sum[a.row[p] - 1];
        }
        const int n = s.n, np = n - s.dense_back, ne = a.ne();
        std::mt19937 g(seed);
        std::vector<std::int32_t> places(n);
        std::iota(places.begin(), places.end(), 1);
        std::shuffle(places.begin(), places.end(), g);
        std::uniform_real_distribution<float> sc(0.5f, 4.0f);
        std::vector<float> row_scale(n);
        for (float& r : row_scale) r = sc(g);
        const std::vector<std::int64_t> limit(n, std::int64_t(1) << 40);
        struct result {
            std::vector<std::int32_t> ip, irnf, iptrl, iptru, info;
            std::vector<float> fact;
            float rinfo = 0;
        };
        auto run = [&](std::int32_t placed_rows_min) {
            result r;
            const int lfact = 8 * ne + 4 * n * n / 3 + 100;
            r.ip = places;
            r.irnf.assign(lfact, 0);
            r.fact.assign(lfact, 0.0f);
            r.iptrl.assign(n, 0);
            r.iptru.assign(n, 0);
            r.info.assign(7, 0);
            std::vector<float> w(n);
            std::vector<std::int32_t> iw(3 * static_cast<std::size_t>(n));
            const float cntl[4] = {0.4f, 0.1f, 0.0f, 0.0f};
            const std::int32_t icntl[7] = {0, 0, 0, 3, 32, 0, 0};
            std::string em;
            ma50b_trial(n, n, ne, a.val.data(), a.row.data(), a.colstart.data(), cntl, icntl, r.ip.data(), np, lfact,
                        r.fact.data(), r.irnf.data(), r.iptrl.data(), r.iptru.data(), w.data(), iw.data(),
                        r.info.data(), r.rinfo, row_scale.data(), limit.data(), em, placed_rows_min);
            // The factors as the analysis keeps them: up to the dense block and its pivots.
            const std::int64_t mf = r.irnf[1], nd = n - np;
            const std::size_t used = static_cast<std::size_t>(r.iptrl[n - 1] + std::max(mf * nd, mf + nd));
            r.irnf.resize(used);
            r.fact.resize(used);
            return r;
        };
        const result kept = run(std::numeric_limits<std::int32_t>::max()), placed = run(1);
        EXPECT_EQ(kept.info[0], s.dependent ? ma50b_status::rank_deficient : ma50b_status::ok) << n;
        EXPECT_EQ(kept.info[4], s.dependent ? n - 1 : n) << n;
        EXPECT_EQ(placed.info, kept.info) << n;
        EXPECT_EQ(placed.ip, kept.ip) << n;
        EXPECT_EQ(placed.iptrl, kept.iptrl) << n;
        EXPECT_EQ(placed.iptru, kept.iptru) << n;
        EXPECT_EQ(placed.irnf, kept.irnf) << n;
        ASSERT_EQ(placed.fact.size(), kept.fact.size());
        EXPECT_EQ(0, std::memcmp(placed.fact.data(), kept.fact.data(), sizeof(float) * kept.fact.size())) << n;
        EXPECT_EQ(0, std::memcmp(&placed.rinfo, &kept.rinfo, sizeof(float))) << n;
    }
}

}  // namespace
