// ma50c and ma48c.
#include "sparselu/ma48c_solve.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/m_str.hpp"
#include "runtime/vt_output.hpp"
#include "sparselu/lu_controls.hpp"
#include "sparselu/lu_view.hpp"
#include "sparselu/ma48bg.hpp"

namespace {

using sparselu::view1;
using i64 = std::int64_t;

// Column order of the dense kernel after its rejections: perm[p] (0-based) = the dense column
// now at position p.
std::vector<std::int32_t> dense_column_order(std::int32_t nf, std::int32_t rank, const std::int32_t* ipiv) {
    // Rejected columns are recorded from the end of ipiv as negative numbers. When the next one
    // names column j, that column goes to the last open position and j stays, because the column
    // swapped in has yet to be judged. With nf = 3, rank = 2 and a last ipiv of -1, perm becomes
    // (2, 1, 0): the first two are accepted and column 0 is rejected.
    std::vector<std::int32_t> perm(nf);
    for (std::int32_t p = 0; p < nf; ++p) perm[p] = p;
    std::int32_t j = 1, t = 1;
    for (std::int32_t k = 1; k <= nf; ++k) {
        if (t <= nf - rank && -ipiv[nf - t] == j) {
            if (k < nf) std::swap(perm[j - 1], perm[nf + j - k - 1]);
            ++t;
        } else {
            ++j;
        }
    }
    return perm;
}

}  // namespace

