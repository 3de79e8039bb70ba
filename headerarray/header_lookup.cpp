// Header lookup, listing and the read-write report line.
#include "headerarray/header_lookup.hpp"

#include <algorithm>
#include <cstring>

#include "files/close_position.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/counted_records.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "platform/record_io.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "textdata/vtcdt2.hpp"

namespace {

// Bytes in a 4-byte integer, which is also the size of the length field before and after each
// record on a stream unit.
constexpr std::int32_t i4 = 4;

// A unit that cannot be inquired about counts as not being a stream and so takes the record-wise
// path in rhmd1v2.
bool is_stream(std::int32_t unit) {
    vtio::UnitInfo info;
    return vtio::inquire_unit(unit, info) && info.access == vtio::Access::stream;
}

[[noreturn]] void read_failed(std::string_view name, const std::string& errmes, int ios, std::int32_t unit) {
    // End of file has its own error class and is reported without a status code; other failures
    // pass ios on. The abort at the end keeps the promise of not returning.
    if (ios == vtio::st_eof) termination::error_stop(name, errmes, termination::end_in_read_err_id, std::nullopt, unit);
    else termination::error_stop(name, errmes, termination::read_err_id, ios, unit);
    std::abort();
}

// The first n characters of the next record (blank-padded when the record is shorter).
int read_record_start(std::int32_t unit, std::size_t n, std::string& out, std::string& msg) {
    std::string rec;
    int ios = counted_records::read_any_record(unit, rec, msg);
    if (ios != 0) return ios;
    // With n = 4, a record "AB" gives "AB" plus two blanks, and "ABCDEF" gives "ABCD". The fixed
    // width lets callers compare without looking at record lengths. On a failed read, out keeps
    // its old value.
    out = vt::pad(rec.substr(0, std::min(n, rec.size())), n);
    return 0;
}

}  // namespace

// ---- finding a header and its number of values ----------------------------------------------

void rhmdv2(std::int32_t thisunit, std::string_view readstyle, std::string_view header, bool headermustexist,
            bool& found, std::int32_t& ndata, std::string& errmes) {
    vt_callinfo::scope trace("RHMDV2");
    const std::string_view style = vt::trim_right(readstyle);
    found = false;
    if (style == "ha") {
        // Header-array files are answered from the index, so the place where the unit stands does
        // not matter here. ndata is fetched only after the header is known to exist, because the
        // size lookup stops the run for a missing one.
        found = har_files::file_has_header(thisunit, header);
        if (found) hahmd0(thisunit, header, ndata, errmes);
    } else if (style == "4b") {
        std::string& buf = vtbas1_variables::tfilpb;
        // psfils insists that its buffer is exactly as long as the name it searches for, hence the
        // padding to header.size().
        buf = vt::pad("", header.size());
        psfils(thisunit, header, buf, found, errmes);
        // This relies on psfils leaving the unit just behind the header's name record, so that the
        // next record read is the one with the sizes.
        if (found) rhmd1(thisunit, true, ndata, errmes);
    } else {
        termination::error_stop("RHMDV2", "E-Unexpected ReadStyle:" + std::string(readstyle),
                                termination::prog_err_id);
    }
    if (found) return;
    // Callers that allow a missing header get -1, which cannot be mistaken for an empty header
    // with 0 values.
    ndata = -1;
    if (headermustexist) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "Header \"", vt::trim_right(header),
                               "\" not found.");
        termination::error_stop("RHMDV2", "E-Header not found", termination::prog_err_id);
    }
}

void rhmd1h(std::int32_t unit, std::string_view header, std::int32_t& ndata, std::string& errmes) {
    vt_callinfo::scope trace("RHMD1H");
    std::string wt;
    // The unit itself tells how it is to be read; the style found here picks the branch in rhmdv2.
    // As the header is required there, found needs no test afterwards.
    vtflwt("rd", unit, wt, errmes);
    bool found = false;
    rhmdv2(unit, wt, header, true, found, ndata, errmes);
}

