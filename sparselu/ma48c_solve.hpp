// Solves with the factors of the sparse LU layout: one block (ma50c) and the whole matrix by
// its block triangular form (ma48c), with backward-error estimates and iterative refinement.
#pragma once

#include <cstdint>

// One block of nr rows and nc columns with np sparse columns: x (nc) from b (nr), or with
// trans x (nr) from b (nc). fact, irnf, iptrl, iptru as the block factorization left them
// (positions from the start of the block's factor area). w: nr + nc work reals.
void ma50c(std::int32_t nr, std::int32_t nc, bool trans, std::int32_t np, const float* fact,
           const std::int32_t* irnf, const std::int32_t* iptrl, const std::int32_t* iptru, const float* b, float* x,
           float* w);

// A x = rhs (or A^T x = rhs with trans). a, irn (la) hold the entries in block order and the
// factors; job 1 solve, 2 with error(1..2) backward errors, 4 with iterative refinement and
// error(3). rhs unchanged. w: 4 * max(m, n) reals, iw: unused (kept for the call shape).
// info(1): 0, -8 refinement did not converge, -9 bad job.
void ma48c(std::int32_t m, std::int32_t n, bool trans, std::int32_t job, std::int32_t la, const float* a,
           const std::int32_t* irn, const std::int32_t* keep, const float* cntl, const std::int32_t* icntl,
           const float* rhs, float* x, float* error, float* w, std::int32_t* iw, std::int32_t* info);
