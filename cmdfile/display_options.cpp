// The display, terminal and text-write options screen.
#include "cmdfile/display_options.hpp"

#include "cmdfile/options_help.hpp"
#include "files/prompted_input.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"

namespace {

// Width given to vtincs for the typed line. The help branch pads to one less, because it has
// already dropped the leading question mark.
constexpr std::size_t select_width = 70;
// Confirmations are cut to this before they are shown. The longest fixed one, for selecting NEL,
// has exactly 70 characters, so a longer wording would lose its end.
constexpr std::size_t mes_width = 70;

using vt_output::say;

// Both results are three characters wide, so the option codes stay in one column whether a flag is
// on or off.
std::string mark(bool on) { return on ? "-->" : "   "; }

// A prompt of three pieces: the text, the current value and ".)".
void ask(std::string_view text, std::int32_t current, std::string& errmes) {
    // The value is a piece of its own, so a caller's text has to end with "(Current value is " for
    // the sentence to close properly.
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, text, pitc_text(current, errmes), ".)");
}

}  // namespace

void kxdxo1(const display_option_flags& f) {
    vt_callinfo::scope ci("KXDXO1");
    say("\\\\n\\\\n " + std::string(60, '+'));
    say("\\\\n\\\\n              DISPLAY/TERMINAL/TEXT FILE OPTIONS");
    say("              ( --> indicates those in effect )\\\\n\\\\n");
    // The pairs copy the flag values, so the table is built afresh at each call and shows changes
    // made since the last drawing. Its order is the order on the screen and is independent of the
    // tests in kxcxo1.
    const std::pair<bool, const char*> lines[] = {
        {f.tdws, " DWS Displays, terminal writes at all steps of a multi-step sim"},
        {f.ttwc, " TWC Terminal writes in column order"},
        {f.tdpw, " DPW Change page width of display file"},
        {f.tdpl, " DPL Change page length of display file"},
        {f.tddc, " DDC Change number of figures after decimal point in displays"},
        {f.tdpn, " DPN New page in display files only if needed"},
        {f.td1c, " D1C In display files, show 1-dimensional array as a column"},
        {f.tdoi, " DOI In display files, omit \"identical\" row messages"},
        {f.tnel, " NEL No element labels on ROW_ORDER or COL_ORDER text files"},
    };
    for (const auto& [on, text] : lines)
        say(std::string(vt::trim_right(vt::pad("    " + mark(on) + text, 79))));
    say("\\\\n  Select an option   :  <opt>      Deselect an option      : -<opt>");
    say("  Help for an option : ?<opt>      Help on all options     : ??");
    say("  Redisplay options  : /           Return to other Options : Carriage return");
}

