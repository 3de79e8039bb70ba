// The diagonal Markowitz order: the remaining matrix's pattern by rows and by columns (each list
// without the diagonal, which every node keeps), and a heap of the nodes by their cost, whose
// stale entries (a node eliminated, or its cost changed since) are passed over when they come up.
#include "sparselu/markowitz_order.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

namespace sparselu {
namespace {

using i32 = std::int32_t;
using i64 = std::int64_t;
using u64 = std::uint64_t;

// The heap key of a node with r - 1 entries beside the diagonal in its row and c - 1 in its
// column: the Markowitz cost above (capped at 2^40 - 1), the sum r + c below (capped at 2^22 - 1).
u64 cost_key(std::size_t r1, std::size_t c1) {
    const u64 cost = std::min<u64>(u64(r1) * u64(c1), (u64(1) << 40) - 1);
    const u64 sum = std::min<u64>(u64(r1) + u64(c1), (u64(1) << 22) - 1);
    return cost << 22 | sum;
}

// list <- (list without p) with the entries of add it lacks (self excepted); the entries visited.
i64 merge_into(std::vector<i32>& list, i32 p, i32 self, const std::vector<i32>& add, std::vector<i64>& mark,
               i64 stamp) {
    mark[static_cast<std::size_t>(self)] = stamp;
    for (std::size_t q = 0; q < list.size();) {
        if (list[q] == p) {
            list[q] = list.back();
            list.pop_back();
            continue;
        }
        mark[static_cast<std::size_t>(list[q])] = stamp;
        ++q;
    }
    const i64 visited = static_cast<i64>(list.size() + add.size());
    for (const i32 j : add)
        if (mark[static_cast<std::size_t>(j)] != stamp) list.push_back(j);
    return visited;
}

}  // namespace

bool diagonal_markowitz_order(i32 n, const std::vector<i64>& colstart, const std::vector<i32>& rows,
                              double dense_density, i32 dense_min, double storage_limit, i64 work_limit,
                              markowitz_order_result& out) {
    const std::size_t nn = static_cast<std::size_t>(std::max(n, 0));
    std::vector<std::vector<i32>> col(nn), row(nn);
    for (i32 v = 0; v < n; ++v)
        for (i64 p = colstart[v]; p < colstart[v + 1]; ++p) {
            const i32 w = rows[static_cast<std::size_t>(p)];
            if (w == v) continue;
            col[static_cast<std::size_t>(v)].push_back(w);
            row[static_cast<std::size_t>(w)].push_back(v);
        }
    i64 entries = 0;  // the remaining matrix's entries beside the diagonal
    for (const auto& r : row) entries += static_cast<i64>(r.size());
    std::vector<i64> mark(nn, 0);
    std::vector<u64> key(nn);
    std::vector<char> done(nn, 0);
    using entry = std::pair<u64, i32>;
    std::vector<entry> heap;
    heap.reserve(2 * nn);
    const std::greater<entry> later;
    auto set_key = [&](i32 v) {
        const std::size_t sv = static_cast<std::size_t>(v);
        const u64 kv = cost_key(row[sv].size(), col[sv].size());
        if (kv == key[sv]) return;
        key[sv] = kv;
        heap.push_back({kv, v});
        std::push_heap(heap.begin(), heap.end(), later);
    };
    for (i32 v = 0; v < n; ++v) {
        const std::size_t sv = static_cast<std::size_t>(v);
        key[sv] = cost_key(row[sv].size(), col[sv].size());
        heap.push_back({key[sv], v});
    }
    std::make_heap(heap.begin(), heap.end(), later);
    std::vector<i32> order, lcount, ucount, lrows, ucols;
    order.reserve(nn);
    lcount.reserve(nn);
    ucount.reserve(nn);
    i64 work = 0, stamp = 0;
    i32 np = n;
    double stored = 0.0;  // the L and U entries of the steps made, with their pivots
    for (i32 k = 0; k < n; ++k) {
        const double remain = double(n - k);
        if (n - k >= dense_min && double(entries) >= dense_density * remain * remain) {
            if (stored + remain * remain > storage_limit) return false;
            np = k;
            break;
        }
        // Every entry of the remaining matrix stays in L or U.
        if (stored + double(entries) + remain > storage_limit) return false;
        i32 p = -1;
        while (p < 0) {
            std::pop_heap(heap.begin(), heap.end(), later);
            const entry top = heap.back();
            heap.pop_back();
            if (!done[static_cast<std::size_t>(top.second)] && key[static_cast<std::size_t>(top.second)] == top.first)
                p = top.second;
        }
        done[static_cast<std::size_t>(p)] = 1;
        order.push_back(p);
        lrows.clear();
        ucols.clear();
        lrows.swap(col[static_cast<std::size_t>(p)]);
        ucols.swap(row[static_cast<std::size_t>(p)]);
        lcount.push_back(static_cast<i32>(lrows.size()));
        ucount.push_back(static_cast<i32>(ucols.size()));
        entries -= static_cast<i64>(ucols.size());
        stored += double(lrows.size() + ucols.size() + 1);
        for (const i32 i : lrows) {
            std::vector<i32>& ri = row[static_cast<std::size_t>(i)];
            const i64 before = static_cast<i64>(ri.size());
            work += merge_into(ri, p, i, ucols, mark, ++stamp);
            entries += static_cast<i64>(ri.size()) - before;
        }
        for (const i32 j : ucols) work += merge_into(col[static_cast<std::size_t>(j)], p, j, lrows, mark, ++stamp);
        for (const i32 v : lrows) set_key(v);
        for (const i32 v : ucols) set_key(v);
        if (work > work_limit) return false;
    }
    for (i32 v = 0; v < n; ++v)
        if (!done[static_cast<std::size_t>(v)]) {
            const i32 full = n - 1 - static_cast<i32>(order.size());
            order.push_back(v);
            lcount.push_back(full);
            ucount.push_back(full);
        }
    out.order.swap(order);
    out.lcount.swap(lcount);
    out.ucount.swap(ucount);
    out.np = np;
    return true;
}

}  // namespace sparselu
