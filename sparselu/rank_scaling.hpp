// Row factors for the tests that decide whether a column still has a pivot: a column's remaining
// entries are compared with the largest it has held, each entry divided by its row's factor, so
// that rows of very different magnitudes (a row scaled by 1e-5 beside one scaled by 1e5) do not
// make a column with pivots look like rounding noise. The factors fit the logarithms of the
// magnitudes by row and column terms in least squares (the fit of the Curtis-Reid scaling), which
// takes back any row and column scaling the matrix was given.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// Row factors of an m-row matrix of n columns (rows 0-based as each_entry gives them):
// each_entry(j, f) calls f(row, value) for every entry of column j. A row without nonzero
// entries has factor 1; the factors stay within 2^-120 and 2^120.
template <typename EachEntry>
std::vector<float> rank_row_factors(std::int64_t m, std::int64_t n, EachEntry each_entry) {
    // The entries that count (nonzero and finite) gathered once by column, each as its row and
    // the logarithm of its magnitude: the sweeps below go over them 24 times.
    auto counts = [](float v) { return std::fabs(v) > 0.0f && std::isfinite(v); };
    std::vector<std::int64_t> start(static_cast<std::size_t>(n) + 1, 0);
    for (std::int64_t j = 0; j < n; ++j) {
        std::int64_t here = 0;
        each_entry(j, [&](std::int64_t, float v) { here += counts(v) ? 1 : 0; });
        start[static_cast<std::size_t>(j) + 1] = start[static_cast<std::size_t>(j)] + here;
    }
    std::vector<std::int32_t> row(static_cast<std::size_t>(start[static_cast<std::size_t>(n)]));
    std::vector<double> lg(row.size());
    for (std::int64_t j = 0; j < n; ++j) {
        auto e = static_cast<std::size_t>(start[static_cast<std::size_t>(j)]);
        each_entry(j, [&](std::int64_t i, float v) {
            if (!counts(v)) return;
            row[e] = static_cast<std::int32_t>(i);
            lg[e++] = rough_log2(v);
        });
    }
    std::vector<double> r(static_cast<std::size_t>(m), 0.0), c(static_cast<std::size_t>(n), 0.0),
        sum(static_cast<std::size_t>(m), 0.0), count(static_cast<std::size_t>(m), 0.0);
    for (const std::int32_t i : row) count[static_cast<std::size_t>(i)] += 1.0;
    for (int sweep = 0; sweep < rank_scaling_sweeps; ++sweep) {
        std::fill(sum.begin(), sum.end(), 0.0);
        for (std::int64_t j = 0; j < n; ++j) {
            const double cj = c[static_cast<std::size_t>(j)];
            const auto last = static_cast<std::size_t>(start[static_cast<std::size_t>(j) + 1]);
            for (auto e = static_cast<std::size_t>(start[static_cast<std::size_t>(j)]); e < last; ++e)
                sum[static_cast<std::size_t>(row[e])] += lg[e] - cj;
        }
        for (std::int64_t i = 0; i < m; ++i)
            if (count[static_cast<std::size_t>(i)] > 0.0)
                r[static_cast<std::size_t>(i)] =
                    sum[static_cast<std::size_t>(i)] / count[static_cast<std::size_t>(i)];
        for (std::int64_t j = 0; j < n; ++j) {
            double s = 0.0;
            const auto first = static_cast<std::size_t>(start[static_cast<std::size_t>(j)]);
            const auto last = static_cast<std::size_t>(start[static_cast<std::size_t>(j) + 1]);
            for (auto e = first; e < last; ++e) s += lg[e] - r[static_cast<std::size_t>(row[e])];
            if (last > first) c[static_cast<std::size_t>(j)] = s / double(last - first);
        }
    }
    std::vector<float> out(static_cast<std::size_t>(m));
    for (std::int64_t i = 0; i < m; ++i)
        out[static_cast<std::size_t>(i)] =
            static_cast<float>(std::exp2(std::clamp(r[static_cast<std::size_t>(i)], -120.0, 120.0)));
    return out;
}

}  // namespace sparselu
