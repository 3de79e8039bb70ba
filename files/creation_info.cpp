// Creation information and model date stamps.
#include "files/creation_info.hpp"

#include <cstring>

#include "files/close_position.hpp"
#include "files/files_internal.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/typed_get_put.hpp"
#include "platform/record_io.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_array1.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_clock.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace vb = vtbas1_variables;
using files_internal::begins_e;

namespace {

// Writes and reads back a record of the program, release and date that made a file, in the layout
// each kind of file needs, and also the 40-character date stamps kept under a header. wrcref turns
// its file-type word into a Kind, builds three 70-character fields and writes them as header
// arrays, lines, records or comment text. rcrepw rewinds the file, looks for the same layout and
// passes the fields to echo, or leaves through no_information when the mark is absent. wrtmdt and
// rdtmdt are a pair of the same sort. Writers of header arrays share the flag
// vb::putcv_write_log_report, which is set to true again after their putcv calls.
constexpr std::int32_t release_number = 120000;
constexpr int release_position = 14;
constexpr std::string_view crei_long_name = "CREATION INFORMATION";
constexpr std::string_view xxcp_long_name = "Ardemos compiler used to make EXE which created this file";
// wrcref pads and cuts the compiler name to this width and echo reads it back with the same one,
// so both sides change together.
constexpr std::size_t compiler_width = 6;
// Longest line that rdtmdt compares: longer lines are cut to it, and the header looked for must be
// shorter.
constexpr std::size_t stamp_line_width = 80;

// The file type once its word is known. Both wrcref and rcrepw stop on other; print can be written
// but not read back.
enum class Kind { header, formatted, unformatted, print, other };

Kind kind_of(std::string_view ftype) {
    if (vt::equal_nocase(ftype, "header")) return Kind::header;
    if (vt::equal_nocase(ftype, "formatted")) return Kind::formatted;
    if (vt::equal_nocase(ftype, "unformatted")) return Kind::unformatted;
    if (vt::equal_nocase(ftype, "print")) return Kind::print;
    return Kind::other;
}

// Pads first and cuts after, so the result is 70 characters whatever comes in: a 10-character name
// gains 60 blanks, an 80-character one loses its last 10. The fixed offsets at which rcrepw cuts
// an unformatted record rest on this.
std::string field(std::string_view s) { return vt::pad(s, crei_field_width).substr(0, crei_field_width); }

// Reads a character header of specns strings of spchl characters.
void get_strings(std::int32_t unit, std::string_view header, std::int32_t specns, std::int32_t spchl,
                 vt::array1<std::string>& values, std::string& errmes) {
    // values gets its specns elements before getcvc fills them, and callers then read them from
    // index 1. The long name that comes back is dropped.
    values.assign(specns, std::string());
    std::string lname;
    getcvc(unit, header, values, specns, 1, specns, spchl, lname, errmes);
}

// Prints date, program and release without their trailing blanks, so the padding of the fields
// does not show. A file that holds no date comes here with a blank f3, and the date then prints as
// nothing.
void echo(std::int32_t inun, std::int32_t outun, bool header, const std::string& f1, const std::string& f2,
          const std::string& f3, std::string& errmes) {
    vt_output::vt_to_out_7(
        vt_output::out_mode::file_if_unit, outun, str("\\\\n !  This file was created "),
        str(vt::trim_right(f3)), str(" by the program\\\\n !    "), str(vt::trim_right(f1)), str("\\\\n "),
        str("!  which accesses some of the routines in the Vortane software release\\\\n !    "),
        str(vt::trim_right(f2)));
    // XXCP is looked up just for header-array files. One that has XXCR but no XXCP gets the blank
    // line instead of the compiler text.
    if (header && har_files::file_has_header(inun, "XXCP")) {
        vt::array1<std::string> cp;
        get_strings(inun, "XXCP", 1, static_cast<std::int32_t>(compiler_width), cp, errmes);
        vt_output::vt_to_out_3(vt_output::out_mode::file_if_unit, outun,
                               str(" !  [The program which created this file was compiled with "),
                               str(vt::trim_right(cp(1))), str(".]\\\\n"));
    } else {
        vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, outun, str(" "));
    }
}

