// Operations on the set-and-element record of a header.
#include "headerarray/ha_set_element_records.hpp"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "runtime/vt_constants.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"

namespace vtbas1_procedures {

using vtbas2::max_ha_args;
using vtbas2::tphasetandeltinfo;

namespace {

// Status number handed to error_stop by both failure branches of copyhasetandeltinfo.
constexpr std::int32_t copy_alloc_status = 5014;

// The exit after error_stop keeps the noreturn promise even if that call comes back, so callers
// need no path after stop.
[[noreturn]] void stop(std::string_view caller, std::string_view errmes) {
    termination::error_stop(caller, errmes, termination::prog_err_id);
    std::exit(termination::exit_internal);
}

// Arguments that the fixed arrays can describe.
int arg_count(std::int32_t n) { return std::clamp<std::int32_t>(n, 0, max_ha_args); }


// The largest 4-byte integer as the system constants give it.
std::int64_t max_int(std::string_view caller) {
    // Ten characters are just enough for the digits of 2147483647.
    std::string chst(10, ' '), errmes;
    std::int32_t length = 0;
    vtbnfc("max int", chst, length, errmes);
    bool isint = false;
    std::int32_t value = 0;
    // The constant arrives as text and has to be parsed; isint stays the only sign of success, and
    // the value is used only when it is true.
    vtctip(vt::trim(chst), isint, value, errmes);
    if (!isint) stop(caller, "E-Expect integer from max int call");
    return value;
}

void line(const std::string& text) { vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(text)); }

}  // namespace

void inithasetandeltinfo(tphasetandeltinfo& thishasetandeltinfo, std::string& errmes) {
    (void)errmes;
    // Every field back to its start value; the names record stays with the caller.
    tphasetandeltinfo fresh;
    // The name characters are parked in the fresh record so that the assignment below hands them
    // back; without the swap the reset would discard them.
    fresh.stel.swap(thishasetandeltinfo.stel);
    thishasetandeltinfo = std::move(fresh);
    // The reset has also cleared this count, so it is measured again from the characters kept, or
    // is 0 when there are none.
    thishasetandeltinfo.totalsizestel =
        thishasetandeltinfo.stel ? static_cast<std::int64_t>(thishasetandeltinfo.stel->size()) : 0;
}

// With copystel false the target keeps its own stel; with it true the target's stel is replaced,
// or emptied when the source has none.
void copyhasetandeltinfo(const tphasetandeltinfo& oldhasetandeltinfo, bool copystel,
                         tphasetandeltinfo& newhasetandeltinfo, std::string& errmes) {
    // Copying a record onto itself must stop here, since the reset of the target's stel further
    // down would destroy the source before it is read.
    if (&oldhasetandeltinfo == &newhasetandeltinfo) return;
    // Every field but stel and its size.
    newhasetandeltinfo.coeffdimknown = oldhasetandeltinfo.coeffdimknown;
    newhasetandeltinfo.coeffdim = oldhasetandeltinfo.coeffdim;
    newhasetandeltinfo.csname = oldhasetandeltinfo.csname;
    newhasetandeltinfo.setinfoknown = oldhasetandeltinfo.setinfoknown;
    newhasetandeltinfo.setnames = oldhasetandeltinfo.setnames;
    newhasetandeltinfo.argstatus = oldhasetandeltinfo.argstatus;
    newhasetandeltinfo.argelad = oldhasetandeltinfo.argelad;
    newhasetandeltinfo.numsetargwitheltshere = oldhasetandeltinfo.numsetargwitheltshere;
    newhasetandeltinfo.argelno = oldhasetandeltinfo.argelno;
    newhasetandeltinfo.numargwhichareelements = oldhasetandeltinfo.numargwhichareelements;
    newhasetandeltinfo.argeltnames = oldhasetandeltinfo.argeltnames;
    newhasetandeltinfo.numstringsinstel = oldhasetandeltinfo.numstringsinstel;
    newhasetandeltinfo.lenstringsinstel = oldhasetandeltinfo.lenstringsinstel;
    newhasetandeltinfo.coeffplusargsasstring = oldhasetandeltinfo.coeffplusargsasstring;
    // Measured from the target's own stel, not taken from the source, because stel has not been
    // copied at this point.
    newhasetandeltinfo.totalsizestel =
        newhasetandeltinfo.stel ? static_cast<std::int64_t>(newhasetandeltinfo.stel->size()) : 0;
    if (!copystel) return;
    // Dropped before the new buffer is built, so a source without stel leaves the target with none
    // and a size of 0.
    newhasetandeltinfo.stel.reset();
    newhasetandeltinfo.totalsizestel = 0;
    if (!oldhasetandeltinfo.stel) return;
    // The old record's count of characters, of which only those it really holds are copied.
    const std::int64_t n = std::max<std::int64_t>(oldhasetandeltinfo.totalsizestel, 0);
    // An impossible size raises length_error and a lack of memory bad_alloc; both end the run the
    // same way.
    try {
        // Starts as n blanks, so a source that counts 24 characters but holds 20 gives those 20
        // followed by 4 blanks. A source that holds more than n is cut at n.
        std::vector<char> s(static_cast<std::size_t>(n), ' ');
        const auto have = std::min<std::int64_t>(n, static_cast<std::int64_t>(oldhasetandeltinfo.stel->size()));
        std::copy_n(oldhasetandeltinfo.stel->begin(), have, s.begin());
        newhasetandeltinfo.stel = std::move(s);
    } catch (const std::bad_alloc&) {
        termination::error_stop("CopyHASetAndEltInfo", errmes, termination::alloc_err_id, copy_alloc_status);
        std::exit(termination::exit_internal);
    } catch (const std::length_error&) {
        termination::error_stop("CopyHASetAndEltInfo", errmes, termination::alloc_err_id, copy_alloc_status);
        std::exit(termination::exit_internal);
    }
    newhasetandeltinfo.totalsizestel = n;
}

