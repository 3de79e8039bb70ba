// Typed reads and writes of one header, and the data-type codes.
#include "headerarray/typed_get_put.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <vector>

#include "headerarray/counted_records.hpp"
#include "headerarray/create_header_methods.hpp"
#include "headerarray/har_data_write.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/header_records.hpp"
#include "headerarray/indexer.hpp"
#include "headerarray/putheaders.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "platform/record_io.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

namespace chm = create_header_methods;
using data_container_types::data_args;

// Moves string, integer and real headers between a file and the caller's arrays. A read checks
// that the header exists and fits, registers the array with an indexer as the header's
// destination, and lets read_header_data fill it. A write goes one of two ways by the unit's
// access: tagged records on a sequential unit, or put_data_with_lname otherwise. The public
// numeric functions just describe the caller's array as a block or a vector for get_numeric and
// put_numeric, while strings have their own paths. The last functions sort two-character data-type
// codes into groups.
std::string num(std::int64_t v) { return std::to_string(v); }
std::string trimmed(std::string_view s) { return std::string(vt::trim_right(s)); }

// Any setting other than "off" counts as on, a blank one included.
bool echo_on() {
    std::string eha, ignored;
    vteha(eha, ignored);
    return vt::trim_right(eha) != "off";
}

// Metadata headers ("XX...") are never echoed.
bool is_meta(std::string_view header) {
    // The length is tested first, so a name of one character is not read past its end. Case does
    // not matter: "xxAB" counts as metadata.
    return header.size() >= 2 && vt::to_upper_ascii(header[0]) == 'X' && vt::to_upper_ascii(header[1]) == 'X';
}

// A unit open for sequential unformatted access holds a tagged sequential ("4b") file: a header
// goes on it as a record holding its 4-character name, then its values (a matrix column by
// column) as counted records with the 4-blank fill, as the "4b" readers find them (psfils, then
// the counted-record readers).
bool tagged_unit(std::int32_t unit) {
    // The access and form are looked at after the inquiry has succeeded, so a unit that cannot be
    // inquired counts as not tagged and goes the header-array way.
    vtio::UnitInfo info;
    return vtio::inquire_unit(unit, info) && info.access == vtio::Access::sequential &&
           info.form == vtio::Form::unformatted;
}

constexpr std::string_view tagged_fill = "    ";

using counted_records::record_capacity;

// The tag is exactly four characters: "AB" is filled with two blanks and "ABCDE" is cut to "ABCD".
// It must be written before the values, which carry no name of their own.
void put_tag(std::string_view name, std::int32_t unit, std::string_view header, std::string& errmes) {
    counted_records::write_record(name, unit, vt::pad(vt::trim_right(header), 4).substr(0, 4), errmes);
}

void put_tagged_strings(std::string_view name, std::int32_t unit, std::string_view header,
                        const vt::array1<std::string>& values, std::int32_t width, std::string& errmes) {
    put_tag(name, unit, header, errmes);
    const std::int32_t n = static_cast<std::int32_t>(values.size());
    // The declared size is at least 1 even when there are no strings to write, and the record
    // capacity grows with the string width instead of staying at the configured value.
    wr1c1b(unit, std::max(n, 1), values, width, 1, n, std::max(record_capacity("mmrlch"), width + 16),
           tagged_fill, errmes);
}

void need_header(std::string_view name, std::int32_t unit, std::string_view header) {
    // Returns silently when the header is there; otherwise it prints the name and stops, so
    // callers can go on to ask for the header's sizes without a test of their own.
    if (har_files::file_has_header(unit, header)) return;
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n There is no header '",
                           vt::trim_right(header), "' on the file.");
    termination::error_stop(name, "E-HEADER NOT FOUND", termination::user_err_id);
}

// The header's sizes on file do not fit the caller's array from the start position given.
[[noreturn]] void does_not_fit(std::string_view name, std::string_view header, const std::vector<std::int32_t>& dims) {
    // Sizes 3 and 4 are shown as "3x4", and a header without dimensions as "1".
    std::string size = dims.empty() ? "1" : "";
    for (std::size_t i = 0; i < dims.size(); ++i) size += (i ? "x" : "") + num(dims[i]);
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Header '", vt::trim_right(header),
                           "' of size ", size, " does not fit the array from its start position.");
    termination::error_stop(name, "E-Header does not fit the array", termination::user_err_id);
    // Keeps the noreturn promise whatever error_stop does, so callers need no code after a
    // refusal.
    std::abort();
}

