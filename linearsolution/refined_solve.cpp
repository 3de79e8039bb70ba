// m4828i: the solve of one right-hand side with the LU factors of the step (either layout),
// iterative refinement driven by the residual check, and the warnings about components that
// changed by orders of magnitude during refinement.
#include <algorithm>
#include <cmath>
#include <string>

#include "files/kxdebg.hpp"
#include "linearsolution/lhs_labels.hpp"
#include "linearsolution/lu_status.hpp"
#include "linearsolution/older_lu_solve.hpp"
#include "linearsolution/rhs_solution.hpp"
#include "manualrefs/vtmanref.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "sparselu/ma48c_solve.hpp"

namespace {

using m_str::str_from_int;
using m_str::str_from_re;

// Switches live in the shared kxdebg table, so a value set through set_sw is seen by other code
// that reads the table, not just by this solve.
bool sw(std::int32_t k) { return kxdebg::debg(k) != 0; }
void set_sw(std::int32_t k, bool on) { kxdebg::debg(k) = on ? 1 : 0; }

using vt_output::say;

std::string trimmed(std::string_view s) { return std::string(vt::trim_right(s)); }

void status_report(const std::int32_t* info, std::string& errmes) {
    zniflg(" ", "ma48c", 0, info, " ", 0, " ", 0, " ", 0, 0, errmes);
}

// Holds the arguments of one m4828i call so that the steps can share them. The vectors in v are
// scratch space used by both the solves and the residual check, so the contents of abrd and w do
// not survive from one step to the next. warnings_shown lasts for the whole call, which keeps the
// warning heading from being printed again by a later pass.
struct solve_call {
    std::string_view caller;
    lhs_view& lhs;
    const float* rhs;
    float* x;
    const refine_vectors& v;
    std::string_view cldesc;
    bool itref;
    lu_state& lu;
    const lhs_label_tables& tables;
    std::string& errmes;
    bool warnings_shown = false;

    std::int32_t n() const { return lhs.neq; }

    // Newer layout: x = A^-1 b with job; b is copied first (the solve reads it while writing x).
    void solve48(std::int32_t job, const float* b, float* out) {
        // Because of this copy b and out may be the same array; refine relies on that when it
        // turns the residual r into the correction in place.
        std::copy(b, b + n(), v.abrd);
        ma48c(n(), n(), lhs.ludecomposetranspose, job, lu.mmnz48, lhs.coefor, lhs.rowor, lhs.keep, lu.cntl, lu.icntl,
              v.abrd, out, lu.error, v.w, lu.iww, lu.info);
        if (lu.info[0] != 0) status_report(lu.info, errmes);
    }
    // Works in place: the right-hand side goes in and the solution comes out in the same vector.
    // The smaller of the two array dimensions is passed, since one length has to hold for both the
    // coefficients and the column numbers.
    void solve28(float* inout) {
        ma28c(n(), lhs.coefor, static_cast<std::int32_t>(std::min(lhs.dimcolor, lhs.dimcor)), lhs.color, lhs.keep,
              inout, v.w, 1);
    }
    // Leaves rhs minus A times cand in v.r, and the sum and maximum of the residual ratios in s
    // and m. The false and the 0 turn off the warnings and statistics of znrsid, so trial
    // candidates print nothing.
    void residual(const float* cand, double& s, double& m) {
        znrsid(lhs, false, cldesc, rhs, cand, residual_vectors{v.r, v.rd, v.abrd, v.w}, 0, s, m, errmes);
    }

