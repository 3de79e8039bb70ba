// The input choice: the options screen of a model program and the switch to a command file.
#include "cmdfile/input_choice.hpp"

#include <algorithm>

#include "cmdfile/display_options.hpp"
#include "cmdfile/kxchel.hpp"
#include "cmdfile/options_help.hpp"
#include "files/basic_options.hpp"
#include "files/open_files.hpp"
#include "files/options_menu.hpp"
#include "files/prompted_input.hpp"
#include "files/unit_pool.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

constexpr std::size_t select_width = 70;

bool caller_ok(std::string_view caller) {
    const std::string_view c = vt::trim_right(caller);
    return c == "kx" || c == "qr";
}

using vt_output::say;

std::string mark(bool on) { return on ? "-->" : "   "; }

// The state of the screen during one call of kxcop.
struct screen_state {
    bool tbat = false, tbpr = false, tsif = false, tlog = false, trpt = false;
    char tsti = 'n';
    bool tnwe = false, tssi = false, tm28 = false, tcr = false;
    display_option_flags dto;
};

// What the selection loop does after a code.
enum class option_action { message, quiet, redraw, display_screen, debug, invalid, selection_ends };

// CMF: opens the command file. True when it opened (the selection then ends).
bool switch_to_command_file(kxcop_settings& s, screen_state& st, std::string& mes, std::string& errmes) {
    namespace vb = vtbas1_variables;
    const bool ask_log = st.tlog && st.tsti == 'n' && !st.tbat && !st.tsif && !vb::cmfcml;
    char logch = 'n';
    std::int32_t logun = 0;
    char outch = 'b';
    if (ask_log) {
        vtlog(logch, logun, errmes);
        say(" Do you want output to go both to the terminal and the log file   [B]  or just to the log file  "
            "[L]?  ([B] is the default)");
        char answer = 'b';
        ansck(answer, "bl", errmes);
        outch = answer == 'l' ? 'l' : 'b';
    }
    if (!vb::cmfcml) say("\\\\n Command file to use");
    vtuni2("new", s.cmdfun, "CMDFUN", errmes);
    bool opened = false;
    vtseci(false, errmes);
    if (vb::cmfcml) {
        opflpn(s.cmdfun, vb::cmdfil, "old", "formatted", opened, errmes);
    } else {
        std::string name;
        opfile(s.cmdfun, "old", "formatted", name, opened, errmes);
        if (opened) vb::cmdfil = std::string(vt::trim_right(name));
    }
    vtseci(true, errmes);
    if (opened) {
        s.iscmdf = true;
        say(" (Taking inputs from a command file.)");
        vtscmf(true, errmes);
        st.tbat = true;
        vtsrec(false, errmes);
        if (ask_log) vtslog(true, logun, std::string(1, outch), errmes);
        return true;
    }
    vtunit("end", s.cmdfun, errmes);
    s.cmdfun = 0;
    if (vb::cmfcml) {
        errmes = "E-Unable to open Command file";
        termination::error_stop("KXCOP", errmes, termination::user_err_id);
        return false;
    }
    mes = "Unable to open command file";
    return false;
}

// NAX, NSC and NSE are no longer supported: the run stops.
void retired_option(std::string_view curopt, std::string& errmes) {
    if (curopt == "nax") {
        errmes = "E-Option NAX no longer supported";
    } else {
        say("\\\\n %% The options NSC and NSE are no longer available.\\\\n See section 14.4 of the Release 8 "
            "version of VTD-3.");
        errmes = "E-Options NSC/NSE no longer available";
    }
    termination::error_stop("KXCOP", errmes, termination::user_err_id);
}

// A yes/no option: the flag and the message of its state.
option_action switch_flag(bool& flag, bool value, std::string& mes, const char* on_text, const char* off_text,
                          bool off) {
    flag = value;
    mes = off ? off_text : on_text;
    return option_action::message;
}

