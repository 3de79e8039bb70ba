// Curtis-Reid scaling: mc29a and mc19ax; the rank test's row factors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/vt_output.hpp"
#include "sparselu/mc29_scaling.hpp"
#include "sparselu/rank_scaling.hpp"
#include "tests/runtime/end_fixture.hpp"

namespace {

TEST(Scaling, SmallCases) {
    // 1 x 1 with e^2: r = 0, c = -2.
    const float a1[] = {std::exp(2.0f)};
    const std::int32_t one[] = {1};
    float r[3], c[3], w[20];
    std::int32_t ifail = 9;
    mc29a(1, 1, 1, a1, one, one, r, c, w, 0, ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_NEAR(r[0], 0.0f, 1e-6f);
    EXPECT_NEAR(c[0], -2.0f, 1e-6f);
    // All entries +-1: nothing to do.
    const float a2[] = {1, -1, 1, -1};
    const std::int32_t ir[] = {1, 2, 1, 2}, ic[] = {1, 1, 2, 2};
    mc29a(2, 2, 4, a2, ir, ic, r, c, w, 0, ifail);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(r[i], 0.0f);
        EXPECT_EQ(c[i], 0.0f);
    }
    // Statuses: bad order, no entries; r and c untouched.
    r[0] = 7;
    mc29a(0, 2, 4, a2, ir, ic, r, c, w, 0, ifail);
    EXPECT_EQ(ifail, -1);
    mc29a(2, 2, 0, a2, ir, ic, r, c, w, 0, ifail);
    EXPECT_EQ(ifail, -2);
    EXPECT_EQ(r[0], 7.0f);
}

TEST(Scaling, ScaledEntriesNearOneAndBothRoutinesAgree) {
    // A badly scaled random matrix: scaling shrinks the spread of log|a|.
    const int n = 40;
    std::mt19937 g(3);
    std::uniform_real_distribution<float> v(0.5f, 2.0f);
    std::vector<float> a;
    std::vector<std::int32_t> ir, ic;
    for (int j = 1; j <= n; ++j)
        for (int k = 0; k < 4; ++k) {
            const int i = (j * 7 + k * 13) % n + 1;
            a.push_back(v(g) * std::pow(10.0f, float((i % 5) - (j % 3))));
            ir.push_back(i);
            ic.push_back(j);
        }
    std::vector<float> r(n), c(n), w(5 * n), r2(n), c2(n);
    std::int32_t ifail = 0;
    mc29a(n, n, static_cast<int>(a.size()), a.data(), ir.data(), ic.data(), r.data(), c.data(), w.data(), 0,
          ifail);
    EXPECT_EQ(ifail, 0);
    double before = 0, after = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const double l = std::log(std::fabs(a[k]));
        before += l * l;
        const double s = l + r[ir[k] - 1] + c[ic[k] - 1];
        after += s * s;
    }
    EXPECT_LT(after, 0.05 * before);
    mc19ax(n, static_cast<int>(a.size()), a.data(), ir.data(), ic.data(), r2.data(), c2.data(), w.data());
    EXPECT_EQ(mc19b::ifail, 0);
    EXPECT_EQ(r, r2);
    EXPECT_EQ(c, c2);
}

TEST(Scaling, Mc19axReportsEntriesOutOfRange) {
    vt_test::start_run();
    std::vector<std::string> lines;
    vt_output::set_terminal_sink([&](std::string_view l) { lines.emplace_back(l); });
    const float a[] = {1, 2, 3};
    const std::int32_t ir[] = {1, 5, 2}, ic[] = {1, 1, 9};
    float r[2] = {4, 4}, c[2], w[10];
    mc19ax(2, 3, a, ir, ic, r, c, w);
    vt_output::set_terminal_sink(nullptr);
    EXPECT_EQ(mc19b::ifail, 3);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "  MC19 ERROR. ELEMENT    2 IS IN ROW    5 AND COL    1");
    EXPECT_EQ(lines[1], "  MC19 ERROR. ELEMENT    3 IS IN ROW    2 AND COL    9");
    EXPECT_NE(lines.back().find("Error return 3 from MC19."), std::string::npos);
    EXPECT_EQ(r[0], 4.0f);
}

// A matrix by columns, rows 0-based.
struct by_columns {
    std::int64_t m = 0, n = 0;
    std::vector<std::int64_t> start{0};
    std::vector<std::int32_t> row;
    std::vector<float> val;
    void add(std::int32_t i, float v) { row.push_back(i), val.push_back(v); }
    void end_column() { start.push_back(static_cast<std::int64_t>(row.size())), ++n; }
    std::vector<float> factors() const {
        return sparselu::rank_row_factors(m, n, [&](std::int64_t j, auto&& f) {
            for (std::int64_t p = start[j]; p < start[j + 1]; ++p) f(std::int64_t(row[p]), val[p]);
        });
    }
};