void rhmd1v2(std::int32_t unit, bool isblnk, bool noskip, std::int32_t& ndata, std::string& errmes) {
    constexpr std::string_view name = "RHMD1V2";
    vt_callinfo::scope trace(name);
    // The record starts with four blanks when isblnk is set, then come two integers, krec and
    // ndata. They lie at offsets 4 and 8 of a 12-byte head with the blanks, and at 0 and 4 of an
    // 8-byte head without them.
    const std::size_t lf = isblnk ? 4 : 0;
    std::string head(lf + 2 * i4, '\0');
    std::string msg;
    int ios;
    if (!is_stream(unit)) {
        std::size_t got = 0;
        ios = vtio::read_record(unit, head.data(), head.size(), got, msg);
        if (ios != 0) read_failed(name, errmes, ios, unit);
        // The record-wise read has already moved past the whole record, however few bytes were
        // taken, so noskip has to step back over it.
        if (noskip) {
            ios = vtio::backspace_unit(unit, msg);
            if (ios != 0) read_failed(name, errmes, ios, unit);
        }
    } else {
        const std::int64_t start = vtio::stream_position(unit);
        std::int32_t lead = 0, trail = 0;
        ios = vtio::stream_read(unit, start, &lead, i4, msg);
        // A record shorter than the head is refused before its contents are read; otherwise the
        // integers would be taken from the trailing length or the next record.
        if (ios == 0 && lead < static_cast<std::int32_t>(head.size())) ios = vtio::err_corrupt;
        if (ios == 0) ios = vtio::stream_read(unit, 0, head.data(), head.size(), msg);
        // Both cases place the unit by reading four bytes that end where it should stand. With
        // start 101 and lead 12, noskip reads bytes 97 to 100 and stands at 101 again; otherwise
        // bytes 117 to 120 are read and the next record begins at 121. At the start of the file no
        // bytes lie before the record, so the unit is rewound instead.
        if (ios == 0) {
            // noskip: back to the record's start; otherwise past its trailing length.
            if (noskip) ios = start > i4 ? vtio::stream_read(unit, start - i4, &trail, i4, msg)
                                         : vtio::rewind_unit(unit, msg);
            else ios = vtio::stream_read(unit, start + i4 + lead, &trail, i4, msg);
        }
        if (ios != 0) read_failed(name, errmes, ios, unit);
    }
    std::int32_t krec = 0;
    // Copied bytewise because the character buffer gives no alignment guarantee for integers.
    std::memcpy(&krec, head.data() + lf, i4);
    std::memcpy(&ndata, head.data() + lf + i4, i4);
    // With noskip the unit must stay at the start of this record, so nothing more is read,
    // whatever krec says. The stop for records without blanks is therefore reached only when krec
    // is above 1 and the unit may move on.
    if (noskip || krec <= 1) return;
    if (!isblnk) termination::error_stop(name, "Deprecated feature HAR without blank", termination::user_err_id);
    std::string& tf = vtbas1_variables::tfilpb;
    tf = "    ";
    skarb(unit, 1, "    ", tf, errmes);
}

void rhmd1(std::int32_t unit, bool isblnk, std::int32_t& ndata, std::string& errmes) {
    // Without noskip the unit ends up behind the size record, ready for what follows.
    rhmd1v2(unit, isblnk, false, ndata, errmes);
}

// ---- kind and sizes of a header --------------------------------------------------------------

