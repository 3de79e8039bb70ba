// The multifrontal trial factorization against the left-looking trial on blocks of symmetric
// pattern: the same pivots, factor structure, statuses and storage where every column takes its
// recommended row, values and residuals as close as rounding allows; a refusal wherever the
// left-looking trial would do anything else (which then takes the block as before).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sparselu/amd_order.hpp"
#include "sparselu/frontal_lu.hpp"
#include "sparselu/ma50bg.hpp"
#include "tests/sparselu/lu_test_support.hpp"

namespace {

using i32 = std::int32_t;
using i64 = std::int64_t;

// A k x k grid of the 5-point convection-diffusion stencil (unsymmetric values, symmetric
// pattern), node x + k y, as (row, column, value) from 0.
struct entry {
    i32 row, col;
    float val;
};
std::vector<entry> grid(int k, float convection, bool neumann) {
    std::vector<entry> e;
    for (int y = 0; y < k; ++y)
        for (int x = 0; x < k; ++x) {
            const int v = x + k * y;
            float diag = neumann ? 0.0f : 4.0f + 0.01f * float((v * 7) % 13);
            const auto side = [&](int xx, int yy, float val) {
                if (xx < 0 || yy < 0 || xx >= k || yy >= k) return;
                e.push_back({xx + k * yy, v, val});
                // Zero column sums: the constant row vector is a left null vector.
                if (neumann) diag -= val;
            };
            side(x - 1, y, -1.0f - convection);
            side(x + 1, y, -1.0f + convection);
            side(x, y - 1, -1.0f - 0.5f * convection);
            side(x, y + 1, -1.0f + 0.5f * convection);
            e.push_back({v, v, diag});
        }
    return e;
}

// The grid of n nodes with a twin of node t: node n, whose column is node t's (its row in both
// columns holding the same value), so that the block is singular, its pattern symmetric.
std::vector<entry> with_twin(std::vector<entry> e, int n, int t) {
    std::vector<entry> twin;
    for (const entry& x : e)
        if (x.col == t) twin.push_back({x.row, n, x.val});
    for (const entry& x : twin)
        if (x.row != t) e.push_back({n, x.row, 0.5f});
    e.push_back({n, t, 2.0f});
    twin.push_back({n, n, 2.0f});
    e.insert(e.end(), twin.begin(), twin.end());
    return e;
}

// The approximate minimum degree order of the pattern (node at each step).
std::vector<i32> amd_steps(int n, const std::vector<entry>& e) {
    std::vector<std::vector<i32>> nb(static_cast<std::size_t>(n));
    for (const entry& t : e)
        if (t.row != t.col) nb[t.col].push_back(t.row);
    std::vector<i64> xadj(1, 0);
    std::vector<i32> adj;
    for (auto& l : nb) {
        std::sort(l.begin(), l.end());
        adj.insert(adj.end(), l.begin(), l.end());
        xadj.push_back(static_cast<i64>(adj.size()));
    }
    std::vector<i32> order, below;
    sparselu::amd_order(n, xadj, adj, n, order, below);
    return order;
}

// The inputs of one trial: columns in the order of the steps, the node's own row recommended.
struct trial_input {
    int n = 0, np = 0;
    std::vector<float> aa, row_scale;
    std::vector<i32> irna, iptra, ip;
    std::vector<i64> limit;
    float cntl[4] = {0.1f, 0.1f, 0.0f, 0.0f};
    i32 icntl[7] = {0, 0, 0, 3, 32, 0, 0};
};
trial_input make_input(int n, std::vector<entry> e, const std::vector<i32>& steps, int dense_back,
                       std::uint32_t scale_seed) {
    trial_input in;
    in.n = n;
    in.np = n - dense_back;
    std::vector<i32> step_of(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) step_of[steps[k]] = k;
    std::stable_sort(e.begin(), e.end(), [&](const entry& a, const entry& b) { return step_of[a.col] < step_of[b.col]; });
    int col = -1;
    for (std::size_t p = 0; p < e.size(); ++p) {
        while (col < step_of[e[p].col]) in.iptra.push_back(static_cast<i32>(p) + 1), ++col;
        in.irna.push_back(e[p].row + 1);
        in.aa.push_back(e[p].val);
    }
    in.ip.resize(n);
    for (int k = 0; k < n; ++k) in.ip[steps[k]] = k + 1;
    in.row_scale.assign(n, 1.0f);
    if (scale_seed != 0) {
        std::mt19937 g(scale_seed);
        std::uniform_real_distribution<float> sc(0.5f, 4.0f);
        for (float& r : in.row_scale) r = sc(g);
    }
    in.limit.assign(n, i64(1) << 40);
    return in;
}

// One trial's results, cut to the factors as the analysis keeps them.
struct result {
    bool done = false;
    std::vector<i32> ip, irnf, iptrl, iptru, info = std::vector<i32>(7, 0);
    std::vector<float> fact;
    float rinfo = 0;
    void cut(int n, int np) {
        const i64 mf = irnf[1], nd = n - np;
        const std::size_t used = static_cast<std::size_t>(iptrl[n - 1] + std::max(mf * nd, mf + nd));
        irnf.resize(used);
        fact.resize(used);
    }
};
result left_looking(const trial_input& in) {
    result r;
    const int n = in.n;
    const int lfact = 20 * static_cast<int>(in.aa.size()) + 2 * n * n + 100;
    r.ip = in.ip;
    r.irnf.assign(lfact, 0);
    r.fact.assign(lfact, 0.0f);
    r.iptrl.assign(n, 0);
    r.iptru.assign(n, 0);
    std::vector<float> w(n);
    std::vector<i32> iw(3 * static_cast<std::size_t>(n));
    std::string em;
    ma50b_trial(n, n, static_cast<i32>(in.aa.size()), in.aa.data(), in.irna.data(), in.iptra.data(), in.cntl, in.icntl,
                r.ip.data(), in.np, lfact, r.fact.data(), r.irnf.data(), r.iptrl.data(), r.iptru.data(), w.data(),
                iw.data(), r.info.data(), r.rinfo, in.row_scale.data(), in.limit.data(), em);
    r.done = r.info[0] == ma50b_status::ok || r.info[0] == ma50b_status::rank_deficient;
    if (r.done) r.cut(n, in.np);
    return r;
}
// analysed: whether the symbolic phase took the block.
result frontal(const trial_input& in, bool& analysed) {
    result r;
    const int n = in.n;
    sparselu::frontal_trial ft;
    analysed = ft.analyse(n, static_cast<i32>(in.aa.size()), in.irna.data(), in.iptra.data(), in.ip.data(), in.np,
                          in.limit.data());
    if (!analysed) return r;
    r.ip = in.ip;
    r.irnf.assign(static_cast<std::size_t>(ft.storage()), 0);
    r.fact.assign(static_cast<std::size_t>(ft.storage()), 0.0f);
    r.iptrl.assign(n, 0);
    r.iptru.assign(n, 0);
    r.done = ft.factorize(in.aa.data(), in.irna.data(), in.iptra.data(), in.cntl, in.icntl, in.row_scale.data(),
                          ft.storage(), r.fact.data(), r.irnf.data(), r.iptrl.data(), r.iptru.data(), r.ip.data(),
                          r.info.data(), r.rinfo);
    if (r.done) r.cut(n, in.np);
    return r;
}

// The largest residual of A x = A xref solved with a result's factors, over the largest |b|.
double residual(const trial_input& in, const result& r) {
    const int n = in.n;
    std::vector<double> xref(n), b(n, 0.0);
    for (int j = 0; j < n; ++j) xref[j] = 1.0 + 0.01 * j;
    auto each = [&](auto&& f) {
        for (int k = 0; k < n; ++k) {
            const int last = k + 1 < n ? in.iptra[k + 1] - 1 : static_cast<int>(in.aa.size());
            for (int p = in.iptra[k] - 1; p < last; ++p) f(in.irna[p] - 1, k, double(in.aa[p]));
        }
    };
    each([&](int i, int k, double v) { b[i] += v * xref[k]; });
    const std::vector<double> x =
        lu_test::solve_block(n, in.np, r.fact.data(), r.irnf.data(), r.iptrl.data(), r.iptru.data(), b);
    std::vector<double> res = b;
    each([&](int i, int k, double v) { res[i] -= v * x[k]; });
    double rmax = 0, bmax = 0;
    for (int i = 0; i < n; ++i) {
        rmax = std::max(rmax, std::fabs(res[i]));
        bmax = std::max(bmax, std::fabs(b[i]));
    }
    return rmax / bmax;
}

// A column's entries (rows or steps) with their values, in order of the rows.
std::vector<std::pair<i32, float>> column_part(const result& r, i64 from, i64 to) {
    std::vector<std::pair<i32, float>> v;
    for (i64 q = from; q < to; ++q) v.emplace_back(r.irnf[q], r.fact[q]);
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return v;
}

// The same structure entry for entry, the values within rounding of the sums' order.
void expect_same_factors(const trial_input& in, const result& got, const result& want, const std::string& what) {
    const int n = in.n;
    EXPECT_EQ(got.ip, want.ip) << what;
    EXPECT_EQ(got.iptrl, want.iptrl) << what;
    EXPECT_EQ(got.iptru, want.iptru) << what;
    EXPECT_EQ(got.info, want.info) << what;
    EXPECT_EQ(got.rinfo, want.rinfo) << what;
    ASSERT_EQ(got.irnf.size(), want.irnf.size()) << what;
    int mismatched = 0;
    for (int k = 0; k < n && mismatched == 0; ++k) {
        const i64 start = k == 0 ? 2 : want.iptrl[k - 1], pivot = want.iptru[k], end = want.iptrl[k];
        const auto compare = [&](i64 from, i64 to, const char* part) {
            const auto a = column_part(got, from, to), b = column_part(want, from, to);
            float big = 0.0f;
            for (const auto& e : b) big = std::max(big, std::fabs(e.second));
            for (std::size_t t = 0; t < a.size(); ++t) {
                const bool same = a[t].first == b[t].first && std::fabs(a[t].second - b[t].second) <= 1e-4f * big;
                if (!same && mismatched++ == 0)
                    ADD_FAILURE() << what << ": column " << k + 1 << " " << part << " entry " << t;
            }
        };
        compare(start, pivot, "U");
        if (end > pivot) {
            EXPECT_EQ(got.irnf[pivot], want.irnf[pivot]) << what << ": pivot of column " << k + 1;
            compare(pivot + 1, end, "L");
        }
    }
    const i64 mf = want.irnf[1], at = want.iptrl[n - 1];
    EXPECT_TRUE(std::equal(got.irnf.begin() + at, got.irnf.begin() + at + mf, want.irnf.begin() + at)) << what;
}

// Grid blocks in minimum degree order (small fronts, merged) and in the natural order (fronts
// wider than a grid line, on the BLAS), with and without a dense part, rows scaled or not.
TEST(FrontalTrial, GridBlocksGiveTheLeftLookingTrialsFactors) {
    struct shape {
        int k;
        bool natural;
        int dense_back;
        std::uint32_t scale_seed;
    } shapes[] = {{40, false, 0, 0}, {40, false, 60, 11}, {45, true, 0, 12}, {36, true, 150, 0}};
    for (const auto& s : shapes) {
        const int n = s.k * s.k;
        const auto e = grid(s.k, 0.3f, false);
        std::vector<i32> steps(n);
        std::iota(steps.begin(), steps.end(), 0);
        if (!s.natural) steps = amd_steps(n, e);
        const trial_input in = make_input(n, e, steps, s.dense_back, s.scale_seed);
        const std::string what = "k " + std::to_string(s.k) + (s.natural ? " natural" : " amd") + ", dense " +
                                 std::to_string(s.dense_back);
        const result want = left_looking(in);
        ASSERT_EQ(want.info[0], ma50b_status::ok) << what;
        bool analysed = false;
        const result got = frontal(in, analysed);
        ASSERT_TRUE(analysed) << what;
        ASSERT_TRUE(got.done) << what;
        expect_same_factors(in, got, want, what);
        const double rgot = residual(in, got), rwant = residual(in, want);
        EXPECT_LE(rgot, 4.0 * rwant + 1e-7) << what;
        EXPECT_LE(rgot, 1e-5) << what;
    }
}

// The diagonal entry (the recommended row) of the column at step k (from 0).
float& recommended_entry(trial_input& in, int k) {
    const int last = k + 1 < in.n ? in.iptra[k + 1] - 1 : static_cast<int>(in.aa.size());
    for (int p = in.iptra[k] - 1; p < last; ++p)
        if (in.ip[in.irna[p] - 1] == k + 1) return in.aa[p];
    ADD_FAILURE() << "no recommended entry in column " << k + 1;
    return in.aa[0];
}

// Where the left-looking trial would take a row not recommended, leave a column without pivot,
// stop at its limit or find an error, or where its kernel's assumptions fail, the frontal kernel
// refuses the block (the caller then runs the left-looking trial).
TEST(FrontalTrial, RefusesEveryBlockTheLeftLookingTrialTreatsOtherwise) {
    const int k = 34, n = k * k;
    const auto plain = grid(k, 0.3f, false);
    const std::vector<i32> steps = amd_steps(n, plain);
    const auto singular = with_twin(plain, n, 300);
    const std::vector<i32> singular_steps = amd_steps(n + 1, singular);
    // What the left-looking trial does with it, when that is other than the frontal kernel's
    // own case.
    const auto takes_another_row = [&](const trial_input& in, const result& r) {
        return r.info[0] == ma50b_status::ok && r.ip != in.ip;
    };
    const auto rank_deficient = [](const trial_input&, const result& r) {
        return r.info[0] == ma50b_status::rank_deficient && r.info[4] == static_cast<i32>(r.ip.size()) - 1;
    };
    const auto stops = [](const trial_input&, const result& r) { return r.info[0] == ma50b_status::trial_stopped; };
    const auto duplicate = [](const trial_input&, const result& r) { return r.info[0] == -4; };
    const auto anything = [](const trial_input&, const result&) { return true; };
    enum { analyse_refuses, factorize_refuses };
    struct variant {
        const char* name;
        int refuses;
        std::function<void(trial_input&)> change;
        std::function<bool(const trial_input&, const result&)> left_looking_does;
    };
    const variant variants[] = {
        {"small recommended entry", factorize_refuses, [](trial_input& in) { recommended_entry(in, 600) = 1e-3f; },
         takes_another_row},
        {"two equal columns", factorize_refuses,
         [&](trial_input& in) { in = make_input(n + 1, singular, singular_steps, 0, 0); }, rank_deficient},
        {"two equal columns, dense part", factorize_refuses,
         [&](trial_input& in) { in = make_input(n + 1, singular, singular_steps, 40, 0); }, rank_deficient},
        {"factors past their limit", analyse_refuses,
         [](trial_input& in) { std::fill(in.limit.begin(), in.limit.end(), i64(3000)); }, stops},
        {"a duplicate entry", analyse_refuses, [](trial_input& in) { in.irna[1] = in.irna[0]; }, duplicate},
        {"an entry without its mirror", analyse_refuses,
         [](trial_input& in) {
             const int p = in.ip[in.irna[0] - 1] == 1 ? 1 : 0;  // an entry of column 1 off its diagonal
             in.aa.erase(in.aa.begin() + p);
             in.irna.erase(in.irna.begin() + p);
             for (std::size_t c = 1; c < in.iptra.size(); ++c) --in.iptra[c];
         },
         anything},
        {"dropping small entries", factorize_refuses, [](trial_input& in) { in.cntl[2] = 1e-3f; }, anything},
        {"a value not finite", factorize_refuses,
         [](trial_input& in) { in.aa[7] = std::numeric_limits<float>::infinity(); }, anything},
    };
    for (const auto& v : variants) {
        trial_input in = make_input(n, plain, steps, 0, 0);
        v.change(in);
        bool analysed = false;
        const result got = frontal(in, analysed);
        EXPECT_EQ(analysed, v.refuses == factorize_refuses) << v.name;
        EXPECT_FALSE(got.done) << v.name;
        EXPECT_TRUE(v.left_looking_does(in, left_looking(in))) << v.name;
    }
}

}  // namespace
