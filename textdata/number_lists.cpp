// Number lists and string lists from the terminal or a text unit.
#include "textdata/number_lists.hpp"

#include <cstring>
#include <limits>
#include <vector>

#include "platform/edit_format.hpp"
#include "files/prompted_input.hpp"
#include "platform/record_io.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_input.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"

namespace {

using vt_output::vt_to_out_n;

// Lines are taken whole, so that text beyond the longest line allowed is seen and refused.
constexpr std::size_t whole_line = std::numeric_limits<std::size_t>::max();

// The kind of number wanted; it picks the conversion, the message and the array that is filled.
enum class target { single, dbl, integer };

// The result of one word: how often the value is meant, and the value itself. Only the field that
// matches the target is set, so read no other.
struct word_value {
    std::int64_t count = 1;
    float f = 0;
    double d = 0;
    std::int32_t i = 0;
};

// One word "value" or "n*value". On failure fills mes and errpos (1-based in the word).
bool read_word(std::string_view w, target kind, word_value& v, std::string& mes, std::int32_t& errpos) {
    // Trailing blanks are dropped. A blank word counts as length 1, which keeps every position
    // 1-based.
    const std::int32_t len = std::max<std::int32_t>(static_cast<std::int32_t>(vt::len_trim(w)), 1);
    w = w.substr(0, static_cast<std::size_t>(len));
    std::string_view val = w;
    std::int32_t valpos = 1;
    v.count = 1;
    // A word without "*" has a count of 1. "3*2.5" is split into count 3 and value "2.5" with
    // valpos 3, the column in the word where the value starts.
    const std::size_t star = w.find('*');
    if (star != std::string_view::npos) {
        if (star == 0) {
            mes = "Expecting a (positive) integer before the \"*\".";
            errpos = 1;
            return false;
        }
        if (static_cast<std::int32_t>(star) + 1 == len) {
            mes = "Expecting a real number after the \"*\".";
            errpos = len;
            return false;
        }
        const std::string_view cnt = w.substr(0, star);
        std::int64_t n = 0;
        bool digits = true;
        for (char c : cnt) {
            // The limit is tested before the multiplication, so n * 10 + 9 cannot overflow; a
            // count too large is refused like one with a letter in it. "0*5" passes with a count
            // of 0 and adds nothing to a list.
            if (c < '0' || c > '9' || n > (std::numeric_limits<std::int64_t>::max() - 9) / 10) {
                digits = false;
                break;
            }
            n = n * 10 + (c - '0');
        }
        if (!digits) {
            mes = "Expecting a (positive) integer before \"*\" but found \"" + std::string(cnt) + "\".";
            errpos = 1;
            return false;
        }
        v.count = n;
        val = w.substr(star + 1);
        valpos = static_cast<std::int32_t>(star) + 2;
    }
    bool ok = false;
    switch (kind) {
    case target::integer:
        // An integer with a leading "+" is refused here, before the conversion; for reals the sign
        // is left to the conversion. A result of 0 from the conversions means success.
        ok = !val.empty() && val[0] != '+' && vtfmt::read_value_int(val, v.i) == 0;
        if (!ok) mes = "Expecting an integer but found \"" + std::string(val) + "\".";
        break;
    case target::single:
        ok = vtfmt::read_value_real(val, v.f) == 0;
        if (!ok) mes = "Expecting a single precision real number but found \"" + std::string(val) + "\".";
        break;
    case target::dbl:
        ok = vtfmt::read_value_double(val, v.d) == 0;
        if (!ok) mes = "Expecting a double precision real number but found \"" + std::string(val) + "\".";
        break;
    }
    // A conversion error points at the value and not at the count: position 3 for "3*abc".
    if (!ok) errpos = valpos;
    return ok;
}

const char* kind_words(target kind) {
    switch (kind) {
    case target::single: return "Expecting one or more single precision real numbers.";
    case target::dbl: return "Expecting one or more double precision real numbers.";
    default: return "Expecting one or more integers.";
    }
}

// The offending line with "?" under the error position, then the message.
void show_error(bool terminal, std::string_view line, std::string_view word, std::int32_t wordend,
                std::int32_t errpos, std::string_view mes) {
    // At the terminal, or when line and position fit the width, the whole line is shown. Otherwise
    // only the word is shown, with the "?" under its last character.
    const std::string_view trimmed = vt::trim_right(line);
    if (terminal || (errpos <= 78 && trimmed.size() <= 79)) {
        vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n ", trimmed);
        std::string marker = " ";
        // Tabs before the error are copied into the marker, so that both lines advance alike and
        // the "?" lands under the right character. The leading blank matches the one printed
        // before the line.
        for (std::int32_t p = 1; p < errpos; ++p)
            marker += (static_cast<std::size_t>(p) <= line.size() && line[static_cast<std::size_t>(p - 1)] == '\t')
                          ? '\t'
                          : ' ';
        marker += '?';
        vt_to_out_n(vt_output::out_mode::terminal, 0, marker);
    } else {
        vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n ", word);
        (void)wordend;
        vt_to_out_n(vt_output::out_mode::terminal, 0,
                    " " + std::string(word.empty() ? 0 : word.size() - 1, ' ') + "?");
    }
    vt_to_out_n(vt_output::out_mode::terminal, 0, " ", vt::trim_right(mes));
}

bool is_sep(char c) { return c == ' ' || c == '\t'; }

// The failure of a line read from a text unit: the run stops unless in recovery mode.
bool line_read_fails(bool isrec, std::string& errmes) {
    vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Error reading from file.");
    if (!isrec) termination::error_stop("VTINC2", errmes, termination::inp_non_recov_err_id);
    return false;
}

// The next line of a text unit that holds more than blanks and a comment, its comment cut
// ("!!" stands for "!"). The end of the file or a read error is reported; in recovery mode the
// result is false, otherwise the run stops.
bool read_text_line(std::int32_t unit, std::string& line, bool isrec, std::string& errmes) {
    std::string msg;
    for (;;) {
        // The end of the file counts as a failure just like a read error, since the caller still
        // needs a line.
        if (vtio::read_line(unit, line, msg) != vtio::st_ok) return line_read_fails(isrec, errmes);
        if (line.find('!') != std::string::npos) {
            std::int32_t newlen = 0;
            // vtisex gives the length to keep. A line that is only a comment becomes blank here,
            // fails the test below and is passed over.
            vtisex(line, newlen, errmes);
            line.resize(static_cast<std::size_t>(std::max(newlen, 0)));
        }
        if (line.find_first_not_of(" \t") != std::string::npos) return true;
    }
}

// True when the words of a line begin as a how-much-data line does: one or more sizes, then a
// type, order, header, long-name or coefficient keyword, or the closing ";".
bool starts_like_hmd_line(std::string_view line) {
    // Commas and tabs become blanks and ";" gets blanks around it, so "4;" falls into the words
    // "4" and ";". The caller's line is left as it was.
    std::string spaced;
    for (char c : line) {
        if (c == ';') spaced += " ; ";
        else spaced += (c == ',' || c == '\t') ? ' ' : c;
    }
    static constexpr std::string_view keywords[] = {"real", "integer", "strings", "string", "row_order",
                                                    "col_order", "spreadsheet", "header", "longname", "coefficient",
                                                    ";"};
    std::size_t sizes = 0, at = 0;
    for (;;) {
        const std::size_t b = spaced.find_first_not_of(' ', at);
        if (b == std::string::npos) return false;
        const std::size_t e = std::min(spaced.find(' ', b), spaced.size());
        const std::string_view w = std::string_view(spaced).substr(b, e - b);
        at = e;
        // Words of digits are counted as sizes, and the first other word decides. "3 4 real" is a
        // how-much-data line; "12 apples" is not, nor is "real" without a size before it. A line
        // of digits alone runs out of words and stays a string.
        if (w.find_first_not_of("0123456789") == std::string_view::npos) {
            ++sizes;
            continue;
        }
        if (sizes == 0) return false;
        for (std::string_view k : keywords)
            if (vt::equal_nocase(w, k)) return true;
        return false;
    }
}

// The next string of a list from a text unit, tabulators made blanks and the comment cut. Blank
// lines and lines whose comment begins the line stand between strings; a line blank up to a
// comment further in is a blank string, as the writer writes one (the value's columns, then its
// element label). A line that begins the next array's how-much-data line is no string: the
// list is short of strings.
bool read_string_line(std::int32_t unit, std::string& line, bool isrec, std::string& errmes) {
    std::string msg;
    for (;;) {
        if (vtio::read_line(unit, line, msg) != vtio::st_ok) return line_read_fails(isrec, errmes);
        for (char& c : line)
            if (c == '\t') c = ' ';
        // The position is taken before the comment is cut, because afterwards it can no longer be
        // told where the comment began.
        const std::size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        std::int32_t newlen = 0;
        vtisex(line, newlen, errmes);
        line.resize(static_cast<std::size_t>(std::max(newlen, 0)));
        if (line.find_first_not_of(' ') == std::string::npos) {
            // Nothing is left after the cut, so the first non-blank was the "!". In column 1
            // (first = 0) it marks a comment line, which is skipped; further in, as in "     !
            // a1", the line stands for a blank string and is returned empty.
            if (first == 0) continue;
            line.clear();
            return true;
        }
        if (!starts_like_hmd_line(line)) return true;
        vt_to_out_n(vt_output::out_mode::terminal, 0,
                    "\\\\n %% Expected one more string of this array, but found the start of the next "
                    "array:\\\\n  '",
                    vt::trim_right(line), "'");
        return line_read_fails(isrec, errmes);
    }
}

// The next value or string line: from the terminal (or Stored-input file) through the answer
// reader, from a unit directly.
bool next_line(std::int32_t readun, std::string& line, bool isrec, std::string& errmes, std::size_t width) {
    // On a unit the cut to width happens here, after the comment is gone, so a comment never uses
    // up the width. The terminal reader is handed the width instead.
    if (readun != 0) {
        if (!read_text_line(readun, line, isrec, errmes)) return false;
        if (line.size() > width) line.resize(width);
        return true;
    }
    bool ok = false;
    vtinc2(readun, line, ok, errmes, width);
    return ok;
}

// Value k of the list, counted from 0, goes to element st + k * jump. With st 2 and jump 3 the
// values land in elements 2, 5 and 8. There is no bounds check here; the size test in vtinrdia
// covers it, provided from + n stays within number.
template <typename T>
void store(std::span<T> arr, std::int64_t st, std::int64_t jump, std::int64_t from, std::int64_t n, T value) {
    T* base = arr.data() + (st - 1);
    for (std::int64_t k = from; k < from + n; ++k) base[k * jump] = value;
}

}  // namespace

