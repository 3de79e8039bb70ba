// Arithmetic-problem reports (floating-point overflow, division by zero, invalid operation and
// integer overflow found after a computation) and checked integer arithmetic.
#include "runtime/vt_arith_problems.hpp"

#include <cfenv>
#include <cmath>

#include "manualrefs/vtmanref.hpp"
#include "platform/fp_flags.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "tokens/kxier.hpp"

namespace m_ieee {

// Copies the processor's flags without lowering them; clearing is the separate step reset_ieee.
void testflag() {
    const vtfp::Flags f = vtfp::test_flags();
    flags[flag_overflow] = f.overflow;
    flags[flag_divide_by_zero] = f.divide_by_zero;
    flags[flag_invalid] = f.invalid;
}

void reset_ieee() { vtfp::clear_flags(); }

}  // namespace m_ieee

namespace {
// Room for the longest description: all three flag names and "integer overflow" joined by ", "
// make 74 characters.
constexpr std::size_t description_width = 78;
constexpr std::int32_t most_warnings_shown = 20;
constexpr std::int32_t ier_statement = -100;
constexpr std::int32_t ier_update = -120;
}  // namespace

// With no flag raised, prbdsc keeps whatever the caller had in it, so isprob must be looked at
// first.
void vtaprb(bool reset, bool& isprob, std::string& prbdsc, std::string&) {
    vt_callinfo::scope ci("VTAPRB");
    m_ieee::testflag();
    isprob = m_ieee::flags[0] || m_ieee::flags[1] || m_ieee::flags[2];
    if (!isprob) return;
    // Only the processor's flags are lowered; the copy in m_ieee::flags still holds the findings
    // for the loop below.
    if (reset) m_ieee::reset_ieee();
    static constexpr std::array<std::string_view, 3> names{"arithmetic overflow", "division by zero",
                                                           "invalid operation"};
    std::string d;
    // The index serves both arrays, so names must stay in the order of flag_overflow,
    // flag_divide_by_zero and flag_invalid.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!m_ieee::flags[i]) continue;
        if (!d.empty()) d += ", ";
        d += names[i];
    }
    prbdsc = d;
}

// Gathers the raised flags and any recorded integer overflow into one description, then either
// takes the fatal path or ends as a counted warning. Without a problem errmes is left as it came
// and only foundonehereandfatal is set, to false.
void vtapw3(bool callkxier, std::int32_t axtun, bool whilecompletingupdate, std::int32_t updatecsno,
            std::string_view prbln1, std::string_view prbln2, bool stopiffindandfatal, bool& foundonehereandfatal,
            std::string& errmes) {
    vt_callinfo::scope ci("VTAPW3");
    foundonehereandfatal = false;
    bool isprob = false;
    std::string desc;
    std::string e;
    // The flags are lowered with the test, so the same floating-point problem is not reported
    // again by the next check.
    vtaprb(true, isprob, desc, e);
    if (vtbas1_variables::intarithproblem) {
        desc = isprob ? desc + ", integer overflow" : std::string("integer overflow");
        isprob = true;
    }
    if (!isprob) return;
    desc = std::string(vt::trim_right(vt::pad(desc, description_width)));
    // Counted before the choice to stay quiet, so the total also includes problems whose text is
    // not shown.
    const std::int32_t count = ++vtbas1_variables::numberarithmeticproblemsfound;
    const bool fatal = vtbas1_variables::arithmeticproblemfatal;

    // The first 20 nonfatal problems are shown and number 21 is the first quiet one. Quiet drops
    // only the terminal text; the warning count and errmes below are still set.
    const bool quiet = !fatal && count > most_warnings_shown;
    if (!quiet) {
        if (fatal) {
            if (callkxier)
                vt_output::vt_to_out_1(
                    vt_output::out_mode::terminal, 0,
                    str("\\\\n    Arithmetic error report\\\\n    -----------------------"));
            vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0,
                                   "\\\\n %% Have encountered the following arithmetic problem(s)\\\\n   ",
                                   desc);
        } else {
            vt_output::vt_to_out_2(
                vt_output::out_mode::terminal, 0,
                "\\\\n %%WARNING. Have encountered the following arithmetic problem(s)\\\\n   ", desc);
        }
        // With callkxier the place is not printed here, as prbln1 and prbln2 are meant for callers
        // without a statement report.
        if (!callkxier) {
            std::string where = " This problem occurred \\\\b " + std::string(vt::trim_right(prbln1));
            if (!vt::is_blank(prbln2)) where += " " + std::string(vt::trim_right(prbln2));
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(where));
            vtmanref::manreftt("vtd9.7.4", "[See section 7.4 of VTD-9 about arithmetic problems.]", e);
        }
        if (fatal) {
            foundonehereandfatal = true;
            // A caller that asked not to stop learns of the problem through foundonehereandfatal
            // alone: errmes is not set and no warning is counted on this way out.
            if (!stopiffindandfatal) return;
            if (callkxier) {
                std::string ke;
                // During an update the report is keyed by updatecsno, otherwise by axtun; the
                // other number is ignored.
                if (whilecompletingupdate) {
                    kxier(ier_update, updatecsno, ke);
                } else {
                    kxier(ier_statement, axtun, ke);
                }
            }
            errmes = "E-Arithmetic problem - " + desc;
            termination::error_stop("VTAPW3", errmes, termination::user_err_id);
            // error_stop can return in recovery mode; leaving here keeps a fatal problem from
            // being counted as a warning too.
            return;
        }
    }
    termination::vtwrn("in", 1, "arithmetic problem");
    errmes = "W-Arithmetic problem - " + desc;
}