void hahmdv3(std::int32_t thisunit, std::string_view header, bool, bool, bool knowtp, char exdatatp1,
             char& founddatatp1, std::int32_t& numdim, std::array<std::int64_t, vtbas2::max_ha_args>& dimsz,
             std::int64_t& totalhere, vtbas2::tphabasicinfo& thishabasicinfo, std::int32_t& lenstrings,
             std::string& errmes) {
    vt_callinfo::scope trace("HAHMDV3");
    vt_header_interface::har_meta_type meta;
    vt_header_interface::compile_har_meta_data(thisunit, header, "DATA", meta);
    vt_header_interface::meta_to_basic(meta, thishabasicinfo);
    founddatatp1 = meta.data_type;
    lenstrings = meta.max_str_len_data;
    numdim = static_cast<std::int32_t>(std::min<std::size_t>(meta.dims.size(), vtbas2::max_ha_args));
    // Dimensions the header does not have stay 1, so callers may multiply or loop over the full
    // array without asking for numdim.
    dimsz.fill(1);
    totalhere = 1;
    // The product is formed in 64 bits: dimensions 3 and 4 give 12, and a header without
    // dimensions counts as one value. For type "1C" the result is replaced below, so 5 strings of
    // 12 characters give 5 and not 60.
    for (std::int32_t i = 0; i < numdim; ++i) {
        dimsz[i] = meta.dims[i];
        totalhere *= meta.dims[i];
    }
    // An old-layout string header counts its strings, not its characters.
    if (meta.dtype == "1C") totalhere = numdim > 0 ? dimsz[0] : 0;
    vt_header_interface::destroy_meta(meta);

    // The type is compared only when the caller expects a certain one; otherwise exdatatp1 has no
    // effect.
    if (knowtp) {
        bool dtok = false;
        vtcdt2(false, exdatatp1, founddatatp1, dtok, errmes);
        if (!dtok) termination::error_stop("HAHMDV3", "E-Unexpected data type", termination::user_err_id);
    }
}

void hahmd7(std::int32_t thisunit, std::string_view header, bool findheaderfirst, bool backspaceatend, bool knowtp,
            char exdatatp1, char& founddatatp1, std::int32_t& numdim,
            std::array<std::int32_t, vtbas2::max_ha_args>& dimsz, std::int32_t& totalhere, std::string& errmes) {
    vt_callinfo::scope trace("HAHMD7");
    std::array<std::int64_t, vtbas2::max_ha_args> d8{};
    std::int64_t total8 = 0;
    vtbas2::tphabasicinfo basic;
    std::int32_t lenstrings = 0;
    hahmdv3(thisunit, header, findheaderfirst, backspaceatend, knowtp, exdatatp1, founddatatp1, numdim, d8, total8,
            basic, lenstrings, errmes);
    // Sizes are worked out in 64 bits and narrowed one by one through vti8toi4. The whole array is
    // converted, which is possible because unused dimensions hold 1.
    for (std::size_t i = 0; i < d8.size(); ++i) vti8toi4(d8[i], dimsz[i], errmes);
    vti8toi4(total8, totalhere, errmes);
    // Callers of this method see one kind of real. The change comes last, so the type check in
    // hahmdv3 has already seen the kind as found on the file.
    if (founddatatp1 == 'd') founddatatp1 = 'r';
}

void hahmd1(std::int32_t unit, std::string_view header, std::int32_t& ndata, std::string& errmes) {
    vt_callinfo::scope trace("HAHMD1");
    char found = ' ';
    std::int32_t numdim = 0;
    std::array<std::int32_t, vtbas2::max_ha_args> dims{};
    // The type check is switched off, so the blank passed as expected type is a filler. Only the
    // total is handed on: a 3 by 4 header sets ndata to 12.
    hahmd7(unit, header, true, false, false, ' ', found, numdim, dims, ndata, errmes);
}

void hahmd0(std::int32_t thisunit, std::string_view thisheader, std::int32_t& ndata, std::string& errmes) {
    hahmd1(thisunit, thisheader, ndata, errmes);
}

// ---- listing ---------------------------------------------------------------------------------

