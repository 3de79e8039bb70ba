// ma48mod::ma48a_clean: transversal, block triangular form, and per non-triangular diagonal
// block either an order on the pattern with the pivot rows chosen by a trial factorization (large
// square blocks) or the threshold Markowitz search (the others, a reused order, and a block whose
// trial leaves a column without pivot).
#include "sparselu/ma48a_clean.hpp"

#include <malloc.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <new>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "sparselu/amd_order.hpp"
#include "sparselu/block_pool.hpp"
#include "sparselu/factor_cache.hpp"
#include "sparselu/frontal_lu.hpp"
#include "sparselu/lu_controls.hpp"
#include "sparselu/lu_view.hpp"
#include "sparselu/m_ma50flo.hpp"
#include "sparselu/markowitz_order.hpp"
#include "sparselu/ma48bg.hpp"
#include "sparselu/ma50_dense.hpp"
#include "sparselu/ma50bg.hpp"
#include "sparselu/mc13d_btf.hpp"
#include "sparselu/mc21_transversal.hpp"
#include "sparselu/rank_scaling.hpp"
#include "sparselu/weighted_matching.hpp"

extern "C" void dgels_(const char* trans, const int* m, const int* n, const int* nrhs, double* a, const int* lda,
                       double* b, const int* ldb, double* work, const int* lwork, int* info, std::size_t len);

namespace {

using i64 = std::int64_t;
using i32 = std::int32_t;
template <class T>
using large_vector = sparselu::large_vector<T>;

// A block given by columns, local numbering from 0.
struct local_matrix {
    i32 nr = 0, nc = 0;
    large_vector<i64> colstart;  // nc + 1
    large_vector<i32> row;
    large_vector<float> val;
};

// Large pages whose arrays leave the elements a resize adds unset (the factor cache's way): the
// analysis writes its arrays of the entries in full before it reads them, and a fill first would
// be one more pass over the entries (on fresh storage, the one that touches its pages).
template <class T>
struct unset_large_page_allocator : sparselu::large_page_allocator<T>, lu_factor_cache::uninitialized_allocator<T> {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = unset_large_page_allocator<U>;
    };
    using sparselu::large_page_allocator<T>::allocate;
    using sparselu::large_page_allocator<T>::deallocate;
    using lu_factor_cache::uninitialized_allocator<T>::construct;
};
template <class T>
using unset_vector = std::vector<T, unset_large_page_allocator<T>>;

// The arrays of one analysis, kept from one call to the next on the same thread: a repeated
// analysis reuses their storage instead of asking for (and first touching) new memory. Those of
// the transversal and the block form alone are given back as soon as the blocks are known: they
// would otherwise stand beside the trial's factors at the analysis's peak. A resize leaves the
// new elements unset (each is written before it is read); assign sets them.
struct analysis_arrays {
    unset_vector<i64> cstart, fillp, ustart;
    unset_vector<i32> order, urow, seen, rowpos, colpos, rowold, colold, rstart, rcol, fp, ip, lenr, iperm,
        bstart, blen, ior, ib, iw, kept_row_at, blockof_pos;
    unset_vector<float> uval;
    local_matrix lm;

    static analysis_arrays& get() {
        thread_local analysis_arrays arrays;
        return arrays;
    }
};

// Gives the storage of vectors back.
template <class... V>
void drop_storage(V&... v) {
    ((V().swap(v)), ...);
}

// Hands the free pages of the heap back to the system. Work arrays under the allocator's
// mapping threshold go back to the heap when freed, where their pages stay resident: before a
// large block's trial (its factors make the analysis's peak) and at the end of the analysis
// (before the factorize phase grows the storage beside the kept factors) they are given back.
// Below this many entries they are too few for the peak to be worth the walk and the faults of
// the next analysis's first touches.
constexpr i64 heap_release_min_entries = i64{1} << 20;
void release_free_heap() {
#if defined(__GLIBC__)
    (void)malloc_trim(0);
#endif
}

// Result of the pivot search of a block: rows and columns in their new order (local numbers),
// np sparse pivots, and the first column found without pivot (-1 for none) with its
// dependent pivotal columns.
struct block_order {
    std::vector<i32> rows, cols;
    i32 np = 0;
    i32 deferred = 0;
    std::vector<i32> dependent;  // local columns, the first deferred one first
    i64 fill = 0;                // entries of L and U of the sparse phase
    double ops = 0;
    // The kernel of the trial's factors: 1 the frontal kernel, 0 the left-looking kernel while the
    // frontal one was on (it refused the block or does not take it), 2 the left-looking kernel
    // while the frontal one was off.
    char kernel = 0;
};

// A column of at most this many entries is never set aside as dense, whatever share of its
// block's order it holds: in the small blocks of a band or a grid the share of eps_col is a few
// entries, and a column set aside there takes the block's dense part with it (stored full)
// where the sparse elimination fills next to nothing.
constexpr i64 dense_column_min_entries = 16;

// The dense columns of a block: more entries than eps_col of its order and than
// dense_column_min_entries (in blocks from dense_switch_min_rows on), the longest first, at most
// max_col_dense of them.
std::vector<i32> dense_columns(const local_matrix& b, float eps_col, i32 max_col_dense) {
    const i32 nc = b.nc;
    std::vector<i32> by_count;
    const i64 limit = std::max(static_cast<i64>(std::floor(double(eps_col) * nc)), dense_column_min_entries);
    for (i32 j = 0; j < nc; ++j)
        if (b.colstart[j + 1] - b.colstart[j] > limit && nc >= ma48mod::dense_switch_min_rows) by_count.push_back(j);
    std::stable_sort(by_count.begin(), by_count.end(), [&](i32 x, i32 y) {
        return b.colstart[x + 1] - b.colstart[x] > b.colstart[y + 1] - b.colstart[y];
    });
    if (static_cast<i64>(by_count.size()) > max_col_dense) by_count.resize(std::max(max_col_dense, 0));
    return by_count;
}

// Improves the matching of a square block (local row t matched to column t) for pivots on the
// diagonal: a column whose matched entry is below u of its largest entry, both on rows scaled to
// their largest entry, is given the row of an acceptable entry by passing rows along a cycle of
// acceptable entries, when one is found within a bounded search. rscale: the rows' largest
// entries. Returns the local row of every column.
std::vector<i32> acceptable_matching(const local_matrix& b, float u, const std::vector<float>& rscale) {
    const i32 nc = b.nc;
    std::vector<float> big(nc, 0.0f), diag(nc, 0.0f);
    for (i32 j = 0; j < nc; ++j)
        for (i64 p = b.colstart[j]; p < b.colstart[j + 1]; ++p) {
            const float v = std::fabs(b.val[p]) / rscale[b.row[p]];
            big[j] = std::max(big[j], v);
            if (b.row[p] == j) diag[j] = v;
        }
    const auto acceptable = [&](i32 j, i64 p) {
        const float v = std::fabs(b.val[p]) / rscale[b.row[p]];
        return v > 0.0f && v >= u * big[j];
    };
    std::vector<i32> rowof(nc), colof(nc), visited(nc, -1), stack;
    std::vector<i64> next(nc, 0);
    std::iota(rowof.begin(), rowof.end(), 0);
    std::iota(colof.begin(), colof.end(), 0);
    constexpr i64 search_most = 20000;  // entries looked at for one weak column
    for (i32 j0 = 0; j0 < nc; ++j0) {
        if (diag[j0] > 0.0f && diag[j0] >= u * big[j0]) continue;
        const i32 r0 = rowof[j0];
        stack.assign(1, j0);
        next[j0] = b.colstart[j0];
        visited[r0] = j0;
        i64 work = 0;
        bool done = false;
        while (!stack.empty() && !done && work < search_most) {
            const i32 c = stack.back();
            if (next[c] >= b.colstart[c + 1]) {
                stack.pop_back();
                continue;
            }
            const i64 p = next[c]++;
            ++work;
            if (!acceptable(c, p)) continue;
            const i32 r = b.row[p];
            if (r == r0) {
                // The cycle closes at j0's row: every column on the path takes the row it reached.
                i32 row = r;
                for (std::size_t d = stack.size(); d-- > 0;) {
                    const i32 col = stack[d];
                    const i32 prev = rowof[col];
                    rowof[col] = row;
                    colof[row] = col;
                    row = prev;
                }
                done = true;
                continue;
            }
            if (visited[r] == j0) continue;
            visited[r] = j0;
            const i32 c2 = colof[r];
            next[c2] = b.colstart[c2];
            stack.push_back(c2);
        }
    }
    return rowof;
}

// True when seq holds every number 0..n-1 once.
bool sequence_is_permutation(const std::vector<i32>& seq, i32 n) {
    if (static_cast<i64>(seq.size()) != n) return false;
    std::vector<char> met(static_cast<std::size_t>(n), 0);
    for (const i32 v : seq) {
        if (v < 0 || v >= n || met[v]) return false;
        met[v] = 1;
    }
    return true;
}

// Blocks of this order and more (square, not reused) are ordered on their pattern.
constexpr i32 pattern_order_min = 128;
// In that order a node with more neighbours than this many times the mean (and than 16) is set
// aside and comes last.
constexpr double pattern_dense_node_degrees = 10.0;
// The wider bound of the second order that pattern_block_order may make: a node of more than
// this many times the square root of the block's order (and 16) neighbours.
constexpr double pattern_wide_node_degrees = 10.0;
// The share of the nodes between the two bounds from which that second order is made: 0.9 % on
// the power-law graphs of the benchmark, 0.1-0.3 % on model-shaped blocks (their coupling rows),
// whose second order stores more and would cost a third of their analysis's time again.
constexpr double pattern_wide_node_share = 0.005;
// The fewest columns a dense tail of the pattern order takes (below that, the sparse kernels
// finish the block).
constexpr i32 pattern_dense_tail_min = 512;
// A block of an unsymmetric pattern: fewer than this share of its off-diagonal entries (rows in
// the order of the matching) have their mirror entry. The order's counts come from the
// symmetric factor of B + B^T, which such a block's L and U fill only in part: the elimination
// turns dense later than they say, and a dense tail begun where they say would be stored full
// over columns the sparse factors hold in part. Such a block's tail starts
// unsymmetric_tail_delay of the way from there to the end, and takes from
// unsymmetric_tail_min columns on.
constexpr double unsymmetric_pattern_share = 0.1;
constexpr double unsymmetric_tail_delay = 0.2;
constexpr i32 unsymmetric_tail_min = 128;
// A block of a symmetric pattern: at least this share of its off-diagonal entries have their
// mirror entry (all of them: the frontal kernel, sparselu/frontal_lu.hpp, takes no other). Its
// trial factorization runs first on the frontal kernel, whose factors have the structure of the
// symbolic factorization when every column takes its recommended row; when one does not, the
// left-looking kernel (ma50b_trial) takes the block as it would have anyway. From
// frontal_order_min columns on (smaller blocks take little time in either kernel).
constexpr double symmetric_pattern_share = 1.0;
constexpr i32 frontal_order_min = 1000;
// The tail of a symmetric block begins only where the predicted columns are this full: the
// frontal kernel eliminates its supernodes on the BLAS already, the zeros a tail begun earlier
// stores gain no time (a 3-D grid of 27000: 63.1 entries per entry of A at 0.25, 60.4 at this
// density, in the same time), and where that kernel gives up, the left-looking one begins its
// dense part itself where the columns fill in.
constexpr double symmetric_tail_density = 0.8;
// The diagonal Markowitz order of an unsymmetric block leaves the rest of the block dense from
// the first step at which the remaining matrix holds this share of its places: on the test
// model L's block of 9414 columns that comes at step 7037 (2377 columns remain, whose
// elimination turns dense at once 200 to 400 steps later): 144 entries per entry of A, the
// analysis in 0.23 s, against 197 in 0.34 s at a share of 1/64 (a larger dense part) and 119 in
// 0.33 s at 1/4 (the order's steps there cost more than the dense kernels save).
constexpr double markowitz_order_dense_density = 1.0 / 16.0;
// It is made for a block whose order on B + B^T predicts a dense part of at least this share of
// its storage (that order's counts, of the symmetric factor, overstate the fill of an
// unsymmetric pattern, and most where the elimination turns dense: model L's block 0.62, the
// benchmark's block-bordered one 0.04, on which the order would take a third of the analysis's
// time again and find more fill).
constexpr double markowitz_order_dense_part = 0.5;
// And it is kept where it predicts less storage than this share of what the order on B + B^T
// predicts, whose counts overstate its own L and U by about as much (0.78 to 0.85 on the
// benchmark's random matrix of order 1000, a fixture of the tests and model L), and whose trial
// may begin its dense part earlier than predicted where that stores less: on the random matrix
// the Markowitz order's 0.88 stores 9 % more than the order on B + B^T; on model L it is 0.42.
constexpr double markowitz_order_gain = 0.7;
// The order gives up (and the order on B + B^T is kept) once its work passes this many times the
// storage that order predicts (with the block's entries): model L's takes under 0.75 times.
constexpr double markowitz_order_work = 2.0;
// A block of a symmetric pattern whose order predicts this much storage or more is ordered again
// on its nodes numbered breadth first: on the benchmark's 3-D grid of 125,000 that order stores
// 136 entries per entry of A instead of 146 (UMFPACK about 143.6), and the second order costs
// little beside such a factorization; on the smaller grids the first order stores less (3-D
// 27,000: 60.4 against 63.9; 2-D 1e5: 11.1 against 12.9).
constexpr double breadth_first_order_min_storage = 64.0 * 1024 * 1024;
// The growth of the trial's factors over the prediction of the order at which the trial stops.
constexpr double trial_growth_limit = 3.0;

