// Fatal stop and orderly end of a run, and the warning counts.
#include "runtime/termination.hpp"

#include <cstdio>
#include <array>
#include <cstdlib>
#include <string>

#include "extrastatements/kdsdec.hpp"
#include "extrastatements/parser_errors.hpp"
#include "files/close_position.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "files/file_names.hpp"
#include "files/log_report.hpp"
#include "platform/record_io.hpp"
#include "platform/run_claim.hpp"
#include "platform/run_signals.hpp"
#include "runfiles/end_of_run.hpp"
#include "runfiles/mslave.hpp"
#include "runfiles/run_file_guard.hpp"
#include "runtime/vt_clock.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/run_ended.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_dicts.hpp"
#include "runtime/vt_lists.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_arith_problems.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace termination {

namespace {

// Warning counts by type, created by the first vtwrn; the summary lists them in the
// dictionary's item order.
vt_dict_str_int::dict_str_int warning_count;

// Nesting of vtstop: a fatal stop inside vtstop runs it once more; a third entry only exits.
int vtstop_depth = 0;

// The signal the run stops for (0: none).
int stop_signal = 0;

bool starts_with(std::string_view s, char c) { return !s.empty() && s[0] == c; }

str num(std::int32_t v) { return m_str::str_from_int(v); }

void line(std::string_view text) { vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(text)); }

[[noreturn]] void exit_run(std::string_view errmes) {
    std::fflush(stdout);
    // The run has removed its work files (or kept them on request): its owner records go too.
    run_claim::release_all();
    const int code = stop_signal != 0 ? run_signals::exit_code(stop_signal)
                                      : exit_code_for(errmes, vtbas1_variables::vtinternalerroroccurred);
#ifdef VT_FUZZING
    vtstop_depth = 0;
    throw run_ended{code};
#else
    std::exit(code);
#endif
}

// The working text of a fatal stop: always an "E" text.
std::string working_text(std::string_view errmes) {
    if (vt::is_blank(errmes)) return "E-Internal error";
    if (errmes[0] == 'E') return std::string(errmes);
    return "E-" + std::string(vt::trim_left(errmes));
}

// Extra reports asked for by the run, last entry first. True when the error is to be ignored.
bool extra_reports(const std::string& w) {
    using termination_types::extra_output;
    bool ignore = false;
    for (std::int32_t i = termination_types::extra_output_size(); i >= 1; --i) {
        const std::string entry = vt::pad(vt_list_str::list_str_get(extra_output, i).chars(), 30);
        const std::string_view name = vt::trim_right(entry);
        if (name == "IsSlave") {
            std::string em = w;
            kxcmsf("fatal", em);
        } else if (name == "kdcnmc") {
            static const char* const lines[] = {
                " ",
                "    KELDO exited due to a serious error",
                "    -----------------------------------",
                "The following summaries only indicate the true state",
                "of the condensed system just before the error occurred.",
                "In particular, the last condensation action may not",
                "have been completed successfully.",
                " ",
            };
            for (const char* l : lines)
                vt_output::vt_to_out_1(vt_output::out_mode::file, kdunits::infun, str(l));
            std::string blank(70, ' ');
            kdcnsi(blank);
        } else if (name == "kxgsen1clos") {
            line("\\\\n %% Since you have \"simulation = closure-only ;\" in your Command file,\\\\n   will ignore the "
                 "above errors and continue to write\\\\n out SLC and Solution files you can load into Nomraspex..");
            ignore = true;
        } else if (name == "kxgseqb1_sing") {
            if (w.find("LHS") != std::string::npos) {
                print_original_err_format("KXSIM", w);
                ignore = true;
            }
        }
    }
    return ignore;
}

// Takes the run's control files out of the registry; vtstop closes them itself.
void unregister_control_files(const std::string& w) {
    std::string em = w;
    std::int32_t u = -1;
    char letter = 'n';
    vtsti(letter, u, em);
    termination_types::delete_file_handle(u);
    bool on = false;
    std::string name;
    vtdfro("?o", on, u, name, em);
    termination_types::delete_file_handle(u);
    vtdfro("?e", on, u, name, em);
    termination_types::delete_file_handle(u);
    vtlog(letter, u, em);
    termination_types::delete_file_handle(u);
    vtrpt(on, u, em);
    termination_types::delete_file_handle(u);
}

