// The value writer of text arrays.
#include "textdata/value_lines.hpp"

#include <algorithm>

#include "platform/edit_format.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {

vtfmt::EditDescriptor parsed(std::string_view text) {
    vtfmt::EditDescriptor d;
    vtfmt::parse_descriptor(text, d);
    return d;
}
// Parsed once, on first use, and then shared by all values. The width of 15 is also built into the
// label column in vtoardie, so the two must change together.
const vtfmt::EditDescriptor& single_desc() {
    static const vtfmt::EditDescriptor d = parsed("1PG15.8E2");
    return d;
}
// The width of 20 is likewise tied to the label column for doubles.
const vtfmt::EditDescriptor& double_desc() {
    static const vtfmt::EditDescriptor d = parsed("1PG20.11E3");
    return d;
}

// Value and heading lines are 256 characters at most.
constexpr std::size_t line_width = 256;

// The result is 12 characters wide for any input, which keeps the heading columns in step. "7"
// gets 5 blanks on the left and 6 on the right; a text of 12 or more keeps its first 10 characters
// and ends in "..".
std::string centred12(const std::string& t) {
    if (t.size() >= 12) return t.substr(0, 10) + "..";
    const std::size_t left = (12 - t.size()) / 2;
    return std::string(left, ' ') + t + std::string(12 - left - t.size(), ' ');
}

// col is 1-based and must be at least 1. A line that already reaches past col is not overwritten:
// the text then follows directly after it.
void place(std::string& line, std::size_t col, std::string_view text) {
    if (line.size() < col - 1) line.resize(col - 1, ' ');
    line += text;
}

}  // namespace

