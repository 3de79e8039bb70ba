// The sweeps of the rank test's row factors (sparselu/rank_scaling.hpp) on their layout.
#include "sparselu/rank_scaling.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sparselu {

namespace {

constexpr std::int64_t lanes = rank_fit_lanes;
static_assert(lanes == 8, "line_means keeps eight sums");

// Places of a side of `lines` lines, rounded up to whole groups: a term array has one more, the
// place that pads the other side's groups, whose term stays 0.
std::int64_t padded(std::size_t lines) {
    return (static_cast<std::int64_t>(lines) + lanes - 1) / lanes * lanes;
}

// One side's lines placed longest first (a stable counting sort on the entry counts), lines
// without entries last, and its groups sized; padding slots add 0 - 0 (lg 0 and the other
// side's place `zero`).
void place_lines(rank_fit_entries::side& s, const std::vector<std::int32_t>& count, std::int32_t zero) {
    std::int32_t longest = 0;
    for (const std::int32_t c : count) longest = std::max(longest, c);
    // next[c]: the next place of the lines of c entries; it starts at the count of the longer lines.
    std::vector<std::int64_t> next(static_cast<std::size_t>(longest) + 1, 0);
    for (const std::int32_t c : count) ++next[static_cast<std::size_t>(c)];
    std::int64_t longer = 0;
    s.runs.clear();
    for (std::size_t c = next.size(); c-- > 1;) {
        if (next[c] > 0) s.runs.push_back({longer, longer + next[c], static_cast<std::int32_t>(c)});
        const std::int64_t these = next[c];
        next[c] = longer;
        longer += these;
    }
    s.lines = longer;
    next[0] = longer;
    s.place.resize(count.size());
    for (std::size_t l = 0; l < count.size(); ++l)
        s.place[l] = static_cast<std::int32_t>(next[static_cast<std::size_t>(count[l])]++);
    const std::int64_t groups = (s.lines + lanes - 1) / lanes;
    s.length.assign(static_cast<std::size_t>(groups), 0);
    for (const auto& r : s.runs)
        for (std::int64_t g = r.first / lanes; g * lanes < r.last && g < groups; ++g)
            s.length[static_cast<std::size_t>(g)] = std::max(s.length[static_cast<std::size_t>(g)], r.count);
    s.group_slot.assign(static_cast<std::size_t>(groups) + 1, 0);
    for (std::int64_t g = 0; g < groups; ++g)
        s.group_slot[static_cast<std::size_t>(g) + 1] =
            s.group_slot[static_cast<std::size_t>(g)] + lanes * s.length[static_cast<std::size_t>(g)];
    const auto slots = static_cast<std::size_t>(s.group_slot.back());
    s.lg.reset(new double[slots]);
    s.across.reset(new std::int32_t[slots]);
    // Padding: a line's slots past its own entries, up to its group's length (lanes past the
    // last line have none of their own).
    auto run = s.runs.begin();
    for (std::int64_t p = 0; p < groups * lanes; ++p) {
        while (run != s.runs.end() && run->last <= p) ++run;
        const std::int64_t g = p / lanes, have = run != s.runs.end() ? run->count : 0;
        for (std::int64_t t = have; t < s.length[static_cast<std::size_t>(g)]; ++t) {
            const auto q =
                static_cast<std::size_t>(s.group_slot[static_cast<std::size_t>(g)] + t * lanes + p % lanes);
            s.lg[q] = 0.0;
            s.across[q] = zero;
        }
    }
}

// Lines at places [first, last) with c entries each: their sums become means. A count of 1 leaves
// a sum as it is, and one of a power of 2 divides exactly as its reciprocal multiplies.
void to_means(double* __restrict sum, std::int64_t first, std::int64_t last, std::int64_t c) {
    if (c == 1) return;
    if ((c & (c - 1)) == 0) {
        const double inverse = 1.0 / double(c);
#pragma omp simd
        for (std::int64_t p = first; p < last; ++p) sum[p] *= inverse;
        return;
    }
    const double d = double(c);
#pragma omp simd
    for (std::int64_t p = first; p < last; ++p) sum[p] /= d;
}

// One half of a sweep: each line's term (term, by place) becomes the mean of its entries'
// logarithms less the other side's terms (other, by place), the entries added in their order.
void line_means(const rank_fit_entries::side& s, const double* __restrict other, double* __restrict term) {
    const auto groups = static_cast<std::int64_t>(s.length.size());
    const double* __restrict lg = s.lg.get();
    const std::int32_t* __restrict across = s.across.get();
    for (std::int64_t g = 0; g < groups;) {
        // The groups of one length run the same steps.
        const std::int64_t len = s.length[static_cast<std::size_t>(g)];
        std::int64_t end = g + 1;
        while (end < groups && s.length[static_cast<std::size_t>(end)] == len) ++end;
        for (; g < end; ++g) {
            double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0, s5 = 0.0, s6 = 0.0, s7 = 0.0;
            const double* l = lg + s.group_slot[static_cast<std::size_t>(g)];
            const std::int32_t* a = across + s.group_slot[static_cast<std::size_t>(g)];
            for (std::int64_t t = 0; t < len; ++t, l += lanes, a += lanes) {
                s0 += l[0] - other[a[0]];
                s1 += l[1] - other[a[1]];
                s2 += l[2] - other[a[2]];
                s3 += l[3] - other[a[3]];
                s4 += l[4] - other[a[4]];
                s5 += l[5] - other[a[5]];
                s6 += l[6] - other[a[6]];
                s7 += l[7] - other[a[7]];
            }
            double* out = term + g * lanes;
            out[0] = s0;
            out[1] = s1;
            out[2] = s2;
            out[3] = s3;
            out[4] = s4;
            out[5] = s5;
            out[6] = s6;
            out[7] = s7;
        }
    }
    for (const auto& r : s.runs) to_means(term, r.first, r.last, r.count);
}

}  // namespace