// Works on the caller's flags and numbers directly, one line at a time. A change therefore stands
// at once, even when a later invalid code ends the screen. The x-prefixed numbers and ddec are the
// defaults that deselecting puts back.
void kxcxo1(bool tbat, char tsti, display_option_flags& f, std::int32_t& dsppl, std::int32_t xdsppl,
            std::int32_t& dsppw, std::int32_t xdsppw, std::int32_t& dspdec, std::int32_t ddec, std::string& errmes) {
    vt_callinfo::scope ci("KXCXO1");
    kxdxo1(f);
    for (;;) {
        say("\\\\nYour selection >");
        std::string select;
        vtincs(select, errmes, select_width);
        // The codes below are compared in lower case, so DPW and dpw select the same option.
        select = vt::lower_ascii(select);
        // This test has to come before select[0] is read, since the line may be empty.
        if (vt::is_blank(select)) return;
        if (select[0] == '/') {
            kxdxo1(f);
            continue;
        }
        if (select[0] == '?') {
            std::string lineop = vt::pad(std::string_view(select).substr(1), select_width - 1);
            std::string option;
            kxhxo1(lineop, 3, option, errmes);
            continue;
        }
        const bool off = select[0] == '-';
        // Padding before the cut makes short input comparable: "-dpw" and "dpwide" both give
        // "dpw", while "d" becomes "d" and two blanks and matches no code. A blank after the minus
        // sign counts, so "- dpw" gives " dp" and is invalid.
        const std::string curopt = vt::pad(std::string_view(select).substr(off ? 1 : 0), 3).substr(0, 3);
        std::string mes;
        if (curopt == "dws") {
            f.tdws = !off;
            mes = off ? "Not doing displays and terminal writes at all steps"
                      : "Doing displays and terminal writes at all steps";
        } else if (curopt == "twc") {
            f.ttwc = !off;
            mes = off ? "Terminal writes will be in row order" : "Terminal writes will be in column order";
        } else if (curopt == "dpw") {
            if (off) {
                // Deselecting a numeric option restores its default and clears the flag, which
                // records that the value was changed here.
                dsppw = xdsppw;
                f.tdpw = false;
                mes = "Resetting display page width to its default value of " + pitc_text(xdsppw, errmes);
            } else {
                // The prompt has to precede vtbet, which receives the same variable for the new
                // value.
                ask("\\\\n Please enter new page width (between 70 and 200).\\\\n  (Current value is ", dsppw, errmes);
                vtbet(70, 200, dsppw, errmes);
                // Set after the input whatever number was given, even one equal to the default.
                f.tdpw = true;
                mes = "Display page width changed to " + pitc_text(dsppw, errmes);
            }
        } else if (curopt == "dpl") {
            if (off) {
                dsppl = xdsppl;
                f.tdpl = false;
                mes = "Resetting display page length to its default value of " + pitc_text(xdsppl, errmes);
            } else {
                ask("\\\\n Please enter new page length (at least 20).\\\\n  (Current value is ", dsppl, errmes);
                // Just a lower limit is passed here, unlike the width and the decimals, which have
                // a range.
                vtinim(dsppl, 20, errmes);
                f.tdpl = true;
                mes = "Display page length changed to " + pitc_text(dsppl, errmes);
            }
        } else if (curopt == "ddc") {
            if (off) {
                dspdec = ddec;
                f.tddc = false;
                mes = "Resetting number of figures after decimal point in displays to " + pitc_text(ddec, errmes);
            } else {
                ask("\\\\n Please enter number of figures after the decimal place (between 0 and 10).\\\\n  "
                    "(Current value is ",
                    dspdec, errmes);
                vtbet(0, 10, dspdec, errmes);
                f.tddc = true;
                mes = "Resetting number of figures after decimal point indisplays to " + pitc_text(dspdec, errmes);
            }
        } else if (curopt == "dpn") {
            f.tdpn = !off;
            mes = off ? "Each coefficient displayed will start on a new page"
                      : "Will start a new page on display file only when needed";
        } else if (curopt == "d1c") {
            f.td1c = !off;
            mes = off ? "Any one dimensional array will be displayed as a row"
                      : "Any one dimensional array will be displayed as a column";
        } else if (curopt == "doi") {
            f.tdoi = !off;
            mes = off ? "\"Identical\" messages will be given in displays"
                      : "\"Identical\" messages will be not be given in displays";
        } else if (curopt == "nel") {
            f.tnel = !off;
            mes = off ? "Element labels will be written onROW_ORDER or COL_ORDER text files."
                      : "Element labels will be not written onROW_ORDER or COL_ORDER text files";
        } else {
            say("\\\\n Invalid option code");
            // The screen goes on after a bad code when tbat is false and tsti is 'n'. Otherwise
            // the run is stopped, and the return below serves the case where error_stop comes
            // back.
            if (!tbat && tsti == 'n') continue;
            errmes.clear();
            termination::error_stop("KXCXO1", errmes, termination::inp_non_recov_err_id);
            return;
        }
        if (mes.size() > mes_width) mes.resize(mes_width);
        say(vt::trim_right(mes));
    }
}
