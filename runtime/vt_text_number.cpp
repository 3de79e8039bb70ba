// Text and number conversion: integers to text, text to numbers, size texts, months,
// placing a text in a field with an ellipsis, ranking, and three small integer helpers.
#include "runtime/vt_text_number.hpp"

#include <array>
#include <cstdint>

#include "platform/edit_format.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_sort.hpp"
#include "runtime/vt_text.hpp"

namespace {

constexpr std::string_view negative_text = "E-At line __LINE__: Negative integer not allowed in vtpitc";
constexpr std::string_view short_text = "E-At line __LINE__: input character string not long enough";
// Used for membership only, so the order of the characters has no meaning.
constexpr std::string_view digit_alphabet = "1234567890";
constexpr std::string_view letter_alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool is_digit_char(char c) { return digit_alphabet.find(c) != std::string_view::npos; }

// Digits of a non-negative value, built from the right in a fixed local field.
void write_digits(std::uint64_t v, bool usecomma, std::string_view rout, std::string& chr, std::int32_t& length) {
    // Room for the longest case: 20 digits of a 64-bit value and 6 commas.
    std::array<char, 32> work{};
    std::size_t at = work.size();
    int in_group = 0;
    // The test comes last so that zero still gives one digit.
    do {
        // The comma is written only once another digit is known to follow, so 123 stays "123" and
        // 1234567 becomes "1,234,567".
        if (usecomma && in_group == 3) {
            work[--at] = ',';
            in_group = 0;
        }
        work[--at] = static_cast<char>('0' + v % 10);
        v /= 10;
        ++in_group;
    } while (v != 0);
    const std::size_t n = work.size() - at;
    // Tested before chr is touched, so a number is never cut to fit.
    if (chr.size() < n) termination::error_stop(rout, short_text, termination::prog_err_id);
    // chr keeps its size: the digits go to the left and the rest is blanked, which clears older
    // text. length counts the digits and commas alone.
    for (std::size_t i = 0; i < chr.size(); ++i) chr[i] = i < n ? work[at + i] : ' ';
    length = static_cast<std::int32_t>(n);
}

// Position of the last non-blank character, at least 1.
std::size_t last_nonblank_min1(std::string_view s) {
    // A blank or empty text gives 1, so the digit tests look at one blank character and refuse it
    // instead of accepting a text with nothing in it.
    const std::size_t n = vt::len_trim(s);
    return n == 0 ? 1 : n;
}

// Reads beyond the end as a blank, which makes an empty text behave like a blank field at position
// 1.
char char_at(std::string_view s, std::size_t pos1) { return pos1 <= s.size() ? s[pos1 - 1] : ' '; }


}  // namespace

void vtpitc(std::int32_t posint, std::string& chr, std::int32_t& length, std::string&) {
    if (posint < 0) termination::error_stop("VTPITC", negative_text, termination::prog_err_id);
    write_digits(static_cast<std::uint64_t>(posint), false, "VTPITC", chr, length);
}

// With usecomma the separators need room too: 1234567 takes 9 positions instead of 7.
void vtpi8tc(std::int64_t posint, bool usecomma, std::string& chr, std::int32_t& length, std::string&) {
    if (posint < 0) termination::error_stop("VTPI8TC", negative_text, termination::prog_err_id);
    write_digits(static_cast<std::uint64_t>(posint), usecomma, "VTPI8TC", chr, length);
}

void vtaitc(std::int32_t ival, std::string& chr, std::int32_t& length, std::string& errmes) {
    vt_callinfo::scope ci("VTAITC");
    if (ival >= 0) {
        vtpitc(ival, chr, length, errmes);
        return;
    }
    // Relies on vtpitc stopping on a negative value; going on would negate INT32_MIN, which
    // overflows.
    if (ival == INT32_MIN) vtpitc(ival, chr, length, errmes);  // magnitude is no 4-byte value
    // The sign takes one position, so the digits go to a field one shorter and chr keeps its
    // width. For -42 in five characters, rest is "42  ", chr becomes "-42  " and length goes from
    // 2 to 3. An empty chr gives an empty rest, which write_digits refuses.
    std::string rest(chr.size() > 0 ? chr.size() - 1 : 0, ' ');
    vtpitc(-ival, rest, length, errmes);
    chr = "-" + rest;
    length += 1;
}

