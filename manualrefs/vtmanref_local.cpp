// The topic index of a locally installed manual (vtmanual.htm): finding, reading and searching it.
#include <algorithm>
#include <cctype>
#include <string>

#include "manualrefs/vtmanref.hpp"
#include "files/file_kinds.hpp"
#include "files/unit_pool.hpp"
#include "platform/kernel.hpp"
#include "platform/record_io.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace vtmanref {

namespace {

// Reads an integer edit field as default formatted input does: blanks are ignored, an
// all-blank field is 0, an optional sign. Returns false for any other character.
bool read_int_field(std::string_view field, std::int32_t& value) {
    std::int64_t v = 0;
    bool neg = false, seen_sign = false, seen_digit = false;
    for (char c : field) {
        if (c == ' ') continue;
        if ((c == '+' || c == '-') && !seen_sign && !seen_digit) {
            seen_sign = true;
            neg = c == '-';
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            seen_digit = true;
            v = v * 10 + (c - '0');
            if (v > 2147483647LL + (neg ? 1 : 0)) return false;
        } else {
            return false;
        }
    }
    value = static_cast<std::int32_t>(neg ? -v : v);
    return true;
}

// The header line: (i4,2X,i8,2X,i2,2X,i2,2X,i2).
bool read_header_line(const std::string& line) {
    const std::string l = vt::pad(line, 26);
    return read_int_field(std::string_view(l).substr(0, 4), htm_nmanref) &&
           read_int_field(std::string_view(l).substr(6, 8), htm_manref_creation_date) &&
           read_int_field(std::string_view(l).substr(16, 2), htm_manref_id_fwidth) &&
           read_int_field(std::string_view(l).substr(20, 2), htm_manref_sectionno_fwidth) &&
           read_int_field(std::string_view(l).substr(24, 2), htm_manref_text_fwidth);
}

void corrupt_file_warning() {
    vt_output::vt_to_out_1('t', 0, str("\\\\n %%WARNING. Corrupt VTMANUAL.HTM file. An error occurred reading"));
    vt_output::vt_to_out_5(
        't', 0, str("    " + fullnamevthtmmanfile.substr(0, static_cast<std::size_t>(lenfullnamevthtm))),
        str(".  To fix this please re-install the manual using the vtmanual.exe install\\\\n"),
        str("  program. You can download the Vortane manual from\\\\n"), str("    " + vtmanwebaddress),
        str(".\\\\n"));
}

constexpr const char* reader_name = "VTReadHTMManRefs";

}  // namespace

bool read_topic_block(const std::function<int(std::string&)>& next_line, std::int32_t unit, std::string& errmes) {
    if (htm_manref_id.size() < mmnmanref) {
        htm_manref_id = vt::array1<std::string>(mmnmanref, std::string(20, '\0'));
        htm_manref_sectionno = vt::array1<std::string>(mmnmanref, std::string(12, '\0'));
        htm_manref_text = vt::array1<std::string>(mmnmanref, std::string(70, '\0'));
    }
    std::string line;
    // Reads the next line, cut at the reader's line length; a read error or an end of file
    // where a line is required ends the run (the fatal stop may return in its continuation mode).
    auto get = [&](bool eof_fatal) {
        int ios = next_line(line);
        if (ios > 0) {
            termination::error_stop(reader_name, errmes, termination::read_err_id, ios, unit);
            return false;
        }
        if (ios < 0) {
            if (eof_fatal) termination::error_stop(reader_name, errmes, termination::end_in_read_err_id, ios, unit);
            return false;
        }
        if (line.size() > static_cast<std::size_t>(maxlinelenvthtmmanfile))
            line.resize(static_cast<std::size_t>(maxlinelenvthtmmanfile));
        return true;
    };

    // Skip to the line holding the start marker.
    bool found = false;
    while (get(false)) {
        if (line.find("BeginHelpIDs") != std::string::npos) {
            found = true;
            break;
        }
    }
    if (!found) {
        corrupt_file_warning();
        return false;
    }
    if (!get(true)) {
        corrupt_file_warning();
        return false;
    }
    if (!read_header_line(line)) {
        termination::error_stop(reader_name, errmes, termination::read_err_id, 1, unit);
        corrupt_file_warning();
        return false;
    }
    if (htm_nmanref > mmnmanref) {
        corrupt_file_warning();
        return false;
    }
    for (std::int32_t i = 1; i <= htm_nmanref; ++i) {
        if (!get(true) || vt::len_trim(line) <= 32) {
            corrupt_file_warning();
            return false;
        }
        const std::string l = vt::pad(line, 102);
        htm_manref_id(i) = l.substr(0, 20);
        htm_manref_sectionno(i) = l.substr(20, 12);
        htm_manref_text(i) = l.substr(32, 70);
    }
    if (!get(true) || line.find("EndHelpIDs") == std::string::npos) {
        corrupt_file_warning();
        return false;
    }
    return true;
}

}  // namespace vtmanref


namespace vtmanref {

namespace {

std::string join_dir(const std::string& dir, std::string_view name) {
    if (!dir.empty() && dir.back() == '/') return dir + std::string(name);
    return dir + "/" + std::string(name);
}

}  // namespace

void vtreadhtmmanrefs(bool& readok, std::string& errmes) {
    fullnamevthtmmanfile = "???";
    readok = false;
    std::int32_t unit = 0;
    vtuni2("new", unit, "MREFUN", errmes);

    // Two places: the package directory when the run has looked it up, then the fixed one.
    const std::string candidates[2] = {
        vtbas1_variables::envvaluevtdirknown
            ? join_dir(std::string(vt::trim_right(vtbas1_variables::envvaluevtdirasstring)), vthtmmanfile)
            : std::string("???"),
        join_dir(std::string(vt_default_package_dir), vthtmmanfile)};
    bool opened = false;
    for (const std::string& name : candidates) {
        fullnamevthtmmanfile = name;
        if (!vtkern::file_exists(name)) continue;
        vtio::OpenOptions opts;
        opts.status = "old";
        opts.form = vtio::Form::formatted;
        opts.read_only = true;
        std::string msg;
        if (vtio::open_unit(unit, name, opts, msg) == vtio::st_ok) {
            opened = true;
            break;
        }
    }
    if (!opened) {
        vtunit("end", unit, errmes);
        return;
    }
    lenfullnamevthtm = static_cast<std::int32_t>(std::max<std::size_t>(1, vt::len_trim(fullnamevthtmmanfile)));
    auto next_line = [unit](std::string& line) {
        std::string msg;
        return vtio::read_line(unit, line, msg);
    };
    readok = read_topic_block(next_line, unit, errmes);
    std::string msg;
    vtio::close_unit(unit, false, msg);
    vtunit("end", unit, errmes);
}

}  // namespace vtmanref
