// Factorization of one diagonal block: left-looking sparse elimination with threshold
// pivoting, depth-first search for each column's structure, symmetric pruning, a dense tail
// on the BLAS kernels, and a resumable stop when the factor storage runs short.
#pragma once

#include <cstdint>
#include <string>

namespace ma50b_hold {
inline constexpr std::int32_t nholdint = 34;
inline constexpr std::int32_t nholdreal = 5;
inline constexpr std::int32_t fresh = 0;        // holdint50b(1): no interrupted factorization
inline constexpr std::int32_t interrupted = 1;  // holdint50b(1): to be resumed
inline constexpr std::int32_t pos_minlfactnew = 33;
inline constexpr std::int32_t pos_previouslfact = 34;
}  // namespace ma50b_hold

// Status values of the block factorization in info(1).
namespace ma50b_status {
inline constexpr std::int32_t ok = 0;
inline constexpr std::int32_t rank_deficient = 1;
inline constexpr std::int32_t needs_room = 11;
inline constexpr std::int32_t trial_stopped = 12;  // ma50b_trial: the factors outgrew their limit
}  // namespace ma50b_status

// All arrays are 1-based in meaning and passed with their first element:
//   aa, irna (ne), iptra (n), cntl (4), icntl (7), ip (m), iq (n or 1), fact, irnf (lfact),
//   iptrl, iptru (n), w (m), iw (m + 2n), info (7), debg (mmdebg), holdint50b (34),
//   holdreal50b (5).
void ma50bg(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t job, const float* aa,
            const std::int32_t* irna, const std::int32_t* iptra, const float* cntl, const std::int32_t* icntl,
            std::int32_t* ip, const std::int32_t* iq, std::int32_t np, std::int32_t lfact, float* fact,
            std::int32_t* irnf, std::int32_t* iptrl, std::int32_t* iptru, float* w, std::int32_t* iw,
            std::int32_t* info, float& rinfo, std::int32_t mmdebg, const std::int32_t* debg,
            std::int32_t* holdint50b, float* holdreal50b, std::string& errmes);

namespace sparselu {
// Whether the analysis lets its trials begin the dense part where the columns fill in (on unless a
// caller turns it off on its thread, to compare with the dense part where the order puts it).
inline bool& trial_dense_switch_on() {
    thread_local bool on = true;
    return on;
}
}  // namespace sparselu

// A trial factorization (JOB 1) for the analysis, which fixed the column order on the pattern and
// recommends row K for column K (IP). Its pivot rule is its own: a column takes its recommended
// row when that passes the threshold u on rows scaled by row_scale (by row, from 1: each row's
// entries are divided by it), else the passing row recommended soonest (the smallest IP), and
// the recommended row then takes the place of the row chosen for the later columns. A column whose
// entries have all fallen to a few rounding errors of the largest entry it has held gets no
// pivot. The storage must suffice (INFO(1) = 11 otherwise, not resumable). The trial stops with
// INFO(1) = 12 once the factors of the first K columns (K <= NP) reach past limit(K) in FACT.
// A block of placed_rows_min rows or more, whose IP gives each row a place of its own, runs with
// its rows numbered by those places (same results, given back in the caller's rows).
// np_used, when given, lets the trial begin its dense part before column NP + 1, once the
// columns' L parts show the remaining matrix filled in (and the storage holds it), and receives
// the NP it ended with, which the factors' layout follows: the first *np_used columns sparse.
// switch_room, when above 0, is the storage that decision weighs the dense part against instead
// of LFACT, so that a trial started in less room (and grown when short) switches where one given
// switch_room would have, and its factors are the same.
inline constexpr std::int32_t ma50b_placed_rows_min = 1 << 16;
void ma50b_trial(std::int32_t m, std::int32_t n, std::int32_t ne, const float* aa, const std::int32_t* irna,
                 const std::int32_t* iptra, const float* cntl, const std::int32_t* icntl, std::int32_t* ip,
                 std::int32_t np, std::int32_t lfact, float* fact, std::int32_t* irnf, std::int32_t* iptrl,
                 std::int32_t* iptru, float* w, std::int32_t* iw, std::int32_t* info, float& rinfo,
                 const float* row_scale, const std::int64_t* limit, std::string& errmes,
                 std::int32_t placed_rows_min = ma50b_placed_rows_min, std::int32_t* np_used = nullptr,
                 std::int64_t switch_room = 0);
