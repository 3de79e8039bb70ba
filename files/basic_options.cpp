// The basic options: switching one on or off, one whole choice, and applying it.
#include "files/basic_options.hpp"

#include <array>

#include "files/close_position.hpp"
#include "files/file_names.hpp"
#include "files/kxdebg.hpp"
#include "files/log_report.hpp"
#include "files/open_files.hpp"
#include "files/options_menu.hpp"
#include "files/prompted_input.hpp"
#include "files/unit_pool.hpp"
#include "runfiles/run_file_guard.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace vb = vtbas1_variables;
namespace bo = basic_options;

namespace {

using vt_output::vt_to_out_1;

constexpr std::array<std::string_view, 16> option_codes = {"bat", "bpr", "asi", "sti", "sif", "log",
                                                           "rpt", "klg", "dro", "dre", "sh2", "rh2",
                                                           "sh3", "rh3", "whs", "esh"};

using vt_output::say;

// A refusal a person at the terminal could correct: fatal unless in recovery mode.
void bad_input(std::string& errmes) {
    termination::error_stop("VTPBOP", errmes, termination::inp_non_recov_err_id);
}

// The B/L question: output to terminal and log, or log only.
char ask_channel(std::string& errmes) {
    say(" Do you want output to go both to the terminal and the log file   [B]  or just to the log file  [L]?  "
        "([B] is the default)");
    char c = ' ';
    ansck(c, "bl ", errmes);
    return c == 'l' ? 'l' : 'b';
}

void stored_input_on(bool asi, bool& tbat, char& tsti, bool& tsif, bool tlog, std::string& mes,
                     std::string& errmes) {
    if (tsti != 'n') {
        say(" Input is already being taken from a Stored-input file.");
        return bad_input(errmes);
    }
    char channel = 'b';
    if (!asi && tlog) {
        if (vb::sticml) channel = vb::loncml ? 'l' : 'b';
        else channel = ask_channel(errmes);
    }
    std::int32_t unit = 0;
    vtunit("new", unit, errmes);
    if (!vb::sticml) say("\\\\n STORED-INPUT FILE TO USE");
    vtseci(false, errmes);
    bool openok = false;
    if (!asi) {
        if (vb::sticml) {
            say("\\\\n (Opening Stored-input file '" + std::string(vt::trim_right(vb::stifil)) + "')");
            opflpn(unit, vb::stifil, "old", "formatted", openok, errmes);
        } else {
            opfile(unit, "old", "formatted", vb::stifil, openok, errmes);
        }
    } else {
        vtunit("w512", unit, errmes);
        opfile(unit, "wro", "formatted", vb::stifil, openok, errmes);
    }
    vtseci(true, errmes);
    if (!openok) {
        mes = "(Not taking inputs from a Stored-input file)";
        if (tbat) return bad_input(errmes);
        vtunit("end", unit, errmes);
        return;
    }
    bo::stiun = unit;
    if (!asi) {
        mes = "Taking inputs from a Stored-input file";
        tsti = 'u';
        if (tlog) vtslog(true, bo::logun, std::string(1, channel), errmes);
    } else {
        mes = "Adding to incomplete Stored-input file";
        tsti = 'a';
        if (tsif) {
            clseq(bo::sifun, "delete", errmes);
            vtunit("end", bo::sifun, errmes);
            vtssif(false, 0, errmes);
            tsif = false;
        }
    }
    vtssti(std::string(1, tsti), unit, errmes);
    tbat = true;
    vtsrec(false, errmes);
}

// A new unit (with record width `width` when given), the question, and the file named in the
// answer opened formatted with `status`. A unit that stays unused goes back to the pool.
bool ask_and_open(const char* width, std::string_view question, const char* status, std::int32_t& unit,
                  std::string& name, std::string& errmes) {
    vtunit("new", unit, errmes);
    if (width) vtunit(width, unit, errmes);
    say(question);
    bool openok = false;
    opfile(unit, status, "formatted", name, openok, errmes);
    if (!openok) vtunit("end", unit, errmes);
    return openok;
}

void saved_input_on(bool& tbat, char tsti, bool& tsif, std::string& mes, std::string& errmes) {
    std::int32_t unit = 0;
    std::string name;
    if (!ask_and_open("w512", "\\\\n FILE TO STORE INPUTS ON", "nwk", unit, name, errmes)) {
        mes = "(Not storing inputs on a file)";
        if (tbat || tsti != 'n') bad_input(errmes);
        return;
    }
    bo::sifun = unit;
    mes = "Storing inputs on a file";
    tsif = true;
    vtssif(true, unit, errmes);
    tbat = true;
    vtsrec(false, errmes);
    vt_to_out_1(vt_output::out_mode::file, unit, str("bat  !  This runs the program in \"batch\" mode"));
}

void log_on(bool tbat, char tsti, bool tsif, bool& tlog, std::string& mes, std::string_view prognv, bool& tlogop,
            std::string& errmes) {
    if (tlog) {
        say(" There is already a log file in use.");
        if (tbat || tsti != 'n') bad_input(errmes);
        return;
    }
    char channel;
    if (tsti != 'n' || tsif || tbat) {
        if (vb::logcml) channel = 'b';
        else if (vb::loncml) channel = 'l';
        else {
            bool rec = false;
            vtrec(rec, errmes);
            vtsrec(false, errmes);
            channel = ask_channel(errmes);
            vtsrec(rec, errmes);
        }
    } else {
        channel = vb::loncml ? 'l' : 'b';
    }
    std::int32_t unit = 0;
    vtunit("new", unit, errmes);
    bool openok = false;
    if (vb::logcml || vb::loncml) {
        say("\\\\n (Opening log file '" + std::string(vt::trim_right(vb::logfil)) + "')");
        run_file_guard::check_output("log file", vb::logfil, "VTPBOP");
        run_file_guard::begin_replacement(vb::logfil);
        opflpn(unit, vb::logfil, "nwk", "formatted", openok, errmes);
    } else {
        say("\\\\n FILE TO WRITE OUTPUT TO");
        opfile(unit, "nwk", "formatted", vb::logfil, openok, errmes);
    }
    if (!openok) {
        mes = "(Not sending output to a log file)";
        if (tbat || tsti != 'n') return bad_input(errmes);
        // A silent run (-los) shows nothing on the terminal: without its log it cannot go on.
        bool silent = false;
        vtsil(silent, errmes);
        if (silent) {
            errmes = "E-Unable to open log file";
            termination::error_stop("VTPBOP", errmes, termination::user_err_id);
        }
        return;
    }
    bo::logun = unit;
    mes = channel == 'b' ? "Sending output to a log file (and the terminal)" : "Sending output just to a log file";
    tlog = true;
    if (tlogop) {
        vtplog(unit, errmes);
        tlogop = false;
        vtslog(true, unit, std::string(1, channel), errmes);
    } else {
        vtslog(true, unit, std::string(1, channel), errmes);
        write_log_heading(unit, prognv, errmes);
    }
}

void report_on(bool& trpt, std::string& mes, std::string& errmes) {
    bool isrpt = false;
    std::int32_t rptun = 0;
    vtrpt(isrpt, rptun, errmes);
    if (isrpt) {
        mes = "Is already a report file open";
        return;
    }
    std::int32_t unit = 0;
    std::string name;
    if (!ask_and_open("w612", "\\\\n FILE TO WRITE REPORTS TO", "nwk", unit, name, errmes)) {
        mes = "(Not writing a report file)";
        return;
    }
    mes = "Writing a report file";
    trpt = true;
    start_report_file(unit, errmes);
}

void version_choice(char& setting, char version, std::string& mes, std::string& errmes) {
    const std::string v(1, version);
    say("\\\\n Enter N if never write V" + v + " arrays, \\\\n enter A if always write V" + v +
        " arrays, or \\\\n enter Y (the default) if write V" + v + " arrays if needed.");
    char c = ' ';
    ansck(c, "nay ", errmes);
    setting = c == ' ' ? 'y' : c;
    mes = "Set WriteHAV" + v + "Char=" + std::string(1, setting);
}

void version_report(char setting, char version, std::string& mes) {
    const std::string v(1, version);
    if (setting == 'n') mes = "Never writing V" + v + " header arrays";
    else if (setting == 'a') mes = "Always writing V" + v + " header arrays";
    else if (setting == 'y') mes = "Only writing V" + v + " header arrays if needed";
}

void delete_at_end(char kind, std::string& mes, std::string& errmes) {
    bool chosen = false;
    std::int32_t un = 0;
    std::string name;
    vtdfro(std::string("?") + kind, chosen, un, name, errmes);
    if (chosen) {
        mes = kind == 'o' ? "DRO already chosen" : "DRE already chosen";
        return;
    }
    std::int32_t unit = 0;
    if (!ask_and_open(nullptr, "\\\\n FILE TO DELETE IF RUN OK", "wro", unit, name, errmes)) {
        mes = "(Could not open file to delete)";
        return;
    }
    mes = kind == 'o' ? "Deleting specified file if run ok" : "Deleting specified file if run with errors";
    bool on = true;
    vtdfro(std::string("s") + kind, on, unit, name, errmes);
}

void invalid_option(bool tbat, char tsti, std::string& mes, std::string& errmes) {
    if (tbat || tsti != 'n') {
        say("\\\\n Invalid option");
        return bad_input(errmes);
    }
    mes = "Invalid option";
}

}  // namespace

