// mc29a and mc19ax: Curtis-Reid scaling by a conjugate-gradient iteration, single precision.
#include "sparselu/mc29_scaling.hpp"

#include <cmath>
#include <string>

#include "platform/edit_format.hpp"
#include "platform/record_io.hpp"
#include "runtime/m_str.hpp"
#include "runtime/vt_output.hpp"

namespace {

constexpr int max_iterations = 100;
// The iteration stops once the weighted sum of squared residuals is at most this much per entry,
// so 1000 entries give a threshold of 100.
constexpr float smin = 0.1f;

// The iteration shared by both routines. Work: rcount (m), ccount (n), cval (n) column
// sums/averages/values, cdir (n) search direction, ravg (m) saved row averages.
void curtis_reid(std::int32_t m, std::int32_t n, std::int32_t ne, const float* a, const std::int32_t* irn,
                 const std::int32_t* icn, float* r, float* c, float* rcount, float* ccount, float* cval, float* cdir,
                 float* ravg) {
    // Every pass uses this same test, so counts and sums cover the same entries. A zero has no
    // logarithm, and an index out of range would write outside the arrays.
    auto takes_part = [&](std::int32_t k) {
        return a[k] != 0.0f && irn[k] >= 1 && irn[k] <= m && icn[k] >= 1 && icn[k] <= n;
    };
    for (std::int32_t i = 0; i < m; ++i) r[i] = rcount[i] = ravg[i] = 0.0f;
    for (std::int32_t j = 0; j < n; ++j) c[j] = ccount[j] = cval[j] = cdir[j] = 0.0f;
    const float sm = smin * static_cast<float>(ne);
    for (std::int32_t k = 0; k < ne; ++k) {
        if (!takes_part(k)) continue;
        const float u = std::log(std::fabs(a[k]));
        const std::int32_t i = irn[k] - 1, j = icn[k] - 1;
        rcount[i] += 1.0f;
        ccount[j] += 1.0f;
        r[i] += u;
        cval[j] += u;
    }
    for (std::int32_t i = 0; i < m; ++i) {
        // An empty row or column gets count 1 to avoid a division by zero; its sums are 0, so its
        // result stays 0.
        if (rcount[i] == 0.0f) rcount[i] = 1.0f;
        r[i] = r[i] / rcount[i];
        ravg[i] = r[i];
    }
    for (std::int32_t j = 0; j < n; ++j) {
        if (ccount[j] == 0.0f) ccount[j] = 1.0f;
        cval[j] = cval[j] / ccount[j];
    }
    // The start takes the column averages as column values, leaving in r each row's mean residual.
    // If that is already small, the loop is skipped and the row results come out as 0, up to
    // rounding: a single entry with logarithm 2 gives r = 0 and c = -2.
    for (std::int32_t k = 0; k < ne; ++k)
        if (takes_part(k)) r[irn[k] - 1] -= cval[icn[k] - 1] / rcount[irn[k] - 1];
    float e = 0.0f, q = 1.0f, s = 0.0f;
    for (std::int32_t i = 0; i < m; ++i) s += rcount[i] * r[i] * r[i];
    bool converged_in_loop = false;
    if (s > sm) {
        for (int iter = 1; iter <= max_iterations; ++iter) {
            // Each round makes two half steps, first columns from rows, then rows from columns. c
            // still carries its scaled value from the round before, which the recurrence needs.
            for (std::int32_t k = 0; k < ne; ++k)
                if (takes_part(k)) c[icn[k] - 1] += r[irn[k] - 1];
            float s1 = s;
            s = 0.0f;
            for (std::int32_t j = 0; j < n; ++j) {
                const float v = -c[j] / q;
                c[j] = v / ccount[j];
                s += v * c[j];
            }
            float e1 = e;
            // e is built from the ratio of the new residual norm to the last one, and q = 1 - e
            // divides the next half step.
            e = q * s / s1;
            q = 1.0f - e;
            if (s <= sm) e = 0.0f;
            // Multiplying by the count turns the mean back into a sum, ready for the column terms
            // to be added. On convergence e is 0, which clears r.
            for (std::int32_t i = 0; i < m; ++i) r[i] = r[i] * e * rcount[i];
            if (s <= sm) {
                converged_in_loop = true;
                break;
            }
            // In the first round e1 is 0, so em is 0 and the search direction starts as c alone.
            const float em = e * e1;
            for (std::int32_t k = 0; k < ne; ++k)
                if (takes_part(k)) r[irn[k] - 1] += c[icn[k] - 1];
            s1 = s;
            s = 0.0f;
            for (std::int32_t i = 0; i < m; ++i) {
                const float v = -r[i] / q;
                r[i] = v / rcount[i];
                s += v * r[i];
            }
            e1 = e;
            e = q * s / s1;
            const float q1 = q;
            q = 1.0f - e;
            // With q set to 1, the last update of the column values is divided by q1 alone.
            if (s <= sm) q = 1.0f;
            const float qm = q * q1;
            for (std::int32_t j = 0; j < n; ++j) {
                cdir[j] = (em * cdir[j] + c[j]) / qm;
                cval[j] += cdir[j];
            }
            if (s <= sm) break;
            for (std::int32_t j = 0; j < n; ++j) c[j] = c[j] * e * ccount[j];
        }
    }
    // The final step divides by the count, so r must be in sum form; the exit inside the loop has
    // already left it so.
    if (!converged_in_loop)
        for (std::int32_t i = 0; i < m; ++i) r[i] = r[i] * rcount[i];
    for (std::int32_t k = 0; k < ne; ++k)
        if (takes_part(k)) r[irn[k] - 1] += cval[icn[k] - 1];
    // The results are natural logarithms to be added: log|a| + r + c is brought close to 0 over
    // the entries, so the scaling factors are exp(r) and exp(c).
    for (std::int32_t i = 0; i < m; ++i) r[i] = r[i] / rcount[i] - ravg[i];
    for (std::int32_t j = 0; j < n; ++j) c[j] = -cval[j];
}

}  // namespace

