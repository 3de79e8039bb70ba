// The statement reader: characters, tokens, saved positions and the expected-keyword check.
#include "extrastatements/statement_reader.hpp"

#include <array>
#include <string_view>

#include "extrastatements/parser_errors.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"

namespace kd = kdsdec;

namespace {

// Turns characters into tokens for the statement parsers and reports what cannot be a token.
// kdsnt2 draws characters through kdsgnc, looks one ahead with peek, and steps kdsdec::rdcpos back
// by one when a character ends a word or number without belonging to it. That position is shared
// state: it gives the last character read, counted from 1, in the command-file store for extra
// statements and in the current line rdlin for model input. kdssrp and kdsrrp let a caller look
// ahead and return, one save for one restore. A token of kind 'e' means that the message has
// already been written.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_name_char(char c) { return is_digit(c) || is_letter(c) || c == '_' || c == '@'; }
// The dot and the kdsdec marks have branches of their own further down in kdsnt2. A character
// listed here is returned as an operator before those branches are reached.
bool is_special(char c) { return std::string_view(",()+-*/=[]{}^:<>&\\").find(c) != std::string_view::npos; }

// Words that become operators instead of names, in capitals because kdsnt2 compares the
// upper-cased word. A set or index therefore cannot be called "if" or "Sum". The symbols <, <=, >,
// >= and <> yield the same spellings LT, LE, GT, GE and NE, whereas = stays "=".
constexpr std::array<std::string_view, 8> two_letter_ops{"LT", "LE", "GT", "GE", "EQ", "NE", "OR", "IF"};
constexpr std::array<std::string_view, 3> three_letter_ops{"AND", "NOT", "SUM"};
constexpr std::array<std::string_view, 3> four_letter_ops{"PROD", "MAXS", "MINS"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view upper) {
    for (std::string_view w : list)
        if (w == upper) return true;
    return false;
}

// Explanation lines go to the terminal or log and to the Information file.

// The statement being read, for the error reports.
struct statement_context {
    std::int32_t mmcm;
    const vt::array1<std::int32_t>& cmst;
    const vt::array1<std::int32_t>& cmen;
    std::int32_t cmdnum;
    std::int32_t mmcmch;
    const vt::array1<char>& cmch;
    bool extras;

    // The line number is read from kd::rdlno at the moment of the report, while the position is
    // passed in, so an error can point back to an earlier character of the line.
    void syntax_error(std::int32_t pos, std::string& errmes) const {
        kdsse2(kd::rdlno, pos, mmcm, cmst, cmen, cmdnum, mmcmch, cmch, extras, errmes);
    }
};

// The reader's token result, filled in one place.
struct token_out {
    char& type;
    std::int32_t& sttok;
    std::string& token;
    std::int32_t& ltoken;

    // An empty text still gets length 1: an empty quoted text gives an empty token with ltoken 1,
    // and "AB" gives 2.
    void set(char t, std::string text) {
        type = t;
        token = std::move(text);
        ltoken = token.empty() ? 1 : static_cast<std::int32_t>(token.size());
    }
    void error() { set(kdstoken::error, {}); }
};

// The character after the reader position, without reading it.
bool peek(const vt::array1<char>& cmch, std::int32_t cmchen, bool extras, char& next) {
    if (extras) {
        if (kd::rdcpos >= cmchen) return false;
        next = cmch(kd::rdcpos + 1);
        return true;
    }
    // rdcpos counts from 1 and rdlin from 0, so index rdcpos is already the following character.
    // Peeking stops at the end of the line, so "<=" split over two lines is read as two tokens.
    if (kd::rdcpos >= kd::rdlen || kd::rdcpos < 0) return false;
    next = kd::rdlin[static_cast<std::size_t>(kd::rdcpos)];
    return true;
}

// The callers go on reading after the width is reached and only then come here, so the rest of an
// oversize word is not taken for a new token. pos is the first character that did not fit.
void too_long(const statement_context& sc, token_out& out, std::int32_t pos, std::size_t width, std::string& errmes) {
    sc.syntax_error(pos, errmes);
    vt_output::vt_to_out_3(vt_output::out_mode::both, kdunits::infun, str(" Word or number longer than "),
                           m_str::str_from_int(static_cast<std::int32_t>(width)), str(" characters."));
    out.error();
}

}  // namespace