void vtbop(std::string_view curopt, bool& isbop, std::string&) {
    vt_callinfo::scope ci("VTBOP", 2);
    const std::string code = vt::pad(curopt, 3);
    isbop = false;
    for (std::string_view c : option_codes)
        if (code == c) isbop = true;
}

void vtpbop(std::string_view onoff, std::string_view curopt, bool& tbat, bool& tbpr, char& tsti, bool& tsif,
            bool& tlog, std::string& mes, std::string_view prognv, bool& tlogop, bool& trpt, bool& kptlog,
            std::string& errmes) {
    vt_callinfo::scope ci("VTPBOP");
    const std::string opt = vt::pad(curopt, 3);
    if (onoff == "+") {
        if (opt == "bat") mes = "Running in batch", tbat = true;
        else if (opt == "bpr") mes = "Brief prompts", tbpr = true;
        else if (opt == "sti" || opt == "asi") stored_input_on(opt == "asi", tbat, tsti, tsif, tlog, mes, errmes);
        else if (opt == "sif") saved_input_on(tbat, tsti, tsif, mes, errmes);
        else if (opt == "log") log_on(tbat, tsti, tsif, tlog, mes, prognv, tlogop, errmes);
        else if (opt == "rpt") report_on(trpt, mes, errmes);
        else if (opt == "klg") mes = "Keeping temporary log file", kptlog = true;
        else if (opt == "whs") mes = "Writing Header Arrays in sparse format", vb::writesparseha = true;
        else if (opt == "rh2") version_report(vb::writehav2char, '2', mes);
        else if (opt == "rh3") version_report(vb::writehav3char, '3', mes);
        else if (opt == "sh2") version_choice(vb::writehav2char, '2', mes, errmes);
        else if (opt == "sh3") version_choice(vb::writehav3char, '3', mes, errmes);
        else if (opt == "esh") mes = "Echoing sparse header reads and writes", vb::echosparseheaderreadswrites = true;
        else if (opt == "dro" || opt == "dre") delete_at_end(opt[2], mes, errmes);
        else invalid_option(tbat, tsti, mes, errmes);
    } else if (onoff == "-") {
        if (opt == "bat") mes = "Not running in batch", tbat = false;
        else if (opt == "bpr") mes = "Full prompts", tbpr = false;
        else if (opt == "sti" || opt == "asi") {
            if (tsti != 'n') {
                say(opt == "sti" ? "\\\\n Cannot turn off Stored-input file input."
                                 : "\\\\n Cannot turn off adding to Stored-input file.");
                return bad_input(errmes);
            }
            mes = opt == "sti" ? "Not taking inputs from a Stored-input file"
                               : "Not adding to an incomplete Stored-input file";
        } else if (opt == "sif") {
            mes = "Not storing inputs on a file";
            if (tsif) {
                clseq(bo::sifun, "delete", errmes);
                vtunit("end", bo::sifun, errmes);
            }
            tsif = false;
            vtssif(false, 0, errmes);
        } else if (opt == "log") {
            if (vb::logcml || vb::loncml) {
                mes = "Cannot turn off since -LOG or -LON was on command line";
                return;
            }
            mes = "Not sending output to a log file";
            if (tlog) {
                clseq(bo::logun, "delete", errmes);
                vtslog(false, 0, " ", errmes);
                vtunit("end", bo::logun, errmes);
            }
            tlog = false;
        } else if (opt == "rpt") {
            bool isrpt = false;
            std::int32_t rptun = 0;
            vtrpt(isrpt, rptun, errmes);
            if (isrpt) {
                clseq(rptun, "delete", errmes);
                vtsrpt(false, 0, errmes);
            }
            mes = "Not writing a Report file";
            trpt = false;
        } else if (opt == "klg") mes = "Not keeping temporary log file", kptlog = false;
        else if (opt == "whs") mes = "Not writing Header Arrays in sparse format", vb::writesparseha = false;
        else if (opt == "esh") mes = "Not echoing sparse header reads and writes", vb::echosparseheaderreadswrites = false;
        else invalid_option(tbat, tsti, mes, errmes);
    } else {
        errmes = "E-Unexpcted ONOFF";
        termination::error_stop("VTPBOP", errmes, termination::prog_err_id);
    }
}