void mc29a(std::int32_t m, std::int32_t n, std::int32_t ne, const float* a, const std::int32_t* irn,
           const std::int32_t* icn, float* r, float* c, float* w, std::int32_t lp, std::int32_t& ifail) {
    ifail = 0;
    // The dimensions are tested before the entry count, so -1 wins when both are wrong. On failure
    // r and c are left untouched, and lp below 1 suppresses the message.
    if (m < 1 || n < 1)
        ifail = -1;
    else if (ne < 1)
        ifail = -2;
    if (ifail != 0) {
        if (lp >= 1) {
            std::string msg;
            vtio::write_line(lp, "", msg);
            vtio::write_line(lp, " **** Error return from MC29A ****", msg);
            vtio::write_line(lp, " IFAIL =" + vtfmt::format_int(ifail, "I3"), msg);
        }
        return;
    }
    // The work array is cut into five pieces, so w needs 2m + 3n places.
    curtis_reid(m, n, ne, a, irn, icn, r, c, w, w + m, w + m + n, w + m + 2 * n, w + m + 3 * n);
}

void mc19ax(std::int32_t n, std::int32_t na, const float* a, const std::int32_t* irn, const std::int32_t* icn,
            float* r, float* c, float* w) {
    mc19b::ifail = 0;
    if (n < 1) {
        mc19b::ifail = 1;
    } else if (na < 1) {
        // Without entries the logarithms are 0, meaning factors of 1, and this counts as success.
        for (std::int32_t i = 0; i < n; ++i) r[i] = c[i] = 0.0f;
        return;
    } else {
        // An index out of range is an error here, whereas mc29a skips such an entry. The loop goes
        // on after the first one so that each is reported; zeros are exempt, as they take no part
        // in the scaling.
        for (std::int32_t k = 0; k < na; ++k) {
            if (a[k] == 0.0f) continue;
            if (irn[k] >= 1 && irn[k] <= n && icn[k] >= 1 && icn[k] <= n) continue;
            std::string line = " MC19 ERROR. ELEMENT" + vtfmt::format_int(k + 1, "I5") + " IS IN ROW" +
                               vtfmt::format_int(irn[k], "I5") + " AND COL" + vtfmt::format_int(icn[k], "I5");
            while (!line.empty() && line.back() == ' ') line.pop_back();
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, line);
            mc19b::ifail = 3;
        }
    }
    if (mc19b::ifail != 0) {
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "\\\\n Error return ",
                               m_str::str_from_int(mc19b::ifail), " from MC19.");
        return;
    }
    // For a square matrix, w needs 5n places.
    curtis_reid(n, n, na, a, irn, icn, r, c, w, w + n, w + 2 * n, w + 3 * n, w + 4 * n);
}
