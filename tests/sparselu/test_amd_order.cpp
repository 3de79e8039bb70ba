// The minimum degree order of a symmetric pattern: a permutation whose predicted column counts
// bound the exact symbolic factor's (in the rows of the nodes that take part), no fill where the
// pattern allows none (a path, a star with its centre last), the nodes of many neighbours set
// aside to the end, and less fill than the natural order on a grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "sparselu/amd_order.hpp"

namespace {

using i32 = std::int32_t;
using i64 = std::int64_t;

struct graph {
    i32 n = 0;
    std::vector<i64> xadj;
    std::vector<i32> adj;
};

graph from_edges(i32 n, const std::set<std::pair<i32, i32>>& edges) {
    std::vector<std::vector<i32>> nb(n);
    for (auto [a, b] : edges) {
        nb[a].push_back(b);
        nb[b].push_back(a);
    }
    graph g;
    g.n = n;
    g.xadj.assign(1, 0);
    for (auto& l : nb) {
        std::sort(l.begin(), l.end());
        g.adj.insert(g.adj.end(), l.begin(), l.end());
        g.xadj.push_back(static_cast<i64>(g.adj.size()));
    }
    return g;
}

// Entries below the diagonal of each column of the exact symbolic factor in the given order, in
// the rows of the nodes of at most `dense` neighbours (those that take part in the order).
std::vector<i32> exact_counts(const graph& g, const std::vector<i32>& order, i32 dense = 1 << 30) {
    const i32 n = g.n;
    std::vector<i32> pos(n);
    for (i32 q = 0; q < n; ++q) pos[order[q]] = q;
    std::vector<std::vector<char>> m(n, std::vector<char>(n, 0));
    for (i32 v = 0; v < n; ++v)
        for (i64 p = g.xadj[v]; p < g.xadj[v + 1]; ++p) m[pos[v]][pos[g.adj[p]]] = 1;
    std::vector<i32> counts(n, 0);
    for (i32 k = 0; k < n; ++k) {
        std::vector<i32> below;
        for (i32 i = k + 1; i < n; ++i)
            if (m[i][k]) below.push_back(i);
        const i32 v = order[k];
        const bool aside = g.xadj[v + 1] - g.xadj[v] > dense;
        for (const i32 i : below) {
            const i32 w = order[i];
            counts[k] += aside || g.xadj[w + 1] - g.xadj[w] <= dense;
        }
        for (const i32 a : below)
            for (const i32 b : below) m[a][b] = m[a][b] || a != b;
    }
    return counts;
}

void order_of(const graph& g, i32 dense, std::vector<i32>& order, std::vector<i32>& below) {
    sparselu::amd_order(g.n, g.xadj, g.adj, dense, order, below);
    ASSERT_EQ(static_cast<i32>(order.size()), g.n);
    ASSERT_EQ(static_cast<i32>(below.size()), g.n);
    std::vector<i32> sorted(order);
    std::sort(sorted.begin(), sorted.end());
    std::vector<i32> all(g.n);
    std::iota(all.begin(), all.end(), 0);
    ASSERT_EQ(sorted, all);
}

i64 total(const std::vector<i32>& c) { return std::accumulate(c.begin(), c.end(), i64(0)); }

TEST(AmdOrder, RandomPatternsGivePermutationsWhosePredictionBoundsTheFactor) {
    std::mt19937 rng(11);
    for (int round = 0; round < 200; ++round) {
        const i32 n = 1 + static_cast<i32>(rng() % 60);
        const double density = 0.02 + 0.3 * (rng() % 100) / 100.0;
        std::set<std::pair<i32, i32>> edges;
        for (i32 a = 0; a < n; ++a)
            for (i32 b = a + 1; b < n; ++b)
                if ((rng() % 1000) < density * 1000) edges.insert({a, b});
        const graph g = from_edges(n, edges);
        std::vector<i32> order, below;
        const i32 dense = round % 3 == 0 ? 8 : n;
        order_of(g, dense, order, below);
        const std::vector<i32> exact = exact_counts(g, order, dense);
        for (i32 q = 0; q < n; ++q) ASSERT_LE(exact[q], below[q]) << "round " << round << " column " << q;
    }
}

TEST(AmdOrder, NoFillWhereNoneIsNeededAndCentresLast) {
    std::vector<i32> order, below;
    // A path in a shuffled numbering.
    const i32 n = 50;
    std::vector<i32> label(n);
    std::iota(label.begin(), label.end(), 0);
    std::shuffle(label.begin(), label.end(), std::mt19937(3));
    std::set<std::pair<i32, i32>> path;
    for (i32 k = 0; k + 1 < n; ++k) path.insert({std::min(label[k], label[k + 1]), std::max(label[k], label[k + 1])});
    const graph p = from_edges(n, path);
    order_of(p, n, order, below);
    EXPECT_EQ(total(exact_counts(p, order)), n - 1);
    // A star: the centre comes last, whether it takes part or is set aside for its degree.
    std::set<std::pair<i32, i32>> star;
    for (i32 k = 1; k < n; ++k) star.insert({0, k});
    const graph s = from_edges(n, star);
    for (const i32 dense : {n, 16}) {
        order_of(s, dense, order, below);
        EXPECT_EQ(order.back(), 0) << "dense " << dense;
        EXPECT_EQ(total(exact_counts(s, order)), n - 1) << "dense " << dense;
    }
}

TEST(AmdOrder, LessFillThanTheNaturalOrderOnAGridAndDenseNodesLast) {
    const i32 k = 20, n = k * k;
    std::set<std::pair<i32, i32>> edges;
    for (i32 r = 0; r < k; ++r)
        for (i32 c = 0; c < k; ++c) {
            if (c + 1 < k) edges.insert({r * k + c, r * k + c + 1});
            if (r + 1 < k) edges.insert({r * k + c, (r + 1) * k + c});
        }
    // Two nodes joined to a third of the grid each.
    std::set<std::pair<i32, i32>> with_hubs(edges);
    for (i32 v = 0; v < n; v += 3) {
        with_hubs.insert({v, n});
        with_hubs.insert({v + 1 < n ? v + 1 : v, n + 1});
    }
    const graph g = from_edges(n, edges);
    std::vector<i32> order, below, natural(n);
    std::iota(natural.begin(), natural.end(), 0);
    order_of(g, n, order, below);
    EXPECT_LT(2 * total(exact_counts(g, order)), total(exact_counts(g, natural)));
    const graph h = from_edges(n + 2, with_hubs);
    order_of(h, 16, order, below);
    EXPECT_EQ(std::set<i32>(order.end() - 2, order.end()), (std::set<i32>{n, n + 1}));
}

}  // namespace
