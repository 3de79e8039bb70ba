// Component lists as text: whichc, chwch, avlc and the number-line writer prcmp.
#include "closure/component_text.hpp"

#include <algorithm>

#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"

using m_str::str_from_int;
using m_str::str_from_int8;
using vt_output::vt_to_out_n;

namespace {

constexpr std::int32_t line_buffer = 200;  // widest number line

std::string_view name_of(const svec1& names, std::int32_t i) { return vt::trim_right(names(i)); }

// Puts text at 1-based column col of line.
void put_at(std::string& line, std::int32_t col, std::string_view text) {
    const auto at = static_cast<std::size_t>(col - 1);
    if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
    line.replace(at, text.size(), text);
}

void internal_stop(std::string_view routine, std::string_view text, std::string& errmes) {
    errmes = text;
    termination::error_stop(routine, errmes, termination::prog_err_id);
}

// The line of one listed variable: n1 of its n2 components. True when it is partly listed and
// its component numbers follow.
bool variable_line(std::int32_t unit, const svec1& names, std::int32_t kvar, std::int32_t n1, std::int32_t n2,
                   std::string& errmes) {
    tstlei(0, n1, "E 1 110", errmes);
    tstlei(n1, n2, "E 1 120", errmes);
    if (n1 == n2) {
        vt_to_out_n(vt_output::out_mode::file_if_unit, unit, " All ", str_from_int(n1), " components of '",
                    name_of(names, kvar), "'");
        return false;
    }
    vt_to_out_n(vt_output::out_mode::file_if_unit, unit, " Just ", str_from_int(n1), " of the ",
                str_from_int(n2), " components of '", name_of(names, kvar), "' -- namely components:");
    return true;
}

}  // namespace

void whichc(std::int32_t unit, std::int32_t nvar, const svec1& var, const ivec1& len1, const ivec1& numcom,
            std::int32_t mmlist, std::int32_t, const ivec1& list, std::string_view descri, std::int32_t llinew,
            std::string& errmes) {
    tstlei(0, unit, "E 1 110", errmes);
    if (nvar > std::min({var.size(), len1.size(), numcom.size()}))
        internal_stop("WHICHC", "E-NVAR larger than the arrays", errmes);
    std::int64_t total = 0;
    for (std::int32_t i = 1; i <= nvar; ++i) total += numcom(i);
    vt_to_out_n(vt_output::out_mode::file_if_unit, unit, "\\\\n  TOTAL NUMBER OF ", vt::trim_right(descri),
                " VARIABLES IS ", str_from_int8(total), ".\\\\n    THEY ARE AS FOLLOWS:\\\\n");
    std::int32_t nlistu = 0;
    for (std::int32_t kvar = 1; kvar <= nvar; ++kvar) {
        const std::int32_t n1 = numcom(kvar), n2 = len1(kvar);
        if (n1 == 0) continue;
        if (variable_line(unit, var, kvar, n1, n2, errmes)) {
            prcmp(unit, std::min<std::int32_t>(mmlist, static_cast<std::int32_t>(list.size())), list, n1, nlistu,
                  llinew, errmes);
            nlistu += n1;
        }
    }
}