void file_line(std::string_view what, const termination_types::file_termination& e) {
    if (!print_file_mess) return;
    vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, str(what), str(vt::trim(e.file_description)),
                           str(" file \\\\b"), str(vt::trim(e.fname)));
}

// Keeps or deletes every registered file by its end action.
void registry_walk(const std::string& w, std::optional<std::int32_t> unit_nr) {
    termination_types::file_termination* e = termination_types::ft_start.get();
    while (e != nullptr) {
        termination_types::file_termination* next = e->next.get();
        const std::string_view action = vt::trim_right(e->faction);
        const std::int32_t unit = e->unit_nr;
        std::string em = w;
        if (action == "keep") {
            file_line("Retained ", *e);
            clfile(unit, "keep", em);
        } else if (action == "delete") {
            file_line("Deleted ", *e);
            clfile(unit, "delete", em);
        } else if (action == "werr") {
            if (unit_nr && *unit_nr == unit) {
                file_line("Deleted ", *e);
                clfile(unit, "delete", em);
                vtrpwe(em);
                if (print_file_mess) line(" Incomplete new file deleted.");
            } else {
                file_line("Retained ", *e);
                clfile(unit, "keep", em);
            }
        }
        e = next;
    }
}

void arithmetic_summary(std::string& e) {
    bool isprob = false;
    std::string prbdsc(128, ' ');
    std::string em = e;
    vtaprb(true, isprob, prbdsc, em);
    if (isprob) {
        if (vtbas1_variables::arithmeticproblemfatal) {
            line("%% Have encountered the arithmetic problem:");
            line(prbdsc);
            if (!starts_with(e, 'E')) e = "E-Arithmetic problem";
        } else {
            line("%%WARNING. Have encountered the arithmetic problem:");
            line(prbdsc);
            if (!starts_with(e, 'E')) e = "W-Arithmetic problem";
        }
    }
    const std::int32_t n = vtbas1_variables::numberarithmeticproblemsfound;
    if (!vtbas1_variables::arithmeticproblemfatal && n > 0) {
        line(" ");
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str(" %%WARNING. There have been "), num(n),
                               str(" arithmetic problems."));
        if (n > 20) {
            line(" Search for \"arithmetic problem\" in your LOG file");
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("  to see the first "), num(20),
                                   str(" of these."));
        } else {
            line(" Search for \"arithmetic problem\" in your LOG file to see them.");
        }
        if (!starts_with(e, 'E')) {
            vtwrn("in", 1);
            e = "W-Have been arithmetic problems";
        }
    }
}

void close_control_files(const std::string& e) {
    std::string em = e;
    char letter = 'n';
    std::int32_t u = -1;
    vtsti(letter, u, em);
    if (letter != 'n') clseq(u, "keep", em);

    bool on = false;
    vtsif(on, u, em);
    if (on) {
        vtiefn(0, u, "Inputs are stored on file", em);
        clseq(u, "keep", em);
    }

    std::string name;
    vtdfro("?o", on, u, name, em);
    if (on) {
        if (starts_with(e, 'E')) {
            clseq(u, "keep", em);
        } else {
            line(" ");
            line("(Ran ok so deleting specified file)");
            vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, str("(Specified file is "),
                                   str(vt::trim_right(name)));
            clseq(u, "delete", em);
        }
    }
    vtdfro("?e", on, u, name, em);
    if (on) {
        if (starts_with(e, 'E')) {
            line(" ");
            line("(Ran with error so deleting specified file)");
            vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, str("(Specified file is "),
                                   str(vt::trim_right(name)));
            clseq(u, "delete", em);
        } else {
            clseq(u, "keep", em);
        }
    }
}

void warning_summary(const std::string& e) {
    if (!warning_count.created() || vt_dict_str_int::dict_str_int_size(warning_count) < 1) return;
    const auto items = warning_items();
    if (items.size() == 1 && items[0].second == 0) {
        line(" (The program has completed without warnings.)\\\\n");
        return;
    }
    for (const auto& [type, count] : items) {
        if (count == 0) continue;
        if (count == 1) {
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, str(" (There was "), num(count),
                                   str(" "), str(type), str(" warning.)"));
        } else {
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, str(" (There were "), num(count),
                                   str(" "), str(type), str(" warnings.)"));
        }
    }
    line(" (If you have a LOG file, search for '%%W' to see them.)");
    std::string abbrev;
    vtapn(abbrev, 1);
    if (abbrev == "K") line(" (Alternatively, search the Information file for '%%W'.)");
    if (starts_with(e, 'W')) {
        line(" (The last was:");
        std::string rest = e.size() > 2 ? std::string(vt::trim_right(std::string_view(e).substr(2))) : "";
        if (rest.empty()) rest = " ";
        line(vt::pad("  '" + rest + "')", 75));
    }
}

