// The text data driver, the layout of written arrays, and the subset front end.
#include "textdata/rwrictx.hpp"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "datastatements/kxtricss.hpp"
#include "files/file_names.hpp"
#include "headerarray/header_lookup.hpp"
#include "platform/edit_format.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_labels.hpp"
#include "runtime/vt_lists.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "textdata/array_reader.hpp"
#include "textdata/captions.hpp"
#include "textdata/hmd_writer.hpp"
#include "textdata/value_lines.hpp"

namespace {

using textdata::max_dims;
using vt_output::vt_to_out_n;

// Helpers below stop through this name, so a failure inside layout or walk_block is reported under
// the driver's name. The subset front end passes its own name instead.
const char* const me = "RWRICTX";

// Leaves the text in errmes as well as passing it to error_stop. It returns void so that callers
// can write "return stop(...)" and leave at once if error_stop comes back.
void stop(std::string& errmes, std::string text, std::int32_t cls = termination::prog_err_id) {
    errmes = std::move(text);
    termination::error_stop(me, errmes, cls);
}

// Whether the block is one contiguous run of the array: every dimension before the last one
// with a count above 1 is taken whole.
bool contiguous(std::int32_t csdim, const vt::array1<std::int64_t>& dimarray, const vt::array1<std::int64_t>& stpos,
                const vt::array1<std::int64_t>& counts) {
    // The highest dimension with more than one element. It stays 0 for a single element, in which
    // case neither test below fails and the block counts as one run.
    std::int32_t last = 0;
    for (std::int32_t d = 1; d <= max_dims; ++d)
        if (counts(d) > 1) last = d;
    // A dimension beyond csdim has no extent in the array, so a count above 1 there cannot be one
    // run.
    if (last > std::max(csdim, 0)) return false;
    // The last spread dimension may itself be partial. In a 4x5 array, starts (1,3) with counts
    // (4,2) give positions 9 to 16 and pass; starts (1,3) with counts (2,2) fail, because two
    // elements are skipped between the columns.
    for (std::int32_t d = 1; d < last; ++d)
        if (stpos(d) != 1 || counts(d) != dimarray(d)) return false;
    return true;
}

// Counts whole strings, not characters, for character data. A string length below 1 gives 0, which
// also avoids a division by zero. The driver compares this with the product of the declared sizes.
std::int64_t element_count(const textdata::txarrays& a) {
    if (a.usesinglearray) return static_cast<std::int64_t>(a.singlearray.size());
    if (a.usedoublearray) return static_cast<std::int64_t>(a.doublearray.size());
    if (a.useintarray) return static_cast<std::int64_t>(a.intarray.size());
    return a.lenstringsinmemory > 0 ? static_cast<std::int64_t>(a.chararray.size()) / a.lenstringsinmemory : 0;
}

// The same kind of view over elements [from, from + n) of a.
textdata::txarrays window(const textdata::txarrays& a, std::int64_t from, std::int64_t n) {
    // The copy carries the kind flags and string lengths along; only the view of the kind in use
    // is then narrowed. Elements written through the window therefore land in the storage that a
    // views.
    textdata::txarrays w = a;
    const std::size_t f = static_cast<std::size_t>(from), c = static_cast<std::size_t>(n);
    if (a.usesinglearray) w.singlearray = a.singlearray.subspan(f, c);
    if (a.usedoublearray) w.doublearray = a.doublearray.subspan(f, c);
    if (a.useintarray) w.intarray = a.intarray.subspan(f, c);
    if (a.usechararray) {
        // Character storage is addressed by character, so both offset and length are scaled: with
        // strings of 12, from = 2 and n = 3 cover characters 24 to 59.
        const std::size_t l = static_cast<std::size_t>(a.lenstringsinmemory);
        w.chararray = a.chararray.subspan(f * l, c * l);
    }
    return w;
}

// Walks the block in column-major order (first dimension fastest) and calls visit(k, position)
// with k = 0, 1, ... and the 1-based position in the array, computed incrementally and, while
// checkwithvtarrpos is set, checked against the position recomputed from the indices.
template <typename Visit>
void walk_block(std::int32_t csdim, bool doall, const vt::array1<std::int64_t>& dimarray,
                const vt::array1<std::int64_t>& stpos, const vt::array1<std::int64_t>& counts,
                const vt::array1<std::int64_t>& mult, const char* errtext, std::string& errmes, Visit visit) {
    // An empty block must leave before the loops below, because the inner loop's carry logic
    // assumes at least one index in each dimension.
    for (std::int32_t d = 1; d <= max_dims; ++d)
        if (counts(d) < 1) return;
    constexpr std::int32_t nd = textdata::max_transfer_dims;
    // Current index in each dimension. Those above nd are not stepped and keep their start, which
    // is why the driver refuses csdim above 10 when it needs this walk.
    vt::array1<std::int64_t> apos(max_dims, 1);
    for (std::int32_t d = 1; d <= max_dims; ++d) apos(d) = stpos(d);
    vt::array1<std::int64_t> base(max_dims + 1, 0);
    // Bases are built from the highest dimension down, ending with base(2), the offset that all
    // dimensions from 2 up add to the first index. In a 4x5 array at column 3 that offset is 8, so
    // row 2 is position 10.
    for (std::int32_t d = nd; d >= 2; --d) vtcbpbase(d, csdim, apos, mult, base, errmes);
    std::int64_t running = 0, k = 0;
    for (;;) {
        for (std::int64_t i = stpos(1); i < stpos(1) + counts(1); ++i) {
            apos(1) = i;
            // When the whole array is taken, the walk order is the storage order and a plain count
            // gives the position. Otherwise the first index is added to the offset of the current
            // column.
            const std::int64_t p = doall ? ++running : i + base(2);
            if (vtbas1_variables::checkwithvtarrpos) {
                std::int64_t check = 0;
                vtarrposi8(std::max(csdim, 1), max_dims, apos, dimarray, check, errmes);
                if (check != p) {
                    vt_to_out_n(vt_output::out_mode::terminal, 0, "APOS(1,2)=", m_str::str_from_int8(apos(1)),
                                " ", m_str::str_from_int8(apos(2)));
                    for (std::int32_t d = 3; d <= 7; d += 2)
                        if (csdim >= d)
                            vt_to_out_n(vt_output::out_mode::terminal, 0,
                                        "APOS(" + std::to_string(d) + "," + std::to_string(d + 1) + ")=",
                                        m_str::str_from_int8(apos(d)), " ",
                                        m_str::str_from_int8(apos(d + 1)));
                    vt_to_out_n(vt_output::out_mode::terminal, 0, "ArrPos,X=", m_str::str_from_int8(p), " ",
                                m_str::str_from_int8(check));
                    return stop(errmes, errtext);
                }
            }
            // k counts visits from 0 and so indexes the dense work vector, while p counts from 1;
            // the visitors subtract 1 from p before using it as an index.
            visit(k++, p);
        }
        // Next combination of dimensions 2..10, highest outermost.
        std::int32_t d = 2;
        // Works like an odometer: a dimension at its last index goes back to its start and carries
        // into the next one, and the first that can still advance ends the search. With starts 1
        // and counts (2,2,3), the pair (2,1) of dimensions 2 and 3 is followed by (1,2).
        for (; d <= nd; ++d) {
            if (apos(d) < stpos(d) + counts(d) - 1) {
                ++apos(d);
                break;
            }
            apos(d) = stpos(d);
        }
        // The carry ran past the last dimension, so all combinations have been visited.
        if (d > nd) return;
        // Dimensions above e = d did not change, so their bases still hold. Recomputing from d
        // down to 2 refreshes base(2) last, ready for the inner loop.
        for (std::int32_t e = d; e >= 2; --e) vtcbpbase(e, csdim, apos, mult, base, errmes);
    }
}

// The driver's state that the layout of a write uses.
struct layout_state {
    // mcprow limits the characters of one spreadsheet row; a value below 1 means no limit, and a
    // row then stays on one line.
    std::int32_t actun = 0, csdim = 0, mcprow = 0;
    // ssel is a spreadsheet with element labels and ssnel one without. They exclude each other,
    // and both are false for the row and column forms.
    bool fixdim = false, usesei = false, ssel = false, ssnel = false, addlab = false;
    std::string dftopt, datsep, setsep, csname;
    std::int32_t rqdim = 1;
    // These pointers borrow the driver's locals and arguments. They must be set before layout is
    // called, since it dereferences them without a test, and they must stay valid until it
    // returns.
    const vt::array1<std::int32_t>* rqsz = nullptr;
    const vt::array1<std::int32_t>* rqmap = nullptr;
    const vt::array1<std::int32_t>* orsz = nullptr;
    std::int64_t ntot = 0;
    const vt::array1<std::int64_t>* stposarray = nullptr;
    const vt::array1<std::int32_t>* setnoarray = nullptr;
    const vt::array1<std::int64_t>* eltnoarray = nullptr;
    const textdata::txsets* sets = nullptr;
};

// The reference points into a growing vector, so a later call that adds a descriptor can
// invalidate it. Use it within the expression that asks for it, as append_cell does, and do not
// keep it.
const vtfmt::EditDescriptor& desc(std::string_view text) {
    // Few descriptors are used; each is parsed once.
    static std::vector<std::pair<std::string, vtfmt::EditDescriptor>> cache;
    for (const auto& [t, d] : cache)
        if (t == text) return d;
    vtfmt::EditDescriptor d;
    vtfmt::parse_descriptor(text, d);
    cache.emplace_back(std::string(text), d);
    return cache.back().second;
}

// One spreadsheet value cell, left-adjusted and trimmed.
void append_cell(std::string& line, const textdata::txarrays& src, std::int64_t at, bool labelled) {
    // Here the index at counts from 0, whereas the position function in layout counts from 1, so
    // the caller subtracts 1.
    std::string f;
    const std::size_t i = static_cast<std::size_t>(at);
    if (src.usesinglearray) {
        vtfmt::append_real(f, src.singlearray[i], desc("1PG15.8E2"));
    } else if (src.usedoublearray) {
        if (labelled) {
            vtfmt::append_real(f, src.doublearray[i], desc("1PG15.7E2"));
            // A value whose exponent needs three digits takes one column more rather than asterisks.
            if (f.find('*') != std::string::npos) {
                f.clear();
                vtfmt::append_real(f, src.doublearray[i], desc("1PG16.7E3"));
            }
        } else {
            // Sheets without labels get 15 digits after the point, against 7 in the labelled form,
            // so the two forms differ in precision as well as in headings.
            vtfmt::append_real(f, src.doublearray[i], desc("1PE23.15E3"));
        }
    } else {
        f = std::to_string(src.intarray[i]);
    }
    // Trimming drops the padding of the fixed-width field; cells are kept apart only by the
    // separator that the caller adds.
    line += vt::trim(f);
}

// Writes a dense block that holds just the elements to show, in column-major order, whether src is
// a window on the caller's array or the gathered work vector. The block is treated as a series of
// r1 by r2 matrices over dimensions 3 and up, and each matrix is written as columns, rows or
// spreadsheet lines.
void layout(const layout_state& s, const textdata::txarrays& src, std::string& errmes) {
    const auto& rqsz = *s.rqsz;
    const auto& rqmap = *s.rqmap;
    const auto& orsz = *s.orsz;
    const auto& sets = *s.sets;
    const bool strings = src.usechararray;
    const std::int32_t rqdim = s.rqdim;
    // A one-dimensional block is handled as a matrix with a single column, so the loops below need
    // no separate case for it.
    const std::int64_t r1 = rqsz(1), r2 = rqdim >= 2 ? rqsz(2) : 1;

    // Step 1: opening comments.
    std::int64_t nmat = 1;
    // The number of matrices is the product of the sizes from dimension 3 on: a 2x3x4x5 block
    // gives 20 matrices of size 2x3. With one or two dimensions it stays 1.
    for (std::int32_t k = 3; k <= std::min(rqdim, max_dims); ++k) nmat *= rqsz(k);
    if (rqdim >= 3 && !s.ssnel) {
        const std::string c = "! (This array is shown as " + std::to_string(nmat) + " matrices - each of size " +
                              std::to_string(r1) + "x" + std::to_string(r2) + ".)";
        vt_to_out_n(vt_output::out_mode::file_if_unit, s.actun, vt::trim_right(c), strings ? "" : "\\\\n");
    }
    // ntot is 0 as soon as one count is zero or negative. Leaving here means that the code below
    // can rely on at least one element in src.
    if (s.ntot == 0) {
        vt_to_out_n(vt_output::out_mode::file_if_unit, s.actun, " ! (Is no data to show.)", "\\\\n");
        return;
    }

    // Step 2: fixed labels.
    std::array<std::int32_t, 16> orst{}, stn{};
    std::array<std::int64_t, 16> eln{};
    textdata::dim_elements meln{};
    orst[0] = 1;
    for (std::int32_t d = 1; d <= max_dims; ++d) {
        const std::size_t u = static_cast<std::size_t>(d);
        std::int32_t v = 0;
        vti8toi4((*s.stposarray)(d), v, errmes);
        orst[u] = v;
        // Without set information the set number is just 1 for a real dimension and 0 beyond
        // csdim, and the start position stands in for the element number.
        stn[u] = s.usesei ? (*s.setnoarray)(d) : (d <= s.csdim ? 1 : 0);
        eln[u] = s.usesei ? (*s.eltnoarray)(d) : (*s.stposarray)(d);
    }
    // meln holds the fixed index of a dimension, or 0 for one that runs over its range. Without
    // sets, starts (1,3) with sizes (4,1) give 0 for the first dimension and 3 for the second.
    for (std::int32_t d = 1; d <= max_dims; ++d) {
        const std::size_t u = static_cast<std::size_t>(d);
        if (d > s.csdim) meln[u] = 0;
        else if (s.usesei) {
            // An element number of 1 or more fixes the dimension at that element, so its size must
            // be 1. A lower number means the full range of the set, which has to start at position
            // 1 for the labels to match the values.
            if (eln[u] >= 1) {
                if (orsz(d) != 1) return stop(errmes, "E-Expect ORSZ=1");
                meln[u] = eln[u];
            } else {
                if (orst[u] != 1) return stop(errmes, "E-Expect ORST=1");
                meln[u] = 0;
            }
        } else {
            meln[u] = orsz(d) == 1 ? orst[u] : 0;
        }
    }
    vt::array1<std::int64_t> argpos(max_dims, 1);
    // Running dimensions begin at 0 here and get their index from shown as the loops proceed;
    // dimensions beyond csdim stay at 1.
    for (std::int32_t d = 1; d <= max_dims; ++d)
        argpos(d) = d <= s.csdim ? std::max<std::int64_t>(meln[static_cast<std::size_t>(d)], 0) : 1;
    // Clamping keeps the map values inside the 16-entry tables. With one shown dimension m2 is 0,
    // and the set number found there is the initial 0.
    const std::size_t m1 = static_cast<std::size_t>(std::clamp(rqmap(1), 0, 15));
    const std::size_t m2 = static_cast<std::size_t>(std::clamp(rqdim >= 2 ? rqmap(2) : 0, 0, 15));
    // Records that shown dimension k is now at index idx of the block. The label index counts from
    // the start position: with start 3, idx 2 becomes 4. It must run before the call that writes
    // the labels, because meln and argpos are passed along as they stand.
    auto shown = [&](std::int32_t k, std::int64_t idx) {
        const std::int32_t d = rqmap(k);
        if (d < 1 || d > max_dims) return;
        meln[static_cast<std::size_t>(d)] = orst[static_cast<std::size_t>(d)] + idx - 1;
        argpos(d) = idx;
    };

    // Step 3: the form.
    enum class form { column, row, sheet } f;
    // A one-dimensional array asked for by rows is still written as a column unless fixdim holds
    // the dimensions as given.
    if (s.dftopt == "col") f = form::column;
    else if (s.dftopt == "row") f = (rqdim == 1 && !s.fixdim) ? form::column : form::row;
    else if (s.dftopt == "sse" || s.dftopt == "sso") f = form::sheet;
    else return stop(errmes, "E-Bad value of data format option DFTOPT");
    if (rqdim > textdata::max_transfer_dims) return stop(errmes, "E-Not implemented for RQDIM>10 [2]");

    // Step 4: spreadsheet settings.
    bool c1rlab = false;
    std::int64_t mxprow = r2, nblk = 1;
    if (f == form::sheet) {
        // A first column for row labels is left out only when there is a single row in one
        // dimension and its set is not known.
        const bool caseb = rqdim >= 2 || r1 >= 2 || sets.known(stn[m1]);
        if (!caseb) {
            mxprow = s.mcprow >= 1 ? (s.mcprow - 1) / 16 : r2;
        } else {
            c1rlab = true;
            // Values per line, at 16 characters a cell, with 52 set aside when labels are written.
            // With mcprow 132 and labels, (132 - 52) / 16 gives 5 values; without labels, 131 / 16
            // gives 8.
            mxprow = s.mcprow < 1 ? r2 : (s.ssel ? (s.mcprow - 52) / 16 : (s.mcprow - 1) / 16);
        }
        // A very small mcprow would give zero or less, and the next line divides by this number.
        mxprow = std::max<std::int64_t>(mxprow, 1);
        // Rounds up: 12 columns at 5 a line need (12 + 4) / 5 = 3 lines, holding 5, 5 and 2
        // values.
        nblk = (r2 + mxprow - 1) / mxprow;
    }

    const std::span<const float> fs(src.singlearray.data(), src.singlearray.size());
    const std::span<const double> ds(src.doublearray.data(), src.doublearray.size());
    const std::span<const std::int32_t> is(src.intarray.data(), src.intarray.size());
    const std::span<const char> cs(src.chararray.data(), src.chararray.size());
    // Position from 1 in the dense block, for m from 0 and i and j from 1. With 4x5 matrices, m =
    // 1, i = 2, j = 3 gives 20 + 8 + 2 = 30.
    auto pos = [&](std::int64_t m, std::int64_t i, std::int64_t j) { return m * r1 * r2 + (j - 1) * r1 + i; };
    const char sep = s.datsep.empty() ? ' ' : s.datsep[0];
    // txsmhd receives this buffer and its length when the heading of a matrix is made, and the
    // spreadsheet header line reuses the text as its first cell.
    std::string csexp(128, ' ');
    std::int32_t lcsexp = 0;

    for (std::int64_t m = 0; m < nmat; ++m) {
        std::int64_t rest = m;
        // Splits the matrix number into indices of dimensions 3 and up, the third running fastest,
        // to agree with the storage order used by pos. With sizes 3 and 4, m = 7 gives index 2 in
        // dimension 3 and index 3 in dimension 4.
        for (std::int32_t k = 3; k <= rqdim; ++k) {
            shown(k, rest % rqsz(k) + 1);
            rest /= rqsz(k);
        }
        if (f == form::column) {
            if (rqdim >= 2)
                txsmhd(true, s.actun, s.csdim, s.usesei, s.csname, s.setsep, stn, meln, rqmap, rqsz, sets, csexp,
                       lcsexp, errmes);
            for (std::int64_t j = 1; j <= r2; ++j) {
                if (rqdim >= 2) shown(2, j);
                if (!strings) {
                    // Elements of one column lie next to each other, hence r1 values at stride 1
                    // from the column's first position.
                    vtoardie(vt_output::out_mode::file_if_unit, s.actun, src.usesinglearray, fs,
                             src.usedoublearray, ds, src.useintarray, is, pos(m, 1, j), r1, 1, s.addlab,
                             s.usesei, j == 1, '2', rqdim < 2 ? ' ' : '1', stn[m2], meln[m2], stn[m1], sets,
                             errmes);
                } else {
                    vt_to_out_n(vt_output::out_mode::file_if_unit, s.actun, "! The entries in column ",
                                std::to_string(j), " of this matrix");
                    for (std::int64_t i = 1; i <= r1; ++i) {
                        shown(1, i);
                        wronestring(s.actun, pos(m, i, j), cs, 1, src.lenstringsinmemory, src.lenstringstoreadorwrite,
                                    s.csdim, argpos, *s.setnoarray, sets, errmes);
                    }
                }
            }
            if (!strings) vt_to_out_n(vt_output::out_mode::file_if_unit, s.actun, " ");
            continue;
        }
        // Row form and spreadsheet lines.
        bool called = false;
        if (rqdim >= 2 && !s.ssnel) {
            // A two-dimensional labelled sheet passes false here, unlike the other shapes and the
            // row form. The call is still made, since the header line below takes its first cell
            // from csexp.
            txsmhd(!(rqdim == 2 && s.ssel), s.actun, s.csdim, s.usesei, s.csname, s.setsep, stn, meln, rqmap, rqsz,
                   sets, csexp, lcsexp, errmes);
            called = true;
        }
        // The header line needs element names for the columns, so it is written only for a
        // labelled sheet whose column set is known.
        if (f == form::sheet && s.ssel && sets.known(stn[m2])) {
            for (std::int64_t b = 1; b <= nblk; ++b) {
                std::string line;
                bool firstcell = true;
                auto cell = [&](std::string_view c) {
                    if (!firstcell) line += sep;
                    line += c;
                    firstcell = false;
                };
                if (c1rlab) {
                    // For a one-dimensional sheet no matrix heading was made and csexp is still
                    // blank, so a fixed text fills the cell.
                    std::string e = called ? csexp.substr(0, static_cast<std::size_t>(lcsexp)) : "Unknown_Name";
                    // A long expression keeps 47 characters and gets a three-character ending,
                    // which makes exactly 50.
                    if (e.size() > 50) e = e.substr(0, 47) + ".. ";
                    cell(e);
                }
                // Block b covers the same columns here as in the value lines further down, so
                // names and values stay aligned. With 5 a line and 12 columns, the third block
                // runs from 11 to 12.
                for (std::int64_t j = (b - 1) * mxprow + 1; j <= std::min(b * mxprow, r2); ++j)
                    cell(vt::trim(sets.element(stn[m2], j)));
                vt_to_out_n(vt_output::out_mode::file, s.actun, line);
            }
        }
        for (std::int64_t i = 1; i <= r1; ++i) {
            shown(1, i);
            if (f == form::row) {
                if (!strings) {
                    // Neighbours in a row are a full column apart in storage, hence r2 values at
                    // stride r1 from the row's first position.
                    vtoardie(vt_output::out_mode::file_if_unit, s.actun, src.usesinglearray, fs,
                             src.usedoublearray, ds, src.useintarray, is, pos(m, i, 1), r2, r1, s.addlab,
                             s.usesei, i == 1, '1', rqdim < 2 ? ' ' : '2', stn[m1], meln[m1], stn[m2], sets,
                             errmes);
                } else {
                    vt_to_out_n(vt_output::out_mode::file_if_unit, s.actun, "! The entries in row ",
                                std::to_string(i), " of this matrix");
                    for (std::int64_t j = 1; j <= r2; ++j) {
                        if (rqdim >= 2) shown(2, j);
                        wronestring(s.actun, pos(m, i, j), cs, 1, src.lenstringsinmemory, src.lenstringstoreadorwrite,
                                    s.csdim, argpos, *s.setnoarray, sets, errmes);
                    }
                }
                continue;
            }
            for (std::int64_t b = 1; b <= nblk; ++b) {
                std::string line;
                bool firstcell = true;
                if (c1rlab && s.ssel) {
                    // Only the first line of a split row carries the label. It is the element name
                    // cut to 40 characters, or "#" and the row number when the set is not known.
                    if (b == 1) {
                        const std::string name(vt::trim(sets.element(stn[m1], i)));
                        line = sets.known(stn[m1]) ? name.substr(0, std::min<std::size_t>(name.size(), 40))
                                                   : "#" + std::to_string(i);
                    }
                    // Set on continuation lines too, so they open with a separator and an empty
                    // label cell, and their values stay under the right names.
                    firstcell = false;
                }
                if (!strings)
                    for (std::int64_t j = (b - 1) * mxprow + 1; j <= std::min(b * mxprow, r2); ++j) {
                        if (!firstcell) line += sep;
                        append_cell(line, src, pos(m, i, j) - 1, c1rlab && s.ssel);
                        firstcell = false;
                    }
                vt_to_out_n(vt_output::out_mode::file, s.actun, line);
            }
        }
        if (!strings) vt_to_out_n(vt_output::out_mode::file_if_unit, s.actun, " ");
    }
}

}  // namespace

