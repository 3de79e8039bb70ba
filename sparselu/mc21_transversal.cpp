// mc21a_interface and the matching algorithms behind it.
#include "sparselu/mc21_transversal.hpp"

#include <algorithm>
#include <utility>

namespace graphgenbp {

using mc21_methods::graph;

namespace {

// Neighbours of row u: row_nb(p) for p in [row_begin(u), row_end(u)); of column vertex v:
// col_nb(p) for p in [col_begin(v), col_end(v)) (0-based positions).
inline std::int32_t row_begin(const graph& g, std::int32_t u) { return g.row_start[u - 1] - 1; }
// The rows must lie back to back: a row ends where the next one starts, and the last ends at licn.
// With starts 1, 3 and licn 5, row 1 holds positions 0..1 and row 2 positions 2..4.
inline std::int32_t row_end(const graph& g, std::int32_t u) { return u < g.nrows ? g.row_start[u] - 1 : g.licn; }
inline std::int32_t row_nb(const graph& g, std::int32_t p) { return g.nrows + g.row_cols[p]; }
// Unlike row_start, col_start already holds 0-based positions, so only the vertex number is
// shifted.
inline std::int32_t col_begin(const graph& g, std::int32_t v) { return g.col_start[v - g.nrows - 1]; }
inline std::int32_t col_end(const graph& g, std::int32_t v) { return g.col_start[v - g.nrows]; }
inline std::int32_t col_nb(const graph& g, std::int32_t p) { return g.col_rows[p]; }

// The greedy match of row u and the depth-first propagation to rows left with one free
// neighbour, on an explicit stack of (column, next position) frames.
void findmates(std::int32_t u0, const graph& g, std::vector<char>& flag, std::vector<std::int32_t>& mate,
               std::vector<std::int32_t>& degree, std::vector<std::pair<std::int32_t, std::int32_t>>& stack) {
    // Matches u to its first free column and pushes that column, so that its rows are told of the
    // loss. The row is flagged even if no column is free, so it is tried here only once; a flagged
    // column is a matched one.
    auto start = [&](std::int32_t u) {
        if (flag[u]) return;
        flag[u] = 1;
        for (std::int32_t p = row_begin(g, u), e = row_end(g, u); p < e; ++p) {
            const std::int32_t v = row_nb(g, p);
            if (flag[v]) continue;
            flag[v] = 1;
            mate[u] = v;
            mate[v] = u;
            stack.emplace_back(v, col_begin(g, v));
            return;
        }
    };
    stack.clear();
    start(u0);
    while (!stack.empty()) {
        auto& [v, pos] = stack.back();
        if (pos >= col_end(g, v)) {
            stack.pop_back();
            continue;
        }
        // The position is advanced before start is called: start may grow the stack, after which
        // the references v and pos are no longer valid.
        const std::int32_t w = col_nb(g, pos++);
        // Column v is taken, so each of its rows has one free neighbour fewer. A row falling from
        // 2 to 1 is matched at once, before its last free column can go to another row.
        if (--degree[w] == 1) start(w);
    }
}

}  // namespace

void karpsipserinits(const graph& g, std::vector<std::int32_t>& mate) {
    const std::int32_t nr = g.nrows;
    std::vector<char> flag(g.n + 1, 0);
    mate.assign(g.n + 1, 0);
    std::vector<std::int32_t> degree(g.n + 1, 0), ones;
    std::vector<std::pair<std::int32_t, std::int32_t>> stack;
    for (std::int32_t u = 1; u <= nr; ++u) {
        degree[u] = row_end(g, u) - row_begin(g, u);
        if (degree[u] == 1) ones.push_back(u);
    }
    // The list was fixed before any match was made, so a row in it may have lost its column since;
    // it is then flagged and stays unmatched for the search to deal with.
    for (std::int32_t u : ones) findmates(u, g, flag, mate, degree, stack);
    // Each call empties its stack before returning, so degree is again the count of free columns
    // here, and a row with none left is passed over.
    for (std::int32_t u = 1; u <= nr; ++u)
        if (!flag[u] && degree[u] > 0) findmates(u, g, flag, mate, degree, stack);
}

void ms_bfs_graft(const graph& g, const std::vector<std::int32_t>& matei, std::vector<std::int32_t>& mate,
                  std::int32_t& matched_rows) {
    const std::int32_t nr = g.nrows, nv = g.n, ncols = nr;
    constexpr float alpha = 5.0f;
    mate = matei;
    std::vector<char> flag(nv + 1, 0);
    // The alternating trees: root gives the unmatched row a vertex's tree grew from (0 for none),
    // parent the row a column was reached from, and leaf, by root, the free column that ends an
    // augmenting path (0 until one is found).
    std::vector<std::int32_t> parent(nv + 1, 0), root(nv + 1, 0), leaf(nr + 1, 0);
    std::vector<std::int32_t> unmatched, next_unmatched, frontier, next;
    for (std::int32_t u = 1; u <= nr; ++u) {
        // A row without entries can never be matched, so it does not become a root.
        if (mate[u] == 0 && row_end(g, u) > row_begin(g, u)) {
            unmatched.push_back(u);
            root[u] = u;
        }
    }
    frontier = unmatched;
    // An estimate that only steers the choice between the two directions below; the matching does
    // not depend on its being exact.
    std::int64_t num_unvisited = ncols;
    // A row is active while its tree has no path yet. leaf is never reset: an augmented root stays
    // matched and is no root again, so old root values pointing to it remain inactive.
    auto active_row = [&](std::int32_t u) { return root[u] != 0 && leaf[root[u]] == 0; };
    while (true) {
        // A. Breadth-first levels, top-down or bottom-up.
        while (!frontier.empty()) {
            next.clear();
            // A large frontier is cheaper to extend from the unvisited columns, each stopping at
            // its first active row. With 1000 columns unvisited, this side is taken from 201
            // frontier rows on.
            if (static_cast<float>(frontier.size()) > static_cast<float>(num_unvisited) / alpha) {
                for (std::int32_t v = nr + 1; v <= nv; ++v) {
                    if (flag[v]) continue;
                    for (std::int32_t p = col_end(g, v) - 1, b = col_begin(g, v); p >= b; --p) {
                        const std::int32_t u = col_nb(g, p);
                        if (!active_row(u)) continue;
                        root[v] = root[u];
                        parent[v] = u;
                        flag[v] = 1;
                        if (mate[v] == 0) {
                            // The tree turns inactive here, so no later column can join it or
                            // overwrite its leaf.
                            leaf[root[v]] = v;
                        } else {
                            root[mate[v]] = root[v];
                            next.push_back(mate[v]);
                        }
                        break;
                    }
                }
            } else {
                for (std::int32_t u : frontier) {
                    const std::int32_t r = root[u];
                    // Another row of the same tree may have found a free column earlier in this
                    // level; one path for each root is enough.
                    if (leaf[r] != 0) continue;
                    for (std::int32_t p = row_begin(g, u), e = row_end(g, u); p < e; ++p) {
                        const std::int32_t v = row_nb(g, p);
                        if (flag[v]) continue;
                        flag[v] = 1;
                        root[v] = r;
                        parent[v] = u;
                        if (mate[v] == 0) {
                            leaf[r] = v;
                            break;
                        }
                        // A matched row is reached only through its own column, so it needs no
                        // visited flag.
                        root[mate[v]] = r;
                        next.push_back(mate[v]);
                    }
                }
            }
            num_unvisited -= static_cast<std::int64_t>(next.size());
            std::swap(frontier, next);
        }
        // B. Augment along the paths found.
        next_unmatched.clear();
        // A column belongs to one tree at most, so the paths share no vertex and can be flipped
        // one after another.
        for (std::int32_t u : unmatched) {
            if (leaf[u] == 0) {
                next_unmatched.push_back(u);
                continue;
            }
            std::int32_t v = leaf[u];
            while (v != 0) {
                const std::int32_t w = parent[v];
                // The old mate must be read before it is overwritten; it is 0 only at the root,
                // which ends the walk. With 3 rows, root 1, column vertex 4 matched to row 2 and
                // leaf 5: row 2 moves to 5, then row 1 takes 4.
                const std::int32_t nx = mate[w];
                mate[v] = w;
                mate[w] = v;
                v = nx;
            }
        }
        const std::size_t augmented = unmatched.size() - next_unmatched.size();
        // C. Graft the trees that did not augment, or rebuild them.
        std::int64_t active = 0, renewable = 0;
        // Every hundredth vertex is sampled, as the counts only decide which of two valid restarts
        // is likely to be cheaper.
        for (std::int32_t i = 1; i <= nr; i += 100)
            if (active_row(i)) ++active;
        for (std::int32_t v = nr + 1; v <= nv; v += 100)
            if (root[v] != 0 && leaf[root[v]] != 0) ++renewable;
        frontier.clear();
        // The active trees have no unvisited columns left to reach, so only columns released by
        // augmented trees can extend them. Each released column next to an active row is attached
        // there, and its mate joins the new frontier.
        if (static_cast<float>(renewable) / alpha <= static_cast<float>(active)) {
            for (std::int32_t v = nr + 1; v <= nv; ++v) {
                if (root[v] == 0 || leaf[root[v]] == 0) continue;
                flag[v] = 0;
                root[v] = 0;
                // A free column left over by a tree that augmented elsewhere stays unvisited.
                if (mate[v] == 0) continue;
                for (std::int32_t p = col_end(g, v) - 1, b = col_begin(g, v); p >= b; --p) {
                    const std::int32_t u = col_nb(g, p);
                    if (!active_row(u)) continue;
                    root[v] = root[u];
                    parent[v] = u;
                    flag[v] = 1;
                    root[mate[v]] = root[u];
                    frontier.push_back(mate[v]);
                    break;
                }
            }
            num_unvisited = ncols - static_cast<std::int64_t>(frontier.size());
        } else {
            for (std::int32_t v = nr + 1; v <= nv; ++v)
                if (root[v] != 0) flag[v] = 0, root[v] = 0;
            // The old trees are cleared before the roots are set again, since the remaining
            // unmatched rows are active themselves and would be wiped too.
            for (std::int32_t i = 1; i <= nr; ++i)
                if (active_row(i)) root[i] = 0;
            for (std::int32_t u : next_unmatched) {
                frontier.push_back(u);
                root[u] = u;
            }
            num_unvisited = ncols;
        }
        std::swap(unmatched, next_unmatched);
        // A full search from the unmatched rows found no augmenting path, so the matching is
        // maximum.
        if (augmented == 0) break;
    }
    matched_rows = 0;
    for (std::int32_t u = 1; u <= nr; ++u)
        if (mate[u] != 0) ++matched_rows;
}

}  // namespace graphgenbp

