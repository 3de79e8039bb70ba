// The general header writer and the seven-dimension real writer.
#include "headerarray/putheaders.hpp"

#include <vector>

#include "headerarray/create_header_methods.hpp"
#include "headerarray/ha_char_codecs.hpp"
#include "headerarray/ha_codecs.hpp"
#include "headerarray/har_data_write.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/indexer.hpp"
#include "headerarray/header_records.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace putheaders {

using data_container_types::data_args;

namespace {

namespace chm = create_header_methods;

// One letter per flag in its own position, left-adjusted; exactly one may be set (sources) or
// at most one (copies).
std::string kind_field(std::initializer_list<std::pair<bool, char>> flags) {
    // Each letter keeps the position of its flag, so a set second flag gives " d  ". The four
    // blanks limit the list to four flags.
    std::string f(4, ' ');
    std::size_t i = 0;
    for (auto [on, c] : flags) {
        if (on) f[i] = c;
        ++i;
    }
    return f;
}
std::int32_t letters(const std::string& f) {
    std::int32_t n = 0;
    // Adds 1 for each character that is not blank, so the result is the number of flags set.
    for (char c : f) n += c != ' ';
    return n;
}
char first_letter(const std::string& f) {
    for (char c : f)
        if (c != ' ') return c;
    return ' ';
}

// The iterator over the source: numdims dimensions with subset maps, and for characters a
// leading character dimension without map.
indexing_types::indexer* source_indexer(const putv3haess_args& a, bool chars) {
    const std::size_t n = static_cast<std::size_t>(a.numdims);
    // A request without maps passes an empty nssmap. Padding it with zeros to n entries marks the
    // remaining dimensions as plain for process_mapping.
    std::vector<std::int32_t> nssmap(a.nssmap.begin(), a.nssmap.end());
    nssmap.resize(std::max<std::size_t>(nssmap.size(), n), 0);
    std::vector<indexing_types::mappings> maps;
    std::vector<std::int64_t> offset;
    indexing_types::process_mapping(a.numdims, nssmap, a.ssdecn, a.ssmp, a.ssmpst, a.ssios,
                                    std::span(a.stposarray).first(n), std::span(a.hmtowritearray).first(n), maps,
                                    offset);
    std::vector<std::int64_t> dims(a.dimarray.begin(), a.dimarray.begin() + a.numdims);
    std::vector<std::int64_t> count(a.hmtowritearray.begin(), a.hmtowritearray.begin() + a.numdims);
    if (chars) {
        // The character dimension goes in only after process_mapping, which numbers dimensions
        // without it. For 10 strings of 12 characters in memory, 8 of them to be written, dims
        // becomes {12, 10} and count starts with 8, so the walk takes the first 8 characters of a
        // string and skips the other 4.
        dims.insert(dims.begin(), a.lenstringsinmemory);
        offset.insert(offset.begin(), 1);
        count.insert(count.begin(), a.lenstringstowrite);
        // Maps are found by dimension number, so an entry without map must shift them along with
        // dims. An empty list already means no maps at all and stays empty.
        if (!maps.empty()) maps.insert(maps.begin(), indexing_types::mappings{});
    }
    indexing_types::indexer* ix = nullptr;
    // indexer_init expects an empty holder, hence the null start. The new iterator carries one
    // reference, which passes to the caller of this function.
    indexing_types::indexer_init(ix, dims, offset, count, maps);
    return ix;
}

// Copies the selected elements into the caller's output array instead of a file. The two letters
// pick one routine per pair of types: reals and doubles go to either of those two types, integers
// also to integers. No indexer is built here; the routines get the raw map tables and selection.
void copy_selection(const putv3haess_args& a, char from, char to) {
    using namespace har_data_write_r_r;
    const std::int32_t n = a.numdims;
    const std::span<const std::int64_t> cnt = std::span(a.hmtowritearray).first(static_cast<std::size_t>(n));
    const std::span<const std::int64_t> dims = std::span(a.dimarray).first(static_cast<std::size_t>(n));
    const std::span<const std::int64_t> stp = std::span(a.stposarray).first(static_cast<std::size_t>(n));
    const std::span<const std::int64_t> outd = std::span(a.outarraydims).first(static_cast<std::size_t>(n));
    std::vector<std::int32_t> nssmap(a.nssmap.begin(), a.nssmap.end());
    nssmap.resize(std::max<std::size_t>(nssmap.size(), static_cast<std::size_t>(n)), 0);
#define VT_COPY_ARGS n, a.copystyle, nssmap, a.ssdecn, a.ssmp, a.ssmpst, a.ssios, cnt, dims, stp
    auto src_r = ha_view<const float>(a.singlearr.data(), static_cast<std::int64_t>(a.singlearr.size()));
    auto src_d = ha_view<const double>(a.doublearr.data(), static_cast<std::int64_t>(a.doublearr.size()));
    auto src_i = ha_view<const std::int32_t>(a.intarr.data(), static_cast<std::int64_t>(a.intarr.size()));
    auto out_r = ha_view<float>(a.outarray.data(), static_cast<std::int64_t>(a.outarray.size()));
    auto out_d = ha_view<double>(a.outarraydbl.data(), static_cast<std::int64_t>(a.outarraydbl.size()));
    auto out_i = ha_view<std::int32_t>(a.outintarray.data(), static_cast<std::int64_t>(a.outintarray.size()));
    // The declared output size never exceeds the array handed over.
    auto room = [](std::int64_t declared, std::size_t have) { return std::min<std::int64_t>(declared, have); };
    // The smaller of the two sizes is the limit: a declared size of 100 with a span of 80 elements
    // gives 80.
    const std::int64_t rr = room(a.dimoutarray, a.outarray.size());
    const std::int64_t rd = room(a.dimoutarraydbl, a.outarraydbl.size());
    const std::int64_t ri = room(a.dimoutintarray, a.outintarray.size());
    // Characters are turned away before the type branches, because the last branch takes whatever
    // is neither 'r' nor 'd' as integers.
    if (from == 'c') termination::error_stop("putheaders", "String copy NYI", termination::prog_err_id);
    if (from == 'r') {
        if (to == 'r') har_data_write_r_r::copy_header_r_r(VT_COPY_ARGS, src_r, outd, rr, a.outarraystartpos, out_r);
        else if (to == 'd') har_data_write_r_d::copy_header_r_d(VT_COPY_ARGS, src_r, outd, rd, a.outarraydblstartpos, out_d);
        else termination::error_stop("PUTV3HAESS", "no real to int or char", termination::prog_err_id);
    } else if (from == 'd') {
        if (to == 'r') har_data_write_d_r::copy_header_d_r(VT_COPY_ARGS, src_d, outd, rr, a.outarraystartpos, out_r);
        else if (to == 'd') har_data_write_d_d::copy_header_d_d(VT_COPY_ARGS, src_d, outd, rd, a.outarraydblstartpos, out_d);
        else termination::error_stop("PUTV3HAESS", "no double to int or char", termination::prog_err_id);
    } else {
        if (to == 'r') har_data_write_i_r::copy_header_i_r(VT_COPY_ARGS, src_i, outd, rr, a.outarraystartpos, out_r);
        else if (to == 'd') har_data_write_i_d::copy_header_i_d(VT_COPY_ARGS, src_i, outd, rd, a.outarraydblstartpos, out_d);
        else har_data_write_i_i::copy_header_i_i(VT_COPY_ARGS, src_i, outd, ri, a.outintarraystartpos, out_i);
    }
#undef VT_COPY_ARGS
}

// Builds the iterator and a view of the source, registers them under unit and header name,
// attaches long name and optional set information, and then writes the header in one go. The
// source arrays are viewed, not copied here, so they must stay in place until the write has
// finished.
void write_selection(const putv3haess_args& a, char from, std::string& errmes) {
    char kind = from;
    // Only the kind on file changes to real; the source is still viewed as doubles, because the
    // switch below goes by from and not by kind.
    if (from == 'd' && (a.writeassingle || vtbas1_variables::writehav3char == 'n')) kind = 'r';
    indexing_types::indexer* ix = source_indexer(a, from == 'c');
    const header_records::release_at_end<indexing_types::indexer> held_ix(ix);
    data_args d;
    d.index = ix;
    switch (from) {
    // The views in data_args are not const, so the const of the caller's span has to be cast away
    // to describe a source with them.
    case 'r': d.rdat = ha_view<float>(const_cast<float*>(a.singlearr.data()), static_cast<std::int64_t>(a.singlearr.size())); break;
    case 'd': d.ddat = ha_view<double>(const_cast<double*>(a.doublearr.data()), static_cast<std::int64_t>(a.doublearr.size())); break;
    case 'i':
        d.idat = ha_view<std::int32_t>(const_cast<std::int32_t*>(a.intarr.data()), static_cast<std::int64_t>(a.intarr.size()));
        break;
    default:
        // The number of strings is the character count divided by the length in memory: 120
        // characters of length 12 make 10 strings. A length of zero gives no strings rather than a
        // division by zero.
        d.cdat = data_container_types::fixed_strings{const_cast<char*>(a.chararr.data()), a.lenstringsinmemory,
                                                     a.lenstringsinmemory > 0
                                                         ? static_cast<std::int64_t>(a.chararr.size()) / a.lenstringsinmemory
                                                         : 0};
        // The length written, which is also the count source_indexer gave the character dimension;
        // the two have to agree.
        d.c_len = a.lenstringstowrite;
    }
    chm::set_header_data_obj(a.unitnr, a.header, kind, d);
    // Each set call below hands its result to the add_header_friend call after it through sub. The
    // variable is reused, so every pair must stay together and in this order.
    str sub;
    chm::set_header_lname_via_hname(a.unitnr, a.header, a.lname, sub);
    chm::add_header_friend(a.unitnr, a.header, str("DATA"), sub);
    // The flag alone is not enough: with a null hsei the header is written with its long name but
    // without set information.
    if (a.writse && a.hsei != nullptr) {
        const vtbas2::tphasetandeltinfo& h = *a.hsei;
        chm::set_header_sname_via_hname(a.unitnr, a.header, h.csname, sub);
        chm::add_header_friend(a.unitnr, a.header, str("DATA"), sub);
        // Keeps the number of arguments within the fixed tables: -1 becomes 0, and a value above
        // max_ha_args becomes max_ha_args.
        const std::size_t n = static_cast<std::size_t>(std::clamp(h.coeffdim, 0, vtbas2::max_ha_args));
        std::vector<std::string> sets(h.setnames.begin(), h.setnames.begin() + n);
        std::string statuses(h.argstatus.begin(), h.argstatus.begin() + n);
        std::vector<std::int32_t> elad(n), dims(n), elno(n);
        for (std::size_t i = 0; i < n; ++i) {
            elad[i] = static_cast<std::int32_t>(h.argelad[i]);
            // The sizes passed on are the counts written, not the sizes of the array in memory.
            dims[i] = static_cast<std::int32_t>(a.hmtowritearray[i]);
            elno[i] = static_cast<std::int32_t>(h.argelno[i]);
        }
        chm::setel_args se;
        // The vectors and the string of letters built above must live until
        // set_header_setel_info_via_hname returns, as the arguments refer to them.
        se.setnames = sets;
        se.argstatus = statuses;
        se.names = &h.stel;  // read only where a name must come from it
        se.lenelements = h.lenstringsinstel;
        se.elemaddr = elad;
        se.arraydims = dims;
        se.elementnums = elno;
        chm::set_header_setel_info_via_hname(a.unitnr, a.header, se, sub);
        chm::add_header_friend(a.unitnr, a.header, str("DATA"), sub);
    }
    // Comes after all names and set information are attached, since this call puts the registered
    // header on the file.
    har_data_write::write_header_to_file(a.unitnr, a.header);
    if (a.report) {
        // Sizes beyond the header's dimensions count as 1.
        dims15 sizes;
        sizes.fill(1);
        std::copy(a.hmtowritearray.begin(), a.hmtowritearray.begin() + a.numdims, sizes.begin());
        // Reports the kind on file, so doubles written as reals appear as 'r'.
        rprwhsv3("w", std::string(1, kind), vtbas2::max_ha_args, sizes, a.lenstringstowrite, true, a.header, 78,
                 errmes);
    }
    // Must follow the write, because d.index is this same iterator. The call leaves ix null.
    indexing_types::indexer_release(ix);
}

}  // namespace