void close_temporary_copies(const std::string& e) {
    for (int i = 0; i < vtbas1_variables::unit_slots; ++i) {
        if (vtbas1_variables::istempcopyopen[i] != 'y') continue;
        const std::int32_t unit = vtbas1_variables::vtunitnumber[i];
        if (!vtio::is_open(unit)) continue;
        std::string em = e;
        clseq(unit, "delete", em);
    }
}

void close_log(char logch, std::int32_t logun, bool silent, const std::string& e) {
    if (logch != 'l' && logch != 'b') return;
    std::string em = e;
    vtslog(false, logun, " ", em);
    if (!silent) {
        // A log that replaces an earlier one and was kept by a stop is named where it is.
        vtio::UnitInfo info;
        const std::string kept = vtio::inquire_unit(logun, info) ? run_file_guard::kept_as(info.name) : std::string();
        if (kept.empty()) vtiefn(0, logun, "Output has also been written to log file", em);
        else vtienm(0, kept, "Output has also been written to log file", em);
    }
    vt_output::vt_to_out_1(vt_output::out_mode::file, logun, str(" "));
    std::string when;
    vttdc(when, em);
    vt_output::vt_to_out_1(vt_output::out_mode::file, logun, str(vt::pad(" This run ended " + when, 75)));
    clseq(logun, "keep", em);
}

// A run that went well: everything it wrote has reached its files, and what it has said has
// reached standard output; now every new file takes its real name, replacing the user's earlier
// one, or none does. One that cannot take its name makes this an error end, with every earlier
// file as it was. The earlier files wait under reserve names until the log, which may itself be
// one of the new files (renamed while still open), has its closing lines.
void take_names_at_end(std::string& e) {
    if (starts_with(e, 'E')) return;
    std::fflush(stdout);
    std::string msg;
    if (run_file_guard::take_new_names(msg)) return;
    line(" %% " + msg);
    e = "E-New file could not take its name";
    line(" (" + e + ")");
    run_file_guard::stop_new_files();
}

void write_report_file(const std::string& e) {
    std::string em = e;
    bool isrpt = false;
    std::int32_t u = -1;
    vtrpt(isrpt, u, em);
    if (!isrpt) return;
    auto put = [u](const std::string& text) {
        vt_output::vt_to_out_1(vt_output::out_mode::file, u, str(text));
    };
    using namespace vtbas1_variables;
    if (programfullpathnameknown) {
        put("Full path name of EXE known = yes");
        put("Full path name of EXE = " + std::string(vt::trim_right(programfullpathname)));
    } else {
        put("Full path name of EXE known = no");
    }
    if (currentdirectoryknown) {
        put("Current directory known = yes");
        put("CurrentDirectory = " + std::string(vt::trim_right(currentdirectory)));
    } else {
        put("Current directory known = no");
    }
    put(vtinternalerroroccurred ? "Internal error = yes" : "Internal error = no");
    if (starts_with(e, 'E')) {
        put("Status = error");
        put("Error = " + e);
    } else {
        put("Status = ok");
    }
    clseq(u, "keep", em);
}

void close_registered_files() {
    termination_types::file_termination* e = termination_types::ft_start.get();
    while (e != nullptr) {
        termination_types::file_termination* next = e->next.get();
        if (vtio::is_open(e->unit_nr)) {
            std::string em(80, ' ');
            clfile(e->unit_nr, "keep", em);
        }
        e = next;
    }
}

// A write error on the unit of the log: the log goes off, so that the report reaches the
// terminal. Returns the unit when it was the log's, else 0.
std::int32_t stop_log_on(std::int32_t unit) {
    std::string em;
    char logch = 'n';
    std::int32_t logun = -1;
    vtlog(logch, logun, em);
    if (logch == 'n' || logun != unit) return 0;
    vtslog(false, 0, " ", em);
    return unit;
}

// The log that could not be written is closed: a temporary log goes, a log file keeps what
// reached it.
void close_failed_log(std::int32_t unit, const std::string& w) {
    if (!vtio::is_open(unit)) return;
    std::string em = w;
    clfile(unit, temporary_log_unit() == unit ? "delete" : "keep", em);
}