// For model input the end of a line is a step of its own. With the line "ab", 'a' leaves rdcpos at
// 1 and 'b' at 2, the next call returns a blank with eol and leaves 3, and the call after that
// fetches a new line and returns its first character. Without the eol blank, a word at the end of
// one line would join the word that starts the next.
void kdsgnc(bool echo, bool& eof, bool& eol, char& ch, std::int32_t mmcmch, const vt::array1<char>& cmch,
            std::int32_t cmchen, bool extras, std::string& errmes) {
    eof = false;
    eol = false;
    if (extras) {
        // rdcpos does not move at the end, so further calls give eof again and the caller has
        // nothing to step back over.
        if (kd::rdcpos >= cmchen || kd::rdcpos >= mmcmch) {
            ch = ' ';
            eof = true;
            return;
        }
        ++kd::rdcpos;
        ch = cmch(kd::rdcpos);
        return;
    }
    if (kd::rdcpos >= 0 && kd::rdcpos < kd::rdlen) {
        ++kd::rdcpos;
        ch = kd::rdlin[static_cast<std::size_t>(kd::rdcpos - 1)];
        return;
    }
    if (kd::rdcpos == kd::rdlen) {
        ++kd::rdcpos;
        ch = ' ';
        eol = true;
        return;
    }
    if (kd::rdcpos == kd::rdlen + 1) {
        std::int32_t lstlno = kd::rdlno;
        std::string line;
        std::int32_t length = 0;
        kdsgnl(lstlno, echo && kdpflags::ecalin, eof, line, length, errmes);
        ch = ' ';
        // At the end of the input the old line, its number and rdcpos are left as they were.
        if (eof) return;
        kd::rdcpos = 1;
        ++kd::rdlno;
        kd::rdlin = line;
        kd::rdlen = length;
        // An empty line gives a blank without eol. rdcpos is then 1, which equals rdlen + 1, so
        // the next call goes straight on to the following line.
        ch = kd::rdlen > 0 ? kd::rdlin[0] : ' ';
        return;
    }
    // Reached when rdcpos is negative or beyond rdlen + 1, that is, when it no longer fits the
    // current line.
    errmes = "E-Unexpected value of RDCPOS";
    termination::error_stop("KDSGNC", errmes, termination::prog_err_id);
}

