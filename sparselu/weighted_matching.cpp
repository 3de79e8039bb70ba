// Product matching of a square block with its scaling (see the header).
#include "sparselu/weighted_matching.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace sparselu {

namespace {
using i32 = std::int32_t;
using i64 = std::int64_t;
}  // namespace

namespace {

// The matching when the first largest entry of every column lies in a row of its own (a
// diagonal that dominates its columns): each such entry costs 0, every row holds one, so the
// rows' potentials stay 0 and the greedy start below takes exactly these entries, with no path
// to search and every factor 1. One pass over the values, without their logarithms. False
// (nothing decided) otherwise.
bool largest_entries_match(i32 n, const i64* colstart, const i32* row, const float* val, std::vector<i32>& rowof,
                           std::vector<float>& row_factor) {
    rowof.assign(n, -1);
    std::vector<char> taken(n, 0);
    for (i32 j = 0; j < n; ++j) {
        float big = 0.0f;
        i32 at = -1;
        // Without a branch an entry: whether an entry is the largest so far follows no pattern.
        for (i64 p = colstart[j], pend = colstart[j + 1]; p < pend; ++p) {
            const float a = std::fabs(val[p]);
            const i32 r = row[p];
            const bool larger = a > big;
            at = larger ? r : at;
            big = larger ? a : big;
        }
        if (at < 0 || !std::isfinite(big) || taken[at]) return false;
        taken[at] = 1;
        rowof[j] = at;
    }
    row_factor.assign(n, 1.0f);
    return true;
}

}  // namespace

bool weighted_matching(i32 n, const i64* colstart, const i32* row, const float* val, i64 work_limit,
                       std::vector<i32>& rowof, std::vector<float>& row_factor) {
    if (largest_entries_match(n, colstart, row, val, rowof, row_factor)) return true;
    const i64 nz = colstart[n];
    const double inf = std::numeric_limits<double>::infinity();
    // Costs: log of the column's largest over the entry (0 for the largest; zeros never match).
    std::vector<double> cost(static_cast<std::size_t>(nz), inf), u(n, inf), v(n, 0.0);
    for (i32 j = 0; j < n; ++j) {
        float big = 0.0f;
        for (i64 p = colstart[j]; p < colstart[j + 1]; ++p) big = std::max(big, std::fabs(val[p]));
        if (!(big > 0.0f) || !std::isfinite(big)) return false;
        const double lbig = std::log(double(big));
        for (i64 p = colstart[j]; p < colstart[j + 1]; ++p) {
            const float a = std::fabs(val[p]);
            if (a > 0.0f) {
                cost[p] = lbig - std::log(double(a));
                u[row[p]] = std::min(u[row[p]], cost[p]);
            }
        }
    }
    for (const double x : u)
        if (x == inf) return false;
    std::vector<i32> colof_row(n, -1);  // the column matched to each row
    rowof.assign(n, -1);
    for (i32 j = 0; j < n; ++j)
        for (i64 p = colstart[j]; p < colstart[j + 1]; ++p) {
            const i32 i = row[p];
            if (colof_row[i] < 0 && cost[p] - u[i] <= 0.0) {
                colof_row[i] = j;
                rowof[j] = i;
                break;
            }
        }
    // One shortest augmenting path from every column left free.
    std::vector<double> dist(n, inf);
    std::vector<char> done(n, 0);
    std::vector<i32> pred(n, -1), touched, finished;
    // A heap of (distance, row), least first; its storage serves every path.
    using entry = std::pair<double, i32>;
    std::vector<entry> heap;
    const auto later = std::greater<entry>();
    i64 work = 0;
    for (i32 j0 = 0; j0 < n; ++j0) {
        if (rowof[j0] >= 0) continue;
        touched.clear();
        finished.clear();
        const auto relax = [&](i32 j, double dj) {
            work += colstart[j + 1] - colstart[j];
            for (i64 p = colstart[j]; p < colstart[j + 1]; ++p) {
                const i32 i = row[p];
                if (done[i] || cost[p] == inf) continue;
                const double d = dj + std::max(0.0, cost[p] - u[i] - v[j]);
                if (d < dist[i]) {
                    if (dist[i] == inf) touched.push_back(i);
                    dist[i] = d;
                    pred[i] = j;
                    heap.emplace_back(d, i);
                    std::push_heap(heap.begin(), heap.end(), later);
                }
            }
        };
        relax(j0, 0.0);
        i32 free_row = -1;
        double length = inf;
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), later);
            const auto [d, i] = heap.back();
            heap.pop_back();
            if (done[i] || d > dist[i]) continue;
            done[i] = 1;
            finished.push_back(i);
            if (colof_row[i] < 0) {
                free_row = i;
                length = d;
                break;
            }
            relax(colof_row[i], d);
            if (work > work_limit) break;
        }
        heap.clear();
        if (free_row < 0) return false;
        // Potentials that keep every reduced cost >= 0 and make the path's entries 0.
        v[j0] += length;
        for (const i32 i : finished) {
            if (i == free_row) continue;
            v[colof_row[i]] += length - dist[i];
            u[i] -= length - dist[i];
        }
        for (i32 i = free_row;;) {
            const i32 j = pred[i];
            const i32 next = rowof[j];
            colof_row[i] = j;
            rowof[j] = i;
            if (j == j0) break;
            i = next;
        }
        for (const i32 i : touched) {
            dist[i] = inf;
            done[i] = 0;
            pred[i] = -1;
        }
    }
    // Row factors exp(u), shifted to centre them and kept inside single range.
    double lo = inf, hi = -inf;
    for (const double x : u) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    const double mid = 0.5 * (lo + hi);
    row_factor.assign(n, 1.0f);
    for (i32 i = 0; i < n; ++i) row_factor[i] = static_cast<float>(std::exp(std::clamp(u[i] - mid, -80.0, 80.0)));
    return true;
}

}  // namespace sparselu
