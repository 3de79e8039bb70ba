// Services around the run's files: flags, index checks, scratch root, display-name clashes.
#include "runfiles/run_file_units.hpp"

#include <algorithm>

#include "modeltables/kxbas1.hpp"
#include "runfiles/kxun1.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {
std::string num(std::int32_t v) { return m_str::str_from_int(v).chars(); }
}  // namespace

void kxipfl() { kxlg1::reset(); }

// The indexes are tested before the entry is read, and each failure prints its details to the
// terminal before the stop. The return after the first stop keeps a bad pair from reaching the
// blank test, which indexes the table.
void kxcfn(std::int32_t mmnfl, const vt_tables::column2<std::string>& afn, std::int32_t arg1, std::int32_t arg2,
           std::string& errmes) {
    vt_callinfo::scope ci("KXCFN");
    // A bound larger than the table itself must not let an index reach past it.
    const std::int64_t rows = std::min<std::int64_t>(mmnfl, afn.rows());
    // Indexes count from 1. With mmnfl 40 and a table of 30 rows, rows is 30, so arg1 = 35 is
    // refused although it is within mmnfl.
    if (arg1 < 1 || arg1 > rows || arg2 < 1 || arg2 > 9 || arg2 > afn.width()) {
        vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, "KXFCN. ARG1=", num(arg1),
                               ", ARG2=", num(arg2));
        // When both indexes are out of range, the message names ARG1.
        errmes = (arg1 < 1 || arg1 > rows) ? "E-ARG1 problem" : "E-ARG2 problem";
        termination::error_stop("KXCFN", errmes, termination::prog_err_id);
        return;
    }
    // An entry holding only blanks counts as having no name, since trailing blanks are padding.
    if (vt::trim_right(afn(arg1, arg2)).empty()) {
        vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "\\\\n [AFN(", num(arg1), ",", num(arg2),
                               ") is blank.]");
        errmes = "E-AFN problem";
        termination::error_stop("KXCFN", errmes, termination::prog_err_id);
    }
}

void kxfindscrdir(std::string& errmes) {
    vt_callinfo::scope ci("KXFINDSCRDIR");
    bool iscmdf = false;
    vtcmdf(iscmdf, errmes);
    if (!iscmdf) return;
    const std::string_view name = vt::trim_right(vtbas1_variables::cmdfil);
    // The dot is sought in the last component only: a dot in a directory name would otherwise
    // put the scratch directory beside that directory, shared with runs from its siblings.
    const std::size_t last_sep = name.find_last_of("/\\");
    // Without a separator the search starts at 0, the whole name being the last component.
    const std::size_t from = last_sep == std::string_view::npos ? 0 : last_sep + 1;
    // The first dot ends the root, not the last: "/a.b/run.v2.cmd" gives "/a.b/run" and so
    // "/a.b/run-xxvtxxx".
    const std::size_t dot = name.find('.', from);
    std::string root(dot == std::string_view::npos ? name : name.substr(0, dot));
    // The cut at the dot can expose blanks that stood before it, so "run .cmd" gives "run" and not
    // "run ".
    root = std::string(vt::trim_right(root));
    // Reached when nothing precedes the dot and there is no folder part, as with ".cmd"; the root
    // is then a single blank.
    if (root.empty()) root = " ";
    kxbas1::progscratchdir = root + "-xxvtxxx";
}

namespace run_file_names {

bool case_sensitive_names(std::string& errmes) {
    // Starts at 1, so names are compared with letter case unless the call sets it to 0.
    std::int32_t cs = 1;
    vtbnf1("case-sensitive file names", cs, errmes);
    return cs != 0;
}

}  // namespace run_file_names

// Goes through the table row by row and stops at the first entry that clashes. The row and column
// of that entry serve only to word the message.
void kxntds(std::int32_t mmnfl, std::int32_t numfl, const vt_tables::column2<std::string>& afn,
            const vt_tables::column<std::string>& fllnam, const vt_tables::column<std::string>& fltyp, bool dspop,
            std::string_view dspfil, std::int32_t ldspf, std::string& errmes) {
    vt_callinfo::scope ci("KXNTDS");
    if (!dspop) return;
    const std::int64_t rows = std::min<std::int64_t>(mmnfl, afn.rows());
    const std::int64_t kinds = std::min<std::int64_t>(9, afn.width());
    // A length below 1 becomes 0 here, because a negative one converted to an unsigned size would
    // take in the whole string.
    const std::string_view dsp = dspfil.substr(0, std::min<std::size_t>(dspfil.size(), ldspf > 0 ? ldspf : 0));
    const bool cs = run_file_names::case_sensitive_names(errmes);
    for (std::int32_t lfno = 1; lfno <= rows; ++lfno) {
        for (std::int32_t fsno = 1; fsno <= kinds; ++fsno) {
            const std::string_view name = vt::trim_right(afn(lfno, fsno));
            if (name.empty()) continue;
            // Tested only once a name is found, so a table of blanks passes whatever the length
            // is.
            if (ldspf < 1) {
                errmes = "E-FLEN/LDSPF problem";
                termination::error_stop("KXNTDS", errmes, termination::prog_err_id);
                return;
            }
            if (!file_identity::same_file(name, dsp, run_file_names::rule(cs))) continue;

            std::string line;
            // Rows up to numfl have a logical name; the two after them do not. With numfl = 3, a
            // clash in row 4 or 5 gets the wording without one, and a clash in row 6 is an
            // internal error.
            if (lfno <= numfl) {
                // The type matters in column 1 alone: a "new" file is called output there, any
                // other original.
                const char* desc = fsno == 1 ? (vt::trim_right(fltyp(lfno)) == "new" ? "output" : "original")
                                   : fsno == 2 ? "updated"
                                               : "intermediate";
                line = std::string("\\\\n %% The name of the ") + desc + " file with logical name '" +
                       std::string(vt::trim_right(fllnam(lfno))) + "'";
            } else if (lfno <= numfl + 2) {
                // The two extra rows have wording for columns 2 and up only, so a clash in column
                // 1 is an internal error.
                if (fsno == 1) {
                    errmes = "E-Unexpected FSNO";
                    termination::error_stop("KXNTDS", errmes, termination::prog_err_id);
                    return;
                }
                line = std::string("\\\\n %% The name of the ") +
                       (fsno == 2 ? "updated terminal or formula initial" : "intermediate extra") + " file";
            } else {
                errmes = "E-Unexpected LFNO";
                termination::error_stop("KXNTDS", errmes, termination::prog_err_id);
                return;
            }
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, line);
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                                   "  must be different from the name \\\\b'",
                                   std::string(vt::trim_right(dsp)), "'\\\\b of the Display file.");
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                   " You must change one of these names and rerun this.");
            // Unlike the stops above, this one is a user error: the tables are consistent and the
            // user can cure it by changing a name.
            errmes = "E-Display file is same as for another file";
            termination::error_stop("KXNTDS", errmes, termination::user_err_id);
            return;
        }
    }
}