// Rows and columns of a header read as a matrix; sizes beyond the second must be 1.
bool as_matrix(const std::vector<std::int32_t>& dims, std::int64_t& nrow, std::int64_t& ncol) {
    // Absent sizes count as 1, so no sizes give 1 x 1 and a single 5 gives 5 x 1. Sizes 5, 3, 1
    // are taken as 5 x 3, while 5, 3, 2 are refused, as a matrix cannot hold them.
    nrow = dims.size() >= 1 ? dims[0] : 1;
    ncol = dims.size() >= 2 ? dims[1] : 1;
    for (std::size_t i = 2; i < dims.size(); ++i)
        if (dims[i] != 1) return false;
    return true;
}

// The member that gets the view tells reals from integers. Any type but float lands in idat, so T
// has to be float or a 32-bit integer. The view covers the n elements from base; start positions
// are left to the indexer.
template <class T>
void attach(data_args& a, T* base, std::int64_t n) {
    if constexpr (std::is_same_v<T, float>) a.rdat = ha_view<float>(base, n);
    else a.idat = ha_view<std::int32_t>(base, n);
}

// The iterator over the caller's array: a block of a matrix, or a vector from arrst holding
// the columns one after another.
struct view_spec {
    // Picks which of the numbers below count: a vector uses arrst alone, a block uses the array's
    // rows and columns and the start row and column. Start positions count from 1.
    bool vector = false;
    std::int64_t rdim = 0, cdim = 0, rowst = 1, colst = 1, arrst = 1;
};
// The caller owns the indexer returned and must release it; both users hold it in a release_at_end
// guard.
indexing_types::indexer* make_indexer(const view_spec& v, std::int64_t nrow, std::int64_t ncol) {
    indexing_types::indexer* ix = nullptr;
    const std::array<std::int64_t, 2> count{nrow, ncol};
    if (v.vector) {
        const std::array<std::int64_t, 2> one{1, 1};
        // The matrix is treated as dense and shifted as a whole: 2 x 3 values from arrst 11 take
        // elements 11 to 16.
        indexing_types::indexer_init(ix, count, one, count, {}, {}, v.arrst);
    } else {
        const std::array<std::int64_t, 2> dims{v.rdim, v.cdim}, off{v.rowst, v.colst};
        // Here the extents are those of the caller's whole array, so the step from one column to
        // the next is rdim and not nrow.
        indexing_types::indexer_init(ix, dims, off, count);
    }
    return ix;
}

// Whether the nrow x ncol header fits the view inside an array of `have` elements.
bool fits(const view_spec& v, std::int64_t nrow, std::int64_t ncol, std::int64_t have) {
    // The products are 64-bit, so large sizes do not wrap. A vector start of 11 with 2 x 3 values
    // needs 10 + 6 = 16 elements.
    if (v.vector) return v.arrst >= 1 && v.arrst - 1 + nrow * ncol <= have;
    // The block must lie within the rows and columns, and the whole rdim x cdim array within the
    // elements there are, even when the block is small. With rdim 10 and start row 3, eight rows
    // fit (2 + 8 = 10) and nine do not.
    return v.rowst >= 1 && v.colst >= 1 && v.rowst - 1 + nrow <= v.rdim && v.colst - 1 + ncol <= v.cdim &&
           v.rdim * v.cdim <= have;
}

template <class T>
void get_numeric(std::string_view name, std::int32_t unit, std::string_view header, vt::array1<T>& array,
                 const view_spec& v, std::int64_t declared, std::int32_t& nrread, std::int32_t& ncread,
                 std::string& lname) {
    vt_callinfo::scope trace(name);
    need_header(name, unit, header);
    std::vector<std::int32_t> dims;
    vt_header_interface::get_header_info(unit, header, std::nullopt, &lname, &dims);
    std::int64_t nrow = 0, ncol = 0;
    // The caller's declared size can differ from the array's real one; the smaller of the two is
    // the limit.
    const std::int64_t have = std::min<std::int64_t>(declared, array.size());
    // Checked before the array is registered, since the registered view spans the whole array and
    // the indexer alone says where values land.
    if (!as_matrix(dims, nrow, ncol) || !fits(v, nrow, ncol, have)) does_not_fit(name, header, dims);
    indexing_types::indexer* ix = make_indexer(v, nrow, ncol);
    const header_records::release_at_end<indexing_types::indexer> held_ix(ix);
    data_args a;
    attach(a, array.data(), array.size());
    a.index = ix;
    // Registration comes first: read_header_data takes no destination argument and fills the one
    // registered for this header.
    chm::register_header_data_obj(unit, header, a);
    read_header_methods::read_header_data(unit, header);
    indexing_types::indexer_release(ix);
    // The sizes go back to the caller after the read has finished. They came from 32-bit sizes, so
    // narrowing them loses nothing.
    nrread = static_cast<std::int32_t>(nrow);
    ncread = static_cast<std::int32_t>(ncol);
    if (!is_meta(header) && echo_on())
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               std::is_same_v<T, float> ? "  (Real matrix with " : "  (Integer matrix with ",
                               num(nrow), " rows and ", num(ncol), " columns read. Header '",
                               vt::trim_right(header), "')");
}