void chwch(std::int32_t unit, std::int32_t nvar, const svec1& vnam, const ivec1& ncomp, const ivec1& scomp,
           std::int64_t dsset, std::int64_t sksset, const std::string& sset, std::string_view setdes, char setch,
           std::int32_t linwid, std::string& errmes) {
    vt_callinfo::scope ci("CHWCH");
    if (nvar > std::min({vnam.size(), ncomp.size(), scomp.size()}))
        internal_stop("CHWCH", "E-NVAR larger than the arrays", errmes);
    std::int64_t total = 0;
    for (std::int32_t i = 1; i <= nvar; ++i) total += scomp(i);
    vt_to_out_n(vt_output::out_mode::file_if_unit, unit, "\\\\n  TOTAL NUMBER OF ", vt::trim_right(setdes),
                " VARIABLES (SO FAR) IS ", str_from_int8(total), ".\\\\n    THEY ARE AS FOLLOWS:\\\\n");
    const std::int64_t room = std::min(dsset, static_cast<std::int64_t>(sset.size()));
    std::int64_t pos = sksset;
    for (std::int32_t kvar = 1; kvar <= nvar; ++kvar) {
        const std::int32_t n1 = scomp(kvar), n2 = ncomp(kvar);
        if (n1 != 0) {
            if (variable_line(unit, vnam, kvar, n1, n2, errmes)) {
                if (pos + n2 > room) internal_stop("CHWCH", "E-SSET too small", errmes);
                std::string line(static_cast<std::size_t>(std::max(linwid, 1)), ' ');
                bool islast = false;
                std::int32_t last = 0, rngst = 0, curend = 0;
                for (std::int32_t i = 1; i <= n2; ++i)
                    if (sset[static_cast<std::size_t>(pos + i - 1)] == setch)
                        vtlstc(unit, linwid, line, true, i, islast, last, rngst, curend, errmes);
                vtlstc(unit, linwid, line, false, 0, islast, last, rngst, curend, errmes);
            }
        }
        pos += n2;
    }
}

void avlc(std::string_view desc, std::int32_t nvar, std::int32_t wanted, const svec1& var, const ivec1& vectle,
          const ivec1& comp, std::int32_t mmlist, std::int32_t, const ivec1& list, std::int32_t nlistu,
          std::int32_t llinew, std::string& errmes) {
    if (wanted < 1 || wanted > std::min<std::int64_t>({nvar, var.size(), vectle.size(), comp.size()}))
        internal_stop("AVLC", "E-WANTED out of range", errmes);
    const std::int32_t ntot = vectle(wanted), navail = comp(wanted);
    tstlei(1, navail, "E 1 110", errmes);
    tstlei(navail, ntot, "E 1 120", errmes);
    const std::string_view d = vt::trim_right(desc);
    vt_to_out_n(vt_output::out_mode::terminal, 0, " ");
    if (navail == ntot) {
        if (!d.empty() && d != "original")
            vt_to_out_n(vt_output::out_mode::terminal, 0, " All ", str_from_int(ntot),
                        " components of variable '", name_of(var, wanted), "' are\\\\n     ", d, ".");
        else
            vt_to_out_n(vt_output::out_mode::terminal, 0, " Variable '", name_of(var, wanted), "' has ",
                        str_from_int(ntot), " components.");
    } else {
        vt_to_out_n(vt_output::out_mode::terminal, 0, " Just ", str_from_int(navail), " of the ",
                    str_from_int(ntot), " components of variable '", name_of(var, wanted), "' are\\\\n   ", d,
                    ". These are components numbered:");
        prcmp(0, std::min<std::int32_t>(mmlist, static_cast<std::int32_t>(list.size())), list, navail, nlistu, llinew,
              errmes);
    }
    vt_to_out_n(vt_output::out_mode::terminal, 0, " ");
}

void prcmp(std::int32_t unit, std::int32_t ndim, const ivec1& comp, std::int32_t total, std::int32_t nignor,
           std::int32_t maxwid, std::string& errmes) {
    const std::int32_t mwid1 = std::min(maxwid, line_buffer);
    std::int32_t curign = nignor, nleft = total;
    std::string line;
    while (true) {
        std::int32_t actwid = 0, ndone = 0;
        prcmpc(ndim, comp, nleft, curign, mwid1, line, actwid, ndone, errmes);
        if (ndone <= 0) {
            errmes = "E-No room to write next part";
            termination::error_stop("PRCMP", errmes, termination::user_err_id);
            return;
        }
        vt_to_out_n(vt_output::out_mode::file_if_unit, unit, " ",
                    vt::trim_right(std::string_view(line).substr(0, static_cast<std::size_t>(actwid))));
        if (ndone >= nleft) return;
        curign += ndone;
        nleft -= ndone;
    }
}

