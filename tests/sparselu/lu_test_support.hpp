// Helpers of the sparse LU tests: random matrices, a reader of one block's factor layout
// that solves with it, and LAPACK in double precision as the reference.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

extern "C" {
void sgetrf_(const int* m, const int* n, float* a, const int* lda, int* ipiv, int* info);
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetrs_(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda, const int* ipiv,
             double* b, const int* ldb, int* info, std::size_t len);
void dgecon_(const char* norm, const int* n, const double* a, const int* lda, const double* anorm, double* rcond,
             double* work, int* iwork, int* info, std::size_t len);
}

namespace lu_test {

// A sparse matrix by columns (1-based row numbers).
struct csc {
    int m = 0, n = 0;
    std::vector<int> colstart;  // n + 1 entries, 1-based positions
    std::vector<int> row;
    std::vector<float> val;
    int ne() const { return static_cast<int>(row.size()); }
    std::vector<double> dense() const {
        std::vector<double> d(static_cast<std::size_t>(m) * n, 0.0);
        for (int j = 0; j < n; ++j)
            for (int p = colstart[j] - 1; p < colstart[j + 1] - 1; ++p)
                d[(row[p] - 1) + static_cast<std::size_t>(j) * m] += val[p];
        return d;
    }
};

// Random n x n sparse matrix with a nonzero diagonal, about per_col entries per column,
// and some dense trailing columns.
inline csc random_sparse(int n, int per_col, int dense_cols, std::uint32_t seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<float> v(-1.0f, 1.0f);
    std::uniform_int_distribution<int> r(1, n);
    csc a;
    a.m = a.n = n;
    a.colstart.push_back(1);
    for (int j = 1; j <= n; ++j) {
        std::vector<int> rows{j};
        const int count = j > n - dense_cols ? n : per_col;
        if (count >= n) {
            rows.clear();
            for (int i = 1; i <= n; ++i) rows.push_back(i);
        } else {
            while (static_cast<int>(rows.size()) < count) {
                int i = r(g);
                if (std::find(rows.begin(), rows.end(), i) == rows.end()) rows.push_back(i);
            }
        }
        std::shuffle(rows.begin(), rows.end(), g);
        for (int i : rows) {
            a.row.push_back(i);
            a.val.push_back(i == j ? 2.0f + v(g) : v(g));
        }
        a.colstart.push_back(static_cast<int>(a.row.size()) + 1);
    }
    return a;
}

// Reciprocal condition number (1-norm) of a dense square matrix, and its LU in x.
inline double rcond_of(std::vector<double> d, int n) {
    double anorm = 0;
    for (int j = 0; j < n; ++j) {
        double s = 0;
        for (int i = 0; i < n; ++i) s += std::fabs(d[i + static_cast<std::size_t>(j) * n]);
        anorm = std::max(anorm, s);
    }
    std::vector<int> ipiv(n), iwork(n);
    std::vector<double> work(4 * n);
    int info = 0;
    dgetrf_(&n, &n, d.data(), &n, ipiv.data(), &info);
    if (info != 0) return 0.0;
    double rc = 0;
    dgecon_("1", &n, d.data(), &n, &anorm, &rc, work.data(), iwork.data(), &info, 1);
    return rc;
}

// x solving the dense system in double (LAPACK).
inline std::vector<double> dense_solve(std::vector<double> d, int n, std::vector<double> b, bool trans = false) {
    std::vector<int> ipiv(n);
    int info = 0, one = 1;
    dgetrf_(&n, &n, d.data(), &n, ipiv.data(), &info);
    dgetrs_(trans ? "T" : "N", &n, &one, d.data(), &n, ipiv.data(), b.data(), &n, &info, 1);
    return b;
}

inline double rel_err(const std::vector<double>& x, const std::vector<double>& ref) {
    double num = 0, den = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        num = std::max(num, std::fabs(x[i] - ref[i]));
        den = std::max(den, std::fabs(ref[i]));
    }
    return num / den;
}

// Solves A x = b with the factors of one block as the block factorization leaves them
// (no column permutation, square, full rank), in double.
inline std::vector<double> solve_block(int n, int np, const float* fact, const int* irnf, const int* iptrl,
                                       const int* iptru, std::vector<double> b) {
    auto F = [&](int p) { return static_cast<double>(fact[p - 1]); };
    auto I = [&](int p) { return irnf[p - 1]; };
    auto PL = [&](int k) { return k == 0 ? 2 : iptrl[k - 1]; };
    std::vector<double> y(n + 1, 0.0);
    // Forward: the sparse pivot columns in order.
    for (int k = 1; k <= np; ++k) {
        const int l1 = iptru[k - 1] + 1, l2 = PL(k);
        if (l2 < l1) continue;
        const int prow = I(l1);
        y[k] = b[prow - 1] * F(l1);
        for (int p = l1 + 1; p <= l2; ++p) b[I(p) - 1] -= y[k] * F(p);
    }
    // Dense part.
    const int mf = irnf[1], nf = n - np;
    std::vector<double> x(n + 1, 0.0);
    if (mf > 0 && nf > 0) {
        const int f = PL(n);
        std::vector<double> rhs(mf);
        for (int r = 0; r < mf; ++r) rhs[r] = b[I(f + 1 + r) - 1];
        const float* d = fact + f;  // d[(i) + j*mf], 0-based
        const int* ipiv = irnf + f + mf;
        for (int j = 0; j < nf; ++j) std::swap(rhs[j], rhs[ipiv[j] - 1]);
        for (int j = 0; j < nf; ++j)
            for (int i = j + 1; i < mf; ++i) rhs[i] -= d[i + j * mf] * rhs[j];
        for (int j = nf - 1; j >= 0; --j) {
            rhs[j] /= d[j + j * mf];
            for (int i = 0; i < j; ++i) rhs[i] -= d[i + j * mf] * rhs[j];
        }
        for (int j = 0; j < nf; ++j) x[np + 1 + j] = rhs[j];
    }
    // Backward: U entries are stored negated.
    for (int k = n; k >= 1; --k) {
        if (k <= np) x[k] = y[k];
        for (int p = PL(k - 1) + 1; p <= iptru[k - 1]; ++p) y[I(p)] += F(p) * x[k];
    }
    return std::vector<double>(x.begin() + 1, x.end());
}

}  // namespace lu_test
