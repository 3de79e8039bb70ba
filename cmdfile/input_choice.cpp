// The input choice: the options screen of a model program and the switch to a command file.
#include "cmdfile/input_choice.hpp"

#include "cmdfile/kxchel.hpp"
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
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

constexpr std::size_t select_width = 70;

bool caller_ok(std::string_view caller) {
    const std::string_view c = vt::trim_right(caller);
    return c == "kx" || c == "qr";
}

void say(const std::string& text) { vt_output::vt_to_out_1('t', 0, str(text)); }

std::string mark(bool on) { return on ? "-->" : "   "; }

// The state of the screen during one call of kxcop.
struct screen_state {
    bool tbat = false, tbpr = false, tsif = false, tlog = false, trpt = false;
    char tsti = 'n';
    bool tnwe = false, tssi = false, tm28 = false, tcr = false;
    bool tdws = false, ttwc = false, tdpn = true, td1c = false, tdoi = false, tnel = false;
};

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

}  // namespace

void kxcop(std::string_view caller, kxcop_settings& s, std::string_view prognv, std::int32_t,
           vt::array1<std::int32_t>&, std::string& errmes) {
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
    kxchel::chstel = "wfnn";
    screen_state st;
    if (vb::sticml) st.tsti = 'u';
    if (vb::logcml || vb::loncml) {
        st.tlog = true;
        s.tlogop = false;
    }
    (void)prognv;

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
            const bool off = select[0] == '-';
            const std::string curopt = vt::pad(std::string_view(select).substr(off ? 1 : 0), 3);
            std::string mes;
            if (curopt == "cmf") {
                if (off) {
                    mes = "Not taking inputs from a Command file";
                } else if (switch_to_command_file(s, st, mes, errmes)) {
                    done = true;
                    break;
                }
            } else {
                // The other codes of the screen arrive with the interactive screens.
                say("\\\\n Invalid option code");
                if (!st.tbat && st.tsti == 'n') continue;
                errmes.clear();
                termination::error_stop("KXCOP", errmes, termination::inp_non_recov_err_id);
                done = true;
                break;
            }
            say(std::string(vt::trim_right(mes)));
        }
    }
    // End of the selection.
    vtsbop2(st.tbat, st.tbpr, false, errmes);
    s.dsalls = st.tdws;
    s.wtalls = st.tdws;
    s.wtmo = st.ttwc ? "col" : "row";
    s.wrnens = !st.tnwe;
    s.svef = false;
    s.dspanp = !st.tdpn;
    s.dspoim = st.tdoi;
    s.d1drow = !st.td1c;
    s.neltx = st.tnel;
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
