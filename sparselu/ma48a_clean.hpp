// The analyse phase of the sparse LU factorization: maximum transversal, block triangular
// form, and per diagonal block a pivot order: on the pattern (approximate minimum degree) with
// the pivot rows chosen by a trial factorization whose factors the factorize driver takes, or
// chosen on the values by a threshold Markowitz search.
#pragma once

#include <cstdint>
#include <vector>

#include "sparselu/ma50_dense.hpp"

namespace ma48mod {

// Density of the remaining part of a block, as the pattern order predicts it, from which the
// rest of the block is left to the dense kernels (the sparse phase stops there); the Markowitz
// search has its own (markowitz_dense_density in ma48a_clean.cpp).
inline constexpr double dense_switch_density = 0.25;
// Nor is it made while the dense part would hold more entries than its 4-byte positions can
// address; the sparse phase goes on instead.
inline constexpr double dense_switch_max_entries = 2147483647.0;
// The switch is not made for fewer remaining rows than this, and blocks of smaller order
// set no column aside as dense (small blocks stay sparse).
inline constexpr std::int32_t dense_switch_min_rows = 32;
// A column whose active entries have all fallen to this share of its largest original entry
// (a few rounding errors) has no pivot: it depends on the pivotal columns. The dense kernels
// test their columns by the same share.
inline constexpr float dependent_column_share = dense_dependent_share;

// Analyses the m x n matrix with ne entries (a, irn, jcn, each of length la >= 2 ne).
// Out: keep in the layout of the factorize driver, irn(1..newne) row numbers in block
// order, jcn(1..ne) the map of every input entry; a(1..ne) unchanged, a(ne+1..2 ne) work space
// (on a large matrix it may read as zero afterwards); job unchanged.
// info(1): 0 ok; 2 numerically singular (info(5) rank); 4 the kept order could not be reused
// and a new one was searched; -1 m or n < 1; -2 ne < 1; -3 la < 2 ne (info(3) = 2 ne);
// -4 structurally singular (info(10) rank; keep(1..) unmatched rows, keep(m+1..) unmatched
// columns); -5 an index out of range; -6 job outside 1..3. lindepj receives one set of
// linearly dependent columns when the matrix is found singular.
void ma48a_clean(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t job, std::int32_t la, float* a,
                 std::int32_t* irn, std::int32_t* jcn, std::int32_t* keep, const float* cntl,
                 const std::int32_t* icntl, std::int32_t* info, float& rinfo, std::vector<std::int32_t>& lindepj);

// The operations of every block factorization the last analysis on this thread ran to order its
// blocks (trial factorizations, the Markowitz search), those it gave up included (a reused order
// that failed part of the way, a trial that left a column without pivot): the work the analysis
// did, counted as RINFO counts it, where RINFO holds that of the orders it kept only.
double last_analysis_ops();

// The analysis keeps its working storage on the thread from one call to the next (a repeated
// analysis then neither asks for nor first touches memory); this gives it back, with the trial
// factors the factorize driver has not taken, for use after a run's last analysis. The kept
// pivot order (m_ma50flo) stays. The next analysis simply starts afresh.
void release_analysis_storage();

// From how many entries on (of the matrix, or of a block for its own copies) the analysis gives
// back the storage of its copies of the entries as soon as it has done with them, and the work
// space of A, so that they do not stand beside the trial's factors at its peak (a smaller matrix
// keeps them warm for the next analysis). Per thread; a caller may change it, to compare.
inline std::int64_t& storage_given_back_from() {
    thread_local std::int64_t entries = std::int64_t{1} << 20;
    return entries;
}

// The room a block's trial starts with, as a multiple of the factors its order predicts (plus
// its entries, its dense part and the work the trial takes beside them): where the trial runs
// short it goes on in the room it would have had at 0, the whole room its limits allow, from the
// start (which the dense part's switch always weighs against, so the factors are the same).
// Per thread; a caller may change it, to compare.
inline double& trial_start_share() {
    thread_local double share = 1.25;
    return share;
}

// Length of KEEP for an m x n matrix (enough for any block structure and changed-columns mode).
inline std::int64_t keep_length(std::int32_t m, std::int32_t n) { return std::int64_t(m) + 9 * std::int64_t(n) + 2; }

}  // namespace ma48mod