template <class T>
void put_numeric(std::string_view name, std::int32_t unit, std::string_view header, const vt::array1<T>& arr,
                 const view_spec& v, std::int64_t declared, std::int32_t nrow, std::int32_t ncol,
                 std::string_view lname) {
    vt_callinfo::scope trace(name);
    const std::int64_t have = std::min<std::int64_t>(declared, arr.size());
    // A matrix without values skips the fit test, so its start positions do not matter. The
    // product is formed in 64 bits before the comparison.
    if (nrow < 0 || ncol < 0 || (static_cast<std::int64_t>(nrow) * ncol > 0 && !fits(v, nrow, ncol, have)))
        termination::error_stop(name, "E-The part to write lies outside the array", termination::user_err_id);
    if (tagged_unit(unit)) {
        const std::int64_t total = static_cast<std::int64_t>(nrow) * ncol;
        // The counted-record writers below take a 32-bit count, so a larger matrix is refused
        // before any copy is made.
        if (total > INT32_MAX)
            termination::error_stop(name, "E-Header too large for a tagged sequential file",
                                    termination::user_err_id);
        // At least one element is allocated, to match the declared size of at least 1 passed to
        // the writers for an empty matrix.
        vt::array1<T> values(std::max<std::int64_t>(total, 1), T{});
        std::int64_t k = 0;
        // Packs the part column by column into elements 1 to total. In a block with rdim 10, start
        // row 3 and start column 2, the first value is element (2 - 1) * 10 + 3 = 13 and the next
        // column starts at 23.
        for (std::int64_t c = 0; c < ncol; ++c)
            for (std::int64_t r = 0; r < nrow; ++r)
                values(++k) =
                    v.vector ? arr(v.arrst + c * nrow + r) : arr((v.colst - 1 + c) * v.rdim + v.rowst + r);
        std::string errmes;
        // The tag goes out ahead of the values, as a reader finds the header by it.
        put_tag(name, unit, header, errmes);
        const auto n = static_cast<std::int32_t>(total);
        if constexpr (std::is_same_v<T, float>)
            wr1r1b(unit, std::max(n, 1), values, 1, n, record_capacity("mmrlr"), tagged_fill, errmes);
        else
            wr1i1b(unit, std::max(n, 1), values, 1, n, record_capacity("mmrli"), tagged_fill, errmes);
    } else {
        indexing_types::indexer* ix = make_indexer(v, nrow, ncol);
        const header_records::release_at_end<indexing_types::indexer> held_ix(ix);
        data_args a;
        // data_args serves reads as well as writes and so holds a pointer to changeable data; the
        // cast is for that type and does not permit changing arr.
        attach(a, const_cast<T*>(arr.data()), arr.size());
        a.index = ix;
        putheaders::put_data_with_lname(unit, header, std::is_same_v<T, float> ? 'r' : 'i', a, lname);
        indexing_types::indexer_release(ix);
    }
    // The message comes after the write has returned; metadata headers and a switched-off echo
    // suppress it.
    if (is_meta(header) || !echo_on()) return;
    if constexpr (std::is_same_v<T, float>)
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "  Real matrix with ", num(nrow),
                               " rows and ", num(ncol), " columns written. Header '", vt::trim_right(header),
                               "'");
    else
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "  Integer matrix with ", num(nrow),
                               " rows and ", num(ncol), " columns written. Header \"", vt::trim_right(header),
                               "\"");
}

// Reads a character header into array(arrst ...); returns the number of strings and their length.
// The number of strings of a character header and their length on file; stops when they do not
// fit room strings from position arrst.
std::int64_t string_header(std::string_view name, std::int32_t unit, std::string_view header, std::int64_t room,
                           std::int64_t arrst, std::int32_t& clen, std::string& lname) {
    need_header(name, unit, header);
    std::vector<std::int32_t> dims;
    vt_header_interface::get_header_info(unit, header, std::nullopt, &lname, &dims, &clen);
    std::int64_t nstr = 1;
    // The number of strings is the product of the sizes, so 2 x 3 gives 6, a header without
    // dimensions gives 1, and any zero size gives 0.
    for (std::int32_t d : dims) nstr *= d;
    if (arrst < 1 || arrst - 1 + nstr > room || clen < 0) does_not_fit(name, header, dims);
    return nstr;
}