// The way out of rcrepw when no creation information is taken. The rewind undoes the test reads,
// so the caller finds the file at its start. A missing mark is a normal outcome, so the run is not
// stopped here.
void no_information(std::int32_t inun, bool write, std::int32_t outun, std::string& errmes) {
    vtrew(inun, errmes);
    if (write)
        vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, outun,
                               str("\\\\n !  (There is no CREATION information on this file.)\\\\n"));
}

// Reached when the CREI mark has been read and a later read fails. Unlike a missing mark this is
// an error, so the run is stopped.
void read_failure(std::string_view ftype, int ios, std::string& errmes) {
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           str("\\\\n **ERROR reading Creation Information from this file."));
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("    (FILE TYPE IS '"),
                           str(vt::trim_right(ftype)), str("'.)"));
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str(" (IOSTAT value is "),
                           m_str::str_from_int(ios), str(".)"));
    errmes = "E--ERROR READING CREATION INFORMATION";
    termination::error_stop("RCREPW", errmes, termination::user_err_id);
}

// First record of an unformatted file as 4 characters; false on end of file or error.
bool first_record(std::int32_t unit, std::string& head) {
    char buf[4];
    std::size_t got = 0;
    std::string msg;
    // head is filled just on status 0; after a failure it keeps its old value, so callers test the
    // result before they look at it.
    if (vtio::read_record(unit, buf, 4, got, msg) != 0) return false;
    head.assign(buf, 4);
    return true;
}

}  // namespace

void relinf(std::string& releas, std::string& errmes, std::size_t width) {
    // Each call also stores the number in this vtruni slot, besides building the text.
    vtruni::value(release_position) = release_number;
    std::string d(12, ' ');
    std::int32_t len = 0;
    vtpitc(release_number, d, len, errmes);
    d.resize(static_cast<std::size_t>(len));
    // The digits 120000 are cut into 12, 0 and 000, which gives 12.0.000. The cut points are
    // fixed, so a release number needs six digits to keep this form; with fewer than three,
    // substr(3, 3) throws.
    const std::string number = d.substr(0, 2) + "." + d.substr(2, 1) + "." + d.substr(3, 3);
    releas = "<Vortane Release " + number + "  " + " September 2018" + ">";
    // The text with 12.0.000 is 43 characters long and fits the default width of 70. A smaller
    // width takes characters off the end, the closing bracket first.
    if (releas.size() > width) releas.resize(width);
}

