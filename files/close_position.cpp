// Closing with retries, positioning, and reports of failed input/output operations.
#include "files/close_position.hpp"

#include <cstdio>
#include <vector>

#include "files/file_names.hpp"
#include "files/files_internal.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/har_files.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/m_str.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace vb = vtbas1_variables;
using files_internal::begins_e;
using files_internal::i6;

namespace close_seam {
namespace {
close_function current = nullptr;
endseq_refusal refuse_endseq = nullptr;
}
void set_close_function(close_function f) { current = f; }
void set_endseq_refusal(endseq_refusal f) { refuse_endseq = f; }
}  // namespace close_seam

namespace {

constexpr int close_tries = 4;
constexpr std::int32_t close_pause_ms = 15;  // the pause routine makes it one second



int do_close(std::int32_t unit, bool del, std::string& msg) {
    if (close_seam::current != nullptr) return close_seam::current(unit, del, msg);
    return vtio::close_unit(unit, del, msg);
}

bool in_pool(std::int32_t unit) { return unit > iustart && unit <= iustart + vb::unit_slots; }

// Close status for "keep": a temporary converted copy is deleted. In a fatal situation the
// pool is read without its checks, so that nothing stops the run a second time.
bool keep_means_delete(std::int32_t unit, bool fatal, bool& ok, std::string& errmes) {
    ok = true;
    if (fatal) {
        return in_pool(unit) && vb::istempcopyopen[static_cast<std::size_t>(unit - iustart - 1)] == 'y';
    }
    std::string tc(1, ' ');
    std::string err;
    std::int32_t u = unit;
    vtuni2("tempc?", u, tc, err);
    if (begins_e(err)) {
        errmes = err;
        ok = false;
        return false;
    }
    return !tc.empty() && tc[0] == 'y';
}

}  // namespace

void vttios(std::int32_t iostat, std::string_view iomsg) {
    std::string m(vt::trim_right(iomsg.empty() ? std::string_view(vb::iomsgstring) : iomsg));
    if (m.size() > 1024) m.resize(1024);
    if (m.empty()) {
        switch (iostat) {
            case 5001: m = "Tried formatted or unf read from opposite file type"; break;
            case 5008: m = "Tried to read past end-of-file record"; break;
            case 5016: m = "Attempted to read more data than exists in a record"; break;
            case -2: m = "end-of-record condition occurred (?nonadvancing read?)"; break;
            case -1: m = "end-of-file condition occurred"; break;
            default: return;
        }
    }
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(" "));
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str("%% Torvinal error message is:"));
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(m));
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(" "));
}