// Both styles fill elements st, st + jump, ... of the one array selected. "ft" copies a single
// record byte for byte; "vt" reads words of text, over as many lines as the list takes. doneok is
// false from the start and turns true only when the list is complete, so every early return
// reports failure.
void vtinrdia(std::int32_t readun, std::string_view style, bool usesinglearray, std::span<float> singlearray,
              bool usedoublearray, std::span<double> doublearray, bool useintarray,
              std::span<std::int32_t> intarray, std::int64_t st, std::int64_t number, std::int64_t jump,
              bool& doneok, std::string& errmes) {
    vt_callinfo::scope ci("VTINRDIA");
    const char* const me = "VTINRDIA";
    doneok = false;
    // Exactly one array may be selected; everything below picks its array from these flags.
    if (int(usesinglearray) + int(usedoublearray) + int(useintarray) != 1) {
        errmes = "E-Problem with logicals";
        return termination::error_stop(me, errmes, termination::prog_err_id);
    }
    const std::string_view sty = vt::trim_right(style);
    if (sty != "vt" && sty != "ft") {
        errmes = "E-Unexpected STYLE";
        return termination::error_stop(me, errmes, termination::prog_err_id);
    }
    // A raw record can come only from a file, never from the terminal.
    if (sty == "ft" && readun == 0) {
        errmes = "E-Bad terminal STYLE";
        return termination::error_stop(me, errmes, termination::prog_err_id);
    }
    if (st < 1 || number < 0 || jump < 1) {
        errmes = "E-ST/NUMBER/JUMP problem";
        return termination::error_stop(me, errmes, termination::prog_err_id);
    }
    const target kind = usesinglearray ? target::single : usedoublearray ? target::dbl : target::integer;
    const std::int64_t size = usesinglearray  ? static_cast<std::int64_t>(singlearray.size())
                              : usedoublearray ? static_cast<std::int64_t>(doublearray.size())
                                               : static_cast<std::int64_t>(intarray.size());
    // The test asks that st + (number - 1) * jump stays within size, written as a division so that
    // nothing overflows. With size 10, st 2 and jump 3, (10 - 2) / 3 is 2, so three values fit and
    // a fourth would need element 11. st > size needs its own test: with st 11 the division gives
    // -1 / 3 = 0 and one value would pass.
    if (number > 0 && (number - 1 > (size - st) / jump || st > size)) {
        const char* dimname = usesinglearray ? "DimSingleArray" : usedoublearray ? "DimDoubleArray" : "DimIntArray";
        vt_to_out_n(vt_output::out_mode::terminal, 0, "ST=", m_str::str_from_int8(st),
                    ", NUMBER=", m_str::str_from_int8(number));
        if (!errmes.empty() && errmes[0] == 'E') return termination::error_stop(me, errmes, termination::user_err_id);
        vt_to_out_n(vt_output::out_mode::terminal, 0, dimname, "=", m_str::str_from_int8(size),
                    ", JUMP=", m_str::str_from_int8(jump));
        if (!errmes.empty() && errmes[0] == 'E') return termination::error_stop(me, errmes, termination::user_err_id);
        errmes = std::string("E-") + dimname + " problem";
        return termination::error_stop(me, errmes, termination::prog_err_id);
    }
    bool isrec = false;
    vtrec(isrec, errmes);

    if (sty == "ft") {
        std::vector<std::byte> rec;
        std::string msg;
        const int ios = vtio::read_record_all(readun, rec, msg);
        const std::size_t each = usesinglearray ? sizeof(float) : usedoublearray ? sizeof(double) : sizeof(std::int32_t);
        if (ios == vtio::st_eof) {
            vt_to_out_n(vt_output::out_mode::terminal, 0,
                        "\\\\n  End of file reached unexpectedly while reading data from a text file.");
            return;
        }
        // A short record is refused before anything is stored. A longer one is accepted, and the
        // bytes beyond the number of values wanted are ignored.
        if (ios != vtio::st_ok || rec.size() < static_cast<std::size_t>(number) * each) {
            vt_to_out_n(vt_output::out_mode::terminal, 0,
                        "\\\\n  There was an error reading data from a text file.");
            return;
        }
        for (std::int64_t k = 0; k < number; ++k) {
            // The record is plain bytes, so each value is copied with memcpy and not read through
            // a typed pointer. The bytes are taken in the machine's own layout.
            const std::byte* src = rec.data() + static_cast<std::size_t>(k) * each;
            const std::size_t at = static_cast<std::size_t>(st - 1 + k * jump);
            if (usesinglearray) std::memcpy(&singlearray[at], src, each);
            else if (usedoublearray) std::memcpy(&doublearray[at], src, each);
            else std::memcpy(&intarray[at], src, each);
        }
        doneok = true;
        return;
    }

    const bool terminal = readun == 0;
    std::int64_t count = 0;
    std::string line;
    std::int32_t lastws = 0, lastwe = 0;  // the last word of the line just read
    std::string mes;
    word_value v;
    // Each pass first judges the count so far, then reads one more line. The count is judged only
    // between lines, so the whole last line is read and surplus values on it are noticed.
    for (;;) {
        // Called after a refusal: true to start the list again (terminal, recovery mode).
        auto recover = [&]() -> bool {
            // Outside recovery mode the run ends here, with mes as the message unless errmes
            // already holds one. In recovery mode a unit gives up with false, while the terminal
            // starts again at count 0 and overwrites the values already stored.
            if (!isrec) {
                if (vt::is_blank(errmes)) errmes = "E-" + mes;
                termination::error_stop(me, errmes, termination::inp_non_recov_err_id);
                return false;
            }
            if (!terminal) return false;
            if (number == 1)
                vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Please input the number again.");
            else
                vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Please input the ",
                            m_str::str_from_int8(number), " numbers again.");
            count = 0;
            return true;
        };
        // With number 0 this succeeds on the first pass, without reading a line.
        if (count == number) {
            doneok = true;
            return;
        }
        // Too many values: with number 5, the line "3*1 3*2" makes count 6. The marker points at
        // the end of the last word read. count can pass number only after a word was read, so
        // lastws is at least 1 here.
        if (count > number) {
            mes = "Expecting " + std::to_string(number) + " numbers but found (at least) " + std::to_string(count) + ".";
            const std::string_view w = std::string_view(line).substr(
                static_cast<std::size_t>(lastws - 1), static_cast<std::size_t>(lastwe - lastws + 1));
            show_error(terminal, line, w, lastwe, lastwe, mes);
            if (recover()) continue;
            return;
        }
        if (!next_line(readun, line, isrec, errmes, whole_line)) return;
        // Trailing blanks do not count towards the length. The numbers in the messages below are
        // literals, so a change of textdata::mmline has to be carried into them by hand.
        if (vt::len_trim(line) > static_cast<std::size_t>(textdata::mmline)) {
            if (!terminal)
                vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n (Reading real data from a text file.)");
            mes = "Line is too long. Line length should not exceed 500.";
            vt_to_out_n(vt_output::out_mode::terminal, 0,
                        " %% Line is too long. Line length should not exceed ", "500", ".");
            const std::string_view lv(line);
            vt_to_out_n(vt_output::out_mode::terminal, 0, " Positions 1 to 70 in this line are \\\\n '",
                        vt::trim_right(lv.substr(0, 70)), "'");
            // Offset 459 with 51 characters is positions 460 to 510, the stretch around the limit,
            // so the user can see where the line runs over.
            vt_to_out_n(vt_output::out_mode::terminal, 0, " Positions ", "460", " to ", "510",
                        " in this line are \\\\n '", vt::trim_right(lv.substr(459, 51)), "'");
            if (recover()) continue;
            return;
        }
        // The words of the line; a comma after a value is skipped.
        const std::size_t n = line.size();
        std::size_t i = 0;
        bool after_value = false;
        bool bad = false;
        while (i < n) {
            if (is_sep(line[i])) {
                ++i;
                continue;
            }
            std::size_t j = i + 1;
            // A comma is always a word of its own, even without blanks: "1.5,2*3" gives "1.5", ","
            // and "2*3".
            if (line[i] != ',')
                while (j < n && !is_sep(line[j]) && line[j] != ',') ++j;
            const std::string_view w = std::string_view(line).substr(i, j - i);
            lastws = static_cast<std::int32_t>(i + 1);
            lastwe = static_cast<std::int32_t>(j);
            i = j;
            // One comma after a value is a separator. A second one in a row, or one at the start
            // of a line, goes on to read_word as if it were a value. after_value starts anew with
            // each line.
            if (w.size() == 1 && w[0] == ',' && after_value) {
                after_value = false;
                continue;
            }
            std::int32_t errpos = 1;
            if (!read_word(w, kind, v, mes, errpos)) {
                // The detailed message of read_word is replaced by the general one for the kind;
                // only its position is kept.
                mes = kind_words(kind);
                // Both positions are 1-based, hence the - 1: a word starting in column 7 with its
                // error at 3 is marked in column 9.
                show_error(terminal, line, w, lastwe, lastws + errpos - 1, mes);
                bad = true;
                break;
            }
            after_value = true;
            // Never more than number values are stored, but count takes the full repeat. With
            // number 5 and count 4, "3*7" stores one value and raises count to 7, which the next
            // pass refuses.
            if (count < number) {
                const std::int64_t put = std::min(v.count, number - count);
                if (kind == target::single) store(singlearray, st, jump, count, put, v.f);
                else if (kind == target::dbl) store(doublearray, st, jump, count, put, v.d);
                else store(intarray, st, jump, count, put, v.i);
            }
            // The sum stops at the largest 64-bit value, as a wrapped count would turn negative
            // and look like a list still short of values.
            count = (v.count > std::numeric_limits<std::int64_t>::max() - count) ? std::numeric_limits<std::int64_t>::max()
                                                                                  : count + v.count;
        }
        // Values from earlier words of this line are already in the array. After a failed read its
        // contents are a mixture, and doneok is what the caller has to go by.
        if (bad) {
            if (recover()) continue;
            return;
        }
    }
}

