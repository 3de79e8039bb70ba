// Log and report files: the temporary log, its copy into the log proper, the log heading and
// the report file's first lines.
#include "files/log_report.hpp"

#include "files/close_position.hpp"
#include "files/creation_info.hpp"
#include "files/file_kinds.hpp"
#include "files/files_internal.hpp"
#include "files/open_files.hpp"
#include "files/temp_delete_copy.hpp"
#include "files/unit_pool.hpp"
#include "platform/fs_process.hpp"
#include "platform/record_io.hpp"
#include "runfiles/run_file_guard.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_clock.hpp"
#include "runtime/vt_input.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"

namespace {

constexpr int temporary_log_tries = 200;
constexpr int release_position = 14;

// The unit of the temporary log while it is open and not kept as the run's log.
std::int32_t open_temporary_log = 0;

std::string release_text(std::string& errmes) {
    std::string releas;
    relinf(releas, errmes);
    return std::string(vt::trim_right(releas));
}

void expect_log_channel(char want, std::string_view caller, std::int32_t& logun, std::string& errmes) {
    char logch = 'n';
    vtlog(logch, logun, errmes);
    if (logch != want) {
        errmes = "E-Unexpected TLOGCH";
        termination::error_stop(caller, errmes, termination::prog_err_id);
    }
}

}  // namespace

void write_log_heading(std::int32_t logun, std::string_view prognv, std::string& errmes) {
    std::string tmdate;
    vttdc(tmdate, errmes);
    vt_output::vt_to_out_1(vt_output::out_mode::file, logun,
                           str("\\\\n This Vortane log file was created " + std::string(vt::trim_right(tmdate)) +
                               " by the program\\\\n  " + std::string(vt::trim_right(prognv)) + "\\\\n " +
                               "which accesses some of the routines in the Vortane software release\\\\n  " +
                               release_text(errmes) + "\\\\n"));
}

void vttlog(std::string_view prognv, std::string& errmes) {
    vt_callinfo::scope ci("VTTLOG");
    std::int32_t unit = 0;
    vtunit("new", unit, errmes);
    std::string suffix;
    std::int32_t lsuf = 0;
    vtsuf("log", suffix, lsuf, errmes);
    suffix.resize(static_cast<std::size_t>(lsuf));
    vtsefo(false, errmes);

    // The temporary name is made exclusively; a name that could not be taken that way (the
    // fall-back name) might be someone's file and is never opened.
    const std::string fallback = "vtxxx" + suffix;
    std::string last = " ", name;
    bool openok = false;
    for (int t = 0; t < temporary_log_tries && !openok; ++t) {
        // A stop keeps the temporary log for the user to read: it gets the mode of any new file.
        vttmn2(suffix, last, name, errmes, vtfs::user_file_mode);
        if (vt::equal_nocase_trimmed(name, fallback)) break;
        std::int32_t acrecl = 0;
        opseq(unit, name, "nwk", "formatted", 0, acrecl, openok, errmes);
        if (!openok) {
            std::string msg;
            vtfs::delete_file(std::string(vt::trim_right(name)), true, msg);
            last = name;
        }
    }
    if (!openok) {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               str("\\\\n %% No free name for a temporary log file could be taken in the current "
                                   "directory.\\\\n   Please make room there (or run in another directory) and try "
                                   "again."));
        errmes = "E-Unable to open temporary log file";
        termination::error_stop("VTTLOG", errmes, termination::user_err_id);
        return;
    }
    vtsefo(true, errmes);
    run_file_guard::set_temporary_log(name);
    open_temporary_log = unit;
    vtslog(true, unit, "b", errmes);
    write_log_heading(unit, prognv, errmes);
}

std::int32_t temporary_log_unit() { return open_temporary_log; }

void drop_temporary_log() {
    vt_callinfo::scope ci("VTDTLG");
    std::int32_t unit = open_temporary_log;
    if (unit == 0) return;
    std::string errmes;
    char logch = 'n';
    std::int32_t logun = 0;
    vtlog(logch, logun, errmes);
    if (logch != 'n' && logun == unit) vtslog(false, 0, " ", errmes);
    run_file_guard::set_temporary_log("");
    open_temporary_log = 0;
    std::string stopping = "E-Run stopped";  // a close at a stop reports nothing further
    clseq(unit, "delete", stopping);
    vtunit("end", unit, errmes);
}