// The type is checked before anything is written, so an unknown word puts nothing in the file. f1
// is the program, f2 the release, f3 the date. Each layout but print has its counterpart in
// rcrepw, and the two must change together.
void wrcref(std::int32_t unit, std::string_view prognv, std::string_view ftype, std::string& errmes) {
    vt_callinfo::scope ci("WRCREF");
    const Kind k = kind_of(ftype);
    if (k == Kind::other) {
        errmes = "E-UNEXPECTED FILE TYPE";
        termination::error_stop("WRCREF", errmes, termination::prog_err_id);
        return;
    }
    std::string rel, date;
    relinf(rel, errmes);
    vttdc(date, errmes, crei_field_width);
    const std::string f1 = field(prognv), f2 = field(rel), f3 = field(date);
    std::string msg;
    int ios = 0;
    switch (k) {
        case Kind::header: {
            // The flag stays false for the three putcv calls of this case. A new return placed
            // between them would leave it false for later calls elsewhere.
            vb::putcv_write_log_report = false;
            // Program and release share XXCR as two strings; the date has a header of its own,
            // which rcrepw treats as optional.
            vt::array1<std::string> cr{f1, f2};
            putcv(unit, "XXCR", cr, 2, 1, 2, static_cast<std::int32_t>(crei_field_width), crei_long_name, errmes);
            vt::array1<std::string> cd{f3};
            putcv(unit, "XXCD", cd, 1, 1, 1, static_cast<std::int32_t>(crei_field_width), crei_long_name, errmes);
            std::string cmp;
            vtccmp(cmp, errmes);
            vt::array1<std::string> cp{vt::pad(cmp, compiler_width).substr(0, compiler_width)};
            putcv(unit, "XXCP", cp, 1, 1, 1, static_cast<std::int32_t>(compiler_width), xxcp_long_name, errmes);
            vb::putcv_write_log_report = true;
            return;
        }
        case Kind::formatted:
            // Three lines: the mark, the program and the release. The date is not part of this
            // layout, so rcrepw passes on a blank one. After a failure the remaining lines are
            // skipped and ios keeps the first bad status.
            ios = vtio::write_line(unit, "CREI", msg);
            if (ios == 0) ios = vtio::write_line(unit, f1, msg);
            if (ios == 0) ios = vtio::write_line(unit, f2, msg);
            break;
        case Kind::unformatted: {
            // The mark is a record of its own, so that first_record can test a file by reading 4
            // characters.
            ios = vtio::write_record(unit, "CREI", 4, msg);
            // Four blanks and three fields of 70 make 214 characters, which is crei_record_len.
            // rcrepw takes the fields from offsets 4, 74 and 144.
            const std::string rec = "    " + f1 + f2 + f3;
            if (ios == 0) ios = vtio::write_record(unit, rec.data(), rec.size(), msg);
            break;
        }
        // Reached for print alone, since other was refused above. This is text for a person to
        // read, and rcrepw refuses the type.
        default:
            vt_output::vt_to_out_9(
                vt_output::out_mode::file, unit, str("\\\\n ! This file was created "),
                str(vt::trim_right(f3)), str(" by the program\\\\n !  "), str(vt::trim_right(f1)),
                str("\\\\n "),
                str("! which accesses some of the routines in the Vortane software release\\\\n !  "),
                str(vt::trim_right(f2)), str("\\\\n"), str(""));
            return;
    }
    // Just the formatted and unformatted cases come here; the other two have returned.
    if (ios != 0) termination::error_stop("WRCREF", errmes, termination::write_err_id, ios, unit);
}