// The length shown is the one passed in, and both callers pass the length their own caller asked
// for, which can differ from the length on file.
void echo_strings_read(std::int64_t nstr, std::int32_t spchl, std::string_view header) {
    if (!is_meta(header) && echo_on())
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "  (", num(nstr),
                               " character strings, each of length ", num(spchl), " read. Header \"",
                               vt::trim_right(header), "\")");
}

void get_strings(std::string_view name, std::int32_t unit, std::string_view header, vt::array1<std::string>& array,
                 std::int32_t dimarr, std::int32_t arrst, std::int64_t& nstr, std::int32_t& clen, std::string& lname) {
    nstr = string_header(name, unit, header, std::min<std::int64_t>(dimarr, array.size()), arrst, clen, lname);
    // An empty header leaves the array untouched, but the length on file and the long name have
    // been set already.
    if (nstr == 0) return;
    // The strings come in one by one: the string length on file sizes nothing here.
    std::vector<str> strings(static_cast<std::size_t>(nstr));
    indexing_types::indexer* ix = nullptr;
    const std::array<std::int64_t, 1> ext{nstr}, one{1};
    indexing_types::indexer_init(ix, ext, one, ext);
    const header_records::release_at_end<indexing_types::indexer> held_ix(ix);
    data_args a;
    // The strings vector is the destination, not the caller's array, so it has to stay in place
    // until read_header_data returns.
    a.strdat = ha_view<str>(strings.data(), nstr);
    a.index = ix;
    chm::register_header_data_obj(unit, header, a);
    read_header_methods::read_header_data(unit, header);
    indexing_types::indexer_release(ix);
    // Trailing blanks are dropped on the way into the caller's array. Elements before arrst and
    // after the last string read keep their values.
    for (std::int64_t k = 0; k < nstr; ++k) array(arrst + k) = trimmed(strings[static_cast<std::size_t>(k)].chars());
}

bool in_codes(std::string_view dtype, std::initializer_list<std::string_view> codes) {
    // Blanks at the end of a code are ignored but case counts: "re " matches "re" and not "RE".
    const std::string_view d = vt::trim_right(dtype);
    return std::find(codes.begin(), codes.end(), d) != codes.end();
}

}  // namespace

// ---- reads -----------------------------------------------------------------------------------

void getcvc(std::int32_t unit, std::string_view header, vt::array1<std::string>& array, std::int32_t dimarr,
            std::int32_t arrst, std::int32_t, std::int32_t spchl, std::string& lname, std::string&) {
    vt_callinfo::scope trace("GETCVC");
    std::int64_t nstr = 0;
    std::int32_t clen = 0;
    get_strings("GETCVC", unit, header, array, dimarr, arrst, nstr, clen, lname);
    echo_strings_read(nstr, spchl, header);
}

// Fills fixed-width slots in the caller's memory. Strings of the same width on file go straight
// in; other widths pass through std::string to be cut or filled.
void getcvc(std::int32_t unit, std::string_view header, char* names, std::int64_t count, std::int32_t width,
            std::int64_t arrst, std::int32_t spchl, std::string& lname, std::string& errmes) {
    vt_callinfo::scope trace("GETCVC");
    std::int32_t clen = 0;
    // A width below 1 is turned into a room of -1, which string_header refuses for any header,
    // even one without strings.
    const std::int64_t nstr = string_header("GETCVC", unit, header, width < 1 ? -1 : count, arrst, clen, lname);
    if (nstr > 0 && clen == width) {
        indexing_types::indexer* ix = nullptr;
        const std::array<std::int64_t, 2> ext{width, nstr}, one{1, 1};
        indexing_types::indexer_init(ix, ext, one, ext);
        const header_records::release_at_end<indexing_types::indexer> held_ix(ix);
        data_args a;
        // The base is already moved to slot arrst, so the indexer starts at 1, 1: with width 12
        // and arrst 3 the first character lands 24 bytes into names.
        a.cdat = data_container_types::fixed_strings{names + (arrst - 1) * width, width, nstr};
        a.c_len = width;
        a.index = ix;
        // The memory belongs to the caller and must not be freed along with the data arguments.
        a.should_release = false;
        chm::register_header_data_obj(unit, header, a);
        read_header_methods::read_header_data(unit, header);
        indexing_types::indexer_release(ix);
    } else if (nstr > 0) {
        vt::array1<std::string> strings(nstr);
        std::int64_t got = 0;
        // Reads into a temporary array from position 1; the shift to arrst happens in the copy
        // below.
        get_strings("GETCVC", unit, header, strings, static_cast<std::int32_t>(nstr), 1, got, clen, lname);
        for (std::int64_t k = 0; k < nstr; ++k) {
            char* p = names + (arrst - 1 + k) * width;
            const std::string& v = strings(k + 1);
            // Longer strings are cut at width and shorter ones filled with blanks. For width 8,
            // "ABC" gives three characters and five blanks, and no terminating null is written.
            const std::size_t n = std::min(v.size(), static_cast<std::size_t>(width));
            std::memcpy(p, v.data(), n);
            std::memset(p + n, ' ', static_cast<std::size_t>(width) - n);
        }
    }
    (void)errmes;
    echo_strings_read(nstr, spchl, header);
}