void vttlg(bool& tlogop, bool kptlog, std::string& errmes) {
    vt_callinfo::scope ci("VTTLG");
    if (tlogop) {
        std::int32_t tlogun = 0;
        expect_log_channel('b', "VTTLG", tlogun, errmes);
        run_file_guard::set_temporary_log("");
        if (!kptlog) {
            const bool pending = files_internal::begins_e(errmes);
            clseq(tlogun, "delete", errmes);
            if (!pending && files_internal::begins_e(errmes)) {
                // Reported above; the report of the stop goes to the terminal.
                std::string em;
                vtslog(false, 0, " ", em);
                termination::error_stop("VTTLG", errmes, termination::user_err_id);
                return;
            }
            open_temporary_log = 0;
            vtunit("end", tlogun, errmes);
            vtslog(false, 0, " ", errmes);
        }
        open_temporary_log = 0;
        tlogop = false;
    }
    vtlfrp(errmes);
}

void vtplog(std::int32_t logun, std::string& errmes) {
    vt_callinfo::scope ci("VTPLOG");
    bool silent = false;
    vtsil(silent, errmes);
    std::int32_t tlogun = 0;
    expect_log_channel(silent ? 'l' : 'b', "VTPLOG", tlogun, errmes);

    std::string msg;
    int ios = vtio::write_line(tlogun, temporary_log_marker, msg);
    if (ios != 0) {
        errmes = "E-WRITE ERROR";
        termination::error_stop("VTPLOG", errmes, termination::write_err_id, ios, tlogun);
        return;
    }
    vtrew(tlogun, errmes);
    const std::string marker = vt::pad(temporary_log_marker, 1024);
    for (;;) {
        std::string line;
        ios = vtio::read_line(tlogun, line, msg);
        if (ios == vtio::st_eof) {
            errmes = "E--END OF FILE DURING READ";
            termination::error_stop("VTPLOG", errmes, termination::end_in_read_err_id, ios, tlogun);
            return;
        }
        if (ios != 0) {
            errmes = "E--READ ERROR";
            termination::error_stop("VTPLOG", errmes, termination::read_err_id, ios, tlogun);
            return;
        }
        if (line.size() > 1024) line.resize(1024);
        if (vt::pad(line, 1024) == marker) {
            run_file_guard::set_temporary_log("");
            open_temporary_log = 0;
            clseq(tlogun, "delete", errmes);
            vtunit("end", tlogun, errmes);
            return;
        }
        std::string_view kept = vt::trim_right(line);
        ios = vtio::write_line(logun, kept.empty() ? std::string_view(" ") : kept, msg);
        if (ios != 0) {
            errmes = "E-WRITE ERROR";
            termination::error_stop("VTPLOG", errmes, termination::write_err_id, ios, logun);
            return;
        }
    }
}

void start_report_file(std::int32_t rptun, std::string& errmes) {
    using vt_output::vt_to_out_1;
    vt_to_out_1(vt_output::out_mode::file, rptun, str("[Result]"));
    vtsrpt(true, rptun, errmes);
    release_text(errmes);
    const std::int32_t release = vtruni::value(release_position);
    if (release > 0)
        vt_output::vt_to_out_2(vt_output::out_mode::file, rptun,
                               "VTVer Large = ", m_str::str_from_int(release));
    std::int32_t prveri = 0;
    vtpvi(prveri);
    if (prveri > 0)
        vt_output::vt_to_out_2(vt_output::out_mode::file, rptun,
                               "PRVer Integer = ", m_str::str_from_int(prveri));
    std::string cmpile;
    vtccmp(cmpile, errmes);
    vt_output::vt_to_out_2(vt_output::out_mode::file, rptun, "Ardemos compiler = ", vt::trim_right(cmpile));
}

void report_release_line(std::string& errmes) {
    bool isrpt = false;
    std::int32_t rptun = 0;
    vtrpt(isrpt, rptun, errmes);
    if (isrpt) {
        std::string releas;
        relinf(releas, errmes);
        releas = vt::pad(releas, 70);
        vt_output::vt_to_out_1(vt_output::out_mode::file, rptun,
                               str(vt::pad("Release = " + releas.substr(17, 53), 100)));
    }
}