// Solves with the factors of one block. Behind two leading positions, column k keeps its U part up
// to iptru(k) and its L part from there to iptrl(k); the dense mf by nf part follows the last
// column. U entries are stored with their sign reversed and refer to pivot numbers, L entries
// refer to rows, and the first L entry is the inverse of the pivot. w needs nr + nc entries, and b
// is left as it is.
void ma50c(std::int32_t nr, std::int32_t nc, bool trans, std::int32_t np, const float* fact_,
           const std::int32_t* irnf_, const std::int32_t* iptrl_, const std::int32_t* iptru_, const float* b_, float* x_,
           float* w_) {
    view1<const std::int32_t> iptrl(iptrl_, nc), iptru(iptru_, nc);
    const i64 lastpos = std::max<i64>(2, iptrl(nc));
    const std::int32_t mf = irnf_[1];
    const std::int32_t nf = nc - np;
    const i64 f = iptrl(nc);
    view1<const float> fact(fact_, f + std::max<i64>(i64(mf) * nf, 0) + 1);
    view1<const std::int32_t> irnf(irnf_, lastpos + mf + nf + 1);
    // The column before the first ends at position 2, so the two leading positions belong to no
    // column.
    auto pl = [&](i64 k) -> i64 { return k == 0 ? 2 : iptrl(k); };
    view1<float> w(w_, i64(nr) + nc);
    const float* dense = fact_ + f;
    // Beside the dense values, the integer array holds the mf row numbers of the dense part and
    // then its nf pivot entries.
    const std::int32_t* drows = irnf_ + f;
    const std::int32_t* ipiv = irnf_ + f + mf;
    // Rank of the dense kernel: accepted pivots come first, rejections are negative.
    std::int32_t rank = 0;
    if (mf > 0 && nf > 0)
        while (rank < nf && ipiv[rank] > 0) ++rank;
    // The dense part is stored column by column with mf values in each.
    auto d = [&](i64 i, i64 j) { return dense[i + j * mf]; };  // 0-based

    if (!trans) {
        view1<const float> b(b_, nr);
        view1<float> x(x_, nc);
        // The elimination works on a copy indexed by row, while y behind it is indexed by pivot.
        for (i64 i = 1; i <= nr; ++i) w(i) = b(i);
        view1<float> y = w.from(nr + 1);  // nc entries: y of the pivot columns
        for (i64 k = 1; k <= nc; ++k) {
            x(k) = 0.0f;
            y(k) = 0.0f;
        }
        for (i64 k = 1; k <= np; ++k) {
            const i64 l1 = i64(iptru(k)) + 1, l2 = pl(k);
            // A column without an L part has no pivot: its y stays 0 and the back substitution
            // sets its x to 0.
            if (l2 < l1) continue;
            // The multiplication is really a division by the pivot: a pivot of 4 is stored as
            // 0.25, so a right-hand side of 8 gives 2.
            const float yk = w(irnf(l1)) * fact(l1);
            y(k) = yk;
            for (i64 p = l1 + 1; p <= l2; ++p) w(irnf(p)) -= yk * fact(p);
        }
        if (mf > 0 && nf > 0) {
            std::vector<float> r(mf);
            for (i64 i = 0; i < mf; ++i) r[i] = w(drows[i]);
            // The interchanges must be applied in the order they were made, and before the
            // substitution, because the dense factors refer to the interchanged rows.
            for (i64 j = 0; j < rank; ++j) std::swap(r[j], r[ipiv[j] - 1]);
            for (i64 j = 0; j < rank; ++j)
                for (i64 i = j + 1; i < mf; ++i) r[i] -= d(i, j) * r[j];
            for (i64 j = rank - 1; j >= 0; --j) {
                // Only the first rank rows and columns take part, so a rejected column never
                // causes a division by its diagonal.
                r[j] /= d(j, j);
                for (i64 i = 0; i < j; ++i) r[i] -= d(i, j) * r[j];
            }
            const auto perm = dense_column_order(nf, rank, ipiv);
            // Results go back to the columns' places before the rejections. Columns that were
            // rejected keep the 0 set at the start.
            for (i64 p = 0; p < rank; ++p) x(np + 1 + perm[p]) = r[p];
        }
        // Going from the last column down, each x(k) is final when it is reached, since all later
        // columns have already added their share to y(k). Columns behind np already have their x
        // from the dense part.
        for (i64 k = nc; k >= 1; --k) {
            if (k <= np) x(k) = pl(k) > iptru(k) ? y(k) : 0.0f;
            const float xk = x(k);
            if (xk == 0.0f) continue;
            for (i64 p = pl(k - 1) + 1; p <= iptru(k); ++p) y(irnf(p)) += fact(p) * xk;
        }
        return;
    }

    // Transposed: forward over the columns gives z of the pivot columns, then the dense part,
    // then back over the pivots for the rows.
    view1<const float> b(b_, nc);
    view1<float> x(x_, nr);
    view1<float> z = w.from(1);  // nc entries
    for (i64 k = 1; k <= nc; ++k) {
        float s = b(k);
        // The U entries of column k refer to earlier pivots, whose z is known by now; the stored
        // sign makes this an addition.
        for (i64 p = pl(k - 1) + 1; p <= iptru(k); ++p) s += fact(p) * z(irnf(p));
        z(k) = s;
    }
    for (i64 i = 1; i <= nr; ++i) x(i) = 0.0f;
    if (mf > 0 && nf > 0) {
        const auto perm = dense_column_order(nf, rank, ipiv);
        // The zeros behind rank matter: the interchanges below may bring them into the first rank
        // rows, and all mf values are written to x.
        std::vector<float> s(mf, 0.0f);
        for (i64 p = 0; p < rank; ++p) s[p] = z(np + 1 + perm[p]);
        for (i64 j = 0; j < rank; ++j) {  // U^T
            for (i64 i = 0; i < j; ++i) s[j] -= d(i, j) * s[i];
            s[j] /= d(j, j);
        }
        for (i64 i = rank - 1; i >= 0; --i)  // L^T over the first rank rows
            for (i64 k = i + 1; k < rank; ++k) s[i] -= d(k, i) * s[k];
        // The transposed solve undoes the row interchanges after the substitutions, so they run
        // from the last to the first.
        for (i64 j = rank - 1; j >= 0; --j) std::swap(s[j], s[ipiv[j] - 1]);
        for (i64 i = 0; i < mf; ++i) x(drows[i]) = s[i];
    }
    // The rows below a pivot are either pivots of later columns or dense rows, so the backward
    // order finds their x complete. Rows that never served as a pivot keep 0.
    for (i64 k = np; k >= 1; --k) {
        const i64 l1 = i64(iptru(k)) + 1, l2 = pl(k);
        if (l2 < l1) continue;
        float s = z(k);
        for (i64 p = l1 + 1; p <= l2; ++p) s -= fact(p) * x(irnf(p));
        x(irnf(l1)) = s * fact(l1);
    }
}

