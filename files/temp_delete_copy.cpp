// Temporary names, deleting, copying and appending.
#include "files/temp_delete_copy.hpp"

#include <filesystem>

#include "files/close_position.hpp"
#include "files/file_names.hpp"
#include "files/files_internal.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "platform/fs_process.hpp"
#include "platform/record_io.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace vb = vtbas1_variables;
using files_internal::begins_e;

namespace delete_seam {
namespace {
delete_function current = nullptr;
}
void set_delete_function(delete_function f) { current = f; }
}  // namespace delete_seam

namespace {

constexpr int delete_tries = 6;
constexpr std::int32_t after_delete_ms = 12;  // both pauses become one second
constexpr std::int32_t before_retry_ms = 28;
constexpr int temp_name_tries = 999999;
constexpr int unique_name_tries = 100;
constexpr std::size_t append_line_width = 256;

bool fs_delete(const std::string& name, std::string& msg) {
    if (delete_seam::current != nullptr) return delete_seam::current(name, msg);
    return vtfs::delete_file(name, true, msg);
}

// A name between double quotes on the command line of old is the same name without them.
std::string unquoted(std::string_view name) {
    std::string_view n = vt::trim(name);
    if (n.size() >= 2 && n.front() == '"' && n.back() == '"') n = n.substr(1, n.size() - 2);
    return std::string(n);
}

}  // namespace

void vttmn2(std::string_view suffix, std::string_view nothis, std::string& fname, std::string& errmes,
            unsigned mode) {
    vt_callinfo::scope ci("VTTMN2");
    std::string stem = "vtxxx";
    const std::string suf(suffix);
    for (std::int32_t k = 1; k <= 99; ++k) {
        std::string digits(12, ' ');
        std::int32_t len = 0;
        vtpitc(k, digits, len, errmes);
        stem = "vtxxx";
        stem.replace(5 - static_cast<std::size_t>(len), static_cast<std::size_t>(len), digits.substr(0, static_cast<std::size_t>(len)));
        const std::string candidate = stem + suf;
        if (vt::equal_nocase_trimmed(candidate, nothis)) continue;
        // Taking the name is the test: an existing file (or one made meanwhile) is passed over.
        std::string msg;
        const int rc = vtfs::create_exclusive(std::string(vt::trim_right(candidate)), msg, mode);
        if (rc == vtfs::create_ok) {
            fname = candidate;
            return;
        }
        if (rc == vtfs::create_failed) {
            fname = "vtxxx" + suf;
            return;
        }
    }
    // All 99 short names are taken (runs that ended early leave their temporary logs): a name
    // unique to this run, made exclusively as well.
    std::string msg, unique;
    if (vtfs::make_temp_file("", "vtxx", std::string(vt::trim_right(suf)), unique, msg, unique_name_tries, mode) &&
        !vt::equal_nocase_trimmed(unique, nothis)) {
        fname = unique;
        return;
    }
    fname = "vtxxx" + suf;
}

void vttmpn(std::string_view suffix, std::string& fname, std::string& errmes) {
    vt_callinfo::scope ci("VTTMPN");
    vttmn2(suffix, " ", fname, errmes);
}

void vtlahtmn(std::string_view suffix, std::string& tmpnam, std::string& errmes) {
    vt_callinfo::scope ci("VTLAHTMN");
    if (!vb::envvaluetempknown) {
        std::string env;
        std::int32_t lenv = -1;
        vtgetenv("TEMP", env, lenv, errmes);
        vb::envvaluetempasstring = lenv > 0 ? env.substr(0, static_cast<std::size_t>(lenv)) : std::string();
        vb::envvaluetempknown = true;
    }
    std::string dir(vt::trim_right(vb::envvaluetempasstring));
    if (dir.empty()) {
        // Without TEMP, the folder a Linux user names for temporary files, else the system's.
        std::string tmpdir;
        std::int32_t ltmp = -1;
        vtgetenv("TMPDIR", tmpdir, ltmp, errmes);
        dir = ltmp > 0 ? std::string(vt::trim_right(tmpdir.substr(0, static_cast<std::size_t>(ltmp)))) : "";
        if (dir.empty()) dir = "/tmp";
    }
    std::string msg;
    if (vtfs::make_temp_file(dir, "vt", std::string(vt::trim_right(suffix)), tmpnam, msg, temp_name_tries)) {
        if (tmpnam.size() > open_name_width) {
            // A name the openers cannot hold is of no use.
            vtfs::delete_file(tmpnam, true, msg);
        } else {
            return;
        }
    }
    vt_output::vt_to_out_1(
        vt_output::out_mode::terminal, 0,
        str(" \\\\n %% Unable to find a suitable name to use when\\\\n    converting binary "
            "file - see section 15.2.1 of VTD-4."));
    vt_output::vt_to_out_1(
        vt_output::out_mode::terminal, 0,
        str(" Please set Environment variable TEMP to point to a\\\\n   simple place such as "
            "C:\\TEMP and try again."));
    if (!vt::is_blank(vb::envvaluetempasstring))
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                               str(" [At present, it seems that TEMP points to\\\\n   "),
                               str(vt::trim_right(vb::envvaluetempasstring)), str("]\\\\n"));
    else
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               str(" [At present, it seems that TEMP is not set.]\\\\n"));
    errmes = "E-Cannot find new temporary file name";
    termination::error_stop("VTLAHTMN", errmes, termination::user_err_id);
}