// Writes number values, taken from start in steps of jump, over as many lines as they need. Each
// pass of the loop builds an optional heading and one line of values, adds the row label on the
// first line, and sends the result to the terminal, the file or both. The other writers here end
// up in this routine.
void vtoardie(vt_output::out_mode act, std::int32_t unit, bool usesinglearray,
              std::span<const float> singlearray, bool usedoublearray, std::span<const double> doublearray,
              bool useintarray, std::span<const std::int32_t> intarray, std::int64_t start,
              std::int64_t number, std::int64_t jump, bool addlab, bool usesei, bool begmat, char chrow,
              char chcol, std::int32_t setnor, std::int64_t elnor, std::int32_t setnoc,
              const textdata::txsets& sets, std::string& errmes) {
    vt_callinfo::scope ci("VTOARDIE");
    const char* const me = "VTOARDIE";
    if (int(usesinglearray) + int(usedoublearray) + int(useintarray) != 1) {
        errmes = "E-Problem with logicals";
        return termination::error_stop(me, errmes, termination::prog_err_id);
    }
    // A set number of 0 is allowed and means no label for that direction; only negative numbers
    // are refused.
    if (addlab && (setnor < 0 || setnoc < 0)) {
        errmes = "E-Bad SETNO";
        return termination::error_stop(me, errmes, termination::prog_err_id);
    }
    const std::int64_t size = usesinglearray  ? static_cast<std::int64_t>(singlearray.size())
                              : usedoublearray ? static_cast<std::int64_t>(doublearray.size())
                                               : static_cast<std::int64_t>(intarray.size());
    // Position of the last value: start 2, number 3 and jump 5 give 2 + 2 * 5 = 12. Testing start
    // and finish covers the values between them as long as jump is not negative.
    const std::int64_t finish = start + (number - 1) * jump;
    if (start < 1 || finish > size) {
        const char* dn = usesinglearray ? "DimSingleArray=" : usedoublearray ? "DimDoubleArray=" : "DimIntArray=";
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "START=", m_str::str_from_int8(start),
                               ", FINISH=", m_str::str_from_int8(finish));
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, dn, m_str::str_from_int8(size));
        errmes = usesinglearray   ? "E-Bounds problem, SingleArray case"
                 : usedoublearray ? "E-Bounds problem, DoubleArray case"
                                  : "E-Bounds problem, IntArray case";
        return termination::error_stop(me, errmes, termination::prog_err_id);
    }
    bool to_term = false, to_file = false;
    switch (act) {
        case vt_output::out_mode::terminal: to_term = true; break;
        case vt_output::out_mode::file: to_file = true; break;
        case vt_output::out_mode::both: to_term = to_file = true; break;
        // Unit 0 stands for the terminal here; any other unit goes to the file.
        case vt_output::out_mode::file_if_unit: (unit == 0 ? to_term : to_file) = true; break;
    }

    // Labelled output has one value fewer per line, as the row label follows the values.
    const std::int64_t ncol = addlab ? 4 : 5;
    // Rounds up: 9 values at 4 per line give 8 / 4 + 1 = 3 lines, the last holding 9 - 2 * 4 = 1.
    const std::int64_t nlines = (number - 1) / ncol + 1;
    // Names are used only if asked for and known; otherwise the labels fall back to element
    // numbers.
    const bool rowknown = addlab && usesei && sets.known(setnor);
    const bool colknown = addlab && usesei && sets.known(setnoc);
    // A row that fits on one line gets a heading only when begmat is set, so a caller writing row
    // after row can have it once at the top. Rows that wrap get headings each time, since the
    // columns differ from line to line.
    const bool heading = addlab && setnoc >= 1 && (number > ncol || begmat);
    const std::size_t hw = useintarray ? 11 : 15;
    // Number of columns already headed; with 4 per line the second heading starts at element 5.
    std::int64_t coloffset = 0;

    std::string line, head;
    line.reserve(line_width + 64);
    bool first_heading = true;
    for (std::int64_t k = 1; k <= nlines; ++k) {
        const std::int64_t nhere = (k < nlines) ? ncol : number - (nlines - 1) * ncol;
        const std::int64_t first = start + (k - 1) * ncol * jump;
        if (heading) {
            if (colknown) {
                head = chcol == ' ' ? "!   " : std::string("! %") + chcol + "=";
                for (std::int64_t c = 1; c <= nhere; ++c) {
                    const std::string name(vt::trim_right(sets.element(setnoc, coloffset + c)));
                    head += name;
                    // Pads each name to the column width plus one blank. With a width of 11,
                    // "coal" gets 8 blanks. A longer name is not cut but pushes the later ones
                    // right, and because the maximum includes its own length the unsigned
                    // subtraction cannot wrap.
                    if (c < nhere) head.append(std::max({name.size(), std::size_t{1}, hw}) + 1 - name.size(), ' ');
                }
            } else {
                // As the format ('! ',1x,a12,3x,a12,2x,2(2x,a12,2x),1x,a12) places them.
                head = chcol == ' ' ? "! " : std::string("! %") + chcol + "=";
                head += ' ';
                // Blanks before each column, indexed from 0; the first entry is not used, as
                // column 1 follows the prefix directly.
                static const std::size_t gaps[] = {0, 3, 4, 4, 3};
                for (std::int64_t c = 1; c <= nhere; ++c) {
                    if (c > 1) head.append(gaps[c - 1], ' ');
                    head += centred12(std::to_string(coloffset + c));
                }
            }
            if (head.size() > line_width) head.resize(line_width);
            coloffset += ncol;
        }
        line.clear();
        for (std::int64_t c = 0; c < nhere; ++c) {
            // Turns the 1-based position into a span index.
            const std::size_t at = static_cast<std::size_t>(first - 1 + c * jump);
            if (usesinglearray) {
                if (c) line += ' ';
                vtfmt::append_real(line, singlearray[at], single_desc());
            } else if (usedoublearray) {
                if (c) line += ' ';
                vtfmt::append_real(line, doublearray[at], double_desc());
            } else {
                line += "  ";
                line += std::to_string(intarray[at]);
            }
        }
        if (k == 1 && addlab && setnor >= 1) {
            // For reals this is the column just after the values: 4 singles take 4 * 15 + 3 = 63
            // characters, so the label goes to 64, and 4 doubles take 83, so 84. Integers have no
            // fixed width, so their column is measured from the line itself.
            const std::size_t col = usesinglearray   ? 16 * static_cast<std::size_t>(nhere)
                                    : usedoublearray ? 21 * static_cast<std::size_t>(nhere)
                                                     : vt::len_trim(line) + 2;
            std::string label = std::string(" ! %") + chrow + "=";
            label += rowknown ? std::string(vt::trim_right(sets.element(setnor, elnor))) : std::to_string(elnor);
            place(line, col, label);
        }
        // The label stands last, so it is the first thing lost if a line is too long.
        if (line.size() > line_width) line.resize(line_width);
        // The terminal must come before the file, because the file branch changes the line and
        // then moves it away.
        if (to_term) {
            if (heading) {
                // The blank separating line comes once per call, before the first heading only.
                if (first_heading) vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(" "));
                vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(vt::trim_right(head)));
            }
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(vt::trim_right(line)));
        }
        if (to_file) {
            if (heading) {
                if (first_heading) vt_output::vt_to_out_1(vt_output::out_mode::file, unit, str(" "));
                vt_output::vt_to_out_1(vt_output::out_mode::file, unit,
                                       str(" " + std::string(vt::trim_right(head))));
            }
            // Lines on the file start with a blank, as the headings do there. Trimming after the
            // insertion leaves an empty line truly empty.
            line.insert(line.begin(), ' ');
            line.resize(vt::len_trim(line));
            vt_output::vt_to_out_1(vt_output::out_mode::file, unit, str(std::move(line)));
            // The text was moved out above, so the variable is given a definite empty value before
            // it is used again.
            line = std::string();
        }
        first_heading = false;
    }
}

