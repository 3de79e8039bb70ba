// Dense factorization kernels ma50e, ma50f and ma50g on the single-precision BLAS.
#include "sparselu/ma50_dense.hpp"

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

extern "C" {
void openblas_set_num_threads(int num_threads);
void blas_thread_shutdown_();
void slaswp_(const int* n, float* a, const int* lda, const int* k1, const int* k2, const int* ipiv, const int* incx);
}

namespace sparselu {

void blas_single_thread() {
    static std::once_flag once;
    std::call_once(once, [] {
        openblas_set_num_threads(1);
        // The BLAS is only ever called on one thread, so the worker pool the library starts when
        // it is loaded (whose idle workers spin for a while) is ended at once.
        blas_thread_shutdown_();
    });
}

}  // namespace sparselu

namespace {

// Columns of the level-2 sub-blocks inside a block of ma50g.
constexpr std::int32_t inner_block = 16;

// Column-major element (i, j), 1-based.
struct dense {
    float* a;
    std::int64_t lda;
    float& operator()(std::int64_t i, std::int64_t j) const { return a[(i - 1) + (j - 1) * lda]; }
    float* at(std::int64_t i, std::int64_t j) const { return a + (i - 1) + (j - 1) * lda; }
};

// The row exchanges of pivots j1..j2 (row i with row ipiv(i), in that order) applied to columns
// c1..c2 by LAPACK's slaswp, which walks the columns in memory order; exchanging whole rows one
// at a time would touch one cache line per entry.
inline void exchange_rows(dense A, std::int32_t j1, std::int32_t j2, const std::int32_t* ipiv, std::int32_t c1,
                          std::int32_t c2) {
    if (c1 > c2 || j1 > j2) return;
    const int ncols = c2 - c1 + 1, lda = static_cast<int>(A.lda), k1 = j1, k2 = j2, inc = 1;
    slaswp_(&ncols, A.at(1, c1), &lda, &k1, &k2, ipiv, &inc);
}

// Position of the first entry of largest magnitude in x(1..len), 1-based (the isamax rule).
inline std::int32_t first_largest(std::int32_t len, const float* x) {
    return static_cast<std::int32_t>(cblas_isamax(len, x, 1)) + 1;
}

// The shared tail of a rejection: column j zeroed from row j (when j <= m), its position
// recorded, and the last column not yet examined brought to position j.
inline void reject_column(dense A, std::int32_t m, std::int32_t n, std::int32_t j, std::int32_t k,
                          std::int32_t* ipiv, float* colbig) {
    if (j <= m) std::fill(A.at(j, j), A.at(j, j) + (m - j + 1), 0.0f);
    ipiv[n + j - k - 1] = -j;
    if (k < n) {
        cblas_sswap(m, A.at(1, j), 1, A.at(1, n + j - k), 1);
        if (colbig) std::swap(colbig[j - 1], colbig[n + j - k - 1]);
    }
}

// The pivot search of column j (rows j..m), after the column is brought up to date:
// ipiv(j) = first row of largest magnitude; accepted when that magnitude exceeds pivtol and,
// when the columns' largest original entries are given, the column's largest remaining entry
// exceeds share (dense_rank_share) of the largest entry it has held (that one, or its U entries
// above row j): what is left below is otherwise the rounding of a column that depends on the
// pivotal ones. With row factors (rowscale, which follows the row exchanges) the pivot is the
// first row of largest magnitude over its row's factor, and both sides of that test take each
// entry over its row's factor (colbig too): partial pivoting on the rows as if they were scaled.
inline bool search_pivot(dense A, std::int32_t m, std::int32_t j, float pivtol, const float* colbig, float share,
                         float* rowscale, std::int32_t* ipiv, std::int32_t& jp) {
    if (!rowscale) {
        jp = j - 1 + first_largest(m - j + 1, A.at(j, j));
        ipiv[j - 1] = jp;
        const float mag = std::fabs(A(jp, j));
        if (!(mag > pivtol)) return false;
        if (!colbig) return true;
        float held = colbig[j - 1];
        if (j > 1) held = std::max(held, std::fabs(A(first_largest(j - 1, A.at(1, j)), j)));
        return mag > share * held;
    }
    float held = colbig ? colbig[j - 1] : 0.0f, rest = -1.0f;
    for (std::int32_t i = 1; i < j; ++i) held = std::max(held, std::fabs(A(i, j)) / rowscale[i - 1]);
    jp = j;
    for (std::int32_t i = j; i <= m; ++i) {
        const float v = std::fabs(A(i, j)) / rowscale[i - 1];
        if (v > rest) rest = v, jp = i;
    }
    ipiv[j - 1] = jp;
    if (!(std::fabs(A(jp, j)) > pivtol)) return false;
    if (colbig && !(rest > share * held)) return false;
    std::swap(rowscale[j - 1], rowscale[jp - 1]);
    return true;
}

// Accepted pivot of the unblocked kernels: rows j and jp exchanged over columns 1..n+j-k,
// the column below the pivot scaled.
inline void accept_unblocked(dense A, std::int32_t m, std::int32_t n, std::int32_t j, std::int32_t jp,
                             std::int32_t k) {
    if (jp != j) cblas_sswap(n + j - k, A.at(j, 1), static_cast<int>(A.lda), A.at(jp, 1), static_cast<int>(A.lda));
    if (j < m) cblas_sscal(m - j, 1.0f / A(j, j), A.at(j + 1, j), 1);
}

// The column loop of the two unblocked kernels; update(j) brings column j up to date before
// its pivot search, after_accept(j) runs once its pivot is taken.
template <typename Update, typename AfterAccept>
void unblocked(std::int32_t m, std::int32_t n, dense A, float pivtol, std::int32_t* ipiv, std::int32_t& rank,
               float* colbig, float* rowscale, Update update, AfterAccept after_accept) {
    sparselu::blas_single_thread();
    const float share = dense_rank_share(m, n);
    std::int32_t j = 1;
    for (std::int32_t k = 1; k <= n; ++k) {
        bool accepted = false;
        std::int32_t jp = 0;
        if (j <= m) {
            update(j);
            accepted = search_pivot(A, m, j, pivtol, colbig, share, rowscale, ipiv, jp);
        }
        if (accepted) {
            accept_unblocked(A, m, n, j, jp, k);
            after_accept(j);
            ++j;
        } else {
            reject_column(A, m, n, j, k, ipiv, colbig);
        }
    }
    rank = j - 1;
}

}  // namespace

