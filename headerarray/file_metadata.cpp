// Metadata headers of files and the copy of one header between files.
//
// XXWT is always written as an old-layout 1C header (name record, description record, counted
// character records), on header-array and tagged sequential files alike, so that every file's
// own write type reads back through vtflwt("rd").
#include "headerarray/file_metadata.hpp"

#include <cstring>

#include "files/close_position.hpp"
#include "headerarray/counted_records.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/typed_get_put.hpp"
#include "headerarray/header_records.hpp"
#include "platform/record_io.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_array1.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

constexpr std::string_view name = "VTFLWT";
constexpr std::int32_t i4 = 4;
constexpr std::int32_t max_named_records = 6;  // XXWT must be among the first six headers
// 4 blanks, the 2-character type, FULL, a 70-character name and three 4-byte integers: 92 bytes,
// with the last integer at offset 88.
constexpr std::size_t description_len = 4 + 2 + 4 + 70 + 3 * i4;

// A unit that cannot be inquired counts as not being a stream. The functions below take stream
// units for header-array files.
bool is_stream(std::int32_t unit) {
    vtio::UnitInfo info;
    return vtio::inquire_unit(unit, info) && info.access == vtio::Access::stream;
}

// The index may not exist at all, so it is tested before the lookup. Units are keyed by their
// number as text.
bool has_index(std::int32_t unit) {
    return har_files::index != nullptr && har_files::index->haskey(m_str::str_from_int(unit));
}

// Appends the four bytes in the machine's own byte order, as read_xxwt_value copies them back.
void put_i32(std::string& b, std::int32_t v) { b.append(reinterpret_cast<const char*>(&v), i4); }

[[noreturn]] void read_failed(const std::string& errmes, int ios, std::int32_t unit) {
    termination::error_stop(name, errmes, termination::read_err_id, ios, unit);
    // Keeps the noreturn promise even if error_stop comes back.
    std::abort();
}

// Reads the next record; on a stream unit its two lengths must agree. Returns the I/O status.
int next_record(std::int32_t unit, bool stream, std::string& rec, std::string& msg) {
    const int ios = counted_records::read_any_record(unit, rec, msg);
    // On other units the same status is simply returned, and the caller treats it as a failed
    // read.
    if (stream && ios == vtio::err_corrupt)
        termination::error_stop(name, "Mismatch in records length", termination::prog_err_id);
    return ios;
}

// Writes the name record, the description record and then the value through wr1c1b. These records
// go straight to the unit, past its index, so on an indexed stream the new header is parsed back
// from its start and added there; otherwise lookups through the index would not find it.
void write_xxwt(std::int32_t unit, bool stream, std::string_view value, std::string& errmes) {
    std::string msg;
    std::int64_t pos = 0;
    if (stream) {
        // Header-array files grow at their end.
        vtio::stream_read(unit, vtio::file_size(unit) + 1, nullptr, 0, msg);
        // Remembers where the name record begins, because parsing the header back has to start
        // exactly there.
        pos = vtio::stream_position(unit);
    }
    // The four leading blanks matter: vtflwt tells a name record from other records by its first
    // four characters not being blank. The last of the three integers is the string length that
    // read_xxwt_value takes out again.
    std::string desc = "    1CFULL" + vt::pad(file_metadata::xxwt_long_name, 70);
    put_i32(desc, 2);
    put_i32(desc, 1);
    put_i32(desc, 2);
    for (std::string_view rec : {std::string_view("XXWT"), std::string_view(desc)}) {
        int ios = counted_records::write_any_record(unit, rec, msg);
        if (ios != 0) termination::error_stop(name, errmes, termination::write_err_id, ios, unit);
    }
    std::int32_t mrecl = 0;
    std::string ignored;
    vtbnf1("mmrlch", mrecl, ignored);
    vt::array1<std::string> one{std::string(value)};
    wr1c1b(unit, 1, one, 2, 1, 1, mrecl, "    ", errmes);
    if (stream && has_index(unit)) {
        // Header-array files know their headers through the unit's index: parse what was written.
        vtio::stream_read(unit, pos, nullptr, 0, msg);
        header_index_types::header_index* h = nullptr;
        header_index_types::header_index_init(h);
        const header_records::release_at_end<header_index_types::header_index> held_h(h);
        bool at_end = false;
        read_header_methods::parse_next_header(unit, h, at_end);
        har_files::add_header_to_har_file(unit, h);
        header_index_types::header_index_release(h);
    }
}

// The value of XXWT just after its name record, or empty when it cannot be taken.
std::string read_xxwt_value(std::int32_t unit, bool stream, std::string& errmes) {
    std::string rec, msg;
    int ios = next_record(unit, stream, rec, msg);
    // A record that was read without error but is under 92 bytes is reported as a short record,
    // since the length field below would lie outside it.
    if (ios != 0 || rec.size() < description_len) read_failed(errmes, ios != 0 ? ios : vtio::err_short_record, unit);
    std::int32_t clen = 0;
    std::memcpy(&clen, rec.data() + description_len - i4, i4);
    // A reference to the shared header name, not a copy: blanking it here and what the readers do
    // with it change vtbas1_variables::tfilpb itself.
    std::string& tf = vtbas1_variables::tfilpb;
    tf = "    ";
    vt::array1<std::string> one(1);
    std::int32_t total = 0;
    // The length from the file sizes the read on a stream, with at least 2 characters so that a
    // stored length of 0 or 1 still leaves room for a write type. Other units are read at the
    // fixed width of 2.
    if (stream) xmrcbd(unit, 1, "XXWT", one, std::max(clen, 2), 1, clen, total, "    ", tf, errmes);
    else r1c1bd(unit, 1, "XXWT", one, 2, 1, total, "    ", tf, errmes);
    return vt::pad(one(1), 2);
}

}  // namespace