void vtapw2(std::string_view prbln1, std::string_view prbln2, bool stopiffindandfatal, bool& foundonehereandfatal,
            std::string& errmes) {
    vt_callinfo::scope ci("VTAPW2");
    vtapw3(false, 0, false, 0, prbln1, prbln2, stopiffindandfatal, foundonehereandfatal, errmes);
}

// Passes the fatal switch itself as stopiffindandfatal, so a fatal problem always goes on to
// error_stop and the local found need not be handed back.
void vtaprw_full(std::string_view prbln1, std::string_view prbln2, std::string& errmes) {
    vt_callinfo::scope ci("VTAPRW");
    bool found = false;
    vtapw3(false, 0, false, 0, prbln1, prbln2, vtbas1_variables::arithmeticproblemfatal, found, errmes);
}

void vtaprw2_full(bool callkxier, std::int32_t axtun, bool whilecompletingupdate, std::int32_t updatecsno,
                  std::string_view prbln1, std::string_view prbln2, std::string& errmes) {
    vt_callinfo::scope ci("VTAPRW2");
    bool found = false;
    vtapw3(callkxier, axtun, whilecompletingupdate, updatecsno, prbln1, prbln2,
           vtbas1_variables::arithmeticproblemfatal, found, errmes);
}

namespace {
// Integer power that wraps like the 4-byte operation; a negative power of 0 has no value.
bool wrapped_power(std::int32_t base, std::int32_t exponent, std::int32_t& result) {
    // A negative power is the reciprocal cut to an integer: 2 to the -1 is 0.5 and gives 0, while
    // bases 1 and -1 keep a magnitude of 1.
    if (exponent < 0) {
        if (base == 0) return false;
        if (base == 1) result = 1;
        else if (base == -1) result = (exponent % 2 == 0) ? 1 : -1;
        else result = 0;
        return true;
    }
    // Repeated squaring in unsigned arithmetic, where wrapping is defined; signed overflow would
    // be undefined. For 3 to the 5 (binary 101), r becomes 3, b goes 9 then 81, and r ends as 3 *
    // 81 = 243.
    std::uint32_t r = 1, b = static_cast<std::uint32_t>(base);
    for (auto e = static_cast<std::uint32_t>(exponent); e != 0; e >>= 1) {
        if (e & 1u) r *= b;
        b *= b;
    }
    result = static_cast<std::int32_t>(r);
    return true;
}

float float_power(float base, std::int32_t exponent) {
    // Widened first because the negation of -2147483648 does not fit in 32 bits.
    std::int64_t e = exponent;
    const bool invert = e < 0;
    if (invert) e = -e;
    float r = 1.0f, b = base;
    for (; e != 0; e >>= 1) {
        if (e & 1) r *= b;
        b *= b;
    }
    // Negative powers are computed as positive ones and inverted at the end: 2 to the -3 is 1 / 8
    // = 0.125.
    return invert ? 1.0f / r : r;
}

[[noreturn]] void unexpected_optype(std::string_view rout, std::string_view optype) {
    termination::error_stop(rout, "E-Unexpected OpType: " + std::string(optype), termination::prog_err_id);
    // error_stop may return in some modes; the abort keeps the noreturn promise that the callers'
    // switches rely on.
    std::abort();
}
}  // namespace

