// znrsid and znrsos: how well a candidate solution satisfies the left-hand-side system of a
// step, with the accuracy warnings, the class maxima and the statistics of the check.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "files/close_position.hpp"
#include "files/kxdebg.hpp"
#include "headerarray/header_lookup.hpp"
#include "linearsolution/rhs_solution.hpp"
#include "linearsolution/solution_blocks.hpp"
#include "linearsolution/work_records.hpp"
#include "manualrefs/vtmanref.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"

namespace {

using m_str::str_from_int;
using m_str::str_from_re;

// Below this size an equation is treated as too small to judge: it bounds both the solution values
// of an equation with zero right-hand side and the divisor of a residual ratio.
constexpr float small_size = 1.0e-5f;

// Adds the term value x soln(column) to equation eq (0-based).
inline void add_term(const residual_vectors& out, std::int64_t eq, float value, float sol) {
    // The product is formed in single precision and then added to a double sum, so the
    // accumulation itself loses little when large terms cancel.
    const float prod = value * sol;
    out.lhsval[eq] += static_cast<double>(prod);
    out.lhsabv[eq] += std::fabs(prod);
    if (value != 0.0f && sol > out.mxsleq[eq]) out.mxsleq[eq] = sol;
}

// The sums of one equation: of its terms, of their absolute values, and the largest solution
// value with a nonzero coefficient.
struct term_sums {
    double value = 0.0;
    float absolute = 0.0f;
    float largest = 0.0f;
};

// Unscaled value of an entry when the factors are given.
inline float unscaled(float value, const float* rscal, const float* cscal, std::int64_t eq, std::int64_t col) {
    // A scaled entry is the original times its row and column factors, so it is divided by both: 6
    // with factors 2 and 3 gives 1. A null rscal means no scaling; when rscal is given, cscal must
    // be given too.
    return rscal ? value / (rscal[eq] * cscal[col]) : value;
}

// Inverse of the permutation p(1..n) (positions 1..n): inv(p(i)) = i, 0-based in and out.
// False when p is not a permutation.
bool invert(const std::int32_t* p, std::int32_t n, std::vector<std::int32_t>& inv, std::string& errmes) {
    try {
        // Zero marks a position that has not been assigned yet, which is what the duplicate test
        // below looks for.
        inv.assign(static_cast<std::size_t>(n), 0);
    } catch (const std::bad_alloc&) {
        errmes = "E-Allocation of an inverse permutation failed";
        termination::error_stop("ZNRSID", errmes, termination::alloc_err_id, 5014);
        return false;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        // The sign of an entry is ignored. For p = 2, 3, 1 the inverse becomes 3, 1, 2. Since n
        // values that are distinct and within 1..n must cover the range, no further test is needed
        // after the loop.
        const std::int32_t pi = std::abs(p[i]);
        if (pi < 1 || pi > n || inv[static_cast<std::size_t>(pi - 1)] != 0) {
            errmes = "E-Factor description of the LHS is not a permutation";
            termination::error_stop("ZNRSID", errmes, termination::prog_err_id);
            return false;
        }
        inv[static_cast<std::size_t>(pi - 1)] = i + 1;
    }
    return true;
}

// Both entry ranges of permuted column j (1-based) must lie inside the arrays.
bool ranges_fit(const lhs_view& lhs, std::string& errmes) {
    const std::int64_t n = lhs.neq;
    // Two pointer tables of n + 1 elements lie one after the other in keep. For n = 3 they occupy
    // indices 12 to 15 and 16 to 19, so keep needs at least 20 elements. Column j covers the
    // 1-based entries from its own pointer up to one before the next pointer.
    const std::int64_t iptrd = 4 * n, iptro = 5 * n + 1;
    if (lhs.dkeep < iptro + n + 1) {
        errmes = "E-Factor description of the LHS too short";
        termination::error_stop("ZNRSID", errmes, termination::prog_err_id);
        return false;
    }
    // A closing pointer may be one past the last entry, hence the added 1. The smaller dimension
    // counts, because each entry is read from both the coefficient and the row array.
    const std::int64_t lim = std::min(lhs.dimcor, lhs.dimror) + 1;
    for (const std::int64_t base : {iptrd, iptro})
        for (std::int64_t j = 1; j <= n; ++j) {
            const std::int64_t a = lhs.keep[base + j - 1], b = lhs.keep[base + j];
            // Equal pointers are accepted and describe an empty range.
            if (a < 1 || b < a || b > lim) {
                errmes = "E-Factor description of the LHS outside its arrays";
                termination::error_stop("ZNRSID", errmes, termination::prog_err_id);
                return false;
            }
        }
    return true;
}

// Sums of the newer layout. Stored row numbers are permuted positions.
bool sums_of_factor_layout(const lhs_view& lhs, const float* soln, const residual_vectors& out, const float* rscal,
                           const float* cscal, std::string& errmes) {
    const std::int32_t n = lhs.neq;
    // Must come before the summing loops, which follow the pointers in keep without testing them
    // again.
    if (!ranges_fit(lhs, errmes)) return false;
    const std::int64_t iptrd = 4 * std::int64_t(n), iptro = 5 * std::int64_t(n) + 1;
    const std::int32_t* keep = lhs.keep;
    std::vector<std::int32_t> rowinv;
    if (!invert(keep, n, rowinv, errmes)) return false;
    // Turns a stored position into a 0-based original number, or -1 when the stored number is
    // outside the matrix.
    const auto row_of = [&](std::int32_t stored) -> std::int64_t {
        return (stored >= 1 && stored <= n) ? rowinv[static_cast<std::size_t>(stored - 1)] - 1 : -1;
    };
    bool bad = false;
    // When the transpose was decomposed the roles are exchanged: a permuted column holds the terms
    // of one equation, and the stored row numbers lead to components of the solution.
    if (lhs.ludecomposetranspose) {
        std::vector<std::int32_t> colinv;
        if (!invert(keep + n, n, colinv, errmes)) return false;
        // Equation i is permuted column colinv(i); each thread forms the sums of a contiguous
        // block of equations, each in entry order.
        int badflag = 0;
#pragma omp parallel default(none) shared(n, keep, iptrd, iptro, colinv, lhs, soln, out, rscal, cscal, row_of) \
    reduction(| : badflag)
        {
            // Splits the equations as evenly as possible, with the first blocks taking the
            // remainder. For n = 10 and 4 threads the blocks are 0-2, 3-5, 6-7 and 8-9. A thread
            // writes only to the sums of its own equations, so no locking is needed.
            const std::int64_t nt = omp_get_num_threads(), t = omp_get_thread_num();
            const std::int64_t base = n / nt, extra = n % nt;
            const std::int64_t lo = t * base + std::min(t, extra);
            const std::int64_t hi = lo + base + (t < extra ? 1 : 0);
            for (std::int64_t i = lo; i < hi; ++i) {
                const std::int64_t j = colinv[static_cast<std::size_t>(i)];
                for (const std::int64_t p : {iptrd, iptro})
                    for (std::int64_t k = keep[p + j - 1]; k < keep[p + j]; ++k) {
                        const std::int64_t col = row_of(lhs.rowor[k - 1]);
                        if (col < 0) {
                            // A parallel region cannot be left by a return, so a bad row number
                            // sets the flag and is skipped. The reduction merges the flags of the
                            // threads, and the error is reported after the region.
                            badflag = 1;
                            continue;
                        }
                        add_term(out, i, unscaled(lhs.coefor[k - 1], rscal, cscal, i, col), soln[col]);
                    }
            }
        }
        bad = badflag != 0;
    } else {
        // The sums of an equation are formed at its stored row, all three in one place, and
        // moved to the equation's place at the end: the terms come in column order, so each
        // would otherwise reach three arrays and the inverse permutation at a random place.
        // Every equation's terms still add up in the same order.
        static thread_local std::vector<term_sums> acc;
        try {
            // The vector belongs to the thread and outlives the call, so repeated checks of the
            // same size reuse its storage; assign also clears the sums of the previous check.
            acc.assign(static_cast<std::size_t>(n), term_sums{});
        } catch (const std::bad_alloc&) {
            errmes = "E-Allocation of the sums of the residual check failed";
            termination::error_stop("ZNRSID", errmes, termination::alloc_err_id, 5014);
            return false;
        }
        for (std::int64_t j = 1; j <= n && !bad; ++j) {
            // The second group of n elements in keep gives the original number of permuted column
            // j. It must lie within 1..n before it is used to index soln.
            const std::int64_t col = keep[n + j - 1] - 1;
            if (col < 0 || col >= n) {
                bad = true;
                break;
            }
            const float sol = soln[col];
            for (const std::int64_t p : {iptrd, iptro})
                for (std::int64_t k = keep[p + j - 1]; k < keep[p + j]; ++k) {
                    const std::int32_t stored = lhs.rowor[k - 1];
                    if (stored < 1 || stored > n) {
                        // The rest of this column is still walked; the outer loop then ends on the
                        // flag.
                        bad = true;
                        continue;
                    }
                    float value = lhs.coefor[k - 1];
                    // The inverse permutation is looked up only when factors were given, which
                    // spares the unscaled case a scattered read per entry.
                    if (rscal) value = unscaled(value, rscal, cscal, row_of(stored), col);
                    term_sums& t = acc[static_cast<std::size_t>(stored - 1)];
                    const float prod = value * sol;
                    t.value += static_cast<double>(prod);
                    t.absolute += std::fabs(prod);
                    if (value != 0.0f && sol > t.largest) t.largest = sol;
                }
        }
        for (std::int32_t i = 0; i < n && !bad; ++i) {
            // The sign is dropped here just as invert dropped it: with keep[0] = -3, the sums of
            // equation 0 come from slot 2. After a bad row number nothing is moved, and the output
            // keeps the zeros set by check.
            const term_sums& t = acc[static_cast<std::size_t>(std::abs(keep[i]) - 1)];
            out.lhsval[i] = t.value;
            out.lhsabv[i] = t.absolute;
            out.mxsleq[i] = t.largest;
        }
    }
    if (bad) {
        errmes = "E-Row number of the LHS outside the matrix";
        termination::error_stop("ZNRSID", errmes, termination::prog_err_id);
        return false;
    }
    return true;
}

// Sums of the entries lhsst .. lhsst + lhsnz - 1 of the arrays.
bool sums_of_arrays(const lhs_view& lhs, const float* soln, const residual_vectors& out, const float* rscal,
                    const float* cscal, std::string& errmes) {
    // A negative count is treated as an empty matrix.
    const std::int64_t nz = std::max(lhs.lhsnz, 0);
    // Coefficients and column numbers begin at lhsst while row numbers begin at the front of their
    // array, so the limits differ. With lhsst = 11 and 5 entries, elements 10 to 14 of the first
    // two are read and elements 0 to 4 of rowor.
    if (lhs.lhsst < 1 || lhs.lhsst - 1 + nz > std::min(lhs.dimcor, lhs.dimcolor) || nz > lhs.dimror) {
        errmes = "E-LHS entries outside their arrays";
        termination::error_stop("ZNRSID", errmes, termination::prog_err_id);
        return false;
    }
    const std::int32_t n = lhs.neq;
    for (std::int64_t m = 0; m < nz; ++m) {
        const std::int32_t eq = lhs.rowor[m];
        const std::int32_t col = lhs.color[lhs.lhsst - 1 + m];
        if (eq < 1 || eq > n || col < 1 || col > n) {
            errmes = "E-Entry of the LHS outside the matrix";
            termination::error_stop("ZNRSID", errmes, termination::prog_err_id);
            return false;
        }
        // Entries may come in any order, and several for the same place simply add up.
        add_term(out, eq - 1, unscaled(lhs.coefor[lhs.lhsst - 1 + m], rscal, cscal, eq - 1, col - 1), soln[col - 1]);
    }
    return true;
}

template <typename T>
T take(const std::string& rec, std::size_t at) {
    T v;
    std::memcpy(&v, rec.data() + at, sizeof(T));
    return v;
}

// Sums of the entries on the work file: untagged from its start, or tagged after the header
// record and a count record.
bool sums_of_work_file(lhs_view& lhs, const float* soln, const residual_vectors& out, std::string& errmes) {
    std::int64_t count = lhs.lhsnz;
    std::size_t skip = 0;
    std::string rec;
    // Tagged records begin with four extra bytes. The count then lies at offset 4, and an entry
    // has its coefficient, equation and column at 4, 8 and 12; without tags these are at 0, 4 and
    // 8.
    if (lhs.lhblnk) {
        std::string tempch;
        posfil(lhs.lhsun, lhs.lhhead, tempch, errmes);
        if (!linsol_records::read_record("ZNRSID", lhs.lhsun, rec, 8, errmes)) return false;
        // The count from the file replaces the one in the view, which is why lhs is not const on
        // this path.
        lhs.lhsnz = take<std::int32_t>(rec, 4);
        count = lhs.lhsnz;
        skip = 4;
    } else {
        vtrew(lhs.lhsun, errmes);
    }
    const std::int32_t n = lhs.neq;
    for (std::int64_t m = 0; m < count; ++m) {
        if (!linsol_records::read_record("ZNRSID", lhs.lhsun, rec, skip + 12, errmes)) return false;
        const float value = take<float>(rec, skip);
        const std::int32_t eq = take<std::int32_t>(rec, skip + 4), col = take<std::int32_t>(rec, skip + 8);
        if (eq < 1 || eq > n || col < 1 || col > n) {
            errmes = "E-Entry of the LHS work file outside the matrix";
            termination::error_stop("ZNRSID", errmes, termination::read_err_id, 0, lhs.lhsun);
            return false;
        }
        add_term(out, eq - 1, value, soln[col - 1]);
    }
    return true;
}

// Chooses the source of the entries, with the newer layout taking precedence over the work file
// setting. The work file route takes no scale factors, so its entries are summed as stored.
bool accumulate(lhs_view& lhs, const float* soln, const residual_vectors& out, const float* rscal,
                const float* cscal, std::string& errmes) {
    if (lhs.use48) return sums_of_factor_layout(lhs, soln, out, rscal, cscal, errmes);
    if (!lhs.uwflhs) return sums_of_arrays(lhs, soln, out, rscal, cscal, errmes);
    return sums_of_work_file(lhs, soln, out, errmes);
}

using vt_output::say;

// Name of equation eq from the model program: blank when the program gives none.
std::string equation_name(std::int32_t eq, std::string& errmes) {
    std::string name(128, ' ');
    std::int32_t length = 0;
    vteqn1(eq, name, length, errmes);
    // A length that does not fit the buffer is treated like a missing name.
    if (length < 0 || length > 128 || static_cast<std::size_t>(length) > name.size()) return {};
    return std::string(vt::trim_right(std::string_view(name).substr(0, static_cast<std::size_t>(length))));
}

// Prints the equation with its residual and the sum of absolute values, then registers an accuracy
// warning and leaves a W- text in errmes. The map hint appears only when the name starts with
// "number " and has something after it.
void warn_equation(std::int32_t eq, float resid, float d, std::string& errmes) {
    const std::string name = equation_name(eq, errmes);
    vt_output::vt_to_out_6(vt_output::out_mode::terminal, 0, " %%WARNING. Equation ", name,
                           " is not satisfied very accurately.\\\\n (Sum of its terms is ", str_from_re(resid),
                           " while\\\\b sum of their absolute values is ", str_from_re(d).chars() + ".)");
    say(" This is serious since it means that the LHS matrix may\\\\n  not be really invertible.");
    vtmanref::manreftt("vtd3.12.6.1", "[See Section 12.6.1 of VTD-3.]", errmes);
    if (name.size() > 7 && vt::equal_nocase(std::string_view(name).substr(0, 7), "number "))
        say(" (Look at Map produced by program TOLVA to see which \\\\n  equation this is.)");
    termination::vtwrn("in", 1, "accuracy");
    errmes = "W-One equation is not satisfied very accurately";
}

// The check proper; rscal and cscal (or null) unscale the entries as they are summed.
void check(lhs_view& lhs, bool warn, std::string_view cldesc, const float* rhs, const float* soln,
           const residual_vectors& out, std::int32_t debg10, const float* rscal, const float* cscal,
           double& sumresidrat, double& maxresidrat, std::string& errmes) {
    vt_callinfo::scope ci("ZNRSID");
    const std::int32_t n = lhs.neq;
    // The summing routines add to lhsval and lhsabv or leave slots untouched on failure, so the
    // vectors have to start at zero.
    std::fill(out.lhsval, out.lhsval + std::max(n, 0), 0.0);
    std::fill(out.lhsabv, out.lhsabv + std::max(n, 0), 0.0f);
    std::fill(out.mxsleq, out.mxsleq + std::max(n, 0), 0.0f);
    // On failure the two results are not written, so callers see whatever they initialized them
    // to.
    if (!accumulate(lhs, soln, out, rscal, cscal, errmes)) return;
    // The subtraction is done in double and narrowed afterwards, because the two sides nearly
    // cancel for a good solution.
    for (std::int32_t i = 0; i < n; ++i)
        out.resid[i] = static_cast<float>(static_cast<double>(rhs[i]) - out.lhsval[i]);
    sumresidrat = 0.0;
    maxresidrat = 0.0;
    // Equations fall into three classes by the size d of their terms: 1 or more, 0.01 up to 1, and
    // smaller. Each class has its own largest ratio, the equation it came from, and a shared
    // maximum that carries on across calls.
    float classmax[3] = {0.0f, 0.0f, 0.0f};
    std::int32_t classeq[3] = {0, 0, 0};
    float* wholesim[3] = {&kxbas1::maxresidrat1wholesim, &kxbas1::maxresidrat2wholesim,
                          &kxbas1::maxresidrat3wholesim};
    // Smaller equations get more tolerance: a warning needs a ratio of 0.02, 0.1 or 0.2 by class.
    // For d = 2 that means a residual of 0.04, for d = 0.5 one of 0.05.
    constexpr double limit_divisor[3] = {50.0, 10.0, 5.0};
    std::int32_t nwarn = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        // With a zero right-hand side and no solution value above the limit, the equation says
        // nothing about accuracy and is left out of the sum and maximum.
        if (rhs[i] == 0.0f && out.mxsleq[i] <= small_size) continue;
        const float d = std::fabs(rhs[i]) + out.lhsabv[i];
        // Example: a right-hand side of 3 with terms 2 and 0.9 gives a residual of 0.1 and d =
        // 5.9, a ratio of about 0.017 and no warning. A tiny d yields ratio 0, which also avoids
        // dividing by zero.
        const double ratio = d >= small_size ? std::fabs(static_cast<double>(out.resid[i])) / d : 0.0;
        sumresidrat += ratio;
        maxresidrat = std::max(maxresidrat, ratio);
        if (!warn || d < small_size) continue;
        const int c = d >= 1.0f ? 0 : (d >= 0.01f ? 1 : 2);
        const float r4 = static_cast<float>(ratio);
        // The strict comparison keeps the first equation on a tie and leaves classeq at 0 when a
        // class had no nonzero ratio; the printout below skips such a class.
        if (r4 > classmax[c]) {
            classmax[c] = r4;
            classeq[c] = i + 1;
            *wholesim[c] = std::max(*wholesim[c], r4);
        }
        if (std::fabs(static_cast<double>(out.resid[i])) >= static_cast<double>(d) / limit_divisor[c]) {
            ++nwarn;
            // The description of the right-hand side is printed once, ahead of the first warning;
            // after ten equations the rest are only counted.
            if (nwarn == 1) say(std::string("\\\\n ") + std::string(vt::trim_right(cldesc)));
            if (nwarn <= 10) warn_equation(i + 1, out.resid[i], d, errmes);
        }
    }
    // Calls without warnings, such as those made during refinement, end here with the residuals
    // and ratios already set.
    if (!warn) return;
    if (kxdebg::debg(226) != 0) {
        for (int c = 0; c < 3; ++c) {
            if (classeq[c] <= 0) continue;
            const std::string name = equation_name(classeq[c], errmes);
            vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0, "MaxResidRat", str_from_int(c + 1), "=",
                                   str_from_re(classmax[c]), ", Eqno=", str_from_int(classeq[c]),
                                   ". " + name);
        }
        vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0,
                               " MaxResidRat1WholeSim=", str_from_re(kxbas1::maxresidrat1wholesim),
                               ", MaxResidRat2WholeSim=", str_from_re(kxbas1::maxresidrat2wholesim));
        vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0,
                               " MaxResidRat3WholeSim=", str_from_re(kxbas1::maxresidrat3wholesim));
    }
    if (nwarn > 10)
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, " (%% Another ", str_from_int(nwarn - 10),
                               " such warnings for this RHS have been suppressed.)");
    // Adds every warning of this check, including those not printed, to the shared total.
    znwens::nwens += nwarn;
    if (debg10 != 0) {
        float maxres = 0.0f, sumres = 0.0f, maxrat = 0.0f, sumrat = 0.0f;
        std::int32_t nrat = 0;
        for (std::int32_t i = 0; i < n; ++i) {
            const float a = std::fabs(out.resid[i]);
            maxres = std::max(maxres, a);
            sumres += a;
            if (rhs[i] == 0.0f && out.mxsleq[i] <= small_size) continue;
            const float d = std::fabs(rhs[i]) + out.lhsabv[i];
            // These statistics exclude only equations where d is exactly zero, not those below
            // small_size, so their sum and maximum can differ from sumresidrat and maxresidrat.
            if (d == 0.0f) continue;
            const float rat = a / d;
            ++nrat;
            maxrat = std::max(maxrat, rat);
            sumrat += rat;
        }
        vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "\\\\n Max (absolute) residual is ",
                               str_from_re(maxres), ".\\\\n Sum of (absolute) residuals is ",
                               str_from_re(sumres), ".");
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, " Average (absolute) residual is ",
                               str_from_re(sumres / static_cast<float>(n)), ".");
        vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0, "\\\\n Number of residual ratios is ",
                               str_from_int(nrat), ".\\\\n Max residual ratio is ", str_from_re(maxrat),
                               ".\\\\n Sum of residual ratios is ", str_from_re(sumrat), ".");
        // No average is printed when no equation qualified, since the count is the divisor.
        if (nrat > 0)
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, " Average residual ratio is ",
                                   str_from_re(sumrat / static_cast<float>(nrat)), ".");
    }
}

}  // namespace