void lsthd2(std::int32_t unit, bool counto, bool ishafile, std::int32_t mmhead, std::string_view dname,
            vt::array1<std::string>& head, std::size_t headwidth, std::int32_t& nhead, std::string& errmes) {
    constexpr std::string_view name = "LSTHD2";
    vt_callinfo::scope trace(name);
    // The width matters only when names are stored; a caller that just counts may pass any value.
    if (!counto && headwidth < vtbas2::ha_name_width)
        termination::error_stop(name, "E-Strings in HEAD() array may be too short", termination::prog_err_id);
    // The list never grows beyond the caller's array, whatever mmhead says.
    const std::int32_t room = static_cast<std::int32_t>(std::min<std::int64_t>(mmhead, head.size()));
    nhead = 0;
    if (ishafile) {
        vt::array1<str> names;
        har_files::get_headers_on_file(unit, names);
        nhead = static_cast<std::int32_t>(names.size());
        if (!counto) {
            // The full count is known at once here, so one call to incpar against room precedes
            // the first store into head.
            incpar(nhead, room, dname, errmes);
            for (std::int32_t i = 1; i <= nhead; ++i) head(i) = names(i).chars();
        }
    } else {
        // The list must cover the whole file, wherever the unit stood before.
        vtrew(unit, errmes);
        std::string first4, msg;
        while (true) {
            int ios = read_record_start(unit, 4, first4, msg);
            if (ios == vtio::st_eof) break;
            if (ios != 0) read_failed(name, errmes, ios, unit);
            // A record that begins with four blanks holds data; one that begins with other text is
            // a header name. The end of the file is the normal way out of this loop.
            if (vt::is_blank(first4)) continue;
            ++nhead;
            if (!counto) {
                // nhead already counts the new header, so the limit is looked at before
                // head(nhead) is written. With room for 10, the eleventh header reaches incpar as
                // 11.
                incpar(nhead, room, dname, errmes);
                head(nhead) = std::string(vt::trim_right(first4));
            }
        }
    }
    // The unit is left at its start for both kinds of file, also after mere counting; the earlier
    // position is not restored.
    vtrew(unit, errmes);
}

// ---- sequential search -----------------------------------------------------------------------

void psfils(std::int32_t unit, std::string_view chr, std::string& tempch, bool& succes, std::string& errmes) {
    constexpr std::string_view name = "PSFILS";
    vt_callinfo::scope trace(name);
    // Records are cut or padded to the length of chr, and the result lands in tempch, so both must
    // have the same length for the comparison to mean anything.
    if (chr.size() != tempch.size())
        termination::error_stop(name, "CHAR and TMPCH not the same length", termination::prog_err_id);
    std::string msg;
    // The search begins where the unit stands, which finds headers read in file order without
    // starting over. At the first end of file it rewinds and goes on once more to the end. After
    // record 7 of 10 it reads 8 to 10 and then 1 to 10.
    bool wrapped = false;
    succes = false;
    while (true) {
        int ios = read_record_start(unit, chr.size(), tempch, msg);
        if (ios == vtio::st_eof) {
            // Rewinding comes before the test, so a search without result also leaves the unit at
            // its start, with succes still false.
            vtrew(unit, errmes);
            if (wrapped) return;
            wrapped = true;
            continue;
        }
        if (ios != 0) {
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                                   vt::pad("Header is: " + std::string(chr), 80));
            termination::error_stop(name, errmes, termination::read_err_id, ios, unit);
        }
        // The comparison is exact, including letter case and blanks. On a match the unit stands
        // just behind the name record, which rhmdv2 builds on.
        if (tempch == chr) {
            succes = true;
            return;
        }
    }
}

void posfil(std::int32_t unit, std::string_view chr, std::string& tempch, std::string& errmes) {
    vt_callinfo::scope trace("POSFIL");
    bool succes = false;
    psfils(unit, chr, tempch, succes, errmes);
    // On success the unit stays behind the name record for the caller to read on; the rest of the
    // method reports the missing header and stops the run.
    if (succes) return;
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, " %% While searching unit number ",
                           std::to_string(unit), ",\\\\n  unable to find header '", vt::trim_right(chr),
                           "'.");
    vttun(unit);
    termination::error_stop("POSFIL", "E-Header \"" + std::string(chr) + "\" not found", termination::user_err_id);
}