// Acts on one code of the option table (not a basic option).
option_action act_on_code(const std::string& curopt, bool off, kxcop_settings& s, screen_state& st,
                          std::string& mes, std::string& errmes) {
    const bool on = !off;
    if (curopt == "cmf") {
        if (off) {
            mes = "Not taking inputs from a Command file";
            return option_action::message;
        }
        return switch_to_command_file(s, st, mes, errmes) ? option_action::selection_ends : option_action::message;
    }
    if (curopt == "eaa") {
        s.ceaa = on ? 'y' : 'n';
        mes = on ? "Echoing all activity" : "Not echoing all activity";
        return option_action::message;
    }
    if (curopt == "iz1")
        return switch_flag(s.kzc1, off, mes, "Ignoring zero coefficients in step 1",
                           "Not ignoring zero coefficients in step 1", off);
    if (curopt == "kz2")
        return switch_flag(s.kzc2, on, mes, "Keeping zero coefficients in steps 2,3 etc",
                           "Not keeping zero coefficients in steps 2,3 etc", off);
    if (curopt == "cpu") return switch_flag(s.rcpu, on, mes, "Reporting CPU times", "Not reporting CPU times", off);
    if (curopt == "svx")
        return switch_flag(s.svslx, on, mes, "Selecting variables on SLX file (later)",
                           "Not selecting variables on SLX file", off);
    if (curopt == "neq") return switch_flag(s.tneq, on, mes, "Not doing equations", "Doing equations", off);
    if (curopt == "nds") return switch_flag(s.tnds, on, mes, "Not doing displays", "Doing displays", off);
    if (curopt == "nwr") return switch_flag(s.tnwr, on, mes, "Not doing writes", "Doing writes", off);
    if (curopt == "nud") return switch_flag(s.tnud, on, mes, "Not doing updates", "Doing updates", off);
    if (curopt == "nsm") return switch_flag(s.tnsm, on, mes, "Not doing simulation", "Doing simulation", off);
    if (curopt == "rqf") {
        if (off) {
            s.reqf = 0;
            mes = "Not changing default figures of accuracy";
            return option_action::message;
        }
        mes = "Default figures of accuracy changed";
        say("\\\\n Input number of figures required");
        std::int32_t xreqf = 0;
        vtinnt(xreqf, errmes);
        s.reqf = std::max(xreqf, 0);
        return option_action::message;
    }
    if (curopt == "nir")
        return switch_flag(s.itref, off, mes, "Not doing iterative refinement", "Doing iterative refinement", off);
    if (curopt == "nrp") return switch_flag(s.rupiv, off, mes, "Not reusing pivots", "Reusing pivots", off);
    if (curopt == "nwe")
        return switch_flag(st.tnwe, on, mes, "Warnings will not be given re how well equations are solved",
                           "Warnings will be given re how well equations are solved", off);
    if (curopt == "ssi") {
        if (off) {
            st.tssi = false;
            s.nsint = 1;
            mes = "Only one subinterval";
            return option_action::message;
        }
        say("\\\\n How many subintervals?");
        vtinim(s.nsint, 2, errmes);
        st.tssi = true;
        mes = "More than one subinterval";
        return option_action::message;
    }
    if (curopt == "nax" || curopt == "nsc" || curopt == "nse") {
        retired_option(curopt, errmes);
        return option_action::selection_ends;
    }
    if (curopt == "m28")
        return switch_flag(st.tm28, on, mes, "Will use MA28 routines to solve equations",
                           "Will use MA48 routines to solve equations", off);
    if (curopt == "nwt")
        return switch_flag(s.usenwt, on, mes, "Will use Newton's method to solve equations",
                           "Will not use Newton's method to solve equations", off);
    if (curopt == "nas") return switch_flag(s.tnas, on, mes, "Not checking assertions", "Will check assertions", off);
    if (curopt == "sui")
        return switch_flag(s.suvfi, on, mes, "Saving updated values of data initialised via formula(initial)s",
                           "Not saving updated values of data initialised via formula(initial)s", off);
    if (curopt == "cr ") {
        if (off) return option_action::invalid;
        say("\\\\n There are several options related to how check-on-read\\\\n  discrepancies are treated.");
        say("\\\\n You can select these options directly from the main\\\\n  options menu (even though they are "
            "not shown on it).");
        say("\\\\n   Option      Meaning\\\\n    CRN       No check-on-read (ie, turned off)");
        say("    CRW       Check-on-read discrepancies generate warnings\\\\n    CRF       Check-on-read "
            "discrepancies are fatal\\\\n");
        return option_action::quiet;
    }
    if (curopt == "crn" || curopt == "crw" || curopt == "crf") {
        if (off) {
            kxchel::chstel = "wfnn";
            st.tcr = false;
            mes = "Check-on-read reverts to the default checks";
            return option_action::message;
        }
        st.tcr = true;
        if (curopt == "crn") {
            kxchel::chstel = "nnnn";
            mes = "Check-on-read turned off";
        } else if (curopt == "crw") {
            kxchel::chstel = "wwwn";
            mes = "Check-on-read discrepancies generate warnings";
        } else {
            kxchel::chstel = "fffn";
            mes = "Check-on-read discrepancies are fatal";
        }
        return option_action::message;
    }
    if (curopt == "deb") return off ? option_action::invalid : option_action::debug;
    if (curopt == "dto") return option_action::display_screen;
    return option_action::invalid;
}

}  // namespace