// A large block's local matrix while a trial runs on its copy in the trial's column order (aa, and
// irna with rows from 1): its pages go back on the way in, as it would otherwise stand beside the
// trial's factors at the analysis's peak, and it is written again from the copy (before the
// copy's rows are renumbered) on the way out.
class lent_local_matrix {
  public:
    lent_local_matrix(local_matrix& b, const std::vector<i32>& cols, const std::vector<float>& aa,
                      const std::vector<i32>& irna)
        : b_(b), cols_(cols), aa_(aa), irna_(irna), lent_(b.colstart[b.nc] >= ma48mod::storage_given_back_from()) {
        if (!lent_) return;
        lu_factor_cache::give_back(b_.row.data(), static_cast<i64>(b_.row.size()));
        lu_factor_cache::give_back(b_.val.data(), static_cast<i64>(b_.val.size()));
    }
    lent_local_matrix(const lent_local_matrix&) = delete;
    lent_local_matrix& operator=(const lent_local_matrix&) = delete;
    ~lent_local_matrix() { restore(); }
    void restore() {
        if (!lent_) return;
        lent_ = false;
        i64 e = 0;
        for (const i32 j : cols_)
            for (i64 p = b_.colstart[j]; p < b_.colstart[j + 1]; ++p, ++e) {
                b_.val[p] = aa_[e];
                b_.row[p] = irna_[e] - 1;
            }
    }

  private:
    local_matrix& b_;
    const std::vector<i32>& cols_;
    const std::vector<float>& aa_;
    const std::vector<i32>& irna_;
    bool lent_;
};

bool trial_block_order(local_matrix& b, i32 block_index, const float* cntl50, const i32* icntl50,
                       const std::vector<i32>& cols, const std::vector<i32>& step_rows, i32 np,
                       const std::vector<float>& rscale, const std::vector<i64>& limit, block_order& out, i64& need,
                       i64 lfact_hint = 0, bool try_frontal = false, bool frontal_only = false,
                       bool dense_switch = false);

// The operations of the block factorizations of the analysis running on this thread (see
// ma48mod::last_analysis_ops).
thread_local double analysis_ops = 0.0;

// A reused order is not tried where a kept pivot's entry has fallen below this share of its
// share before (of its column's largest, on the scaled rows): its trial would take other rows
// there and lose the order, and the failed trial would cost as much as a fresh analysis again.
constexpr float kept_pivot_drop = 1.0f / 16.0f;

// The share of each sparse step's pivot in its column, both over their rows' scales: step k's
// entry in local row rows[k] of local column cols[k] (k < np) against the column's largest, 0
// where the column has no entry in that row.
std::vector<float> pivot_shares(const local_matrix& b, const std::vector<i32>& rows, const std::vector<i32>& cols,
                                i32 np, const std::vector<float>& rscale) {
    std::vector<float> share(static_cast<std::size_t>(std::max(np, 0)), 0.0f);
    // Rows of unit scale (a block whose largest entries made the matching) divide by nothing:
    // the quotients are the magnitudes themselves, so the shares are the same bit for bit.
    const bool unit = std::all_of(rscale.begin(), rscale.end(), [](float f) { return f == 1.0f; });
    const i64* const cs = b.colstart.data();
    const i32* const rw = b.row.data();
    const float* const vl = b.val.data();
    for (i32 k = 0; k < np; ++k) {
        const i32 j = cols[k], r = rows[k];
        float big = 0.0f, own = 0.0f;
        for (i64 p = cs[j]; p < cs[j + 1]; ++p) {
            const float v = unit ? std::fabs(vl[p]) : std::fabs(vl[p]) / rscale[rw[p]];
            big = std::max(big, v);
            if (rw[p] == r) own = v;
        }
        share[k] = big > 0.0f ? own / big : 0.0f;
    }
    return share;
}

// The pattern of a block as the tail of its pattern order sees it: unsymmetric
// (unsymmetric_pattern_share), symmetric (symmetric_pattern_share, the frontal kernel's case), or
// neither.
enum class tail_kind { plain, unsymmetric, symmetric };

// Where the pattern order's elimination turns dense: the first step k from which every later
// step's predicted count below the diagonal (below, one per ordered node) is at least
// dense_switch_density of the columns still to come (nc - k - 1), when at least
// pattern_dense_tail_min columns remain from there; else every node (below.size()). The steps
// from there on go to the dense kernels, whose level-3 BLAS does that work far faster than the
// sparse columns would. An unsymmetric block's tail starts later (unsymmetric_tail_delay,
// unsymmetric_tail_min); a symmetric block's only where its columns are nearly full
// (symmetric_tail_density).
i32 dense_tail_start(const std::vector<i32>& below, i32 nc, tail_kind kind) {
    const i32 nv = static_cast<i32>(below.size());
    const double density = kind == tail_kind::symmetric ? symmetric_tail_density : ma48mod::dense_switch_density;
    i32 k0 = nv;
    while (k0 > 0 && double(below[static_cast<std::size_t>(k0 - 1)]) >= density * double(nc - k0)) --k0;
    if (kind != tail_kind::unsymmetric) return nc - k0 >= pattern_dense_tail_min ? k0 : nv;
    if (k0 < nv) k0 += static_cast<i32>(unsymmetric_tail_delay * double(nv - k0));
    return nc - k0 >= unsymmetric_tail_min ? k0 : nv;
}

// The factor storage the counts of a pattern order predict: the L and U columns of its sparse
// steps (before np) and the dense part over the nc - np columns from there, stored full.
double predicted_storage(const std::vector<i32>& below, i32 np, i32 nc) {
    double sum = double(nc - np) * double(nc - np);
    for (i32 k = 0; k < np; ++k) sum += 2.0 * below[static_cast<std::size_t>(k)] + 1.0;
    return sum;
}