// Computes the result twice, wrapped in 4 bytes and in double, and takes a large difference as
// overflow. Only the first character of optype counts.
std::int32_t vtintop(std::string_view optype, std::int32_t int1, std::int32_t int2) {
    if (vtbas1_variables::intarithproblem) return 1;
    const char op = optype.empty() ? ' ' : optype[0];
    const auto a = static_cast<std::uint32_t>(int1), b = static_cast<std::uint32_t>(int2);
    std::int32_t ires = 0;
    bool has_value = true;
    // The comparison in double must not leave flags behind for the next report.
    std::fexcept_t saved;
    std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
    double rres = 0;
    switch (op) {
        case '+': ires = static_cast<std::int32_t>(a + b); rres = double(int1) + double(int2); break;
        case '-': ires = static_cast<std::int32_t>(a - b); rres = double(int1) - double(int2); break;
        case '*': ires = static_cast<std::int32_t>(a * b); rres = double(int1) * double(int2); break;
        case '^':
            has_value = wrapped_power(int1, int2, ires);
            rres = std::pow(double(int1), double(int2));
            break;
        default: unexpected_optype("VTINTOP", optype);
    }
    // Wrapping moves a result by a multiple of 4294967296, far more than the 10000 allowed, which
    // leaves room for fractions such as 2 to the -1 (0 against 0.5). For 2147483647 + 1, ires is
    // -2147483648 against 2147483648.0, so it is an overflow.
    const bool close = has_value && rres - 10000.0 <= ires && ires <= rres + 10000.0;
    // Restored ahead of both returns, so neither outcome shows up as a floating-point problem in
    // the next vtaprb.
    std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
    if (close) return ires;
    vtbas1_variables::intarithproblem = true;
    return 1;
}

// Works in 4-byte real and cuts the result to an integer: 2.5 * 3 is 7.5 and gives 7.
std::int32_t vtrintop(std::string_view optype, float real1, std::int32_t int2, std::string& errmes) {
    vt_callinfo::scope ci("VTRINTOP");
    if (vtbas1_variables::intarithproblem) return 1;
    const char op = optype.empty() ? ' ' : optype[0];
    const auto r2 = static_cast<float>(int2);
    float r = 0;
    switch (op) {
        case '+': r = real1 + r2; break;
        case '-': r = real1 - r2; break;
        case '*': r = real1 * r2; break;
        case '^': r = float_power(real1, int2); break;
        default: unexpected_optype("VTRINTOP", optype);
    }
    // Bounds from the texts of the largest and smallest integer.
    std::string maxt(10, ' '), mint(11, ' ');
    std::int32_t len = 0, maxint = 0, minint = 0;
    vtbnfc("max int", maxt, len, errmes);
    vtbnfc("min int", mint, len, errmes);
    bool minok = false;
    vtchti(maxt, maxint, errmes);
    vtctai(vt::trim_right(mint), minok, minint, errmes);
    if (maxint < 0 || !minok)
        termination::error_stop("VTRINTOP", "E-Min Int / integer problem", termination::prog_err_id);
    // Truncation toward zero; values beyond the 8-byte range are out of range anyway.
    if (std::isfinite(r) && std::fabs(r) < 9.0e18f) {
        const auto t = static_cast<std::int64_t>(r);
        // The bounds are compared in 8 bytes, before the narrowing could change the value.
        if (t >= minint && t <= maxint) return static_cast<std::int32_t>(t);
    }
    vtbas1_variables::intarithproblem = true;
    return 1;
}
