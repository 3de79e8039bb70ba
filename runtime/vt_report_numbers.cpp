// Numbers for reports: a rounded-down size in words ("12 thousand") and a number written with a
// chosen notation, left-aligned.
#include "runtime/vt_report_numbers.hpp"

#include <cmath>

#include "platform/edit_format.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"

// Both routines treat the incoming size of the output string as a fixed field width: the caller
// must size it beforehand, and the result is left-aligned and blank-filled to that same size.
// vtrpsize scales and truncates its number before converting the digits, while kxr2dnc builds an
// edit format from its arguments and hands the number to the formatter.
void vtrpsize(float inputreal, std::string& outputstring, std::string& errmes) {
    vt_callinfo::scope ci("VTRPSIZE");
    // Written as a negated comparison so that NaN is refused along with negative values.
    if (!(inputreal >= 0.0f))
        termination::error_stop("VTRPSIZE", "E-Expect InputReal to be positive", termination::prog_err_id);
    double value = inputreal;
    std::string_view word;
    // The word changes only at ten units, so at least two digits remain: 9999 stays "9999", 12345
    // gives "12 thousand", 9999999 gives "9999 thousand" and 12345678 gives "12 million".
    if (value >= 10000000.0) {
        value /= 1000000.0;
        word = "million";
    } else if (value >= 10000.0) {
        value /= 1000.0;
        word = "thousand";
    }
    // Quotients beyond the 4-byte range are written from 64 bits; nothing fits beyond those.
    if (!(value < 9.0e18)) termination::error_stop("VTRPSIZE", "E-OutputString too short", termination::prog_err_id);
    // The cast drops the fraction, which makes the result round down; the range test must come
    // first, since converting an out-of-range double to an integer is undefined.
    const auto whole = static_cast<std::int64_t>(value);
    // Ten characters are just enough for 2147483647, the largest value that takes the 4-byte path.
    std::string digits(whole > INT32_MAX ? 30 : 10, ' ');
    std::int32_t len = 0;
    if (whole > INT32_MAX) {
        vtpi8tc(whole, false, digits, len, errmes);
    } else {
        vtpitc(static_cast<std::int32_t>(whole), digits, len, errmes);
    }
    std::string text = digits.substr(0, static_cast<std::size_t>(len));
    const std::size_t width = outputstring.size();
    if (word.empty()) {
        // A bare number needs at least one spare blank after it, whereas a number with its word
        // may fill the field exactly.
        if (width <= text.size())
            termination::error_stop("VTRPSIZE", "E-OutputString too short", termination::prog_err_id);
    } else {
        text += " " + std::string(word);
        if (width < text.size())
            termination::error_stop("VTRPSIZE", "E-OutputString too short", termination::prog_err_id);
    }
    outputstring = vt::pad(text, width);
}

void kxr2dnc(float inreal, std::string_view formattype, std::int32_t nfieldwidth, std::int32_t ndecimal,
             std::int32_t nexponent, std::string& charstring, std::int32_t& lencharstring, std::string& errmes) {
    vt_callinfo::scope ci("KXR2DNC");
    if (static_cast<std::int64_t>(charstring.size()) < nfieldwidth)
        termination::error_stop("KXR2DNC", "E-char string too small for field width", termination::prog_err_id);
    // The sum is taken in 64 bits so it cannot overflow. With ndecimal 3 and nexponent 2 the width
    // must be at least 8; nexponent counts here even for "F", which later ignores it.
    if (static_cast<std::int64_t>(nexponent) + ndecimal + 2 >= nfieldwidth)
        termination::error_stop("KXR2DNC", "E-ndecimal+nexponents too big", termination::prog_err_id);
    const std::string_view kind = vt::trim_right(formattype);
    bool with_exponent = false;
    if (kind == "F") {
        with_exponent = false;
    } else if (kind == "E" || kind == "D" || kind == "G" || kind == "EN" || kind == "ES") {
        with_exponent = nexponent > 0;
    } else {
        termination::error_stop("KXR2DNC", "E-illegal formattype", termination::prog_err_id);
    }
    const auto digits = [&](std::int32_t v) {
        std::string f(20, ' ');
        std::int32_t len = 0;
        vtpitc(v, f, len, errmes);
        return f.substr(0, static_cast<std::size_t>(len));
    };
    // For "ES", width 12, 3 decimals and exponent 2 this builds "(ES12.3E2)"; with nexponent 0 the
    // exponent part is left out.
    std::string format = "(" + std::string(kind) + digits(nfieldwidth) + "." + digits(ndecimal);
    if (with_exponent) format += "E" + digits(nexponent);
    format += ")";

    const std::string written = vtfmt::format_real(inreal, format);
    if (written.empty()) termination::error_stop("KXR2DNC", errmes, termination::int_write_err_id, 1);
    const std::string_view text = vt::trim(written);
    if (static_cast<std::int64_t>(text.size()) > nfieldwidth)
        termination::error_stop("KXR2DNC", "E-charstring too long", termination::prog_err_id);
    charstring = vt::pad(text, charstring.size());
    // A blank result still reports length 1, so callers can take a substring of that length.
    lencharstring = text.empty() ? 1 : static_cast<std::int32_t>(text.size());
}
