// Approximate minimum degree on the quotient graph. Node lists live in one array `iw`: the list
// of node i starts at pe[i] and holds first its elen[i] elements, then its len[i] - elen[i]
// variables. A new element is appended at the free end; when the array is full it is compacted.
// nv[i] is the size of supervariable i (0 once absorbed into another, negative while it is in
// the pivot element being formed). Absorbed nodes and elements point to their parent through
// pe[i] = flip(parent), which gives the assembly tree for the final postorder.
#include "sparselu/amd_order.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace sparselu {
namespace {

using i32 = std::int32_t;
using i64 = std::int64_t;

template <class I>
constexpr I flip(I i) {
    return -i - 2;
}

// Sets every nonzero mark back to 1 when the stamp would overflow; returns the stamp to use.
// (Which stamps are used changes no choice: only their order against the present one counts.)
template <class I>
I clear_marks(I mark, I lemax, std::vector<I>& w, i32 n) {
    if (mark < 2 || i64(mark) + lemax >= std::numeric_limits<I>::max() / 4) {
        for (i32 k = 0; k < n; ++k)
            if (w[k] != 0) w[k] = 1;
        mark = 2;
    }
    return mark;
}

// With dense nodes set aside, the other nodes may fall into several trees: the parts of the graph
// that only dense nodes join. The trees come in the order of their roots' numbers, so that a
// small one (on a power-law graph, a node whose neighbours are all hubs) may follow the largest,
// at the end of the order, where the elimination turns dense and stores its row and column full
// though it meets none of the nodes there. So the largest tree (trees: where each begins and
// ends in order, the dense nodes after the last) goes last, the others keep their turn before it.
void largest_tree_last(std::vector<i32>& order, const std::vector<std::pair<i32, i32>>& trees) {
    if (trees.size() < 2) return;
    std::size_t big = 0;
    for (std::size_t t = 1; t < trees.size(); ++t)
        if (trees[t].second - trees[t].first > trees[big].second - trees[big].first) big = t;
    const i32 b1 = trees[big].first, b2 = trees[big].second, end = trees.back().second;
    if (b2 == end) return;
    std::rotate(order.begin() + b1, order.begin() + b2, order.begin() + end);
}

// The order on node numbers and list positions of type I (32 bits when the lists fit: half the
// memory traffic of the random accesses, which make most of the time).
template <class I>
void amd_order_on(i32 n, const std::vector<i64>& xadj, const std::vector<i32>& adj, i32 dense,
                  std::vector<i32>& order, std::vector<i32>& below, i64 room) {
    const i64 nz = xadj[n];
    std::vector<I> pe_v(n + 1), iw_v(room), w_v(n + 1), last_v(n + 1), next_v(n + 1), head_v(n + 1), hhead_v(n + 1);
    std::vector<I> len_v(n + 1), nv_v(n + 1), elen_v(n + 1), degree_v(n + 1);
    // The loops below on raw pointers that alias no other: a store into one array would
    // otherwise make the compiler fetch the list bounds read from another again at every entry.
    I* __restrict const pe = pe_v.data();
    I* __restrict const iw = iw_v.data();
    I* __restrict const w = w_v.data();
    I* __restrict const last = last_v.data();
    I* __restrict const next = next_v.data();
    I* __restrict const head = head_v.data();
    I* __restrict const hhead = hhead_v.data();
    I* __restrict const len = len_v.data();
    I* __restrict const nv = nv_v.data();
    I* __restrict const elen = elen_v.data();
    I* __restrict const degree = degree_v.data();
    for (i32 i = 0; i < n; ++i) {
        pe[i] = static_cast<I>(xadj[i]);
        len[i] = static_cast<I>(xadj[i + 1] - xadj[i]);
    }
    std::copy(adj.begin(), adj.begin() + nz, iw);
    I cnz = static_cast<I>(nz);
    len[n] = 0;
    for (i32 i = 0; i <= n; ++i) {
        head[i] = last[i] = next[i] = hhead[i] = -1;
        nv[i] = 1;
        w[i] = 1;
        elen[i] = 0;
        degree[i] = len[i];
    }
    I mark = clear_marks<I>(0, 0, w_v, n);
    // Node n is the root of the dense nodes.
    elen[n] = -2;
    pe[n] = -1;
    w[n] = 0;
    I nel = 0, mindeg = 0, lemax = 0;
    std::vector<I> degree_of(n + 1, 0);  // external degree of each pivot when eliminated
    for (i32 i = 0; i < n; ++i) {
        const I d = degree[i];
        if (d == 0) {
            elen[i] = -2;
            ++nel;
            pe[i] = -1;
            w[i] = 0;
        } else if (d > dense) {
            nv[i] = 0;
            elen[i] = -1;
            ++nel;
            pe[i] = flip(n);
            nv[n] += 1;
        } else {
            if (head[d] != -1) last[head[d]] = i;
            next[i] = head[d];
            head[d] = i;
        }
    }
    while (nel < n) {
        // The pivot: a node of least approximate degree.
        I k = -1;
        for (; mindeg < n && (k = head[mindeg]) == -1; ++mindeg) {
        }
        if (next[k] != -1) last[next[k]] = -1;
        head[mindeg] = next[k];
        const I elenk = elen[k];
        I nvk = nv[k];
        nel += nvk;
        degree_of[k] = degree[k];
        // Compaction when the new element might not fit.
        if (elenk > 0 && cnz + mindeg >= room) {
            for (i32 j = 0; j < n; ++j) {
                const I p = pe[j];
                if (p >= 0) {
                    pe[j] = iw[p];
                    iw[p] = flip(j);
                }
            }
            I q = 0;
            for (I p = 0; p < cnz;) {
                const I j = flip(iw[p++]);
                if (j >= 0) {
                    iw[q] = pe[j];
                    pe[j] = q++;
                    const I lj = len[j] - 1;
                    for (I t = 0; t < lj; ++t) iw[q++] = iw[p++];
                }
            }
            cnz = q;
        }
        // The new element Lk: the variables of k and of the elements it meets.
        I dk = 0;
        nv[k] = -nvk;
        I p = pe[k];
        const I pk1 = elenk == 0 ? p : cnz;
        I pk2 = pk1;
        for (I k1 = 1; k1 <= elenk + 1; ++k1) {
            I e, pj, ln;
            if (k1 > elenk) {
                e = k;
                pj = p;
                ln = len[k] - elenk;
            } else {
                e = iw[p++];
                pj = pe[e];
                ln = len[e];
            }
            for (const I pend = pj + ln; pj < pend; ++pj) {
                const I i = iw[pj];
                const I nvi = nv[i];
                if (nvi <= 0) continue;
                dk += nvi;
                nv[i] = -nvi;
                iw[pk2++] = i;
                const I ni = next[i], li = last[i];
                if (ni != -1) last[ni] = li;
                if (li != -1)
                    next[li] = ni;
                else
                    head[degree[i]] = ni;
            }
            if (e != k) {
                pe[e] = flip(k);
                w[e] = 0;
            }
        }
        if (elenk != 0) cnz = pk2;
        degree[k] = dk;
        pe[k] = pk1;
        len[k] = pk2 - pk1;
        elen[k] = -2;
        // |Le \ Lk| for every element e met by a variable of Lk.
        mark = clear_marks(mark, lemax, w_v, n);
        for (I pk = pk1; pk < pk2; ++pk) {
            const I i = iw[pk];
            const I eln = elen[i];
            if (eln <= 0) continue;
            const I nvi = -nv[i], wnvi = mark - nvi;
            for (I q = pe[i], qend = pe[i] + eln; q < qend; ++q) {
                const I e = iw[q];
                const I we = w[e];
                if (we >= mark)
                    w[e] = we - nvi;
                else if (we != 0)
                    w[e] = degree[e] + wnvi;
            }
        }
        // Approximate degrees of the variables of Lk; elements inside Lk are absorbed.
        for (I pk = pk1; pk < pk2; ++pk) {
            const I i = iw[pk];
            const I p1 = pe[i], p2 = p1 + elen[i] - 1;
            I pn = p1;
            i64 h = 0, d = 0;
            for (I q = p1; q <= p2; ++q) {
                const I e = iw[q];
                const I we = w[e];
                if (we == 0) continue;
                const I dext = we - mark;
                if (dext > 0) {
                    d += dext;
                    iw[pn++] = e;
                    h += e;
                } else {
                    pe[e] = flip(k);
                    w[e] = 0;
                }
            }
            elen[i] = pn - p1 + 1;
            const I p3 = pn, p4 = p1 + len[i];
            // The variables without a branch an entry (whether one is absorbed follows no
            // pattern): each is written at the list's end, which moves on only for a variable
            // that stays; the place written lies at or before the one read.
            for (I q = p2 + 1; q < p4; ++q) {
                const I j = iw[q];
                const I nvj = nv[j];
                const bool stays = nvj > 0;
                iw[pn] = j;
                pn += stays;
                d += stays ? nvj : 0;
                h += stays ? j : 0;
            }
            if (d == 0) {
                // Mass elimination: i is interior to Lk.
                pe[i] = flip(k);
                const I nvi = -nv[i];
                dk -= nvi;
                nvk += nvi;
                nel += nvi;
                nv[i] = 0;
                elen[i] = -1;
            } else {
                degree[i] = static_cast<I>(std::min<i64>(degree[i], d));
                iw[pn] = iw[p3];
                iw[p3] = iw[p1];
                iw[p1] = k;
                len[i] = pn - p1 + 1;
                // (Where the sum fits 32 bits, the shorter division.)
                h = h <= i64(UINT32_MAX) ? i64(std::uint32_t(h) % std::uint32_t(n)) : h % n;
                next[i] = hhead[h];
                hhead[h] = i;
                last[i] = h;
            }
        }
        degree[k] = dk;
        lemax = std::max(lemax, dk);
        mark = clear_marks(mark + lemax, lemax, w_v, n);
        // Supervariables: variables of Lk with the same lists merge.
        for (I pk = pk1; pk < pk2; ++pk) {
            I i = iw[pk];
            if (nv[i] >= 0) continue;
            const I h = last[i];
            i = hhead[h];
            hhead[h] = -1;
            for (; i != -1 && next[i] != -1; i = next[i], ++mark) {
                const I ln = len[i], eln = elen[i];
                const I qi1 = pe[i] + 1, qi2 = pe[i] + ln;
                for (I q = qi1; q < qi2; ++q) w[iw[q]] = mark;
                I jlast = i;
                for (I j = next[i]; j != -1;) {
                    bool same = len[j] == ln && elen[j] == eln;
                    for (I q = pe[j] + 1, qend = pe[j] + ln; same && q < qend; ++q)
                        if (w[iw[q]] != mark) same = false;
                    if (same) {
                        pe[j] = flip(i);
                        nv[i] += nv[j];
                        nv[j] = 0;
                        elen[j] = -1;
                        j = next[j];
                        next[jlast] = j;
                    } else {
                        jlast = j;
                        j = next[j];
                    }
                }
            }
        }
        // The variables of Lk back into the degree lists.
        I pw = pk1;
        for (I pk = pk1; pk < pk2; ++pk) {
            const I i = iw[pk];
            const I nvi = -nv[i];
            if (nvi <= 0) continue;
            nv[i] = nvi;
            I d = degree[i] + dk - nvi;
            d = std::min(d, n - nel - nvi);
            if (head[d] != -1) last[head[d]] = i;
            next[i] = head[d];
            last[i] = -1;
            head[d] = i;
            mindeg = std::min(mindeg, d);
            degree[i] = d;
            iw[pw++] = i;
        }
        nv[k] = nvk;
        len[k] = pw - pk1;
        if (len[k] == 0) {
            pe[k] = -1;
            w[k] = 0;
        }
        if (elenk != 0) cnz = pw;
    }
    // Postorder of the assembly tree: absorbed variables follow their element's children.
    for (i32 i = 0; i < n; ++i) pe[i] = flip(pe[i]);
    for (i32 j = 0; j <= n; ++j) head[j] = -1;
    for (I j = n; j >= 0; --j) {
        if (nv[j] > 0) continue;
        next[j] = head[pe[j]];
        head[pe[j]] = j;
    }
    for (I e = n; e >= 0; --e) {
        if (nv[e] <= 0) continue;
        if (pe[e] != -1) {
            next[e] = head[pe[e]];
            head[pe[e]] = e;
        }
    }
    // The trees walked depth first along the parent links (no stack): down to a node's next child
    // while it has one, else the node is placed and the walk goes back up to its parent. On the
    // way down each node learns the node it was absorbed into (or itself): a variable merged
    // into a supervariable or eliminated with an element takes its parent's, a dense node n's.
    I* const rep = w;
    I* const at = last;
    order.resize(n);
    I placed = 0;
    // Each tree's nodes follow each other; where it begins (its root) and ends in order.
    std::vector<std::pair<i32, i32>> trees;
    for (I i = 0; i <= n; ++i) {
        if (pe[i] != -1) continue;
        const i32 first = static_cast<i32>(placed);
        rep[i] = i;
        for (I x = i;;) {
            const I c = head[x];
            if (c != -1) {
                head[x] = next[c];
                rep[c] = nv[c] != 0 ? c : rep[x];
                x = c;
                continue;
            }
            if (x < n) order[placed++] = static_cast<i32>(x);
            if (x == i) break;
            x = pe[x];
        }
        if (i < n) trees.push_back({first, static_cast<i32>(placed)});
    }
    if (nv[n] > 1) largest_tree_last(order, trees);
    // The entries below the diagonal of each column of the symmetric factor, as the degrees at
    // elimination give them (upper bounds): the columns of a supervariable follow each other, its
    // last holds the external degree and each earlier one a row more (the rows of dense nodes
    // left out); dense nodes count full.
    for (i32 q = 0; q < n; ++q) at[order[q]] = q;
    for (i32 q = 0; q < n; ++q) {
        const I r = rep[order[q]];
        const i64 count = r == n ? i64(n) - 1 - q : i64(degree_of[r]) + (at[r] - q);
        below[q] = static_cast<i32>(std::clamp<i64>(count, 0, i64(n) - 1 - q));
    }
}

}  // namespace