// Like vtaitc but with a sign in every case: 7 gives "+7" with lchar 2, and zero gives "+0".
void vtistc(std::int32_t ival, std::string& chr, std::int32_t& lchar, std::string& errmes) {
    vt_callinfo::scope ci("VTISTC");
    if (ival == INT32_MIN) vtpitc(ival, chr, lchar, errmes);
    std::string rest(chr.size() > 0 ? chr.size() - 1 : 0, ' ');
    vtpitc(ival < 0 ? -ival : ival, rest, lchar, errmes);
    chr = (ival < 0 ? "-" : "+") + rest;
    lchar += 1;
}

namespace {
// One integer in the free list format, always through a 64-bit value. A text that holds no
// readable integer gives -1, so that it is never taken for a valid number.
std::int64_t read_int64(std::string_view text) {
    // Set before the read as well as after a failed one, so an input that stores nothing also ends
    // as -1.
    std::int64_t v = -1;
    if (vtfmt::read_list_int8(text, v) != 0) v = -1;
    return v;
}
}  // namespace

// Accepts values from zero up. Unreadable text arrives as -1 and takes the same error path as a
// negative number; int1 stays negative, which callers such as vtctip2 test afterwards.
void vtchti(std::string_view char1, std::int32_t& int1, std::string& errmes) {
    const std::int64_t v = read_int64(char1);
    // Keeps the low 32 bits, so 2147483648 turns into a negative number and is reported below.
    int1 = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
    if (int1 < 0) {
        errmes = "E-Character is not a digit";
        peretm("VTCHTI", errmes);
    }
}

void vtchti8(std::string_view char1, std::int64_t& int8, std::string& errmes) {
    int8 = read_int64(char1);
    if (int8 < 0) {
        errmes = "E-Character is not a digit";
        peretm("VTCHTI8", errmes);
    }
}

namespace {
// Finds out whether the text held a value at all. A list read may succeed without storing
// anything, so the text is read over two different presets; only when both survive was nothing
// stored. The text "1" gives 1 and 1, the text "2" gives 2 and 2, and a blank leaves 1 and 2.
template <typename Real, typename Read>
void read_real_twice(std::string_view ch, bool& isok, Real& value, Read read) {
    value = 1;
    read(ch, value);
    const Real first = value;
    value = 2;
    const int status = read(ch, value);
    if (first == 1 && value == 2) {
        isok = false;  // blank or a null value
        return;
    }
    // The status of the second read is enough, since both reads take the same text.
    isok = status == 0;
}
}  // namespace

void vtchtr(std::string_view ch, bool& isok, float& value, std::string&) {
    read_real_twice(ch, isok, value, [](std::string_view t, float& v) { return vtfmt::read_list_real(t, v); });
}

void vtchtdbl(std::string_view ch, bool& isok, double& value, std::string&) {
    read_real_twice(ch, isok, value, [](std::string_view t, double& v) { return vtfmt::read_list_double(t, v); });
}

