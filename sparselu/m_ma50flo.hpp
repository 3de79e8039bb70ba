// Options of the VTLU pivot search of the analyse phase, set from the command file and by the
// one-step solution driver.
#pragma once

#include <cstdint>
#include <vector>

namespace m_ma50flo {

inline constexpr std::int32_t default_lu_max_search = 256;
inline constexpr float default_lu_eps_col = 0.05f;
inline constexpr std::int32_t default_lu_max_col_dense = 45000;
inline constexpr float default_lu_reuse_u = -1.0f;

inline std::int32_t lu_max_search = default_lu_max_search;      // columns examined per pivot
inline float lu_eps_col = default_lu_eps_col;                   // dense-column filter (share of the order)
inline std::int32_t lu_max_col_dense = default_lu_max_col_dense; // most columns sent to the dense tail
inline float lu_reuse_u = default_lu_reuse_u;                   // threshold of a reused order; -1: u
inline bool attempt_reuse = false;                              // reuse the previous pivot order
inline bool vtluoptimize = false;                               // run the tuning mode

// The pivot order kept by the last successful analysis, for attempt_reuse.
inline bool kept_valid = false;
inline std::int32_t kept_m = 0;
inline std::int32_t kept_n = 0;
inline std::int32_t kept_ne = 0;
// A print of the pattern: the row and column of every entry in input order, folded into two
// independent 64-bit sums, with the count. Equal patterns give equal prints; a later analysis
// tries the kept order only where the prints agree (an order tried on another pattern is
// refused by its own checks, or factorizes that pattern's values, so a print that agreed by
// chance would cost a search, never an answer). Sixteen bytes where a copy of the pattern took
// eight an entry.
struct pattern_print {
    std::int64_t ne = -1;
    std::uint64_t h1 = 0, h2 = 0;
    bool operator==(const pattern_print&) const = default;
};
inline pattern_print print_of_pattern(std::int64_t ne, const std::int32_t* irn, const std::int32_t* jcn) {
    // Four lanes of two mixes, each entry's pair weighed by its place through the lane it
    // falls in and the lane's running product; the lanes are then folded in order.
    constexpr std::uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xC2B2AE3D27D4EB4Full;
    std::uint64_t a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
    auto pair = [&](std::int64_t k) {
        return (std::uint64_t(std::uint32_t(irn[k])) << 32) | std::uint64_t(std::uint32_t(jcn[k]));
    };
    std::int64_t k = 0;
    for (; k + 4 <= ne; k += 4)
        for (int l = 0; l < 4; ++l) {
            const std::uint64_t x = pair(k + l);
            a[l] = (a[l] ^ x) * k1;
            a[l] ^= a[l] >> 29;
            b[l] = (b[l] + x) * k2;
            b[l] = (b[l] << 31) | (b[l] >> 33);
        }
    for (int l = 0; k < ne; ++k, ++l) {
        const std::uint64_t x = pair(k);
        a[l] = (a[l] ^ x) * k1;
        a[l] ^= a[l] >> 29;
        b[l] = (b[l] + x) * k2;
        b[l] = (b[l] << 31) | (b[l] >> 33);
    }
    pattern_print p;
    p.ne = ne;
    for (int l = 0; l < 4; ++l) {
        p.h1 = (p.h1 ^ a[l]) * k2;
        p.h1 ^= p.h1 >> 31;
        p.h2 = (p.h2 + b[l]) * k1;
        p.h2 ^= p.h2 >> 27;
    }
    return p;
}
inline pattern_print kept_print;                 // of the pattern of the kept order
inline std::vector<std::int32_t> kept_keep;      // the KEEP prefix the analysis wrote
inline std::vector<std::int32_t> kept_irn;       // row numbers in block order
inline std::vector<std::int32_t> kept_map;       // the map JCN
// Per block of the kept order: the storage of the factors of a block whose order the trial
// factorization chose (the next analysis of the pattern factorizes it again in that order), -1
// for a block of the Markowitz search.
inline std::vector<std::int64_t> kept_trial_fill;
// And the scales of the rows of such a block (by its own row numbers) that its pivots were tested on,
// the rows the trial recommended for its dense columns (by its own row numbers, from step NP on),
// and the kernel of its factors (block_order::kernel: 1 the frontal kernel, 0 the left-looking
// kernel after the frontal one refused the block, 2 the left-looking kernel with the frontal off).
inline std::vector<std::vector<float>> kept_row_scale;
inline std::vector<std::vector<std::int32_t>> kept_dense_rows;
inline std::vector<char> kept_kernel;
// And the share of each sparse step's pivot in its column on those values: its entry against the
// column's largest, both over their rows' scales (0 for a pivot the elimination filled in).
inline std::vector<std::vector<float>> kept_pivot_share;

inline void reset() {
    lu_max_search = default_lu_max_search;
    lu_eps_col = default_lu_eps_col;
    lu_max_col_dense = default_lu_max_col_dense;
    lu_reuse_u = default_lu_reuse_u;
    attempt_reuse = false;
    vtluoptimize = false;
    kept_valid = false;
    kept_m = kept_n = kept_ne = 0;
    kept_print = pattern_print{};
    kept_keep.clear();
    kept_irn.clear();
    kept_map.clear();
    kept_trial_fill.clear();
    kept_row_scale.clear();
    kept_dense_rows.clear();
    kept_kernel.clear();
    kept_pivot_share.clear();
}

}  // namespace m_ma50flo
