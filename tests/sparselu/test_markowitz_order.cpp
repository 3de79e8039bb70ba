// The diagonal Markowitz order of an unsymmetric pattern: a permutation whose counts are those of
// the exact symbolic L and U factors of its order with the pivots on the diagonal, a node whose
// row holds only its diagonal taken first, the rest left dense where the remaining matrix has
// filled in, and a refusal once the storage cannot stay within the bound given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "sparselu/markowitz_order.hpp"

namespace {

using i32 = std::int32_t;
using i64 = std::int64_t;

struct unsymmetric_pattern {
    i32 n = 0;
    std::vector<i64> colstart;
    std::vector<i32> rows;
};

// The pattern of the rows in each column.
unsymmetric_pattern pattern_of_columns(const std::vector<std::set<i32>>& cols) {
    unsymmetric_pattern p;
    p.n = static_cast<i32>(cols.size());
    p.colstart.assign(1, 0);
    for (const auto& c : cols) {
        p.rows.insert(p.rows.end(), c.begin(), c.end());
        p.colstart.push_back(static_cast<i64>(p.rows.size()));
    }
    return p;
}

// The diagonal and `others` entries at random places in each row (the shape of the test model
// L's left-hand side), by columns.
unsymmetric_pattern random_pattern_rows(i32 n, int others, std::uint32_t seed) {
    std::mt19937 g(seed);
    std::uniform_int_distribution<i32> any(0, n - 1);
    std::vector<std::set<i32>> cols(n);
    for (i32 i = 0; i < n; ++i) {
        cols[i].insert(i);
        for (int e = 0; e < others; ++e) cols[any(g)].insert(i);
    }
    return pattern_of_columns(cols);
}

// The symbolic elimination in the given order with pivots on the diagonal: by step, the entries
// below the diagonal of its L column and right of it in its U row, and the entries beside the
// diagonal of the remaining matrix before the step.
struct diagonal_counts {
    std::vector<i32> l, u;
    std::vector<i64> remaining;
};
diagonal_counts eliminate_on_diagonal(const unsymmetric_pattern& p, const std::vector<i32>& order) {
    const i32 n = p.n;
    std::vector<i32> pos(n);
    for (i32 q = 0; q < n; ++q) pos[order[q]] = q;
    std::vector<std::vector<char>> m(n, std::vector<char>(n, 0));
    i64 entries = 0;
    for (i32 j = 0; j < n; ++j)
        for (i64 e = p.colstart[j]; e < p.colstart[j + 1]; ++e)
            if (p.rows[e] != j) {
                m[pos[p.rows[e]]][pos[j]] = 1;
                ++entries;
            }
    diagonal_counts c;
    for (i32 k = 0; k < n; ++k) {
        c.remaining.push_back(entries);
        std::vector<i32> below, right;
        for (i32 i = k + 1; i < n; ++i) {
            if (m[i][k]) below.push_back(i);
            if (m[k][i]) right.push_back(i);
        }
        c.l.push_back(static_cast<i32>(below.size()));
        c.u.push_back(static_cast<i32>(right.size()));
        entries -= static_cast<i64>(below.size() + right.size());
        for (const i32 a : below)
            for (const i32 b : right)
                if (a != b && !m[a][b]) {
                    m[a][b] = 1;
                    ++entries;
                }
    }
    return c;
}

void expect_all_nodes(const std::vector<i32>& order, i32 n) {
    std::vector<i32> sorted(order), all(n);
    std::sort(sorted.begin(), sorted.end());
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all);
}

TEST(MarkowitzOrder, CountsAreThoseOfTheSymbolicFactorsOfItsOrder) {
    const struct {
        i32 n;
        int others;
        std::uint32_t seed;
    } cases[] = {{40, 1, 1u}, {120, 2, 2u}, {300, 3, 3u}, {300, 1, 4u}};
    for (const auto& c : cases) {
        const unsymmetric_pattern p = random_pattern_rows(c.n, c.others, c.seed);
        sparselu::markowitz_order_result r;
        // Never dense: every step is made sparse and counted exactly.
        ASSERT_TRUE(sparselu::diagonal_markowitz_order(p.n, p.colstart, p.rows, 2.0, 1, 1e18, i64(1) << 60, r));
        expect_all_nodes(r.order, p.n);
        EXPECT_EQ(r.np, p.n);
        const diagonal_counts e = eliminate_on_diagonal(p, r.order);
        EXPECT_EQ(r.lcount, e.l) << c.n << " " << c.others;
        EXPECT_EQ(r.ucount, e.u) << c.n << " " << c.others;
    }
}