// Builds the coefficient name with its arguments in a line of width characters, cut at the right
// edge. Name COEF with set REG (status k) and element food of set COM (status e) gives
// COEF(REG,"food":COM). Here p counts the characters used so far and is also the 0-based index of
// the next one.
void workoutcoeffplusargsasstring(const tphasetandeltinfo& info, std::string& coeffplusargsasstring,
                                  std::string& errmes, std::size_t width) {
    (void)errmes;
    const std::size_t L = width;
    std::string out(L, ' ');
    auto finish = [&] { coeffplusargsasstring = std::string(vt::trim_right(out)); };
    // Writes text from position p + 1 (1-based) as far as the result reaches.
    auto put = [&](std::size_t p, std::string_view text) {
        for (std::size_t i = 0; i < text.size() && p + i < L; ++i) out[p + i] = text[i];
    };
    // Nothing has been written yet, so the result is empty.
    if (!info.coeffdimknown || !info.setinfoknown) return finish();
    const std::string csname = vt::pad(info.csname, vtbas2::ha_name_width);
    put(0, csname);
    // A blank name still takes one column, so the bracket then lands in the second.
    std::size_t p = std::max<std::size_t>(vt::len_trim(csname), 1);
    // Without arguments the name stands alone, with no brackets.
    if (info.coeffdim < 1) return finish();
    // Checked before the loop, which indexes the fixed argument arrays up to coeffdim.
    if (info.coeffdim > max_ha_args) stop("WorkOutCoeffPlusArgsAsString", "E-Too many arguments");
    int nelt = 0;
    for (int i = 1; i <= info.coeffdim; ++i) {
        if (i == 1) {
            put(p, "(");
            if (++p >= L) return finish();
        }
        const char status = info.argstatus[static_cast<std::size_t>(i - 1)];
        const std::string setname = vt::pad(info.setnames[static_cast<std::size_t>(i - 1)], vtbas2::ha_name_width);
        std::string text;
        if (status == 'k' || status == 'u') {
            text = setname;
        } else if (status == 'e') {
            // Element names are packed: nelt advances only on status e. With statuses k, e, e,
            // arguments 2 and 3 take entries 0 and 1. A blank name is shown as one blank between
            // the quotes.
            std::string_view el = vt::trim_right(info.argeltnames[static_cast<std::size_t>(nelt++)]);
            text = "\"" + std::string(el.empty() ? " " : el) + "\":" + setname;
            text = vt::pad(text, vtbas2::coeff_args_text_width);
        } else {
            stop("WorkOutCoeffPlusArgsAsString", "E-Unexpected ArgStatus: " + std::string(1, status));
        }
        put(p, text);
        // Advances by the trimmed length, so the separator overwrites the first padding blank.
        p += std::max<std::size_t>(vt::len_trim(text), 1);
        if (p >= L) return finish();
        put(p, i == info.coeffdim ? ")" : ",");
        if (++p >= L) return finish();
    }
    finish();
}