namespace {
// Bridges the 4-byte entries to vtoardie. T must be float or std::int32_t, as the second branch
// passes the span on as integers.
template <typename T>
void labelled_i4(vt_output::out_mode act, std::int32_t unit, std::int32_t dim, std::span<const T> array,
                 std::int32_t start, std::int32_t number, std::int32_t jump, bool addlab, bool usesei,
                 bool begmat, char chrow, char chcol, std::int32_t setnor, std::int32_t elnor,
                 std::int32_t setnoc, const textdata::txsets& sets, std::string& errmes) {
    // Cuts the span to dim, so the bounds check in vtoardie works with the smaller of dim and the
    // real length. A negative dim becomes 0, and that check then refuses any request for one or
    // more values with a non-negative jump.
    const std::span<const T> a = array.first(std::min<std::size_t>(array.size(), static_cast<std::size_t>(std::max(dim, 0))));
    if constexpr (std::is_same_v<T, float>)
        vtoardie(act, unit, true, a, false, {}, false, {}, start, number, jump, addlab, usesei, begmat, chrow, chcol,
                 setnor, elnor, setnoc, sets, errmes);
    else
        vtoardie(act, unit, false, {}, false, {}, true, a, start, number, jump, addlab, usesei, begmat, chrow, chcol,
                 setnor, elnor, setnoc, sets, errmes);
}
}  // namespace

void vtoare(vt_output::out_mode act, std::int32_t unit, std::int32_t dim, std::span<const float> array,
            std::int32_t start, std::int32_t number, std::int32_t jump, bool addlab, bool usesei, bool begmat,
            char chrow, char chcol, std::int32_t setnor, std::int32_t elnor, std::int32_t setnoc,
            const textdata::txsets& sets, std::string& errmes) {
    vt_callinfo::scope ci("VTOARE");
    labelled_i4(act, unit, dim, array, start, number, jump, addlab, usesei, begmat, chrow, chcol, setnor, elnor,
                setnoc, sets, errmes);
}

void vtoaie(vt_output::out_mode act, std::int32_t unit, std::int32_t dim, std::span<const std::int32_t> array,
            std::int32_t start, std::int32_t number, std::int32_t jump, bool addlab, bool usesei, bool begmat,
            char chrow, char chcol, std::int32_t setnor, std::int32_t elnor, std::int32_t setnoc,
            const textdata::txsets& sets, std::string& errmes) {
    vt_callinfo::scope ci("VTOAIE");
    labelled_i4(act, unit, dim, array, start, number, jump, addlab, usesei, begmat, chrow, chcol, setnor, elnor,
                setnoc, sets, errmes);
}

// Without labels the lines hold 5 values, no heading is written, and the set tables can be left
// empty.
void vttoar(vt_output::out_mode act, std::int32_t unit, std::int32_t dim, std::span<const float> array,
            std::int32_t start, std::int32_t number, std::int32_t jump, std::string& errmes) {
    vt_callinfo::scope ci("VTTOAR");
    labelled_i4(act, unit, dim, array, start, number, jump, false, false, false, ' ', ' ', 0, 0, 0, {}, errmes);
}

void vttoai(vt_output::out_mode act, std::int32_t unit, std::int32_t dim, std::span<const std::int32_t> array,
            std::int32_t start, std::int32_t number, std::int32_t jump, std::string& errmes) {
    vt_callinfo::scope ci("VTTOAI");
    labelled_i4(act, unit, dim, array, start, number, jump, false, false, false, ' ', ' ', 0, 0, 0, {}, errmes);
}

// Has no dim argument: the length of the span in use is the bound, so the caller must pass a span
// that covers just the valid values.
void vttoardi(vt_output::out_mode act, std::int32_t unit, bool usesinglearray,
              std::span<const float> singlearray, bool usedoublearray, std::span<const double> doublearray,
              bool useintarray, std::span<const std::int32_t> intarray, std::int64_t start,
              std::int64_t number, std::int64_t jump, std::string& errmes) {
    vt_callinfo::scope ci("VTTOARDI");
    vtoardie(act, unit, usesinglearray, singlearray, usedoublearray, doublearray, useintarray, intarray, start, number,
             jump, false, false, false, ' ', ' ', 0, 0, 0, {}, errmes);
}