// The form for reals: the integer array is switched off and passed as an empty span.
void vtinrda(std::int32_t readun, std::string_view style, bool usesinglearray, std::span<float> singlearray,
             bool usedoublearray, std::span<double> doublearray, std::int64_t st, std::int64_t number,
             std::int64_t jump, bool& doneok, std::string& errmes) {
    vt_callinfo::scope ci("VTINRDA");
    vtinrdia(readun, style, usesinglearray, singlearray, usedoublearray, doublearray, false, {}, st, number, jump,
             doneok, errmes);
    if (!errmes.empty() && errmes[0] == 'E') termination::error_stop("VTINRDA", errmes, termination::user_err_id);
}

void vtini3(std::int32_t readun, std::string_view style, std::span<std::int32_t> arr, std::int64_t st,
            std::int64_t number, std::int64_t jump, bool& doneok, std::string& errmes) {
    vt_callinfo::scope ci("VTINI3");
    vtinrdia(readun, style, false, {}, false, {}, true, arr, st, number, jump, doneok, errmes);
}

void vtini2(std::int32_t readun, std::string_view style, std::int32_t dim, std::span<std::int32_t> arr,
            std::int32_t st, std::int32_t number, std::int32_t jump, bool& doneok, std::string& errmes) {
    vt_callinfo::scope ci("VTINI2");
    // The span is cut to dim or to the real length, whichever is smaller, and a negative dim
    // counts as 0. The size test in vtinrdia then guards against both limits at once.
    vtini3(readun, style, arr.first(std::min<std::size_t>(arr.size(), static_cast<std::size_t>(std::max(dim, 0)))),
           st, number, jump, doneok, errmes);
    if (!errmes.empty() && errmes[0] == 'E') termination::error_stop("VTINI2", errmes, termination::user_err_id);
}

