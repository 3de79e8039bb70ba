// The array reader of text data files.
#include "textdata/array_reader.hpp"

#include <algorithm>

#include "platform/edit_format.hpp"
#include "platform/record_io.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "textdata/number_lists.hpp"
#include "textdata/size_checks.hpp"

namespace {

// Handed to termination::error_stop and to the call-info scope, so stops raised here and the call
// trace carry the same routine name.
const char* const me = "RDRICVTX";

// Stores the text in errmes before handing it to error_stop. Callers write `return stop(...)`, so
// if error_stop comes back they leave at once with doneok still false.
void stop(std::string& errmes, std::string text) {
    errmes = std::move(text);
    termination::error_stop(me, errmes, termination::prog_err_id);
}

// One list-directed read of `count` values from the unit, starting on a new line and going on
// over further lines until they are all read.
template <typename T>
bool read_list_run(std::int32_t unit, T* out, std::size_t stride, std::size_t count) {
    // Carries the progress of the run from line to line: st.done counts the values stored so far,
    // so a new state per line would restart the run at its first element.
    vtfmt::ListState st;
    std::string line, msg;
    // A count of 0 consumes no line. The line buffer is local, so values left over on the last
    // line are dropped and the next run starts on a fresh line.
    while (st.done < count) {
        const int ios = vtio::read_line(unit, line, msg);
        if (ios == vtio::st_eof) {
            vt_output::vt_to_out_n(
                vt_output::out_mode::terminal, 0,
                "\\\\n  End of file reached unexpectedly while reading data from a text file.");
            return false;
        }
        if (ios != vtio::st_ok || vtfmt::read_list_record(line, out, stride, count, st) != 0) {
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                                   "\\\\n  There was an error reading data from a text file.");
            return false;
        }
    }
    return true;
}

// Reads `number` values into the array picked by the flags, at 1-based position st and then every
// jump-th element. Character arrays have no branch here; rdricvtx turns strings away for "sso"
// beforehand.
bool list_run(std::int32_t unit, textdata::txarrays& a, std::int64_t st, std::int64_t number, std::int64_t jump) {
    const std::size_t at = static_cast<std::size_t>(st - 1), stride = static_cast<std::size_t>(jump),
                      n = static_cast<std::size_t>(number);
    // Checks the 0-based index of the last element before raw pointers are used. With st=2,
    // number=3 and jump=4 it is 1+2*4=9, so the array needs at least 10 elements. The flags must
    // be tested in the same order as in the reads below, or the wrong array would be measured.
    if (number > 0 && static_cast<std::size_t>(st - 1 + (number - 1) * jump) >=
                          (a.usesinglearray   ? a.singlearray.size()
                           : a.usedoublearray ? a.doublearray.size()
                                              : a.intarray.size())) {
        std::string e = "E-Array too small for the values on the file";
        termination::error_stop(me, e, termination::prog_err_id);
        return false;
    }
    if (a.usesinglearray) return read_list_run(unit, a.singlearray.data() + at, stride, n);
    if (a.usedoublearray) return read_list_run(unit, a.doublearray.data() + at, stride, n);
    return read_list_run(unit, a.intarray.data() + at, stride, n);
}

// One run of the package's number-list syntax (or strings, one per line).
bool number_run(std::int32_t unit, textdata::txarrays& a, std::int64_t nstrings, std::int64_t st, std::int64_t number,
                std::int64_t jump, std::string& errmes) {
    bool ok = false;
    if (a.usechararray)
        vtinca(unit, "vt", nstrings, st, number, jump, a.lenstringsinmemory, a.charstpos, a.lenstringstoreadorwrite,
               ok, errmes, a.chararray);
    else if (a.useintarray)
        vtini3(unit, "vt", a.intarray, st, number, jump, ok, errmes);
    else
        vtinrda(unit, "vt", a.usesinglearray, a.singlearray, a.usedoublearray, a.doublearray, st, number, jump, ok,
                errmes);
    return ok;
}

void prompt(std::int32_t rddim, const vt::array1<std::int32_t>& starts, const vt::array1<std::int32_t>& sizes,
            std::string& errmes) {
    // vtcpsz2 gets a blank buffer and reports the used length in len; only that part goes into the
    // prompt. A scalar (rddim 0) is described as having one dimension.
    std::string ranges(110, ' ');
    std::int32_t len = 0;
    vtcpsz2(std::max(rddim, 1), textdata::max_dims, starts, sizes, ranges, len, errmes);
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n", " Please input the ",
                           ranges.substr(0, static_cast<std::size_t>(len)), " entries.");
}

}  // namespace

