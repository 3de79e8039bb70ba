// Stand-in until the command-file store lands: word access, the statement error report and
// the Command-file root.
#include "extrastatements/cmstore_standin.hpp"

#include <cstdlib>

#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace {
// Both bounds are inclusive and the start may be negative, so its absolute value is used. Index 0
// of the result is the store position of the start: with start -11 and end 15 the text has 5
// characters and t[0] is cmch(11).
std::string statement_text(std::int32_t cmdnum, const vt::array1<char>& cmch, const vt::array1<std::int32_t>& cmst,
                           const vt::array1<std::int32_t>& cmen) {
    const std::int32_t s = std::abs(cmst(cmdnum));
    const std::int32_t e = cmen(cmdnum);
    std::string t;
    for (std::int32_t p = s; p <= e; ++p) t += cmch(p);
    return t;
}
}  // namespace

void cmgnwc(std::string& word, std::int32_t cmdnum, std::int32_t positn, std::int32_t& nextp, std::int32_t nskip,
            std::int32_t, const vt::array1<char>& cmch, std::int32_t, const vt::array1<std::int32_t>& cmst,
            const vt::array1<std::int32_t>& cmen, std::string& errmes) {
    vt_callinfo::scope ci("CMGNWC");
    const std::string t = statement_text(cmdnum, cmch, cmst, cmen);
    // Positions are counted from 1 and string indexes from 0; a positn below 1 counts as 1.
    std::size_t i = positn < 1 ? 0 : static_cast<std::size_t>(positn - 1);
    // Makes nskip + 1 passes. The earlier ones just move i past a word, the last one delivers it.
    for (std::int32_t k = 0; k <= nskip; ++k) {
        while (i < t.size() && t[i] == ' ') ++i;
        // Fewer than nskip + 1 words are left; word and nextp keep their values from entry.
        if (i >= t.size()) {
            errmes = "E-Word not found";
            termination::error_stop("CMGNWC", errmes, termination::prog_err_id);
            return;
        }
        std::size_t j = i;
        // A quoted word keeps its quotes and may hold blanks. Without a closing quote it runs to
        // the end of the statement.
        if (t[i] == '"') {
            const std::size_t q = t.find('"', i + 1);
            j = q == std::string::npos ? t.size() : q + 1;
        } else {
            while (j < t.size() && t[j] != ' ') ++j;
        }
        if (k == nskip) {
            word = vt::pad(std::string_view(t).substr(i, j - i), word.size());
            // j is the 0-based index just after the word: for "xset abc" it is 4, so nextp is 5.
            nextp = static_cast<std::int32_t>(j + 1);
            return;
        }
        i = j;
    }
}

void cmsep(std::string_view type, std::int32_t, std::int32_t cmdnum, const vt::array1<std::int32_t>& cmst,
           const vt::array1<std::int32_t>& cmen, std::int32_t, std::int32_t cmchps, const vt::array1<char>& cmch,
           std::string& errmes) {
    vt_callinfo::scope ci("CMSEP");
    const std::int32_t s = std::abs(cmst(cmdnum));
    const std::int32_t e = cmen(cmdnum);
    std::int32_t p = cmchps;
    // A position up to three past the end is moved back to the last character; with e = 90, 91 to
    // 93 become 90.
    if (cmchps > e && cmchps <= e + 3) p = e;
    if (p < s || p > e) {
        vt_output::vt_to_out_4('t', 0, str("\\\\n %% START="), m_str::str_from_int(s), str(", END="),
                               m_str::str_from_int(e));
        vt_output::vt_to_out_2('t', 0, str(" but CMCHPS="), m_str::str_from_int(cmchps));
        errmes = "E-CMCHPS is out of range";
        termination::error_stop("CMSEP", errmes, termination::prog_err_id);
        return;
    }
    const std::string t = statement_text(cmdnum, cmch, cmst, cmen);
    const std::int32_t len = e - s + 1;
    std::int32_t from = s;  // first position shown
    // Shows at most 76 characters around p. Near the end the last 76 are taken, near the start the
    // first 76, otherwise 37 characters stand before p. With s = 1, e = 200 and p = 100 the window
    // is 63 to 138.
    if (len > 76) {
        if (e - p <= 38) from = e - 75;
        else if (p - s > 38) from = p - 37;
    }
    const std::string shown = t.substr(static_cast<std::size_t>(from - s), 76);
    // The marker needs as many blanks as there are shown characters before p, so it stands under
    // that character.
    const std::string marker = std::string(static_cast<std::size_t>(p - from), ' ') + "?";
    vt_output::vt_to_out_4('t', 0, str("\\\\n "), str(vt::trim_right(shown)), str("\\\\n "), str(marker));
    std::string name;
    if (type == "sy") name = "Syntax";
    else if (type == "sm") name = "Semantic";
    else {
        errmes = "E-Unexpected TYPE";
        termination::error_stop("CMSEP", errmes, termination::prog_err_id);
        return;
    }
    vt_output::vt_to_out_7('t', 0, str(" %% "), str(name), str(" error in Command file statement number "),
                           m_str::str_from_int(cmdnum), str(" near\\\\n      character number "),
                           m_str::str_from_int(p - s + 1), str("."));
}

void kxcmrt(bool& cmrtok, std::string& cmroot, std::int32_t& lcmrot, std::string&) {
    vt_callinfo::scope ci("KXCMRT");
    const std::string_view name = vt::trim_right(vtbas1_variables::cmdfil);
    cmrtok = false;
    lcmrot = 0;
    cmroot = std::string(cmroot.size(), ' ');
    // At least one character must stand before the extension, in either case of letters:
    // "run1.CMF" gives length 4. Otherwise cmrtok stays false and the root blank.
    if (name.size() > 4 && vt::equal_nocase(name.substr(name.size() - 4), ".cmf")) {
        cmrtok = true;
        lcmrot = static_cast<std::int32_t>(name.size() - 4);
        cmroot = vt::pad(name.substr(0, name.size() - 4), cmroot.size());
    }
}
