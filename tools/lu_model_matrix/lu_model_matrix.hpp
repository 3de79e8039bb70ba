// A seeded generator of sparse matrices shaped like the left-hand side of a closed
// multi-region economic model: a strongly connected core over half the order, many variables
// determined one by one before and after it, rows of 2 to 10 entries, coupling rows and
// columns of some hundreds of entries, a mostly zero diagonal and values from 1e-4 to 3.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace lu_model_matrix {

struct parameters {
    std::uint32_t seed = 20261217;
    double core_share = 0.5;       // share of the order in the strongly connected core
    int region_size = 500;         // core variables of one region (most entries stay inside)
    double local_share = 0.7;      // share of a core row's entries inside its region
    int min_row = 2, max_row = 10; // entries of an ordinary row
    int coupling_lines = 10;       // coupling rows and columns: this many plus one per 10000
    int coupling_min = 100, coupling_max = 400;
    double negative_share = 0.7;   // share of the entries off the own variable that are negative

    std::string describe() const {
        return "seed=" + std::to_string(seed) + " core_share=" + std::to_string(core_share) +
               " region_size=" + std::to_string(region_size) + " local_share=" + std::to_string(local_share) +
               " row=" + std::to_string(min_row) + ".." + std::to_string(max_row) +
               " coupling_lines=" + std::to_string(coupling_lines) + "+n/10000 coupling=" +
               std::to_string(coupling_min) + ".." + std::to_string(coupling_max) +
               " values 1e-4..3, own entry 1..3, negative_share=" + std::to_string(negative_share);
    }
};

struct triplets {
    int n = 0;
    std::vector<std::int32_t> row, col;  // 1-based
    std::vector<float> val;
};

inline triplets generate(int n, const parameters& p = parameters()) {
    std::mt19937_64 g(p.seed + static_cast<std::uint64_t>(n));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto magnitude = [&]() { return static_cast<float>(std::pow(10.0, -4.0 + unit(g) * (4.0 + std::log10(3.0)))); };
    auto off_value = [&]() { return unit(g) < p.negative_share ? -magnitude() : magnitude(); };
    auto own_value = [&]() { return static_cast<float>(1.0 + 2.0 * unit(g)); };
    auto pick = [&](int lo, int hi) { return lo + static_cast<int>(g() % static_cast<std::uint64_t>(hi - lo + 1)); };

    const int ncore = std::max(1, static_cast<int>(n * p.core_share));
    const int nbefore = (n - ncore) / 2;  // determined before the core
    // Variables: before 1..nbefore, core nbefore+1..nbefore+ncore, after the rest.
    const int c0 = nbefore + 1, c1 = nbefore + ncore;
    triplets t;
    t.n = n;
    auto add = [&](int i, int j, float v) {
        t.row.push_back(i);
        t.col.push_back(j);
        t.val.push_back(v);
    };
    // One cycle through the whole core keeps it strongly connected.
    std::vector<int> cyc(ncore);
    std::iota(cyc.begin(), cyc.end(), c0);
    std::shuffle(cyc.begin(), cyc.end(), g);
    std::vector<int> next(n + 1, 0);
    for (int k = 0; k < ncore; ++k) next[cyc[k]] = cyc[(k + 1) % ncore];
    for (int i = 1; i <= n; ++i) {
        add(i, i, own_value());
        const int k = pick(p.min_row, p.max_row) - 1;
        if (i < c0) {
            for (int e = 0; e < std::min(k, i - 1); ++e) add(i, pick(1, i - 1), off_value());
        } else if (i <= c1) {
            if (ncore > 1) add(i, next[i], off_value());
            const int region = (i - c0) / p.region_size;
            const int r0 = c0 + region * p.region_size, r1 = std::min(c1, r0 + p.region_size - 1);
            for (int e = 1; e < k; ++e) {
                const int j = unit(g) < p.local_share ? pick(r0, r1) : pick(c0, c1);
                add(i, j, off_value());
            }
            if (nbefore > 0 && unit(g) < 0.3) add(i, pick(1, nbefore), off_value());
        } else {
            for (int e = 0; e < k; ++e) add(i, pick(1, i - 1), off_value());
        }
    }
    // Coupling rows and columns inside the core.
    const int lines = p.coupling_lines + n / 10000;
    for (int l = 0; l < lines && ncore > 1; ++l) {
        const int r = pick(c0, c1), c = pick(c0, c1);
        const int cnt = std::min(ncore, pick(p.coupling_min, p.coupling_max));
        for (int e = 0; e < cnt; ++e) {
            add(r, pick(c0, c1), off_value());
            add(pick(c0, c1), c, off_value());
        }
    }
    // Rows and columns in an order of their own: the own entries leave the diagonal.
    std::vector<int> pr(n + 1), pc(n + 1);
    std::iota(pr.begin(), pr.end(), 0);
    std::iota(pc.begin(), pc.end(), 0);
    std::shuffle(pr.begin() + 1, pr.end(), g);
    std::shuffle(pc.begin() + 1, pc.end(), g);
    for (std::size_t k = 0; k < t.row.size(); ++k) {
        t.row[k] = pr[t.row[k]];
        t.col[k] = pc[t.col[k]];
    }
    return t;
}

}  // namespace lu_model_matrix
