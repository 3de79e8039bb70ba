// How-much-data lines of writes, the how-much-data step of reads, set strings and the GAMS
// preamble.
#include "textdata/hmd_writer.hpp"

#include <algorithm>

#include "platform/record_io.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "textdata/hmd_parser.hpp"
#include "textdata/size_checks.hpp"

namespace {

using vt_output::vt_to_out_n;

// Joins the first n sizes with "x", so 3, 4, 2 with n = 3 gives "3x4x2". With n below 1 it gives
// "1", the text for a single value.
std::string joined_sizes(const vt::array1<std::int32_t>& sz, std::int32_t n) {
    if (n < 1) return "1";
    std::string t;
    for (std::int32_t i = 1; i <= n; ++i) {
        if (i > 1) t += 'x';
        t += std::to_string(sz(i));
    }
    return t;
}

}  // namespace

// The steps run in order: check the arguments, derive rqsz, rqdim and rqmap from orsz, then either
// parse a line (read) or compose one (write). The read part returns before the write part begins,
// so everything after it may take iswr as true. error_stop is followed by a return, so nothing
// below a refusal runs even if the call comes back.
void txphmd2(char acttp, std::int32_t actun, char rqdtp, bool knowsz, bool fixdim, std::string& dftopt,
             std::string_view datsep, bool solnfl, bool wras, const vt::array1<std::int32_t>& orsz, bool& isrd,
             bool& iswr, bool& isterm, vt::array1<std::int32_t>& rqsz, std::int32_t& rqdim,
             vt::array1<std::int32_t>& rqmap, std::int32_t& lengthstringsonfile, bool usesei, bool& perfm,
             bool& doneok, bool wrhdln, std::string_view wrhead, std::string_view wrlnm, std::string& errmes) {
    vt_callinfo::scope ci("TXPHMD2");
    const char* const me = "TXPHMD2";
    doneok = true;
    if (acttp == 'r') {
        isrd = true;
        iswr = false;
        lengthstringsonfile = 0;
    } else if (acttp == 'w') {
        isrd = false;
        iswr = true;
    } else {
        errmes = "E-Unexpected ACTTP";
        return termination::error_stop(me, errmes, termination::prog_err_id);
    }
    isterm = actun == 0;
    if (rqdtp != 'r' && rqdtp != 'i' && rqdtp != 'c') {
        errmes = "E-Unexpected RQDTP";
        return termination::error_stop(me, errmes, termination::prog_err_id);
    }
    // Sizes may be unknown only for a read from a file, where the line supplies them. A write has
    // to print them, and a terminal read has to tell the user what to type.
    if (!knowsz && (iswr || isterm)) {
        errmes = "E-Unexpected KNOWSZ";
        return termination::error_stop(me, errmes, termination::prog_err_id);
    }
    // Both arrays are grown to 15 entries when shorter and are never shrunk; the loops below index
    // 1 to 15 without a further check.
    rqsz.resize(std::max<std::int64_t>(rqsz.size(), 15));
    rqmap.resize(std::max<std::int64_t>(rqmap.size(), 15));
    // A size of 1 does not count as a dimension, but 0 does, so an empty array keeps its shape.
    auto real_dim = [](std::int32_t s) { return s > 1 || s == 0; };
    if (knowsz) {
        // With fixdim each dimension keeps its position and rqdim is the last position that
        // counts. Sizes 5, 1, 3, 1, ... give rqdim 3, and the 1 in the middle is shown: "5x1x3".
        if (fixdim) {
            rqdim = 1;
            for (std::int32_t i = 1; i <= 15; ++i) {
                rqsz(i) = orsz(i);
                rqmap(i) = i;
                if (real_dim(orsz(i))) rqdim = i;
            }
        } else {
            // Without fixdim the sizes of 1 are squeezed out and rqmap remembers where the others
            // came from. Sizes 1, 5, 1, 3, 1, ... give rqsz 5, 3, rqdim 2 and rqmap 2, 4.
            rqdim = 0;
            for (std::int32_t i = 1; i <= 15; ++i) {
                rqsz(i) = 1;
                rqmap(i) = 0;
            }
            for (std::int32_t j = 1; j <= 15; ++j)
                if (real_dim(orsz(j))) {
                    ++rqdim;
                    rqsz(rqdim) = orsz(j);
                    rqmap(rqdim) = j;
                }
            // When every size is 1, one dimension of size 1 is still reported. Its rqmap entry
            // stays 0, because no dimension of the caller stands behind it.
            rqdim = std::max(rqdim, 1);
        }
        if (isrd && isterm)
            vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n", " Expecting input of an array of size ",
                        joined_sizes(rqsz, rqdim));
        else if (iswr && wras)
            vt_to_out_n(vt_output::out_mode::file_if_unit, actun, "\\\\n",
                        " ! Showing this as an array of size ", joined_sizes(rqsz, rqdim));
    }

    if (isrd) {
        // At the terminal there is no line to parse: the sizes derived above stand, and the values
        // come next.
        if (isterm) return;
        bool imeof = false, isok = true, hdfnd = false, lnfnd = false, cffnd = false;
        // The lengths given here, 4 and 70, are the field widths the parser works with, so these
        // strings must not start empty.
        std::string header(4, ' '), lname(70, ' '), csname;
        char dattp = rqdtp;
        vt::array1<std::int32_t> arg(15, 0);
        vt::array1<std::string> arge(15);
        const vt::array1<std::string> nosets;
        // The type is checked against rqdtp because knowtp is true. The sizes found replace the
        // ones derived from orsz in rqsz and rqdim, while rqmap keeps what was worked out from the
        // caller's sizes.
        txhmdf(actun, rqsz, rqdim, true, dattp, dftopt, imeof, isok, lengthstringsonfile, hdfnd, header, lnfnd, lname,
               false, cffnd, 0, 0, nosets, csname, arg, arge, errmes);
        if (imeof) {
            vt_to_out_n(vt_output::out_mode::terminal, 0,
                        "\\\\n There is no \"how much data\" information on the file.");
            doneok = false;
            return;
        }
        if (!isok) {
            doneok = false;
            return;
        }
        if (knowsz) {
            // The comparison uses orsz, the caller's own sizes, since rqsz now holds those of the
            // file. Only szok decides doneok; a false perfm with szok true is passed back for the
            // caller to deal with.
            perfm = false;
            bool szok = false;
            vtchmd(orsz, rqdim, rqsz, szok, perfm, errmes);
            if (!szok) doneok = false;
        }
        return;
    }

    // Writing: the explanation comment.
    const std::string opt(vt::trim_right(dftopt));
    // The order of the entries means something only from two dimensions on, and strings get no
    // such remark, so both cases skip this comment.
    if (rqdtp != 'c' && rqdim >= 2) {
        // m appears only in the wording of the comments. It has to agree with the number of values
        // per line used wherever the values themselves are written.
        const std::string m = (usesei && rqdtp == 'r') ? "4" : "5";
        std::string c;
        if (opt == "col")
            c = solnfl ? " ! Solutions in rows, each column is a different component (max of " + m + "/line)"
                       : " ! (Entries are written one \"column\" at a time - maximum of " + m + " per line.)";
        else if (opt == "row")
            c = solnfl ? " ! Solutions in columns (max of " + m + "/line) - each row is a different component"
                       : " ! (Entries are written one \"row\" at a time - maximum of " + m + " per line.)";
        else if (opt == "sho")
            c = " ! (A maximum of " + m + " entries are written per line.)";
        else if (opt == "sso" && solnfl)
            c = " ! Solutions in columns - each row is a different component";
        // c stays empty for options without a remark, such as "sso" when solnfl is false, and then
        // no line is written.
        if (!c.empty()) vt_to_out_n(vt_output::out_mode::file_if_unit, actun, "\\\\n", vt::trim_right(c));
    }
    if (opt == "sse" && usesei) return;
    if ((opt == "sso" || opt == "sse") && rqdim > 2 && !solnfl) {
        // The sizes from the third on are multiplied to count the matrices: 2x3x4x5 is announced
        // as 20 matrices, each of size 2x3. The product is kept in 64 bits.
        std::int64_t nmat = 1;
        for (std::int32_t i = 3; i <= rqdim; ++i) nmat *= rqsz(i);
        vt_to_out_n(vt_output::out_mode::file_if_unit, actun, "\\\\n", "! (The next array is shown as ",
                    std::to_string(nmat), " matrices - each of size ", std::to_string(rqsz(1)), "x",
                    std::to_string(rqsz(2)), ".)");
    }
    // Option "sse" ends here with comments at most: it gets no how-much-data line.
    if (opt == "sse") return;

    // The how-much-data line.
    std::string l = " ";
    // Only the first character of datsep is used, and only for "sso". With a comma, sizes 3 and 4
    // become " 3,4, real spreadsheet"; the separator also follows the last size.
    const char sep = (opt == "sso" && !datsep.empty()) ? datsep[0] : ' ';
    for (std::int32_t i = 1; i <= rqdim; ++i) {
        l += std::to_string(rqsz(i));
        l += sep;
    }
    l += ' ';
    if (rqdtp == 'r') l += "real ";
    else if (rqdtp == 'i') l += "integer ";
    else l += "strings length " + std::to_string(lengthstringsonfile) + " ";
    if (opt == "sso") {
        l += "spreadsheet";
    } else if (opt == "col" || opt == "row") {
        // One dimension has no row or column order, so the word is left out and a list of 5 reals
        // reads " 5  real ;".
        if (rqdim > 1) {
            l += opt == "col" ? "col_order" : "row_order";
        }
    } else {
        errmes = "E-Unexpected DFTOPT";
        return termination::error_stop(me, errmes, termination::prog_err_id);
    }
    if (wrhdln) {
        // The statement is spread over two lines: the first ends with the word longname, and l is
        // then restarted to hold the quoted name. A blank header or name is written as one space,
        // so the quotes are never left empty.
        l += " header \"";
        l += std::string(vt::trim_right(wrhead).empty() ? " " : vt::trim_right(wrhead));
        l += "\" longname";
        vt_to_out_n(vt_output::out_mode::file_if_unit, actun, "\\\\n", vt::trim_right(l));
        l = " \"";
        l += std::string(vt::trim_right(wrlnm).empty() ? " " : vt::trim_right(wrlnm));
        l += "\" ";
    } else {
        vt_to_out_n(vt_output::out_mode::file_if_unit, actun, "");  // one empty line
    }
    l += ';';
    // The closing ";" ends the statement on whichever line l now holds. Numbers get an extra line
    // break after it; strings follow directly on the next line.
    if (rqdtp == 'c') vt_to_out_n(vt_output::out_mode::file_if_unit, actun, vt::trim_right(l));
    else vt_to_out_n(vt_output::out_mode::file_if_unit, actun, vt::trim_right(l), "\\\\n");
}