// Writes or finds the write type of a file. Reading rewinds the unit before and after the search,
// so the caller gets it back at its start and loses any earlier position; writing does not rewind.
// Trailing blanks of action are ignored.
void vtflwt(std::string_view action, std::int32_t thisunit, std::string& thisfilewritetype, std::string& errmes) {
    vt_callinfo::scope trace(name);
    const bool stream = is_stream(thisunit);
    const std::string_view act = vt::trim_right(action);
    if (act == "wr") {
        const std::string value = vt::pad(thisfilewritetype, 2);
        vtbas1_variables::putcv_write_log_report = false;
        write_xxwt(thisunit, stream, value, errmes);
        vtbas1_variables::putcv_write_log_report = true;
        if (value != "4b" && value != "ha")
            termination::error_stop(name, "E-Unexpected WriteType:" + value, termination::prog_err_id);
        return;
    }
    if (act != "rd") termination::error_stop(name, "E-Unexpected ACTION:" + std::string(action), termination::prog_err_id);

    vtrew(thisunit, errmes);
    std::string rec, msg, found;
    std::int32_t nheader = 0;
    while (found.empty()) {
        int ios = next_record(thisunit, stream, rec, msg);
        // Reaching the end of the file is no error: the file has no XXWT among the headers seen,
        // and the default below applies.
        if (ios == vtio::st_eof) break;
        if (ios != 0) read_failed(errmes, ios, thisunit);
        vtbas1_variables::tfilpb = vt::pad(rec.substr(0, std::min<std::size_t>(4, rec.size())), 4);
        // Records that begin with four blanks, such as description records, are no header names
        // and do not count towards the limit.
        if (vt::is_blank(vtbas1_variables::tfilpb)) continue;
        ++nheader;
        if (vtbas1_variables::tfilpb == "XXWT") {
            // Must follow at once, since the next record on the unit has to be the description of
            // XXWT.
            found = read_xxwt_value(thisunit, stream, errmes);
            break;
        }
        // Tested after the name, so XXWT as the sixth header is still found, while a seventh
        // header is not reached.
        if (nheader >= max_named_records) break;
    }
    // A file without XXWT counts as 4b. A stored value of two blanks is not empty, so it does not
    // get this default and ends in the error below.
    thisfilewritetype = found.empty() ? "4b" : found;
    if (thisfilewritetype != "4b" && thisfilewritetype != "ha")
        termination::error_stop(name, "E-Unexpected WriteType:" + thisfilewritetype, termination::prog_err_id);
    vtrew(thisunit, errmes);
}

// Writes the number as a single integer under XXNB, or reads it back.
void vtflnb(std::string_view action, std::int32_t thisunit, std::int32_t& numberofblanks, std::string& errmes) {
    vt_callinfo::scope trace("VTFLNB");
    const std::string_view act = vt::trim_right(action);
    if (act == "wr") {
        vt::array1<std::int32_t> one{numberofblanks};
        putiv(thisunit, "XXNB", one, 1, 1, 1, 1, file_metadata::xxnb_long_name, errmes);
    } else if (act == "rd") {
        // The result for a file without XXNB. The header is looked up first, so its absence is not
        // treated as a failed read.
        numberofblanks = 4;
        if (!har_files::file_has_header(thisunit, "XXNB")) return;
        vt::array1<std::int32_t> one{4};
        std::string lname;
        getimc(thisunit, "XXNB", one, 1, 1, 1, 1, lname, errmes);
        numberofblanks = one(1);
    } else {
        termination::error_stop("VTFLNB", "E-Unexpected ACTION:" + std::string(action), termination::prog_err_id);
    }
}

void wrhist(std::int32_t unit, std::int32_t mmhist, const vt::array1<std::string>& hist, std::int32_t histlen,
            std::int32_t nhist, std::string& errmes) {
    vt_callinfo::scope trace("WRHIST");
    // Checked before anything is written, so a wrong width leaves the file without a partial
    // history header.
    if (histlen != file_metadata::history_width) {
        errmes = "E-UNEXPECTED LENGTH OF HISTORY RECORDS";
        termination::error_stop("WRHIST", errmes, termination::user_err_id);
    }
    // The flag is lowered for this one call and ends as true, whatever it was on entry.
    vtbas1_variables::putcv_write_log_report = false;
    putcv(unit, "XXHS", hist, mmhist, 1, nhist, histlen, file_metadata::xxhs_long_name, errmes);
    vtbas1_variables::putcv_write_log_report = true;
}

void vtwpri(std::int32_t thisunit, std::string& errmes) {
    vt_callinfo::scope trace("VTWPRI");
    // The value that is written if vtpvi leaves its argument unchanged.
    std::int32_t program = 1;
    vtpvi(program);
    vt::array1<std::int32_t> v{program, vtruni::value(14)};
    putiv(thisunit, "XXPR", v, 2, 1, 2, 1, file_metadata::xxpr_long_name, errmes);
}

// Hands the whole copy to transfer_header. The message argument is unnamed, so the caller's string
// comes back unchanged and says nothing about the outcome.
void vttrhd(std::string_view header, std::int32_t inun, std::int32_t outun, std::string&) {
    vt_callinfo::scope trace("VTTRHD");
    read_header_methods::transfer_header(header, inun, outun);
}
