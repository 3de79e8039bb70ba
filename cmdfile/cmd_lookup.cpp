// Statement lookup and typed values: finding a stored statement by its leading words, its
// words, and its value as a word, an integer, a real, an option letter or a yes/no answer.
#include <vector>

#include "cmdfile/cmd_statements.hpp"
#include "manualrefs/vtmanref.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vt_words.hpp"

namespace {

// Whether the first words of text (runs of non-blanks) equal words, case ignored.
bool leading_words_equal(std::string_view text, const std::vector<std::string_view>& words) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    for (const std::string_view w : words) {
        while (i < n && text[i] == ' ') ++i;
        // The text ran out before the words did. Text left over after the last word does not
        // matter, and an empty list of words matches any text.
        if (i >= n) return false;
        std::size_t j = i;
        while (j < n && text[j] != ' ') ++j;
        if (!vt::equal_nocase(text.substr(i, j - i), w)) return false;
        i = j;
    }
    return true;
}

}  // namespace

// Gives the first statement in store order that is not yet used and begins with the words of
// keywrd, or 0. Finding it also marks it as used, so calling again with the same words moves on to
// the next such statement. Callers depend on that to detect repeated statements.
void cmgnck(std::string_view keywrd, std::int32_t& number, std::int32_t, const vt::array1<char>& cmch, std::int32_t,
            vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen, std::int32_t ncm,
            std::string& errmes) {
    vt_callinfo::scope ci("CMGNCK", 3);
    number = 0;
    std::vector<std::string_view> words;
    std::int32_t p = 1, ts = 0, te = 0;
    bool found = false;
    for (;;) {
        vtgnwl(keywrd, p, found, ts, te, errmes);
        if (!found) break;
        // ts and te are positions from 1, both inclusive, hence the - 1 and the + 1. The pieces
        // are views into keywrd and last only as long as it does.
        words.push_back(keywrd.substr(static_cast<std::size_t>(ts - 1), static_cast<std::size_t>(te - ts + 1)));
        p = te + 1;
    }
    for (std::int32_t k = 1; k <= ncm; ++k) {
        // A negative start belongs to a statement already handed out; zero is passed over as well.
        if (cmst(k) <= 0) continue;
        if (!leading_words_equal(statement_view(k, cmch, cmst, cmen), words)) continue;
        // The sign is the mark and the size is still the start, so after a hit callers get the
        // start as -cmst(number).
        cmst(k) = -cmst(k);
        number = k;
        return;
    }
}

// Gives the statement's text from character cpos (from 1) to its end; a position outside the
// statement gives an empty string instead of an error.
void cmrfpc(std::int32_t cmdnum, std::int32_t cpos, std::string& cmd, std::int32_t, const vt::array1<char>& cmch,
            std::int32_t, const vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen, std::string&) {
    vt_callinfo::scope ci("CMRFPC", 3);
    const std::string_view s = statement_view(cmdnum, cmch, cmst, cmen);
    cmd.clear();
    if (cpos >= 1 && static_cast<std::size_t>(cpos) <= s.size()) cmd.assign(s.substr(static_cast<std::size_t>(cpos - 1)));
}

// Gives the word that follows skip others, counting from position positn of the statement, and in
// nextp the position just after it. Positions are relative to the statement, not to cmch. skip
// must be at least 0, because ts and te are only set inside the loop.
void cmgnwc(std::string& word, std::int32_t cmdnum, std::int32_t positn, std::int32_t& nextp, std::int32_t skip,
            std::int32_t, const vt::array1<char>& cmch, std::int32_t, const vt::array1<std::int32_t>& cmst,
            const vt::array1<std::int32_t>& cmen, std::string& errmes) {
    vt_callinfo::scope ci("CMGNWC", 3);
    const std::string_view s = statement_view(cmdnum, cmch, cmst, cmen);
    std::int32_t p = positn < 1 ? 1 : positn, ts = 0, te = 0;
    bool found = false;
    // Runs skip + 1 times, and the last word found is the one wanted: skip = 2 from position 1
    // gives the third word.
    for (std::int32_t i = 0; i <= skip; ++i) {
        vtgnw3(s, p, false, "", true, found, ts, te, errmes);
        if (!found) {
            // A statement with too few words counts as a program error, not a user's, so callers
            // must not ask beyond the closing ";". word and nextp are then left as they were.
            errmes = "E-Word not found";
            termination::error_stop("CMGNWC", errmes, termination::prog_err_id);
            return;
        }
        p = te + 1;
    }
    word.assign(s.substr(static_cast<std::size_t>(ts - 1), static_cast<std::size_t>(te - ts + 1)));
    nextp = te + 1;
}