// For callers with no use for a string length: the length a read finds is dropped here. To write
// strings call txphmd2, because this form passes a length of 0.
void txphmd(char acttp, std::int32_t actun, char rqdtp, bool knowsz, bool fixdim, std::string& dftopt,
            std::string_view datsep, bool solnfl, bool wras, const vt::array1<std::int32_t>& orsz, bool& isrd,
            bool& iswr, bool& isterm, vt::array1<std::int32_t>& rqsz, std::int32_t& rqdim,
            vt::array1<std::int32_t>& rqmap, bool usesei, bool& perfm, bool& doneok, bool wrhdln,
            std::string_view wrhead, std::string_view wrlnm, std::string& errmes) {
    std::int32_t len = 0;
    txphmd2(acttp, actun, rqdtp, knowsz, fixdim, dftopt, datsep, solnfl, wras, orsz, isrd, iswr, isterm, rqsz, rqdim,
            rqmap, len, usesei, perfm, doneok, wrhdln, wrhead, wrlnm, errmes);
}

// All limits are tested before the first line goes out, so a refused call leaves nothing on the
// unit.
void txwcar(std::int32_t unit, const vt::array1<std::string>& arr, std::int32_t dimarr, std::int32_t arrst,
            std::int32_t nput, std::int32_t chl, bool wrhdln, std::string_view header, std::string_view lname,
            std::string& errmes) {
    vt_callinfo::scope ci("TXWCAR");
    std::int32_t strlen = 0;
    // The longest string is taken over the whole array, not only over the nput strings that will
    // be written.
    for (const auto& s : arr) strlen = std::max(strlen, static_cast<std::int32_t>(s.size()));
    // Each row asks that a does not exceed b, and the first refusal ends the call. The last row
    // guards the last element used: arrst 3 with nput 4 ends at element 6, which must lie within
    // both dimarr and the real array size.
    const struct {
        std::int32_t a, b;
        const char* code;
    } checks[] = {{1, chl, "E 1 110"},    {chl, std::max(strlen, chl > 0 ? strlen : 0), "E 1 120"},
                  {chl, 2048, "E 1 130"}, {1, arrst, "E 1 140"},
                  {0, nput, "E 1 150"},   {arrst + nput - 1, std::min<std::int32_t>(dimarr, static_cast<std::int32_t>(arr.size())), "E 1 160"}};
    for (const auto& c : checks) {
        tstlei(c.a, c.b, c.code, errmes);
        if (!errmes.empty() && errmes[0] == 'E') return termination::error_stop("TXWCAR", errmes, termination::user_err_id);
    }
    if (wrhdln)
        vt_to_out_n(vt_output::out_mode::file_if_unit, unit, " ", std::to_string(nput), " strings length ",
                    std::to_string(chl), " header \"", vt::trim_right(header), "\"  longname\\\\n  \"",
                    vt::trim_right(lname), "\" ;");
    else
        vt_to_out_n(vt_output::out_mode::file_if_unit, unit, " ", std::to_string(nput), " strings length ",
                    std::to_string(chl), " ;");
    // Each string takes one line, cut to chl and without trailing blanks. The first check above
    // keeps chl at 1 or more, which the conversion to an unsigned length relies on.
    for (std::int32_t k = 0; k < nput; ++k) {
        const std::string& s = arr(arrst + k);
        vt_to_out_n(vt_output::out_mode::file_if_unit, unit,
                    vt::trim_right(std::string_view(s).substr(0, std::min<std::size_t>(s.size(), chl))));
    }
}

void txtbgf(std::string_view action, std::int32_t outun, std::string& errmes) {
    vt_callinfo::scope ci("TXTBGF");
    if (action != "top") {
        errmes = "E-Unexpected ACTION";
        return termination::error_stop("TXTBGF", errmes, termination::prog_err_id);
    }
    // The order matters: the explanation uses "*" in column 1, which GAMS takes as a comment
    // without any setting. "$eolcom !" then makes "!" start a comment, and the "!" remarks written
    // later in the file depend on it.
    static const char* const lines[] = {"*", "* In what follows, any part of a line beginning with !",
                                        "* is treated as a comment.", "* [This is the Vortane comment style.]",
                                        "*", " ", "$offeolcom", "$eolcom !", " "};
    for (const char* l : lines) {
        std::string msg;
        // The lines go straight to the record writer because its status is needed here; the first
        // failure ends the run with the status and the unit in the report.
        const int ios = vtio::write_line(outun, l, msg);
        if (ios != vtio::st_ok) {
            errmes = "E-Error writing to file";
            return termination::error_stop("TXTBGF", errmes, termination::write_err_id, ios, outun);
        }
    }
}