// The order of a square block on its pattern, with the pivot rows chosen by a trial
// factorization. Each column's row is that of the product matching (weighted_matching), whose
// row factors also scale the rows for the trial's pivot test; when that matching gives up, the
// transversal (local row t for column t) improved for acceptable pivots on rows scaled to their
// largest entry (acceptable_matching). The columns not set aside as dense
// take the approximate minimum degree order of the pattern of B + B^T on the matched pairs (or,
// in a block of an unsymmetric pattern where that order ends in a large dense part, the diagonal
// Markowitz order of B's own pattern, where it predicts markedly less storage); the
// dense columns follow. The trial factorization (ma50b_trial) then chooses each
// column's row, preferring the matched one; its factors, relabelled to the rows in the order of
// their steps, are kept for the factorize driver (lu_factor_cache). False, with nothing kept,
// when the trial leaves a column without pivot or its factors outgrow trial_growth_limit times
// the order's prediction: the Markowitz search then takes the block. dense_rows: the rows the
// trial recommended for the dense columns (steps np on), which the kept order does not hold (its
// dense rows stand in the order of their numbers) and a later reuse recommends again.
bool pattern_block_order(local_matrix& b, i32 block_index, const float* cntl50, const i32* icntl50,
                         float eps_col, i32 max_col_dense, block_order& out, i64& need, std::vector<float>& row_scale,
                         std::vector<i32>& dense_rows) {
    const i32 nc = b.nc;
    const i64 nz = b.colstart[nc];
    std::vector<char> dense(nc, 0);
    const std::vector<i32> dense_list = dense_columns(b, eps_col, max_col_dense);
    for (const i32 j : dense_list) dense[j] = 1;
    std::vector<i32> node(nc, -1), of;
    of.reserve(nc);
    for (i32 j = 0; j < nc; ++j)
        if (!dense[j]) {
            node[j] = static_cast<i32>(of.size());
            of.push_back(j);
        }
    const i32 nv = static_cast<i32>(of.size());
    if (nv < ma48mod::dense_switch_min_rows) return false;
    // The scale of each row for the trial's pivot test, and each column's matched row.
    std::vector<float> rscale(nc, 0.0f);
    std::vector<i32> rowof;
    {
        std::vector<float> factor;
        // A bound on the search of a hard block; a model's block needs less than its entries.
        const i64 work_limit = 20 * nz + 1000000;
        if (sparselu::weighted_matching(nc, b.colstart.data(), b.row.data(), b.val.data(), work_limit, rowof, factor)) {
            for (i32 i = 0; i < nc; ++i) rscale[i] = 1.0f / factor[i];
        } else {
            for (i64 p = 0; p < nz; ++p) rscale[b.row[p]] = std::max(rscale[b.row[p]], std::fabs(b.val[p]));
            for (float& r : rscale)
                if (!(r > 0.0f)) r = 1.0f;
            float u = cntl50[1];
            if (std::isnan(u)) u = 1.0f;
            u = std::clamp(u, 0.0f, 1.0f);
            rowof = acceptable_matching(b, u, rscale);
        }
    }
    std::vector<i32> colof(nc, 0);
    for (i32 j = 0; j < nc; ++j) colof[rowof[j]] = j;
    // The node of the pair of each row (-1 for a dense column's row).
    std::vector<i32> row_node(nc);
    for (i32 i = 0; i < nc; ++i) row_node[i] = node[colof[i]];
    // The pattern by rows, as the nodes of its columns, then the symmetric pattern of the pairs.
    std::vector<i64> rstart(nc + 1, 0);
    const i64* const bcs = b.colstart.data();
    const i32* const brow = b.row.data();
    {
        i64* const rs1 = rstart.data() + 1;
        for (i64 p = 0; p < nz; ++p) ++rs1[brow[p]];
    }
    for (i32 i = 0; i < nc; ++i) rstart[i + 1] += rstart[i];
    unset_vector<i32> rnode(static_cast<std::size_t>(nz));  // every element is written below
    {
        std::vector<i64> fill(rstart.begin(), rstart.end() - 1);
        i64* const fl = fill.data();
        i32* const rn = rnode.data();
        for (i32 j = 0; j < nc; ++j) {
            const i32 w = node[j];
            for (i64 p = bcs[j], pend = bcs[j + 1]; p < pend; ++p) rn[fl[brow[p]]++] = w;
        }
    }
    std::vector<i64> xadj(nv + 1, 0);
    // The lists without a branch an entry (whether an entry is new follows no pattern): every
    // entry is written at the lists' end, which moves on only when the entry is new. seen is
    // shifted by one so that the node -1 (a dense column's row) is always seen, as is v itself.
    std::vector<i32> adj, seen(static_cast<std::size_t>(nv) + 1, -1);
    // Its pages in large ones where they can be (the lists are written in full).
    adj.reserve(static_cast<std::size_t>(2 * nz) + 1);
    vtkern::prefer_large_pages(adj.data(), adj.capacity() * sizeof(i32));
    adj.resize(static_cast<std::size_t>(2 * nz) + 1);
    // On the way, the off-diagonal entries among the nodes and those whose mirror entry is there.
    i64 offdiag = 0, mirrored = 0, filled = 0;
    {
        i32* const list = adj.data();
        i32* const seen1 = seen.data() + 1;
        const i32* const rnd = row_node.data();
        const i32* const rn = rnode.data();
        const i64* const rs = rstart.data();
        for (i32 v = 0; v < nv; ++v) {
            const i32 t = of[v];
            seen1[-1] = v;
            seen1[v] = v;
            const i64 p1 = bcs[t], p2 = bcs[t + 1];
            for (i64 p = p1; p < p2; ++p) {
                const i32 w = rnd[brow[p]];
                const bool fresh = seen1[w] != v;
                seen1[w] = v;
                list[filled] = w;
                filled += fresh;
            }
            offdiag += filled - xadj[v];
            const i64 q1 = rs[rowof[t]], q2 = rs[rowof[t] + 1];
            for (i64 q = q1; q < q2; ++q) {
                const i32 w = rn[q];
                const bool fresh = seen1[w] != v;
                mirrored += !fresh & (w >= 0) & (w != v);
                seen1[w] = v;
                list[filled] = w;
                filled += fresh;
            }
            xadj[v + 1] = filled;
        }
    }
    adj.resize(static_cast<std::size_t>(filled));
    const bool unsymmetric = double(mirrored) < unsymmetric_pattern_share * double(offdiag);
    const bool symmetric = double(mirrored) >= symmetric_pattern_share * double(offdiag) && nv == nc;
    const tail_kind tail = unsymmetric ? tail_kind::unsymmetric : symmetric ? tail_kind::symmetric : tail_kind::plain;
    // Nodes of many neighbours (the coupling rows and columns of a model) go last.
    const double mean_degree = double(xadj[nv]) / nv;
    const i32 dense_nodes = std::max<i32>(
        16, static_cast<i32>(std::min<double>(nv - 2, pattern_dense_node_degrees * mean_degree)));
    std::vector<i32> ord, below;
    sparselu::amd_order(nv, xadj, adj, dense_nodes, ord, below);
    i32 np = dense_tail_start(below, nc, tail);
    // A pattern whose degrees spread widely (a power-law graph) has many nodes above that bound
    // that are no coupling rows: set aside, they make a large dense tail of their own. Where
    // pattern_wide_node_share of the nodes lie between it and the bound of
    // pattern_wide_node_degrees, the order with the wider bound is made too, and the one whose
    // storage the counts predict smaller kept.
    const i32 wide_nodes =
        std::max<i32>(16, static_cast<i32>(std::min<double>(nv - 2, pattern_wide_node_degrees * std::sqrt(double(nv)))));
    i64 between = 0;
    for (i32 v = 0; v < nv && wide_nodes > dense_nodes; ++v) {
        const i64 d = xadj[v + 1] - xadj[v];
        between += d > dense_nodes && d <= wide_nodes;
    }
    i32 aside_bound = dense_nodes;  // that of the order kept
    if (double(between) >= pattern_wide_node_share * double(nv)) {
        std::vector<i32> ord2, below2;
        sparselu::amd_order(nv, xadj, adj, wide_nodes, ord2, below2);
        const i32 np2 = dense_tail_start(below2, nc, tail);
        if (predicted_storage(below2, np2, nc) < predicted_storage(below, np, nc)) {
            ord.swap(ord2);
            below.swap(below2);
            np = np2;
            aside_bound = wide_nodes;
        }
    }
    // In a block of neither kind whose order set nodes aside, the trial, where it may begin its
    // dense part itself, begins it where the columns fill in: the counts of those nodes are full
    // (an upper bound), and a tail begun from them holds much the same columns (on the power-law
    // graph of 10,000 nodes 705 of 7987 against the trial's 701) in storage that the trial takes
    // with less room to spare, whose kept factors are then copied out of it (1.4 MB more at the
    // peak of a simulation's step there, 13.4 MB against 12.0).
    if (tail == tail_kind::plain && np < nv && sparselu::trial_dense_switch_on()) {
        bool aside = false;
        for (i32 v = 0; v < nv && !aside; ++v) aside = xadj[v + 1] - xadj[v] > aside_bound;
        if (aside) np = nv;
    }
    // A large block of a symmetric pattern: the order again on the nodes numbered breadth first
    // (sparselu::breadth_first_numbering), the one of the smaller predicted storage kept. The
    // minimum degree order breaks its ties by the nodes' numbers and the order of their lists,
    // and on a grid numbered level by level they fall along the levels.
    if (tail == tail_kind::symmetric && predicted_storage(below, np, nc) >= breadth_first_order_min_storage) {
        std::vector<i32> by_level, adj2;
        std::vector<i64> xadj2;
        sparselu::breadth_first_numbering(nv, xadj, adj, by_level, xadj2, adj2);
        std::vector<i32> ord2, below2;
        sparselu::amd_order(nv, xadj2, adj2, dense_nodes, ord2, below2);
        const i32 np2 = dense_tail_start(below2, nc, tail);
        if (predicted_storage(below2, np2, nc) < predicted_storage(below, np, nc)) {
            for (i32& u : ord2) u = by_level[u];
            ord.swap(ord2);
            below.swap(below2);
            np = np2;
        }
    }
    // A block of an unsymmetric pattern whose order on B + B^T ends in a large dense part: the
    // diagonal Markowitz order on its own pattern (the pairs of the matching on the diagonal),
    // whose counts are exact, where it predicts less storage.
    if (tail == tail_kind::unsymmetric &&
        double(nc - np) * double(nc - np) >= markowitz_order_dense_part * predicted_storage(below, np, nc)) {
        std::vector<i64> nstart(nv + 1, 0);
        std::vector<i32> nrows;
        nrows.reserve(static_cast<std::size_t>(nz));
        for (i32 v = 0; v < nv; ++v) {
            const i32 t = of[v];
            for (i64 p = b.colstart[t]; p < b.colstart[t + 1]; ++p)
                if (const i32 w = row_node[b.row[p]]; w >= 0) nrows.push_back(w);
            nstart[v + 1] = static_cast<i64>(nrows.size());
        }
        const double amd_storage = predicted_storage(below, np, nc);
        const i64 work_limit = static_cast<i64>(std::min(markowitz_order_work * (amd_storage + double(nz)), 4.0e18));
        sparselu::markowitz_order_result mo;
        if (sparselu::diagonal_markowitz_order(nv, nstart, nrows, markowitz_order_dense_density,
                                               pattern_dense_tail_min, markowitz_order_gain * amd_storage,
                                               work_limit, mo)) {
            std::vector<i32> below2(static_cast<std::size_t>(nv));
            for (i32 k = 0; k < nv; ++k) below2[k] = k < mo.np ? (mo.lcount[k] + mo.ucount[k] + 1) / 2 : nc - 1 - k;
            const i32 np2 = mo.np < nv ? mo.np : nc - nv >= pattern_dense_tail_min ? nv : nc;
            if (predicted_storage(below2, np2, nc) < markowitz_order_gain * amd_storage) {
                ord.swap(mo.order);
                below.swap(below2);
                np = np2;
            }
        }
    }
    std::vector<i32> cols;
    cols.reserve(nc);
    for (const i32 v : ord) cols.push_back(of[v]);
    for (const i32 j : dense_list) cols.push_back(j);
    // The factors may grow to trial_growth_limit times what the order predicts for pivots on the
    // diagonal, column by column (plus the block's entries): beyond that, off-diagonal pivots
    // have undone the order and the Markowitz search takes the block.
    std::vector<i64> limit(nc, 0);
    {
        double predicted = 0.0;
        for (i32 k = 0; k < np; ++k) {
            predicted += 2.0 * below[k] + 1.0;
            limit[k] = static_cast<i64>(std::min(2.0 + double(nz) + trial_growth_limit * predicted, 4.0e18));
        }
    }
    std::vector<i32> step_rows(nc);
    for (i32 k = 0; k < nc; ++k) step_rows[k] = rowof[cols[k]];
    // The ordering's arrays go before the trial, whose factors make the analysis's peak.
    drop_storage(rnode, row_node, rstart, adj, xadj, seen, node, of, colof, rowof, ord, below, dense);
    if (nz >= heap_release_min_entries) release_free_heap();
    if (!trial_block_order(b, block_index, cntl50, icntl50, cols, step_rows, np, rscale, limit, out, need, 0,
                           symmetric, false, sparselu::trial_dense_switch_on()))
        return false;
    row_scale.swap(rscale);
    dense_rows.assign(step_rows.begin() + np, step_rows.end());
    return true;
}

// The kept order of a block that the trial ordered before (columns and their rows by step, np
// sparse columns), factorized again by the trial on the present values: the kept rows are
// recommended, the rows keep the scales of the trial that chose them (row_scale, by local row),
// and the factors may grow to trial_growth_limit times those of the kept order (kept_fill).
// False, with nothing kept, as pattern_block_order. kernel: that of the kept factors
// (block_order::kernel). The frontal kernel is tried first but for a block whose kept factors
// are the left-looking kernel's because the frontal one refused it, so that the same values give
// the same factors bit for bit; where the kept factors are the frontal kernel's and it gives up
// now, a pivot of the order has failed and the reuse fails with it (the left-looking kernel would
// take other rows from there on and cost more than a fresh analysis).
bool reuse_block_order(local_matrix& b, i32 block_index, const float* cntl50, const i32* icntl50,
                       const std::vector<i32>& cols, const std::vector<i32>& step_rows, i32 np, i64 kept_fill,
                       const std::vector<float>& rscale, char kernel, block_order& out, i64& need) {
    const i32 nc = b.nc;
    const i64 nz = b.colstart[nc];
    const i64 most = static_cast<i64>(std::min(2.0 + double(nz) + trial_growth_limit * double(kept_fill), 4.0e18));
    const std::vector<i64> limit(nc, most);
    // The frontal kernel checks the pattern's symmetry itself.
    return trial_block_order(b, block_index, cntl50, icntl50, cols, step_rows, np, rscale, limit, out, need,
                             kept_fill + kept_fill / 4, kernel != 0, kernel == 1);
}

// From how large a room on (in entries) a block's trial takes the whole room its limits allow from
// the start (see ma48mod::trial_start_share): such a room comes as pages no one has touched, which
// cost nothing until the trial writes them and go back in place afterwards, where a trial that runs
// short would have to be made again. A smaller one comes zeroed from the heap, a cost in proportion.
constexpr i64 trial_whole_room_from = i64{1} << 20;