    // One pass: first solve, refinement, accuracy warnings, end line.
    void pass();
    bool refine();
    void accuracy_warnings();
};

// x holds the last accepted solution and y the candidate being tried. Each round takes the
// residual of y, decides whether y replaces x, then solves for a correction and adds it to y. The
// normal endings return true with the accepted solution in x.
bool solve_call::refine() {
    float* const y = v.y;
    float* const r = v.r;
    std::copy(x, x + n(), y);
    float normx = 0.0f, normrh = 0.0f;
    for (std::int32_t i = 0; i < n(); ++i) {
        normx = std::max(normx, std::fabs(x[i]));
        normrh = std::max(normrh, std::fabs(rhs[i]));
    }
    // For callers other than "zn", the largest magnitude that each component takes among the
    // candidates is recorded, starting with the first solution. accuracy_warnings compares these
    // with the final values. The table is 1-based, hence i + 1.
    const bool keep_values = caller != "zn";
    if (keep_values)
        for (std::int32_t i = 0; i < n(); ++i) qrinc5::itrefaccwarnvalues(i + 1) = std::fabs(x[i]);
    // Accumulates over the whole refinement and is not reset by a good iteration, so two separate
    // setbacks count the same as one iteration that is worse in both measures.
    std::int32_t nbad = 0;
    double s0 = 0.0, m0 = 0.0, sumrs0 = 0.0, maxrs0 = 0.0;
    for (std::int32_t k = 0; k <= ma28h::maxit; ++k) {
        double s = 0.0, m = 0.0;
        residual(y, s, m);
        double sumres = 0.0, maxres = 0.0;
        for (std::int32_t i = 0; i < n(); ++i) {
            const double a = std::fabs(static_cast<double>(r[i]));
            sumres += a;
            maxres = std::max(maxres, a);
        }
        // The first round only sets the baseline. An exactly zero residual means there is nothing
        // to correct, and x already equals y.
        if (k == 0) {
            if (maxres == 0.0) return true;
            s0 = s;
            m0 = m;
        } else {
            // Switch 231 chooses the yardstick: residual ratios, which are relative to the size of
            // the terms in each equation, or plain absolute residuals.
            const bool ratios = sw(231);
            const double sum_new = ratios ? s : sumres, sum_old = ratios ? s0 : sumrs0;
            const double max_new = ratios ? m : maxres, max_old = ratios ? m0 : maxrs0;
            // An iteration goes unpunished if one measure falls and the other stays equal. With
            // the sum going from 4 to 3 and the maximum staying at 2, nothing is added. If the
            // maximum rises to 2.5 instead, nbad grows by one; if neither measure falls and
            // neither exception applies, it grows by two.
            const bool free_of_penalty =
                (sum_new < sum_old && max_new == max_old) || (sum_new == sum_old && max_new < max_old);
            if (!free_of_penalty) {
                if (sum_new >= sum_old) ++nbad;
                if (max_new >= max_old) ++nbad;
            }
            if (sw(10)) {
                const auto f = [](double d) { return str_from_re(static_cast<float>(d)); };
                if (ratios) {
                    vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0, "ITERATION number ",
                                           str_from_int(k), ". NBAD = ", str_from_int(nbad),
                                           ". SumResidRat=", f(s), ", SumResidRat0=" + f(s0).chars() + ".");
                    vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "MaxResidRat=", f(m),
                                           ", MaxResidRat0=", f(m0), " [0 ones from previous iteration]");
                } else {
                    vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0, "ITERATION number ",
                                           str_from_int(k), ". NBAD = ", str_from_int(nbad),
                                           ". SUMRES=", f(sumres), ", SUMRS0=" + f(sumrs0).chars() + ".");
                    vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "MAXRES=", f(maxres),
                                           ", MAXRS0=", f(maxrs0), " [0 ones from previous iteration]");
                }
            }
            // The estimate divides the relative size of the last correction by the relative size
            // of the residual, so all three divisors must be nonzero. A correction of 0.001 with
            // normx 1, against a residual of 0.000001 with normrh 1, gives about 1000.
            if (maxres != 0.0 && normx != 0.0f && normrh != 0.0f && sw(7)) {
                const float cond = (ma28h::errmax / normx) / (static_cast<float>(maxres) / normrh);
                vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0,
                                       "(\"Condition\" estimate=", str_from_re(cond),
                                       ", Iteration number=", str_from_int(k), ")");
            }
            // Leaves before y is copied, so x keeps the previous accepted candidate. A single
            // penalty still lets y through, and switch 229 disables this stop so that refinement
            // runs on to the iteration limit or a zero residual.
            if (!sw(229) && nbad > 1) return true;
            s0 = s;
            m0 = m;
            // noiter counts accepted candidates. pass sets it to zero, so it equals k at the test
            // below and the round with k equal to maxit returns there.
            ++ma28h::noiter;
            std::copy(y, y + n(), x);
            if (ma28h::noiter == ma28h::maxit || maxres == 0.0) return true;
        }
        // The correction d from A d = r, into r.
        if (lhs.use48)
            solve48(2, r, r);
        else
            solve28(r);
        // The largest correction component is kept in errmax for the condition estimate of the
        // next round.
        float emax = 0.0f;
        for (std::int32_t i = 0; i < n(); ++i) {
            emax = std::max(emax, std::fabs(r[i]));
            y[i] += r[i];
            if (keep_values)
                qrinc5::itrefaccwarnvalues(i + 1) = std::max(qrinc5::itrefaccwarnvalues(i + 1), std::fabs(y[i]));
        }
        ma28h::errmax = emax;
        sumrs0 = sumres;
        maxrs0 = maxres;
    }
    // A positive maxit ends inside the loop; a negative one skips the loop and arrives here.
    errmes = "E-Should not reach here";
    termination::error_stop("M4828I", errmes, termination::prog_err_id);
    return false;
}