// Turns the source and copy flags into letters, checks them, and either copies the selection or
// writes it. A request with no copy flag is a write; errmes is passed on only in that case.
void putv3haess(const putv3haess_args& a, std::string& errmes) {
    vt_callinfo::scope trace("PUTV3HAESS");
    const std::string from = kind_field({{a.writefromsingle, 'r'}, {a.writefromdouble, 'd'}, {a.writefromint, 'i'},
                                         {a.writefromchar, 'c'}});
    // No source at all is refused here too, as the count is then 0; real and integer together give
    // "r i " and a count of 2.
    if (letters(from) != 1)
        termination::error_stop("determine_in_out_types", "Multiple From arguments: " + from, termination::prog_err_id);
    const std::string to = kind_field({{a.copytooutarray, 'r'}, {a.copytooutarraydbl, 'd'}, {a.copytooutintarray, 'i'}});
    if (letters(to) > 1)
        termination::error_stop("determine_in_out_types", "Multiple Copy arguments: " + to, termination::prog_err_id);
    // Both paths take the first numdims entries of arrays with max_ha_args entries, so the range
    // is checked before either starts. Zero dimensions are accepted.
    if (a.numdims < 0 || a.numdims > vtbas2::max_ha_args)
        termination::error_stop("PUTV3HAESS", "E-Number of dimensions out of range", termination::prog_err_id);
    if (letters(to) == 1) copy_selection(a, first_letter(from), first_letter(to));
    else write_selection(a, first_letter(from), errmes);
}