void kxcop(std::string_view caller, kxcop_settings& s, std::string_view prognv, std::int32_t mmdebg,
           vt::array1<std::int32_t>& debg, std::string& errmes) {
    vt_callinfo::scope ci("KXCOP");
    namespace vb = vtbas1_variables;
    if (!caller_ok(caller)) {
        errmes = "E-Unexpected CALLER";
        termination::error_stop("KXCOP", errmes, termination::prog_err_id);
        return;
    }
    // Entry values.
    s = kxcop_settings{};
    vtbnf1("page width", s.dsppw, errmes);
    vtbnf1("page length", s.dsppl, errmes);
    const std::int32_t xdsppw = s.dsppw;
    const std::int32_t xdsppl = s.dsppl;
    constexpr std::int32_t ddec = 6;
    kxchel::chstel = "wfnn";
    screen_state st;
    if (vb::sticml) st.tsti = 'u';
    if (vb::logcml || vb::loncml) {
        st.tlog = true;
        s.tlogop = false;
    }

    bool done = false;
    while (!done) {
        kxdop(caller, s.ceaa, s.reqf, s.kzc1, s.kzc2, s.iscmdf, s.rcpu, s.svslx, s.tneq, s.tnds, s.tnwr, s.tnud,
              s.rupiv, s.itref, st.tbat, st.tbpr, st.tsti, st.tsif, st.tlog, s.tnsm, st.tnwe, st.tssi, st.tm28,
              s.usenwt, s.tnas, s.suvfi, st.tcr, errmes);
        for (;;) {
            std::string select;
            if (vb::cmfcml) {
                select = "cmf";
                st.tbat = true;
                vtsrec(false, errmes);
            } else {
                say("Your selection >");
                vtincs(select, errmes, select_width);
                select = vt::lower_ascii(select);
            }
            if (select.rfind("?cr", 0) == 0) select = "cr";
            if (vt::is_blank(select)) {
                done = true;
                break;
            }
            if (select[0] == '/') break;
            if (select[0] == '?') {
                std::string lineop = vt::pad(std::string_view(select).substr(1), select_width - 1);
                std::string option;
                kxhop(caller, lineop, 3, option, errmes);
                continue;
            }
            const bool off = select[0] == '-';
            const std::string curopt = vt::pad(std::string_view(select).substr(off ? 1 : 0), 3).substr(0, 3);
            std::string mes;
            bool isbop = false;
            vtbop(curopt, isbop, errmes);
            if (isbop) {
                vtpbop(off ? "-" : "+", curopt, st.tbat, st.tbpr, st.tsti, st.tsif, st.tlog, mes, prognv, s.tlogop,
                       st.trpt, s.kptlog, errmes);
                say(std::string(vt::trim_right(mes)));
                continue;
            }
            const option_action act = act_on_code(curopt, off, s, st, mes, errmes);
            if (act == option_action::selection_ends) {
                done = true;
                break;
            }
            if (act == option_action::redraw) break;
            if (act == option_action::display_screen) {
                kxcxo1(st.tbat, st.tsti, st.dto, s.dsppl, xdsppl, s.dsppw, xdsppw, s.dspdec, ddec, errmes);
                break;
            }
            if (act == option_action::debug) {
                vtdbsl(mmdebg, debg, errmes);
                say("Debug options selected");
                continue;
            }
            if (act == option_action::invalid) {
                say("\\\\n Invalid option code");
                if (!st.tbat && st.tsti == 'n') continue;
                errmes.clear();
                termination::error_stop("KXCOP", errmes, termination::inp_non_recov_err_id);
                done = true;
                break;
            }
            if (act == option_action::message) say(std::string(vt::trim_right(mes)));
        }
    }
    // End of the selection.
    vtsbop2(st.tbat, st.tbpr, false, errmes);
    s.dsalls = st.dto.tdws;
    s.wtalls = st.dto.tdws;
    s.wtmo = st.dto.ttwc ? "col" : "row";
    s.wrnens = !st.tnwe;
    s.svef = false;
    s.dspanp = !st.dto.tdpn;
    s.dspoim = st.dto.tdoi;
    s.d1drow = !st.dto.td1c;
    s.neltx = st.dto.tnel;
    s.use48 = !st.tm28;
}

