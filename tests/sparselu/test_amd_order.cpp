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
#include <string>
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

// A ring of 200 nodes each joined to two of 10 hubs, and 10 nodes joined to two hubs alone,
// numbered after the ring. The hubs are set aside; the rest falls into the ring and the 10 nodes
// apart, which come before the ring (after it they fell at the end of the order, where its
// elimination turns dense, among the hubs they alone meet). The counts still bound the factor.
TEST(AmdOrder, NodesOnlyDenseNodesJoinComeBeforeTheLargestPart) {
    constexpr i32 ring = 200, hubs = 10, apart = 10, n = ring + hubs + apart;
    std::mt19937 rng(20261234u);
    std::set<std::pair<i32, i32>> edges;
    const auto two_hubs = [&](i32 v) {
        const i32 h1 = ring + static_cast<i32>(rng() % hubs);
        i32 h2 = ring + static_cast<i32>(rng() % hubs);
        while (h2 == h1) h2 = ring + static_cast<i32>(rng() % hubs);
        edges.insert({v, h1});
        edges.insert({v, h2});
    };
    for (i32 v = 0; v < ring; ++v) {
        edges.insert({std::min(v, (v + 1) % ring), std::max(v, (v + 1) % ring)});
        two_hubs(v);
    }
    for (i32 v = ring + hubs; v < n; ++v) two_hubs(v);
    const graph g = from_edges(n, edges);
    std::vector<i32> order, below;
    order_of(g, 16, order, below);
    std::vector<i32> at(n);
    for (i32 q = 0; q < n; ++q) at[order[q]] = q;
    for (i32 v = ring + hubs; v < n; ++v) EXPECT_LT(at[v], ring) << "node " << v;
    for (i32 v = 0; v < ring; ++v) EXPECT_GE(at[v], apart) << "node " << v;
    for (i32 h = ring; h < ring + hubs; ++h) EXPECT_GE(at[h], ring + apart) << "hub " << h;
    const std::vector<i32> exact = exact_counts(g, order, 16);
    for (i32 q = 0; q < n; ++q) EXPECT_LE(exact[q], below[q]) << "column " << q;
}

// Entries of the symbolic factor (diagonal and both triangles) of the graph in the given order,
// by the elimination tree.
double factor_entries(const graph& g, const std::vector<i32>& order) {
    const i32 n = g.n;
    std::vector<i32> at(n), parent(n, -1), ancestor(n, -1), mark(n, -1);
    for (i32 q = 0; q < n; ++q) at[order[q]] = q;
    for (i32 k = 0; k < n; ++k)
        for (i64 p = g.xadj[order[k]]; p < g.xadj[order[k] + 1]; ++p)
            for (i32 i = at[g.adj[p]]; i < k;) {
                const i32 up = ancestor[i];
                ancestor[i] = k;
                if (up < 0) {
                    parent[i] = k;
                    break;
                }
                i = up;
            }
    double below = 0;
    for (i32 k = 0; k < n; ++k) {
        mark[k] = k;
        for (i64 p = g.xadj[order[k]]; p < g.xadj[order[k] + 1]; ++p)
            for (i32 i = at[g.adj[p]]; i < k && mark[i] != k; i = parent[i]) {
                mark[i] = k;
                below += 1;
            }
    }
    return n + 2 * below;
}