// Registers the data first, as the long name is attached by unit and header name, and writes last.
// The iterator in data is not released here; that stays with the caller.
void put_data_with_lname(std::int32_t unitnr, std::string_view header, char kind, const data_args& data,
                         std::string_view lname) {
    chm::set_header_data_obj(unitnr, header, kind, data);
    str sub;
    chm::set_header_lname_via_hname(unitnr, header, lname, sub);
    chm::add_header_friend(unitnr, header, str("DATA"), sub);
    har_data_write::write_header_to_file(unitnr, header);
}

namespace {

void report_7(const std::array<std::int64_t, 7>& hmtowritearray, std::string_view header, std::string& errmes) {
    dims15 sizes;
    sizes.fill(1);
    // Fills the first seven sizes with the counts written; the rest keep the 1 set above, so the
    // product of the sizes is unchanged.
    std::copy(hmtowritearray.begin(), hmtowritearray.end(), sizes.begin());
    rprwhsv3("w", "r", 7, sizes, 12, true, header, 78, errmes);
}

data_args data_7(std::span<const float> arr, const std::array<std::int64_t, 7>& dimarr,
                 const std::array<std::int64_t, 7>& stposarray, const std::array<std::int64_t, 7>& hmtowritearray) {
    indexing_types::indexer* ix = nullptr;
    // No maps and no loop order are given, so the walk is a plain block with the first dimension
    // innermost. The reference in d.index belongs to the caller, who must release it.
    indexing_types::indexer_init(ix, dimarr, stposarray, hmtowritearray);
    data_args d;
    d.index = ix;
    d.rdat = ha_view<float>(const_cast<float*>(arr.data()), static_cast<std::int64_t>(arr.size()));
    return d;
}

[[noreturn]] void bad_tables(std::string_view text) {
    termination::error_stop("PUT7RE", text, termination::prog_err_id);
    // A function marked noreturn must not come back, so the run is aborted should error_stop
    // return.
    std::abort();
}

}  // namespace

