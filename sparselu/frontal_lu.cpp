// The multifrontal trial factorization of a block of symmetric pattern (see frontal_lu.hpp).
#include "sparselu/frontal_lu.hpp"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <utility>

#include "sparselu/ma50_dense.hpp"
#include "sparselu/rank_scaling.hpp"

namespace sparselu {

namespace {

using i32 = std::int32_t;
using i64 = std::int64_t;
constexpr i64 int32_top = std::numeric_limits<i32>::max();

// Fronts of at most this order are eliminated entry by entry; larger ones by blocks of
// front_block pivots, the rest of the front on the BLAS.
constexpr i32 front_small = 48;
constexpr i32 front_block = 32;

// The largest front (entries, 256 MiB) the kernel sets up; a block whose symbolic factorization
// asks for more is left to the left-looking kernel.
constexpr i64 front_entries_most = i64{1} << 26;

// Whether a front of cols pivots may hold zeros explicit zeros among the total entries of its
// columns (pivots and below): any in a front of at most 4 pivots, 80 % up to 16, 10 % up to 48,
// 5 % beyond. Small fronts cost more in their set-up than in their entries.
bool amalgamate(i64 cols, i64 zeros, i64 total) {
    if (cols <= 4) return true;
    if (cols <= 16) return zeros * 10 <= total * 8;
    if (cols <= 48) return zeros * 10 <= total;
    return zeros * 20 <= total;
}

typedef float four_floats __attribute__((vector_size(16)));
typedef float eight_floats __attribute__((vector_size(32)));

// y(0..len-1) -= x(0..len-1) * v, as many elements at a time as lanes holds (each rounded as the
// scalar form rounds it).
template <class lanes>
__attribute__((always_inline)) inline void subtract_multiple_by(float* __restrict y, const float* __restrict x, float v,
                                                                i32 len) {
    constexpr i32 width = sizeof(lanes) / sizeof(float);
    i32 i = 0;
    for (; i + width <= len; i += width) {
        lanes a, b;
        std::memcpy(&a, y + i, sizeof a);
        std::memcpy(&b, x + i, sizeof b);
        a -= b * v;
        std::memcpy(y + i, &a, sizeof a);
    }
    for (; i < len; ++i) y[i] -= x[i] * v;
}

// Eight at a time, on processors that have AVX2.
__attribute__((target("avx2"))) void subtract_multiple8(float* __restrict y, const float* __restrict x, float v,
                                                        i32 len) {
    subtract_multiple_by<eight_floats>(y, x, v, len);
}

bool have_avx2() {
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}

inline void subtract_multiple(float* __restrict y, const float* __restrict x, float v, i32 len) {
    if (len >= 8 && have_avx2()) return subtract_multiple8(y, x, v, len);
    subtract_multiple_by<four_floats>(y, x, v, len);
}

// Eliminates the first s pivots of the frontal matrix f (order m, column-major), each on its
// diagonal, with the trial's test: the pivot must stand above CNTL(4), above u of the column's
// largest entry and the column must not have fallen to rounding level (dense_dependent_share of
// the largest entry it has held, colbig), both on rows scaled by rs. The lower part keeps the
// columns as updated (pivots on the diagonal), the upper part the rows divided by their pivots.
// colbig (by step, idx the front's steps) takes in the upper part's entries. False at the first
// column that fails.
bool eliminate(float* f, i32 m, i32 s, const i32* idx, const float* rs, float* colbig, float u, float pivtol) {
    for (i32 a0 = 0; a0 < s; a0 += front_block) {
        const i32 a1 = std::min(s, a0 + front_block);
        const i32 cend = m <= front_small ? m : a1;
        for (i32 a = a0; a < a1; ++a) {
            float* col = f + i64(a) * m;
            float smax = 0.0f;
            for (i32 i = a; i < m; ++i) smax = std::max(smax, std::fabs(col[i]) / rs[i]);
            const float mag = std::fabs(col[a]);
            if (!(smax > dense_dependent_share * colbig[idx[a]])) return false;
            if (!(mag > pivtol)) return false;
            if (!(mag / rs[a] >= u * smax)) return false;
            const float r = 1.0f / col[a];
            for (i32 c = a + 1; c < cend; ++c) {
                float* cc = f + i64(c) * m;
                // The column held the entry of the pivot row before it became a multiplier.
                colbig[idx[c]] = std::max(colbig[idx[c]], std::fabs(cc[a]) / rs[a]);
                const float v = cc[a] * r;
                cc[a] = v;
                if (v != 0.0f) subtract_multiple(cc + a + 1, col + a + 1, v, m - a - 1);
            }
        }
        if (cend < m) {
            const i32 w = a1 - a0, rest = m - a1;
            cblas_strsm(CblasColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasNonUnit, w, rest, 1.0f,
                        f + a0 + i64(a0) * m, m, f + a0 + i64(a1) * m, m);
            // The rows of U were divided by their pivots: the columns held them times the pivots.
            for (i32 c = a1; c < m; ++c) {
                const float* cc = f + i64(c) * m;
                float big = colbig[idx[c]];
                for (i32 a = a0; a < a1; ++a)
                    big = std::max(big, std::fabs(cc[a]) * std::fabs(f[a + i64(a) * m]) / rs[a]);
                colbig[idx[c]] = big;
            }
            cblas_sgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, rest, rest, w, -1.0f, f + a1 + i64(a0) * m, m,
                        f + a0 + i64(a1) * m, m, 1.0f, f + a1 + i64(a1) * m, m);
        }
    }
    return true;
}

}  // namespace