// Has three outcomes. A character that is no digit clears alldigits and is named in mess; a number
// above the limit sets okbuttoolarge and puts the limit in mess; otherwise ival holds the value.
// In the first two ival stays -1. Trailing blanks are ignored, but a sign or a leading blank
// counts as a non-digit.
void vtctip2(std::string_view chstr, bool& alldigits, bool& okbuttoolarge, std::string& mess, std::int32_t& ival,
             std::string& errmes) {
    vt_callinfo::scope ci("VTCTIP2");
    okbuttoolarge = false;
    ival = -1;
    mess.clear();
    const std::size_t n = last_nonblank_min1(chstr);
    for (std::size_t i = 1; i <= n; ++i) {
        const char c = char_at(chstr, i);
        if (!is_digit_char(c)) {
            alldigits = false;
            mess = std::string("found ") + c + " which is not a digit";
            return;
        }
    }
    alldigits = true;
    std::string maxint(10, ' ');
    std::int32_t lmax = 0;
    vtbnfc("max int", maxint, lmax, errmes);
    const std::string_view maxtext = vt::trim_right(maxint);

    bool toolarge = false;
    std::int32_t v = -1;
    // A text with fewer digits than the limit cannot exceed it. One of equal or greater length is
    // first compared as a real, because converting it directly could wrap to a valid-looking
    // integer. Leading zeros are harmless: "0000000005" takes this path and gives 5.
    if (n >= maxtext.size()) {
        bool okmax = false, okval = false;
        float rmax = 0, rval = 0;
        vtchtr(maxtext, okmax, rmax, errmes);
        if (!okmax) termination::error_stop("VTCTIP2", "E-Error converting MaxInt to real", termination::prog_err_id);
        vtchtr(chstr, okval, rval, errmes);
        if (!okval || rval > rmax) {
            toolarge = true;
        } else {
            vtchti(chstr, v, errmes);
            // The comparison of reals is coarse near the limit. With a limit of 2147483647, both
            // it and 2147483648 round to the same float, so the larger one gets through; vtchti
            // then wraps it to a negative value, which is caught here.
            toolarge = v < 0;
        }
    } else {
        vtchti(chstr, v, errmes);
        toolarge = v < 0;
    }
    if (toolarge) {
        okbuttoolarge = true;
        mess = "largest integer allowed is " + std::string(maxtext);
        return;
    }
    ival = v;
}

// Reduces the outcomes of vtctip2 to one flag and drops its message, for callers that need not
// know why a text was refused.
void vtctip(std::string_view chstr, bool& isint, std::int32_t& ival, std::string& errmes) {
    vt_callinfo::scope ci("VTCTIP");
    bool alldigits = false, toolarge = false;
    std::string mess;
    vtctip2(chstr, alldigits, toolarge, mess, ival, errmes);
    isint = alldigits && !toolarge;
    if (!isint) ival = -1;
}

// Adds a leading minus to what vtctip accepts. The minus must be the first character, with a digit
// right after it: " -5", "- 5" and "+5" are refused.
void vtctai(std::string_view chstr, bool& isint, std::int32_t& ival, std::string& errmes) {
    vt_callinfo::scope ci("VTCTAI");
    if (!chstr.empty() && chstr[0] == '-') {
        // A lone minus is refused, and ival keeps the caller's value.
        if (chstr.size() == 1) {
            isint = false;
            return;
        }
        vtctip(chstr.substr(1), isint, ival, errmes);
        // The magnitude lies between 0 and the largest integer, so negating it cannot overflow.
        // For the same reason -2147483648 is refused: its magnitude is too large.
        if (isint) ival = -ival;
        return;
    }
    vtctip(chstr, isint, ival, errmes);
}

// The digit test comes first, so signs and other forms the list read might take never reach
// vtchti8. On refusal inti8 is 0 and isinti8 false.
void vtcti8p(std::string_view chstr, bool& isinti8, std::int64_t& inti8, std::string& errmes) {
    vt_callinfo::scope ci("VTCTI8P");
    inti8 = 0;
    isinti8 = false;
    bool all = false;
    vtalldg(chstr, all, errmes);
    if (!all) return;
    std::int64_t v = 0;
    vtchti8(chstr, v, errmes);
    if (v < 0) return;  // digits beyond the 8-byte range
    inti8 = v;
    isinti8 = true;
}