void ma50_dense_part(std::int32_t m, std::int32_t n, float* a, std::int32_t lda, std::int32_t icntl5, float pivtol,
                     std::int32_t* ipiv, std::int32_t& rank, float* colbig, float* rowscale, float& ops) {
    if (icntl5 > 1)
        ma50g(m, n, a, lda, icntl5, pivtol, ipiv, rank, colbig, rowscale);
    else if (icntl5 == 1)
        ma50f(m, n, a, lda, pivtol, ipiv, rank, colbig, rowscale);
    else
        ma50e(m, n, a, lda, pivtol, ipiv, rank, colbig, rowscale);
    for (std::int64_t i = 1; i <= std::min(m, n); ++i)
        ops += static_cast<float>(m - i + 1 + 2 * (m - i) * (n - i));
}

void ma50e(std::int32_t m, std::int32_t n, float* a, std::int32_t lda, float pivtol, std::int32_t* ipiv,
           std::int32_t& rank, float* colbig, float* rowscale) {
    const dense A{a, lda};
    unblocked(
        m, n, A, pivtol, ipiv, rank, colbig, rowscale,
        [&](std::int32_t j) {
            for (std::int32_t i = 1; i <= j - 1 && i < m; ++i)
                cblas_saxpy(m - i, -A(i, j), A.at(i + 1, i), 1, A.at(i + 1, j), 1);
        },
        [](std::int32_t) {});
}

void ma50f(std::int32_t m, std::int32_t n, float* a, std::int32_t lda, float pivtol, std::int32_t* ipiv,
           std::int32_t& rank, float* colbig, float* rowscale) {
    const dense A{a, lda};
    unblocked(
        m, n, A, pivtol, ipiv, rank, colbig, rowscale,
        [&](std::int32_t j) {
            if (j > 1)
                cblas_sgemv(CblasColMajor, CblasNoTrans, m - j + 1, j - 1, -1.0f, A.at(j, 1), lda, A.at(1, j), 1,
                            1.0f, A.at(j, j), 1);
        },
        [&](std::int32_t j) {
            if (j < n && j > 1)
                cblas_sgemv(CblasColMajor, CblasTrans, j - 1, n - j, -1.0f, A.at(1, j + 1), lda, A.at(j, 1), lda,
                            1.0f, A.at(j, j + 1), lda);
        });
}