// Reads from the terminal only. The caller gets no doneok, so an incomplete list ends the run
// here.
void vtinia(std::int32_t dim, vt::array1<std::int32_t>& arr, std::int32_t st, std::int32_t number,
            std::int32_t jump, std::string& errmes) {
    vt_callinfo::scope ci("VTINIA");
    bool doneok = false;
    vtini2(0, "vt", dim, std::span<std::int32_t>(arr.data(), static_cast<std::size_t>(arr.size())), st, number, jump,
           doneok, errmes);
    if (!doneok) {
        errmes = "E-DONEOK problem";
        termination::error_stop("VTINIA", errmes, termination::prog_err_id);
    }
}

// The single precision form; the span is limited by dim just as in vtini2.
void vtinra(std::int32_t readun, std::string_view style, std::int32_t dim, std::span<float> arr, std::int32_t st,
            std::int32_t number, std::int32_t jump, bool& doneok, std::string& errmes) {
    vt_callinfo::scope ci("VTINRA");
    vtinrda(readun, style, true,
            arr.first(std::min<std::size_t>(arr.size(), static_cast<std::size_t>(std::max(dim, 0)))), false, {}, st,
            number, jump, doneok, errmes);
}

// stringarray is one block of characters in which each string takes lenstringsinmemory places. The
// text read fills only the part of each string that starts at charstpos; the rest keeps its
// contents.
void vtinca(std::int32_t readun, std::string_view style, std::int64_t maxnumstrings, std::int64_t st,
            std::int64_t number, std::int64_t jump, std::int32_t lenstringsinmemory, std::int32_t charstpos,
            std::int32_t lenstringstoread, bool& doneok, std::string& errmes, std::span<char> stringarray) {
    vt_callinfo::scope ci("VTINCA");
    const char* const me = "VTINCA";
    if (vt::trim_right(style) != "vt") {
        errmes = "E-Unexpected STYLE: " + std::string(style);
        return termination::error_stop(me, errmes, termination::prog_err_id);
    }
    doneok = false;
    // The part to be filled must lie inside one string, or it would spill into the next. charstpos
    // 3 with 4 characters covers places 3 to 6, so the strings must be at least 6 long.
    if (charstpos < 1 || lenstringstoread < 0 ||
        static_cast<std::int64_t>(charstpos) + lenstringstoread - 1 > lenstringsinmemory) {
        errmes = "E-Bad string length integers";
        return termination::error_stop(me, errmes, termination::prog_err_id);
    }
    // The number of whole strings the block can hold; a length of 0 is caught before the division.
    // The next test uses this or maxnumstrings, whichever is less.
    const std::int64_t room =
        lenstringsinmemory > 0 ? static_cast<std::int64_t>(stringarray.size()) / lenstringsinmemory : 0;
    // When number is 0, jump and the last element are not examined, since nothing will be stored.
    if (st < 1 || (number > 0 && (jump < 1 || st + jump * (number - 1) > std::min(maxnumstrings, room)))) {
        errmes = "E-Not room to read strings";
        return termination::error_stop(me, errmes, termination::prog_err_id);
    }
    std::string line;
    bool isrec = false;
    vtrec(isrec, errmes);
    for (std::int64_t k = 0; k < number; ++k) {
        // Units go through read_string_line and not next_line, because here a blank string can be
        // a value and the next array's line has to be recognized. The cut to the field width comes
        // after those decisions.
        if (readun != 0) {
            if (!read_string_line(readun, line, isrec, errmes)) return;
            if (line.size() > static_cast<std::size_t>(lenstringstoread))
                line.resize(static_cast<std::size_t>(lenstringstoread));
        } else if (!next_line(readun, line, isrec, errmes, static_cast<std::size_t>(lenstringstoread))) {
            return;
        }
        // Short text is filled up with blanks, so nothing of the former contents shows behind it
        // and the copy always has the full field length.
        line.resize(static_cast<std::size_t>(lenstringstoread), ' ');
        // With st 2, k 0, strings of 8 and charstpos 3 the offset is 1 * 8 + 2 = 10, the third
        // character of the second string.
        const std::int64_t at = (st - 1 + k * jump) * lenstringsinmemory + charstpos - 1;
        std::memcpy(stringarray.data() + at, line.data(), line.size());
    }
    doneok = true;
}

