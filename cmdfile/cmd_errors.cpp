// The error report at a character of a stored statement, and the debug options statement.
#include "cmdfile/cmd_statements.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"

namespace {
constexpr std::int32_t shown_width = 76;  // characters of a statement shown in a report
constexpr std::int32_t tail_keep = 38;    // beyond this the marker moves to column 38
}  // namespace

// Checks the position first, then prints a stretch of the statement with a "?" under the character
// concerned, and last the kind of error ("sy" or "sm") and where it is. After a normal report it
// simply returns: setting the caller's own errmes and stopping are left to the caller.
void cmsep(std::string_view type, std::int32_t, std::int32_t cmdnum, const vt::array1<std::int32_t>& cmst,
           const vt::array1<std::int32_t>& cmen, std::int32_t, std::int32_t cmchps, const vt::array1<char>& cmch,
           std::string& errmes) {
    vt_callinfo::scope ci("CMSEP");
    // The start is negative once cmgnck has handed the statement out, so its absolute value is the
    // position in cmch.
    const std::int32_t s = cmst(cmdnum) < 0 ? -cmst(cmdnum) : cmst(cmdnum);
    const std::int32_t e = cmen(cmdnum);
    // The position shown (0: none). A statement stored without text (one in error, whose end
    // lies before its start) has no position to show.
    std::int32_t p = 0;
    // A position inside the statement is used as it is; one up to three characters past the end is
    // moved back to the end. With s = 11 and e = 30, position 32 is shown at 30, while 34 leaves p
    // at 0 and is refused below.
    if (s <= e && s <= cmchps && cmchps <= e) {
        p = cmchps;
    } else if (s <= e && e < cmchps && cmchps <= e + 3) {
        p = e;
    }
    if (p < 1) {
        vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, "\\\\n %% START=", m_str::str_from_int(s),
                               ", END=", m_str::str_from_int(e));
        vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, " but CMCHPS=", m_str::str_from_int(cmchps));
        errmes = "E-CMCHPS is out of range";
        termination::error_stop("CMSEP", errmes, termination::prog_err_id);
        return;
    }
    // The part shown and the marker's column (both 1-based, in cmch positions).
    const std::int32_t len = e - s + 1;
    std::int32_t from = s;
    // Picks the stretch of a statement longer than 76 characters. With s = 1 and e = 200: p = 20
    // keeps from at 1; p = 100 gives from = 63, which puts the marker in column 38; p = 170 is
    // within 38 of the end, so from = 125 and the last 76 characters are shown.
    if (len > shown_width) {
        if (e - p <= tail_keep) from = e - shown_width + 1;
        else if (p - s > tail_keep) from = p - (tail_keep - 1);
    }
    const std::int32_t to = std::min(e, from + shown_width - 1);
    const std::string shown(cmch.data() + (from - 1), static_cast<std::size_t>(to - from + 1));
    // Both lines are printed after the same leading blank, so p - from blanks bring the "?"
    // exactly under character p.
    const std::string marker = std::string(static_cast<std::size_t>(p - from), ' ') + "?";
    vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, "\\\\n ", std::string(vt::trim_right(shown)),
                           "\\\\n ", marker);
    std::string name;
    if (type == "sy") {
        name = "Syntax";
    } else if (type == "sm") {
        name = "Semantic";
    } else {
        errmes = "E-Unexpected TYPE";
        termination::error_stop("CMSEP", errmes, termination::prog_err_id);
        return;
    }
    // The character number counts from the start of the statement, not of the store: s = 11 and p
    // = 30 give 20.
    vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0, " %% ", name,
                           " error in Command file statement number ", m_str::str_from_int(cmdnum),
                           " near\\\\n      character number ", m_str::str_from_int(p - s + 1), ".");
}

// Sets debg(n) to 1 for each number n listed in the statement and leaves the other entries as they
// were. The statement may be absent, but a second one is an error.
void cmdbop(std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t mmcm, vt::array1<std::int32_t>& cmst,
            const vt::array1<std::int32_t>& cmen, std::int32_t ncm, std::int32_t mmdebg,
            vt::array1<std::int32_t>& debg, std::string& errmes) {
    vt_callinfo::scope ci("CMDBOP");
    std::int32_t k = 0;
    cmgnck("debug options =", k, mmcmch, cmch, mmcm, cmst, cmen, ncm, errmes);
    if (k != 0) {
        // cmgnck has just made cmst(k) negative, so this is the statement's second character: -41
        // gives 42. The reports on this statement all point there.
        const std::int32_t at = -cmst(k) + 1;
        // errmes is given its text after cmsep, which takes the same string and may write its own
        // error there.
        auto refuse = [&](std::string_view why, std::string_view text) {
            cmsep("sm", mmcm, k, cmst, cmen, mmcmch, at, cmch, errmes);
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(why));
            errmes = std::string(text);
            termination::error_stop("CMDBOP", errmes, termination::user_err_id);
        };
        std::int32_t count = 0;
        for (;;) {
            std::string word;
            std::int32_t nextp = 0;
            // Each round scans the statement again from its first character, passing over "debug",
            // "options", "=" and the options already taken. For "debug options = 4 7 ;" the skips
            // 3, 4 and 5 give "4", "7" and ";".
            cmgnwc(word, k, 1, nextp, 3 + count, mmcmch, cmch, mmcm, cmst, cmen, errmes);
            if (word == ";") break;
            ++count;
            bool isint = false;
            std::int32_t n = -1;
            vtctip(word, isint, n, errmes);
            // Zero is refused with the negative numbers, since entries of debg are counted from 1.
            if (!isint || n < 1) {
                refuse(" %% Positive integer debug options expected but not found.",
                       "E-integer debug options expected");
                return;
            }
            // This test must come before the assignment below: it keeps n within 1 to mmdebg.
            if (n > mmdebg) {
                cmsep("sm", mmcm, k, cmst, cmen, mmcmch, at, cmch, errmes);
                vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, " %% Debug options cannot exceed ",
                                       m_str::str_from_int(mmdebg), ".");
                errmes = "E-debug option too large";
                termination::error_stop("CMDBOP", errmes, termination::user_err_id);
                return;
            }
            debg(n) = 1;
        }
        if (count == 0) {
            refuse(" %% No debug options listed.", "E-No debug options listed");
            return;
        }
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "(", m_str::str_from_int(count),
                               " debug options set.)");
    }
    // The first statement now has a negative start, which cmgnck passes over, so this search can
    // only find a different one.
    std::int32_t second = 0;
    cmgnck("debug options =", second, mmcmch, cmch, mmcm, cmst, cmen, ncm, errmes);
    if (second != 0) {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               str("\\\\n %% Only one \"debug options = ... ;\" statement is allowed in a Command file."));
        errmes = "E-Two 'DEBUG OPTIONS =' statements";
        termination::error_stop("CMDBOP", errmes, termination::user_err_id);
    }
}
