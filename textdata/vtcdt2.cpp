// Kind compatibility of data found on a file.
#include "textdata/vtcdt2.hpp"

#include <string_view>

#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"

namespace {
// An unknown letter gives an empty view, which vtcdt2 uses as its test for a bad kind, so a new
// kind must have non-empty words here.
std::string_view kind_words(char tp) {
    switch (tp) {
    case 'r': return "real";
    case 'd': return "double precision";
    case 'i': return "integer";
    case 'c': return "character";
    default: return {};
    }
}
}  // namespace

void vtcdt2(bool needexact, char extp, char newtp, bool& dtok, std::string& errmes) {
    vt_callinfo::scope trace("VTCDT2");
    const std::string_view exwords = kind_words(extp);
    const std::string_view newwords = kind_words(newtp);
    // Both letters are checked before they are compared, since two equal unknown letters would
    // otherwise count as a match.
    if (exwords.empty()) {
        errmes = std::string("E-Unexpected EXTP: ") + extp;
        termination::error_stop("VTCDT2", errmes, termination::prog_err_id);
    }
    if (newwords.empty()) {
        errmes = std::string("E-Unexpected NEWTP: ") + newtp;
        termination::error_stop("VTCDT2", errmes, termination::prog_err_id);
    }
    dtok = extp == newtp;
    // With r expected and d found the letters differ, yet dtok becomes true when needexact is off;
    // i against d stays false either way.
    if (!dtok && !needexact) {
        const bool rd = (extp == 'r' || extp == 'd') && (newtp == 'r' || newtp == 'd');
        dtok = rd;
    }
    // A mismatch is told through dtok and this message; errmes is left alone, so callers must test
    // dtok.
    if (!dtok)
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, " \\\\nExpected ", exwords,
                               " data but found ", newwords, " data on the file.");
}

void vtcdt(char extp, char newtp, bool& dtok, std::string& errmes) {
    vt_callinfo::scope trace("VTCDT");
    // Here d is refused as the expected kind but not as the found one: r expected and d found goes
    // on to vtcdt2 and ends as a mismatch.
    if (extp != 'r' && extp != 'i' && extp != 'c') {
        errmes = std::string("E-Unexpected EXTP: ") + extp;
        termination::error_stop("VTCDT", errmes, termination::prog_err_id);
        return;
    }
    vtcdt2(true, extp, newtp, dtok, errmes);
}