void vttd1fl(std::string_view thisfilename, std::string_view methodtouse, std::string& errmes) {
    vt_callinfo::scope ci("VTTD1FL");
    const std::string name(vt::trim_right(thisfilename));
    if (methodtouse == "ardemos") {
        bool efo = false;
        vtefo(efo, errmes);
        vtsefo(false, errmes);
        std::int32_t unit = 0;
        vtuni2("new", unit, "DELFIL", errmes);
        bool openok = false;
        opflpn(unit, name, "old", "formatted", openok, errmes);
        if (openok) clseq(unit, "delete", errmes);
        vtunit("end", unit, errmes);
        vtsefo(efo, errmes);
        return;
    }
    if (methodtouse == "opsys") {
        std::string family;
        vtwopsys(family, errmes);
        if (family != "windows" && family != "unix") {
            errmes = "E-Unexpected operating system: " + vt::pad(family, 7);
            termination::error_stop("VTTD1FL", errmes, termination::prog_err_id);
            return;
        }
        // No command processor: the file system deletes the file; the result is examined by
        // the caller, as with the command. A name the run writes under a temporary name until it
        // has gone well is that file: the user's earlier one stays.
        std::string msg;
        fs_delete(vtio::physical_name(name), msg);
        return;
    }
    errmes = "E-Unexpected MethodToUse " + std::string(methodtouse);
    termination::error_stop("VTTD1FL", errmes, termination::prog_err_id);
}

void vtd1fl(std::string_view thisfilename, bool fataliffail, std::string& errmes) {
    vt_callinfo::scope ci("VTD1FL");
    for (int t = 1; t <= delete_tries; ++t) {
        vttd1fl(thisfilename, t % 2 == 1 ? "opsys" : "ardemos", errmes);
        vtjobs::vtsleep(after_delete_ms);
        bool exists = false;
        vtflexst(vt::trim_right(thisfilename), exists, errmes);
        if (!exists) return;
        if (t < delete_tries) vtjobs::vtsleep(before_retry_ms);
    }
    if (!fataliffail) return;
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("\\\\n Unable to delete file \""),
                           str(vt::trim_right(thisfilename)), str("\""));
    errmes = "E-Unable to delete file";
    termination::error_stop("VTD1FL", errmes, termination::user_err_id);
}

void vtdflifex(std::string_view thisfilename, bool fataliffail, std::string& errmes) {
    vt_callinfo::scope ci("VTDFLIFEX");
    bool exists = false;
    vtflexst(vt::trim_right(thisfilename), exists, errmes);
    if (exists) vtd1fl(thisfilename, fataliffail, errmes);
}

void vtcpfl(std::string_view infile, std::string_view outfile, std::string& errmes) {
    vt_callinfo::scope ci("VTCPFL");
    std::string family;
    vtwopsys(family, errmes);
    if (family != "windows" && family != "unix") {
        errmes = "E-Unexpected operating system: " + family;
        termination::error_stop("VTCPFL", errmes, termination::prog_err_id);
        return;
    }
    const std::string from = unquoted(infile);
    const std::string to = unquoted(outfile);
    vtjobs::ic_filename(from);
    std::string msg;
    if (vtfs::copy_file(from, to, true, msg)) return;
    vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, str("\\\\n Unable to copy file \""), str(from),
                           str("\" to \""), str(to), str("\"."));
    if (!msg.empty()) vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, str(" "), str(msg));
    if (!begins_e(errmes)) errmes = "E-Unable to copy file";
    peretm("VTCPFL", errmes);
}

void vtaptf(std::int32_t appendtounit, std::string_view appendfilename, std::string& errmes) {
    vt_callinfo::scope ci("VTAPTF");
    std::int32_t unit = 0;
    vtuni2("new", unit, "TXTFIL", errmes);
    bool openok = false;
    opflpn(unit, appendfilename, "old", "formatted", openok, errmes);
    if (!openok) {
        errmes = "E-Unable to open old text file";
        termination::error_stop("VTAPTF", errmes, termination::user_err_id);
        return;
    }
    vtrew(unit, errmes);
    std::string line, msg;
    for (;;) {
        int ios = vtio::read_line(unit, line, msg);
        if (ios == vtio::st_eof) break;
        if (ios != 0) {
            termination::error_stop("VTAPTF", errmes, termination::read_err_id, ios, unit);
            return;
        }
        if (line.size() > append_line_width) line.resize(append_line_width);
        std::string_view out = vt::trim_right(line);
        ios = vtio::write_line(appendtounit, out.empty() ? std::string_view(" ") : out, msg);
        if (ios != 0) {
            termination::error_stop("VTAPTF", errmes, termination::write_err_id, ios, appendtounit);
            return;
        }
    }
    clseq(unit, "keep", errmes);
    vtunit("end", unit, errmes);
}
