// Row factors for the tests that decide whether a column still has a pivot: a column's remaining
// entries are compared with the largest it has held, each entry divided by its row's factor, so
// that rows of very different magnitudes (a row scaled by 1e-5 beside one scaled by 1e5) do not
// make a column with pivots look like rounding noise. The factors fit the logarithms of the
// magnitudes by row and column terms in least squares (the fit of the Curtis-Reid scaling), which
// takes back any row and column scaling the matrix was given.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace sparselu {

// Sweeps of the fit: each one sets every row's term to the mean of its entries' logarithms less
// their columns' terms, then every column's term likewise (block Gauss-Seidel on the normal
// equations).
inline constexpr int rank_scaling_sweeps = 12;

// Base-2 logarithm of |v| (v nonzero and finite) read off its bits, within 0.09: the factors
// need no more than that, and a sweep then costs no logarithm.
inline double rough_log2(float v) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return double(bits & 0x7fffffffu) * (1.0 / 8388608.0) - 127.0;
}

// The entries of the fit laid out for its sweeps, once by row and once by column. A side (the
// rows or the columns) places its lines longest first (lines of equal length in their order) and
// takes them rank_fit_lanes at a time: a group's sums are kept side by side and each step adds
// the next entry of every line of the group (a line shorter than its group adds 0 - 0 after its
// entries, which leaves its sum as it is: a sum begun at +0 is never -0). Each sum still takes
// its line's entries in their order, so the factors come out bit for bit as from the sweeps
// written line by line, while the group's sums do not wait for one another and every group of a
// length runs the same steps.
inline constexpr int rank_fit_lanes = 8;
struct rank_fit_entries {
    struct side {
        std::int64_t lines = 0;            // lines with entries (they take places 0..lines-1)
        std::vector<std::int32_t> place;   // line (0-based) -> its place
        std::vector<std::int32_t> length;  // entries of each group's longest line
        struct run {
            std::int64_t first, last;  // places [first, last) of the lines of `count` entries
            std::int32_t count;
        };
        std::vector<run> runs;
        std::vector<std::int64_t> group_slot;  // first slot of each group, and the end
        // Per slot: the logarithm of the entry's magnitude, and the place of its line on the
        // other side (left unset until the entries are put, but for the padding).
        std::unique_ptr<double[]> lg;
        std::unique_ptr<std::int32_t[]> across;
    };
    side rows, cols;
};

// Places both sides' lines by their entry counts (row_count m, col_count n) and sizes the groups;
// the padding slots are set, the others are filled after: entry t of the line at place p (below
// the side's `lines`) goes to slot rank_fit_slot(side, p, t).
void rank_fit_prepare(rank_fit_entries& fit, const std::vector<std::int32_t>& row_count,
                      const std::vector<std::int32_t>& col_count);
inline std::int64_t rank_fit_slot(const rank_fit_entries::side& s, std::int32_t place, std::int64_t t) {
    return s.group_slot[static_cast<std::size_t>(place / rank_fit_lanes)] + t * rank_fit_lanes +
           place % rank_fit_lanes;
}

// The row factors the fit gives (m of them, rows 0-based).
std::vector<float> rank_fit_solve(const rank_fit_entries& fit);

// Above this many entries the layout, twice the size of the entries by column, no longer stays
// in the cache and costs more to set up than it saves: the sweeps then run line by line on the
// entries by column (start: n + 1 offsets; row and lg: each entry's row and logarithm), which
// gives the same factors.
inline constexpr std::int64_t rank_fit_layout_max_entries = 65536;
std::vector<float> rank_fit_by_columns(std::int64_t m, const std::vector<std::int64_t>& start,
                                       const std::vector<std::int32_t>& row, const std::vector<double>& lg);

// Row factors of an m-row matrix of n columns (rows 0-based as each_entry gives them):
// each_entry(j, f) calls f(row, value) for every entry of column j. A row without nonzero
// entries has factor 1; the factors stay within 2^-120 and 2^120.
template <typename EachEntry>
std::vector<float> rank_row_factors(std::int64_t m, std::int64_t n, EachEntry each_entry) {
    // The entries that count (nonzero and finite), counted by column and then by row, and put
    // into the sweeps' layout in column order: each row takes its entries by ascending column.
    auto counts = [](float v) { return std::fabs(v) > 0.0f && std::isfinite(v); };
    std::vector<std::int32_t> col_count(static_cast<std::size_t>(n), 0);
    std::int64_t entries = 0;
    for (std::int64_t j = 0; j < n; ++j) {
        std::int32_t here = 0;
        each_entry(j, [&](std::int64_t, float v) { here += counts(v) ? 1 : 0; });
        col_count[static_cast<std::size_t>(j)] = here;
        entries += here;
    }
    if (entries > rank_fit_layout_max_entries) {
        std::vector<std::int64_t> start(static_cast<std::size_t>(n) + 1, 0);
        for (std::int64_t j = 0; j < n; ++j)
            start[static_cast<std::size_t>(j) + 1] =
                start[static_cast<std::size_t>(j)] + col_count[static_cast<std::size_t>(j)];
        std::vector<std::int32_t> row(static_cast<std::size_t>(entries));
        std::vector<double> lg(row.size());
        for (std::int64_t j = 0; j < n; ++j) {
            auto e = static_cast<std::size_t>(start[static_cast<std::size_t>(j)]);
            each_entry(j, [&](std::int64_t i, float v) {
                if (!counts(v)) return;
                row[e] = static_cast<std::int32_t>(i);
                lg[e++] = rough_log2(v);
            });
        }
        return rank_fit_by_columns(m, start, row, lg);
    }
    std::vector<std::int32_t> row_count(static_cast<std::size_t>(m), 0);
    for (std::int64_t j = 0; j < n; ++j)
        each_entry(j, [&](std::int64_t i, float v) {
            if (counts(v)) ++row_count[static_cast<std::size_t>(i)];
        });
    rank_fit_entries fit;
    rank_fit_prepare(fit, row_count, col_count);
    // Each row's place and the slot of its next entry (a line without entries has no slots).
    struct row_put {
        std::int64_t slot;
        std::int32_t place;
    };
    std::vector<row_put> put(static_cast<std::size_t>(m));
    for (std::size_t i = 0; i < put.size(); ++i) {
        const std::int32_t rp = fit.rows.place[i];
        put[i] = {rp < fit.rows.lines ? rank_fit_slot(fit.rows, rp, 0) : 0, rp};
    }
    for (std::int64_t j = 0; j < n; ++j) {
        const std::int32_t cp = fit.cols.place[static_cast<std::size_t>(j)];
        if (cp >= fit.cols.lines) continue;
        std::int64_t cs = rank_fit_slot(fit.cols, cp, 0);
        each_entry(j, [&](std::int64_t i, float v) {
            if (!counts(v)) return;
            const double lg = rough_log2(v);
            row_put& r = put[static_cast<std::size_t>(i)];
            fit.cols.lg[cs] = lg;
            fit.cols.across[cs] = r.place;
            cs += rank_fit_lanes;
            fit.rows.lg[r.slot] = lg;
            fit.rows.across[r.slot] = cp;
            r.slot += rank_fit_lanes;
        });
    }
    return rank_fit_solve(fit);
}

}  // namespace sparselu