// Checks that the word after skip others is exword and returns silently if so, with nextp just
// after it. Otherwise the statement is shown with the marker at the word found there.
void cmexwd(std::string_view exword, std::int32_t startp, std::int32_t& nextp, std::int32_t skip, std::int32_t mmcm,
            std::int32_t cmdnum, const vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen,
            std::int32_t mmcmch, const vt::array1<char>& cmch, std::string& errmes) {
    vt_callinfo::scope ci("CMEXWD", 3);
    std::string word;
    cmgnwc(word, cmdnum, startp, nextp, skip, mmcmch, cmch, mmcm, cmst, cmen, errmes);
    if (vt::equal_nocase_trimmed(word, exword)) return;
    const std::int32_t s = cmst(cmdnum) < 0 ? -cmst(cmdnum) : cmst(cmdnum);
    // Turns the end of the word into the store position of its first character. With s = 101, a
    // four-letter word at characters 17 to 20 gives nextp = 21, and 101 + 21 - 1 - 4 = 117.
    const std::int32_t first = s + nextp - 1 - static_cast<std::int32_t>(word.size());
    cmsep("sm", mmcm, cmdnum, cmst, cmen, mmcmch, first, cmch, errmes);
    vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, " Expected '",
                           std::string(vt::trim_right(exword)), "' but found '",
                           std::string(vt::trim_right(word)), "'.");
    errmes = "E-Error in Command file statement";
    termination::error_stop("CMEXWD", errmes, termination::user_err_id);
}

// Finds the one statement beginning with keywd and converts its word number wrdno as exval asks:
// "c" into cval, "i" into ival, "r" into rval. The word after it must be ";". A missing statement
// is no error: found stays false, cval is empty and both numbers are -1.
void cmpsc(std::string_view keywd, std::string_view exval, std::int32_t wrdno, bool& found, std::string& cval,
           std::int32_t& ival, float& rval, std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t mmcm,
           vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen, std::int32_t ncm,
           std::string& errmes) {
    vt_callinfo::scope ci("CMPSC", 3);
    cval.clear();
    ival = -1;
    rval = -1.0f;
    found = false;
    const std::string key(vt::trim_right(keywd));
    const std::string quoted_key = "\"" + key + "\"";
    // After a good value the loop goes round once more to look for a second statement with the
    // same beginning. The usual way out is therefore the return at k == 0, both when there was no
    // statement and when there was exactly one.
    for (;;) {
        std::int32_t k = 0;
        cmgnck(keywd, k, mmcmch, cmch, mmcm, cmst, cmen, ncm, errmes);
        if (k == 0) return;
        const std::int32_t s = -cmst(k);
        // Already true here means that this is the second round and a repeated statement has
        // turned up.
        if (found) {
            cmsep("sm", mmcm, k, cmst, cmen, mmcmch, s, cmch, errmes);
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                                   "%% Found more than one command beginning with \\\\n '", key,
                                   "'\\\\n This should not happen.");
            errmes = "E-Repeated command not allowed here";
            termination::error_stop("CMPSC", errmes, termination::user_err_id);
            return;
        }
        found = true;
        std::string word;
        std::int32_t nextp = 0;
        // wrdno counts from 1, and the words before it are skipped: wrdno = 4 skips three.
        cmgnwc(word, k, 1, nextp, wrdno - 1, mmcmch, cmch, mmcm, cmst, cmen, errmes);
        // The first character after the keyword and one blank: a keyword of 14 characters at s =
        // 101 ends at 114, the blank is at 115 and at = 116. The whole size of keywd counts here,
        // trailing blanks included.
        const std::int32_t at = s + static_cast<std::int32_t>(keywd.size()) + 1;
        auto refuse = [&](std::string_view what) {
            cmsep("sm", mmcm, k, cmst, cmen, mmcmch, at, cmch, errmes);
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, std::string(what), quoted_key, ".");
        };
        if (exval == "c") {
            // A ";" in this place means that the statement ended before its value; without this
            // test it would be taken as the value.
            if (word == ";") {
                refuse("Expected word after \\\\b");
                errmes = "E-Expected word in Command file statement";
                termination::error_stop("CMPSC", errmes, termination::user_err_id);
                return;
            }
            cval = word;
        } else if (exval == "i") {
            bool alldigits = false, toolarge = false;
            std::string reason;
            vtctip2(word, alldigits, toolarge, reason, ival, errmes);
            if (!alldigits) {
                refuse("Expected integer after \\\\b");
                errmes = "E-Expected integer in Command file statement";
                termination::error_stop("CMPSC", errmes, termination::user_err_id);
                return;
            }
            // Digits that make too large a number are told apart from text that is no integer, so
            // the user sees the reason given by vtctip2.
            if (toolarge) {
                cmsep("sm", mmcm, k, cmst, cmen, mmcmch, at, cmch, errmes);
                vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "  After ", quoted_key, ", ",
                                       std::string(vt::trim_right(reason)), ".");
                vtmanref::manreftt("vtd9.4.1.1", "[See section 4.1.1 of VTD-9.]", errmes);
                errmes = "E-Integer is too large";
                termination::error_stop("CMPSC", errmes, termination::user_err_id);
                return;
            }
        } else if (exval == "r") {
            bool ok = false;
            vtchtr(word, ok, rval, errmes);
            if (!ok) {
                refuse("Expected real number after \\\\b");
                errmes = "E-Expected real number in Command file statement";
                termination::error_stop("CMPSC", errmes, termination::user_err_id);
                return;
            }
        } else {
            errmes = "E-Unexpected EXVAL";
            termination::error_stop("CMPSC", errmes, termination::prog_err_id);
            return;
        }
        // Skipping wrdno words lands on the one right after the value: with wrdno = 4 the fifth
        // word must be ";", so extra words are reported and not ignored.
        cmexwd(";", 1, nextp, wrdno, mmcm, k, cmst, cmen, mmcmch, cmch, errmes);
    }
}