namespace {

// One solve with the block triangular form, in single precision: x from r (both in the
// caller's numbering).
void block_solve(std::int32_t m, std::int32_t n, bool trans, const float* a, const std::int32_t* irn,
                 view1<const std::int32_t> keep, const float* r, float* x, std::vector<float>& bh,
                 std::vector<float>& xh, std::vector<float>& wk) {
    // This is KEEP(kblock + 3), written out because the offsets cannot be built before nb is
    // known. With m = n = 4 it is KEEP(29).
    const std::int32_t nb = keep(i64(m) + 5 * i64(n) + 2 + 3);
    const keep_offsets ko(m, n, nb);
    const i64 newne = i64(keep(ko.kblock)) - 1;
    const std::int32_t rows = trans ? n : m;  // length of the right-hand side
    // Both vectors are indexed from 1 in block order, hence the extra entry. They take the larger
    // dimension because the transposed solve swaps the roles of m and n.
    bh.assign(std::max(m, n) + 1, 0.0f);
    xh.assign(std::max(m, n) + 1, 0.0f);
    wk.assign(static_cast<std::size_t>(m) + n + 2, 0.0f);
    // Into the permuted numbering.
    if (!trans)
        for (i64 i = 1; i <= m; ++i) bh[keep(i)] = r[i - 1];
    else
        for (i64 k = 1; k <= n; ++k) bh[k] = r[keep(i64(m) + k) - 1];
    (void)rows;
    // The slot of block 1 holds the number of blocks instead of a start; its factors begin right
    // behind the permuted entries.
    auto factor_start = [&](i64 jb) { return newne + (jb == 1 ? 1 : keep(ko.kblock + 3 * jb)); };
    std::vector<i64> first(nb + 1);
    {
        i64 j2 = 0;
        for (i64 jb = 1; jb <= nb; ++jb) {
            first[jb] = j2 + 1;
            j2 += keep(ko.nblock + 3 * jb);
        }
    }
    auto solve_block = [&](i64 jb) {
        const i64 nc = keep(ko.nblock + 3 * jb), j1 = first[jb], j2 = j1 + nc - 1;
        const i64 nr = nb == 1 ? m : nc;
        const i64 np = keep(ko.mblock + 3 * jb);
        // A negative value marks a triangular block, which has no stored factors and is solved
        // from its own entries with the diagonal first in each column.
        if (np < 0) {
            if (!trans) {
                for (i64 j = j1; j <= j2; ++j) {
                    const i64 p0 = keep(ko.iptrd + j), p1 = keep(ko.iptrd + j + 1);
                    xh[j] = bh[j] / a[p0 - 1];
                    // These rows lie further down in the same block, so going forward through the
                    // columns finds each bh[j] fully reduced.
                    for (i64 p = p0 + 1; p < p1; ++p) bh[irn[p - 1]] -= a[p - 1] * xh[j];
                }
            } else {
                for (i64 j = j2; j >= j1; --j) {
                    const i64 p0 = keep(ko.iptrd + j), p1 = keep(ko.iptrd + j + 1);
                    float s = bh[j];
                    for (i64 p = p0 + 1; p < p1; ++p) s -= a[p - 1] * xh[irn[p - 1]];
                    xh[j] = s / a[p0 - 1];
                }
            }
            return;
        }
        const i64 start = factor_start(jb);
        const float* f = a + start - 1;
        const std::int32_t* fi = irn + start - 1;
        // The pointers are counted from the start of the block's factors, so ma50c gets them from
        // the block's first column on, together with the factor address.
        const std::int32_t* pl = keep.at(ko.iptrl + j1);
        const std::int32_t* pu = keep.at(ko.iptru + j1);
        if (!trans)
            ma50c(static_cast<std::int32_t>(nr), static_cast<std::int32_t>(nc), false, static_cast<std::int32_t>(np), f,
                  fi, pl, pu, &bh[j1], &xh[j1], wk.data());
        else
            ma50c(static_cast<std::int32_t>(nr), static_cast<std::int32_t>(nc), true, static_cast<std::int32_t>(np), f,
                  fi, pl, pu, &bh[j1], &xh[j1], wk.data());
    };
    if (!trans) {
        // Once a block is solved, its columns' entries outside the diagonal blocks are subtracted
        // from the right-hand side. Those entries lie in rows of later blocks, so the ascending
        // order is required.
        for (i64 jb = 1; jb <= nb; ++jb) {
            solve_block(jb);
            const i64 nc = keep(ko.nblock + 3 * jb), j1 = first[jb];
            for (i64 j = j1; j < j1 + nc; ++j)
                for (i64 p = keep(ko.iptro + j); p < keep(ko.iptro + j + 1); ++p)
                    bh[irn[p - 1]] -= a[p - 1] * xh[j];
        }
    } else {
        // Transposed, the dependence turns round: a block needs the results of later blocks, so
        // the loop runs backwards and subtracts before it solves.
        for (i64 jb = nb; jb >= 1; --jb) {
            const i64 nc = keep(ko.nblock + 3 * jb), j1 = first[jb];
            for (i64 j = j1; j < j1 + nc; ++j)
                for (i64 p = keep(ko.iptro + j); p < keep(ko.iptro + j + 1); ++p)
                    bh[j] -= a[p - 1] * xh[irn[p - 1]];
            solve_block(jb);
        }
    }
    // Back to the caller's numbering.
    if (!trans)
        for (i64 k = 1; k <= n; ++k) x[keep(i64(m) + k) - 1] = xh[k];
    else
        for (i64 i = 1; i <= m; ++i) x[i - 1] = xh[keep(i)];
}

// Per equation of op(A) x = rhs: the residual rhs - op(A) x in 8 bytes, the sum |op(A)| |x| and
// the largest |op(A)| of the row, side by side (an entry's three updates meet one line).
struct row_sums {
    double r = 0.0, ax = 0.0, rownorm = 0.0;
};

// The sums of every equation, in the caller's numbering. Without transposition they are formed
// at the rows' positions in block order (the entries' own row numbers) and moved back at the end;
// transposed, an equation is a column, summed in one place. Each sum takes its terms in the
// same order either way.
void residual(std::int32_t m, std::int32_t n, bool trans, const float* a, const std::int32_t* irn,
              view1<const std::int32_t> keep, const float* rhs, const float* x, std::vector<row_sums>& sums,
              std::vector<row_sums>& work, std::vector<float>& xwork) {
    const std::int32_t nb = keep(i64(m) + 5 * i64(n) + 2 + 3);
    const keep_offsets ko(m, n, nb);
    const std::int32_t len = trans ? n : m;
    sums.assign(len, row_sums{});
    // Visits a column's entries inside its diagonal block and then those outside it. The original
    // values are still there after the factorization because the factors are stored behind them.
    auto each_entry = [&](i64 j, auto&& f) {
        for (i64 p = keep(ko.iptrd + j); p < keep(ko.iptrd + j + 1); ++p) f(irn[p - 1], double(a[p - 1]));
        for (i64 p = keep(ko.iptro + j); p < keep(ko.iptro + j + 1); ++p) f(irn[p - 1], double(a[p - 1]));
    };
    if (!trans) {
        work.assign(m + 1, row_sums{});
        for (i64 i = 1; i <= m; ++i) work[keep(i)].r = rhs[i - 1];
        for (i64 j = 1; j <= n; ++j) {
            const float xj = x[keep(i64(m) + j) - 1];
            each_entry(j, [&](std::int32_t row, double v) {
                row_sums& s = work[row];
                // v is in 8 bytes, so the product of two single-precision values is exact and
                // rounding enters only when it is subtracted. The residual would otherwise be too
                // rough to improve x.
                s.r -= v * xj;
                s.ax += std::fabs(v * xj);
                s.rownorm = std::max(s.rownorm, std::fabs(v));
            });
        }
        for (i64 i = 1; i <= m; ++i) sums[i - 1] = work[keep(i)];
        return;
    }
    // x by the rows' positions in block order.
    xwork.assign(m + 1, 0.0f);
    for (i64 i = 1; i <= m; ++i) xwork[keep(i)] = x[i - 1];
    for (i64 j = 1; j <= n; ++j) {
        // Column j in block order is equation oc of the caller, which fixes both the right-hand
        // side read here and the place of the result.
        const i64 oc = keep(i64(m) + j);
        row_sums s{rhs[oc - 1], 0.0, 0.0};
        each_entry(j, [&](std::int32_t row, double v) {
            s.r -= v * xwork[row];
            s.ax += std::fabs(v * xwork[row]);
            s.rownorm = std::max(s.rownorm, std::fabs(v));
        });
        sums[oc - 1] = s;
    }
}

// Componentwise backward errors of x (Oettli-Prager) from the residual: omega1 over the
// equations with a nonzero scale |op(A)||x| + |rhs|, omega2 over the others.
void backward_errors(const std::vector<row_sums>& sums, const float* rhs, const float* x, std::int32_t xlen,
                     double& omega1, double& omega2) {
    double xmax = 0.0;
    for (i64 i = 0; i < xlen; ++i) xmax = std::max(xmax, double(std::fabs(x[i])));
    omega1 = omega2 = 0.0;
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const row_sums& s = sums[i];
        const double d1 = s.ax + std::fabs(double(rhs[i]));
        // With a residual of 0.5, a sum of 3 and a right-hand side of 1, the equation gives 0.5 /
        // 4 = 0.125. An equation whose scale and residual are both zero is left out.
        if (d1 > 0.0) {
            omega1 = std::max(omega1, std::fabs(s.r) / d1);
        } else if (s.r != 0.0) {
            const double d2 = s.ax + s.rownorm * xmax;
            omega2 = std::max(omega2, d2 > 0.0 ? std::fabs(s.r) / d2 : 1.0);
        }
    }
}

}  // namespace