void vtcbop(std::string_view prognv, bool docommandline, bool jstcml, std::string& errmes) {
    vt_callinfo::scope ci("VTCBOP");
    const bool from_line = docommandline && (vb::sticml || vb::cmfcml || vb::logcml || vb::loncml);
    bool menu = !from_line;
    if (from_line) say("\\\\n (Processing command line options.)\\\\n");
    bool tlogop = true, tbat = false, tbpr = false, tsif = false, tlog = false, trpt = false, kptlog = false;
    char tsti = 'n';
    if (from_line) tbat = vb::sticml || vb::cmfcml;
    int k = 0;
    bool drawn = false;
    auto draw = [&] {
        vtdbop("Vortane", "top", tbat, tbpr, tsti, tsif, tlog, errmes);
        vtdbop("Vortane", "bot", tbat, tbpr, tsti, tsif, tlog, errmes);
        drawn = true;
    };
    for (;;) {
        std::string sel;
        if (menu) {
            if (!drawn) draw();
            say("Your selection >");
            vtincs(sel, errmes, 70);
        } else {
            if (k == 0) {
                k = 1;
                if (vb::logcml || vb::loncml) sel = "log";
            }
            if (sel.empty() && k == 1) {
                k = 2;
                if (vb::sticml) sel = "sti";
                else if (jstcml) break;
                else {
                    menu = true;
                    continue;
                }
            }
        }
        sel = vt::lower_ascii(vt::trim_right(sel));
        if (sel.empty()) break;
        std::string mes;
        if (sel[0] == '/') {
            draw();
            continue;
        }
        if (sel[0] == '?') {
            std::string rest = sel.substr(1);
            std::string option;
            vthop(rest, 3, option, errmes);
            continue;
        }
        if (sel[0] == '-') vtpbop("-", vt::pad(sel.substr(1), 3), tbat, tbpr, tsti, tsif, tlog, mes, prognv, tlogop,
                                  trpt, kptlog, errmes);
        else vtpbop("+", vt::pad(sel, 3), tbat, tbpr, tsti, tsif, tlog, mes, prognv, tlogop, trpt, kptlog, errmes);
        say(std::string(vt::trim_right(mes)) + "\\\\n");
        if (!menu && k == 2) {
            if (jstcml) break;
            menu = true;
        }
    }
    vtsbop(tbat, tbpr, errmes);
    if (!(jstcml && !vb::logcml && !vb::loncml)) vttlg(tlogop, kptlog, errmes);
}

void vtsbop(bool tbat, bool tbpr, std::string& errmes) {
    vt_callinfo::scope ci("VTSBOP");
    vtsbop2(tbat, tbpr, true, errmes);
}

void vtsbop2(bool tbat, bool tbpr, bool initialisedebg, std::string& errmes) {
    vt_callinfo::scope ci("VTSBOP2");
    if (tbat) vtsrec(false, errmes);
    if (tbpr) vtsfpr(false, errmes);
    if (initialisedebg) kxdebg::debg.assign(400, 0);
    report_release_line(errmes);
    char src = 'n';
    std::int32_t stiun = 0;
    vtsti(src, stiun, errmes);
    if (src != 'u' && src != 'a') return;
    const char* desc = src == 'u' ? "STI file" : "ASI file";
    bool isrpt = false;
    std::int32_t rptun = 0;
    vtrpt(isrpt, rptun, errmes);
    if (isrpt) vtfnrp(desc, stiun, errmes);
    else vtiefn(0, stiun, desc, errmes);
}
