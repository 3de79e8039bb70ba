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
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           str("\\\\n %%WARNING. Corrupt VTMANUAL.HTM file. An error occurred reading"));
    vt_output::vt_to_out_5(
        vt_output::out_mode::terminal, 0,
        str("    " + fullnamevthtmmanfile.substr(0, static_cast<std::size_t>(lenfullnamevthtm))),
        str(".  To fix this please re-install the manual using the vtmanual.exe install\\\\n"),
        str("  program. You can download the Vortane manual from\\\\n"), str("    " + vtmanwebaddress),
        str(".\\\\n"));
}

// A date the printable form can be made of: eight digits yyyymmdd with a month 01 to 12 (the
// day digits are shown as they stand).
bool valid_date(std::int32_t yyyymmdd) {
    if (yyyymmdd < 10000000 || yyyymmdd > 99999999) return false;
    const std::int32_t month = yyyymmdd / 100 % 100;
    return month >= 1 && month <= 12;
}

}  // namespace

bool read_topic_block(const std::function<int(std::string&)>& next_line) {
    if (htm_manref_id.size() < mmnmanref) {
        htm_manref_id = vt::array1<std::string>(mmnmanref, std::string(20, '\0'));
        htm_manref_sectionno = vt::array1<std::string>(mmnmanref, std::string(12, '\0'));
        htm_manref_text = vt::array1<std::string>(mmnmanref, std::string(70, '\0'));
    }
    std::string line;
    // Reads the next line, cut at the reader's line length. The manual is optional: a read
    // error, or the end of the file where a line is required, makes it a corrupt file like any
    // other fault, and the run goes on with the built-in table.
    auto get = [&]() {
        if (next_line(line) != 0) return false;
        if (line.size() > static_cast<std::size_t>(maxlinelenvthtmmanfile))
            line.resize(static_cast<std::size_t>(maxlinelenvthtmmanfile));
        return true;
    };
    auto corrupt = [] {
        corrupt_file_warning();
        return false;
    };

    // Skip to the line holding the start marker.
    bool found = false;
    while (get()) {
        if (line.find("BeginHelpIDs") != std::string::npos) {
            found = true;
            break;
        }
    }
    if (!found || !get() || !read_header_line(line)) return corrupt();
    if (htm_nmanref > mmnmanref || !valid_date(htm_manref_creation_date)) return corrupt();
    for (std::int32_t i = 1; i <= htm_nmanref; ++i) {
        if (!get() || vt::len_trim(line) <= 32) return corrupt();
        const std::string l = vt::pad(line, 102);
        htm_manref_id(i) = l.substr(0, 20);
        htm_manref_sectionno(i) = l.substr(20, 12);
        htm_manref_text(i) = l.substr(32, 70);
    }
    if (!get() || line.find("EndHelpIDs") == std::string::npos) return corrupt();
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

    // Two places: the package directory (VTDIR when it is set; looked up here when no caller
    // has done so yet), then the fixed one.
    std::string vtdir;
    std::int32_t lvtdir = 0;
    getvtdir(vtdir, lvtdir, errmes);
    const std::string candidates[2] = {join_dir(std::string(vt::trim_right(vtdir)), vthtmmanfile),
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
    readok = read_topic_block(next_line);
    std::string msg;
    vtio::close_unit(unit, false, msg);
    vtunit("end", unit, errmes);
}

}  // namespace vtmanref