// Node 5's row holds only its diagonal: no fill, its cost (r - 1)(c - 1) is 0, and it goes first
// (the others of a cycle with a chord cost 1 or more).
TEST(MarkowitzOrder, ANodeWhoseRowHoldsOnlyItsDiagonalGoesFirst) {
    const i32 n = 8;
    std::vector<std::set<i32>> cols(n);
    for (i32 j = 0; j < n; ++j) {
        cols[j].insert(j);
        if (j != 5) cols[(j + 1) % n].insert(j);  // row j: column j + 1
    }
    cols[5].insert(2);
    cols[6].insert(2);
    cols[5].insert(4);
    const unsymmetric_pattern p = pattern_of_columns(cols);
    sparselu::markowitz_order_result r;
    ASSERT_TRUE(sparselu::diagonal_markowitz_order(n, p.colstart, p.rows, 2.0, 1, 1e18, i64(1) << 60, r));
    ASSERT_EQ(static_cast<i32>(r.order.size()), n);
    EXPECT_EQ(r.order[0], 5);
    EXPECT_EQ(r.ucount[0], 0);
}

// With the rest left dense from where the remaining matrix holds a sixteenth of its places: the
// steps before are exact, the remaining matrix has that share there and had less a step before,
// and the rest's counts are full. The storage that result takes is the least bound it is made
// within.
TEST(MarkowitzOrder, TheRestIsLeftDenseWhereTheRemainingMatrixFillsIn) {
    const unsymmetric_pattern p = random_pattern_rows(400, 3, 5u);
    const i32 n = p.n, dense_min = 32;
    const double density = 1.0 / 16.0;
    sparselu::markowitz_order_result r;
    ASSERT_TRUE(sparselu::diagonal_markowitz_order(n, p.colstart, p.rows, density, dense_min, 1e18, i64(1) << 60, r));
    expect_all_nodes(r.order, n);
    ASSERT_GT(r.np, 0);
    ASSERT_LT(r.np, n - dense_min);
    const diagonal_counts e = eliminate_on_diagonal(p, r.order);
    const auto share = [&](i32 k) { return double(e.remaining[k]) / (double(n - k) * double(n - k)); };
    EXPECT_GE(share(r.np), density);
    EXPECT_LT(share(r.np - 1), density);
    double storage = double(n - r.np) * double(n - r.np);
    for (i32 k = 0; k < n; ++k) {
        if (k < r.np) {
            EXPECT_EQ(r.lcount[k], e.l[k]) << k;
            EXPECT_EQ(r.ucount[k], e.u[k]) << k;
            storage += r.lcount[k] + r.ucount[k] + 1;
        } else {
            EXPECT_EQ(r.lcount[k], n - 1 - k) << k;
            EXPECT_EQ(r.ucount[k], n - 1 - k) << k;
        }
    }
    sparselu::markowitz_order_result within;
    EXPECT_TRUE(sparselu::diagonal_markowitz_order(n, p.colstart, p.rows, density, dense_min, storage, i64(1) << 60,
                                                   within));
    EXPECT_EQ(within.order, r.order);
    sparselu::markowitz_order_result short_of;
    EXPECT_FALSE(sparselu::diagonal_markowitz_order(n, p.colstart, p.rows, density, dense_min, storage - 1.0,
                                                    i64(1) << 60, short_of));
    EXPECT_TRUE(short_of.order.empty());
    // Nor is it made within a work of the unsymmetric_pattern's entries alone.
    EXPECT_FALSE(sparselu::diagonal_markowitz_order(n, p.colstart, p.rows, density, dense_min, 1e18,
                                                    static_cast<i64>(p.rows.size()), short_of));
}

}  // namespace
