// ma28c and ma30c: the solve with LU factors of the older layout.
#include "linearsolution/older_lu_solve.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "runtime/termination.hpp"

namespace {

using i64 = std::int64_t;

// Whether the factors can be walked without leaving their arrays: IP and IQ permutations (up
// to sign), row lengths with room for the pivot, factors inside a and icn, every column inside
// the matrix.
bool factors_fit(std::int32_t n, std::int32_t licn, const std::int32_t* icn, const std::int32_t* lenr,
                 const std::int32_t* lenrl, const std::int32_t* lenoff, const std::int32_t* idisp,
                 const std::int32_t* ip, const std::int32_t* iq) {
    // An empty matrix is turned away first, because the tests below read lenoff[0] and the signs
    // of the last row.
    if (n < 1) return false;
    std::vector<char> seenp(n + 1, 0), seenq(n + 1, 0);
    i64 nfac = 0, noff = 0;
    for (i64 i = 0; i < n; ++i) {
        // The signs of ip and iq are flags (end of a block, singular row), so the range and
        // duplicate tests use the magnitudes.
        const i64 p = std::llabs(ip[i]), q = std::llabs(iq[i]);
        if (p < 1 || p > n || q < 1 || q > n || seenp[p] || seenq[q]) return false;
        seenp[p] = seenq[q] = 1;
        if (lenr[i] < 0 || lenrl[i] < 0 || lenrl[i] > lenr[i]) return false;
        nfac += lenr[i];
        // A negative lenoff[0] says there are no off-diagonal blocks; the rest of lenoff is then
        // left unread and noff stays 0.
        if (lenoff[0] >= 0) {
            if (lenoff[i] < 0) return false;
            noff += lenoff[i];
        }
    }
    // Every row that is divided by its pivot has one: all rows but the singular ones that end a
    // block (ip negative or the last row).
    for (i64 last = n; last >= 1;) {
        // A negative ip marks the last row of a block. With n = 5 and only ip[1] negative, the
        // first pass finds rows 3 to 5 and the second rows 1 to 2.
        i64 firstrow = last;
        while (firstrow > 1 && ip[firstrow - 2] >= 0) --firstrow;
        i64 r = last;
        while (r >= firstrow && iq[r - 1] < 0) --r;
        // A row holds lenrl entries of L, then its pivot, then U. If lenrl equals lenr there is no
        // pivot to divide by.
        for (; r >= firstrow; --r)
            if (lenrl[r - 1] >= lenr[r - 1]) return false;
        last = firstrow - 1;
    }
    const i64 first = idisp[0];
    // Off-diagonal entries fill positions 1 to noff, ahead of the factors: three of them need
    // first to be 4 or more.
    if (first < 1 || noff > first - 1 || first + nfac - 1 > licn) return false;
    for (i64 jj = 0; jj < noff; ++jj)
        if (icn[jj] < 1 || icn[jj] > n) return false;
    for (i64 jj = first - 1; jj < first - 1 + nfac; ++jj)
        if (icn[jj] < 1 || icn[jj] > n) return false;
    return true;
}

}  // namespace