// A size equal to the largest 4-byte integer still counts as fitting.
bool haeltsizebiggerthani4(const tphasetandeltinfo& info, std::string& errmes) {
    (void)errmes;
    return info.totalsizestel > max_int("HAEltSizeBiggerThanI4");
}

bool hasizebiggerthani4(const vtbas2::tphabasicinfo& info, std::string& errmes) {
    (void)errmes;
    const std::int64_t mx = max_int("HASizeBiggerThanI4");
    // Each dimension is tested as well as the total, since either can be too large alone: 50000 by
    // 50000 has small dimensions but 2500000000 values.
    for (int i = 0; i < arg_count(info.numdims); ++i)
        if (info.sizearrayi8[static_cast<std::size_t>(i)] > mx) return true;
    return info.totalarraysizei8 > mx;
}

void dumphaseteltinfo(std::string_view startmessage, const tphasetandeltinfo& info, std::string& errmes) {
    line("\\\\n " + std::string(vt::trim_right(startmessage)) + ":");
    line(std::string("ThisHASetAndEltInfo%CoeffDimKnown") + (info.coeffdimknown ? "True" : "False"));
    // With the dimension unknown every slot of the fixed arrays is listed; otherwise the count is
    // clamped to stay within them.
    const int n = info.coeffdimknown ? arg_count(info.coeffdim) : max_ha_args;
    for (int i = 1; i <= n; ++i) {
        const auto k = static_cast<std::size_t>(i - 1);
        const std::string is = std::to_string(i);
        line("SetNames(" + is + ")=" + vt::quoted_trim(info.setnames[k]));
        line("ArgStatus(" + is + ")=\"" + std::string(1, info.argstatus[k]) + "\"");
        line("ArgElNo(" + is + ")=" + std::to_string(info.argelno[k]));
        line("ArgELAD(" + is + ")=" + std::to_string(info.argelad[k]) + " [I4]");
        // The index here is the packed position among element arguments, which can differ from the
        // argument number on the lines above.
        line("ArgEltNames(" + is + ")=" + vt::quoted_trim(info.argeltnames[k]));
    }
    // Stands in for a missing stel, so the call can bind a reference without copying characters.
    static const std::vector<char> none;
    dumphaseteltinfostel(info.numstringsinstel, info.lenstringsinstel, info.stel ? *info.stel : none, errmes);
    line("End of: " + std::string(startmessage) + "\\\\n");
}

void dumphaseteltinfostel(std::int64_t numstrings, std::int32_t lenstrings, const std::vector<char>& stel,
                          std::string& errmes) {
    (void)errmes;
    // A negative length would give negative offsets; as 0 it makes each name print empty.
    if (lenstrings < 0) lenstrings = 0;
    const auto size = static_cast<std::int64_t>(stel.size());
    for (std::int64_t j = 1; j <= numstrings; ++j) {
        // Names beyond the stored characters show what there is of them.
        const std::int64_t from = std::min((j - 1) * lenstrings, size);
        // With 30 characters and length 12, name 3 covers offsets 24 to 30 and shows 6 characters;
        // name 4 starts and ends at 30 and is empty.
        const std::int64_t to = std::min(j * static_cast<std::int64_t>(lenstrings), size);
        std::string_view name(stel.data() + from, static_cast<std::size_t>(to - from));
        line("STEL(" + std::to_string(j) + ")=" + vt::quoted_trim(name));
    }
}

}  // namespace vtbas1_procedures
