// Shocks of a simulation step and the shock work file.
#include "closure/shocks.hpp"

#include <algorithm>
#include <cmath>

#include "closure/solution_records.hpp"
#include "files/close_position.hpp"
#include "headerarray/counted_records.hpp"
#include "headerarray/header_lookup.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_text.hpp"

namespace {

// Turns the total shocks of a simulation into those of one step or pass, sets the shock of the
// Newton variable, and moves total shocks to and from a work file. Shocks are changed in place, so
// kxpshk must start from totals each time and pass_shocks from what kxpshk left. A variable's
// place is the sum of the shcomp counts before it, which is why check_shock_table runs ahead of
// the walks in kxpshk and kxnwsh.
[[noreturn]] void stop(std::string_view routine, std::string& errmes, std::string text,
                       std::int32_t cls = termination::prog_err_id) {
    errmes = std::move(text);
    termination::error_stop(routine, errmes, cls);
    std::abort();
}

// The shock table must describe exactly tshock shocks, all inside the caller's array.
void check_shock_table(std::string_view routine, std::int32_t numcvc, const vt::array1<std::int32_t>& shcomp,
                       std::int32_t mmshk, std::int32_t tshock, const vt::array1<float>& shock, std::string& errmes) {
    if (numcvc < 0 || shcomp.size() < numcvc) stop(routine, errmes, "E-Shock table shorter than NUMCVC");
    if (tshock < 0 || tshock > mmshk || shock.size() < tshock) stop(routine, errmes, "E-TSHOCK beyond MMSHK");
    // Summed in 8 bytes, since large counts could wrap a 4-byte total round to a value equal to
    // tshock.
    std::int64_t total = 0;
    for (std::int32_t v = 1; v <= numcvc; ++v) {
        if (shcomp(v) < 0) stop(routine, errmes, "E-Negative SHCOMP");
        total += shcomp(v);
    }
    if (total != tshock) stop(routine, errmes, "E-Shocked components and TSHOCK differ");
}

}  // namespace

void kxpshk(std::int32_t, std::int32_t, std::int32_t, std::int32_t nstep, std::int32_t, std::int32_t nsint,
            std::int32_t numcvc, const vt::array1<std::int32_t>& shcomp, const vt::array1<char>& cvctp,
            std::int32_t mmshk, std::int32_t tshock, vt::array1<float>& shock, std::int32_t, const vt::array1<std::int32_t>&,
            std::int32_t, solution_method, const vt::array1<std::string>& cvcnam, bool autacc, double,
            double silen, std::int32_t, const vt::array1<std::int32_t>&, std::string& errmes) {
    constexpr std::string_view name = "KXPSHK";
    vt_callinfo::scope ci(name);
    check_shock_table(name, numcvc, shcomp, mmshk, tshock, shock, errmes);
    if (cvctp.size() < numcvc) stop(name, errmes, "E-Variable types shorter than NUMCVC");
    if (nstep < 1) stop(name, errmes, "E-NSTEP below 1");
    if (!autacc && nsint < 1) stop(name, errmes, "E-NSINT below 1");
    // Four equal subintervals give 0.25 each. Under automatic accuracy nsint is not used, which is
    // why it goes untested above.
    const double share = autacc ? silen : 1.0 / nsint;
    // Written as a negated test so that a NaN length is refused too.
    if (!(share > 0.0 && share <= 1.0)) stop(name, errmes, "E-Subinterval length not in (0,1]");
    const double expo = share / nstep;
    const double linear = share / nstep;
    float* s = shock.data();
    std::int64_t at = 0;
    for (std::int32_t v = 1; v <= numcvc; ++v) {
        const std::int32_t n = shcomp(v);
        if (n == 0) continue;
        float* p = s + at;
        at += n;
        // Ordinary changes add up over the steps: a total of 8 with share 0.25 and two steps
        // becomes 8 * 0.125 = 1.
        if (cvctp(v) != 'p') {
            for (std::int32_t k = 0; k < n; ++k) p[k] = static_cast<float>(static_cast<double>(p[k]) * linear);
            continue;
        }
        for (std::int32_t k = 0; k < n; ++k) {
            const double factor = 1.0 + static_cast<double>(p[k]) / 100.0;
            // A negative factor has no real fractional power, and pow would give NaN. A total of
            // exactly -100 gives factor 0 and stays -100 in the step.
            if (factor < 0.0) {
                errmes = "E-Percentage-change shock below -100 for variable " + std::string(vt::trim_right(
                                                                                   v <= cvcnam.size() ? cvcnam(v) : ""));
                termination::error_stop(name, errmes, termination::user_err_id);
                return;
            }
            // A total of 21 over two steps of the whole simulation gives 100 * (1.21^0.5 - 1) =
            // 10, and 1.1 * 1.1 is 1.21 again.
            p[k] = static_cast<float>(100.0 * (std::pow(factor, expo) - 1.0));
        }
    }
}