// ---- report line -----------------------------------------------------------------------------

void rprwhsv3(std::string_view act, std::string_view type, std::int32_t nsize,
              const std::array<std::int64_t, vtbas2::max_ha_args>& size, std::int32_t stringlength, bool rphead,
              std::string_view header, std::int32_t linwid, std::string& errmes) {
    constexpr std::string_view name = "RPRWHSV3";
    vt_callinfo::scope trace(name);
    std::string eha;
    vteha(eha, errmes);
    // With reporting switched off the method ends here, before act and type are looked at, so
    // unexpected values for them stop the run only while reporting is on.
    if (vt::trim_right(eha) == "off") return;
    // Both codes must be exactly one character, since type[0] is read below and would have nothing
    // to refer to in an empty text.
    if (act.size() != 1 || type.size() != 1) termination::error_stop(name, "E-length error", termination::prog_err_id);
    std::string line;
    if (act == "r") line = "(Read ";
    else if (act == "w") line = "(Written ";
    else termination::error_stop(name, "E-ACT or TYPE incorrect", termination::prog_err_id);
    switch (type[0]) {
    case 'r': line += "real array, size "; break;
    case 's': line += "real (single) array, size "; break;
    case 'd': line += "real (double) array, size "; break;
    case 'i': line += "integer array, size "; break;
    case 'c': line += "array of strings, each of length " + std::to_string(stringlength) + ", size "; break;
    default: termination::error_stop(name, "E-ACT or TYPE incorrect", termination::prog_err_id);
    }
    // Dimensions beyond nsize count as 1. This array starts at index 1 while size starts at 0,
    // hence the shift in the copy loop, which also ignores an nsize above max_ha_args.
    vt::array1<std::int64_t> dims(vtbas2::max_ha_args, 1);
    for (std::int32_t i = 1; i <= std::min<std::int32_t>(nsize, vtbas2::max_ha_args); ++i) dims(i) = size[i - 1];
    std::int32_t acdim = -1, lchar = 0;
    std::string text(200, ' ');
    vtcxsz2i8(acdim, dims, text, lchar, errmes);
    // Only the first lchar characters of the 200-character buffer belong to the size text; the
    // rest is blank filling.
    line += text.substr(0, static_cast<std::size_t>(lchar));
    if (rphead) {
        // A blank header name still counts as one character. The test compares the line so far
        // plus the name with linwid: with 60 characters and a name of 4, a linwid of 64 stops the
        // run and 65 passes.
        const std::size_t l = std::max<std::size_t>(vt::len_trim(header), 1);
        if (static_cast<std::int64_t>(line.size() + l) >= linwid)
            termination::error_stop(name, "E-LINWID too small", termination::prog_err_id);
        line += ", header \"" + std::string(vt::trim_right(header)) + "\"";
    }
    line += ".)";
    // The report is cut at 200 characters, so a very long one can lose its closing bracket.
    if (line.size() > 200) line.resize(200);
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, vt::trim_right(line));
}

void rprwhs(std::string_view act, std::string_view type, std::int32_t nsize, const std::int32_t* size, bool rphead,
            std::string_view header, std::int32_t linwid, std::string& errmes) {
    vt_callinfo::scope trace("RPRWHS");
    // Only plain reals and integers come this way. The string length of 1 passed on below is
    // therefore a filler that never appears in the line.
    if (type != "r" && type != "i")
        termination::error_stop("RPRWHS", "E-Unexpected TYPE: " + std::string(type), termination::prog_err_id);
    std::array<std::int64_t, vtbas2::max_ha_args> s8;
    // The sizes are widened to the 64-bit array rprwhsv3 expects. Filling with 1 first gives the
    // dimensions beyond nsize a defined value.
    s8.fill(1);
    for (std::int32_t i = 0; i < std::min<std::int32_t>(nsize, vtbas2::max_ha_args); ++i) s8[i] = size[i];
    rprwhsv3(act, type, nsize, s8, 1, rphead, header, linwid, errmes);
}