// Trailing blanks are ignored, while a blank inside or in front makes the answer false. A blank or
// empty text is false too, through last_nonblank_min1.
void vtalldg(std::string_view thisstring, bool& arealldigits, std::string&) {
    vt_callinfo::scope ci("VTALLDG");
    const std::size_t n = last_nonblank_min1(thisstring);
    arealldigits = true;
    for (std::size_t i = 1; i <= n; ++i) {
        if (!is_digit_char(char_at(thisstring, i))) {
            arealldigits = false;
            return;
        }
    }
}

void vtisdg(char ch, bool& answer, std::string&) {
    vt_callinfo::scope ci("VTISDG", 4);
    answer = is_digit_char(ch);
}

void vtislt(char ch, bool& answer, std::string&) {
    vt_callinfo::scope ci("VTISLT");
    answer = letter_alphabet.find(ch) != std::string_view::npos;
}

// Splits a list at its commas and converts each piece with vtctip, so values are non-negative. For
// "12,7" the first pass stores 12 and leaves "7", the second stores 7, finds no comma and sets
// doneok with numvalues 2. On a bad item it returns with doneok false and the earlier values kept.
void vtpli(std::string_view inputstring, std::int32_t maxnumvalues, std::int32_t& numvalues,
           vt::array1<std::int32_t>& values, bool& doneok, std::string& errmes) {
    vt_callinfo::scope ci("VTPLI");
    constexpr std::size_t work_len = 128;
    numvalues = 0;
    doneok = false;
    // pad would cut a longer text without notice, so the length is tested first.
    if (vt::len_trim(inputstring) > work_len)
        termination::error_stop("VTPLI", "E-TempString is not long enough", termination::prog_err_id);
    std::string copy = vt::pad(inputstring, work_len);
    while (true) {
        const std::size_t comma = copy.find(',');
        std::string item;
        if (comma == std::string::npos) {
            // The last item. After a trailing comma it is a single blank, which vtctip refuses, so
            // "1,2," ends with doneok false.
            item = copy.substr(0, last_nonblank_min1(copy));
        } else if (comma == 0) {
            // An empty item, as in ",5" or "1,,2", ends the reading before it is counted.
            return;
        } else {
            item = copy.substr(0, comma);
        }
        // Counted before conversion, so after a refused item numvalues includes that item.
        ++numvalues;
        if (numvalues > maxnumvalues || numvalues > values.size())
            termination::error_stop("VTPLI", "E-MaxNumValues is not large enough", termination::prog_err_id);
        bool isint = false;
        vtctip(item, isint, values(numvalues), errmes);
        if (!isint) return;
        if (comma == std::string::npos) {
            doneok = true;
            return;
        }
        // Drops the item and its comma. Blanks after a comma stay, so "1, 2" is refused at its
        // second item.
        copy = vt::pad(std::string_view(copy).substr(comma + 1), work_len);
    }
}

void vti8toi4(std::int64_t inti8, std::int32_t& inti4, std::string& errmes) {
    vt_callinfo::scope ci("VTI8ToI4", 4);
    std::string maxint(10, ' ');
    std::int32_t lmax = 0, m = 0;
    vtbnfc("max int", maxint, lmax, errmes);
    vtchti(maxint, m, errmes);
    if (inti8 > m) termination::error_stop("VTI8ToI4", "E-IntI8 is too large", termination::prog_err_id);
    // The lower limit is the negated upper one, so with a limit of 2147483647 the value
    // -2147483648 is refused although four bytes could hold it.
    if (inti8 < -static_cast<std::int64_t>(m))
        termination::error_stop("VTI8ToI4", "E-IntI8 is too small", termination::prog_err_id);
    inti4 = static_cast<std::int32_t>(inti8);
}