// The trial factorization of a square block in the column order cols, step_rows[k] recommended
// for column k, the first np columns sparse; row_scale and limit as ma50b_trial takes them.
// lfact_hint: the factor storage to start with (0: from the limits). Its factors are kept for
// the factorize driver (lu_factor_cache) and its order returned in out, need the storage of its
// factors; false, with nothing kept, when it leaves a column without pivot or its factors outgrow
// the limits. try_frontal: the frontal kernel is tried first (it checks that the pattern is
// symmetric in this order, and gives the block to ma50b_trial otherwise, unless frontal_only:
// then the trial fails there). dense_switch: the left-looking trial may begin the dense part
// earlier, where the columns show the remaining matrix filled in (out.np then says where). The
// operations of each kernel it runs, to its end or to where it gives up, go to analysis_ops.
bool trial_block_order(local_matrix& b, i32 block_index, const float* cntl50, const i32* icntl50,
                       const std::vector<i32>& cols, const std::vector<i32>& step_rows, i32 np,
                       const std::vector<float>& rscale, const std::vector<i64>& limit, block_order& out, i64& need,
                       i64 lfact_hint, bool try_frontal, bool frontal_only, bool dense_switch) {
    const i32 nc = b.nc;
    const i64 nz = b.colstart[nc];
    // The trial's input: the columns in this order, rows as the block numbers them (from 1),
    // each column's recommended row at its place.
    std::vector<float> aa(static_cast<std::size_t>(nz));
    std::vector<i32> irna(static_cast<std::size_t>(nz)), iptra(nc), ip(nc);
    {
        i64 e = 0;
        for (i32 k = 0; k < nc; ++k) {
            const i32 j = cols[k];
            iptra[k] = static_cast<i32>(e + 1);
            for (i64 p = b.colstart[j]; p < b.colstart[j + 1]; ++p, ++e) {
                aa[e] = b.val[p];
                irna[e] = b.row[p] + 1;
            }
        }
    }
    lent_local_matrix lent(b, cols, aa, irna);
    i64 nd = nc - np;
    const i64 predicted_total = np > 0 ? limit[np - 1] : nz + 2;
    i64 lfact = std::max<i64>(predicted_total + 2 * i64(nc), nz + 2) + 2 * nd * nd + 2 * nd + i64(nc) + 16;
    if (lfact_hint > 0) lfact = std::max<i64>(lfact_hint, std::max<i64>(nz + 2, nc) + 16);
    auto& kept = lu_factor_cache::blocks();
    if (kept.size() <= static_cast<std::size_t>(block_index)) kept.resize(static_cast<std::size_t>(block_index) + 1);
    lu_factor_cache::block& kb = kept[block_index];
    kb.valid = false;
    lu_factor_cache::leave_pool(kb);
    std::vector<float> w(nc);
    std::vector<i32> iw(3 * static_cast<std::size_t>(nc)), iptrl(nc), iptru(nc);
    i32 info[7] = {};
    float rinfo = 0.0f;
    std::string em;
    bool frontal = false;
    i32 np_used = np;  // where the trial's dense part begins
    if (try_frontal && nc >= frontal_order_min && sparselu::frontal_trial_on()) {
        for (i32 k = 0; k < nc; ++k) ip[step_rows[k]] = k + 1;
        try {
            sparselu::frontal_trial ft;
            if (ft.analyse(nc, static_cast<i32>(nz), irna.data(), iptra.data(), ip.data(), np, limit.data())) {
                kb.fact.own().resize(static_cast<std::size_t>(ft.storage()));
                kb.irnf.own().resize(static_cast<std::size_t>(ft.storage()));
                frontal = ft.factorize(aa.data(), irna.data(), iptra.data(), cntl50, icntl50, rscale.data(), ft.storage(),
                                       kb.fact.data(), kb.irnf.data(), iptrl.data(), iptru.data(), ip.data(), info, rinfo);
            }
        } catch (const std::bad_alloc&) {
            frontal = false;
        }
        analysis_ops += rinfo;
        if (!frontal && frontal_only) return false;
    }
    // The whole room (room), which the dense switch weighs against however much the trial has:
    // a small block's trial starts in what it is likely to need and goes on in room when short.
    i64 room = lfact;
    const double share = ma48mod::trial_start_share();
    if (lfact_hint <= 0 && share > 0.0 && np > 0 && room < trial_whole_room_from) {
        // The limits allow trial_growth_limit times the factors the order predicts.
        const double predicted = double(limit[np - 1] - 2 - nz) / trial_growth_limit;
        const double likely = share * predicted + 2.0 * double(nd) * double(nd + 1) + 3.0 * nc + 16.0;
        if (likely < double(room)) lfact = std::max<i64>(static_cast<i64>(likely), std::max<i64>(nz + 2, nc) + 16);
    }
    // A small block's trial runs in the free end of the kept factors' pool, where its factors then
    // stay (lu_factor_cache::pool_room); a large one's in storage of its own, whose untouched pages
    // cost nothing, the pool's spare room given back first.
    bool pooled = !frontal && room < trial_whole_room_from;
    if (!frontal && !pooled) lu_factor_cache::pool_trim();
    float* fact = nullptr;
    i32* irnf = nullptr;
    while (!frontal) {
        if (lfact > std::numeric_limits<i32>::max()) return false;
        if (pooled && !lu_factor_cache::pool_room(lfact, fact, irnf)) pooled = false;
        if (!pooled) {
            try {
                kb.fact.own().resize(static_cast<std::size_t>(lfact));
                kb.irnf.own().resize(static_cast<std::size_t>(lfact));
            } catch (const std::bad_alloc&) {
                decltype(kb.fact)::storage().swap(kb.fact.own());
                decltype(kb.irnf)::storage().swap(kb.irnf.own());
                return false;
            }
            fact = kb.fact.data();
            irnf = kb.irnf.data();
        }
        for (i32 k = 0; k < nc; ++k) ip[step_rows[k]] = k + 1;
        std::fill(irnf, irnf + 2, 0);
        ma50b_trial(nc, nc, static_cast<i32>(nz), aa.data(), irna.data(), iptra.data(), cntl50, icntl50, ip.data(), np,
                    static_cast<i32>(lfact), fact, irnf, iptrl.data(), iptru.data(), w.data(),
                    iw.data(), info, rinfo, rscale.data(), limit.data(), em, ma50b_placed_rows_min,
                    dense_switch ? &np_used : nullptr, room);
        analysis_ops += rinfo;
        if (info[0] != ma50b_status::needs_room) break;
        if (lfact < room) {
            lfact = room;
        } else {
            room *= 2;
            lfact = room;
        }
    }
    lent.restore();
    // A dense part begun early that loses rank: the trial is made again with the dense part where
    // the order put it, so that the rank decisions stay those of the sparse columns.
    if (np_used < np && (info[0] == ma50b_status::ok || info[0] == ma50b_status::rank_deficient) && info[4] != nc)
        return trial_block_order(b, block_index, cntl50, icntl50, cols, step_rows, np, rscale, limit, out, need,
                                 lfact_hint, false, false, false);
    if (info[0] != 0 || info[4] != nc) return false;
    np = np_used;
    nd = nc - np;
    // Rows in the order of their steps: ip holds each row's step (the rows left to the dense
    // part after them, in the order of their numbers).
    out.rows.assign(nc, 0);
    for (i32 i = 0; i < nc; ++i) out.rows[ip[i] - 1] = i;
    out.cols = cols;
    out.np = np;
    out.deferred = 0;
    out.ops = rinfo;
    out.kernel = frontal ? 1 : sparselu::frontal_trial_on() ? 0 : 2;
    // The factors under the new row numbers: the L parts and the dense row list hold rows, the
    // U parts steps.
    if (frontal) irnf = kb.irnf.data();
    const i64 mf = irnf[1];
    for (i32 k = 1; k <= nc; ++k) {
        for (i64 q = i64(iptru[k - 1]) + 1; q <= iptrl[k - 1]; ++q) irnf[q - 1] = ip[irnf[q - 1] - 1];
    }
    for (i64 q = i64(iptrl[nc - 1]) + 1; q <= iptrl[nc - 1] + mf; ++q) irnf[q - 1] = ip[irnf[q - 1] - 1];
    kb.used = i64(iptrl[nc - 1]) + std::max(mf * nd, mf + nd);
    kb.need = info[3];
    need = std::max(kb.used, kb.need);
    out.fill = kb.used;
    if (pooled) {
        // The room beyond the factors is the next small block's.
        lu_factor_cache::keep_in_pool(kb, kb.used);
    } else {
        // The room beyond the factors goes back in place (a large room: pages no one else takes).
        kb.fact.own().resize(static_cast<std::size_t>(kb.used));
        kb.irnf.own().resize(static_cast<std::size_t>(kb.used));
        lu_factor_cache::give_back_spare(kb.fact.own());
        lu_factor_cache::give_back_spare(kb.irnf.own());
    }
    for (i64 e = 0; e < nz; ++e) irna[e] = ip[irna[e] - 1];
    kb.m = kb.n = nc;
    kb.ne = static_cast<i32>(nz);
    kb.np = np;
    std::copy(cntl50, cntl50 + 4, kb.cntl);
    std::copy(icntl50, icntl50 + 7, kb.icntl);
    kb.aa.swap(aa);
    kb.irna.swap(irna);
    kb.iptra.swap(iptra);
    kb.iptrl.swap(iptrl);
    kb.iptru.swap(iptru);
    kb.ip.resize(nc);
    std::iota(kb.ip.begin(), kb.ip.end(), 1);
    std::copy(info, info + 7, kb.info);
    kb.rinfo = rinfo;
    kb.valid = true;
    return true;
}

// The density of the active part from which the Markowitz search leaves the rest of its block to
// the dense kernels. Its blocks are small ones (below pattern_order_min) or those the pattern
// order gave up on; in a small block a quarter full the sparse elimination still fills far less
// than the dense part would store, in the same time.
constexpr double markowitz_dense_density = 0.5;

// Right-looking elimination with a threshold Markowitz search over the columns of least count.
// forced: a kept pivot sequence (rows and columns by step) to check instead of searching; the
// search fails (returns false) when a forced pivot is below the threshold.
// One instance per thread serves every analysis (see workspace()): its arrays and the pool of
// its lists keep their storage from one block and one analysis to the next.
class markowitz {
    // A list of the active part: storage from the analysis pool.
    template <class T>
    using list = std::vector<T, sparselu::pool_allocator<T>>;
    template <class T>
    static void release(list<T>& v) {
        list<T>().swap(v);
    }
    template <class T>
    static void release_all(large_vector<list<T>>& vs) {
        for (auto& v : vs) release(v);
    }

public:
    // The pool is made first so that it outlives the lists drawn from it.
    markowitz() { sparselu::analysis_pool(); }
    markowitz(const markowitz&) = delete;
    markowitz& operator=(const markowitz&) = delete;

    static markowitz& workspace() {
        thread_local markowitz mk;
        return mk;
    }

    // Gives back all storage kept for the next search; the lists go first, then the pool's chunks.
    void release_storage() {
        release_all(col_);
        release_all(cidx_);
        release_all(rowpat_);
        release_all(passing_);
        release(rowp_);
        drop_storage(col_, cidx_, rowpat_, passing_, state_, row_done_, pos_, head_, next_, prev_, linked_count_,
                     deferred_order_, rowlen_, cmax_, probe_, hit_, colmark_, colhit_, apj_, lstart_, lrow_, pivcol_,
                     pivrow_, lval_, origmax_, rowfactor_, cdep_);
        b_ = nullptr;
        sparselu::analysis_pool().release();
    }

    // Sets up the search of block b, dropping all state of the previous one.
    void init(const local_matrix& b, float u, i32 max_search, float eps_col, i32 max_col_dense) {
        b_ = &b;
        u_ = u;
        max_search_ = std::max(max_search, 1);
        const i32 nr = b.nr, nc = b.nc;
        release_all(col_);
        release_all(cidx_);
        release_all(rowpat_);
        release_all(passing_);
        release(rowp_);
        sparselu::analysis_pool().reset();
        deferred_order_.clear();
        lstart_.clear();
        lrow_.clear();
        lval_.clear();
        pivcol_.clear();
        pivrow_.clear();
        deferred_since_ = 0;
        col_.resize(nc);
        cidx_.resize(nc);
        rowpat_.resize(nr);
        state_.assign(nc, candidate);
        row_done_.assign(nr, 0);
        pos_.assign(nr, -1);
        rowlen_.assign(nr, 0);
        // Dense columns go to the tail and take no part in the search.
        for (i32 j : dense_columns(b, eps_col, max_col_dense)) state_[j] = dense_tail;
        // The test of a column left without pivot weighs its entries by their rows' factors
        // (origmax_ and cdep_ both), so that badly scaled rows do not pass for rounding noise.
        {
            const std::vector<float> f = sparselu::rank_row_factors(nr, nc, [&](i64 j, auto&& add) {
                for (i64 p = b.colstart[j]; p < b.colstart[j + 1]; ++p) add(b.row[p], b.val[p]);
            });
            rowfactor_.assign(f.begin(), f.end());
        }
        origmax_.assign(nc, 0.0f);
        lrow_.reserve(static_cast<std::size_t>(b.colstart[nc]));
        lval_.reserve(static_cast<std::size_t>(b.colstart[nc]));
        for (i32 j = 0; j < nc; ++j) {
            if (state_[j] != candidate) continue;
            for (i64 p = b.colstart[j]; p < b.colstart[j + 1]; ++p) {
                origmax_[j] = std::max(origmax_[j], std::fabs(b.val[p]) / rowfactor_[b.row[p]]);
                add_entry(b.row[p], j, b.val[p]);
            }
        }
        head_.assign(nr + 2, -1);
        linked_count_.assign(nc, 0);
        next_.assign(nc, -1);
        prev_.assign(nc, -1);
        colmark_.assign(nc, -1);
        passing_.resize(nc);
        cmax_.assign(nc, -1.0f);
        cdep_.assign(nc, 0.0f);
        colhit_.assign(nc, -1);
        for (i32 j = nc - 1; j >= 0; --j)
            if (state_[j] == candidate) link(j);
    }

    bool run(block_order& out, const std::vector<i32>* forced_rows = nullptr,
             const std::vector<i32>* forced_cols = nullptr) {
        const i32 nr = b_->nr, nc = b_->nc;
        i64 active = 0, candidates = 0;
        for (i32 j = 0; j < nc; ++j)
            if (state_[j] == candidate) {
                active += static_cast<i64>(col_[j].size());
                ++candidates;
            }
        const i64 forced_steps = forced_cols ? static_cast<i64>(forced_cols->size()) : -1;
        i32 step = 0;
        while (candidates > 0 && step < nr) {
            if (forced_cols && step >= forced_steps) break;
            // Leave the rest to the dense kernels once the active part is dense enough.
            const double rem_rows = nr - step;
            if (!forced_cols && rem_rows >= ma48mod::dense_switch_min_rows &&
                double(active) > markowitz_dense_density * rem_rows * double(candidates) &&
                rem_rows * double(nc - step) <= ma48mod::dense_switch_max_entries)
                break;
            i32 p = -1, q = -1;
            float apq = 0.0f;
            if (forced_cols) {
                q = (*forced_cols)[step];
                p = (*forced_rows)[step];
                if (state_[q] != candidate) return false;
                float cmax = 0.0f;
                for (const auto& e : col_[q]) cmax = std::max(cmax, std::fabs(e.v));
                for (const auto& e : col_[q])
                    if (e.r == p) apq = e.v;
                if (!(std::fabs(apq) > 0.0f) || std::fabs(apq) < u_ * cmax) return false;
            } else if (!search(p, q, apq)) {
                break;
            }
            candidates -= 1;
            active -= eliminate(p, q, apq, out);
            out.rows.push_back(p);
            out.cols.push_back(q);
            ++step;
            // Columns left empty by the deferral inside the search count as no longer active.
            candidates -= deferred_since_;
            deferred_since_ = 0;
        }
        out.np = step;
        // The rest: deferred columns, candidates left, then the dense tail.
        for (i32 j : deferred_order_) out.cols.push_back(j);
        for (i32 j = 0; j < nc; ++j)
            if (state_[j] == candidate) out.cols.push_back(j);
        for (i32 j = 0; j < nc; ++j)
            if (state_[j] == dense_tail) out.cols.push_back(j);
        for (i32 i = 0; i < nr; ++i)
            if (!row_done_[i]) out.rows.push_back(i);
        out.deferred = static_cast<i32>(deferred_order_.size());
        if (!deferred_order_.empty()) out.dependent = dependent_of(deferred_order_.front());
        return true;
    }

private:
    // An active entry as its column holds it (rp: its place in the row's list), and as its row
    // holds it (cp: its place in the column's list). Both places are kept current, so that an
    // entry is found and removed without scanning its row or column.
    struct ent {
        i32 r;
        float v;
        i32 rp;
    };
    struct rent {
        i32 c;
        i32 cp;
    };
    enum : char { candidate, done, deferred, dense_tail };