void put7r(std::int32_t unitnr, std::string_view header, std::span<const float> arr,
           const std::array<std::int64_t, 7>& dimarr, const std::array<std::int64_t, 7>& stposarray,
           const std::array<std::int64_t, 7>& hmtowritearray, std::string_view lname, bool report,
           std::string& errmes) {
    vt_callinfo::scope trace("PUT7R");
    data_args d = data_7(arr, dimarr, stposarray, hmtowritearray);
    const header_records::release_at_end<indexing_types::indexer> held_index(d.index);
    // The iterator has to outlive this call, which both registers and writes the data; it is
    // released only afterwards.
    put_data_with_lname(unitnr, header, 'r', d, lname);
    indexing_types::indexer_release(d.index);
    if (report) report_7(hmtowritearray, header, errmes);
}

void put7re(std::int32_t unitnr, std::string_view header, std::span<const float> arr,
            const std::array<std::int64_t, 7>& dimarr, const std::array<std::int64_t, 7>& stposarray,
            const std::array<std::int64_t, 7>& hmtowritearray, const put7re_setel& se, std::string_view lname,
            bool report, std::string& errmes) {
    vt_callinfo::scope trace("PUT7RE");
    // Without stknow the coefficient name and all tables are ignored, even when writse is set, and
    // the tables are not checked.
    if (!se.stknow) {
        put7r(unitnr, header, arr, dimarr, stposarray, hmtowritearray, lname, report, errmes);
        return;
    }
    // The tables come from the caller: every entry the arguments name must be there.
    const std::size_t n = static_cast<std::size_t>(se.acdim < 0 ? 0 : se.acdim);
    if (se.writse) {
        // The limit is seven because the sizes of the arguments are later taken from dimarr, which
        // has seven entries.
        if (se.acdim < 0 || se.acdim > 7) bad_tables("E-Number of arguments out of range");
        if (se.stname.size() < n || se.stelst.size() < n) bad_tables("E-Fewer set names than arguments");
        // The first ddset entries of both tables are used below, so with acdim 2 and ddset 3 each
        // must hold at least 3. The first test also rules out a negative ddset, as acdim is known
        // to be at least 0 here.
        if (se.ddset < se.acdim || se.elno.size() < static_cast<std::size_t>(se.ddset) ||
            se.elad.size() < static_cast<std::size_t>(se.ddset))
            bad_tables("E-Fewer element entries than arguments");
        // The compact store takes precedence whenever it has data, here and in the loop that
        // gathers the names; both places must choose the same source.
        const std::int64_t have = se.stel_view.data ? se.stel_view.size() : static_cast<std::int64_t>(se.stel.size());
        if (se.mmel < 0 || have < se.mmel || se.stel_len < 1)
            bad_tables("E-Fewer element names than stated");
    }
    data_args d = data_7(arr, dimarr, stposarray, hmtowritearray);
    const header_records::release_at_end<indexing_types::indexer> held_index(d.index);
    chm::set_header_data_obj(unitnr, header, 'r', d);
    str sub;
    chm::set_header_sname_via_hname(unitnr, header, se.csname, sub);
    chm::add_header_friend(unitnr, header, str("DATA"), sub);
    if (se.writse) {
        const std::size_t len = static_cast<std::size_t>(se.stel_len);
        std::string names;
        names.reserve(static_cast<std::size_t>(se.mmel) * len);
        // Joins the names into one text at a fixed distance, so with length 12 the third name
        // starts at character 24, counted from 0. The compact store counts from 1 and the span
        // from 0, hence the + 1 for one of them.
        for (std::size_t k = 0; k < static_cast<std::size_t>(se.mmel); ++k)
            names += vt::pad(se.stel_view.data ? se.stel_view(static_cast<std::int64_t>(k) + 1) : se.stel[k], len);
        std::vector<std::int32_t> dims(n);
        for (std::size_t i = 0; i < n; ++i) dims[i] = static_cast<std::int32_t>(dimarr[i]);
        chm::setel_args a;
        a.setnames = se.stname.first(n);
        a.argstatus = se.stelst.substr(0, n);
        // The text and dims are locals that the arguments refer to, so both must remain unchanged
        // until the set information has been attached.
        a.elements = names;
        a.lenelements = se.stel_len;
        a.elemaddr = se.elad.first(static_cast<std::size_t>(se.ddset));
        a.arraydims = dims;
        a.elementnums = se.elno.first(static_cast<std::size_t>(se.ddset));
        chm::set_header_setel_info_via_hname(unitnr, header, a, sub);
        chm::add_header_friend(unitnr, header, str("DATA"), sub);
    }
    chm::set_header_lname_via_hname(unitnr, header, lname, sub);
    chm::add_header_friend(unitnr, header, str("DATA"), sub);
    har_data_write::write_header_to_file(unitnr, header);
    // Released only after the write, which still walks the array through d.index.
    indexing_types::indexer_release(d.index);
    if (report) report_7(hmtowritearray, header, errmes);
}

}  // namespace putheaders