namespace {
// The size text of vtcxsz2 and its relatives over `count_max` sizes; size(i) for i = 1..count_max.
template <typename SizeAt, typename Writer>
void size_text(std::string_view rout, std::int32_t& acdim, std::int32_t count_max, SizeAt size, Writer write,
               std::string& chr, std::int32_t& lchar, std::string& errmes) {
    // A negative acdim asks for the count to be worked out: the last size that is 0 or above 1
    // decides it, and trailing ones are dropped. Sizes 3, 1, 4, 1, 1 give 3 and the text "3x1x4".
    // The caller gets the count back in acdim.
    if (acdim < 0) {
        std::int32_t count = 0;
        for (std::int32_t i = 1; i <= count_max; ++i)
            if (size(i) == 0 || size(i) > 1) count = i;
        acdim = count;
    }
    if (acdim > count_max) termination::error_stop(rout, "E-ACDIM is out of range", termination::prog_err_id);
    // No dimensions, or all sizes 1 after the count above: the text is "1" and acdim is returned
    // as 1.
    if (acdim == 0) {
        if (chr.empty()) termination::error_stop(rout, "E-CHAR is not long enough (case 2)", termination::prog_err_id);
        chr = vt::pad("1", chr.size());
        acdim = 1;
        lchar = 1;
        return;
    }
    const std::size_t width = chr.size();
    std::size_t pos = 1;
    for (std::int32_t i = 1; i <= acdim; ++i) {
        if (pos > width) termination::error_stop(rout, "E-CHAR is not long enough (case 2)", termination::prog_err_id);
        // Each size is written into all that is left of the field, so the writer also blanks the
        // tail. In eight characters, sizes 12 and 3 go as follows: "12" moves pos to 3, the 'x'
        // moves it to 4, "3" fills a rest of five, and lchar is 4.
        std::string rest(width - pos + 1, ' ');
        std::int32_t len = 0;
        write(size(i), rest, len, errmes);
        chr.replace(pos - 1, rest.size(), rest);
        pos += static_cast<std::size_t>(len);
        if (i < acdim) {
            // A separator is needed but the last number ended at the field's edge.
            if (pos > width)
                termination::error_stop(rout, "E-CHAR is not long enough (case 1)", termination::prog_err_id);
            chr[pos - 1] = 'x';
            ++pos;
        }
    }
    lchar = static_cast<std::int32_t>(pos - 1);
}

auto write_i4 = [](std::int64_t v, std::string& f, std::int32_t& len, std::string& e) {
    // The narrowing loses nothing, because the callers using this writer widened the sizes from
    // 4-byte integers. A negative size is stopped inside vtpitc.
    vtpitc(static_cast<std::int32_t>(v), f, len, e);
};
auto write_i8 = [](std::int64_t v, std::string& f, std::int32_t& len, std::string& e) { vtpi8tc(v, false, f, len, e); };
}  // namespace

void vtcxsz2(std::int32_t& acdim, std::int32_t d1, std::int32_t d2, std::int32_t d3, std::int32_t d4, std::int32_t d5,
             std::int32_t d6, std::int32_t d7, std::string& chr, std::int32_t& lchar, std::string& errmes) {
    vt_callinfo::scope ci("VTCXSZ2");
    // Tested ahead of the general range check in size_text so that the message can point to
    // VTCXSZ3.
    if (acdim > 7)
        termination::error_stop("VTCXSZ2", "E-Cannot handle ACDIM>7. Use VTCXSZ3 instead?", termination::prog_err_id);
    const std::array<std::int64_t, 7> d{d1, d2, d3, d4, d5, d6, d7};
    size_text("VTCXSZ2", acdim, 7, [&](std::int32_t i) { return d[static_cast<std::size_t>(i - 1)]; }, write_i4, chr,
              lchar, errmes);
}