// Converts one word. needinteger goes before needsingle, and with neither set the word is read in
// double precision. On success only the value of that kind is assigned; on refusal number and all
// values stay as they were, and mes and errpos tell why.
void vtctmrdi(std::string_view charst, bool needsingle, bool needinteger, bool& isok, std::int64_t& number,
              float& singlevalue, double& doublevalue, std::int32_t& intvalue, std::string& mes,
              std::int32_t& errpos, std::string&) {
    vt_callinfo::scope ci("VTCTMRDI");
    const target kind = needinteger ? target::integer : needsingle ? target::single : target::dbl;
    word_value v;
    isok = read_word(charst, kind, v, mes, errpos);
    if (!isok) return;
    number = v.count;
    if (kind == target::integer) intvalue = v.i;
    else if (kind == target::single) singlevalue = v.f;
    else doublevalue = v.d;
}

// The single precision form; d and i only fill the places of the values that are not wanted.
void vtctmr(std::string_view charst, bool& isok, std::int64_t& number, float& value, std::string& mes,
            std::int32_t& errpos, std::string& errmes) {
    vt_callinfo::scope ci("VTCTMR");
    double d = 0;
    std::int32_t i = 0;
    vtctmrdi(charst, true, false, isok, number, value, d, i, mes, errpos, errmes);
}