namespace mc21_methods {

namespace {

// The graph and the work arrays of the thread: the analysis gives them back (release_storage)
// once the block form is known, before the storage of its largest phase is taken.
struct transversal_work {
    // row_start and row_cols in g point into the caller's arrays and are set anew by each search;
    // the vectors keep their capacity between calls.
    graph g;
    std::vector<std::int32_t> fill, matei, mate;
    static transversal_work& of_thread() {
        thread_local transversal_work work;
        return work;
    }
};

}  // namespace

// Assigning a fresh object frees the vectors' memory, which clearing them would not. Only the
// calling thread's copy is affected.
void release_storage() { transversal_work::of_thread() = transversal_work{}; }

// Column indices must lie in 1..n, as they are used as subscripts unchecked, and the rows must
// fill positions 1 to licn without gaps.
void mc21a_interface(std::int32_t n, const std::int32_t* icn, std::int32_t licn, const std::int32_t* ip,
                     const std::int32_t* lenr, std::int32_t* iperm, std::int32_t& numnz,
                     std::int64_t diagonal_entries) {
    (void)lenr;
    // A diagonal without a zero is a full transversal already: every row matched to its own
    // column, without the columns' lists and the search.
    bool diagonal = diagonal_entries == n;
    if (diagonal_entries < 0) {
        diagonal = true;
        // The scan stops at the first row that lacks its diagonal entry.
        for (std::int32_t i = 1; i <= n && diagonal; ++i) {
            const std::int32_t* const first = icn + (ip[i - 1] - 1);
            const std::int32_t* const last = icn + (i < n ? ip[i] - 1 : licn);
            diagonal = std::find(first, last, i) != last;
        }
    }
    if (diagonal) {
        for (std::int32_t c = 1; c <= n; ++c) iperm[c - 1] = c;
        numnz = n;
        return;
    }
    auto& work = transversal_work::of_thread();
    auto& g = work.g;
    auto &fill = work.fill, &matei = work.matei, &mate = work.mate;
    g.nrows = n;
    g.n = 2 * n;
    g.row_start = ip;
    g.row_cols = icn;
    g.licn = licn;
    // The columns' lists, each with its rows in increasing order: one pass over the pattern once
    // the columns' counts are known.
    auto& cs = g.col_start;
    // Counts go in at index c, so the running sum leaves the start of column c at c - 1. Counts 2,
    // 0, 1 give 0, 2, 2, 3: column 2 is empty and column 3 holds position 2.
    cs.assign(n + 1, 0);
    for (std::int32_t k = 0; k < licn; ++k) ++cs[icn[k]];
    for (std::int32_t c = 1; c <= n; ++c) cs[c] += cs[c - 1];
    // fill is a copy of the starts that moves on as rows are placed, leaving col_start intact.
    fill.assign(cs.begin(), cs.end() - 1);
    g.col_rows.resize(licn > 0 ? licn : 0);
    std::int32_t* const rows = g.col_rows.data();
    for (std::int32_t i = 1; i <= n; ++i)
        for (std::int32_t k = ip[i - 1] - 1, e = i < n ? ip[i] - 1 : licn; k < e; ++k) rows[fill[icn[k] - 1]++] = i;
    graphgenbp::karpsipserinits(g, matei);
    graphgenbp::ms_bfs_graft(g, matei, mate, numnz);
    // mate holds column vertices n + 1..2n, hence the shift to a 0-based column.
    for (std::int32_t i = 1; i <= n; ++i)
        if (mate[i] != 0) iperm[mate[i] - n - 1] = i;
}

}  // namespace mc21_methods