// Checks the system as stored, without undoing any scaling. The vectors in out are overwritten,
// and out.resid holds the residuals that a caller can use for a correction.
void znrsid(lhs_view& lhs, bool warn, std::string_view cldesc, const float* rhs, const float* soln,
            const residual_vectors& out, std::int32_t debg10, double& sumresidrat, double& maxresidrat,
            std::string& errmes) {
    check(lhs, warn, cldesc, rhs, soln, out, debg10, nullptr, nullptr, sumresidrat, maxresidrat, errmes);
}

// The entries are unscaled as they are summed, so the arrays keep their values exactly.
void znrsos(lhs_view& lhs, std::string_view cldesc, float* rhs, const float* soln, const residual_vectors& out,
            std::int32_t debg10, const float* rscal, const float* cscal, std::string& errmes) {
    vt_callinfo::scope ci("ZNRSOS");
    // The right-hand side is unscaled in place, so the caller's rhs holds the original values
    // afterwards. soln is used as it stands and therefore has to be the solution of the original
    // problem.
    for (std::int32_t i = 0; i < lhs.neq; ++i) rhs[i] /= rscal[i];
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           "\\\\n [Above relates to scaled problem, below to original.]");
    // Required by check but not passed on; the outcome of this call is its printed output, the
    // vectors in out and the shared maxima.
    double s = 0.0, m = 0.0;
    // Entries of the work file are taken as they stand.
    const bool on_file = !lhs.use48 && lhs.uwflhs;
    check(lhs, true, cldesc, rhs, soln, out, debg10, on_file ? nullptr : rscal, on_file ? nullptr : cscal, s, m,
          errmes);
}