// Maps the right-hand side into block order, solves block by block and maps x back, all in
// block_solve. JOB 1 stops there, JOB 2 adds the two backward errors, and JOB 4 repeats residual,
// correction solve and error estimate. The KEEP arrays and the storage must be those ma48bg left.
// error is written only for JOB 2 (two values) and JOB 4 (three values).
void ma48c(std::int32_t m, std::int32_t n, bool trans, std::int32_t job, std::int32_t la, const float* a,
           const std::int32_t* irn, const std::int32_t* keep_, const float* cntl_, const std::int32_t* icntl_,
           const float* rhs, float* x, float* error, float* w, std::int32_t* iw, std::int32_t* info) {
    (void)la;
    (void)w;
    (void)iw;
    info[0] = 0;
    // JOB 3 is refused like any other unknown value, before x is touched.
    if (job != 1 && job != 2 && job != 4) {
        info[0] = -9;
        return;
    }
    view1<const float> cntl(cntl_, lu_arrays::ncntl);
    view1<const std::int32_t> icntl(icntl_, lu_arrays::nicntl);
    const std::int32_t nb = keep_[i64(m) + 5 * i64(n) + 2 + 3 - 1];
    const keep_offsets ko(m, n, nb);
    view1<const std::int32_t> keep(keep_, ko.lblock + nb);
    const std::int32_t xlen = trans ? m : n, rlen = trans ? n : m;
    std::vector<float> bh, xh, wk;
    // The three work vectors are handed in so that the refinement steps can reuse their memory.
    block_solve(m, n, trans, a, irn, keep, rhs, x, bh, xh, wk);
    if (job == 1) return;

    std::vector<row_sums> sums, work;
    std::vector<float> xwork;
    double omega1 = 0, omega2 = 0;
    residual(m, n, trans, a, irn, keep, rhs, x, sums, work, xwork);
    backward_errors(sums, rhs, x, xlen, omega1, omega2);
    if (job == 2) {
        error[0] = static_cast<float>(omega1);
        error[1] = static_cast<float>(omega2);
        return;
    }
    // JOB 4: refine while a step reduces the backward error enough.
    const double eps = 1.1920929e-07;
    // best holds the last accepted x, so that a step which makes matters worse can be taken back.
    std::vector<float> rf(rlen), dx(xlen), best(x, x + xlen);
    double last = omega1 + omega2;
    std::int32_t steps = 0;
    bool converged = last <= eps;
    double dxnorm = 0.0;
    while (!converged && steps < icntl(9)) {
        // The residual is formed in 8 bytes and rounded only here, since the correction solve
        // works in single precision.
        for (i64 i = 0; i < rlen; ++i) rf[i] = static_cast<float>(sums[i].r);
        block_solve(m, n, trans, a, irn, keep, rf.data(), dx.data(), bh, xh, wk);
        ++steps;
        dxnorm = 0.0;
        for (i64 j = 0; j < xlen; ++j) {
            x[j] += dx[j];
            dxnorm = std::max(dxnorm, double(std::fabs(dx[j])));
        }
        residual(m, n, trans, a, irn, keep, rhs, x, sums, work, xwork);
        backward_errors(sums, rhs, x, xlen, omega1, omega2);
        const double now = omega1 + omega2;
        // With CNTL(5) = 0.5 and a last error of 1e-4, a step that reaches 6e-5 ends the loop but
        // its x is kept, while one that reaches 2e-4 is taken back.
        if (now > cntl(5) * last) {
            // The step no longer pays: keep the better of the last two and stop.
            if (now > last) {
                std::copy(best.begin(), best.end(), x);
                // The errors are computed again so that the reported values belong to the restored
                // x.
                residual(m, n, trans, a, irn, keep, rhs, x, sums, work, xwork);
                backward_errors(sums, rhs, x, xlen, omega1, omega2);
            }
            // Coming to a standstill counts as a regular end, so info stays 0.
            converged = true;
            break;
        }
        std::copy(x, x + xlen, best.begin());
        last = now;
        converged = now <= eps;
    }
    double xnorm = 0.0;
    for (i64 j = 0; j < xlen; ++j) xnorm = std::max(xnorm, double(std::fabs(x[j])));
    error[0] = static_cast<float>(omega1);
    error[1] = static_cast<float>(omega2);
    // The size of the last correction relative to x. It is 0 when no step was made, and the test
    // avoids dividing by zero when x is all zeros.
    error[2] = static_cast<float>(xnorm > 0.0 ? dxnorm / xnorm : 0.0);
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, " [MA48C. Iterative refinement took ",
                           m_str::str_from_int(steps), " steps.]");
    // Reached only when the ICNTL(9) steps ran out while the error was still falling fast enough,
    // or when no step was allowed and the first solve was not accurate enough.
    if (!converged) info[0] = -8;
}