// Treats the array as a series of n1 by n2 matrices stored column by column, and reads each one in
// runs: columns for "col", rows for "row" and "sso". A vector from a file is a single run.
void rdricvtx(std::int32_t actun, std::string_view dftopt, const vt::array1<std::int32_t>& rdsz, std::int32_t rddim,
              textdata::txarrays& arrays, bool& doneok, std::string& errmes) {
    vt_callinfo::scope ci(me);
    // Stays false on each early exit below, except for an empty array, which succeeds without
    // reading anything.
    doneok = false;
    // Dimensions beyond the end of rdsz count as size 1, so the products below can run over a
    // fixed number of dimensions.
    auto sz = [&](std::int32_t d) -> std::int64_t { return d <= rdsz.size() ? rdsz(d) : 1; };
    std::int64_t total = 1;
    for (std::int32_t d = 1; d <= std::min(rddim, textdata::max_dims); ++d) total *= sz(d);
    if (rddim >= 1 && total == 0) {
        doneok = true;
        return;
    }
    std::int64_t nstrings = 0;
    if (arrays.usechararray) {
        if (arrays.lenstringstoreadorwrite > textdata::maxstringlength) return stop(errmes, "E-MaxStringLength is too small");
        if (dftopt == "sso") return stop(errmes, "E-When reading strings, DFTOPT cannot be \"sso\"");
        // Number of strings the character storage holds, e.g. a size of 800 with length 80 gives
        // 10. The test avoids dividing by zero.
        nstrings = arrays.lenstringsinmemory > 0
                       ? static_cast<std::int64_t>(arrays.chararray.size()) / arrays.lenstringsinmemory
                       : 0;
    }
    // Terminal input of a vector skips this branch, because it needs the prompts issued in the
    // matrix loop.
    if (actun != 0 && rddim == 1) {
        std::int64_t rest = 1;
        for (std::int32_t d = 2; d <= textdata::max_dims; ++d) rest *= sz(d);
        if (rest != 1) {
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "RDSZ(2)=", m_str::str_from_int8(sz(2)));
            return stop(errmes, "E-Unexpected RDSZ(2..)");
        }
        doneok = dftopt == "sso" ? list_run(actun, arrays, 1, sz(1), 1)
                                 : number_run(actun, arrays, nstrings, 1, sz(1), 1, errmes);
        return;
    }
    const bool col = dftopt == "col";
    if (!col && dftopt != "row" && dftopt != "sso")
        return stop(errmes, "E-Bad value of data format option DFTOPT on file: " + std::string(dftopt));
    if (rddim > textdata::max_transfer_dims)
        return stop(errmes, col ? "E-Not implemented for RDDIM>10 [1]" : "E-Not implemented for RDDIM>10 [2]");

    const bool term = actun == 0;
    const std::int64_t n1 = sz(1), n2 = sz(2);
    // Stays 1 for arrays of up to two dimensions. If a higher dimension is 0 the loop below never
    // runs, so its remainders never divide by zero.
    std::int64_t nmat = 1;
    for (std::int32_t d = 3; d <= textdata::max_transfer_dims; ++d) nmat *= sz(d);
    vt::array1<std::int32_t> starts(textdata::max_dims, 1), sizes(textdata::max_dims, 1);
    std::int64_t base = 0;  // storage position before the current matrix
    for (std::int64_t m = 0; m < nmat; ++m) {
        // Indices of dimensions 3 and up, for the prompts.
        std::int64_t rest = m;
        // Splits m into subscripts, with dimension 3 varying fastest. For sizes 2 and 3 in
        // dimensions 3 and 4, m=3 gives 3%2+1=2 and then 1%3+1=2.
        for (std::int32_t d = 3; d <= textdata::max_transfer_dims; ++d) {
            starts(d) = static_cast<std::int32_t>(rest % sz(d) + 1);
            rest /= sz(d);
        }
        if (col) {
            for (std::int64_t j = 1; j <= n2; ++j) {
                if (term) {
                    starts(1) = 1;
                    sizes(1) = static_cast<std::int32_t>(n1);
                    starts(2) = static_cast<std::int32_t>(j);
                    sizes(2) = 1;
                    prompt(rddim, starts, sizes, errmes);
                }
                // A column is contiguous, hence the jump of 1. With n1=3 and base=0, column 2
                // fills positions 4 to 6.
                if (!number_run(actun, arrays, nstrings, base + (j - 1) * n1 + 1, n1, 1, errmes)) return;
            }
        } else {
            for (std::int64_t i = 1; i <= n1; ++i) {
                const std::int64_t st = base + i;
                if (term) {
                    starts(1) = static_cast<std::int32_t>(i);
                    sizes(1) = 1;
                    starts(2) = 1;
                    sizes(2) = static_cast<std::int32_t>(n2);
                    prompt(rddim, starts, sizes, errmes);
                }
                // Elements of a row lie n1 apart: with n1=3, n2=4 and base=0, row 2 fills
                // positions 2, 5, 8 and 11. "sso" applies to files only; at the terminal it takes
                // the number-list syntax.
                const bool ok = (!term && dftopt == "sso") ? list_run(actun, arrays, st, n2, n1)
                                                          : number_run(actun, arrays, nstrings, st, n2, n1, errmes);
                if (!ok) return;
            }
        }
        // Moves past the finished matrix; after a 3 by 4 one, the next starts at position 13.
        base += n1 * n2;
    }
    doneok = true;
}
