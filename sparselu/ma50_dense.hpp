// Dense factorization kernels of the last columns of a diagonal block: Gaussian elimination
// with partial pivoting that rejects columns whose largest entry is not above a tolerance.
// ma50e works on level-1 BLAS, ma50f on level 2, ma50g blocked on level 3.
#pragma once

#include <cstdint>

// a: m x n column-major with leading dimension lda, factorized in place. ipiv: n integers.
// Pivots accepted: ipiv(j) = row exchanged with row j; rejected columns end up at the back,
// ipiv(p) = -(position at which the column now at p was rejected).
// colbig, when given (n reals), holds each column's largest original magnitude and adds a test
// of the column's own: a pivot must also exceed dense_rank_share(m, n) of the largest entry the
// column has held (colbig(j), or its U entries); the entries move with their columns (a rejected
// column's goes to the back with it). rowscale, when given (m positive reals, the rows' factors
// of sparselu::rank_row_factors, exchanged with the rows), makes the pivot the first row of
// largest magnitude over its row's factor and that test one on the entries over their rows'
// factors (colbig then holds the largest such original entry): the rows act as if scaled, so
// rows of magnitudes far apart neither choose the pivots nor pass for rounding noise.
void ma50e(std::int32_t m, std::int32_t n, float* a, std::int32_t lda, float pivtol, std::int32_t* ipiv,
           std::int32_t& rank, float* colbig = nullptr, float* rowscale = nullptr);
void ma50f(std::int32_t m, std::int32_t n, float* a, std::int32_t lda, float pivtol, std::int32_t* ipiv,
           std::int32_t& rank, float* colbig = nullptr, float* rowscale = nullptr);
void ma50g(std::int32_t m, std::int32_t n, float* a, std::int32_t lda, std::int32_t nb, float pivtol,
           std::int32_t* ipiv, std::int32_t& rank, float* colbig = nullptr, float* rowscale = nullptr);

// The kernel the controls choose for the dense part of a block (icntl5 = ICNTL(5): above 1
// ma50g in blocks of icntl5 columns, 1 ma50f, else ma50e), with the arguments of ma50e; adds
// its operation count to ops, one pivot step at a time.
void ma50_dense_part(std::int32_t m, std::int32_t n, float* a, std::int32_t lda, std::int32_t icntl5, float pivtol,
                     std::int32_t* ipiv, std::int32_t& rank, float* colbig, float* rowscale, float& ops);

// A few rounding units: what the sparse elimination of a dependent column leaves behind.
inline constexpr float dense_dependent_share = 16.0f * 1.1920929e-07f;

// The share of the dense kernels' own test: 16 rounding units for each row or column of the
// dense matrix (the larger count, 16 at least). A column that depends on the others but for the
// rounding of its entries (a combination formed in single precision) keeps, after the
// elimination, a remainder that grows with the order: up to some 700 units of its largest entry
// at order 142, where dense_dependent_share would take it as a pivot.
inline float dense_rank_share(std::int32_t m, std::int32_t n) {
    return 16.0f * static_cast<float>(m > n ? (m > 16 ? m : 16) : (n > 16 ? n : 16)) * 1.1920929e-07f;
}

namespace sparselu {
// Makes the BLAS run on the calling thread and ends the worker pool its library started when it
// was loaded (called at the start of a program and before the first kernel; once is enough).
void blas_single_thread();
}  // namespace sparselu