void kxdop(std::string_view caller, char ceaa, std::int32_t reqf, bool kzc1, bool kzc2, bool iscmdf, bool rcpu,
           bool svslx, bool tneq, bool tnds, bool tnwr, bool tnud, bool rupiv, bool itref, bool tbat, bool tbpr,
           char tsti, bool tsif, bool tlog, bool tnsm, bool tnwe, bool tssi, bool tm28, bool tnwt, bool tnas,
           bool suvfi, bool tcr, std::string& errmes) {
    vt_callinfo::scope ci("KXDOP");
    if (!caller_ok(caller)) {
        errmes = "E-Unexpected CALLER";
        termination::error_stop("KXDOP", errmes, termination::prog_err_id);
        return;
    }
    const bool kx = vt::trim_right(caller) == "kx";
    vtdbop(kx ? "KELDO-GENERATED PROGRAM" : "QUORIN", "top", tbat, tbpr, tsti, tsif, tlog, errmes);
    const std::string none = "   ";
    const std::string blank26(26, ' ');
    struct row {
        std::string lmark, ltext, rmark, rtext;
    };
    const row rows[] = {
        {none, blank26, mark(iscmdf), " CMF Take inputs from a Command file"},
        {mark(ceaa == 'y'), " EAA Echo all activity    ", mark(svslx), "   SVX Select variables on XAC file (later)"},
        {mark(rcpu), " CPU Report CPU times     ", mark(reqf != 0), "   RQF Required figures agreement (extrap)"},
        {mark(!rupiv), " NRP Don't reuse pivots   ", mark(!itref), " NIR Don't do solution iterative refinement"},
        {none, blank26, mark(!kzc1), " IZ1 Ignore zero coefficients in step 1"},
        {none, blank26, mark(kzc2), " KZ2 Keep zero coefficients in steps 2,3 etc"},
        {mark(tneq), " NEQ Do no equations      ", mark(tnwe), " NWE Don't warn how well equations solved"},
        {mark(tnds), " NDS Do no displays       ", mark(tssi), " SSI Several subintervals; extrap after each"},
        {mark(tnwr), " NWR Do no writes         ", mark(tm28), " M28 Use MA28 routines (rather than MA48)"},
        {mark(tnas), " NAS Do no assertions     ", mark(suvfi), " SUI Save updated formula(initial) data"},
        {mark(tnud), " NUD Do no final updates  ", "", "           Extra Options Screen"},
        {mark(tnsm), " NSM Don't do simulation  ", "", "           --------------------"},
        {mark(tnwt), " NWT Use Newton's method  ", "", "   DTO Display, Terminal/Text write Options"},
    };
    for (const row& r : rows) {
        const std::string line = "  " + r.lmark + r.ltext + " " + r.rmark + r.rtext;
        say(std::string(vt::trim_right(vt::pad(line, 79))));
    }
    say("  " + mark(tcr) + " CR  Check-on-read options");
    vtdbop(kx ? "KELDO-GENERATED PROGRAM" : "QUORIN", "bot", tbat, tbpr, tsti, tsif, tlog, errmes);
}
