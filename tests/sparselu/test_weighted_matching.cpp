// The product matching of a square block and its row factors: the largest product on random
// small blocks (against every permutation), the matched entry the largest of its column on the
// scaled rows, and the blocks it must give up on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "sparselu/weighted_matching.hpp"

namespace {

using i32 = std::int32_t;
using i64 = std::int64_t;

struct block {
    i32 n = 0;
    std::vector<i64> colstart;
    std::vector<i32> row;
    std::vector<float> val;
    float at(i32 i, i32 j) const {
        for (i64 p = colstart[j]; p < colstart[j + 1]; ++p)
            if (row[p] == i) return val[p];
        return 0.0f;
    }
};

block from_dense(i32 n, const std::vector<float>& a) {  // a by columns
    block b;
    b.n = n;
    b.colstart.assign(1, 0);
    for (i32 j = 0; j < n; ++j) {
        for (i32 i = 0; i < n; ++i)
            if (a[j * n + i] != 0.0f) {
                b.row.push_back(i);
                b.val.push_back(a[j * n + i]);
            }
        b.colstart.push_back(static_cast<i64>(b.row.size()));
    }
    return b;
}

// Sum over the columns of log(|matched| / column's largest), or -inf when a zero is matched.
double log_product(const block& b, const std::vector<i32>& rowof) {
    double s = 0.0;
    for (i32 j = 0; j < b.n; ++j) {
        float big = 0.0f;
        for (i64 p = b.colstart[j]; p < b.colstart[j + 1]; ++p) big = std::max(big, std::fabs(b.val[p]));
        const float a = std::fabs(b.at(rowof[j], j));
        if (a == 0.0f) return -INFINITY;
        s += std::log(double(a)) - std::log(double(big));
    }
    return s;
}

TEST(WeightedMatching, LargestProductAndMatchedEntriesLargestOnScaledRows) {
    std::mt19937 g(7);
    std::uniform_real_distribution<double> e(-4.0, 0.5), unit(0.0, 1.0);
    int tried = 0;
    for (int round = 0; round < 400; ++round) {
        const i32 n = 1 + static_cast<i32>(round % 7);
        std::vector<float> a(static_cast<std::size_t>(n) * n, 0.0f);
        for (auto& x : a)
            if (unit(g) < 0.5) x = static_cast<float>((unit(g) < 0.5 ? -1.0 : 1.0) * std::pow(10.0, e(g)));
        const block b = from_dense(n, a);
        std::vector<i32> perm(n);
        std::iota(perm.begin(), perm.end(), 0);
        double best = -INFINITY;
        do best = std::max(best, log_product(b, perm));
        while (std::next_permutation(perm.begin(), perm.end()));
        std::vector<i32> rowof;
        std::vector<float> factor;
        const bool ok = sparselu::weighted_matching(n, b.colstart.data(), b.row.data(), b.val.data(), 1000000, rowof,
                                                    factor);
        ASSERT_EQ(ok, best > -INFINITY) << "round " << round;
        if (!ok) continue;
        ++tried;
        ASSERT_NEAR(log_product(b, rowof), best, 1e-9) << "round " << round;
        std::vector<i32> seen(n, 0);
        for (i32 j = 0; j < n; ++j) ++seen[rowof[j]];
        EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](i32 c) { return c == 1; }));
        for (i32 j = 0; j < n; ++j) {
            const double matched = std::fabs(b.at(rowof[j], j)) * factor[rowof[j]];
            for (i64 p = b.colstart[j]; p < b.colstart[j + 1]; ++p)
                EXPECT_LE(std::fabs(b.val[p]) * factor[b.row[p]], matched * (1.0 + 1e-5)) << "round " << round;
        }
    }
    EXPECT_GT(tried, 200);
}

TEST(WeightedMatching, GivesUpWithoutAPerfectMatchingOfNonzerosOrBeyondItsWork) {
    std::vector<i32> rowof;
    std::vector<float> factor;
    const auto run = [&](const block& b, i64 work) {
        return sparselu::weighted_matching(b.n, b.colstart.data(), b.row.data(), b.val.data(), work, rowof, factor);
    };
    // A column whose only entry is an explicit zero.
    block z;
    z.n = 2;
    z.colstart = {0, 2, 3};
    z.row = {0, 1, 1};
    z.val = {1.0f, 2.0f, 0.0f};
    EXPECT_FALSE(run(z, 1000));
    // Two columns that reach one row only.
    EXPECT_FALSE(run(from_dense(3, {1, 0, 0, 2, 0, 0, 1, 1, 1}), 1000));
    // The greedy start takes row 0 for column 0 (its largest); column 1 has only row 0, so the
    // path must move column 0 to row 1: a search allowed no work stops there.
    const block c = from_dense(2, {4, 1, 3, 0});
    EXPECT_FALSE(run(c, 0));
    ASSERT_TRUE(run(c, 100));
    EXPECT_EQ(rowof, (std::vector<i32>{1, 0}));
    // Values of extreme range keep finite, nonzero factors.
    const block w = from_dense(2, {1e30f, 1e-30f, 1e-30f, 0});
    ASSERT_TRUE(run(w, 100));
    for (const float f : factor) EXPECT_TRUE(std::isfinite(f) && f > 0.0f);
}

TEST(WeightedMatching, ColumnsWhoseLargestEntriesLieInRowsOfTheirOwnAreMatchedThereWithUnitFactors) {
    struct case_ {
        const char* what;
        i32 n;
        std::vector<float> a;  // by columns
        std::vector<i32> rowof;
        bool unit;  // every factor 1
    };
    const case_ cases[] = {
        {"a diagonal larger than the rest of its columns", 3, {3, -1, 0, 0.5f, -2, 1, 0, 0.25f, 4}, {0, 1, 2}, true},
        {"largest entries off the diagonal, in rows of their own", 3, {1, 5, 0, 0, 1, -6, 7, 0, 1}, {1, 2, 0}, true},
        {"a column's largest twice: the first one", 2, {2, 2, 0, 1}, {0, 1}, true},
        // Both columns' largest entries lie in row 0: the search decides (column 1 is better off
        // there, 4 against 1, than column 0 is, 3 against 2).
        {"two columns whose largest share a row", 2, {3, 2, 4, 1}, {1, 0}, false},
    };
    for (const auto& c : cases) {
        const block b = from_dense(c.n, c.a);
        std::vector<i32> rowof;
        std::vector<float> factor;
        ASSERT_TRUE(sparselu::weighted_matching(c.n, b.colstart.data(), b.row.data(), b.val.data(), 1000, rowof, factor))
            << c.what;
        EXPECT_EQ(rowof, c.rowof) << c.what;
        ASSERT_EQ(factor.size(), static_cast<std::size_t>(c.n)) << c.what;
        EXPECT_EQ(std::all_of(factor.begin(), factor.end(), [](float f) { return f == 1.0f; }), c.unit) << c.what;
    }
}

}  // namespace