void amd_order(i32 n, const std::vector<i64>& xadj, const std::vector<i32>& adj, i32 dense,
               std::vector<i32>& order, std::vector<i32>& below) {
    order.clear();
    below.assign(std::max(n, 0), 0);
    if (n <= 0) return;
    const i64 nz = xadj[n];
    const i64 room = nz + nz / 5 + 2 * i64(n) + 8;
    // 32-bit positions where the lists fit (the stamps keep within range by clear_marks).
    if (room < std::numeric_limits<i32>::max())
        amd_order_on<i32>(n, xadj, adj, dense, order, below, room);
    else
        amd_order_on<i64>(n, xadj, adj, dense, order, below, room);
}

void breadth_first_numbering(i32 n, const std::vector<i64>& xadj, const std::vector<i32>& adj,
                             std::vector<i32>& by_level, std::vector<i64>& xadj2, std::vector<i32>& adj2) {
    const std::size_t nn = static_cast<std::size_t>(std::max(n, 0));
    const i64 nz = n > 0 ? xadj[static_cast<std::size_t>(n)] : 0;
    std::vector<i32> sorted(adj.begin(), adj.begin() + nz);
    for (i32 v = 0; v < n; ++v) std::sort(sorted.begin() + xadj[v], sorted.begin() + xadj[v + 1]);
    std::vector<i32> at(nn, -1);
    by_level.clear();
    by_level.reserve(nn);
    for (i32 s0 = 0; s0 < n; ++s0) {
        if (at[s0] >= 0) continue;
        at[s0] = static_cast<i32>(by_level.size());
        by_level.push_back(s0);
        for (std::size_t h = by_level.size() - 1; h < by_level.size(); ++h)
            for (i64 q = xadj[by_level[h]]; q < xadj[by_level[h] + 1]; ++q)
                if (const i32 w = sorted[q]; at[w] < 0) {
                    at[w] = static_cast<i32>(by_level.size());
                    by_level.push_back(w);
                }
    }
    xadj2.assign(nn + 1, 0);
    adj2.clear();
    adj2.reserve(static_cast<std::size_t>(nz));
    for (i32 u = 0; u < n; ++u) {
        const i32 v = by_level[u];
        for (i64 q = xadj[v]; q < xadj[v + 1]; ++q) adj2.push_back(at[sorted[q]]);
        xadj2[u + 1] = static_cast<i64>(adj2.size());
        std::sort(adj2.begin() + xadj2[u], adj2.end());
    }
}

}  // namespace sparselu