// Reads or writes one block of an array as text data. After the argument checks, txphmd2 handles
// the how-much-data line and yields the shape to transfer. The block is then checked against the
// array, and values move through a window on the caller's storage or through a work vector that
// walk_block scatters or gathers. A read can replace dftopt and, when sizes were unknown,
// hmtoreadorwritearray. Bad calls end in an error stop, whereas a block too large for the array
// returns with doneok false, so callers must test it.
void rwrictx(char acttp, std::int32_t actun, bool knosz, bool fixdim, std::int32_t csdim, bool readwritedirectly,
             const vt::array1<std::int64_t>& dimarray, const vt::array1<std::int64_t>& stposarray,
             textdata::txarrays& arrays, vt::array1<std::int64_t>& hmtoreadorwritearray, std::string& dftopt,
             std::string_view datsep, bool solnfl, std::int32_t mcprow, bool neltx, bool usesei,
             std::string_view csname, const vt::array1<std::int32_t>& setnoarray,
             const vt::array1<std::int64_t>& eltnoarray, const textdata::txsets& sets, bool report, bool& doneok,
             bool wrhdln, std::string_view wrhead, std::string_view wrlnm, std::string& errmes) {
    vt_callinfo::scope ci(me);
    // Step 1: the arguments.
    const std::int32_t nhere = arrays.kinds_in_use();
    if (nhere != 1) {
        vt_to_out_n(vt_output::out_mode::terminal, 0, "NHERE=", m_str::str_from_int(nhere));
        return stop(errmes, "E-Problem with logicals");
    }
    doneok = true;
    // Single and double precision share the letter r; the difference matters only for the storage
    // and the formats.
    const char thisdatatype = arrays.useintarray ? 'i' : arrays.usechararray ? 'c' : 'r';
    if (actun >= 1) {
        bool attached = false;
        vtflatun(actun, true, "internal", attached, errmes);
    }
    // Loops below run over all dimensions up to max_dims, not just csdim, so each of these arrays
    // must be full length even for a small array.
    if (dimarray.size() < max_dims || stposarray.size() < max_dims || hmtoreadorwritearray.size() < max_dims ||
        setnoarray.size() < max_dims || eltnoarray.size() < max_dims)
        return stop(errmes, "E-Dimension arrays need 15 entries");
    if (csdim < 0 || csdim > max_dims) return stop(errmes, "E-Unexpected CSDIM");
    vt::array1<std::int64_t> mult(max_dims, 1);
    vtcmultarr(csdim, dimarray, mult, errmes);
    bool doall = true;
    for (std::int32_t d = 1; d <= csdim; ++d)
        doall = doall && hmtoreadorwritearray(d) == dimarray(d) && stposarray(d) == 1;
    // Trailing blanks are dropped so that a blank-padded option still matches the three-letter
    // names.
    const std::string opt(vt::trim_right(dftopt));
    bool ssel = false, ssnel = false;
    if (acttp == 'w') {
        if (opt != "row" && opt != "col" && opt != "sse" && opt != "sso") {
            vt_to_out_n(vt_output::out_mode::terminal, 0, "DFTOPT=\"", opt, "\"");
            vt_to_out_n(vt_output::out_mode::terminal, 0,
                        " Allowed values of DFTOPT are row, col, sse or sso");
            return stop(errmes, "E - bad call to RWRICTX");
        }
        // Spreadsheet lines go out in file mode only, so a unit below 1, which stands for the
        // terminal, is refused.
        if ((opt == "sse" || opt == "sso") && actun < 1) {
            vt_to_out_n(vt_output::out_mode::terminal, 0, "DFTOPT=\"", opt, "\"");
            vt_to_out_n(vt_output::out_mode::terminal, 0, " Terminal writes (unit ",
                        m_str::str_from_int(actun), ") are not allowed for DFTOPT=\"", opt, "\"");
            return stop(errmes, "E - bad call to RWRICTX");
        }
        ssel = opt == "sse" && usesei;
        // Without set information there are no names to show, and sse is then laid out in the same
        // way as sso.
        ssnel = opt == "sso" || (opt == "sse" && !usesei);
        if (arrays.usechararray && (opt == "sse" || opt == "sso"))
            return stop(errmes, "E-Strings cannot be written as a spreadsheet", termination::user_err_id);
    } else if (acttp != 'r') {
        return stop(errmes, "E-Unexpected ACTTP");
    }
    // Strings move at one stride in memory and on the file.
    if (arrays.usechararray &&
        (arrays.lenstringsinmemory != arrays.lenstringstoreadorwrite || arrays.charstpos != 1 ||
         arrays.lenstringsinmemory < 1))
        return stop(errmes, "E-Expect LenStringsInMemory=LenStringsToReadOrWrite and CharStPos=1");
    // The declared sizes must lie within the array given.
    {
        // Together with the fit check in step 4, this keeps computed positions inside the storage
        // given. With csdim 0 the product is 1, so a scalar still needs one element.
        std::int64_t declared = 1;
        for (std::int32_t d = 1; d <= csdim; ++d) declared *= std::max<std::int64_t>(dimarray(d), 0);
        if (declared > element_count(arrays)) return stop(errmes, "E-Array smaller than its declared sizes");
    }
    const bool knowsz = acttp == 'r' ? knosz : true;
    // In a comma-separated spreadsheet, a comma inside a set expression would look like a cell
    // break, so its parts are joined by a colon there.
    const std::string setsep = (acttp == 'w' && (opt == "sse" || opt == "sso") && datsep == ",") ? ":" : ",";
    vt::array1<std::int32_t> orsz(max_dims, 1);
    // When a read does not know its sizes, orsz stays at 1 and the real sizes come from the file
    // in step 2.
    if (knowsz)
        for (std::int32_t d = 1; d <= max_dims; ++d) vti8toi4(hmtoreadorwritearray(d), orsz(d), errmes);
    if (!readwritedirectly)
        for (std::int32_t d = 1; d <= max_dims; ++d)
            if (stposarray(d) < 1) {
                vt_to_out_n(vt_output::out_mode::terminal, 0, "StposArray(", std::to_string(d),
                            ")=", m_str::str_from_int8(stposarray(d)));
                return stop(errmes, "E-Start pos error");
            }
    bool wras = false;
    std::int32_t lengthstringsonfile = 0;
    if (acttp == 'w') {
        for (std::int32_t d = 1; d <= csdim; ++d) wras = wras || orsz(d) == 1;
        lengthstringsonfile = arrays.lenstringstoreadorwrite;
    }
    const bool addlab = !neltx && csdim != 0;
    (void)sets.starts_i4(errmes);
    (void)sets.mmel_i4(errmes);
    if (acttp == 'w' && usesei) {
        vt::array1<std::int64_t> eln(max_dims, 0);
        // Negative element numbers become 0 for the heading, in line with layout, where a number
        // below 1 means the full range of the set.
        for (std::int32_t d = 1; d <= max_dims; ++d) eln(d) = std::max<std::int64_t>(eltnoarray(d), 0);
        std::string text(128, ' ');
        std::int32_t len = 0;
        vtses3i8(csdim, ",", max_dims, setnoarray, eln, sets.mmnst, sets.names(), sets.states(), sets.starts(),
                 sets.mmel, sets.elements(), text, len, errmes);
        vt_to_out_n(vt_output::out_mode::file_if_unit, actun, "\\\\n! Coefficient ", vt::trim_right(csname),
                    text.substr(0, static_cast<std::size_t>(len)));
    }

    // Step 2: the how-much-data line.
    bool isrd = false, iswr = false, isterm = false, perfm = false;
    // The shape as shown on the file. rqmap leads back to the array: rqmap(2) = 3 means that the
    // second shown dimension is dimension 3 of the array, and layout takes its labels from there.
    vt::array1<std::int32_t> rqsz(max_dims, 1), rqmap(max_dims, 0);
    std::int32_t rqdim = 1;
    // A blank option is passed on as row. For a read, the value that comes back replaces the
    // caller's dftopt, and rdricvtx uses it further down.
    std::string order = opt.empty() ? "row" : opt;
    txphmd2(acttp, actun < 1 ? 0 : actun, thisdatatype, knowsz, fixdim, order, datsep, solnfl, wras, orsz, isrd, iswr,
            isterm, rqsz, rqdim, rqmap, lengthstringsonfile, usesei, perfm, doneok, wrhdln, wrhead, wrlnm, errmes);
    if (isrd) dftopt = order;
    if (!doneok) return;

    // Step 3: what a read found.
    bool direct = readwritedirectly;
    if (isrd) {
        if (knowsz) {
            // With known sizes the header step may also allow a direct read through perfm, even
            // when the caller did not ask for one.
            direct = readwritedirectly || perfm;
        } else {
            // The caller learns the sizes found on the file through this array, and the fit check
            // and the element count below are based on them.
            for (std::int32_t d = 1; d <= max_dims; ++d) hmtoreadorwritearray(d) = rqsz(d);
        }
        if (isterm) txortr(rqdim, dftopt, errmes);
    }
    // A block that is not one run of the array always goes through the work vector.
    direct = direct && contiguous(csdim, dimarray, stposarray, hmtoreadorwritearray);

    // Step 4: the block must fit the array. Sizes come from the file: each is checked against
    // its dimension before they are multiplied, so the product cannot overflow.
    bool empty = false;
    // One zero or negative count empties the whole block. The fit check then passes whatever the
    // starts are, and ntot becomes 0.
    for (std::int32_t d = 1; d <= max_dims; ++d) empty = empty || hmtoreadorwritearray(d) <= 0;
    for (std::int32_t d = 1; d <= max_dims; ++d) {
        // Last index used: start 3 with count 4 ends at 6, which fails for a declared size of 5.
        // Dimensions beyond csdim count as size 1.
        const std::int64_t endpos = hmtoreadorwritearray(d) + stposarray(d) - 1;
        const std::int64_t declared = d <= csdim ? dimarray(d) : 1;
        if (!empty && (endpos > declared || stposarray(d) < 1)) {
            vt_to_out_n(vt_output::out_mode::terminal, 0, "I=", std::to_string(d));
            vt_to_out_n(vt_output::out_mode::terminal, 0, "EndPosArray(i)=", m_str::str_from_int8(endpos),
                        ", DimArray(i)=", m_str::str_from_int8(declared));
            vt_to_out_n(
                vt_output::out_mode::terminal, 0,
                "\\\\n %% The array in subroutine 'RWRICTX' is not large \\\\n  enough to complete this "
                "read/write.");
            vt_to_out_n(vt_output::out_mode::terminal, 0,
                        "\\\\n For this to succeed, at least one of its dimensions would need to be increased.");
            vt_to_out_n(vt_output::out_mode::terminal, 0,
                        "    [Is the amount of data on the file as expected?]");
            doneok = false;
            return;
        }
    }
    std::int64_t ntot = empty ? 0 : 1;
    for (std::int32_t d = 1; d <= max_dims && !empty; ++d) ntot *= hmtoreadorwritearray(d);

    // The source or target of the values: a window on the caller's array, or the work vector.
    textdata::txarrays work;
    // These vectors own the storage that the views in work refer to, so they must live until the
    // transfer and the layout are finished.
    std::vector<float> ws;
    std::vector<double> wd;
    std::vector<std::int32_t> wi;
    std::vector<char> wc;
    if (direct) {
        std::int64_t base = 0;
        // For an empty block the base stays 0 and the start positions, which were not checked in
        // that case, are not used to form an address.
        if (ntot > 0) {
            std::int64_t p = 1;
            vtarrposi8(std::max(csdim, 1), max_dims, stposarray, dimarray, p, errmes);
            base = p - 1;
        }
        work = window(arrays, base, ntot);
    } else {
        try {
            work.usesinglearray = arrays.usesinglearray;
            work.usedoublearray = arrays.usedoublearray;
            work.useintarray = arrays.useintarray;
            work.usechararray = arrays.usechararray;
            work.lenstringsinmemory = arrays.lenstringstoreadorwrite;
            work.lenstringstoreadorwrite = arrays.lenstringstoreadorwrite;
            work.charstpos = 1;
            const std::size_t n = static_cast<std::size_t>(ntot);
            // The view is taken after the resize, because resizing can move the storage and leave
            // an earlier view dangling.
            if (arrays.usesinglearray) ws.resize(n), work.singlearray = ws;
            if (arrays.usedoublearray) wd.resize(n), work.doublearray = wd;
            if (arrays.useintarray) wi.resize(n), work.intarray = wi;
            if (arrays.usechararray) wc.resize(n * static_cast<std::size_t>(arrays.lenstringstoreadorwrite), ' '),
                work.chararray = wc;
        } catch (const std::bad_alloc&) {
            errmes = "E-Insufficient memory";
            return termination::error_stop(me, errmes, termination::alloc_err_id, 5014);
        }
        // walk_block steps through ten dimensions at most. The limit applies only on this path, as
        // a direct transfer does not use the walk.
        if (csdim > textdata::max_transfer_dims)
            return stop(errmes, iswr ? "E-Not implemented for CSDIM>10 [1]" : "E-Not implemented for CSDIM>10");
    }
    const std::size_t lsw = static_cast<std::size_t>(std::max(arrays.lenstringstoreadorwrite, 0));

    if (isrd) {
        // Steps 5 and 8: read, straight into the caller's block or into the work vector.
        rdricvtx(actun < 1 ? 0 : actun, dftopt, rqsz, rqdim, work, doneok, errmes);
        // Leaving here skips the scatter, so when the work vector is in use a failed read leaves
        // the caller's values as they were.
        if (!doneok) return;
        if (!direct)
            walk_block(csdim, doall, dimarray, stposarray, hmtoreadorwritearray, mult, "E-ArrPos/X error [2]", errmes,
                       [&](std::int64_t k, std::int64_t p) {
                           const std::size_t a = static_cast<std::size_t>(p - 1), w = static_cast<std::size_t>(k);
                           if (arrays.usesinglearray) arrays.singlearray[a] = ws[w];
                           else if (arrays.usedoublearray) arrays.doublearray[a] = wd[w];
                           else if (arrays.useintarray) arrays.intarray[a] = wi[w];
                           else std::copy_n(wc.data() + w * lsw, lsw, arrays.chararray.data() + a * lsw);
                       });
    } else {
        // Steps 7 and 9: gather when needed, then lay the values out.
        if (!direct)
            walk_block(csdim, doall, dimarray, stposarray, hmtoreadorwritearray, mult, "E-ArrPos/X error [1]", errmes,
                       [&](std::int64_t k, std::int64_t p) {
                           const std::size_t a = static_cast<std::size_t>(p - 1), w = static_cast<std::size_t>(k);
                           if (arrays.usesinglearray) ws[w] = arrays.singlearray[a];
                           else if (arrays.usedoublearray) wd[w] = arrays.doublearray[a];
                           else if (arrays.useintarray) wi[w] = arrays.intarray[a];
                           else std::copy_n(arrays.chararray.data() + a * lsw, lsw, wc.data() + w * lsw);
                       });
        layout_state s;
        s.actun = actun < 1 ? 0 : actun;
        s.csdim = csdim;
        s.mcprow = mcprow;
        s.fixdim = fixdim;
        s.usesei = usesei;
        s.ssel = ssel;
        s.ssnel = ssnel;
        s.addlab = addlab;
        s.dftopt = opt;
        s.datsep = std::string(datsep);
        s.setsep = setsep;
        s.csname = std::string(csname);
        s.rqdim = rqdim;
        // The addresses are those of locals and arguments of this call, which outlive the call to
        // layout just below.
        s.rqsz = &rqsz;
        s.rqmap = &rqmap;
        s.orsz = &orsz;
        s.ntot = ntot;
        s.stposarray = &stposarray;
        s.setnoarray = &setnoarray;
        s.eltnoarray = &eltnoarray;
        s.sets = &sets;
        layout(s, work, errmes);
    }

    // Step 10: the report line.
    if (report && !isterm) {
        // Entries are shifted down by one, since this array counts from 0 and rqsz from 1; entries
        // not filled stay at size 1.
        std::array<std::int64_t, vtbas2::max_ha_args> sizes{};
        sizes.fill(1);
        for (std::int32_t d = 1; d <= max_dims; ++d) sizes[static_cast<std::size_t>(d - 1)] = rqsz(d);
        // A read reports real data as r whatever the precision in memory, while a write tells
        // single from double.
        const char* kind = arrays.useintarray    ? "i"
                           : arrays.usechararray ? "c"
                           : isrd                ? "r"
                           : arrays.usesinglearray ? "s"
                                                   : "d";
        rprwhsv3(std::string(1, acttp), kind, rqdim, sizes, arrays.lenstringstoreadorwrite, false, " ", 78, errmes);
    }
}