void vtcxsz(std::int32_t acdim, std::int32_t d1, std::int32_t d2, std::int32_t d3, std::int32_t d4, std::int32_t d5,
            std::int32_t d6, std::int32_t d7, std::string& chr, std::int32_t& lchar, std::string& errmes) {
    vt_callinfo::scope ci("VTCXSZ");
    if (acdim > 7)
        termination::error_stop("VTCXSZ", "E-Cannot handle ACDIM>7. Use VTCXSZ3 instead?", termination::prog_err_id);
    if (acdim < 0) termination::error_stop("VTCXSZ", "E-ACDIM is out of range", termination::prog_err_id);
    std::array<std::int32_t, 7> d{d1, d2, d3, d4, d5, d6, d7};
    for (std::int32_t i = acdim; i < 7; ++i) d[static_cast<std::size_t>(i)] = 1;
    // vtcxsz2 may change its first argument, so it gets a copy; here the caller's count is input
    // only.
    std::int32_t local = acdim;
    vtcxsz2(local, d[0], d[1], d[2], d[3], d[4], d[5], d[6], chr, lchar, errmes);
    // The count may come back changed in one case only: 0 becomes 1, as size_text does for a
    // scalar.
    if (!(local == acdim || (acdim == 0 && local == 1))) {
        vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "ACDIM=", m_str::str_from_int(acdim),
                               " but LocalAcdim=", m_str::str_from_int(local), ". Expect these equal.");
        termination::error_stop("VTCXSZ", "E-LocalAcdim problem", termination::prog_err_id);
    }
}

void vtcxsz2i8(std::int32_t& acdim, const vt::array1<std::int64_t>& dimarray, std::string& chr, std::int32_t& lchar,
               std::string& errmes) {
    vt_callinfo::scope ci("VTCXSZ2I8");
    // At most 15 sizes are considered. A larger acdim is refused by size_text, which keeps
    // dimarray(i) within the array.
    const auto n = static_cast<std::int32_t>(dimarray.size() < 15 ? dimarray.size() : 15);
    size_text("VTCXSZ2I8", acdim, n, [&](std::int32_t i) { return dimarray(i); }, write_i8, chr, lchar, errmes);
}

void vtcxsz3(std::int32_t& acdim, std::int32_t dimsizearray, const vt::array1<std::int32_t>& sizearray,
             std::string& chr, std::int32_t& lchar, std::string& errmes) {
    vt_callinfo::scope ci("VTCXSZ3");
    // The smaller of the stated and the actual length bounds the reads. A negative length counts
    // as 0, so an automatic count then gives the text "1".
    std::int64_t n = dimsizearray < sizearray.size() ? dimsizearray : sizearray.size();
    if (n < 0) n = 0;
    size_text("VTCXSZ3", acdim, static_cast<std::int32_t>(n),
              [&](std::int32_t i) { return static_cast<std::int64_t>(sizearray(i)); }, write_i4, chr, lchar, errmes);
}