void prcmpc(std::int32_t ndim, const ivec1& comp, std::int32_t total, std::int32_t nignor, std::int32_t maxwid,
            std::string& line, std::int32_t& actwid, std::int32_t& ndone, std::string& errmes) {
    tstlei(0, nignor, "E 1 110", errmes);
    tstlei(1, total, "E 1 120", errmes);
    tstlei(total + nignor, ndim, "E 1 130", errmes);
    tstlei(1, maxwid, "E 1 140", errmes);
    if (std::int64_t{nignor} + total > comp.size()) internal_stop("PRCMPC", "E-NDIM larger than COMP", errmes);
    line.assign(static_cast<std::size_t>(std::max(maxwid, line_buffer)), ' ');
    ndone = 0;
    std::int32_t chleft = maxwid, stseq = nignor + 1;
    const std::int32_t lastk = nignor + total;
    for (std::int32_t k = stseq; k <= lastk; ++k) {
        if (k != lastk && comp(k + 1) == comp(k) + 1) continue;
        std::int32_t newdn = 0;
        bool isroom = false;
        prseqc(comp, stseq, k, maxwid, chleft, line, newdn, isroom, errmes);
        ndone += newdn;
        if (!isroom) break;
        stseq = k + 1;
    }
    actwid = maxwid - chleft;
}

void prseqc(const ivec1& comp, std::int32_t stseq, std::int32_t endseq, std::int32_t width, std::int32_t& chleft,
            std::string& line, std::int32_t& newdn, bool& isroom, std::string& errmes) {
    newdn = 0;
    tstlei(1, stseq, "E 1 110", errmes);
    tstlei(stseq, endseq, "E 1 120", errmes);
    if (endseq - stseq > 1) {
        prdshc(comp(stseq), comp(endseq), width, chleft, line, isroom, errmes);
        if (isroom) newdn = endseq - stseq + 1;
        return;
    }
    for (std::int32_t k = stseq; k <= endseq; ++k) {
        prnumc(comp(k), 1, width, chleft, line, isroom, errmes);
        if (!isroom) return;
        ++newdn;
    }
}

void prdshc(std::int32_t num1, std::int32_t num2, std::int32_t width, std::int32_t& chleft, std::string& line,
            bool& isroom, std::string& errmes) {
    const bool begun = chleft < width;
    const auto leng = static_cast<std::int32_t>(std::to_string(num1).size() + std::to_string(num2).size()) + 4 +
                      (begun ? 2 : 0);
    isroom = false;
    if (chleft < leng) {
        if (begun && chleft > 0) {
            put_at(line, width - chleft + 1, ",");
            --chleft;
        }
        return;
    }
    prnumc(num1, 1, width, chleft, line, isroom, errmes);
    if (!isroom || chleft <= 2) return internal_stop("PRDSHC", "E-Expected room", errmes);
    put_at(line, width - chleft + 1, " - ");
    chleft -= 3;
    prnumc(num2, 2, width, chleft, line, isroom, errmes);
    if (!isroom) return internal_stop("PRDSHC", "E-Expected room", errmes);
}

void prnumc(std::int32_t number, std::int32_t which, std::int32_t width, std::int32_t& chleft, std::string& line,
            bool& isroom, std::string&) {
    isroom = false;
    if (which == 1 && chleft < width) {
        if (chleft > 1) {
            put_at(line, width - chleft + 1, ", ");
            chleft -= 2;
        } else if (chleft == 1) {
            put_at(line, width, ",");
            chleft = 0;
        } else {
            return;
        }
    }
    const std::string digits = std::to_string(number);
    const auto l = static_cast<std::int32_t>(digits.size());
    if (l >= chleft) return;
    put_at(line, width - chleft + 1, digits);
    chleft -= l;
    isroom = true;
}
