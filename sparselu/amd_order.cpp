// Approximate minimum degree on the quotient graph. Node lists live in one array `iw`: the list
// of node i starts at pe[i] and holds first its elen[i] elements, then its len[i] - elen[i]
// variables. A new element is appended at the free end; when the array is full it is compacted.
// nv[i] is the size of supervariable i (0 once absorbed into another, negative while it is in
// the pivot element being formed). Absorbed nodes and elements point to their parent through
// pe[i] = flip(parent), which gives the assembly tree for the final postorder.
#include "sparselu/amd_order.hpp"

#include <algorithm>
#include <limits>

namespace sparselu {
namespace {

using i32 = std::int32_t;
using i64 = std::int64_t;

constexpr i64 flip(i64 i) { return -i - 2; }

// Sets every nonzero mark back to 1 when the stamp would overflow; returns the stamp to use.
i64 clear_marks(i64 mark, i64 lemax, std::vector<i64>& w, i32 n) {
    if (mark < 2 || mark + lemax >= std::numeric_limits<i64>::max() / 4) {
        for (i32 k = 0; k < n; ++k)
            if (w[k] != 0) w[k] = 1;
        mark = 2;
    }
    return mark;
}

}  // namespace

void amd_order(i32 n, const std::vector<i64>& xadj, const std::vector<i32>& adj, i32 dense,
               std::vector<i32>& order, std::vector<i32>& below) {
    order.clear();
    below.assign(std::max(n, 0), 0);
    if (n <= 0) return;
    const i64 nz = xadj[n];
    const i64 room = nz + nz / 5 + 2 * i64(n) + 8;
    std::vector<i64> pe(n + 1), iw(room), w(n + 1), last(n + 1), next(n + 1), head(n + 1), hhead(n + 1);
    std::vector<i64> len(n + 1), nv(n + 1), elen(n + 1), degree(n + 1);
    for (i32 i = 0; i < n; ++i) {
        pe[i] = xadj[i];
        len[i] = xadj[i + 1] - xadj[i];
    }
    std::copy(adj.begin(), adj.begin() + nz, iw.begin());
    i64 cnz = nz;
    len[n] = 0;
    for (i32 i = 0; i <= n; ++i) {
        head[i] = last[i] = next[i] = hhead[i] = -1;
        nv[i] = 1;
        w[i] = 1;
        elen[i] = 0;
        degree[i] = len[i];
    }
    i64 mark = clear_marks(0, 0, w, n);
    // Node n is the root of the dense nodes.
    elen[n] = -2;
    pe[n] = -1;
    w[n] = 0;
    i64 nel = 0, mindeg = 0, lemax = 0;
    std::vector<i64> degree_of(n + 1, 0);  // external degree of each pivot when eliminated
    for (i32 i = 0; i < n; ++i) {
        const i64 d = degree[i];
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
        i64 k = -1;
        for (; mindeg < n && (k = head[mindeg]) == -1; ++mindeg) {
        }
        if (next[k] != -1) last[next[k]] = -1;
        head[mindeg] = next[k];
        const i64 elenk = elen[k];
        i64 nvk = nv[k];
        nel += nvk;
        degree_of[k] = degree[k];
        // Compaction when the new element might not fit.
        if (elenk > 0 && cnz + mindeg >= room) {
            for (i32 j = 0; j < n; ++j) {
                const i64 p = pe[j];
                if (p >= 0) {
                    pe[j] = iw[p];
                    iw[p] = flip(j);
                }
            }
            i64 q = 0;
            for (i64 p = 0; p < cnz;) {
                const i64 j = flip(iw[p++]);
                if (j >= 0) {
                    iw[q] = pe[j];
                    pe[j] = q++;
                    for (i64 t = 0; t < len[j] - 1; ++t) iw[q++] = iw[p++];
                }
            }
            cnz = q;
        }
        // The new element Lk: the variables of k and of the elements it meets.
        i64 dk = 0;
        nv[k] = -nvk;
        i64 p = pe[k];
        const i64 pk1 = elenk == 0 ? p : cnz;
        i64 pk2 = pk1;
        for (i64 k1 = 1; k1 <= elenk + 1; ++k1) {
            i64 e, pj, ln;
            if (k1 > elenk) {
                e = k;
                pj = p;
                ln = len[k] - elenk;
            } else {
                e = iw[p++];
                pj = pe[e];
                ln = len[e];
            }
            for (i64 k2 = 1; k2 <= ln; ++k2) {
                const i64 i = iw[pj++];
                const i64 nvi = nv[i];
                if (nvi <= 0) continue;
                dk += nvi;
                nv[i] = -nvi;
                iw[pk2++] = i;
                if (next[i] != -1) last[next[i]] = last[i];
                if (last[i] != -1)
                    next[last[i]] = next[i];
                else
                    head[degree[i]] = next[i];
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
        mark = clear_marks(mark, lemax, w, n);
        for (i64 pk = pk1; pk < pk2; ++pk) {
            const i64 i = iw[pk];
            const i64 eln = elen[i];
            if (eln <= 0) continue;
            const i64 nvi = -nv[i], wnvi = mark - nvi;
            for (i64 q = pe[i]; q <= pe[i] + eln - 1; ++q) {
                const i64 e = iw[q];
                if (w[e] >= mark)
                    w[e] -= nvi;
                else if (w[e] != 0)
                    w[e] = degree[e] + wnvi;
            }
        }
        // Approximate degrees of the variables of Lk; elements inside Lk are absorbed.
        for (i64 pk = pk1; pk < pk2; ++pk) {
            const i64 i = iw[pk];
            const i64 p1 = pe[i], p2 = p1 + elen[i] - 1;
            i64 pn = p1, h = 0, d = 0;
            for (i64 q = p1; q <= p2; ++q) {
                const i64 e = iw[q];
                if (w[e] == 0) continue;
                const i64 dext = w[e] - mark;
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
            const i64 p3 = pn, p4 = p1 + len[i];
            for (i64 q = p2 + 1; q < p4; ++q) {
                const i64 j = iw[q];
                const i64 nvj = nv[j];
                if (nvj <= 0) continue;
                d += nvj;
                iw[pn++] = j;
                h += j;
            }
            if (d == 0) {
                // Mass elimination: i is interior to Lk.
                pe[i] = flip(k);
                const i64 nvi = -nv[i];
                dk -= nvi;
                nvk += nvi;
                nel += nvi;
                nv[i] = 0;
                elen[i] = -1;
            } else {
                degree[i] = std::min(degree[i], d);
                iw[pn] = iw[p3];
                iw[p3] = iw[p1];
                iw[p1] = k;
                len[i] = pn - p1 + 1;
                h %= n;
                next[i] = hhead[h];
                hhead[h] = i;
                last[i] = h;
            }
        }
        degree[k] = dk;
        lemax = std::max(lemax, dk);
        mark = clear_marks(mark + lemax, lemax, w, n);
        // Supervariables: variables of Lk with the same lists merge.
        for (i64 pk = pk1; pk < pk2; ++pk) {
            i64 i = iw[pk];
            if (nv[i] >= 0) continue;
            const i64 h = last[i];
            i = hhead[h];
            hhead[h] = -1;
            for (; i != -1 && next[i] != -1; i = next[i], ++mark) {
                const i64 ln = len[i], eln = elen[i];
                for (i64 q = pe[i] + 1; q <= pe[i] + ln - 1; ++q) w[iw[q]] = mark;
                i64 jlast = i;
                for (i64 j = next[i]; j != -1;) {
                    bool same = len[j] == ln && elen[j] == eln;
                    for (i64 q = pe[j] + 1; same && q <= pe[j] + ln - 1; ++q)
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
        i64 pw = pk1;
        for (i64 pk = pk1; pk < pk2; ++pk) {
            const i64 i = iw[pk];
            const i64 nvi = -nv[i];
            if (nvi <= 0) continue;
            nv[i] = nvi;
            i64 d = degree[i] + dk - nvi;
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
    for (i64 j = n; j >= 0; --j) {
        if (nv[j] > 0) continue;
        next[j] = head[pe[j]];
        head[pe[j]] = j;
    }
    for (i64 e = n; e >= 0; --e) {
        if (nv[e] <= 0) continue;
        if (pe[e] != -1) {
            next[e] = head[pe[e]];
            head[pe[e]] = e;
        }
    }
    order.reserve(n + 1);
    std::vector<i64> stack;
    for (i64 i = 0; i <= n; ++i) {
        if (pe[i] != -1) continue;
        stack.assign(1, i);
        while (!stack.empty()) {
            const i64 top = stack.back();
            const i64 c = head[top];
            if (c == -1) {
                stack.pop_back();
                if (top < n) order.push_back(static_cast<i32>(top));
            } else {
                head[top] = next[c];
                stack.push_back(c);
            }
        }
    }
    // The entries below the diagonal of each column of the symmetric factor, as the degrees at
    // elimination give them (upper bounds): the columns of a supervariable follow each other, its
    // last holds the external degree and each earlier one a row more (the rows of dense nodes
    // left out); dense nodes count full.
    std::vector<i64> at(n + 1, 0), rep(n + 1, -1);
    for (i32 q = 0; q < n; ++q) at[order[q]] = q;
    for (i32 j = 0; j < n; ++j) {
        // The node j was absorbed into (or j itself), the paths shortened as they go.
        i64 r = j;
        while (r != n && nv[r] == 0 && pe[r] >= 0 && rep[r] < 0) r = pe[r];
        if (r != n && rep[r] >= 0) r = rep[r];
        for (i64 x = j; x != r && x != n && rep[x] < 0 && nv[x] == 0 && pe[x] >= 0;) {
            const i64 up = pe[x];
            rep[x] = r;
            x = up;
        }
        rep[j] = r;
    }
    for (i32 q = 0; q < n; ++q) {
        const i64 r = rep[order[q]];
        const i64 count = r == n ? n - 1 - q : degree_of[r] + (at[r] - q);
        below[q] = static_cast<i32>(std::clamp<i64>(count, 0, n - 1 - q));
    }
}

}  // namespace sparselu