// Walks the variables and their components in solution order and compares the largest candidate
// recorded by refine with the final value. It must follow a refine call that recorded those
// values, otherwise the table belongs to some other solve.
void solve_call::accuracy_warnings() {
    // 'a' prints the details of all warnings, 's' stops after ten and reports the remainder as a
    // count.
    const char itrefaccwarn = sw(42) ? 'a' : 's';
    std::int32_t count = 0, j = 0;
    for (std::int32_t var = 1; var <= qrinc1::numcvc; ++var) {
        const char tp = qrinc1::cvctp(var);
        for (std::int32_t c = 1; c <= qrinc1::endcmp(var); ++c) {
            ++j;
            // Counting continues past n without touching x, so the comparison after the loops can
            // detect tables that describe too many components.
            if (j > n()) continue;
            const float xj = x[j - 1];
            if (xj == 0.0f) continue;
            const float cand = qrinc5::itrefaccwarnvalues(j);
            // t is the number of powers of ten by which the largest candidate exceeds the result.
            // For a 'p' component with a result of 0.2 and a candidate of 500, the ratio is 2500
            // and t is about 3.4, which qualifies and prints as "Lose 3 figs." Zero results were
            // skipped above because they would be the divisor.
            const float t = std::log10(cand / std::fabs(xj));
            // The size limits keep quiet about components whose result is small; switch 29 removes
            // the limits, but the factor of 1000 remains.
            const bool due = t >= 3.0f && (sw(29) || (tp == 'p' && std::fabs(xj) >= 0.1f) ||
                                           (tp == 'c' && std::fabs(xj) >= 5.0f));
            if (!due) continue;
            ++count;
            if (!warnings_shown) {
                say("\\\\n ITERATIVE REFINEMENT ACCURACY WARNINGS\\\\n --------------------------------------");
                vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                                       " %%WARNING. Relatively large changes during iterative refinement indicate\\\\n"
                                       "   that the ",
                                       trimmed(cldesc), " results for the following variables");
                say("   may not be very accurate. Please be careful when using/reporting\\\\n   results for these "
                    "variables.");
                say(" [NOTE. If you are able to backsolve for these variables,\\\\n         you may avoid these "
                    "problems.]");
                warnings_shown = true;
            }
            if (count <= 10 || itrefaccwarn == 'a') {
                std::string text;
                std::int32_t ltext = 0;
                eqdvlh(j, tables, text, ltext, errmes);
                // The reported length is clamped to the text that came back, so substr gets a
                // count between zero and the string size.
                text = text.substr(0, static_cast<std::size_t>(std::clamp<std::int32_t>(
                                          ltext, 0, static_cast<std::int32_t>(text.size()))));
                const std::string tail = (t >= 1.0f && t <= 11.0f)
                                             ? "\\\\b [Lose " + str_from_int(static_cast<std::int32_t>(t)).chars() +
                                                   " figs.]"
                                             : std::string("\\\\b [Lose at least 10 figs.]");
                vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, "  " + text + ". Result:",
                                       str_from_re(xj).chars() + ", \\\\bOne candidate:" + str_from_re(cand).chars() +
                                           tail);
                termination::vtwrn("in", 1, "accuracy");
                errmes = "W-Iterative refinement accuracy warnings";
            }
        }
    }
    if (j != n()) {
        errmes = "E-numTested/N mismatch";
        termination::error_stop("M4828I", errmes, termination::prog_err_id);
        return;
    }
    if (count > 10 && itrefaccwarn == 's')
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, " (%% Another ", str_from_int(count - 10),
                               " iterative refinement accurace warnings\\\\n  for this RHS have been suppressed.)");
}