// Puts subset mappings around the driver. Without a mapping the call is handed straight to
// rwrictx. Otherwise the driver works on a temporary array shaped like the data on the file, and
// kxtricss moves values between it and the caller's array: after the transfer for a read, before
// it for a write. Reading strings through a mapping is refused.
void rwrictxss(char acttp, std::int32_t actun, bool knosz, bool fixdim, std::int32_t csdim,
               const vt::array1<std::int64_t>& dimarray, const vt::array1<std::int64_t>& stposarray,
               textdata::txarrays& arrays, vt::array1<std::int64_t>& hmtoreadorwritearray, std::string& dftopt,
               std::string_view datsep, bool solnfl, std::int32_t mcprow, const txsubsets& subsets, bool neltx,
               bool usesei, std::string_view csname, const vt::array1<std::int32_t>& setnoarray,
               const vt::array1<std::int64_t>& eltnoarray, const textdata::txsets& sets, bool report, bool& doneok,
               bool wrhdln, std::string_view wrhead, std::string_view wrlnm, std::string& errmes) {
    vt_callinfo::scope ci("RWRICTXSS");
    const char* const fe = "RWRICTXSS";
    const std::int32_t nhere = arrays.kinds_in_use();
    if (nhere != 1) {
        vt_to_out_n(vt_output::out_mode::terminal, 0, "NHERE=", m_str::str_from_int(nhere));
        errmes = "E-Problem with logicals";
        return termination::error_stop(fe, errmes, termination::prog_err_id);
    }
    doneok = true;
    bool usessmap = false;
    // One nonzero entry among the first csdim dimensions is enough to need the mapping; entries
    // missing from a short nssmap count as no mapping.
    for (std::int32_t d = 1; d <= csdim && static_cast<std::size_t>(d) <= subsets.nssmap.size(); ++d)
        usessmap = usessmap || subsets.nssmap[static_cast<std::size_t>(d - 1)] != 0;
    if (!usessmap) {
        // A write may ask for direct transfer in any case, because rwrictx drops the request when
        // the block is not one run of the array. For a read the same test is already made here.
        bool direct = true;
        if (acttp == 'r') direct = contiguous(csdim, dimarray, stposarray, hmtoreadorwritearray);
        rwrictx(acttp, actun, knosz, fixdim, csdim, direct, dimarray, stposarray, arrays, hmtoreadorwritearray,
                dftopt, datsep, solnfl, mcprow, neltx, usesei, csname, setnoarray, eltnoarray, sets, report, doneok,
                wrhdln, wrhead, wrlnm, errmes);
        return;
    }
    // The plain path leaves this test to rwrictx, but here the letter also decides between the two
    // orders of work below.
    if (acttp != 'r' && acttp != 'w') {
        errmes = "E-Unexpected ACTTP";
        return termination::error_stop(fe, errmes, termination::prog_err_id);
    }
    if (acttp == 'r' && arrays.usechararray) {
        errmes = "E-Not implemented (read char strings when USESSMAP is true)";
        return termination::error_stop(fe, errmes, termination::prog_err_id);
    }
    // The work array has the shape of the data on the file; doubles keep double precision.
    std::int64_t n = 1;
    // Negative sizes count as 0, and the total is then raised to 1, so a 3x0 block still gets a
    // work array of one element.
    for (std::int32_t d = 1; d <= csdim; ++d) n *= std::max<std::int64_t>(hmtoreadorwritearray(d), 0);
    n = std::max<std::int64_t>(n, 1);
    const std::size_t lsw = static_cast<std::size_t>(std::max(arrays.lenstringstoreadorwrite, 0));
    std::vector<float> ws;
    std::vector<double> wd;
    std::vector<std::int32_t> wi;
    std::vector<char> wc;
    textdata::txarrays work;
    try {
        const std::size_t c = static_cast<std::size_t>(n);
        work.usesinglearray = arrays.usesinglearray;
        work.usedoublearray = arrays.usedoublearray;
        work.useintarray = arrays.useintarray;
        work.usechararray = arrays.usechararray;
        work.lenstringsinmemory = work.lenstringstoreadorwrite = arrays.lenstringstoreadorwrite;
        if (arrays.usesinglearray) ws.resize(c), work.singlearray = ws;
        if (arrays.usedoublearray) wd.resize(c), work.doublearray = wd;
        if (arrays.useintarray) wi.resize(c), work.intarray = wi;
        if (arrays.usechararray) wc.resize(c * lsw, ' '), work.chararray = wc;
    } catch (const std::bad_alloc&) {
        errmes = "E-Insufficient memory";
        return termination::error_stop(fe, errmes, termination::alloc_err_id, 5014);
    }
    const vt::array1<std::int64_t> ones(max_dims, 1);
    // A separate copy, because rwrictx receives hmtoreadorwritearray by reference and may
    // overwrite it, while shape also describes the work array and must keep its values for the
    // later copy.
    vt::array1<std::int64_t> shape(max_dims, 1);
    for (std::int32_t d = 1; d <= max_dims; ++d) shape(d) = hmtoreadorwritearray(d);
    kxtricss_small small;
    // kxtricss gets views of the same vectors that work refers to, so what one side stores the
    // other sees without a further copy.
    small.svect = ws;
    small.usesdvect = arrays.usedoublearray;
    small.sdvect = wd;
    small.sivect = wi;
    small.scvect = wc;
    // With 't' the values go from the work array to the caller's array, with 'f' the other way.
    // The caller's declared sizes and start positions apply on that side, and shape on the work
    // side.
    auto copy = [&](char act) {
        kxtricss(act, csdim, small, shape, arrays, dimarray, stposarray, subsets.dssmp, subsets.ssmp, subsets.nssmap,
                 subsets.mxmpsk, subsets.ssmpsk, subsets.mmnss, subsets.ssios, errmes);
    };
    // The work array is passed whole, with starts of 1 and its own shape as declared sizes, so it
    // is one run and a direct transfer can be requested.
    auto drive = [&](char act) {
        rwrictx(act, actun, knosz, fixdim, csdim, true, shape, ones, work, hmtoreadorwritearray, dftopt, datsep, solnfl,
                mcprow, neltx, usesei, csname, setnoarray, eltnoarray, sets, report, doneok, wrhdln, wrhead, wrlnm,
                errmes);
    };
    if (acttp == 'r') {
        drive('r');
        // Unlike the plain path, which hands doneok back to the caller, a failed transfer here
        // ends in an error stop, before unread work values could be copied out.
        if (!doneok) {
            errmes = "E-Stop because of RWRICTX error [1]";
            return termination::error_stop(fe, errmes, termination::user_err_id);
        }
        copy('t');
    } else {
        // The work array must be filled before the driver runs, or it would write the initial
        // zeros or blanks.
        copy('f');
        drive('w');
        if (!doneok) {
            errmes = "E-Stop because of RWRITX error [2]";
            return termination::error_stop(fe, errmes, termination::user_err_id);
        }
    }
}