void pass_shocks(step_pass kind, std::int32_t numcvc, const vt::array1<std::int32_t>& shcomp,
                 const vt::array1<char>& cvctp, std::int32_t tshock, vt::array1<float>& shock) {
    switch (kind) {
    case step_pass::euler: return;
    case step_pass::leapfrog:
    case step_pass::closing: break;
    }
    const bool leapfrog = kind == step_pass::leapfrog;
    float* s = shock.data();
    std::int64_t at = 0;
    for (std::int32_t v = 1; v <= numcvc && v <= shcomp.size(); ++v) {
        const std::int32_t n = shcomp(v);
        for (std::int32_t k = 0; k < n && at < tshock; ++k, ++at) {
            const double x = s[at];
            if (cvctp(v) != 'p') {
                s[at] = static_cast<float>(leapfrog ? 2.0 * x : x);
                continue;
            }
            const double f = 1.0 + x / 100.0;
            // For a step shock of 10, f is 1.1. Over levels 1, 1.1, 1.21 the leapfrog rise of 0.21
            // is 19.09 percent of the middle level; the closing pass gives 9.09, the rise from 1
            // to 1.1 as a percentage of 1.1.
            s[at] = static_cast<float>(leapfrog ? 100.0 * (f - 1.0 / f) : 100.0 * (1.0 - 1.0 / f));
        }
    }
}

void kxnwsh(std::string_view action, std::int32_t numcvc, const vt::array1<std::string>& cvcnam,
            const vt::array1<std::int32_t>& shcomp, std::int32_t mmshk, std::int32_t tshock, vt::array1<float>& shock,
            std::string& errmes) {
    constexpr std::string_view name = "KXNWSH";
    vt_callinfo::scope ci(name);
    const std::string_view act = vt::trim_right(action);
    if (act != "add" && act != "only") stop(name, errmes, "E-Unexpected ACTION:" + std::string(action));
    check_shock_table(name, numcvc, shcomp, mmshk, tshock, shock, errmes);
    if (cvcnam.size() < numcvc) stop(name, errmes, "E-Variable names shorter than NUMCVC");
    std::int64_t first = 0;
    std::int32_t nv = 0;
    for (std::int32_t v = 1; v <= numcvc && nv == 0; ++v) {
        // Until the variable is found, first gathers the entries ahead of it: with counts 3, 2, 1
        // and the third variable wanted, first is 5, the zero-based place of its shock.
        if (vt::equal_nocase_trimmed(cvcnam(v), solution_records::newton_variable)) nv = v;
        else first += shcomp(v);
    }
    // A variable that is there but has no shocked component is refused as well, as there is no
    // entry to set.
    if (nv == 0 || shcomp(nv) == 0) stop(name, errmes, "E-Newton variable not found", termination::user_err_id);
    float* s = shock.data();
    // Clearing has to come before the 1 is set, or it would wipe it out.
    if (act == "only") std::fill(s, s + tshock, 0.0f);
    std::fill(s + first, s + first + shcomp(nv), 1.0f);
}

void wrswk(std::int32_t swkun, std::string_view tag, std::int32_t tshock, const vt::array1<float>& shock,
           std::string& errmes) {
    vt_callinfo::scope ci("WRSWK");
    if (tshock < 0 || shock.size() < tshock) stop("WRSWK", errmes, "E-Shock array shorter than TSHOCK");
    // The tag goes first, since rdswk finds the values by looking for it.
    solution_records::write_tag(swkun, tag, errmes);
    std::int32_t mmrlr = 0;
    std::string ignored;
    vtbnf1("mmrlr", mmrlr, ignored);
    wr1r1b(swkun, tshock, shock, 1, tshock, mmrlr, solution_records::tag_fill, errmes);
}

void rdswk(std::int32_t swkun, std::string_view tag, std::int32_t mmshk, vt::array1<float>& shock,
           std::int32_t& tshock, std::string& errmes) {
    vt_callinfo::scope ci("RDSWK");
    vtrew(swkun, errmes);
    std::string tempch(tag.size(), ' ');
    posfil(swkun, tag, tempch, errmes);
    // The array only grows here, so tshock and not its size tells how many values were read.
    if (shock.size() < mmshk) shock.resize(mmshk);
    std::string tfilpb(4, ' ');
    r1r1bd(swkun, mmshk, "MMSHK", shock, 1, tshock, solution_records::tag_fill, tfilpb, errmes);
}