void clfile(std::int32_t unit, std::string_view status, std::string& errmes) {
    bool stopping = false;
    vtistp(stopping);
    bool fatal = begins_e(errmes);

    // 1. a file must be attached
    bool attached = false;
    vtflatun(unit, true, "internal", attached, errmes);
    if (begins_e(errmes) && !fatal) {
        if (stopping) {
            fatal = true;
        } else {
            peret("CLFILE");
            return;
        }
    }

    // 2. close action
    const std::string_view st = vt::trim_right(status);
    bool del = false;
    bool do_the_close = true;
    if (st == "keep") {
        bool ok = true;
        del = keep_means_delete(unit, fatal, ok, errmes);
        if (!ok) {
            peret("CLFILE");
            return;
        }
    } else if (st == "delete") {
        del = true;
    } else if (fatal) {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(" (In subroutine CLFILE,"));
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               str("  status set to 'keep' for file in fatal error situation.)"));
        bool ok = true;
        del = keep_means_delete(unit, fatal, ok, errmes);
    } else {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               str(" Status must be lowercase 'keep' or 'delete'"));
        errmes = "E-Unexpected status";
        peretm("CLFILE", errmes);
        if (!stopping) {
            termination::error_stop("CLFILE", errmes, termination::prog_err_id);
            termination_types::delete_file_handle(unit);
            return;
        }
        do_the_close = false;
    }

    // 3. close, up to four tries; an unattached unit has nothing to close
    int tries_used = 1;
    if (do_the_close && attached) {
        int ios = 0;
        std::string msg;
        // Data that cannot be written stay so: no second try.
        auto unwritten = [&] { return vtio::is_open(unit) && vtio::write_failure(unit) != 0; };
        for (int t = 1; t <= close_tries; ++t) {
            tries_used = t;
            ios = do_close(unit, del, msg);
            // A file closed but not deleted cannot be tried again either.
            if (ios == 0 || unwritten() || !vtio::is_open(unit)) break;
            if (t < close_tries) vtjobs::vtsleep(close_pause_ms);
        }
        if (ios != 0 && unwritten()) {
            if (!fatal && !stopping) {
                write_error_stop("CLFILE", unit, ios, errmes);
                return;
            }
            // The run is failing already: the file keeps what reached it, and the unit is closed
            // so that nothing tries again.
            std::string m;
            ios = vtio::discard_unit(unit, del, m);
            tries_used = 1;
        }
        if (ios != 0) {
            // A unit whose file is closed after all leaves the registry; one still open stays,
            // so that the fatal stop tries again.
            if (!vtio::is_open(unit)) termination_types::delete_file_handle(unit);
            if (fatal) return;
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(" "));
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                                   str("   ** ERROR closing file attached to unit number "), str(i6(unit)),
                                   str("."));
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("      (IOSTAT value is "),
                                   str(i6(ios)), str(".)"));
            vttios(ios, msg);
            errmes = "E-Error closing unit";
            peretm("CLFILE", errmes);
            return;
        }
    }

    // 4. the unit no longer holds a temporary copy
    if (fatal) {
        if (in_pool(unit) && vb::istempcopyopen[static_cast<std::size_t>(unit - iustart - 1)] == 'y')
            vb::istempcopyopen[static_cast<std::size_t>(unit - iustart - 1)] = 'n';
    } else {
        std::string err;
        std::string d(6, ' ');
        std::int32_t u = unit;
        vtuni2("nottempc", u, d, err);
        if (begins_e(err)) {
            errmes = err;
            peret("CLFILE");
            return;
        }
    }

    if (tries_used > 1) {
        vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, str(" [CLFILE. Success with ThisTry="),
                               m_str::str_from_int(tries_used), str(". UNIT="), m_str::str_from_int(unit),
                               str(".]"));
    }
    termination_types::delete_file_handle(unit);
}

void clseq(std::int32_t unit, std::string_view status, std::string& errmes) {
    vt_callinfo::scope ci("CLSEQ");
    bool stopping = false;
    vtistp(stopping);
    bool attached = false;
    if (begins_e(errmes)) {
        vtflatun(unit, true, "internal", attached, errmes);
        vtrew(unit, errmes);
        har_files::remove_har_file_index(unit);
        clfile(unit, status, errmes);
        vtbas1_procedures::setvtishafile(unit, false, errmes);
        return;
    }
    auto failed = [&]() {
        if (begins_e(errmes) && !stopping) {
            peret("CLSEQ");
            return true;
        }
        return false;
    };
    vtflatun(unit, true, "internal", attached, errmes);
    if (failed()) return;
    vtrew(unit, errmes);
    if (failed()) return;
    har_files::remove_har_file_index(unit);
    clfile(unit, status, errmes);
    if (failed()) return;
    vtbas1_procedures::setvtishafile(unit, false, errmes);
    failed();
}

void write_error_stop(std::string_view caller, std::int32_t unit, std::int32_t ios, std::string& errmes) {
    errmes = "E-WRITE ERROR";
    termination::error_stop(caller, errmes, termination::write_err_id, ios, unit);
}

void vtrew(std::int32_t un, std::string& errmes) {
    if (!vtio::is_open(un)) return;  // nothing to rewind, as the run time has it
    std::string msg;
    int ios = vtio::rewind_unit(un, msg);
    if (ios == 0 || begins_e(errmes)) return;
    if (vtio::write_failure(un) != 0) {
        // What was written to the file has not all reached it: a write error, which ends the
        // run; during a stop the close that follows drops the rest.
        bool stopping = false;
        vtistp(stopping);
        if (!stopping) write_error_stop("VTREW", un, ios, errmes);
        return;
    }
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(" "));
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                           str("   ** ERROR rewinding file attached to unit number "), str(i6(un)), str("."));
    vttun(un);
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("      (IOSTAT value is "), str(i6(ios)),
                           str(".)"));
    vttios(ios, msg);
    errmes = "E-ERROR REWINDING FILE";
    peretm("VTREW", errmes);
}

