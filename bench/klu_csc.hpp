// A matrix given by 1-based (row, column, value) entries in KLU's compressed columns: 0-based
// rows sorted within each column, duplicates summed, values in double.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace bench_klu {

struct csc {
    std::vector<int> ap, ai;
    std::vector<double> ax;
};

template <class Row, class Col, class Val>
csc compress(int n, std::int64_t ne, Row row, Col col, Val val) {
    std::vector<std::vector<std::pair<int, double>>> cols(static_cast<std::size_t>(n));
    for (std::int64_t k = 0; k < ne; ++k) cols[col(k) - 1].push_back({row(k) - 1, double(val(k))});
    csc m;
    m.ap.assign(static_cast<std::size_t>(n) + 1, 0);
    for (int j = 0; j < n; ++j) {
        auto& c = cols[j];
        std::sort(c.begin(), c.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const auto& [r, v] : c) {
            if (static_cast<int>(m.ai.size()) > m.ap[j] && m.ai.back() == r) {
                m.ax.back() += v;
                continue;
            }
            m.ai.push_back(r);
            m.ax.push_back(v);
        }
        m.ap[j + 1] = static_cast<int>(m.ai.size());
        std::vector<std::pair<int, double>>().swap(c);
    }
    return m;
}

}  // namespace bench_klu
