// Curtis-Reid scaling: mc29a and mc19ax.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "runtime/vt_output.hpp"
#include "sparselu/mc29_scaling.hpp"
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
    mc29a(n, n, static_cast<int>(a.size()), a.data(), ir.data(), ic.data(), r.data(), c.data(), w.data(), 0, ifail);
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

}  // namespace