// Takes no expected length; instead it returns the number of strings and their length on file.
void getcvn(std::int32_t unit, std::string_view header, vt::array1<std::string>& array, std::int32_t dimarr,
            std::int32_t arrst, std::int32_t& nsread, std::int32_t& chl, std::string& lname, std::string&) {
    vt_callinfo::scope trace("GETCVN");
    std::int64_t nstr = 0;
    get_strings("GETCVN", unit, header, array, dimarr, arrst, nstr, chl, lname);
    nsread = static_cast<std::int32_t>(nstr);
}

// The whole-matrix form of getisc, with the start row and column both at 1.
void getimc(std::int32_t unit, std::string_view header, vt::array1<std::int32_t>& array, std::int32_t rdim,
            std::int32_t cdim, std::int32_t specnr, std::int32_t specnc, std::string& lname, std::string& errmes) {
    getisc(unit, header, array, rdim, cdim, 1, 1, specnr, specnc, lname, errmes);
}
// The two unnamed sizes are ignored: the header's own sizes decide how much is read, and they must
// fit from the start row and column on.
void getisc(std::int32_t unit, std::string_view header, vt::array1<std::int32_t>& array, std::int32_t rdim,
            std::int32_t cdim, std::int32_t rowst, std::int32_t colst, std::int32_t, std::int32_t, std::string& lname,
            std::string&) {
    std::int32_t nr = 0, nc = 0;
    get_numeric("GETISC", unit, header, array, view_spec{false, rdim, cdim, rowst, colst, 1},
                static_cast<std::int64_t>(rdim) * cdim, nr, nc, lname);
}
// Lays the header's columns end to end from arrst, so row r of column c lands at arrst + (c - 1) *
// nrow + r - 1. The sizes read come back in nrread and ncread.
void getivn(std::int32_t unit, std::string_view header, vt::array1<std::int32_t>& array, std::int32_t dimarr,
            std::int32_t arrst, std::int32_t& nrread, std::int32_t& ncread, std::string& lname, std::string&) {
    get_numeric("GETIVN", unit, header, array, view_spec{true, 0, 0, 1, 1, arrst}, dimarr, nrread, ncread, lname);
}
// The whole-matrix form of getrsc, with the start row and column both at 1.
void getrmc(std::int32_t unit, std::string_view header, vt::array1<float>& array, std::int32_t rdim,
            std::int32_t cdim, std::int32_t specnr, std::int32_t specnc, std::string& lname, std::string& errmes) {
    getrsc(unit, header, array, rdim, cdim, 1, 1, specnr, specnc, lname, errmes);
}
// The real counterpart of getisc. The declared size is multiplied in 64 bits, so large dimensions
// cannot overflow before the fit test.
void getrsc(std::int32_t unit, std::string_view header, vt::array1<float>& array, std::int32_t rdim,
            std::int32_t cdim, std::int32_t rowst, std::int32_t colst, std::int32_t, std::int32_t, std::string& lname,
            std::string&) {
    std::int32_t nr = 0, nc = 0;
    get_numeric("GETRSC", unit, header, array, view_spec{false, rdim, cdim, rowst, colst, 1},
                static_cast<std::int64_t>(rdim) * cdim, nr, nc, lname);
}
// The real counterpart of getivn, with the same packing of columns from arrst on.
void getrvn(std::int32_t unit, std::string_view header, vt::array1<float>& array, std::int32_t dimarr,
            std::int32_t arrst, std::int32_t& nrread, std::int32_t& ncread, std::string& lname, std::string&) {
    get_numeric("GETRVN", unit, header, array, view_spec{true, 0, 0, 1, 1, arrst}, dimarr, nrread, ncread, lname);
}

