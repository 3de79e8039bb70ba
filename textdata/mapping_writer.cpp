// The mapping writer of text data files.
#include "textdata/mapping_writer.hpp"

#include <algorithm>

#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {

// Text placed from column `col` (1-based) of a line, the line cut at `width` characters.
void put_at(std::string& line, std::size_t col, std::string_view text, std::size_t width) {
    // The line is brought to exactly col - 1 characters, by padding or by cutting, so text always
    // begins at col. A line "7" with col 11 gets nine blanks first; a line longer than col - 1
    // loses its tail. The limit of width is applied last and shortens only the end.
    if (line.size() < col - 1) line.resize(col - 1, ' ');
    line.resize(col - 1);
    line += text;
    if (line.size() > width) line.resize(width);
}

}  // namespace

// The lambdas below look up names, sizes and values with their bounds checked, so a set number
// outside the tables gives an empty name and size 0. One heading and then one line per domain
// element is written; a domain of size 0 gives the heading alone.
void wrmptx(char wrtp, std::int32_t outun, std::string_view mapnam, std::int32_t dmapi,
            const vt::array1<std::int32_t>& mapint, std::int32_t mapisk, std::int32_t domstn, std::int32_t codstn,
            std::int32_t mmnst, const vt::array1<std::int32_t>& ssz, const vt::array1<std::string>& stnam,
            const vt::array1<std::int32_t>& elad, std::int32_t mmel, const vt::array1<std::string>& stel,
            std::string& errmes) {
    vt_callinfo::scope ci("WRMPTX");
    const char* const me = "WRMPTX";
    auto setname = [&](std::int32_t s) {
        return s >= 1 && s <= mmnst && s <= stnam.size() ? std::string(vt::trim_right(stnam(s))) : std::string();
    };
    auto setsize = [&](std::int32_t s) { return s >= 1 && s <= mmnst && s <= ssz.size() ? ssz(s) : 0; };
    auto hasnames = [&](std::int32_t s) { return s >= 1 && s <= mmnst && s <= elad.size() && elad(s) >= 1; };
    auto elname = [&](std::int32_t s, std::int32_t i) {
        // The element names of all sets lie one after another in stel, and elad(s) is the place of
        // the first. With elad(s) = 11, element 3 is at 13. elad(s) itself is read unchecked, so
        // call this only for a set that passed hasnames.
        const std::int64_t p = static_cast<std::int64_t>(elad(s)) + i - 1;
        return p >= 1 && p <= mmel && p <= stel.size() ? std::string(vt::trim_right(stel(p))) : std::string();
    };
    const std::string domnam = setname(domstn), codnam = setname(codstn);
    const std::int32_t domsz = setsize(domstn), codsz = setsize(codstn);
    const bool domnames = hasnames(domstn), codnames = hasnames(codstn);
    std::string lnam = "Mapping " + std::string(vt::trim_right(mapnam)) + " from " + domnam + "(" +
                       std::to_string(domsz) + ") to " + codnam + "(" + std::to_string(codsz) + ")";
    // 70 is also the width of the long-name field that txphmd2 gives the parser when it reads such
    // a line.
    if (lnam.size() > 70) lnam.resize(70);
    // A place outside mapint or beyond dmapi yields 0. As 0 is below the lowest element number,
    // the loops below mark such a line with the range remark.
    auto value = [&](std::int32_t i) {
        const std::int64_t p = static_cast<std::int64_t>(mapisk) + i;
        return p >= 1 && p <= mapint.size() && p <= dmapi ? mapint(p) : 0;
    };
    const std::string outside = "! %% Value not in the required range 1 to " + std::to_string(codsz);

    if (wrtp == 'i') {
        vt_output::vt_to_out_n(vt_output::out_mode::file_if_unit, outun, " ", std::to_string(domsz),
                               " integer longname");
        vt_output::vt_to_out_n(vt_output::out_mode::file_if_unit, outun, " \"", vt::trim_right(lnam), "\" ;");
        for (std::int32_t i = 1; i <= domsz; ++i) {
            const std::int32_t v = value(i);
            std::string line = std::to_string(v), c;
            // A value out of range is still written, so that the number of lines agrees with the
            // size in the heading. This test has to come first, since the branches after it use v
            // as an element number.
            if (v < 1 || v > codsz) c = outside;
            else if (domnames && codnames) c = "! " + elname(domstn, i) + " maps to " + elname(codstn, v);
            else if (codnames)
                c = "! Element number " + std::to_string(i) + " of set " + domnam + " maps to " + elname(codstn, v);
            else if (domnames)
                c = "! " + elname(domstn, i) + " maps to element number " + std::to_string(v) + " of set " + codnam;
            else
                c = "! Element number " + std::to_string(i) + " of set " + domnam + " maps to element number " +
                    std::to_string(v) + " of set " + codnam;
            // The value has columns 1 to 10 and the remark starts at column 11; the whole line is
            // limited to 128 characters.
            put_at(line, 11, c, 128);
            vt_output::vt_to_out_n(vt_output::out_mode::file_if_unit, outun, vt::trim_right(line));
        }
        return;
    }
    if (wrtp == 'c') {
        // Names can be written only when the codomain has them. The test stands before the
        // heading, so nothing is written on refusal.
        if (!codnames) {
            errmes = "E-Unexpected CODESK for WRTP c";
            return termination::error_stop(me, errmes, termination::prog_err_id);
        }
        vt_output::vt_to_out_n(vt_output::out_mode::file_if_unit, outun, " ", std::to_string(domsz),
                               " strings length 12 longname");
        vt_output::vt_to_out_n(vt_output::out_mode::file_if_unit, outun, " \"", vt::trim_right(lnam), "\" ;");
        for (std::int32_t i = 1; i <= domsz; ++i) {
            const std::int32_t v = value(i);
            std::string line, c;
            if (v < 1 || v > codsz) {
                // No element to name: the digits stand in the string field, and the comment says why.
                line = std::to_string(v);
                c = outside;
            } else {
                const std::string cod = elname(codstn, v);
                // The 12 here must match "length 12" in the heading above, and the remark at
                // column 16 must stay beyond those 12 columns. The remark carries the full name
                // even where the field cuts it.
                line = cod.substr(0, std::min<std::size_t>(cod.size(), 12));
                c = domnames ? "! " + elname(domstn, i) + " maps to " + cod
                             : "! Element number " + std::to_string(i) + " of set " + domnam + " maps to " + cod;
            }
            put_at(line, 16, c, 128);
            vt_output::vt_to_out_n(vt_output::out_mode::file_if_unit, outun, vt::trim_right(line));
        }
        return;
    }
    errmes = "E-Unexpected WRTP";
    termination::error_stop(me, errmes, termination::prog_err_id);
}