// A 3-D grid of 20^3 nodes under shuffled numbers: numbered breadth first again, the same graph
// with ascending lists, each node no nearer node 0 than the one numbered before it, and a
// minimum degree order on those numbers that stores far less than on the shuffled ones (whose
// ties fall anywhere) and about what it stores on the grid's own numbering.
TEST(AmdOrder, BreadthFirstNumberingOfAShuffledGridOrdersLikeItsOwnNumbering) {
    const i32 k = 20, n = k * k * k;
    std::vector<i32> label(n);
    std::iota(label.begin(), label.end(), 0);
    std::mt19937 shuffle_gen(20261230u);
    std::shuffle(label.begin(), label.end(), shuffle_gen);
    std::set<std::pair<i32, i32>> natural, shuffled;
    for (i32 z = 0; z < k; ++z)
        for (i32 y = 0; y < k; ++y)
            for (i32 x = 0; x < k; ++x) {
                const i32 i = (z * k + y) * k + x;
                for (const i32 j : {x + 1 < k ? i + 1 : -1, y + 1 < k ? i + k : -1, z + 1 < k ? i + k * k : -1})
                    if (j >= 0) {
                        natural.insert({i, j});
                        shuffled.insert({label[i], label[j]});
                    }
            }
    const graph g0 = from_edges(n, natural), g = from_edges(n, shuffled);
    std::vector<i32> by_level, adj2;
    std::vector<i64> xadj2;
    sparselu::breadth_first_numbering(n, g.xadj, g.adj, by_level, xadj2, adj2);
    std::vector<i32> sorted(by_level), all(n);
    std::sort(sorted.begin(), sorted.end());
    std::iota(all.begin(), all.end(), 0);
    ASSERT_EQ(sorted, all);
    std::vector<i32> number(n);
    for (i32 u = 0; u < n; ++u) number[by_level[u]] = u;
    for (i32 u = 0; u < n; ++u) {
        std::vector<i32> want;
        for (i64 p = g.xadj[by_level[u]]; p < g.xadj[by_level[u] + 1]; ++p) want.push_back(number[g.adj[p]]);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(std::vector<i32>(adj2.begin() + xadj2[u], adj2.begin() + xadj2[u + 1]), want) << u;
    }
    std::vector<i32> distance(n, -1);
    distance[0] = 0;
    for (const i32 v : by_level)
        for (i64 p = g.xadj[v]; p < g.xadj[v + 1]; ++p)
            if (distance[g.adj[p]] < 0) distance[g.adj[p]] = distance[v] + 1;
    for (i32 u = 1; u < n; ++u) EXPECT_LE(distance[by_level[u - 1]], distance[by_level[u]]) << u;
    graph g2;
    g2.n = n;
    g2.xadj = xadj2;
    g2.adj = adj2;
    std::vector<i32> order0, order, order2, below;
    order_of(g0, n, order0, below);
    order_of(g, n, order, below);
    order_of(g2, n, order2, below);
    const double own = factor_entries(g0, order0), on_shuffled = factor_entries(g, order),
                 breadth_first = factor_entries(g2, order2);
    EXPECT_LT(breadth_first, 0.9 * on_shuffled);
    EXPECT_LT(breadth_first, 1.05 * own);
}

}  // namespace

// Patterns whose cliques become supervariables and are eliminated with an element (a complete
// graph, a chain of cliques each joined whole to the next, a tree of cliques), under shuffled
// numbers, with and without a hub joined to every node and set aside: most of a clique's nodes
// come together in the order, where two of them follow each other the first counts a row more
// (a supervariable's columns), every count bounds the exact factor's, and on the complete graph,
// one element whose pivot absorbs every other node, the counts are the exact ones.
TEST(AmdOrder, CliquesComeTogetherAndEachColumnCountsARowMoreThanTheNext) {
    struct shape {
        const char* name;
        i32 groups, size;  // groups of nodes, each a clique
        bool tree;         // group g joined to group (g - 1) / 2, else to group g - 1
    };
    const shape shapes[] = {
        {"complete graph", 1, 40, false}, {"chain of cliques", 12, 4, false}, {"tree of cliques", 15, 3, true}};
    for (const shape& s : shapes)
        for (const bool hub : {false, true}) {
            const i32 core = s.groups * s.size, n = core + (hub ? 1 : 0);
            std::vector<i32> label(core);
            std::iota(label.begin(), label.end(), 0);
            std::shuffle(label.begin(), label.end(), std::mt19937(static_cast<unsigned>(core)));
            std::set<std::pair<i32, i32>> edges;
            const auto join = [&](i32 a, i32 b) {
                if (a != b) edges.insert({std::min(a, b), std::max(a, b)});
            };
            for (i32 g = 0; g < s.groups; ++g) {
                const i32 to = g == 0 ? -1 : s.tree ? (g - 1) / 2 : g - 1;
                for (i32 a = 0; a < s.size; ++a)
                    for (i32 b = 0; b < s.size; ++b) {
                        join(label[g * s.size + a], label[g * s.size + b]);
                        if (to >= 0) join(label[g * s.size + a], label[to * s.size + b]);
                    }
            }
            if (hub)
                for (i32 v = 0; v < core; ++v) join(v, core);
            const graph gr = from_edges(n, edges);
            const i32 dense = hub ? core - 1 : n;
            std::vector<i32> order, below;
            order_of(gr, dense, order, below);
            const std::string what = std::string(s.name) + (hub ? " with a hub" : "");
            std::vector<i32> clique(n, -1);
            for (i32 v = 0; v < core; ++v) clique[label[v]] = v / s.size;
            i32 together = 0;
            for (i32 q = 0; q + 1 < n; ++q)
                if (clique[order[q]] >= 0 && clique[order[q]] == clique[order[q + 1]]) {
                    ++together;
                    EXPECT_EQ(below[q], below[q + 1] + 1) << what << ", column " << q;
                }
            EXPECT_GE(2 * together, s.groups * (s.size - 1)) << what;
            const std::vector<i32> exact = exact_counts(gr, order, dense);
            for (i32 q = 0; q < n; ++q) EXPECT_LE(exact[q], below[q]) << what << ", column " << q;
            if (s.groups == 1) {
                EXPECT_EQ(below, exact) << what;
            }
        }
}