// Looks for the mark first and reads the fields after it. k can change from unformatted to header
// on the way, so the header block has to follow the unformatted one.
void rcrepw(std::int32_t inun, std::string_view ftype, bool write, std::int32_t outun, std::string& errmes) {
    Kind k = kind_of(ftype);
    if (k == Kind::print) {
        errmes = "E-Print file creation read error";
        termination::error_stop("RCREPW", errmes, termination::prog_err_id);
        return;
    }
    if (k == Kind::other) {
        errmes = "E-UNEXPECTED FILE TYPE " + std::string(ftype);
        termination::error_stop("RCREPW", errmes, termination::user_err_id);
        return;
    }
    vtrew(inun, errmes);
    // The date starts as 70 blanks and stays so where the file holds none: formatted files, old
    // unformatted records and header arrays without XXCD.
    std::string f1, f2, f3(crei_field_width, ' ');
    std::string msg;

    if (k == Kind::unformatted) {
        std::string head;
        if (!first_record(inun, head)) return no_information(inun, write, outun, errmes);
        // A header-array file may also be passed as unformatted; the first 4 characters then show
        // XXCR instead of CREI.
        if (head == "XXCR") {
            // Only a stream unit opened as a header-array file has a header index.
            vtio::UnitInfo info;
            if (!vtio::inquire_unit(inun, info) || info.access != vtio::Access::stream)
                return no_information(inun, write, outun, errmes);
            vtrew(inun, errmes);
            k = Kind::header;
        } else if (head != "CREI") {
            return no_information(inun, write, outun, errmes);
        } else {
            char rec[crei_record_len];
            std::size_t got = 0;
            int ios = vtio::read_record(inun, rec, crei_record_len, got, msg);
            std::size_t used = crei_record_len;
            // A positive status leads to a second try with the 144-character layout, which has to
            // go back to the start and pass the mark again to reach the same record. A negative
            // status, or a failure of the second try, ends in read_failure.
            if (ios > 0) {
                // the older, shorter record without the date
                vtrew(inun, errmes);
                if (!first_record(inun, head)) return no_information(inun, write, outun, errmes);
                if (head != "CREI") {
                    errmes = "E-Expected CREI";
                    termination::error_stop("RCREPW", errmes, termination::prog_err_id);
                    return;
                }
                ios = vtio::read_record(inun, rec, crei_old_record_len, got, msg);
                used = crei_old_record_len;
            }
            if (ios != 0) return read_failure(ftype, ios, errmes);
            tsteqc(std::string_view(rec, 4), "    ", "E 3 210", errmes);
            f1.assign(rec + 4, crei_field_width);
            f2.assign(rec + 4 + crei_field_width, crei_field_width);
            // The date would begin at offset 4 + 2 * 70 = 144, just where the old record ends, so
            // it is taken from the long record alone.
            if (used == crei_record_len) f3.assign(rec + 4 + 2 * crei_field_width, crei_field_width);
            if (write) echo(inun, outun, false, f1, f2, f3, errmes);
            return;
        }
    }

    if (k == Kind::header) {
        // Without write a header-array file is just rewound and none of its strings are read, so
        // the echo below needs no test of write.
        if (!write || !har_files::file_has_header(inun, "XXCR")) return no_information(inun, write, outun, errmes);
        vt::array1<std::string> cr;
        get_strings(inun, "XXCR", 2, static_cast<std::int32_t>(crei_field_width), cr, errmes);
        f1 = cr(1);
        f2 = cr(2);
        if (har_files::file_has_header(inun, "XXCD")) {
            vt::array1<std::string> cd;
            get_strings(inun, "XXCD", 1, static_cast<std::int32_t>(crei_field_width), cd, errmes);
            f3 = cd(1);
        }
        echo(inun, outun, true, f1, f2, f3, errmes);
        return;
    }

    // formatted
    std::string line;
    // Just the first four characters count, so a line with more text after CREI is still taken as
    // the mark.
    if (vtio::read_line(inun, line, msg) != 0 || vt::pad(line, 4).substr(0, 4) != "CREI")
        return no_information(inun, write, outun, errmes);
    // The next two lines hold program and release in the order wrcref wrote them; field brings
    // each back to 70 characters if its trailing blanks are gone.
    int ios = vtio::read_line(inun, line, msg);
    if (ios == 0) f1 = field(line);
    if (ios == 0) ios = vtio::read_line(inun, line, msg);
    if (ios == 0) f2 = field(line);
    if (ios != 0) return read_failure(ftype, ios, errmes);
    if (write) echo(inun, outun, false, f1, f2, f3, errmes);
}