// Reads the word through cmpsc, which also handles repeated statements and the closing ";", and
// compares just its first character with the letters of opts. With "yn", both "y" and "yes" give
// 'y'. value is the letter as opts has it, and is left alone when the statement is absent or no
// letter fits.
void cmpsoc(std::string_view keywd, std::int32_t wrdno, std::string_view opts, bool& found, char& value,
            std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t mmcm, vt::array1<std::int32_t>& cmst,
            const vt::array1<std::int32_t>& cmen, std::int32_t ncm, std::string& errmes) {
    vt_callinfo::scope ci("CMPSOC", 3);
    std::string word;
    std::int32_t ival = 0;
    float rval = 0.0f;
    cmpsc(keywd, "c", wrdno, found, word, ival, rval, mmcmch, cmch, mmcm, cmst, cmen, ncm, errmes);
    if (!found) return;
    // The blank stands in for an empty word, which has no first character to read.
    const char first = word.empty() ? ' ' : word[0];
    for (const char letter : opts) {
        char other = letter;
        chcs1(letter, other, errmes);
        if (first == letter || first == other) {
            value = letter;
            return;
        }
    }
    vt_output::vt_to_out_8(vt_output::out_mode::terminal, 0, "\\\\n %% Unexpected word number ",
                           m_str::str_from_int(wrdno), " \"", word,
                           "\" in Command file\\\\n    statement beginning \"",
                           std::string(vt::trim_right(keywd)), "\"", ".");
    vtmanref::manreftt("vtd3.18", "[See VTD-3 for allowed options for this statement.]", errmes);
    vtmanref::manreftt("vtd3.14", "[See chapter 14 of VTD-3]", errmes);
    // errmes holds 70 characters: a long word cuts the text there.
    errmes = std::string(vt::trim_right(vt::pad("E-Unexpected option " + word + " in Command file statement", 70)));
    termination::error_stop("CMPSOC", errmes, termination::user_err_id);
}

// Reads a statement of the form keyword = yes or no and confirms the answer on the terminal. log
// is left as it was when the statement is absent, so the caller sets the default beforehand.
void cmpyn(std::string_view keywd, bool& log, std::string_view ymes, std::string_view nmes, std::int32_t mmcmch,
           const vt::array1<char>& cmch, std::int32_t mmcm, vt::array1<std::int32_t>& cmst,
           const vt::array1<std::int32_t>& cmen, std::int32_t ncm, std::string& errmes) {
    vt_callinfo::scope ci("CMPYN", 3);
    const std::string_view key = vt::trim_right(keywd);
    std::int32_t words = 1;
    // Every blank counts as a gap between two words, so keywd must have exactly one blank between
    // its words.
    for (const char c : key)
        if (c == ' ') ++words;
    bool found = false;
    char value = ' ';
    // The answer comes after the keyword's words and the "=": a keyword of two words has "=" as
    // word 3 and its answer as word 4.
    cmpsoc(keywd, words + 2, "yn", found, value, mmcmch, cmch, mmcm, cmst, cmen, ncm, errmes);
    if (!found) return;
    if (value == 'y') {
        log = true;
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "\\\\n (", std::string(vt::trim_right(ymes)),
                               ".)");
    } else if (value == 'n') {
        log = false;
        std::string text(vt::trim_right(nmes));
        // Without a text for "no", one is made from the text for "yes": its first letter goes
        // through chcs1 and "Not " is put in front.
        if (text.empty()) {
            std::string y(vt::trim_right(ymes));
            if (!y.empty()) chcs1(y[0], y[0], errmes);
            text = "Not " + y;
        }
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "\\\\n (", text, ".)");
    } else {
        // Reached when cmpsoc found the statement but came back without a fitting letter, so value
        // still holds its blank.
        errmes = "E-Unexpected CH";
        termination::error_stop("CMPYN", errmes, termination::prog_err_id);
    }
}