bool frontal_trial::analyse(i32 n, i32 ne, const i32* irna, const i32* iptra, const i32* ip, i32 np,
                            const i64* limit) {
    storage_ = 0;
    if (n < 1 || ne < 1 || np < 0 || np > n) return false;
    n_ = n;
    np_ = np;
    ne_ = ne;
    // The steps of the rows.
    row_of_step_.assign(static_cast<std::size_t>(n), -1);
    for (i32 r = 0; r < n; ++r) {
        const i32 s = ip[r];
        if (s < 1 || s > n || row_of_step_[s - 1] >= 0) return false;
        row_of_step_[s - 1] = r;
    }
    auto step_of = [&](i64 e) { return ip[irna[e] - 1] - 1; };
    // The entries on and below the diagonal by column, those right of it by row.
    lstart_.assign(static_cast<std::size_t>(n) + 1, 0);
    ustart_.assign(static_cast<std::size_t>(n) + 1, 0);
    std::vector<i32> mark(static_cast<std::size_t>(n), -1);
    auto col_end = [&](i32 k) -> i64 { return k + 1 < n ? i64(iptra[k + 1]) - 1 : ne; };
    for (i32 k = 0; k < n; ++k) {
        const i64 first = i64(iptra[k]) - 1, last = col_end(k);
        if (first < 0 || first > last || last > ne || (k == 0 && first != 0)) return false;
        bool diag = false;
        for (i64 e = first; e < last; ++e) {
            if (irna[e] < 1 || irna[e] > n) return false;
            const i32 i = step_of(e);
            if (mark[i] == k) return false;  // a duplicate entry
            mark[i] = k;
            if (i >= k) {
                ++lstart_[k + 1];
                diag = diag || i == k;
            } else {
                ++ustart_[i + 1];
            }
        }
        if (!diag) return false;
    }
    if (col_end(n - 1) != ne) return false;
    // A symmetric pattern has as many entries right of the diagonal in each row as below it in
    // the column: most unsymmetric blocks stop here, before any list is built.
    for (i32 k = 0; k < n; ++k)
        if (lstart_[k + 1] - 1 != ustart_[k + 1]) return false;
    for (i32 k = 0; k < n; ++k) {
        lstart_[k + 1] += lstart_[k];
        ustart_[k + 1] += ustart_[k];
    }
    lrow_.resize(static_cast<std::size_t>(lstart_[n]));
    lent_.resize(lrow_.size());
    ucol_.resize(static_cast<std::size_t>(ustart_[n]));
    uent_.resize(ucol_.size());
    {
        std::vector<i64> lf(lstart_.begin(), lstart_.end() - 1), uf(ustart_.begin(), ustart_.end() - 1);
        for (i32 k = 0; k < n; ++k)
            for (i64 e = i64(iptra[k]) - 1; e < col_end(k); ++e) {
                const i32 i = step_of(e);
                if (i >= k) {
                    lrow_[lf[k]] = i;
                    lent_[lf[k]++] = static_cast<i32>(e);
                } else {
                    ucol_[uf[i]] = k;
                    uent_[uf[i]++] = static_cast<i32>(e);
                }
            }
    }
    // The pattern must be symmetric: row k right of the diagonal mirrors column k below it.
    std::fill(mark.begin(), mark.end(), -1);
    for (i32 k = 0; k < n; ++k) {
        if (lstart_[k + 1] - lstart_[k] - 1 != ustart_[k + 1] - ustart_[k]) return false;
        for (i64 p = lstart_[k]; p < lstart_[k + 1]; ++p) mark[lrow_[p]] = k;
        for (i64 p = ustart_[k]; p < ustart_[k + 1]; ++p)
            if (mark[ucol_[p]] != k) return false;
    }
    // The elimination tree, from the entries above the diagonal of each column (row k's left of
    // it, by symmetry: the rows i < k of column k).
    std::vector<i32> parent(static_cast<std::size_t>(n), -1), ancestor(static_cast<std::size_t>(n), -1);
    for (i32 k = 0; k < n; ++k)
        for (i64 e = i64(iptra[k]) - 1; e < col_end(k); ++e) {
            i32 i = step_of(e);
            while (i >= 0 && i < k) {
                const i32 next = ancestor[i];
                ancestor[i] = k;
                if (next < 0) parent[i] = k;
                i = next;
            }
        }
    // Counts: row k of L reaches the columns on the tree paths from its entries up to k.
    lcount_.assign(static_cast<std::size_t>(n), 1);
    std::vector<i32> ucount(static_cast<std::size_t>(n), 0);
    std::fill(mark.begin(), mark.end(), -1);
    for (i32 k = 0; k < n; ++k) {
        mark[k] = k;
        for (i64 e = i64(iptra[k]) - 1; e < col_end(k); ++e) {
            for (i32 i = step_of(e); i < k && mark[i] != k; i = parent[i]) {
                mark[i] = k;
                ++lcount_[i];
                if (i < np) ++ucount[k];
            }
        }
    }
    // Postorder of the tree.
    std::vector<i32> head(static_cast<std::size_t>(n), -1), next(static_cast<std::size_t>(n), -1),
        nchild(static_cast<std::size_t>(n), 0), post;
    post.reserve(static_cast<std::size_t>(n));
    for (i32 j = n - 1; j >= 0; --j)
        if (parent[j] >= 0) {
            next[j] = head[parent[j]];
            head[parent[j]] = j;
            ++nchild[parent[j]];
        }
    {
        std::vector<i32> stack;
        for (i32 root = 0; root < n; ++root) {
            if (parent[root] >= 0) continue;
            stack.push_back(root);
            while (!stack.empty()) {
                const i32 j = stack.back();
                if (head[j] >= 0) {
                    const i32 c = head[j];
                    head[j] = next[c];
                    stack.push_back(c);
                } else {
                    stack.pop_back();
                    post.push_back(j);
                }
            }
        }
    }
    // Fundamental supernodes of the sparse columns: chains of single children whose columns
    // lose one row at each step.
    std::vector<i32> sn_of(static_cast<std::size_t>(n), -1), sn_top;
    sn_piv_.clear();
    sn_piv_start_.assign(1, 0);
    for (std::size_t t = 0; t < post.size(); ++t) {
        const i32 j = post[t];
        if (j >= np) continue;
        if (t > 0) {
            const i32 q = post[t - 1];
            if (q < np && parent[q] == j && nchild[j] == 1 && lcount_[q] == lcount_[j] + 1) {
                sn_of[j] = sn_of[q];
                sn_piv_.push_back(j);
                ++sn_piv_start_.back();
                sn_top.back() = j;
                continue;
            }
        }
        sn_of[j] = static_cast<i32>(sn_top.size());
        sn_top.push_back(j);
        sn_piv_start_.push_back(sn_piv_start_.back() + 1);
        sn_piv_.push_back(j);
    }
    const i32 nsn = static_cast<i32>(sn_top.size());
    // The parent supernode of each (-1: none, -2: the dense part), its children, and its rows
    // below: its columns' entries below them and its children's rows, less its own pivots.
    std::vector<i32> sn_par(static_cast<std::size_t>(nsn), -1), sn_head(static_cast<std::size_t>(nsn), -1),
        sn_next(static_cast<std::size_t>(nsn), -1);
    for (i32 sn = nsn - 1; sn >= 0; --sn) {
        const i32 p = parent[sn_top[sn]];
        if (p < 0) continue;
        if (p >= np) {
            sn_par[sn] = -2;
            continue;
        }
        sn_par[sn] = sn_of[p];
        sn_next[sn] = sn_head[sn_of[p]];
        sn_head[sn_of[p]] = sn;
    }
    sn_row_.clear();
    sn_row_start_.assign(1, 0);
    std::fill(mark.begin(), mark.end(), -1);
    for (i32 sn = 0; sn < nsn; ++sn) {
        const i64 pf = sn_piv_start_[sn], pl = sn_piv_start_[sn + 1];
        for (i64 t = pf; t < pl; ++t) mark[sn_piv_[t]] = sn;
        const std::size_t from = sn_row_.size();
        for (i64 t = pf; t < pl; ++t) {
            const i32 p = sn_piv_[t];
            for (i64 q = lstart_[p]; q < lstart_[p + 1]; ++q)
                if (mark[lrow_[q]] != sn) {
                    mark[lrow_[q]] = sn;
                    sn_row_.push_back(lrow_[q]);
                }
        }
        for (i32 c = sn_head[sn]; c >= 0; c = sn_next[c])
            for (i64 q = sn_row_start_[c]; q < sn_row_start_[c + 1]; ++q)
                if (mark[sn_row_[q]] != sn) {
                    mark[sn_row_[q]] = sn;
                    sn_row_.push_back(sn_row_[q]);
                }
        std::sort(sn_row_.begin() + static_cast<std::ptrdiff_t>(from), sn_row_.end());
        if (static_cast<i64>(sn_row_.size() - from) != lcount_[sn_top[sn]] - 1) return false;
        sn_row_start_.push_back(static_cast<i64>(sn_row_.size()));
    }
    // Relaxed amalgamation, from the roots down: a supernode joins the front its parent went to
    // when the explicit zeros of the joined front stay within amalgamation_zeros for its count of
    // pivots (each column of a front holds every row after it; the zeros are never stored).
    std::vector<i32> group(static_cast<std::size_t>(nsn));
    std::vector<i64> gcols(static_cast<std::size_t>(nsn)), gtrue(static_cast<std::size_t>(nsn)),
        grows(static_cast<std::size_t>(nsn));
    for (i32 sn = nsn - 1; sn >= 0; --sn) {
        const i64 sc = sn_piv_start_[sn + 1] - sn_piv_start_[sn], rc = sn_row_start_[sn + 1] - sn_row_start_[sn];
        const i64 own = sc * (sc + 1) / 2 + sc * rc;
        if (sn_par[sn] >= 0) {
            const i32 g = group[sn_par[sn]];
            const i64 cols = gcols[g] + sc, total = cols * (cols + 1) / 2 + cols * grows[g], held = gtrue[g] + own;
            if (amalgamate(cols, total - held, total)) {
                group[sn] = g;
                gcols[g] = cols;
                gtrue[g] = held;
                continue;
            }
        }
        group[sn] = sn;
        gcols[sn] = sc;
        gtrue[sn] = own;
        grows[sn] = rc;
    }
    // The fronts in postorder (at their top supernode), their supernodes in postorder.
    fr_mem_start_.assign(1, 0);
    fr_mem_.clear();
    fr_children_.clear();
    fr_to_dense_.clear();
    {
        std::vector<i32> front_of(static_cast<std::size_t>(nsn), -1), count;
        for (i32 sn = 0; sn < nsn; ++sn)
            if (group[sn] == sn) {
                front_of[sn] = static_cast<i32>(count.size());
                count.push_back(0);
            }
        for (i32 sn = 0; sn < nsn; ++sn) ++count[front_of[group[sn]]];
        const std::size_t nfr = count.size();
        fr_mem_start_.resize(nfr + 1);
        for (std::size_t f = 0; f < nfr; ++f) fr_mem_start_[f + 1] = fr_mem_start_[f] + count[f];
        fr_mem_.resize(static_cast<std::size_t>(nsn));
        std::vector<i32> fill(fr_mem_start_.begin(), fr_mem_start_.end() - 1);
        for (i32 sn = 0; sn < nsn; ++sn) fr_mem_[fill[front_of[group[sn]]]++] = sn;
        fr_children_.assign(nfr, 0);
        fr_to_dense_.assign(nfr, 0);
        for (i32 sn = 0; sn < nsn; ++sn) {
            if (group[sn] != sn) continue;
            if (sn_par[sn] >= 0) ++fr_children_[front_of[group[sn_par[sn]]]];
            if (sn_par[sn] == -2) fr_to_dense_[front_of[sn]] = 1;
        }
    }
    // The largest front and the stack of contribution blocks.
    max_front_ = 0;
    stack_peak_ = 0;
    {
        std::vector<i64> sizes;
        i64 stack = 0;
        for (std::size_t f = 0; f + 1 < fr_mem_start_.size(); ++f) {
            const i32 top_sn = fr_mem_[fr_mem_start_[f + 1] - 1];
            const i64 r = sn_row_start_[top_sn + 1] - sn_row_start_[top_sn], m = gcols[top_sn] + r;
            if (m * m > front_entries_most) return false;
            max_front_ = std::max(max_front_, m * m);
            for (i32 c = 0; c < fr_children_[f]; ++c) {
                stack -= sizes.back();
                sizes.pop_back();
            }
            if (!fr_to_dense_[f] && r > 0) {
                sizes.push_back(r * r);
                stack += r * r;
                stack_peak_ = std::max(stack_peak_, stack);
            }
        }
    }
    // The places of the factors, column by column as the trial stores them, and the storage the
    // trial would ask for (INFO(4)).
    const i64 nd = n - np;
    const i64 dense = std::max(nd * nd, 2 * nd);
    ptr_u_.assign(static_cast<std::size_t>(n), 0);
    ptr_l_.assign(static_cast<std::size_t>(n), 0);
    i64 pos = 2;
    need_ = 0;
    for (i32 k = 0; k < n; ++k) {
        const i64 cnt = col_end(k) - (i64(iptra[k]) - 1);
        need_ = std::max(need_, pos + cnt + n + (k >= np ? dense : 0));
        const i64 pu = pos + ucount[k], pl = k < np ? pu + lcount_[k] : pu;
        if (pl > int32_top) return false;
        if (k < np && pl > limit[k]) return false;
        ptr_u_[k] = static_cast<i32>(pu);
        ptr_l_[k] = static_cast<i32>(pl);
        pos = pl;
    }
    storage_ = std::max<i64>(pos + dense, std::max<i64>(n, i64(ne) + 2));
    if (storage_ > int32_top || need_ > int32_top) {
        storage_ = 0;
        return false;
    }
    // The dense rows follow the order of their rows' numbers.
    dense_place_.assign(static_cast<std::size_t>(nd), 0);
    {
        std::vector<i32> by_row(static_cast<std::size_t>(nd));
        std::iota(by_row.begin(), by_row.end(), np);
        std::sort(by_row.begin(), by_row.end(), [&](i32 x, i32 y) { return row_of_step_[x] < row_of_step_[y]; });
        for (i64 t = 0; t < nd; ++t) dense_place_[by_row[t] - np] = static_cast<i32>(t);
    }
    return true;
}