// ---- writes ----------------------------------------------------------------------------------

void putcv(std::int32_t unitnr, std::string_view header, const vt::array1<std::string>& arr, std::int32_t dimarr,
           std::int32_t arrst, std::int32_t nput, std::int32_t chl, std::string_view lname, std::string& errmes) {
    vt_callinfo::scope trace("PUTCV");
    // With no strings to write the start position and length are not tested, and an empty header
    // is written.
    if (nput > 0 && (chl < 1 || arrst < 1 || arrst - 1 + static_cast<std::int64_t>(nput) >
                                                  std::min<std::int64_t>(dimarr, arr.size())))
        termination::error_stop("PUTCV", errmes, termination::user_err_id);
    const std::int64_t n = std::max(nput, 0);
    // A length below 1 gets past the test above only when there are no strings, and the character
    // block still needs a first size of at least 1.
    const std::int64_t width = std::max(chl, 1);
    if (tagged_unit(unitnr)) {
        vt::array1<std::string> values(n, std::string());
        // Moves the strings to positions 1 to n, the range put_tagged_strings writes.
        for (std::int64_t k = 1; k <= n; ++k) values(k) = arr(arrst + k - 1);
        put_tagged_strings("PUTCV", unitnr, header, values, static_cast<std::int32_t>(width), errmes);
        if (vtbas1_variables::putcv_write_log_report && echo_on())
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, num(n),
                                   " character strings, each of length ", num(chl), " written. Header \"",
                                   vt::trim_right(header), "\".");
        return;
    }
    // The strings go out as one run of characters, chl per string.
    auto chars = std::make_shared<std::vector<char>>(static_cast<std::size_t>(width * n), ' ');
    for (std::int64_t k = 0; k < n; ++k) {
        // Strings are filled with blanks up to width, so string k, counted from 0, starts at k *
        // width and needs no separator.
        const std::string s = vt::pad(arr(arrst + k), static_cast<std::size_t>(width));
        std::copy(s.begin(), s.end(), chars->begin() + k * width);
    }
    indexing_types::indexer* ix = nullptr;
    const std::array<std::int64_t, 2> ext{width, n}, one{1, 1};
    indexing_types::indexer_init(ix, ext, one, ext);
    const header_records::release_at_end<indexing_types::indexer> held_ix(ix);
    data_args a;
    a.cdat = data_container_types::fixed_strings{chars->data(), static_cast<std::int32_t>(width), n};
    a.c_len = static_cast<std::int32_t>(width);
    a.index = ix;
    // Shared ownership keeps the characters alive as long as some copy of the data arguments holds
    // them, beyond the return of this function if need be.
    a.storage = chars;
    a.should_release = true;
    putheaders::put_data_with_lname(unitnr, header, 'c', a, lname);
    indexing_types::indexer_release(ix);
    if (vtbas1_variables::putcv_write_log_report && echo_on())
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, num(n),
                               " character strings, each of length ", num(chl), " written. Header \"",
                               vt::trim_right(header), "\".");
}

// Writes names that already stand as fixed-width characters, passing their memory on without a
// copy; just the tagged way turns them into separate strings.
void putcv(std::int32_t unitnr, std::string_view header, vt::fixed_names_view names, std::int64_t arrst,
           std::int64_t nput, std::string_view lname, std::string& errmes) {
    vt_callinfo::scope trace("PUTCV");
    // The range test uses the view's own count of names, and like the other form it is skipped
    // when nothing is to be written.
    if (nput > 0 && (names.width < 1 || arrst < 1 || arrst - 1 + nput > names.size()))
        termination::error_stop("PUTCV", errmes, termination::user_err_id);
    const std::int64_t n = std::max<std::int64_t>(nput, 0);
    const std::int64_t width = std::max(names.width, 1);
    if (tagged_unit(unitnr)) {
        vt::array1<std::string> values(n, std::string());
        for (std::int64_t k = 1; k <= n; ++k) values(k) = std::string(names(arrst + k - 1));
        put_tagged_strings("PUTCV", unitnr, header, values, static_cast<std::int32_t>(width), errmes);
        if (vtbas1_variables::putcv_write_log_report && echo_on())
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, num(n),
                                   " character strings, each of length ", num(width), " written. Header \"",
                                   vt::trim_right(header), "\".");
        return;
    }
    // Static, so the address stays valid after the return for anyone who still holds the data
    // arguments.
    static char none = ' ';
    // The writer only reads the characters; an empty header still needs a place to point at.
    char* base = n > 0 ? const_cast<char*>(names.data + (arrst - 1) * width) : &none;
    indexing_types::indexer* ix = nullptr;
    const std::array<std::int64_t, 2> ext{width, n}, one{1, 1};
    indexing_types::indexer_init(ix, ext, one, ext);
    const header_records::release_at_end<indexing_types::indexer> held_ix(ix);
    data_args a;
    a.cdat = data_container_types::fixed_strings{base, static_cast<std::int32_t>(width), n};
    a.c_len = static_cast<std::int32_t>(width);
    a.index = ix;
    // The characters belong to the caller, or are the static blank, so they must not be freed with
    // the data arguments.
    a.should_release = false;
    putheaders::put_data_with_lname(unitnr, header, 'c', a, lname);
    indexing_types::indexer_release(ix);
    if (vtbas1_variables::putcv_write_log_report && echo_on())
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, num(n),
                               " character strings, each of length ", num(width), " written. Header \"",
                               vt::trim_right(header), "\".");
}