// The fit's sweeps one column and one entry at a time, as their definition reads: each row's
// term the mean of its entries' logarithms less their columns' terms, summed by ascending
// column, then each column's likewise.
std::vector<float> plain_sweeps(const by_columns& a) {
    const auto m = static_cast<std::size_t>(a.m), n = static_cast<std::size_t>(a.n);
    std::vector<double> r(m, 0.0), c(n, 0.0), sum(m), count(m);
    auto counts = [](float v) { return v != 0.0f && std::isfinite(v); };
    for (int sweep = 0; sweep < sparselu::rank_scaling_sweeps; ++sweep) {
        std::fill(sum.begin(), sum.end(), 0.0);
        std::fill(count.begin(), count.end(), 0.0);
        for (std::size_t j = 0; j < n; ++j)
            for (auto p = a.start[j]; p < a.start[j + 1]; ++p)
                if (counts(a.val[p])) {
                    sum[a.row[p]] += sparselu::rough_log2(a.val[p]) - c[j];
                    count[a.row[p]] += 1.0;
                }
        for (std::size_t i = 0; i < m; ++i)
            if (count[i] > 0.0) r[i] = sum[i] / count[i];
        for (std::size_t j = 0; j < n; ++j) {
            double s = 0.0, k = 0.0;
            for (auto p = a.start[j]; p < a.start[j + 1]; ++p)
                if (counts(a.val[p])) s += sparselu::rough_log2(a.val[p]) - r[a.row[p]], k += 1.0;
            if (k > 0.0) c[j] = s / k;
        }
    }
    std::vector<float> out(m);
    for (std::size_t i = 0; i < m; ++i)
        out[i] = static_cast<float>(std::exp2(std::clamp(r[i], -120.0, 120.0)));
    return out;
}

TEST(RankRowFactors, SameBitsAsThePlainSweeps) {
    // Rectangular matrices with lines of every length from none to a dense row and column, entries
    // that do not count (zeros, infinities, NaN) and a row twice in a column.
    std::mt19937 g(11);
    std::uniform_real_distribution<double> expo(-40.0, 40.0);
    // The last case holds more entries than the sweeps lay out by line (they then run on the
    // entries by column).
    for (int t = 0; t < 25; ++t) {
        const bool many = t == 24;
        by_columns a;
        a.m = many ? 400 : 1 + static_cast<std::int64_t>(g() % 300);
        const std::int64_t n = many ? 400 : 1 + static_cast<std::int64_t>(g() % 300);
        for (std::int64_t j = 0; j < n; ++j) {
            const int len = j % 11 == 3 ? 0 : static_cast<int>(g() % (many ? 400 : 1 + t % 9));
            for (int k = 0; k < len; ++k) {
                float v = static_cast<float>(std::exp2(expo(g))) * (g() % 2 ? 1.0f : -1.0f);
                switch (g() % 40) {
                    case 0:
                        v = 0.0f;
                        break;
                    case 1:
                        v = std::numeric_limits<float>::infinity();
                        break;
                    case 2:
                        v = std::numeric_limits<float>::quiet_NaN();
                        break;
                    default:
                        break;
                }
                a.add(static_cast<std::int32_t>(g() % a.m), v);
            }
            if (t % 3 == 0 && j % 2 == 0) a.add(0, 3.0f);  // a long row
            if (t % 4 == 1 && j == n / 2)                  // a long column
                for (std::int32_t i = 0; i < a.m; ++i) a.add(i, 0.5f + float(i));
            if (t % 5 == 2 && len > 0) a.add(a.row.back(), 7.0f);  // a row twice
            a.end_column();
        }
        if (many) {
            ASSERT_GT(static_cast<std::int64_t>(a.row.size()), sparselu::rank_fit_layout_max_entries);
        }
        const std::vector<float> got = a.factors(), want = plain_sweeps(a);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(float)), 0) << "case " << t;
    }
}

TEST(RankRowFactors, TakeBackARowScaling) {
    // Rows scaled by 2^k: each factor is 2^k times the unscaled one; a row without entries has 1.
    const std::int32_t m = 50, n = 50;
    std::mt19937 g(5);
    std::uniform_real_distribution<float> v(0.25f, 4.0f);
    by_columns a, b;
    a.m = b.m = m + 1;
    auto shift = [](std::int32_t i) { return (i % 7) * 9 - 27; };
    for (std::int32_t j = 0; j < n; ++j) {
        for (int k = 0; k < 3 + j % 4; ++k) {
            const auto i = static_cast<std::int32_t>((j + k * 7) % m);
            const float x = v(g);
            a.add(i, x);
            b.add(i, std::ldexp(x, shift(i)));
        }
        a.end_column();
        b.end_column();
    }
    const std::vector<float> fa = a.factors(), fb = b.factors();
    for (std::int32_t i = 0; i < m; ++i) EXPECT_NEAR(std::log2(fb[i] / fa[i]), shift(i), 1e-3) << "row " << i;
    EXPECT_EQ(fa[m], 1.0f);
    EXPECT_EQ(fb[m], 1.0f);
}

}  // namespace
