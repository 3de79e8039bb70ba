// The three dense kernels agree with each other and with LAPACK's sgetrf.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <vector>

#include "sparselu/ma50_dense.hpp"
#include "tests/sparselu/lu_test_support.hpp"

namespace {

struct result {
    std::vector<float> a;
    std::vector<std::int32_t> ipiv;
    std::int32_t rank = 0;
};

enum class kernel { e, f, g };

result run(kernel k, int m, int n, int nb, const std::vector<float>& a0, float pivtol) {
    result r{a0, std::vector<std::int32_t>(std::max(n, 1), 0), 0};
    const int lda = std::max(m, 1);
    switch (k) {
        case kernel::e: ma50e(m, n, r.a.data(), lda, pivtol, r.ipiv.data(), r.rank); break;
        case kernel::f: ma50f(m, n, r.a.data(), lda, pivtol, r.ipiv.data(), r.rank); break;
        case kernel::g: ma50g(m, n, r.a.data(), lda, nb, pivtol, r.ipiv.data(), r.rank); break;
    }
    return r;
}

std::vector<float> random_dense(int m, int n, std::uint32_t seed, int rank_cut = -1) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<float> v(-1.0f, 1.0f);
    std::vector<float> a(static_cast<std::size_t>(m) * n);
    for (auto& x : a) x = v(g);
    if (rank_cut >= 0) {
        // Columns beyond rank_cut repeat earlier ones: exact dependence in float.
        for (int j = rank_cut; j < n; ++j)
            for (int i = 0; i < m; ++i) a[i + static_cast<std::size_t>(j) * m] = a[i + static_cast<std::size_t>(j % std::max(rank_cut, 1)) * m] * (rank_cut > 0 ? 1.0f : 0.0f);
    }
    return a;
}

// Largest difference of the accepted columns over the largest entry, in the infinity norm.
double rel_diff(const result& x, const result& y, int m) {
    double num = 0, den = 0;
    for (int j = 0; j < x.rank; ++j)
        for (int i = 0; i < m; ++i) {
            const std::size_t p = i + static_cast<std::size_t>(j) * m;
            num = std::max(num, double(std::fabs(x.a[p] - y.a[p])));
            den = std::max(den, double(std::fabs(y.a[p])));
        }
    return den == 0 ? num : num / den;
}

TEST(DenseKernels, KernelsAgreeOnOddShapes) {
    const int shapes[][2] = {{1, 1}, {1, 5}, {5, 1}, {7, 7}, {33, 20}, {20, 33}, {130, 130}, {150, 140}, {300, 300}};
    const int nbs[] = {1, 7, 128};
    std::uint32_t seed = 11;
    for (auto [m, n] : shapes) {
        const auto a0 = random_dense(m, n, seed++);
        const result e = run(kernel::e, m, n, 0, a0, 0.0f);
        const result f = run(kernel::f, m, n, 0, a0, 0.0f);
        const double tol = 10.0 * std::max(m, n) * std::numeric_limits<float>::epsilon();
        EXPECT_EQ(e.rank, std::min(m, n));
        EXPECT_EQ(e.ipiv, f.ipiv) << m << "x" << n;
        EXPECT_LE(rel_diff(e, f, m), tol) << m << "x" << n;
        for (int nb : nbs) {
            const result g = run(kernel::g, m, n, nb, a0, 0.0f);
            EXPECT_EQ(g.rank, e.rank);
            EXPECT_EQ(g.ipiv, f.ipiv) << m << "x" << n << " nb " << nb;
            EXPECT_LE(rel_diff(g, f, m), tol) << m << "x" << n << " nb " << nb;
        }
        if (m >= n) {
            // Full column rank: the same factors as LAPACK.
            std::vector<float> s = a0;
            std::vector<int> ip(n);
            int info = 0;
            sgetrf_(&m, &n, s.data(), &m, ip.data(), &info);
            result l{s, std::vector<std::int32_t>(ip.begin(), ip.end()), n};
            EXPECT_EQ(f.ipiv, l.ipiv) << m << "x" << n;
            EXPECT_LE(rel_diff(f, l, m), tol) << m << "x" << n;
        }
    }
}