void ma50g(std::int32_t m, std::int32_t n, float* a, std::int32_t lda, std::int32_t nb, float pivtol,
           std::int32_t* ipiv, std::int32_t& rank, float* colbig, float* rowscale) {
    sparselu::blas_single_thread();
    dense A{a, lda};
    const float share = dense_rank_share(m, n);
    // Inside a block, sub-blocks of inner columns are eliminated left-looking on level 2 and
    // passed on to the rest of the block on level 3, which keeps the block's level-2 work small.
    const std::int32_t inner = nb > 2 * inner_block ? inner_block : std::max(nb, 1);
    std::int32_t j = 1, j1 = 1, j2 = std::min(n, nb);
    // First columns of the completed blocks: their L parts take the row exchanges of the later
    // blocks at the end, each column once.
    std::vector<std::int32_t> block_first;
    std::int32_t s1 = 1, s2 = std::min(j2, inner);
    for (std::int32_t k = 1; k <= n; ++k) {
        // Step 1: the column brought up to date within the sub-block, and its pivot search.
        bool accepted = false;
        std::int32_t jp = 0;
        if (j <= m) {
            if (j > s1)
                cblas_sgemv(CblasColMajor, CblasNoTrans, m - j + 1, j - s1, -1.0f, A.at(j, s1), lda, A.at(s1, j), 1,
                            1.0f, A.at(j, j), 1);
            accepted = search_pivot(A, m, j, pivtol, colbig, share, rowscale, ipiv, jp);
        }
        if (accepted) {
            // Step 2: exchange within the block, scale, and bring row j up to date in the sub-block.
            if (jp != j) cblas_sswap(j2 - j1 + 1, A.at(j, j1), lda, A.at(jp, j1), lda);
            if (j < m) cblas_sscal(m - j, 1.0f / A(j, j), A.at(j + 1, j), 1);
            if (j < s2 && j > s1)
                cblas_sgemv(CblasColMajor, CblasTrans, j - s1, s2 - j, -1.0f, A.at(s1, j + 1), lda, A.at(j, s1), lda,
                            1.0f, A.at(j, j + 1), lda);
            ++j;
        } else {
            // Step 3: reject; the column that takes its place is brought to the block's state.
            if (j <= m) std::fill(A.at(j, j), A.at(j, j) + (m - j + 1), 0.0f);
            const std::int32_t c = n + j - k;
            ipiv[c - 1] = -j;
            if (k < n) {
                cblas_sswap(m, A.at(1, j), 1, A.at(1, c), 1);
                if (colbig) std::swap(colbig[j - 1], colbig[c - 1]);
                if (c > j2) {
                    // From outside the block: the block's exchanges, its U rows, and the update
                    // of its lower rows by the completed sub-blocks.
                    for (std::int32_t i = j1; i <= j - 1; ++i) std::swap(A(i, j), A(ipiv[i - 1], j));
                    if (j > j1)
                        cblas_strsv(CblasColMajor, CblasLower, CblasNoTrans, CblasUnit, j - j1, A.at(j1, j1), lda,
                                    A.at(j1, j), 1);
                    if (j <= m && s1 > j1)
                        cblas_sgemv(CblasColMajor, CblasNoTrans, m - j + 1, s1 - j1, -1.0f, A.at(j, j1), lda,
                                    A.at(j1, j), 1, 1.0f, A.at(j, j), 1);
                } else {
                    // From inside the block, beyond the sub-block: its U rows of the sub-block.
                    if (c > s2 && j > s1)
                        cblas_strsv(CblasColMajor, CblasLower, CblasNoTrans, CblasUnit, j - s1, A.at(s1, s1), lda,
                                    A.at(s1, j), 1);
                    --j2;
                    s2 = std::min(s2, j2);
                }
            }
        }
        // A completed sub-block updates the rest of its block on level 3.
        if (j > s2 && s2 < j2) {
            const std::int32_t cols = j2 - s2;
            cblas_strsm(CblasColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit, s2 - s1 + 1, cols, 1.0f,
                        A.at(s1, s1), lda, A.at(s1, s2 + 1), lda);
            if (s2 < m)
                cblas_sgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, m - s2, cols, s2 - s1 + 1, -1.0f,
                            A.at(s2 + 1, s1), lda, A.at(s1, s2 + 1), lda, 1.0f, A.at(s2 + 1, s2 + 1), lda);
            s1 = s2 + 1;
            s2 = std::min(s2 + inner, j2);
        }
        // Step 4: a completed block updates the rest of the matrix on level 3.
        if (j > j2) {
            const std::int32_t rest = n - k;
            exchange_rows(A, j1, j2, ipiv, j2 + 1, j2 + rest);
            if (k < n && j2 >= j1) {
                cblas_strsm(CblasColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasUnit, j2 - j1 + 1, rest, 1.0f,
                            A.at(j1, j1), lda, A.at(j1, j2 + 1), lda);
                if (j2 < m)
                    cblas_sgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, m - j2, rest, j2 - j1 + 1, -1.0f,
                                A.at(j2 + 1, j1), lda, A.at(j1, j2 + 1), lda, 1.0f, A.at(j2 + 1, j2 + 1), lda);
            }
            block_first.push_back(j1);
            j1 = j2 + 1;
            j2 = std::min(j2 + nb, n + j - k - 1);
            s1 = j1;
            s2 = std::min(j1 + inner - 1, j2);
        }
    }
    // The row exchanges of every later pivot, in order, on the columns of each block (a block
    // left open at the end, with more columns than rows, owes them to the blocks before it).
    rank = j - 1;
    for (std::size_t b = 0; b < block_first.size(); ++b) {
        const std::int32_t last = b + 1 < block_first.size() ? block_first[b + 1] - 1 : j1 - 1;
        exchange_rows(A, last + 1, rank, ipiv, block_first[b], last);
    }
}