// Solves first, then refines if wanted, then warns. It resets the shared iteration count and
// largest correction, which refine depends on.
void solve_call::pass() {
    ma28h::noiter = 0;
    ma28h::errmax = 0.0f;
    std::int32_t job = 2;
    if (lhs.use48) {
        // The newer layout takes its iteration limit from icntl; the older one uses the limit
        // already held in ma28h.
        ma28h::maxit = lu.icntl[8];
        job = (itref && sw(77)) ? 4 : 2;
        solve48(job, rhs, x);
    } else if (ma28h::istart != 1) {
        // With istart equal to 1 this solve is skipped, and the x supplied by the caller serves as
        // the starting solution for refinement.
        std::copy(rhs, rhs + n(), x);
        solve28(x);
    }
    // Job 4 bypasses the refinement loop here, as do a zero limit and a call without itref.
    const bool refined = job != 4 && ma28h::maxit != 0 && itref;
    if (refined && !refine()) return;
    // For "zn" no candidate magnitudes were recorded, so there is nothing valid to compare.
    if (refined && caller != "zn") accuracy_warnings();
    if (warnings_shown) {
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                               " [End of iterative refinement accuracy warnings for ", trimmed(cldesc),
                               "]\\\\n");
        vtmanref::manreftt("vtd9.7.6", "[See section 7.6 of VTD-9.]", errmes);
    }
}

}  // namespace

// Normally runs a single pass. With switch 228 on it runs four and prints the residual ratios of
// each; x is left with the result of the fourth.
void m4828i(std::string_view caller, lhs_view& lhs, const float* rhs, float* x, const refine_vectors& v,
            std::string_view cldesc, bool itref, lu_state& lu, const lhs_label_tables& tables, std::string& errmes) {
    vt_callinfo::scope ci("M4828I");
    solve_call call{caller, lhs, rhs, x, v, cldesc, itref, lu, tables, errmes};
    if (!sw(228)) {
        call.pass();
        return;
    }
    // Test mode: four passes with different refinement rules.
    set_sw(231, true);
    set_sw(77, false);
    for (std::int32_t kpass = 1; kpass <= 4; ++kpass) {
        call.pass();
        double s = 0.0, m = 0.0;
        call.residual(x, s, m);
        vt_output::vt_to_out_6(vt_output::out_mode::terminal, 0, " KPASS=", str_from_int(kpass),
                               ". SumResidRat=", str_from_re(static_cast<float>(s)),
                               ", MaxResidRat=", str_from_re(static_cast<float>(m)));
        switch (kpass) {
            case 1:
                set_sw(77, true);
                set_sw(231, true);
                break;
            case 2:
                set_sw(77, false);
                // Pass 3 judges by absolute residuals with the early stop disabled; pass 4 then
                // restores the early stop. Switches 77, 229 and 231 are off when the function
                // returns.
                set_sw(229, true);
                set_sw(231, false);
                break;
            case 3:
                set_sw(229, false);
                set_sw(231, false);
                break;
            default:
                set_sw(231, false);
                break;
        }
    }
}