void vtcmn(std::string_view mmm, std::int32_t& month, bool& isok, std::string&) {
    vt_callinfo::scope ci("VTCMN");
    static constexpr std::array<std::string_view, 12> months{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                             "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // Cutting to three characters lets "JANUARY" match as "JAN". The comparison is exact, so "jan"
    // is not found; month is then left unchanged and isok is false.
    const std::string m3 = vt::pad(mmm, 3);
    isok = false;
    for (std::size_t i = 0; i < months.size(); ++i) {
        if (m3 == months[i]) {
            month = static_cast<std::int32_t>(i + 1);
            isok = true;
            return;
        }
    }
}

// outcs sets the width and keeps it. posch matters when the text fits, posellipsis when it must be
// shortened.
void vtptcs2(std::string_view posch, std::string_view incs, std::string& outcs, std::string_view posellipsis,
             std::string&) {
    vt_callinfo::scope ci("VTPTCS2");
    const std::size_t w = outcs.size();
    const std::size_t l = last_nonblank_min1(incs);
    // Two dots and at least one character of the text need three positions.
    if (w <= 2) termination::error_stop("VTPTCS2", "E-WIDTH too small", termination::prog_err_id);
    const std::string text = vt::pad(incs, l);
    if (l <= w) {
        const std::string_view p = vt::trim_right(posch);
        if (p == "l") {
            outcs = vt::pad(incs, w);
        } else if (p == "c") {
            // An odd gap puts the extra blank on the right: three characters in eight get two
            // blanks before and three after.
            outcs = vt::pad(std::string((w - l) / 2, ' ') + text, w);
        } else if (p == "r") {
            outcs = vt::pad_left(text, w);
        } else {
            termination::error_stop("VTPTCS2", "E-Unexpected POSCH", termination::prog_err_id);
        }
        return;
    }
    const std::string_view e = vt::trim_right(posellipsis);
    const std::string_view t(text);
    // Keeps the last w - 2 characters: "abcdefgh" in five becomes "..fgh".
    const auto left_form = [&] { return ".." + std::string(t.substr(l - (w - 2))); };
    if (e == "l") {
        outcs = left_form();
    } else if (e == "r") {
        outcs = std::string(t.substr(0, w - 2)) + "..";
    } else if (e == "c") {
        // head + tail is w - 2, with the odd character going to the head: "abcdefgh" in five gives
        // "ab..h".
        const std::size_t head = (w - 2 + 1) / 2, tail = (w - 2) / 2;
        outcs = std::string(t.substr(0, head)) + ".." + std::string(t.substr(l - tail));
    } else if (e == "d") {
        // Keeps everything from the first dot on and shortens the part before it. "longname.txt"
        // in nine has f = 3, so 9 - 3 - 3 = 3 leading characters remain: "lon" + ".." + ".txt".
        const std::size_t dot = t.find('.');
        if (dot == std::string_view::npos) return;
        const std::size_t f = l - dot - 1;
        if (f <= 2) return;
        if (f + 3 > w) {
            outcs = left_form();  // no room for ".." before the suffix: keep the end of the name
            return;
        }
        outcs = std::string(t.substr(0, w - f - 3)) + ".." + std::string(t.substr(dot));
    }
}

void vtptcs(std::string_view posch, std::string_view incs, std::string& outcs, std::string& errmes) {
    vt_callinfo::scope ci("VTPTCS");
    vtptcs2(posch, incs, outcs, "r", errmes);
}

void vtrank(std::int32_t numbertorank, bool rankdown, const vt::array1<float>& rankingvalues,
            vt::array1<float>& rankedvalues, vt::array1<std::int32_t>& rankedorder2origorder, std::string&) {
    vt_callinfo::scope ci("VTRANK");
    // vtqsort sorts in place, so it works on a copy and rankingvalues stays as given. Values 2, 5,
    // 1 ranked down give 5, 2, 1 with original positions 2, 1, 3.
    for (std::int32_t i = 1; i <= numbertorank; ++i) rankedvalues(i) = rankingvalues(i);
    vtqsort(numbertorank, rankdown, rankedvalues, rankedorder2origorder);
}

void initch(std::string& chr, std::string_view ch, std::string&) {
    if (ch.size() != 1) termination::error_stop("INITCH", "E-LEN(CH) not 1", termination::user_err_id);
    // Overwrites each character and keeps the length, so an empty chr stays empty.
    chr.assign(chr.size(), ch[0]);
}

void intprod(std::int32_t numint, const vt::array1<std::int32_t>& intarray, std::int32_t& intproduct, std::string&) {
    vt_callinfo::scope ci("INTPROD");
    // Unsigned, because signed overflow is undefined: 65536 times 65536 gives 0. With no factors
    // the product is 1.
    std::uint32_t p = 1;  // wraps like the 4-byte product it stands for
    for (std::int32_t i = 1; i <= numint; ++i) p *= static_cast<std::uint32_t>(intarray(i));
    intproduct = static_cast<std::int32_t>(p);
}

void inttot(std::int32_t, std::int32_t n, const vt::array1<std::int32_t>& intarr, std::int32_t& total,
            std::string& errmes) {
    // The outcome of the test goes to errmes without a stop here. For a negative n the loop does
    // not run and total is 0.
    tstlei(0, n, "E 1 110", errmes);
    // Unsigned for the same reason as in intprod: the sum wraps at 32 bits.
    std::uint32_t s = 0;
    for (std::int32_t i = 1; i <= n; ++i) s += static_cast<std::uint32_t>(intarr(i));
    total = static_cast<std::int32_t>(s);
}
