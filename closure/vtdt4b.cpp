// Copy of a text file into one character header.
#include "closure/vtdt4b.hpp"

#include <algorithm>

#include "headerarray/typed_get_put.hpp"
#include "platform/record_io.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_array1.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_text.hpp"

void vtdt4b(std::string_view action, std::int32_t inun, std::int32_t outun, std::string_view header,
            std::int32_t& nlines, bool& copied, std::string& errmes) {
    vt_callinfo::scope ci("VTDT4B");
    nlines = 0;
    copied = false;
    const auto act = vt::trim_right(action);
    if (vt::equal_nocase(act, "tto4b")) {
        errmes = "E-Tagged sequential files are not written by this program";
        termination::error_stop("VTDT4B", errmes, termination::prog_err_id);
        return;
    }
    if (!vt::equal_nocase(act, "ttoha")) {
        errmes = "E-Unexpected action: " + std::string(act);
        termination::error_stop("VTDT4B", errmes, termination::prog_err_id);
        return;
    }
    vt::array1<std::string> lines;
    std::size_t width = 1;
    std::string line, msg;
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
    if (nlines == 0) return;
    putcv(outun, header, lines, nlines, 1, nlines, static_cast<std::int32_t>(width), vtdt4b_long_name, errmes);
    copied = true;
}