// The text of a failed system write of the unit becomes the run time's message that the
// write-error explanation shows.
void name_failed_write(std::int32_t unit) {
    std::string text;
    if (vtio::write_failure(unit, &text) != vtio::st_ok) vtbas1_variables::iomsgstring = text;
}

void write_servant_finished_file(const std::string& e) {
    std::string em;
    if (!mslave_methods::write_status_file("SLFIN", mslave::thisslavefinishedfile, "Finished", em)) {
        // During an error end nothing more is said of a file that could not be written.
        if (!starts_with(e, 'E'))
            error_stop("WriteSlaveFinishFile", "E-Could not open Servant Finished file", user_err_id);
    }
}

}  // namespace

// Before a run is called successful, everything written must have reached its file: a write
// that fails now, or one that failed before and was not reported, ends the run as a write
// error; one reported before (by a caller that went on) makes the run a failed one.
void settle_writes(std::string& e) {
    if (vtrun::write_error_recorded()) {
        e = "E-WRITE ERROR";
        return;
    }
    std::int32_t unit = 0;
    std::string msg;
    if (const int ios = vtio::flush_all_units(unit, msg); ios != vtio::st_ok) write_error_stop("VTSTOP", unit, ios, e);
    // Standard output too: a reader that has gone (a pipe closed early) makes this a failed run.
    vt_output::flush_terminal();
}

int exit_code_for(std::string_view errmes, bool internal_error) {
    if (internal_error) return exit_internal;
    if (errmes.size() >= 2 && errmes[0] == 'E' && errmes[1] == '2') return exit_error2;
    if (starts_with(errmes, 'E')) return exit_error;
    return exit_ok;
}

void print_original_err_format(std::string_view caller, std::string_view errmes) {
    line(" ");
    line("(ERROR RETURN FROM ROUTINE:" + std::string(caller) + ")");
    line("(" + std::string(vt::trim(errmes)) + ")");
}

void error_stop(std::string_view caller, std::string_view errmes, std::int32_t error_type,
                std::optional<std::int32_t> iostatus, std::optional<std::int32_t> unit_nr) {
    vtsstp(true);
    std::string w = working_text(errmes);
    std::int32_t ios = iostatus.value_or(0);
    const std::int32_t unit = unit_nr.value_or(0);
    // A read that failed because data written before could not reach the file is a write error.
    if (const int failed = unit_nr ? vtio::write_failure(unit) : 0;
        failed != vtio::st_ok && (error_type == read_err_id || error_type == end_in_read_err_id)) {
        error_type = write_err_id;
        ios = failed;
    }
    const std::int32_t failed_log = error_type == write_err_id ? stop_log_on(unit) : 0;

    if (extra_reports(w)) return;

    switch (error_type) {
        case prog_err_id:
            vtpger(0, w);
            if (kdunits::infun != 0 && vtio::is_open(kdunits::infun)) vtpger(kdunits::infun, w);
            break;
        case user_err_id:
            print_file_mess = false;
            break;
        case inp_non_recov_err_id: {
            bool isrec = false;
            std::string em = w;
            vtrec(isrec, em);
            if (isrec) return;
            w = "E-Unexpected input in non-recovery mode";
            print_file_mess = false;
            break;
        }
        case int_write_err_id: vtiwer(ios, w); break;
        case end_in_read_err_id: vteofe(unit, w); break;
        case write_err_id:
            name_failed_write(unit);
            vtwerr(unit, ios, w);
            break;
        case read_err_id: vtrerr(unit, ios, w); break;
        case alloc_err_id: vtaerr(ios, w); break;
        case dealloc_err_id: vtderr(ios, w); break;
        default: break;
    }
    // An explanation never leaves a text that would let the run look successful.
    w = working_text(w);

    unregister_control_files(w);
    if (failed_log != 0) close_failed_log(failed_log, w);
    run_file_guard::stop_new_files();
    // Work files go before the registered files are kept.
    stop_work_files();
    registry_walk(w, unit_nr);
    print_original_err_format(caller, w);
    if (print_file_mess) vt_callinfo::print_callstack(caller);
    vtstop(w);
}