// Stores one long text as a header of several strings: it is cut into pieces of maxlen characters,
// which putcv writes as strings of that length. Trailing blanks do not count towards the text.
void putcsha(std::string_view thisstring, std::int32_t thisunit, std::string_view header, std::string_view longname,
             std::int32_t maxlen, std::string& errmes) {
    vt_callinfo::scope trace("PUTCSHA");
    constexpr std::int32_t max_strings = 10;
    constexpr std::int64_t max_len = 1024;
    std::int64_t n = static_cast<std::int64_t>(vt::len_trim(thisstring));
    std::int32_t nstr = 1;
    // A text of no or one character makes a single string and skips the tests below. putcv still
    // refuses a maxlen under 1, since one string is written.
    if (n <= 1) {
        n = 1;
    } else {
        if (maxlen < 1) termination::error_stop("PUTCSHA", "E-MAXLEN below 1", termination::prog_err_id);
        // Rounds up: 25 characters in pieces of 10 need 24 / 10 + 1 = 3 strings, and 20 need 19 /
        // 10 + 1 = 2.
        const std::int64_t need = (n - 1) / maxlen + 1;
        if (need > max_strings)
            termination::error_stop("PUTCSHA", "E-LocalMaxNumStrings is too small", termination::prog_err_id);
        // A piece is no longer than the shorter of the text and maxlen, so one can exceed the
        // limit just when both do.
        if (n > max_len && maxlen > max_len)
            termination::error_stop("PUTCSHA", "E-LocalMaxLen is too small", termination::prog_err_id);
        nstr = static_cast<std::int32_t>(need);
    }
    vt::array1<std::string> local(max_strings);
    for (std::int32_t i = 1; i <= nstr && n > 1; ++i) {
        // For 25 characters and maxlen 10 the pieces cover offsets 0 to 10, 10 to 20 and 20 to 25,
        // the end not included. The start is multiplied in 64 bits to avoid overflow.
        const std::int64_t from = static_cast<std::int64_t>(maxlen) * (i - 1);
        const std::int64_t to = std::min<std::int64_t>(static_cast<std::int64_t>(maxlen) * i, n);
        local(i) = std::string(thisstring.substr(static_cast<std::size_t>(from),
                                                 static_cast<std::size_t>(std::min(to - from, max_len))));
    }
    // The loop above does nothing for n = 1, so the single string is set here; an empty text gives
    // an empty string, because substr is asked for no more than there is.
    if (n == 1) local(1) = std::string(thisstring.substr(0, std::min<std::size_t>(1, thisstring.size())));
    // Passing maxlen as the string length gives all pieces the same width on file, the last one
    // filled with blanks.
    putcv(thisunit, header, local, max_strings, 1, nstr, maxlen, longname, errmes);
}