bool frontal_trial::factorize(const float* aa, const i32* irna, const i32* iptra, const float* cntl,
                              const i32* icntl, const float* row_scale, i64 lfact, float* fact, i32* irnf, i32* iptrl, i32* iptru, i32* ip, i32* info,
                              float& rinfo) const {
    const i32 n = n_, np = np_;
    auto col_end = [&](i32 k) -> i64 { return k + 1 < n ? i64(iptra[k + 1]) - 1 : ne_; };
    if (storage_ == 0 || lfact < storage_) return false;
    if (cntl[2] > 0.0f) return false;  // dropping is the left-looking kernel's
    float u = cntl[1];
    if (std::isnan(u)) u = 1.0f;
    u = std::clamp(u, 0.0f, 1.0f);
    const float pivtol = cntl[3];
    blas_single_thread();
    auto rs_of = [&](i32 step) { return row_scale[row_of_step_[step]]; };
    // Values that are not finite would spread into the explicit zeros of the fronts: the
    // left-looking kernel takes such a block.
    for (i64 e = 0; e < ne_; ++e)
        if (!std::isfinite(aa[e])) return false;
    // The largest entry each column has held, on the scaled rows: its own entries first.
    std::vector<float> colbig(static_cast<std::size_t>(n), 0.0f);
    for (i32 k = 0; k < n; ++k) {
        float big = 0.0f;
        for (i64 p = lstart_[k]; p < lstart_[k + 1]; ++p) big = std::max(big, std::fabs(aa[lent_[p]]) / rs_of(lrow_[p]));
        colbig[k] = std::max(colbig[k], big);
        for (i64 p = ustart_[k]; p < ustart_[k + 1]; ++p)
            colbig[ucol_[p]] = std::max(colbig[ucol_[p]], std::fabs(aa[uent_[p]]) / rs_of(k));
    }
    for (i32 k = 0; k < n; ++k) {
        iptru[k] = ptr_u_[k];
        iptrl[k] = ptr_l_[k];
    }
    // The dense part: the entries among its columns, then the contribution blocks reaching it.
    const i64 nd = n - np;
    const i64 dense_at = ptr_l_[n - 1];  // from 0
    float* dmat = fact + dense_at;
    std::fill(dmat, dmat + nd * nd, 0.0f);
    auto dplace = [&](i32 step) { return i64(dense_place_[step - np]); };
    for (i32 k = np; k < n; ++k) {
        for (i64 p = lstart_[k]; p < lstart_[k + 1]; ++p) dmat[dplace(lrow_[p]) + (k - np) * nd] += aa[lent_[p]];
        for (i64 p = ustart_[k]; p < ustart_[k + 1]; ++p) dmat[dplace(k) + (ucol_[p] - np) * nd] += aa[uent_[p]];
    }
    std::vector<i32> ucur(ptr_u_.begin(), ptr_u_.end());  // the next U place of each column, downwards
    std::vector<i64> col_ops(static_cast<std::size_t>(n), 0), cost;
    std::vector<float> front(static_cast<std::size_t>(max_front_)), cbs(static_cast<std::size_t>(stack_peak_));
    std::vector<i32> relpos(static_cast<std::size_t>(n), 0), idx, loc;
    std::vector<float> rs;
    std::vector<std::pair<i64, i32>> pushed;  // contribution blocks on the stack: place, supernode
    i64 top = 0;
    const i32 nfr = static_cast<i32>(fr_children_.size());
    for (i32 fr = 0; fr < nfr; ++fr) {
        // The front's steps: its supernodes' pivots in postorder, then the top one's rows below.
        const i64 mf0 = fr_mem_start_[fr], mf1 = fr_mem_start_[fr + 1];
        const i32 top_sn = fr_mem_[mf1 - 1];
        idx.clear();
        for (i64 t = mf0; t < mf1; ++t) {
            const i32 sn = fr_mem_[t];
            idx.insert(idx.end(), sn_piv_.begin() + sn_piv_start_[sn], sn_piv_.begin() + sn_piv_start_[sn + 1]);
        }
        const i32 s = static_cast<i32>(idx.size());
        const i64 rf = sn_row_start_[top_sn];
        const i32 r = static_cast<i32>(sn_row_start_[top_sn + 1] - rf);
        idx.insert(idx.end(), sn_row_.begin() + rf, sn_row_.begin() + rf + r);
        const i32 m = s + r;
        rs.resize(static_cast<std::size_t>(m));
        for (i32 t = 0; t < m; ++t) {
            relpos[idx[t]] = t;
            rs[t] = rs_of(idx[t]);
        }
        float* f = front.data();
        std::fill(f, f + i64(m) * m, 0.0f);
        for (i32 t = 0; t < s; ++t) {
            const i32 p = idx[t];
            for (i64 q = lstart_[p]; q < lstart_[p + 1]; ++q) f[relpos[lrow_[q]] + i64(t) * m] += aa[lent_[q]];
            for (i64 q = ustart_[p]; q < ustart_[p + 1]; ++q) f[t + i64(relpos[ucol_[q]]) * m] += aa[uent_[q]];
        }
        for (i32 c = 0; c < fr_children_[fr]; ++c) {
            const auto [at, child] = pushed.back();
            pushed.pop_back();
            const i64 cf = sn_row_start_[child];
            const i32 rc = static_cast<i32>(sn_row_start_[child + 1] - cf);
            loc.resize(static_cast<std::size_t>(rc));
            for (i32 a = 0; a < rc; ++a) loc[a] = relpos[sn_row_[cf + a]];
            const float* src = cbs.data() + at;
            for (i32 b = 0; b < rc; ++b) {
                float* dst = f + i64(loc[b]) * m;
                const float* sc = src + i64(b) * rc;
                for (i32 a = 0; a < rc; ++a) dst[loc[a]] += sc[a];
            }
            top = at;
        }
        if (!eliminate(f, m, s, idx.data(), rs.data(), colbig.data(), u, pivtol)) {
            // The work of the fronts done, for the analysis's count of what it gave up.
            float done = 0.0f;
            for (const i64 c : col_ops) done += static_cast<float>(c);
            rinfo = done;
            return false;
        }
        // The factors: each pivot's L column (its pivot inverted first) and U row, on its own
        // supernode's rows (later pivots, rows below) only: the front's other rows are zeros.
        // The U entries go column by column, each column's from this front side by side.
        i32 a0 = 0;
        for (i64 t = mf0; t < mf1; ++t) {
            const i32 sn = fr_mem_[t];
            const i32 a1 = a0 + static_cast<i32>(sn_piv_start_[sn + 1] - sn_piv_start_[sn]);
            const i64 sr0 = sn_row_start_[sn], sr1 = sn_row_start_[sn + 1];
            loc.resize(static_cast<std::size_t>(sr1 - sr0));
            for (i64 q = sr0; q < sr1; ++q) loc[q - sr0] = relpos[sn_row_[q]];
            for (i32 a = a0; a < a1; ++a) {
                const i32 p = idx[a];
                const float* col = f + i64(a) * m;
                i64 q = ptr_u_[p];
                fact[q] = 1.0f / col[a];
                irnf[q] = row_of_step_[p] + 1;
                for (i32 b = a + 1; b < a1; ++b) {
                    ++q;
                    fact[q] = col[b];
                    irnf[q] = row_of_step_[idx[b]] + 1;
                }
                for (const i32 b : loc) {
                    ++q;
                    fact[q] = col[b];
                    irnf[q] = row_of_step_[idx[b]] + 1;
                }
            }
            // The operation count of each pivot's updates (the trial's: 1 + 2 per entry below it).
            cost.resize(static_cast<std::size_t>(a1 - a0) + 1);
            cost[0] = 0;
            for (i32 a = a0; a < a1; ++a) cost[a - a0 + 1] = cost[a - a0] + 2 * i64(lcount_[idx[a]]) - 1;
            auto u_column = [&](i32 b, i32 a_end) {
                const float* col = f + i64(b) * m;
                i64 at = ucur[idx[b]];
                for (i32 a = a0; a < a_end; ++a) {
                    --at;
                    fact[at] = -col[a];
                    irnf[at] = idx[a] + 1;
                }
                ucur[idx[b]] = static_cast<i32>(at);
                col_ops[idx[b]] += cost[a_end - a0];
            };
            for (i32 b = a0 + 1; b < a1; ++b) u_column(b, b);
            for (const i32 b : loc) u_column(b, a1);
            a0 = a1;
        }
        if (r == 0) continue;
        if (fr_to_dense_[fr]) {
            for (i32 b = 0; b < r; ++b) {
                float* dst = dmat + (sn_row_[rf + b] - np) * nd;
                const float* sc = f + s + i64(s + b) * m;
                for (i32 c = 0; c < r; ++c) dst[dplace(sn_row_[rf + c])] += sc[c];
            }
        } else {
            for (i32 b = 0; b < r; ++b) std::copy_n(f + s + i64(s + b) * m, r, cbs.data() + top + i64(b) * r);
            pushed.emplace_back(top, top_sn);
            top += i64(r) * r;
        }
    }
    // The trial's statuses, counts and operation count.
    for (i32 p = 0; p < 7; ++p) info[p] = 0;
    info[3] = static_cast<i32>(need_);
    info[4] = np;
    info[6] = static_cast<i32>(nd);
    irnf[0] = 0;
    irnf[1] = static_cast<i32>(nd);
    fact[0] = cntl[2];
    fact[1] = cntl[3];
    // Each column's whole count, exact in a float below 2^24 whatever the order of its sum.
    float ops = 0.0f;
    for (i32 k = 0; k < n; ++k) {
        ops += static_cast<float>(col_ops[k]);
        if (k < np) ops += 1.0f;
    }
    for (i32 k = 0; k < np; ++k) ip[row_of_step_[k]] = k + 1;
    if (nd > 0) {
        // The dense part on the dense kernels, as the trial takes it.
        std::vector<i32> drow(static_cast<std::size_t>(nd));
        for (i32 k = np; k < n; ++k) drow[dplace(k)] = row_of_step_[k];
        for (i64 t = 0; t < nd; ++t) {
            irnf[dense_at + t] = drow[t] + 1;
            ip[drow[t]] = static_cast<i32>(np + t + 1);
        }
        // The rows' factors for the rank test, from the block's columns as given.
        const std::vector<float> factor = rank_row_factors(n, n, [&](i64 j, auto&& add) {
            for (i64 e = i64(iptra[j]) - 1; e < col_end(static_cast<i32>(j)); ++e) add(i64(irna[e]) - 1, aa[e]);
        });
        std::vector<float> rowscale(static_cast<std::size_t>(nd)), dbig(static_cast<std::size_t>(nd), 0.0f);
        for (i64 t = 0; t < nd; ++t) rowscale[t] = factor[drow[t]];
        for (i32 k = np; k < n; ++k) {
            float big = 0.0f;
            for (i64 e = i64(iptra[k]) - 1; e < col_end(k); ++e) big = std::max(big, std::fabs(aa[e]) / factor[irna[e] - 1]);
            dbig[k - np] = big;
        }
        const i32 mf = static_cast<i32>(nd);
        i32 rank = 0;
        i32* ipiv = irnf + dense_at + nd;
        ma50_dense_part(mf, mf, dmat, mf, icntl[4], cntl[3], ipiv, rank, dbig.data(), rowscale.data(), ops);
        info[4] += rank;
        if (info[4] < n) info[0] = 1;
    }
    rinfo = ops;
    return true;
}

}  // namespace sparselu