// Each pass of the main loop decides by one character: blanks, line ends and skipped comments go
// round again, everything else returns. The order of the branches matters, because the word branch
// at the end takes whatever the earlier ones let through.
void kdsnt2(bool echo, char& type, std::int32_t& sttok, std::string& token, std::int32_t& ltoken, std::int32_t mmcm,
            const vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen, std::int32_t cmdnum,
            std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t cmchen, bool extras, std::string& errmes,
            std::size_t token_width) {
    vt_callinfo::scope ci("KDSNT2");
    const statement_context sc{mmcm, cmst, cmen, cmdnum, mmcmch, cmch, extras};
    token_out out{type, sttok, token, ltoken};
    std::int32_t tabcode = 9;
    vtbnf1("tab", tabcode, errmes);
    const char tab = static_cast<char>(tabcode);
    out.set(' ', {});

    bool eof = false, eol = false;
    char c = ' ';
    auto next = [&]() {
        kdsgnc(echo, eof, eol, c, mmcmch, cmch, cmchen, extras, errmes);
        return !eof;
    };

    // Digits after a decimal point; text holds what came before and the point.
    auto fraction = [&](std::string text) {
        // longpos stays 0 while the number fits and otherwise keeps the position of the first
        // digit that did not.
        std::int32_t longpos = 0;
        while (next()) {
            if (is_digit(c)) {
                if (text.size() >= token_width) {
                    if (longpos == 0) longpos = kd::rdcpos;
                } else {
                    text += c;
                }
                continue;
            }
            // "1.2.3" is refused at its second dot; it is not split into "1.2" and ".3".
            if (c == '.') {
                sc.syntax_error(kd::rdcpos, errmes);
                vt_output::say_both(kdunits::infun, " Two decimal points.");
                out.error();
                return;
            }
            // Gives back the character that ended the number: in "12.5x" the x starts the next
            // token. When the loop ends because the input ran out, next() has not moved rdcpos and
            // no step back is due.
            --kd::rdcpos;
            break;
        }
        if (longpos != 0) return too_long(sc, out, longpos, token_width, errmes);
        if (text == ".") {
            sc.syntax_error(sttok, errmes);
            vt_output::say_both(kdunits::infun, " Not a real number. (No digit before or after dot.)");
        }
        out.set(kdstoken::real, std::move(text));
    };

    for (;;) {
        if (!next()) {
            sttok = kd::rdcpos;
            out.set(kdstoken::finished, {});
            return;
        }
        if (eol || c == ' ' || c == tab) continue;

        if (is_special(c)) {
            sttok = kd::rdcpos;
            char n = ' ';
            const bool has_next = peek(cmch, cmchen, extras, n);
            // The operator's text: a comparison by its two letters, "++" or "-+", else the character.
            const char* named = nullptr;
            // The two-character forms are tried first and move rdcpos over their second character,
            // which would otherwise come back as a token of its own.
            if (c == '<' || c == '>') {
                if (has_next && n == '=') {
                    named = c == '<' ? "LE" : "GE";
                    ++kd::rdcpos;
                } else if (c == '<' && has_next && n == '>') {
                    named = "NE";
                    ++kd::rdcpos;
                } else {
                    named = c == '<' ? "LT" : "GT";
                }
            } else if ((c == '+' || c == '-') && has_next && n == '+') {
                // Only a '+' is joined to the sign before it, so "+-" and "--" give two tokens
                // each.
                named = c == '+' ? "++" : "-+";
                ++kd::rdcpos;
            }
            out.set(kdstoken::op, named != nullptr ? std::string(named) : std::string(1, c));
            return;
        }
        if (c == kd::end_mark) {
            sttok = kd::rdcpos;
            out.set(kdstoken::op, ";");
            return;
        }
        if (c == kd::comment_mark) {
            if (extras) {
                sttok = kd::rdcpos;
                sc.syntax_error(kd::rdcpos, errmes);
                vt_output::say_both(kdunits::infun, " KELDO-like comments are not allowed in \"extra\" statements.");
                out.error();
                return;
            }
            // Model input: a comment is skipped and reading goes on.
            const std::size_t at = static_cast<std::size_t>(kd::rdcpos - 1);
            bool ceof = false;
            // The longer opening must be tested first, because it also starts with the comment
            // mark and holds a second '!' that would satisfy the plain search for the closing one.
            if (kd::rdlin.compare(at, 4, "![[!") == 0) {
                kdsesc(echo, ceof, errmes);
            } else {
                char found = ' ';
                kdsgsc("!", echo, false, ceof, found, errmes);
            }
            if (ceof) {
                sttok = kd::rdcpos;
                out.set(kdstoken::finished, {});
                return;
            }
            continue;
        }
        if (c == kd::quote_mark || c == kd::information_mark) {
            // Only the mark that opened the text closes it, so a quoted text may contain the other
            // mark.
            const char mark = c;
            sttok = kd::rdcpos;
            std::string text;
            bool closed = false;
            if (extras) {
                // The closing mark is tested before the width, so a text of exactly token_width
                // characters is still accepted.
                while (kd::rdcpos < cmchen) {
                    const char d = cmch(++kd::rdcpos);
                    if (d == mark) {
                        closed = true;
                        break;
                    }
                    if (text.size() >= token_width) {
                        --kd::rdcpos;  // left on the last character that fitted
                        break;
                    }
                    text += d;
                }
            } else {
                // In model input the text must close on its own line. For a line holding just ab
                // in quotes, rdcpos and from are 1, the closing mark is at index 3, the text is
                // the two characters between, and rdcpos becomes 4, the closing mark itself. When
                // nothing suitable is found, rdcpos stays on the opening mark and the error points
                // there.
                const std::size_t from = static_cast<std::size_t>(kd::rdcpos);
                const std::size_t end = kd::rdlin.find(mark, from);
                if (end != std::string::npos && end < static_cast<std::size_t>(kd::rdlen) &&
                    end - from <= token_width) {
                    text = kd::rdlin.substr(from, end - from);
                    kd::rdcpos = static_cast<std::int32_t>(end + 1);
                    closed = true;
                }
            }
            if (!closed) {
                sc.syntax_error(kd::rdcpos, errmes);
                vt_output::vt_to_out_3(vt_output::out_mode::both, kdunits::infun, str(" Expected '"),
                                       str(std::string(1, mark)), str("'."));
                out.error();
                return;
            }
            out.set(mark == kd::quote_mark ? kdstoken::quoted : kdstoken::information, std::move(text));
            return;
        }
        if (c == '.') {
            sttok = kd::rdcpos;
            fraction(".");
            return;
        }
        // With semchk off this test is skipped and such a character starts a word. '$' is let
        // through here but is not a name character, so it can only come first in a word.
        if (kdpflags::semchk && !is_name_char(c) && c != '$') {
            sttok = kd::rdcpos;
            sc.syntax_error(kd::rdcpos, errmes);
            // The cast to unsigned char keeps the printed code positive for bytes above 127.
            vt_output::vt_to_out_5(vt_output::out_mode::both, kdunits::infun, str(" Unexpected character '"),
                                   str(std::string(1, c)), str("'.\\\\n   [ICHAR value is "),
                                   m_str::str_from_int(static_cast<unsigned char>(c)), str(".]"));
            out.error();
            return;
        }

        // A word.
        sttok = kd::rdcpos;
        std::string word(1, c);
        // Separates numbers from names: "12" is an integer and "12ab" a name. Only digits can run
        // on into a fraction, so in "a.5" the word ends at the dot.
        bool digits_only = is_digit(c);
        std::int32_t longpos = 0;
        while (next()) {
            if (is_name_char(c)) {
                if (word.size() >= token_width) {
                    if (longpos == 0) longpos = kd::rdcpos;
                } else {
                    word += c;
                }
                digits_only = digits_only && is_digit(c);
                continue;
            }
            if (c == '.' && digits_only && longpos == 0) {
                word += '.';
                fraction(std::move(word));
                return;
            }
            --kd::rdcpos;
            break;
        }
        if (longpos != 0) return too_long(sc, out, longpos, token_width, errmes);
        // Operator words and $POS are returned in capitals; a plain name keeps the spelling of the
        // input.
        const std::string upper = vt::upper_ascii(word);
        if ((word.size() == 2 && listed(two_letter_ops, upper)) || (word.size() == 3 && listed(three_letter_ops, upper)) ||
            (word.size() == 4 && listed(four_letter_ops, upper))) {
            out.set(kdstoken::op, upper);
            return;
        }
        if (word[0] == '$') {
            if (upper == "$POS") {
                out.set(kdstoken::dollar_pos, upper);
                return;
            }
            // $DEL_NEWTON with kddbug[84] set is the one other word with '$' that gets through,
            // and it is returned as a name.
            if (!(upper == "$DEL_NEWTON" && kdpflags::kddbug[84])) {
                sc.syntax_error(sttok, errmes);
                vt_output::say_both(kdunits::infun, " Unexpected word.");
                out.error();
                return;
            }
        }
        out.set(digits_only ? kdstoken::integer : kdstoken::name, std::move(word));
        return;
    }
}

