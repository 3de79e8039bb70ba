// The command-file root and key replacement in file names.
#include "cmdfile/cmf_root.hpp"

#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace {
// Derives the root of a command-file name and puts it in place of a bracketed key inside other
// file names. kxecmf joins the two steps: it takes the root of the current command file through
// kxcmrt and kxcmrt2, then hands the root and its validity flag to vtreps. The flag matters only
// when the key really occurs, so a command file without a usable root does no harm to file names
// that don't contain "<cmf>".
constexpr std::size_t newstr_width = 1024;  // longest text scanned or built by vtreps
constexpr std::size_t root_width = 512;
}  // namespace

void kxcmrt2(std::string_view cmffilenametouse, bool& cmrtok, std::string& cmroot, std::int32_t& lcmroot,
             std::string& errmes) {
    vt_callinfo::scope ci("KXCMRT");
    const std::string_view name = vt::trim_right(cmffilenametouse);
    // The outputs are reset first, so a name that doesn't qualify returns with false, 0 and an
    // empty root, and errmes is left alone.
    cmrtok = false;
    lcmroot = 0;
    cmroot.clear();
    // The length must exceed 4 so that a bare ".cmf" doesn't give an empty root. For example,
    // "run1.CMF" gives the root "run1" and lcmroot 4.
    if (name.size() > 4 && vt::equal_nocase(name.substr(name.size() - 4), ".cmf")) {
        if (name.size() - 4 > root_width) {
            errmes = "E-CMROOT not long enough";
            termination::error_stop("KXCMRT", errmes, termination::prog_err_id);
            return;
        }
        cmroot.assign(name.substr(0, name.size() - 4));
        lcmroot = static_cast<std::int32_t>(cmroot.size());
        cmrtok = true;
    }
}

void kxcmrt(bool& cmrtok, std::string& cmroot, std::int32_t& lcmroot, std::string& errmes) {
    kxcmrt2(vtbas1_variables::cmdfil, cmrtok, cmroot, lcmroot, errmes);
}

void vtreps(std::string_view repkey, bool repok, std::string_view repstr, std::string& string, std::string& errmes,
            std::size_t width) {
    vt_callinfo::scope ci("VTREPS");
    vtomq(string, errmes);
    string.resize(vt::len_trim(string));
    // Text without "<" leaves here, already unquoted and trimmed; the width test at the end
    // applies only to text that holds a "<".
    if (string.find('<') == std::string::npos) return;
    const std::size_t k = repkey.size();
    std::string rep(vt::trim_right(repstr));
    if (rep.empty()) rep = " ";
    const std::size_t n = string.size();
    if (n > newstr_width) {
        errmes = "E-NEWSTR not long enough";
        termination::error_stop("VTREPS", errmes, termination::prog_err_id);
        return;
    }
    // The result is built apart from string, which is replaced only after the final width test, so
    // an early return leaves the keys in it unreplaced.
    std::string out;
    out.reserve(n + 16);
    std::size_t i = 0;  // 0-based position in string
    while (i < n) {
        incpar(static_cast<std::int32_t>(out.size() + 1), static_cast<std::int32_t>(newstr_width),
               "SIZE OF NEWSTR IN VTREPS", errmes);
        // The bound on i + k + 1 keeps the test for the closing ">" inside the text. With "<cmf>"
        // alone, k is 3 and n is 5, so at i = 0 the last index read is 4.
        const bool key = string[i] == '<' && i + k + 1 < n && vt::equal_nocase(std::string_view(string).substr(i + 1, k), repkey) &&
                         string[i + k + 1] == '>';
        // A "<" that doesn't open the wanted key is copied like any other character, so other
        // bracketed keys survive.
        if (!key) {
            out.push_back(string[i]);
            ++i;
            continue;
        }
        if (!repok) {
            if (vt::equal_nocase(repkey, "cmf")) {
                vt_output::vt_to_out_1(
                    vt_output::out_mode::terminal, 0,
                    str("\\\\n %% You are not allowed to use \"<cmf>\" as a replacement string in your\\\\n  Command "
                        "file since its name does not end with \".cmf\"\\\\n"));
                errmes = "E-<cmf> replacement not allowed here";
            } else {
                errmes = "E-REPOK is false";
            }
            termination::error_stop("VTREPS", errmes, termination::user_err_id);
            return;
        }
        incpar(static_cast<std::int32_t>(out.size() + rep.size()), static_cast<std::int32_t>(newstr_width),
               "SIZE OF NEWSTR IN VTREPS", errmes);
        out += rep;
        // Skips the key and its two brackets, 5 characters for "<cmf>". The inserted text is not
        // scanned again, so a key inside repstr stays as it is.
        i += k + 2;
    }
    if (vt::len_trim(out) > width) {
        // A name cut here would name another file: refuse it instead.
        vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "\\\\n %% After replacing \"<",
                               std::string(repkey), ">\" the text\\\\n  ", std::string(vt::trim_right(out)),
                               "");
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, " is longer than the ",
                               m_str::str_from_int(static_cast<std::int32_t>(width)), " characters allowed.");
        errmes = "E-Text too long after key replacement";
        termination::error_stop("VTREPS", errmes, termination::user_err_id);
        return;
    }
    string = std::move(out);
}

void kxecmf(std::string& thisfilename, std::string& errmes) {
    vt_callinfo::scope ci("KXECMF");
    bool cmrtok = false;
    std::string cmroot;
    std::int32_t lcmroot = 0;
    kxcmrt(cmrtok, cmroot, lcmroot, errmes);
    vtreps("cmf", cmrtok, cmroot, thisfilename, errmes);
}