void vtbsp(std::int32_t un, std::int32_t ntimes, std::string& errmes) {
    for (std::int32_t i = 1; i <= ntimes; ++i) {
        std::string msg;
        int ios = vtio::backspace_unit(un, msg);
        if (ios == 0) continue;
        vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0,
                               str("\\\\n  ** ERROR backspacing file attached to unit number "),
                               m_str::str_from_int(un), str(".\\\\n     (IOSTAT value is "),
                               m_str::str_from_int(ios), str(".)"));
        vttun(un);
        vttios(ios, msg);
        errmes = "E-ERROR backspacing file";
        termination::error_stop("VTBSP", errmes, termination::user_err_id);
        return;
    }
}

void vtefer(std::int32_t un, std::int32_t ios, std::string& errmes, std::string_view iomsg) {
    vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0,
                           str("\\\\n  **STOP since error putting ENDFILE record on unit number "),
                           m_str::str_from_int(un), str(".\\\\n     (IOSTAT value is "),
                           m_str::str_from_int(ios), str(".)"));
    vttios(ios, iomsg);
    if (!begins_e(errmes)) errmes = "E-ENDFILE error";
}

void vtwndf(std::int32_t un, std::string& errmes) {
    std::string msg;
    int ios = vtio::endfile_unit(un, msg);
    if (ios == 0) return;
    vtefer(un, ios, errmes, msg);
    peretm("VTWNDF", errmes);
}

namespace {

void premature_eof(std::int32_t unit, std::string& errmes) {
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           str("\\\\n Premature end-of-file on second pass"));
    termination::error_stop("ENDSEQ", errmes, termination::end_in_read_err_id, std::nullopt, unit);
}

void read_failure(std::int32_t unit, int ios, std::string& errmes) {
    termination::error_stop("ENDSEQ", errmes, termination::read_err_id, ios, unit);
}

// Reads one record (no data kept); 0 ok, -1 end of file, else the error status.
int skip_record(std::int32_t unit, bool formatted, std::string& line, std::string& msg) {
    if (formatted) return vtio::read_line(unit, line, msg);
    std::size_t got = 0;
    return vtio::read_record(unit, nullptr, 0, got, msg);
}

}  // namespace

void endseq(std::int32_t unit, std::string_view ftype, bool& endok, std::string& errmes) {
    endok = false;
    if (close_seam::refuse_endseq != nullptr && close_seam::refuse_endseq(unit)) return;
    std::string msg;
    if (vt::equal_nocase(ftype, "header")) {
        vtio::rewind_unit(unit, msg);
        const std::int64_t size = vtio::file_size(unit);
        if (size == 0 || size == 1) {
            endok = true;
            return;
        }
        if (size < 4) return premature_eof(unit, errmes);
        unsigned char marker[4];
        int ios = vtio::stream_read(unit, size - 3, marker, 4, msg);
        if (ios == vtio::st_eof) return premature_eof(unit, errmes);
        if (ios != 0) return read_failure(unit, ios, errmes);
        endok = true;
        return;
    }
    bool formatted;
    if (vt::equal_nocase(ftype, "formatted")) formatted = true;
    else if (vt::equal_nocase(ftype, "unformatted")) formatted = false;
    else {
        termination::error_stop("ENDSEQ", "E-UNEXPECTED FILE TYPE", termination::user_err_id);
        return;
    }

    std::string line;
    int ios = vtio::rewind_unit(unit, msg);
    if (ios != 0) return read_failure(unit, ios, errmes);
    std::int64_t nrec = 0;
    for (;;) {
        ios = skip_record(unit, formatted, line, msg);
        if (ios == vtio::st_eof) break;
        if (ios != 0) return read_failure(unit, ios, errmes);
        ++nrec;
    }
    ios = vtio::rewind_unit(unit, msg);
    if (ios != 0) return read_failure(unit, ios, errmes);
    for (std::int64_t i = 0; i < nrec; ++i) {
        ios = skip_record(unit, formatted, line, msg);
        if (ios == vtio::st_eof) return premature_eof(unit, errmes);
        if (ios != 0) return read_failure(unit, ios, errmes);
    }
    endok = true;
}