// There is room for one position, so a second save before a restore replaces the first. The line
// and its length are kept along with rdcpos, which has a meaning only against that line.
void kdssrp(std::string&) {
    kd::stlno = kd::rdlno;
    kd::stcpos = kd::rdcpos;
    kd::stlin = kd::rdlin;
    kd::stlen = kd::rdlen;
    kd::stok = true;
}

void kdsrrp(std::string& errmes) {
    if (!kd::stok) {
        errmes = "E-values not stored";
        termination::error_stop("KDSRRP", errmes, termination::prog_err_id);
        return;
    }
    kd::rdlno = kd::stlno;
    kd::rdcpos = kd::stcpos;
    kd::rdlin = kd::stlin;
    kd::rdlen = kd::stlen;
    // Makes a second restore without a new save end in the error above instead of jumping back to
    // an old place.
    kd::stok = false;
}

// syer starts true and only a match clears it. A token of another kind is refused even when its
// letters are right, such as a quoted text, so a word that kdsnt2 returns as an operator cannot
// serve as exword.
void kdsxw(std::string_view token, char tktp, std::int32_t rdlno, std::int32_t sttok, std::string_view exword,
           std::int32_t infun, bool& syer, std::int32_t mmcm, const vt::array1<std::int32_t>& cmst,
           const vt::array1<std::int32_t>& cmen, std::int32_t cmdnum, std::int32_t mmcmch,
           const vt::array1<char>& cmch, bool extras, std::string& errmes) {
    vt_callinfo::scope ci("KDSXW");
    syer = true;
    if (tktp == kdstoken::name) {
        bool same = false;
        iccheq(token, vt::trim_right(exword), same, errmes);
        if (same) {
            syer = false;
            return;
        }
    }
    kdsse2(rdlno, sttok, mmcm, cmst, cmen, cmdnum, mmcmch, cmch, extras, errmes);
    vt_output::vt_to_out_3(vt_output::out_mode::both, infun, str(" Expecting '"), str(vt::trim_right(exword)),
                           str("'."));
}