void wrtmdt(std::int32_t outun, std::string_view filtyp, std::string_view tmdate, std::string_view header,
            std::string_view lname, std::string& errmes) {
    vt_callinfo::scope ci("WRTMDT");
    // Checked before anything is written, because putcv is told a width of 40. A caller with a
    // shorter date must pad it first.
    if (tmdate.size() != tmdate_width) {
        errmes = "E-Unexpected TMDATE length";
        termination::error_stop("WRTMDT", errmes, termination::prog_err_id);
        return;
    }
    if (vt::equal_nocase(filtyp, "unformatted")) {
        // A header that begins with XX, in either letter case, is written with the flag off, as in
        // wrcref. For other headers the flag is not touched before putcv.
        if (header.size() >= 2 && vt::equal_nocase(header.substr(0, 2), "XX")) vb::putcv_write_log_report = false;
        vt::array1<std::string> one{std::string(tmdate)};
        putcv(outun, header, one, 1, 1, 1, static_cast<std::int32_t>(tmdate_width), lname, errmes);
        vb::putcv_write_log_report = true;
        return;
    }
    if (vt::equal_nocase(filtyp, "formatted")) {
        std::string msg;
        // A header shorter than 4 characters is padded, so AB gets two blanks after it; a longer
        // one stays as it is. rdtmdt trims both sides before it compares, so the padding does not
        // hide the stamp.
        int ios = vtio::write_line(outun, vt::pad(header, std::max<std::size_t>(header.size(), 4)), msg);
        if (ios == 0) ios = vtio::write_line(outun, tmdate, msg);
        if (ios != 0) termination::error_stop("WRTMDT", errmes, termination::write_err_id, ios, outun);
        return;
    }
    errmes = "E-Unexpected FILTYP";
    termination::error_stop("WRTMDT", errmes, termination::prog_err_id);
}

void rdtmdt(std::int32_t rdunit, std::string_view filtyp, std::string_view header, bool& found, std::string& tmdate,
            std::string& lname, std::string& errmes) {
    vt_callinfo::scope ci("RDTMDT");
    if (tmdate.size() != tmdate_width) {
        errmes = "E-Unexpected TMDATE length";
        termination::error_stop("RDTMDT", errmes, termination::prog_err_id);
        return;
    }
    // These values stand when the header is missing. The formatted layout has no long name, so
    // there lname stays ? even when the stamp is found.
    found = false;
    tmdate = vt::pad("??", tmdate_width);
    lname = "?";
    if (vt::equal_nocase(filtyp, "unformatted")) {
        found = har_files::file_has_header(rdunit, header);
        if (!found) return;
        vt::array1<std::string> one(1, std::string());
        getcvc(rdunit, header, one, 1, 1, 1, static_cast<std::int32_t>(tmdate_width), lname, errmes);
        tmdate = vt::pad(one(1), tmdate_width).substr(0, tmdate_width);
        return;
    }
    if (!vt::equal_nocase(filtyp, "formatted")) {
        errmes = "E-Unexpected FILTYP";
        termination::error_stop("RDTMDT", errmes, termination::prog_err_id);
        return;
    }
    vtrew(rdunit, errmes);
    // The lines compared below are cut to 80 characters, so the header has to stay below that
    // length.
    if (header.size() >= stamp_line_width) {
        errmes = "E-TEMPLN too short";
        termination::error_stop("RDTMDT", errmes, termination::prog_err_id);
        return;
    }
    std::string line, msg;
    const std::string_view want = vt::trim_right(header);
    for (;;) {
        int ios = vtio::read_line(rdunit, line, msg);
        // The end of the file during the search means there is no stamp, which is no error; found
        // is still false.
        if (ios == vtio::st_eof) return;
        if (ios != 0) {
            termination::error_stop("RDTMDT", errmes, termination::read_err_id, ios, rdunit);
            return;
        }
        if (line.size() > stamp_line_width) line.resize(stamp_line_width);
        // Trailing blanks do not count but letter case does, and the first line that matches wins.
        if (vt::trim_right(line) == want) break;
    }
    // The stamp is the line right after the header. A file that ends here has a header without its
    // stamp, so this end of file stops the run, unlike the one in the search.
    int ios = vtio::read_line(rdunit, line, msg);
    if (ios == vtio::st_eof) {
        termination::error_stop("RDTMDT", errmes, termination::end_in_read_err_id, std::nullopt, rdunit);
        return;
    }
    if (ios != 0) {
        termination::error_stop("RDTMDT", errmes, termination::read_err_id, ios, rdunit);
        return;
    }
    found = true;
    tmdate = vt::pad(line, tmdate_width).substr(0, tmdate_width);
}