void rank_fit_prepare(rank_fit_entries& fit, const std::vector<std::int32_t>& row_count,
                      const std::vector<std::int32_t>& col_count) {
    place_lines(fit.rows, row_count, static_cast<std::int32_t>(padded(col_count.size())));
    place_lines(fit.cols, col_count, static_cast<std::int32_t>(padded(row_count.size())));
}

namespace {

// The factors from the rows' terms.
std::vector<float> factors_of(const double* r, std::size_t m, const std::int32_t* place) {
    std::vector<float> out(m);
    for (std::size_t i = 0; i < m; ++i)
        out[i] = static_cast<float>(
            std::exp2(std::clamp(r[place ? static_cast<std::size_t>(place[i]) : i], -120.0, 120.0)));
    return out;
}

}  // namespace

std::vector<float> rank_fit_by_columns(std::int64_t m, const std::vector<std::int64_t>& start,
                                       const std::vector<std::int32_t>& row, const std::vector<double>& lg) {
    const std::size_t n = start.size() - 1;
    std::vector<double> r(static_cast<std::size_t>(m), 0.0), c(n, 0.0), sum(static_cast<std::size_t>(m)),
        count(static_cast<std::size_t>(m), 0.0);
    for (const std::int32_t i : row) count[static_cast<std::size_t>(i)] += 1.0;
    for (int sweep = 0; sweep < rank_scaling_sweeps; ++sweep) {
        std::fill(sum.begin(), sum.end(), 0.0);
        for (std::size_t j = 0; j < n; ++j) {
            const double cj = c[j];
            for (auto e = static_cast<std::size_t>(start[j]); e < static_cast<std::size_t>(start[j + 1]); ++e)
                sum[static_cast<std::size_t>(row[e])] += lg[e] - cj;
        }
        for (std::size_t i = 0; i < r.size(); ++i)
            if (count[i] > 0.0) r[i] = sum[i] / count[i];
        if (sweep + 1 == rank_scaling_sweeps) break;
        for (std::size_t j = 0; j < n; ++j) {
            const auto first = static_cast<std::size_t>(start[j]),
                       last = static_cast<std::size_t>(start[j + 1]);
            double s = 0.0;
            for (auto e = first; e < last; ++e) s += lg[e] - r[static_cast<std::size_t>(row[e])];
            if (last > first) c[j] = s / double(last - first);
        }
    }
    return factors_of(r.data(), r.size(), nullptr);
}

std::vector<float> rank_fit_solve(const rank_fit_entries& fit) {
    // The terms by place; those of lines without entries, and the padding place, stay 0.
    std::vector<double> r(static_cast<std::size_t>(padded(fit.rows.place.size())) + 1, 0.0),
        c(static_cast<std::size_t>(padded(fit.cols.place.size())) + 1, 0.0);
    // The last sweep's column terms would serve no later sweep: it ends with the rows.
    for (int sweep = 0; sweep < rank_scaling_sweeps; ++sweep) {
        line_means(fit.rows, c.data(), r.data());
        if (sweep + 1 < rank_scaling_sweeps) line_means(fit.cols, r.data(), c.data());
    }
    return factors_of(r.data(), fit.rows.place.size(), fit.rows.place.data());
}

}  // namespace sparselu