TEST(DenseKernels, RankDeficientAndZero) {
    // Columns 4.. repeat columns 0..3: rank 4; every kernel rejects the same columns.
    const int m = 12, n = 9;
    const auto a0 = random_dense(m, n, 5, 4);
    const float tol = 1e-4f;
    const result e = run(kernel::e, m, n, 0, a0, tol);
    const result f = run(kernel::f, m, n, 0, a0, tol);
    for (int nb : {1, 3, 128}) {
        const result g = run(kernel::g, m, n, nb, a0, tol);
        EXPECT_EQ(g.rank, 4) << nb;
        EXPECT_EQ(g.ipiv, f.ipiv) << nb;
    }
    EXPECT_EQ(e.rank, 4);
    EXPECT_EQ(f.rank, 4);
    EXPECT_EQ(e.ipiv, f.ipiv);
    for (int p = 5; p <= n; ++p) EXPECT_LT(f.ipiv[p - 1], 0);

    // Dependent columns scattered through a larger matrix: rejections inside and across the
    // blocks and sub-blocks of the blocked kernel.
    {
        const int mm = 150, nn = 140;
        auto b0 = random_dense(mm, nn, 23);
        for (int j = 3; j < nn; j += 7)
            for (int i = 0; i < mm; ++i) b0[i + static_cast<std::size_t>(j) * mm] = b0[i + static_cast<std::size_t>(j - 1) * mm];
        const result bf = run(kernel::f, mm, nn, 0, b0, 1e-3f);
        EXPECT_EQ(bf.rank, nn - 20);
        for (int nb : {8, 40, 64, 128}) {
            const result bg = run(kernel::g, mm, nn, nb, b0, 1e-3f);
            EXPECT_EQ(bg.rank, bf.rank) << nb;
            EXPECT_EQ(bg.ipiv, bf.ipiv) << nb;
            EXPECT_LE(rel_diff(bg, bf, mm), 10.0 * mm * std::numeric_limits<float>::epsilon()) << nb;
        }
    }

    // Zero matrix: everything rejected at position 1.
    const std::vector<float> z(static_cast<std::size_t>(m) * n, 0.0f);
    for (kernel k : {kernel::e, kernel::f, kernel::g}) {
        const result r = run(k, m, n, 4, z, 0.0f);
        EXPECT_EQ(r.rank, 0);
        for (int p = 1; p <= n; ++p) EXPECT_EQ(r.ipiv[p - 1], -1);
        for (float x : r.a) EXPECT_EQ(x, 0.0f);
    }
}

TEST(DenseKernels, ToleranceTiesAndWideMatrices) {
    // A largest entry equal to the tolerance is rejected; equal magnitudes pick the first.
    const std::vector<float> a0 = {0.5f, -0.5f, 0.25f, /* col 2 */ 1.0f, 2.0f, -2.0f};
    for (kernel k : {kernel::e, kernel::f, kernel::g}) {
        const result r = run(k, 3, 2, 2, a0, 0.5f);
        EXPECT_EQ(r.rank, 1);
        EXPECT_EQ(r.ipiv[0], 2);   // column 2 moved to position 1, pivot 2.0 in row 2 (first of the tie)
        EXPECT_EQ(r.ipiv[1], -1);  // column 1 rejected at position 1
        const result t = run(k, 3, 2, 2, a0, 0.0f);
        EXPECT_EQ(t.ipiv[0], 1);  // |0.5| ties |-0.5|: row 1 wins
    }
    // More columns than rows: rank at most m, the rest rejected without zeroing.
    const int m = 3, n = 6;
    const auto w = random_dense(m, n, 9);
    for (kernel k : {kernel::e, kernel::f, kernel::g}) {
        const result r = run(k, m, n, 2, w, 0.0f);
        EXPECT_EQ(r.rank, 3);
        for (int p = 4; p <= n; ++p) EXPECT_EQ(r.ipiv[p - 1], -4);
    }
}

}  // namespace

namespace {

std::int64_t threads_of_process() {
    std::int64_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

}  // namespace

extern "C" int openblas_get_num_threads();

// The BLAS's worker pool ends with the call: no idle worker spins beside a run, and the kernels
// still give their results on the calling thread.
TEST(DenseKernels, BlasPoolEndsAndKernelsStillRun) {
    const std::int64_t before = threads_of_process();
    const int workers = openblas_get_num_threads() - 1;  // 0 once an earlier call ended the pool
    sparselu::blas_single_thread();
    EXPECT_EQ(openblas_get_num_threads(), 1);
    EXPECT_EQ(threads_of_process(), before - workers);
    const int m = 200, n = 200;
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    std::vector<float> a0(static_cast<std::size_t>(m) * n);
    for (auto& x : a0) x = d(gen);
    for (int i = 0; i < n; ++i) a0[static_cast<std::size_t>(i) * m + i] += 8.0f;
    const result g = run(kernel::g, m, n, 32, a0, 0.1f);
    EXPECT_EQ(g.rank, n);
    EXPECT_EQ(threads_of_process(), before - workers);
}