// The whole-matrix form of putis: the part written starts at row 1, column 1, while rdim still
// sets the step between columns.
void putim(std::int32_t unit, std::string_view header, const vt::array1<std::int32_t>& arr, std::int32_t rdim,
           std::int32_t cdim, std::int32_t nrow, std::int32_t ncol, std::string_view lname, std::string& errmes) {
    putis(unit, header, arr, rdim, cdim, 1, 1, nrow, ncol, lname, errmes);
}
// Writes an nrow x ncol block out of a larger matrix. rdim and cdim describe the caller's array
// and not the header, which gets the block's sizes.
void putis(std::int32_t unitnr, std::string_view header, const vt::array1<std::int32_t>& arr, std::int32_t rdim,
           std::int32_t cdim, std::int32_t rowst, std::int32_t colst, std::int32_t nrow, std::int32_t ncol,
           std::string_view lname, std::string&) {
    put_numeric("PUTIS", unitnr, header, arr, view_spec{false, rdim, cdim, rowst, colst, 1},
                static_cast<std::int64_t>(rdim) * cdim, nrow, ncol, lname);
}
// Takes nrow * ncol consecutive elements from arrst on as the columns of the matrix, one after
// another.
void putiv(std::int32_t unitnr, std::string_view header, const vt::array1<std::int32_t>& arr, std::int32_t dimarr,
           std::int32_t arrst, std::int32_t nrow, std::int32_t ncol, std::string_view lname, std::string&) {
    put_numeric("PUTIV", unitnr, header, arr, view_spec{true, 0, 0, 1, 1, arrst}, dimarr, nrow, ncol, lname);
}
// The whole-matrix form of putrs, starting at row 1, column 1.
void putrm(std::int32_t unit, std::string_view header, const vt::array1<float>& arr, std::int32_t rdim,
           std::int32_t cdim, std::int32_t nrow, std::int32_t ncol, std::string_view lname, std::string& errmes) {
    putrs(unit, header, arr, rdim, cdim, 1, 1, nrow, ncol, lname, errmes);
}
// The real counterpart of putis; a block reaching outside rdim x cdim stops the program before
// anything is written.
void putrs(std::int32_t unitnr, std::string_view header, const vt::array1<float>& arr, std::int32_t rdim,
           std::int32_t cdim, std::int32_t rowst, std::int32_t colst, std::int32_t nrow, std::int32_t ncol,
           std::string_view lname, std::string&) {
    put_numeric("PUTRS", unitnr, header, arr, view_spec{false, rdim, cdim, rowst, colst, 1},
                static_cast<std::int64_t>(rdim) * cdim, nrow, ncol, lname);
}
// The real counterpart of putiv, where dimarr limits how far the values may reach.
void putrv(std::int32_t unitnr, std::string_view header, const vt::array1<float>& arr, std::int32_t dimarr,
           std::int32_t arrst, std::int32_t nrow, std::int32_t ncol, std::string_view lname, std::string&) {
    put_numeric("PUTRV", unitnr, header, arr, view_spec{true, 0, 0, 1, 1, arrst}, dimarr, nrow, ncol, lname);
}

// ---- data-type codes -------------------------------------------------------------------------

bool datatpischar(std::string_view d) { return in_codes(d, {"1C", "cl", "ce"}); }
bool datatpisint(std::string_view d) { return in_codes(d, {"2I", "il", "ie"}); }
// Upper-case and lower-case codes are listed separately, as in_codes compares case exactly.
bool datatpisdouble(std::string_view d) { return in_codes(d, {"DL", "DE", "dl", "de"}); }
bool datatpisrealsingle(std::string_view d) { return in_codes(d, {"RL", "RE", "rl", "re", "2R"}); }
bool datatpisreal(std::string_view d) { return datatpisdouble(d) || datatpisrealsingle(d); }
// These are the codes that end in e, in either case; those ending in l describe the same kinds of
// data without set and element information.
bool datatphasseteltinfo(std::string_view d) { return in_codes(d, {"RE", "DE", "re", "de", "ie", "ce"}); }
bool datatpis7dim(std::string_view d) { return in_codes(d, {"RL", "RE", "DL", "DE"}); }
// 1C is not among them although its record carries two sizes, since the second of those is the
// string length.
bool datatpis2dim(std::string_view d) { return in_codes(d, {"2I", "2R"}); }
// Lower-case codes mark the version 3 layout, so the case of a code must be kept wherever it is
// copied.
bool datatpisv3(std::string_view d) { return in_codes(d, {"rl", "re", "dl", "de", "cl", "ce", "il", "ie"}); }

// An unknown code leaves both outputs as they were, so a caller that may pass one should set them
// beforehand.
void descdatatype(std::string_view dtype, std::string& descstring, std::int32_t& lendescstring) {
    std::string_view words;
    if (datatpisrealsingle(dtype)) words = "real (single)";
    else if (datatpisdouble(dtype)) words = "real (double)";
    else if (datatpisint(dtype)) words = "integer";
    else if (datatpischar(dtype)) words = "string-valued";
    else return;
    // The text is filled to the size descstring had on entry, so the caller chooses the width.
    // With 20 characters, "integer" is followed by 13 blanks and the length returned is 7.
    descstring = vt::pad(words, descstring.size());
    lendescstring = static_cast<std::int32_t>(words.size());
}
