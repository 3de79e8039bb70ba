// Copy of a text file into one character header.
#include "closure/vtdt4b.hpp"

#include <algorithm>

#include <cstring>

#include "headerarray/counted_records.hpp"
#include "headerarray/typed_get_put.hpp"
#include "platform/record_io.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_array1.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_text.hpp"

namespace {

// Appends the four bytes of v as they lie in memory, so the integer goes into the record in binary
// and in the machine's own byte order, not as digits.
void put_i32(std::string& rec, std::int32_t v) {
    char b[4];
    std::memcpy(b, &v, 4);
    rec.append(b, 4);
}

// A tagged sequential file: the header's name record, its description record (kind, long name,
// number of strings and their length) and the strings as counted records, every record wide
// enough for one whole line.
void write_counted_lines(std::int32_t outun, std::string_view header, const vt::array1<std::string>& lines,
                         std::int32_t nlines, std::int32_t width, std::string& errmes) {
    // Ten characters and the long name padded to 70 make 80; the three integers after them bring
    // the record to 92 bytes.
    std::string desc = "    1CFULL" + vt::pad(vtdt4b_long_name, 70);
    put_i32(desc, 2);
    put_i32(desc, nlines);
    put_i32(desc, width);
    std::string msg;
    for (const std::string& rec : {vt::pad(header, 4), desc}) {
        const int ios = counted_records::write_any_record(outun, rec, msg);
        if (ios != 0) {
            errmes = "E-Error writing " + std::string(header) + ": " + msg;
            termination::error_stop("VTDT4B", errmes, termination::write_err_id, ios, outun);
            return;
        }
    }
    std::int32_t mrecl = 0;
    std::string ignored;
    vtbnf1("mmrlch", mrecl, ignored);
    // mrecl is raised to width + 4 when it is lower: a longest line of 200 characters gives at
    // least 204.
    mrecl = std::max(mrecl, width + 4);
    wr1c1b(outun, nlines, lines, width, 1, nlines, mrecl, "    ", errmes);
}

}  // namespace

void vtdt4b(std::string_view action, std::int32_t inun, std::int32_t outun, std::string_view header,
            std::int32_t& nlines, bool& copied, std::string& errmes) {
    vt_callinfo::scope ci("VTDT4B");
    // Both results are reset first, so a return for a bad action or a read error leaves 0 lines
    // and nothing copied.
    nlines = 0;
    copied = false;
    const auto act = vt::trim_right(action);
    const bool to4b = vt::equal_nocase(act, "tto4b");
    if (!to4b && !vt::equal_nocase(act, "ttoha")) {
        errmes = "E-Unexpected action: " + std::string(act);
        termination::error_stop("VTDT4B", errmes, termination::prog_err_id);
        return;
    }
    vt::array1<std::string> lines;
    // Starting at 1 keeps the string length above zero when the file holds only empty lines.
    std::size_t width = 1;
    std::string line, msg;
    // The whole file is kept in memory because the number of lines and the greatest width must be
    // known before the header is written. Status -1 ends the input; any other nonzero status is an
    // error.
    for (;;) {
        const int ios = vtio::read_line(inun, line, msg);
        if (ios == -1) break;
        if (ios != 0) {
            errmes = "E-Error reading the text file to copy: " + msg;
            termination::error_stop("VTDT4B", errmes, termination::read_err_id, ios, inun);
            return;
        }
        lines.push_back(line);
        width = std::max(width, line.size());
    }
    nlines = static_cast<std::int32_t>(lines.size());
    // An empty file is no error: no header is written and copied stays false.
    if (nlines == 0) return;
    if (to4b) {
        write_counted_lines(outun, header, lines, nlines, static_cast<std::int32_t>(width), errmes);
        copied = true;
        return;
    }
    putcv(outun, header, lines, nlines, 1, nlines, static_cast<std::int32_t>(width), vtdt4b_long_name, errmes);
    copied = true;
}