void vtstop(std::string_view errmes) {
    std::string e(errmes);
    run_signals::ending();
    if (++vtstop_depth > 2) exit_run(e);  // a failure that keeps recurring while stopping
    if (!starts_with(e, 'E')) settle_writes(e);

    {
        std::string dupfat(1, ' ');
        std::string dupocc(1, ' ');
        vtdphs("m", dupfat, dupocc, 0, e);
    }
    arithmetic_summary(e);
    // A run ending with an error keeps the new files it has not finished under their temporary
    // names (a stop that came through error_stop has dealt with them already).
    if (starts_with(e, 'E')) {
        run_file_guard::stop_new_files();
        // The work files of a run that stops before its own end go, as at an error end.
        stop_work_files();
    }
    close_control_files(e);

    std::string em = e;
    char logch = 'n';
    std::int32_t logun = -1;
    vtlog(logch, logun, em);
    bool silent = false;
    vtsil(silent, em);
    if (!silent && logch == 'l') {
        vtslog(true, logun, "b", em);
        logch = 'b';
    }

    take_names_at_end(e);
    line(" ");
    line(starts_with(e, 'E') ? " (The program terminated with an error.)"
                             : " (The program has completed without error.)");
    warning_summary(e);
    if (warning_count.created()) vt_dict_str_int::dict_str_int_destroy(warning_count);

    close_temporary_copies(e);
    {
        std::string em2;
        vtrelaps(" Total elapsed time is:", " ", " ", " ", vtbas1_variables::runstartyear,
                 vtbas1_variables::runstartdayno, vtbas1_variables::runstartsecondsno, em2);
    }
    close_log(logch, logun, silent, e);
    // The log has its last line: the end is complete, and the earlier files it replaced go.
    if (!starts_with(e, 'E')) run_file_guard::finish_new_files();
    write_report_file(e);
    close_registered_files();
    if (mslave::isslave) write_servant_finished_file(e);
    // The closing lines reach the terminal before a master waits for its servants to end: should a
    // second signal end the process meanwhile, they are not lost with the output buffer.
    std::fflush(stdout);
    // A master leaves no servant running behind it; an interrupted one leaves no servant folder.
    if (mslave::ismaster) {
        std::array<bool, 3> started{};
        for (std::size_t k = 0; k < 3; ++k) started[k] = mslave_methods::slaveprocesshandle[k] > 0;
        mslave_methods::masterendservants();
        for (std::int32_t k = 1; k <= 3 && stop_signal != 0; ++k) {
            std::string servant_em;
            if (started[static_cast<std::size_t>(k - 1)])
                mslave_methods::masterdeleteslaveworkfiles(k, servant_em);
        }
    }
    exit_run(e);
}

void stop_if_interrupted() {
    stop_if_interrupted(run_signals::pending());
}

void stop_if_interrupted_now() { stop_if_interrupted(run_signals::pending_now()); }

void stop_if_interrupted(int signal) {
    if (signal == 0 || stop_signal != 0) return;
    stop_signal = signal;
    run_signals::ending();
    line("\\\\n %% " + run_signals::interrupted_text(signal) + ".");
    // Nothing of an interrupted run is kept as a result: its new files go, finished or not.
    run_file_guard::drop_new_files();
    const std::string text = "E-Run interrupted";
    error_stop("VTSIGNAL", text, user_err_id);
    vtstop(text);  // an extra report that ignores errors does not hold back an interruption
}


void vtwrn(std::string_view action, std::int32_t counter, std::string_view wtype) {
    using namespace vt_dict_str_int;
    if (!warning_count.created()) warning_count = create_dict(20, "WARNINGS");
    if (action != "in" && action != "st") {
        vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0,
                               str("Unknown argumnet in VTWRN for action: "), str(action));
        std::fflush(stdout);
        std::exit(exit_internal);  // a programming error
    }
    const str type(wtype);
    const std::int32_t now = action == "in" ? dict_str_int_get(warning_count, type, 0) + counter : counter;
    dict_str_int_set(warning_count, type, now);
}

std::vector<std::pair<std::string, std::int32_t>> warning_items() {
    std::vector<std::pair<std::string, std::int32_t>> out;
    if (!warning_count.created()) return out;
    std::vector<vt_dict_str_int::str_int_key_val> items;
    vt_dict_str_int::dict_str_int_items(warning_count, items);
    for (const auto& kv : items) out.emplace_back(kv.key.chars(), kv.val);
    return out;
}

void reset() {
    warning_count = vt_dict_str_int::dict_str_int{};
    print_file_mess = false;
    vtstop_depth = 0;
    stop_signal = 0;
}

}  // namespace termination
