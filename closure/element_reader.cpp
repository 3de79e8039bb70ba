// Reading the set elements of all sets from a header-array file into the element store.
#include "closure/element_reader.hpp"

#include "headerarray/file_metadata.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/typed_get_put.hpp"
#include "modeltables/aux_files.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {

// Loads the status letters, first positions and names of the set elements from a header-array
// file, handing them over only when they fit together. rdste2 works in one pass whose order
// matters. The letters come first, because positions not on the file are derived from them. The
// count of names comes next, because the ranges are checked against it before the names are read.
// Every bad table ends the run, while a file of another layout just returns with avail false.
constexpr std::string_view routine = "RDSTE2";
constexpr std::string_view filedesc = "file of set elements";

// The abort lets the compiler accept [[noreturn]], so callers need no return after a stop.
[[noreturn]] void stop(std::string_view text) {
    termination::error_stop(routine, text, termination::user_err_id);
    std::abort();  // not reached: the stop ends the run
}

}  // namespace

void rdste2(std::int32_t lunit, bool knowreadtype, std::string& readtype, std::int32_t mmnst,
            std::string_view dname, std::int32_t numst, const vt::array1<std::int32_t>& stsz,
            vt::array1<std::int32_t>& elad, bool& eladfound, bool& avail, vt::array1<char>& stelst,
            std::int32_t mmel, std::string_view dname2, qrinc3::fixed_names& stel, std::int32_t& sizestel,
            std::string& errmes) {
    vt_callinfo::scope trace(routine);
    // The results are cleared before anything can return, so the early return below leaves no
    // stale true flag or count from a previous file.
    avail = false;
    eladfound = false;
    sizestel = 0;
    if (!knowreadtype) vtflwt("rd", lunit, readtype, errmes);
    // The older layout keeps one element header per set; its elements are not taken from here.
    if (vt::trim_right(readtype) != "ha") return;

    incpar(numst, mmnst, dname, errmes);
    // The loops below index all four tables up to numst without further tests, so this must come
    // before them.
    if (numst > stsz.size() || numst > elad.size() || numst > stelst.size())
        termination::error_stop(routine, "E-Set tables smaller than NUMST", termination::prog_err_id);
    std::string lname;

    // Status letters.
    check_header_size(lunit, routine, "ELST", numst, 1, 1, filedesc);
    if (numst > 0) {
        vt::array1<std::string> letters(numst);
        getcvc(lunit, "ELST", letters, numst, 1, numst, 1, lname, errmes);
        // An empty string becomes a blank, which the derivation of positions below refuses as an
        // unexpected letter.
        for (std::int32_t i = 1; i <= numst; ++i) stelst(i) = letters(i).empty() ? ' ' : letters(i)[0];
    }

    // First positions: from the file, or one set after the other.
    if (har_files::file_has_header(lunit, "ELAD")) {
        check_header_size(lunit, routine, "ELAD", numst, 1, 0, filedesc);
        if (numst > 0) getimc(lunit, "ELAD", elad, mmnst, 1, numst, 1, lname, errmes);
        eladfound = true;
    } else {
        // Sets are packed without gaps: letters k, u, k with sizes 3, 5, 2 get positions 1, 0, 4
        // and leave next at 6.
        std::int64_t next = 1;
        for (std::int32_t i = 1; i <= numst; ++i) {
            if (stelst(i) == 'k') {
                if (stsz(i) < 0) stop("E-Expect STSZ at least zero");
                // The running position is kept in 64 bits and held at the 32-bit maximum, so it
                // cannot wrap to a negative position.
                elad(i) = next > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(next);
                next += stsz(i);
            } else if (stelst(i) == 'u') {
                elad(i) = 0;
            } else {
                stop("E-Unexpected STELST:" + std::string(1, stelst(i)));
            }
        }
    }

    // The names the sets of known elements need, and those on the file.
    std::int64_t need = 0;
    // Sizes are tested again because positions taken from the file bypass the test above.
    for (std::int32_t i = 1; i <= numst; ++i) {
        if (stelst(i) != 'k') continue;
        if (stsz(i) < 0) stop("E-Expect STSZ at least zero");
        need += stsz(i);
    }
    std::int32_t found = 0;
    hahmd1(lunit, "STEL", found, errmes);
    if (need > found) {
        vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, "NEltExpect=", m_str::str_from_int8(need),
                               ", NEltFound=", m_str::str_from_int(found));
        stop("E-NEltExpect too large");
    }
    // The bound is compared with all names on the file, not just the needed ones, because all of
    // them are read.
    if (mmel < found) {
        vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, dname2, "=", m_str::str_from_int(mmel),
                               " is smaller than the names on file.");
        stop("E-MMEL not large enough");
    }
    if (found > stel.size())
        termination::error_stop(routine, "E-Element store smaller than " + std::string(dname2), termination::prog_err_id);
    // Every set's names must lie inside the names read.
    for (std::int32_t i = 1; i <= numst; ++i) {
        // An empty set is passed over, as its first position may lie one past the last name.
        if (stelst(i) != 'k' || stsz(i) == 0) continue;
        // A set at position 4 with 2 elements ends at 4 + 2 - 1 = 5, so 5 names on the file are
        // just enough.
        const std::int64_t last = std::int64_t{elad(i)} + stsz(i) - 1;
        if (elad(i) < 1 || last > found) {
            vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, "Set number ", m_str::str_from_int(i));
            stop("E-Not room for elements of set in STEL");
        }
    }
    check_header_size(lunit, routine, "STEL", found, 1, qrinc3::stel_width, filedesc);
    if (found > 0) getcvc(lunit, "STEL", stel.data(), stel.size(), stel.width(), 1, qrinc3::stel_width, lname, errmes);
    sizestel = found;
    // Set last, so true means that every check and read above was passed.
    avail = true;
}
