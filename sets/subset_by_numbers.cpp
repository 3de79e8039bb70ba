// SUBSET BY_NUMBERS: the positions of the small set's elements in the big set, read as a vector
// of integers from a header of a data file and checked before they become the map.
#include <array>
#include <vector>

#include "cmdfile/file_switch.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/typed_get_put.hpp"
#include "memory/qrinc6.hpp"
#include "runfiles/run_file_units.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "sets/subset_statements.hpp"

// Turns a header of integers into a block of subset-map entries, copying it into the shared store
// only after every check has passed. The right file is put on the unit first, then the header's
// shape is measured, its numbers are read into a local array, and range and distinctness are
// tested in that order. Each failure reports its details to the terminal, calls error_stop and
// returns, so a refused header leaves qrinc6::ssmp as it was. The distinctness test relies on the
// range test before it, because it uses the numbers as indices.
void kxssen(std::int32_t rdfno, std::int32_t& lfnord, std::int32_t rdfsno, std::int32_t mmnfl,
            const vt_tables::column2<std::string>& afn, vt_tables::column2<char>& afs, std::int32_t unit,
            std::string_view header, std::int32_t litsz, std::int32_t bigsz, std::int64_t ssmpskippos,
            std::string& errmes) {
    vt_callinfo::scope ci("KXSSEN");
    const std::string hd(vt::trim_right(header));
    // The file is selected again only when lfnord differs from rdfno, so lfnord has to stay in
    // step with the file that is open on the unit.
    if (lfnord != rdfno) {
        kxcfn(mmnfl, afn, rdfno, rdfsno, errmes);
        kxcofl(afn(rdfno, rdfsno), unit, lfnord, ' ', 'r', 'h', rdfno, rdfsno, mmnfl, afs, 0, errmes);
    }

    // The shape is measured before anything is read, so a header of the wrong size is explained
    // rather than refused by the read.
    char found = ' ';
    std::int32_t numdim = 0, total = 0;
    std::array<std::int32_t, vtbas2::max_ha_args> dims{};
    hahmd7(unit, header, true, false, false, 'i', found, numdim, dims, total, errmes);
    std::int64_t rows = numdim >= 1 ? dims[0] : 1, cols = 1;
    // All dimensions after the first are folded into cols, so a 1 by 2 by 3 header counts as 1 by
    // 6 and passes as a vector of six.
    for (std::int32_t d = 1; d < numdim; ++d) cols *= dims[static_cast<std::size_t>(d)];
    if (rows > 1 && cols > 1) {
        vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "\\\\n  At header '", hd,
                               "' expected vector of ", m_str::str_from_int(litsz), " integers but");
        vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "   found a matrix of size ",
                               m_str::str_from_int8(rows), " by ", m_str::str_from_int8(cols), ".");
        termination::error_stop("KXSSEN", "E-Matrix found when vector expected", termination::user_err_id);
        return;
    }
    // Row and column vectors are both accepted: at least one of the two extents is not above 1
    // here, and the larger one is the length.
    const std::int64_t length = rows > cols ? rows : cols;
    if (length != litsz) {
        vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0, "\\\\n  At header '", hd, "' expected ",
                               m_str::str_from_int(litsz), " integers but found ",
                               m_str::str_from_int8(length), ".");
        termination::error_stop("KXSSEN", "E-Size mismatch", termination::user_err_id);
        return;
    }

    vt::array1<std::int32_t> numbers;
    try {
        // One element is kept even for an empty small set; the read below is then skipped and the
        // loops over litsz do nothing.
        numbers.assign(litsz > 0 ? litsz : 1, 0);
    } catch (const std::exception&) {
        termination::error_stop("KXSSEN", errmes, termination::alloc_err_id, vt_tables::status_no_memory);
        return;
    }
    std::int32_t nr = 0, nc = 0;
    std::string lname;
    if (litsz > 0) getivn(unit, header, numbers, litsz, 1, nr, nc, lname, errmes);

    for (std::int32_t i = 1; i <= litsz; ++i) {
        const std::int32_t v = numbers(i);
        if (v < 1 || v > bigsz) {
            vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0, "\\\\n  At header '", hd,
                                   "' expected numbers between one and ", m_str::str_from_int(bigsz),
                                   "\\\\n    but one is equal to ", m_str::str_from_int(v), ".");
            termination::error_stop("KXSSEN", "E-Value out of range", termination::user_err_id);
            return;
        }
    }
    bool increasing = true;
    // Strictly rising numbers cannot repeat, so the usual case needs no counting array. A failed
    // test proves nothing yet: 4, 2, 7 is out of order but distinct, and passes the count below.
    for (std::int32_t i = 2; i <= litsz && increasing; ++i) increasing = numbers(i) > numbers(i - 1);
    if (!increasing) {
        // The number reported is the one whose first occurrence comes first among the repeated
        // ones, as comparing every pair in order finds it; counting keeps this linear.
        std::vector<std::int32_t> count(static_cast<std::size_t>(bigsz) + 1, 0);
        // Every number is already known to lie in 1..bigsz, which keeps this index inside the
        // array.
        for (std::int32_t i = 1; i <= litsz; ++i) ++count[static_cast<std::size_t>(numbers(i))];
        for (std::int32_t i = 1; i <= litsz; ++i) {
            // With 3, 5, 5, 3 both values have count 2, and the 3 at i = 1 is the one reported.
            if (count[static_cast<std::size_t>(numbers(i))] < 2) continue;
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "\\\\n  At header '", hd,
                                   "' expected numbers to be distinct,but\\\\n   found two equal to ",
                                   m_str::str_from_int(numbers(i)), ".");
            termination::error_stop("KXSSEN", "E-Values not distinct", termination::user_err_id);
            return;
        }
    }
    if (qrinc6::ssmp.size() < ssmpskippos + litsz || ssmpskippos < 0) {
        termination::error_stop("KXSSEN", "E-DSSMP problem", termination::prog_err_id);
        return;
    }
    // Entry i lands at ssmpskippos + i, so with a skip of 40 the first element's position goes to
    // 41.
    for (std::int32_t i = 1; i <= litsz; ++i) qrinc6::ssmp(ssmpskippos + i) = numbers(i);
}