    void link(i32 j) {
        const i32 k = static_cast<i32>(col_[j].size());
        prev_[j] = -1;
        next_[j] = head_[k];
        if (head_[k] >= 0) prev_[head_[k]] = j;
        head_[k] = j;
        linked_count_[j] = k;
    }
    void unlink(i32 j) {
        const i32 k = linked_count_[j];
        if (prev_[j] >= 0)
            next_[prev_[j]] = next_[j];
        else
            head_[k] = next_[j];
        if (next_[j] >= 0) prev_[next_[j]] = prev_[j];
        next_[j] = prev_[j] = -1;
    }

    // Columns of least count first; within the threshold the least Markowitz cost wins, ties
    // to the larger magnitude.
    bool search(i32& p, i32& q, float& apq) {
        i64 best = std::numeric_limits<i64>::max();
        float bestmag = 0.0f;
        i32 budget = max_search_;
        for (i32 k = 1; k <= b_->nr && budget > 0; ++k) {
            i32 j = head_[k];
            while (j >= 0 && budget > 0) {
                const i32 nxt = next_[j];
                if (cmax_[j] < 0.0f) {
                    float m = 0.0f, md = 0.0f;
                    for (const auto& e : col_[j]) {
                        m = std::max(m, std::fabs(e.v));
                        md = std::max(md, std::fabs(e.v) / rowfactor_[e.r]);
                    }
                    cmax_[j] = m;
                    cdep_[j] = md;
                    // The entries that pass the threshold, in column order, until the column changes.
                    const float lim = u_ * m;
                    auto& cj = passing_[j];
                    cj.clear();
                    for (const auto& e : col_[j])
                        if (!(std::fabs(e.v) < lim) && std::fabs(e.v) > 0.0f) cj.push_back({e.r, e.v});
                }
                if (!(cdep_[j] > ma48mod::dependent_column_share * origmax_[j])) {
                    // Nothing left to pivot on: the column depends on the pivotal ones.
                    unlink(j);
                    state_[j] = deferred;
                    deferred_order_.push_back(j);
                    for (const auto& e : col_[j]) remove_from_row(e.r, e.rp);
                    ++deferred_since_;
                    j = nxt;
                    continue;
                }
                for (const auto& e : passing_[j]) {
                    const float mag = std::fabs(e.v);
                    const i64 cost = i64(rowlen_[e.r] - 1) * (k - 1);
                    if (cost < best || (cost == best && mag > bestmag)) {
                        best = cost;
                        bestmag = mag;
                        p = e.r;
                        q = j;
                        apq = e.v;
                    }
                }
                --budget;
                j = nxt;
            }
            if (q >= 0 && best <= i64(k - 1) * (k - 1)) break;
        }
        return q >= 0;
    }

    void add_entry(i32 i, i32 j, float v) {
        auto& cj = col_[j];
        cj.push_back({i, v, static_cast<i32>(rowpat_[i].size())});
        const i32 t = static_cast<i32>(cj.size()) - 1;
        rowpat_[i].push_back({j, t});
        ++rowlen_[i];
        if (!cidx_[j].empty())
            index_insert(j, i, t);
        else if (cj.size() >= index_from)
            index_build(j);
    }

    // Long columns keep an index from row number to place in the column's list: open
    // addressing with linear probing, at most half full; a slot holds (row + 1) << 32 | place,
    // 0 when empty. The update of a step then finds the entries of its multiplier rows without
    // a pass over the column.
    static constexpr std::size_t index_from = 32;
    static std::size_t home_of(i32 r, int shift) {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(r) * 0x9E3779B97F4A7C15ull) >> shift);
    }
    static int shift_of(std::size_t size) { return 64 - std::countr_zero(size); }
    void index_build(i32 j) {
        const auto& cj = col_[j];
        auto& tb = cidx_[j];
        tb.assign(std::bit_ceil(2 * cj.size() + 2), 0);
        const int sh = shift_of(tb.size());
        const std::size_t mask = tb.size() - 1;
        for (std::size_t t = 0; t < cj.size(); ++t) {
            std::size_t h = home_of(cj[t].r, sh);
            while (tb[h] != 0) h = (h + 1) & mask;
            tb[h] = (static_cast<std::uint64_t>(cj[t].r) + 1) << 32 | static_cast<std::uint32_t>(t);
        }
    }
    void index_insert(i32 j, i32 r, i32 t) {
        auto& tb = cidx_[j];
        if (2 * col_[j].size() > tb.size()) {
            index_build(j);
            return;
        }
        const std::size_t mask = tb.size() - 1;
        std::size_t h = home_of(r, shift_of(tb.size()));
        while (tb[h] != 0) h = (h + 1) & mask;
        tb[h] = (static_cast<std::uint64_t>(r) + 1) << 32 | static_cast<std::uint32_t>(t);
    }
    // The slot of row r in column j's index, or -1.
    i64 index_find(i32 j, i32 r) const {
        const auto& tb = cidx_[j];
        return index_probe(tb, r, home_of(r, shift_of(tb.size())));
    }
    static i64 index_probe(const list<std::uint64_t>& tb, i32 r, std::size_t home) {
        const std::size_t mask = tb.size() - 1;
        const std::uint64_t key = static_cast<std::uint64_t>(r) + 1;
        for (std::size_t h = home;; h = (h + 1) & mask) {
            const std::uint64_t x = tb[h];
            if (x == 0) return -1;
            if (x >> 32 == key) return static_cast<i64>(h);
        }
    }
    // Empties slot h, moving back the later entries of its probe run that may take it.
    void index_erase(i32 j, std::size_t h) {
        auto& tb = cidx_[j];
        const std::size_t mask = tb.size() - 1;
        const int sh = shift_of(tb.size());
        std::size_t gap = h;
        for (std::size_t k = (gap + 1) & mask; tb[k] != 0; k = (k + 1) & mask) {
            const std::size_t home = home_of(static_cast<i32>((tb[k] >> 32) - 1), sh);
            const bool stays = gap <= k ? (gap < home && home <= k) : (gap < home || home <= k);
            if (stays) continue;
            tb[gap] = tb[k];
            gap = k;
        }
        tb[gap] = 0;
    }
    // Removes the entry at place s of row i's list: the last one takes its place.
    void remove_from_row(i32 i, i32 s) {
        auto& rp = rowpat_[i];
        if (static_cast<std::size_t>(s) + 1 != rp.size()) {
            rp[s] = rp.back();
            col_[rp[s].c][rp[s].cp].rp = s;
        }
        rp.pop_back();
        --rowlen_[i];
    }
    // Removes the entry at place t of column j's list: the last one takes its place.
    void remove_from_col(i32 j, i32 t) {
        auto& cj = col_[j];
        if (!cidx_[j].empty()) {
            index_erase(j, static_cast<std::size_t>(index_find(j, cj[t].r)));
            if (static_cast<std::size_t>(t) + 1 != cj.size()) {
                auto& slot = cidx_[j][static_cast<std::size_t>(index_find(j, cj.back().r))];
                slot = (slot >> 32) << 32 | static_cast<std::uint32_t>(t);
            }
        }
        if (static_cast<std::size_t>(t) + 1 != cj.size()) {
            cj[t] = cj.back();
            rowpat_[cj[t].r][cj[t].rp].cp = t;
        }
        cj.pop_back();
    }

    // The removals of a step follow chains of scattered loads (a list's header, the entry, the
    // entry that takes its place, that entry's other list). Each removal's chain is fetched link
    // by link for all of them ahead of the removals, which then find their lines at hand. Only
    // loads move ahead: every list a step removes from loses one entry, so the entries that will
    // move are the lists' last ones already now.
    static constexpr std::size_t prefetch_from = 8;
    // A prefetch the compiler keeps: loops of nothing but plain prefetches may be dropped.
    static void fetch(const void* p) {
#if defined(__x86_64__)
        asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
        __builtin_prefetch(p);
#endif
    }
    void prefetch_row_removals(const list<ent>& cq) const {
        if (cq.size() < prefetch_from) return;
        for (const auto& e : cq) fetch(&rowpat_[e.r]);
        for (const auto& e : cq) {
            const auto& rp = rowpat_[e.r];
            fetch(&rp.back());
        }
        for (const auto& e : cq) fetch(&col_[rowpat_[e.r].back().c]);
        for (const auto& e : cq) {
            const rent& last = rowpat_[e.r].back();
            fetch(&col_[last.c][last.cp]);
        }
    }
    // Likewise for the pivot row p leaving its columns (its entry in each column and the index slot
    // of row p, the column's last entry, its slot and its row's list).
    void prefetch_column_removals(i32 p) const {
        if (rowp_.size() < prefetch_from) return;
        for (const auto& re : rowp_) {
            fetch(&col_[re.c]);
            fetch(&cidx_[re.c]);
        }
        for (const auto& re : rowp_) {
            const auto& cj = col_[re.c];
            fetch(&cj[re.cp]);
            fetch(&cj.back());
            const auto& tb = cidx_[re.c];
            if (!tb.empty()) fetch(&tb[home_of(p, shift_of(tb.size()))]);
        }
        for (const auto& re : rowp_) {
            const ent& last = col_[re.c].back();
            fetch(&rowpat_[last.r]);
            const auto& tb = cidx_[re.c];
            if (!tb.empty()) fetch(&tb[home_of(last.r, shift_of(tb.size()))]);
        }
        for (const auto& re : rowp_) {
            const ent& last = col_[re.c].back();
            fetch(&rowpat_[last.r][last.rp]);
        }
    }

    // One elimination step; returns the change of the active entry count (removed minus added).
    // Each column of the pivot row is updated either by scanning it (when the columns are the
    // shorter lists) or through the rows of the multipliers (when those are shorter); both give
    // the same values and the same order of entries in every list.
    // These values serve the choice of pivots only and are not kept as factors: the factorize
    // phase forms each column left-looking, takes its updates in the order of the column's
    // depth-first search (not in pivot order) and its multipliers from the row through the
    // pivot's reciprocal, so its sums round differently. Taking its multipliers here instead
    // would change the values the search compares, and with them the pivots.
    i64 eliminate(i32 p, i32 q, float apq, block_order& out) {
        i64 removed = 0;
        unlink(q);
        state_[q] = done;
        row_done_[p] = 1;
        // Multipliers of the pivot column.
        lstart_.push_back(static_cast<i64>(lrow_.size()));
        pivcol_.push_back(q);
        pivrow_.push_back(p);
        i64 rowcost = 0;
        prefetch_row_removals(col_[q]);
        for (const auto& e : col_[q]) {
            remove_from_row(e.r, e.rp);
            if (e.r == p) continue;
            lrow_.push_back(e.r);
            lval_.push_back(e.v / apq);
            rowcost += static_cast<i64>(rowpat_[e.r].size());
        }
        removed += static_cast<i64>(col_[q].size());
        out.fill += static_cast<i64>(col_[q].size());
        const i64 l0 = lstart_.back(), l1 = static_cast<i64>(lrow_.size());
        // The pivot row leaves every column it touches.
        rowp_.clear();
        rowp_.swap(rowpat_[p]);
        rowlen_[p] = 0;
        apj_.resize(rowp_.size());
        i64 colcost = 0;
        prefetch_column_removals(p);
        for (std::size_t s = 0; s < rowp_.size(); ++s) {
            const i32 j = rowp_[s].c;
            apj_[s] = col_[j][rowp_[s].cp].v;
            cmax_[j] = -1.0f;
            remove_from_col(j, rowp_[s].cp);
        }
        const i64 nmult = static_cast<i64>(lrow_.size()) - lstart_.back();
        for (std::size_t s = 0; s < rowp_.size(); ++s) {
            const i32 j = rowp_[s].c;
            if (apj_[s] != 0.0f) colcost += cidx_[j].empty() ? static_cast<i64>(col_[j].size()) : nmult;
        }
        const i64 npr = static_cast<i64>(rowp_.size());
        removed += npr;
        out.fill += npr;
        if (l1 > l0) {
            if (colcost <= rowcost) {
                // One pass over each column meets the multiplier rows it holds; the rest is fill,
                // added in the order of the multipliers.
                hit_.assign(static_cast<std::size_t>(l1 - l0), -1);
                probe_.resize(static_cast<std::size_t>(l1 - l0));
                for (i64 t = l0; t < l1; ++t) pos_[lrow_[t]] = static_cast<i32>(t - l0);
                for (std::size_t s = 0; s < rowp_.size(); ++s) {
                    const float apj = apj_[s];
                    if (apj == 0.0f) continue;
                    const i32 j = rowp_[s].c;
                    out.ops += 2.0 * double(l1 - l0);
                    if (!cidx_[j].empty()) {
                        // Through the column's index, fill appended in the order of the multipliers.
                        // The slots and then the entries are fetched ahead of their use.
                        const auto& tb = cidx_[j];
                        const int sh = shift_of(tb.size());
                        for (i64 t = l0; t < l1; ++t) {
                            const std::size_t h = home_of(lrow_[t], sh);
                            probe_[t - l0] = static_cast<i64>(h);
                            __builtin_prefetch(&tb[h]);
                        }
                        for (i64 t = l0; t < l1; ++t) {
                            const i64 h = index_probe(tb, lrow_[t], static_cast<std::size_t>(probe_[t - l0]));
                            probe_[t - l0] = h < 0 ? -1 : static_cast<i64>(static_cast<std::uint32_t>(tb[static_cast<std::size_t>(h)]));
                            if (h >= 0) __builtin_prefetch(&col_[j][static_cast<std::size_t>(probe_[t - l0])]);
                        }
                        for (i64 t = l0; t < l1; ++t) {
                            if (probe_[t - l0] >= 0) {
                                col_[j][static_cast<std::size_t>(probe_[t - l0])].v -= lval_[t] * apj;
                            } else {
                                add_entry(lrow_[t], j, -(lval_[t] * apj));
                                removed -= 1;
                            }
                        }
                        continue;
                    }
                    const i32 stamp = static_cast<i32>(s);
                    for (auto& e : col_[j]) {
                        const i32 t = pos_[e.r];
                        if (t < 0) continue;
                        e.v -= lval_[l0 + t] * apj;
                        hit_[t] = stamp;
                    }
                    for (i64 t = l0; t < l1; ++t) {
                        if (hit_[t - l0] == stamp) continue;
                        add_entry(lrow_[t], j, -(lval_[t] * apj));
                        removed -= 1;
                    }
                }
                for (i64 t = l0; t < l1; ++t) pos_[lrow_[t]] = -1;
            } else {
                for (std::size_t s = 0; s < rowp_.size(); ++s)
                    if (apj_[s] != 0.0f) {
                        colmark_[rowp_[s].c] = static_cast<i32>(s);
                        out.ops += 2.0 * double(l1 - l0);
                    }
                for (i64 t = l0; t < l1; ++t) {
                    const i32 i = lrow_[t];
                    const float l = lval_[t];
                    for (const auto& re : rowpat_[i]) {
                        const i32 s = colmark_[re.c];
                        if (s < 0) continue;
                        col_[re.c][re.cp].v -= l * apj_[s];
                        colhit_[re.c] = t;
                    }
                    for (std::size_t s = 0; s < rowp_.size(); ++s) {
                        const i32 j = rowp_[s].c;
                        if (apj_[s] == 0.0f || colhit_[j] == t) continue;
                        add_entry(i, j, -(l * apj_[s]));
                        removed -= 1;
                    }
                }
                for (const auto& re : rowp_) colmark_[re.c] = -1;
            }
        }
        // Columns move to the lists of their new counts in the order of the pivot row.
        for (const auto& re : rowp_)
            if (state_[re.c] == candidate) {
                unlink(re.c);
                link(re.c);
            }
        col_[q].clear();
        col_[q].shrink_to_fit();
        cidx_[q].clear();
        cidx_[q].shrink_to_fit();
        passing_[q].clear();
        passing_[q].shrink_to_fit();
        return removed;
    }

    // The first deferred column and the pivotal columns of its U-solve (replaying the
    // multipliers on its original values).
    std::vector<i32> dependent_of(i32 c) {
        std::vector<double> x(b_->nr, 0.0);
        for (i64 p = b_->colstart[c]; p < b_->colstart[c + 1]; ++p) x[b_->row[p]] += b_->val[p];
        std::vector<i32> dep{c};
        for (std::size_t s = 0; s < pivcol_.size(); ++s) {
            const double us = x[pivrow_[s]];
            if (us == 0.0) continue;
            dep.push_back(pivcol_[s]);
            const i64 l1 = s + 1 < lstart_.size() ? lstart_[s + 1] : static_cast<i64>(lrow_.size());
            for (i64 t = lstart_[s]; t < l1; ++t) x[lrow_[t]] -= double(lval_[t]) * us;
        }
        return prune_dependent(dep);
    }

    // The U-solve can name columns whose share of the combination cancels out; a least-squares
    // fit of the column by the others (small sets only) keeps those that really take part.
    std::vector<i32> prune_dependent(const std::vector<i32>& dep) const {
        const i32 k = static_cast<i32>(dep.size()) - 1;
        if (k < 1 || k > 200) return dep;
        std::vector<i32> rows;
        std::vector<i32> where(b_->nr, -1);
        for (i32 j : dep)
            for (i64 p = b_->colstart[j]; p < b_->colstart[j + 1]; ++p)
                if (where[b_->row[p]] < 0) {
                    where[b_->row[p]] = static_cast<i32>(rows.size());
                    rows.push_back(b_->row[p]);
                }
        const i32 mr = static_cast<i32>(rows.size());
        if (mr < k) return dep;
        std::vector<double> bm(static_cast<std::size_t>(mr) * k, 0.0), rhs(mr, 0.0);
        for (i32 t = 0; t <= k; ++t) {
            const i32 j = dep[t];
            for (i64 p = b_->colstart[j]; p < b_->colstart[j + 1]; ++p) {
                if (t == 0)
                    rhs[where[b_->row[p]]] += b_->val[p];
                else
                    bm[where[b_->row[p]] + static_cast<std::size_t>(t - 1) * mr] += b_->val[p];
            }
        }
        int info = 0, one = 1, lwork = -1, mm = mr, nn = k;
        double wq = 0;
        sparselu::blas_single_thread();
        dgels_("N", &mm, &nn, &one, bm.data(), &mm, rhs.data(), &mm, &wq, &lwork, &info, 1);
        lwork = std::max(1, static_cast<int>(wq));
        std::vector<double> work(lwork);
        dgels_("N", &mm, &nn, &one, bm.data(), &mm, rhs.data(), &mm, work.data(), &lwork, &info, 1);
        if (info != 0) return dep;
        double ymax = 0.0;
        for (i32 t = 0; t < k; ++t) ymax = std::max(ymax, std::fabs(rhs[t]));
        std::vector<i32> kept{dep[0]};
        for (i32 t = 0; t < k; ++t)
            if (std::fabs(rhs[t]) > 1e-5 * ymax) kept.push_back(dep[t + 1]);
        return kept;
    }

    const local_matrix* b_ = nullptr;
    float u_ = 0.0f;
    i32 max_search_ = 1;
    large_vector<list<ent>> col_;
    large_vector<list<rent>> rowpat_;
    large_vector<list<std::uint64_t>> cidx_;  // index of a long column (see index_build)
    large_vector<char> state_, row_done_;
    large_vector<i32> pos_, head_, next_, prev_, linked_count_, deferred_order_;
    struct passing {
        i32 r;
        float v;
    };
    large_vector<list<passing>> passing_;  // per column the entries that pass the threshold
    large_vector<i32> rowlen_;   // active entries of every row
    large_vector<float> cmax_;   // largest magnitude of every column, -1 when to be found again
    large_vector<i64> probe_;    // per multiplier: its home slot, then its place in the column (-1 none)
    large_vector<i32> hit_;      // the pivot-row place of the column that last met a multiplier row
    large_vector<i32> colmark_;  // place of a column in the pivot row, -1 elsewhere
    large_vector<i64> colhit_;   // the last multiplier (by its place) whose row met the column
    list<rent> rowp_;                    // the pivot row of the step
    large_vector<float> apj_;            // its values
    i32 deferred_since_ = 0;
    large_vector<i64> lstart_;
    large_vector<i32> lrow_, pivcol_, pivrow_;
    large_vector<float> lval_, origmax_;
    large_vector<float> rowfactor_;  // the rows' factors of the test of a column without pivot
    large_vector<float> cdep_;       // largest magnitude of every column over its rows' factors
};

}  // namespace