void ma30c(std::int32_t n, const std::int32_t* icn, const float* a, std::int32_t, const std::int32_t* lenr,
           const std::int32_t* lenrl, const std::int32_t* lenoff, const std::int32_t* idisp, std::int32_t* ip,
           const std::int32_t* iq, float* x, float* w, std::int32_t mtype) {
    // 1-based views.
    auto A = [&](i64 p) { return a[p - 1]; };
    auto ICN = [&](i64 p) { return icn[p - 1]; };
    auto W = [&](i64 i) -> float& { return w[i - 1]; };
    const bool offdiag = lenoff[0] >= 0;
    float mresid = 0.0f;
    if (mtype == 1) {
        // The sign flip lets the last row close its block like the others in the loop. It counts
        // on a positive value on entry and is undone after the solve, since ip belongs to the
        // caller.
        ip[n - 1] = -ip[n - 1];
        for (i64 i = 1; i <= n; ++i) W(i) = x[std::abs(ip[i - 1]) - 1];
        i64 lt = 1, iblock = idisp[0], ifirst = 1;
        for (i64 i = 1; i <= n; ++i) {
            float wi = W(i);
            // Off-diagonal entries multiply values of blocks solved earlier in this loop, so the
            // blocks have to be taken in ascending order.
            if (offdiag && lenoff[i - 1] > 0) {
                for (i64 jj = lt; jj < lt + lenoff[i - 1]; ++jj) wi -= A(jj) * W(ICN(jj));
                lt += lenoff[i - 1];
            }
            // The multipliers of L are stored with their sign reversed, hence the addition here
            // and the subtraction for U.
            for (i64 jj = iblock; jj < iblock + lenrl[i - 1]; ++jj) wi += A(jj) * W(ICN(jj));
            iblock += lenr[i - 1];
            W(i) = wi;
            if (ip[i - 1] >= 0) continue;
            // Back substitution over the block ifirst .. i; singular last rows get 0.
            i64 ib = iblock, ii = i;
            while (ii >= ifirst && iq[ii - 1] <= 0) {
                mresid = std::max(mresid, std::fabs(W(ii)));
                W(ii) = 0.0f;
                ib -= lenr[ii - 1];
                --ii;
            }
            for (; ii >= ifirst; --ii) {
                ib -= lenr[ii - 1];
                // With ib = 10, lenrl = 2 and lenr = 5, L lies at 10 and 11, the pivot at 12 and U
                // at 13 and 14.
                const i64 piv = ib + lenrl[ii - 1];
                float wii = W(ii);
                for (i64 jj = piv + 1; jj < ib + lenr[ii - 1]; ++jj) wii -= A(jj) * W(ICN(jj));
                W(ii) = wii / A(piv);
            }
            ifirst = i + 1;
        }
        for (i64 i = 1; i <= n; ++i) x[std::abs(iq[i - 1]) - 1] = W(i);
        ip[n - 1] = -ip[n - 1];
        ma30h::mresid = mresid;
        return;
    }
    // Transposed: blocks from the last to the first.
    std::vector<i64> start(n + 2), offstart(n + 2);
    start[1] = idisp[0];
    offstart[1] = 1;
    for (i64 i = 1; i <= n; ++i) {
        start[i + 1] = start[i] + lenr[i - 1];
        offstart[i + 1] = offstart[i] + (offdiag ? lenoff[i - 1] : 0);
    }
    // The permutations change places for the transpose: iq orders the right-hand side and ip
    // places the solution.
    for (i64 i = 1; i <= n; ++i) W(i) = x[std::abs(iq[i - 1]) - 1];
    i64 iend = n;
    while (iend >= 1) {
        i64 ifirst = iend;
        while (ifirst > 1 && ip[ifirst - 2] >= 0) --ifirst;
        for (i64 i = ifirst; i <= iend; ++i) {
            if (W(i) == 0.0f) continue;
            // At the first singular row with a nonzero value, the rest of the block is set to zero
            // and the largest dropped value is kept in mresid.
            if (iq[i - 1] < 0) {
                for (i64 r = i; r <= iend; ++r) {
                    mresid = std::max(mresid, std::fabs(W(r)));
                    W(r) = 0.0f;
                }
                break;
            }
            const i64 piv = start[i] + lenrl[i - 1];
            W(i) /= A(piv);
            const float wi = W(i);
            // A finished value is spread along its row of U, which is a column of the transpose; a
            // zero value was skipped because it changes nothing.
            for (i64 jj = piv + 1; jj < start[i + 1]; ++jj) W(ICN(jj)) -= A(jj) * wi;
        }
        for (i64 i = iend; i >= ifirst; --i) {
            const float wi = W(i);
            for (i64 jj = start[i]; jj < start[i] + lenrl[i - 1]; ++jj) W(ICN(jj)) += A(jj) * wi;
            // This carries the solved block into blocks with lower numbers, which is why the outer
            // loop runs backwards.
            if (offdiag)
                for (i64 jj = offstart[i + 1] - 1; jj >= offstart[i]; --jj) W(ICN(jj)) -= A(jj) * wi;
        }
        iend = ifirst - 1;
    }
    for (i64 i = 1; i <= n; ++i) x[std::abs(ip[i - 1]) - 1] = W(i);
    ma30h::mresid = mresid;
}

void ma28c(std::int32_t n, float* a, std::int32_t licn, const std::int32_t* icn, std::int32_t* ikeep, float* rhs,
           float* w, std::int32_t mtype) {
    const i64 N = n;
    // The columns of ikeep are n long: for n = 3, lenr starts at 0, ip at 3, iq at 6, lenrl at 9
    // and lenoff at 12.
    const std::int32_t *lenr = ikeep, *iq = ikeep + 2 * N, *lenrl = ikeep + 3 * N, *lenoff = ikeep + 4 * N;
    std::int32_t* ip = ikeep + N;
    if (!factors_fit(n, licn, icn, lenr, lenrl, lenoff, ma28g::idisp, ip, iq)) {
        termination::error_stop("MA28C", "E-Inconsistent factors of the older layout", termination::prog_err_id);
        // If error_stop comes back, rhs is left as it was given.
        return;
    }
    ma30c(n, icn, a, licn, lenr, lenrl, lenoff, ma28g::idisp, ip, iq, rhs, w, mtype);
    ma28f::resid = ma30h::mresid;
}