namespace ma48mod {

double last_analysis_ops() { return analysis_ops; }

void release_analysis_storage() {
    markowitz::workspace().release_storage();
    lu_factor_cache::release();
    analysis_arrays::get() = analysis_arrays{};
    mc21_methods::release_storage();
}

void ma48a_clean(i32 m, i32 n, i32 ne, i32 job, i32 la, float* a, i32* irn, i32* jcn, i32* keep_, const float* cntl_,
                 const i32* icntl_, i32* info_, float& rinfo, std::vector<i32>& lindepj) {
    using sparselu::view1;
    view1<i32> info(info_, lu_arrays::ninfo);
    view1<const float> cntl(cntl_, lu_arrays::ncntl);
    view1<const i32> icntl(icntl_, lu_arrays::nicntl);
    for (i32 k = 1; k <= lu_arrays::ninfo; ++k) info(k) = 0;
    rinfo = 0.0f;
    analysis_ops = 0.0;
    lindepj.clear();
    lu_factor_cache::invalidate();
    // 1. Arguments.
    if (job < 1 || job > 3) {
        info(1) = -6;
        return;
    }
    if (m < 1 || n < 1) {
        info(1) = -1;
        return;
    }
    if (ne < 1) {
        info(1) = -2;
        return;
    }
    if (i64(la) < 2 * i64(ne)) {
        info(1) = -3;
        info(3) = static_cast<i32>(std::min<i64>(2 * i64(ne), std::numeric_limits<i32>::max()));
        return;
    }
    // The entries of each column are counted on the way (the column starts of step 2).
    auto& ws = analysis_arrays::get();
    auto& cstart = ws.cstart;
    cstart.assign(n + 1, 0);
    for (i64 k = 0; k < ne; ++k)
        if (irn[k] < 1 || irn[k] > m || jcn[k] < 1 || jcn[k] > n) {
            info(1) = -5;
            info(12) += 1;
        } else {
            ++cstart[jcn[k]];
        }
    if (info(1) == -5) return;
    // Whether the entries come in strict order by rows (then columns) or by columns (then rows),
    // looked at in runs until neither holds: such entries hold no duplicates.
    bool by_rows = true, by_columns = true;
    {
        constexpr i64 run = 4096;
        i32 rows_rise = 1, columns_rise = 1;
        for (i64 k0 = 1; k0 < ne && (rows_rise | columns_rise); k0 += run) {
            const i64 k1 = std::min<i64>(ne, k0 + run);
#pragma omp simd reduction(& : rows_rise, columns_rise)
            for (i64 k = k0; k < k1; ++k) {
                const i32 r = irn[k], c = jcn[k], r0 = irn[k - 1], c0 = jcn[k - 1];
                rows_rise &= (r > r0) | ((r == r0) & (c > c0));
                columns_rise &= (c > c0) | ((c == c0) & (r > r0));
            }
        }
        by_rows = rows_rise != 0;
        by_columns = columns_rise != 0;
    }
    view1<i32> keep(keep_, keep_length(m, n));
    // A(NE+1..2NE) is work space, which the factorize driver writes before it reads: on a large
    // matrix its pages go back while the analysis runs (its trials' factors make its peak).
    if (ne >= storage_given_back_from()) lu_factor_cache::give_back(a + ne, std::min<i64>(ne, i64(la) - ne));
    // The pattern as given, for the reuse of its order by a later analysis (step 4) and to be kept
    // with it (step 8); JCN is rewritten from step 4 on.
    const m_ma50flo::pattern_print print = m_ma50flo::print_of_pattern(ne, irn, jcn);
    float u = cntl(2);
    if (std::isnan(u)) u = 1.0f;
    u = std::clamp(u, 0.0f, 1.0f);

    // 2. Unique entries by columns, duplicates summed. Once the entries are in column order JCN
    // is read no more before the map: from there it holds each entry's unique entry (its place
    // among the unique entries, from 0), which the map then overwrites (and which the return of a
    // structurally singular matrix turns back into columns).
    for (i32 j = 1; j <= n; ++j) cstart[j] += cstart[j - 1];
    // Entries without duplicates go straight to their places, in their columns in the order given
    // (that of the sum below); the others are first put in order by columns.
    const bool unique = by_rows || by_columns;
    // Entries in order by rows are also the row-wise pattern of step 3, each row's columns rising:
    // its column numbers are written on the way.
    const bool rows_given = by_rows && m == n;
    auto& order = ws.order;
    if (!unique) {
        order.resize(ne);  // every entry's place is set below
        auto& fillp = ws.fillp;
        fillp.assign(cstart.begin(), cstart.end() - 1);
        for (i64 k = 0; k < ne; ++k) order[fillp[jcn[k] - 1]++] = static_cast<i32>(k);
    }
    i32* const uid = jcn;
    auto& urow = ws.urow;
    auto& uval = ws.uval;
    urow.resize(ne);
    uval.resize(ne);
    auto& ustart = ws.ustart;
    ustart.resize(n + 1);
    i64 nu = 0;
    // The unique entries of each row are counted on the way (the row-wise pattern of step 3), and
    // those on the diagonal (the transversal of step 3 when there are n of them).
    i64 diagonal_entries = 0;
    auto& rstart = ws.rstart;
    rstart.assign(m + 2, 0);
    if (unique) {
        auto& fillp = ws.fillp;
        fillp.assign(cstart.begin(), cstart.end() - 1);
        i64* const fl = fillp.data();
        i32* const ur = urow.data();
        float* const uv = uval.data();
        i32* const rs1 = rstart.data() + 1;
        if (rows_given) ws.rcol.resize(ne);
        i32* const rows_col = rows_given ? ws.rcol.data() : nullptr;
        for (i64 k = 0; k < ne; ++k) {
            const i32 r = irn[k], c = jcn[k];
            if (rows_col) rows_col[k] = c;
            const i64 at = fl[c - 1]++;
            uid[k] = static_cast<i32>(at);
            diagonal_entries += r == c;
            ++rs1[r];
            ur[at] = r;
            uv[at] = a[k];
        }
        std::copy(cstart.begin(), cstart.end(), ustart.begin());
        nu = ne;
    } else {
        auto& seen = ws.seen;
        seen.assign(m + 1, -1);
        i32* const ur = urow.data();
        float* const uv = uval.data();
        for (i32 j = 0; j < n; ++j) {
            const i64 first = nu;
            ustart[j] = first;
            for (i64 t = cstart[j]; t < cstart[j + 1]; ++t) {
                const i32 k = order[t];
                const i32 r = irn[k];
                const i32 at = seen[r];
                if (at >= first) {
                    uid[k] = at;
                    uv[at] += a[k];
                    continue;
                }
                seen[r] = static_cast<i32>(nu);
                uid[k] = static_cast<i32>(nu);
                diagonal_entries += r == j + 1;
                ++rstart[r + 1];
                ur[nu] = r;
                uv[nu] = a[k];
                ++nu;
            }
        }
        ustart[n] = nu;
    }
    urow.resize(nu);
    uval.resize(nu);
    info(11) = static_cast<i32>(ne - nu);
    // The columns' starts and the rows' last entries are done with (the order goes in step 3).
    drop_storage(ws.fillp, ws.seen, ws.cstart);

    // 3. Row and column positions (old -> new), and the blocks: start, order, triangular.
    // Each written whole below from 1 (the structurally singular return reads none of them).
    auto &rowpos = ws.rowpos, &colpos = ws.colpos, &rowold = ws.rowold, &colold = ws.colold;
    rowpos.resize(m + 1);
    colpos.resize(n + 1);
    rowold.resize(m + 1);
    colold.resize(n + 1);
    rowpos[0] = colpos[0] = rowold[0] = colold[0] = 0;
    struct blk {
        i32 start, order;
        bool triangular;
    };
    std::vector<blk> blocks;
    if (m == n) {
        // Row-wise pattern for the transversal.
        auto& rcol = ws.rcol;
        if (!rows_given) {
            // In the storage of the entries' order by columns, done with (and no shorter).
            rcol.swap(ws.order);
            rcol.resize(nu);
        }
        for (i32 i = 1; i <= m + 1; ++i) rstart[i] += rstart[i - 1];
        if (!rows_given) {
            auto& fp = ws.fp;
            fp.assign(rstart.begin(), rstart.end());
            for (i32 j = 1; j <= n; ++j)
                for (i64 t = ustart[j - 1]; t < ustart[j]; ++t) rcol[fp[urow[t]]++] = j;
        }
        auto& iperm = ws.iperm;
        iperm.assign(n, 0);
        i32 numnz = 0;
        {
            auto &ip = ws.ip, &lenr = ws.lenr;
            ip.resize(m);  // both written whole
            lenr.resize(m);
            for (i32 i = 1; i <= m; ++i) {
                ip[i - 1] = rstart[i] + 1;
                lenr[i - 1] = rstart[i + 1] - rstart[i];
            }
            // With the diagonal entries counted above, a full diagonal is the transversal
            // without a scan of the rows or the search.
            mc21_methods::mc21a_interface(n, rcol.data(), static_cast<i32>(nu), ip.data(), lenr.data(), iperm.data(),
                                          numnz, diagonal_entries);
        }
        info(10) = numnz;
        if (numnz < n) {
            // Structurally singular: the unmatched rows and columns, and the columns reached by
            // alternating paths from the first unmatched column.
            info(1) = -4;
            std::vector<char> rowmatched(m + 1, 0);
            std::vector<i32> matchcol(m + 1, 0);
            for (i32 c = 1; c <= n; ++c)
                if (iperm[c - 1] > 0) {
                    rowmatched[iperm[c - 1]] = 1;
                    matchcol[iperm[c - 1]] = c;
                }
            i32 nprob = 0;
            for (i32 i = 1; i <= m; ++i)
                if (!rowmatched[i]) keep(++nprob) = i;
            nprob = 0;
            i32 first_free = 0;
            for (i32 c = 1; c <= n; ++c)
                if (iperm[c - 1] == 0) {
                    keep(i64(m) + ++nprob) = c;
                    if (!first_free) first_free = c;
                }
            std::vector<char> reached(n + 1, 0);
            std::vector<i32> queue{first_free};
            reached[first_free] = 1;
            for (std::size_t h = 0; h < queue.size(); ++h) {
                const i32 c = queue[h];
                for (i64 t = ustart[c - 1]; t < ustart[c]; ++t) {
                    const i32 c2 = matchcol[urow[t]];
                    if (c2 > 0 && !reached[c2]) {
                        reached[c2] = 1;
                        queue.push_back(c2);
                    }
                }
            }
            for (i32 c = 1; c <= n; ++c)
                if (reached[c]) lindepj.push_back(c);
            // JCN as it was given: the column of each entry's unique entry.
            for (i64 k = 0; k < ne; ++k)
                jcn[k] = static_cast<i32>(std::upper_bound(ustart.begin(), ustart.begin() + n + 1, i64(jcn[k])) -
                                          ustart.begin());
            return;
        }
        // Block triangular form of the row-permuted matrix: row c of it is row iperm(c).
        // Its rows are those of the row-wise pattern, taken in place in that order.
        auto &bstart = ws.bstart, &blen = ws.blen;
        bstart.resize(n + 1);
        blen.resize(n);
        for (i32 c = 1; c <= n; ++c) {
            const i32 r = iperm[c - 1];
            bstart[c - 1] = rstart[r] + 1;
            blen[c - 1] = rstart[r + 1] - rstart[r];
        }
        auto &ior = ws.ior, &ib = ws.ib, &iw = ws.iw;
        // The block form's order and starts, and its work space: each written before it is read.
        ior.resize(n);
        ib.resize(n);
        iw.resize(3 * static_cast<std::size_t>(n));
        i32 num = 0;
        mc13d(n, rcol.data(), static_cast<i32>(nu), bstart.data(), blen.data(), ior.data(), ib.data(), num, iw.data());
        for (i32 k = 1; k <= n; ++k) {
            const i32 c = ior[k - 1];
            colold[k] = c;
            colpos[c] = k;
            rowold[k] = iperm[c - 1];
            rowpos[iperm[c - 1]] = k;
        }
        // Runs of 1 x 1 blocks make one triangular block; small blocks join the next.
        for (i32 b = 0; b < num; ++b) {
            const i32 st = ib[b], len = (b + 1 < num ? ib[b + 1] : n + 1) - st;
            if (len == 1 && !blocks.empty() && blocks.back().triangular) {
                blocks.back().order += 1;
            } else {
                blocks.push_back({st, len, len == 1});
            }
        }
        const i32 minorder = icntl(6);
        std::vector<blk> merged;
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            blk cur = blocks[b];
            if (!merged.empty() && merged.back().order < minorder && !merged.back().triangular) {
                merged.back().order += cur.order;
                merged.back().triangular = false;
                continue;
            }
            merged.push_back(cur);
        }
        if (merged.size() > 1 && merged.back().order < minorder && !merged.back().triangular) {
            const i32 add = merged.back().order;
            merged.pop_back();
            merged.back().order += add;
            merged.back().triangular = false;
        }
        blocks.swap(merged);
    } else {
        for (i32 i = 1; i <= m; ++i) rowpos[i] = rowold[i] = i;
        for (i32 j = 1; j <= n; ++j) colpos[j] = colold[j] = j;
        blocks.push_back({1, n, false});
    }
    const bool single = blocks.size() == 1;
    // The transversal's and the block form's work arrays are done with: they go before the
    // blocks are ordered, whose storage (and the trial's factors) makes the analysis's peak.
    drop_storage(ws.order, ws.fillp, ws.rstart, ws.rcol, ws.fp, ws.ip, ws.lenr, ws.iperm, ws.bstart, ws.blen,
                 ws.ior, ws.ib, ws.iw);
    mc21_methods::release_storage();

    // 4. Reuse of the kept order, when allowed and the pattern is the same.
    bool reuse = false;
    if (m_ma50flo::attempt_reuse && m_ma50flo::kept_valid && m_ma50flo::kept_m == m && m_ma50flo::kept_n == n &&
        m_ma50flo::kept_ne == ne) {
        // The print of the row and column of every entry, in input order.
        reuse = m_ma50flo::kept_print == print;
    }

    // 5. Per block: the pivot order on the values.
    i64 rank = 0, factor_need = 0;
    i32 first_dependent_block = -1;
    std::vector<i32> dependent_global;
    bool reuse_failed = false;
    const float reuse_u = m_ma50flo::lu_reuse_u < 0.0f ? u : std::clamp(m_ma50flo::lu_reuse_u, 0.0f, 1.0f);
    std::vector<i32> np_of(blocks.size(), -1);
    // Each block's new order goes into rowpos and colold once the block is ordered: a later
    // block reads the positions of its own rows and columns only, which stay as they were.
    std::vector<i32> block_cols;
    std::vector<i64> blockfill(blocks.size(), 0);
    // The row at each place of the kept order, for the blocks that reuse it.
    auto& kept_row_at = ws.kept_row_at;
    if (reuse) {
        kept_row_at.assign(static_cast<std::size_t>(std::max(m, n)) + 1, 0);
        for (i32 i = 1; i <= m; ++i) {
            const i32 place = m_ma50flo::kept_keep[i - 1];
            if (place >= 1 && place <= m) kept_row_at[place] = i;
        }
    }
    // The storage of the factors of each block the trial ordered, -1 for the others.
    std::vector<i64> trial_fill_of(blocks.size(), -1);
    std::vector<std::vector<float>> trial_scale_of(blocks.size());
    std::vector<std::vector<i32>> trial_dense_rows_of(blocks.size());
    std::vector<char> trial_kernel_of(blocks.size(), 0);
    std::vector<std::vector<float>> trial_pivot_share_of(blocks.size());
    // The diagonal value at every place of a triangular block, taken first, so that the values by
    // unique entry can go before the last other block is ordered; and that block.
    std::vector<float> diagonal_at(static_cast<std::size_t>(n) + 1, 0.0f);
    i64 last_square = -1;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const blk& bl = blocks[b];
        if (!bl.triangular) {
            last_square = static_cast<i64>(b);
            continue;
        }
        for (i32 k = bl.start; k < bl.start + bl.order; ++k) {
            const i32 c = colold[k];
            for (i64 t = ustart[c - 1]; t < ustart[c]; ++t)
                if (rowpos[urow[t]] == k) {
                    diagonal_at[k] = uval[t];  // the entries are unique: the only one on the diagonal
                    break;
                }
        }
    }
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const blk& bl = blocks[b];
        if (bl.triangular) {
            // A 1 x 1 run: a zero diagonal value is a singularity.
            for (i32 k = bl.start; k < bl.start + bl.order; ++k) {
                const i32 c = colold[k];
                const float d = diagonal_at[k];
                if (d != 0.0f) {
                    ++rank;
                } else if (first_dependent_block < 0) {
                    first_dependent_block = static_cast<i32>(b);
                    dependent_global = {c};
                }
            }
            continue;
        }
        // The block in local numbers.
        const i32 nc = bl.order, nr = single ? m : bl.order;
        local_matrix& lm = ws.lm;
        lm.nr = nr;
        lm.nc = nc;
        lm.colstart.resize(nc + 1);
        lm.colstart[0] = 0;
        {
            i64 most = 0;
            for (i32 jl = 0; jl < nc; ++jl) most += ustart[colold[bl.start + jl]] - ustart[colold[bl.start + jl] - 1];
            lm.row.resize(most);
            lm.val.resize(most);
        }
        {
            i32* const lrow = lm.row.data();
            float* const lval = lm.val.data();
            const i32 lo = bl.start;
            i64 e = 0;
            for (i32 jl = 0; jl < nc; ++jl) {
                const i32 c = colold[lo + jl];
                for (i64 t = ustart[c - 1]; t < ustart[c]; ++t) {
                    const i32 rl = rowpos[urow[t]] - lo;
                    if (rl < 0 || rl >= nr) continue;
                    lrow[e] = rl;
                    lval[e] = uval[t];
                    ++e;
                }
                lm.colstart[jl + 1] = e;
            }
            lm.row.resize(e);
            lm.val.resize(e);
        }
        // The last such block's values are in its local matrix: those by unique entry go before
        // its order is found (the trial's factors make the analysis's peak).
        if (static_cast<i64>(b) == last_square) {
            drop_storage(ws.uval);
            // So do, on a large matrix, the rows by unique entry, found again from IRN and JCN
            // (the unique entry of every input) when the entries go into block order.
            if (ne >= storage_given_back_from()) drop_storage(ws.urow);
        }
        block_order bo;
        bool found = false;
        i64 exact_need = -1;
        if (reuse) {
            // The kept sequence of this block, in local numbers.
            std::vector<i32> frows, fcols;
            const auto& kk = m_ma50flo::kept_keep;
            const i32 knp = kk[keep_offsets(m, n, static_cast<i32>(blocks.size())).mblock + 3 * (b + 1) - 1];
            // The local row at each local place of the kept order (-1 where none is).
            std::vector<i32> kept_local_row(nr, -1);
            for (i32 t = 0; t < nr; ++t) {
                const i32 i = kept_row_at[bl.start + t];
                const i32 local = i > 0 ? rowpos[i] - bl.start : -1;
                if (local >= 0 && local < nr) kept_local_row[t] = local;
            }
            const auto& trial_fill = m_ma50flo::kept_trial_fill;
            const i64 kept_fill = b < trial_fill.size() ? trial_fill[b] : -1;
            const auto& kept_scale = m_ma50flo::kept_row_scale;
            if (kept_fill >= 0 && m == n && knp >= 0 && knp <= nc && b < kept_scale.size() &&
                static_cast<i64>(kept_scale[b].size()) == nc) {
                // Ordered by the trial before: the whole kept sequence is factorized again by it,
                // the dense columns recommended the rows that trial recommended them.
                const auto& kept_dense = m_ma50flo::kept_dense_rows;
                const bool dense_kept = b < kept_dense.size() && static_cast<i64>(kept_dense[b].size()) == nc - knp;
                for (i32 s2 = 0; s2 < nc; ++s2) {
                    fcols.push_back(colpos[kk[i64(m) + bl.start + s2 - 1]] - bl.start);
                    frows.push_back(s2 >= knp && dense_kept ? kept_dense[b][static_cast<std::size_t>(s2 - knp)]
                                                            : kept_local_row[s2]);
                }
                const char kernel = b < m_ma50flo::kept_kernel.size() ? m_ma50flo::kept_kernel[b] : 2;
                const ma50_block_controls controls50(cntl_, icntl_);
                float reuse_cntl[4] = {controls50.cntl[0], reuse_u, controls50.cntl[2], controls50.cntl[3]};
                found = sequence_is_permutation(fcols, nc) && sequence_is_permutation(frows, nc);
                // The kept pivots' entries on the present values, before any trial: one fallen
                // far below its share before ends the reuse at once.
                const auto& kept_share = m_ma50flo::kept_pivot_share;
                if (found && b < kept_share.size() && static_cast<i64>(kept_share[b].size()) == knp) {
                    const std::vector<float> now = pivot_shares(lm, frows, fcols, knp, kept_scale[b]);
                    for (i32 k = 0; k < knp && found; ++k) found = !(now[k] < kept_pivot_drop * kept_share[b][k]);
                }
                found = found && reuse_block_order(lm, static_cast<i32>(b), reuse_cntl, controls50.icntl, fcols, frows,
                                                   knp, kept_fill, kept_scale[b], kernel, bo, exact_need);
                if (found) {
                    trial_scale_of[b] = kept_scale[b];
                    trial_dense_rows_of[b].assign(frows.begin() + knp, frows.end());
                    trial_kernel_of[b] = bo.kernel;
                }
            } else {
                for (i32 s2 = 0; s2 < std::min(std::max(knp, 0), nr); ++s2) {
                    const i32 oldc = kk[i64(m) + bl.start + s2 - 1];
                    fcols.push_back(colpos[oldc] - bl.start);
                    frows.push_back(kept_local_row[s2]);
                }
                markowitz& mk = markowitz::workspace();
                mk.init(lm, reuse_u, m_ma50flo::lu_max_search, m_ma50flo::lu_eps_col, m_ma50flo::lu_max_col_dense);
                found = mk.run(bo, &frows, &fcols);
                if (!found) analysis_ops += bo.ops;
            }
            if (!found) {
                reuse_failed = true;
                bo = block_order{};
                exact_need = -1;
            }
        }
        if (!found && m == n && nc >= pattern_order_min) {
            const ma50_block_controls controls50(cntl_, icntl_);
            found = pattern_block_order(lm, static_cast<i32>(b), controls50.cntl, controls50.icntl,
                                        m_ma50flo::lu_eps_col, m_ma50flo::lu_max_col_dense, bo, exact_need,
                                        trial_scale_of[b], trial_dense_rows_of[b]);
            if (found) trial_kernel_of[b] = bo.kernel;
            if (!found) bo = block_order{};
        }
        if (!found) {
            markowitz& mk = markowitz::workspace();
            mk.init(lm, u, m_ma50flo::lu_max_search, m_ma50flo::lu_eps_col, m_ma50flo::lu_max_col_dense);
            mk.run(bo);
        }
        if (exact_need < 0) analysis_ops += bo.ops;
        rinfo += static_cast<float>(bo.ops);
        if (exact_need >= 0 && static_cast<i32>(trial_scale_of[b].size()) == nc)
            trial_pivot_share_of[b] = pivot_shares(lm, bo.rows, bo.cols, bo.np, trial_scale_of[b]);
        np_of[b] = bo.np;
        const i64 mf = nr - bo.np, nf = nc - bo.np;
        rank += std::min<i64>(nr, nc) - bo.deferred;
        if (bo.deferred > 0 && first_dependent_block < 0) {
            first_dependent_block = static_cast<i32>(b);
            for (i32 jl : bo.dependent) dependent_global.push_back(colold[bl.start + jl]);
        }
        blockfill[b] = exact_need >= 0 ? exact_need : bo.fill + std::max(mf * nf, mf + nf) + 2 + nr;
        trial_fill_of[b] = exact_need;
        factor_need += blockfill[b];
        for (i32 t = 0; t < nr; ++t) rowpos[rowold[bl.start + bo.rows[t]]] = bl.start + t;
        block_cols.resize(nc);
        for (i32 t = 0; t < nc; ++t) block_cols[t] = colold[bl.start + bo.cols[t]];
        std::copy(block_cols.begin(), block_cols.end(), colold.begin() + bl.start);
    }
    // A full-rank analysis keeps its order, with the print of its pattern taken on entry.
    const bool keeps_order = rank >= std::min(m, n);
    // The values by unique entry are done with (where no block took them before); the map's
    // places take their storage. So is the last block's local matrix, which would otherwise stand
    // beside the trial's kept factors while the map is made.
    drop_storage(ws.uval, ws.lm.row, ws.lm.val, ws.lm.colstart);
    for (i32 k = 1; k <= n; ++k) colpos[colold[k]] = k;

    // 6. KEEP, the entries in block order and the map.
    if (static_cast<i64>(urow.size()) != nu) {
        urow.resize(nu);
        for (i64 k = 0; k < ne; ++k) urow[jcn[k]] = irn[k];
    }
    const i32 nb = static_cast<i32>(blocks.size());
    const keep_offsets ko(m, n, nb);
    for (i32 i = 1; i <= m; ++i) keep(i) = rowpos[i];
    for (i32 k = 1; k <= n; ++k) keep(i64(m) + k) = colold[k];
    auto& blockof_pos = ws.blockof_pos;
    blockof_pos.assign(std::max(m, n) + 1, nb - 1);
    for (i32 b = 0; b < nb; ++b)
        for (i32 k = blocks[b].start; k < blocks[b].start + blocks[b].order && k <= std::max(m, n); ++k)
            blockof_pos[k] = b;
    if (single)
        for (i32 k = 1; k <= m; ++k) blockof_pos[k] = 0;
    // One pass over the entries: those inside their column's block go to IRN in order (the
    // diagonal first in a triangular block), the others to its end in reverse, turned round
    // once the count inside blocks is known. Each entry's row in urow, once read, gives way to its
    // place: in IRN for an entry inside a block, -(j + 1) for the j-th entry outside (its place is
    // fixed with JCN below). No second array of the unique entries stands beside urow.
    i64 p = 0, outside = 0;
    for (i32 k = 1; k <= n; ++k) {
        const i32 c = colold[k];
        keep(ko.iptrd + k) = static_cast<i32>(p + 1);
        keep(ko.iptro + k) = static_cast<i32>(outside);
        const blk& bl = blocks[blockof_pos[k]];
        // Rows of the block of column k (every row when there is one block).
        const i32 lo = single ? 1 : bl.start, hi = single ? m : bl.start + bl.order - 1;
        const i64 first = p;
        // A triangular block's column has its diagonal (the transversal's entry): it goes first.
        if (bl.triangular) ++p;  // the diagonal's place
        bool diagonal = false;
        for (i64 t = ustart[c - 1]; t < ustart[c]; ++t) {
            const i32 r = rowpos[urow[t]];
            if (r < lo || r > hi) {
                irn[nu - 1 - outside] = r;
                urow[t] = static_cast<i32>(-(++outside));
            } else if (bl.triangular && r == k && !diagonal) {
                diagonal = true;
                urow[t] = static_cast<i32>(first + 1);
                irn[first] = k;
            } else {
                urow[t] = static_cast<i32>(++p);
                irn[p - 1] = r;
            }
        }
    }
    keep(ko.iptrd + n + 1) = static_cast<i32>(p + 1);
    const i64 inside = p;
    std::reverse(irn + inside, irn + nu);
    for (i32 k = 1; k <= n; ++k) keep(ko.iptro + k) += static_cast<i32>(inside + 1);
    p = nu;
    keep(ko.kblock) = static_cast<i32>(p + 1);  // also IPTRO(n + 1)
    for (i32 b = 1; b <= nb; ++b) {
        keep(ko.nblock + 3 * b) = blocks[b - 1].order;
        keep(ko.mblock + 3 * b) = blocks[b - 1].triangular ? -1 : np_of[b - 1];
        keep(ko.kblock + 3 * b) = 0;
        keep(ko.lblock + b) = 0;
    }
    keep(ko.kblock + 3) = nb;
    {
        // What each block's factors are to take, for the factorize driver's storage.
        auto& plan = lu_factor_cache::plan();
        plan.m = m;
        plan.n = n;
        plan.nb = nb;
        plan.newne = nu;
        plan.need.assign(blockfill.begin(), blockfill.end());
    }
    for (i64 k = 0; k < ne; ++k) {
        const i32 place = urow[jcn[k]];
        jcn[k] = place > 0 ? place : static_cast<i32>(inside - place);
    }
    if (nu < ne) jcn[0] = -jcn[0];
    // The arrays of the entries go now, before the factorize phase puts the factors beside
    // them; the next analysis takes its storage afresh.
    drop_storage(ws.urow, ws.ustart);
    if (ne >= heap_release_min_entries) release_free_heap();

    // 7. Statistics and status.
    i32 largest = 0;
    i64 sumorders = 0, entries_nt = 0;
    for (i32 b = 0; b < nb; ++b)
        if (!blocks[b].triangular) {
            largest = std::max(largest, blocks[b].order);
            sumorders += blocks[b].order;
        }
    for (i32 k = 1; k <= n; ++k)
        if (!blocks[blockof_pos[k]].triangular) entries_nt += keep(ko.iptrd + k + 1) - keep(ko.iptrd + k);
    // The positions' arrays are done with too: on a large matrix they go, as those of the entries,
    // before the factors come beside them (a small one keeps them warm for the next analysis).
    if (ne >= storage_given_back_from()) {
        drop_storage(ws.rowpos, ws.colpos, ws.rowold, ws.colold, ws.kept_row_at, ws.blockof_pos);
        release_free_heap();
    }
    info(3) = static_cast<i32>(std::min<i64>(2 * i64(ne), std::numeric_limits<i32>::max()));
    info(4) = static_cast<i32>(std::min<i64>(std::max<i64>(2 * i64(ne), p + factor_need), std::numeric_limits<i32>::max()));
    info(5) = static_cast<i32>(rank);
    info(7) = largest;
    info(8) = static_cast<i32>(sumorders);
    info(9) = static_cast<i32>(std::min<i64>(entries_nt, std::numeric_limits<i32>::max()));
    if (info(10) == 0) info(10) = std::min(m, n);
    if (rank < std::min(m, n)) {
        info(1) = 2;
        lindepj = dependent_global;
        std::sort(lindepj.begin() + (lindepj.empty() ? 0 : 1), lindepj.end());
    } else if (reuse_failed) {
        info(1) = 4;
    }
    // 8. Keep the order for a later analysis of the same pattern.
    m_ma50flo::kept_valid = keeps_order;
    if (m_ma50flo::kept_valid) {
        m_ma50flo::kept_m = m;
        m_ma50flo::kept_n = n;
        m_ma50flo::kept_ne = ne;
        m_ma50flo::kept_print = print;
        m_ma50flo::kept_keep.assign(keep_, keep_ + ko.lblock + nb);
        m_ma50flo::kept_trial_fill.swap(trial_fill_of);
        m_ma50flo::kept_row_scale.swap(trial_scale_of);
        m_ma50flo::kept_dense_rows.swap(trial_dense_rows_of);
        m_ma50flo::kept_kernel.swap(trial_kernel_of);
        m_ma50flo::kept_pivot_share.swap(trial_pivot_share_of);
        m_ma50flo::attempt_reuse = true;
    }
    (void)job;
}

}  // namespace ma48mod
