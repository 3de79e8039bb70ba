// Help of the options screen and of the display options screen.
#include "cmdfile/options_help.hpp"

#include <vector>

#include "files/options_menu.hpp"
#include "files/startup.hpp"
#include "manualrefs/vtmanref.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_array1.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"

namespace {

// With the ten-blank indent that write_topic puts before explanatory text, 69 characters remain
// for the text itself. A longer line in a topic table would not fit the width.
constexpr std::int32_t lmes = 79;  // width of a help line
// Row capacity of the array that write_topic fills, so no topic can have an nmes above 24. The
// headings take three rows, which leaves 21 for text and references.
constexpr std::int32_t mmes = 24;  // help lines of one topic

// A manual reference: topic id and the text used when the topic table is not in use.
struct reference {
    // Both members are bare pointers and the struct owns nothing, so they must point to text that
    // lives as long as the tables do. The string literals used here last for the whole run.
    const char* id;
    // Passed together with id on every call; the choice between the two is made in vtmanref, not
    // here.
    const char* old;
};

// One topic. Its lines from line 4: "" a blank line, "@" the two lines of the next reference,
// any other text an explanatory line (ten blanks and the text).
struct topic {
    // Codes that lead to this topic, in lower case and three characters long, because find_topic
    // compares them exactly with an option padded to three. Several codes may share one text:
    // "neq" and "nud" both find the topic headed N**.
    std::vector<const char*> codes;
    // Heading text only; it is never compared with what the user enters. It may therefore differ
    // from the codes, as "IZ1 and KZ2" does.
    const char* code_text;
    const char* title;
    // Number of the last row used, counted from 1 with the three heading rows included. It equals
    // 3 plus the entries in lines plus one more for each "@", since a reference fills two rows.
    // NIR has 11 entries, one of them "@", so 3 + 11 + 1 = 15. Change it whenever a line is added
    // or removed, or write_topic ends the run when the topic is shown.
    std::int32_t nmes;
    // A closing "" is optional, but it counts as a row where it is present: EAA ends with one and
    // DPW does not.
    std::vector<const char*> lines;
    // Used in order, the first "@" taking the first entry, the second "@" the second. There must
    // be at least as many entries as "@" marks, because write_topic fetches them with at(), which
    // throws when the index is past the end.
    std::vector<reference> refs;
};

// Recognised by its content, not by its address, so an explanatory line consisting of just "@"
// cannot be shown as text.
const char* const ref = "@";

// The options screen's topics in the order "??" writes them; NSC/NSE come first in the table
// but have no heading and are left out of "??".
const std::vector<topic>& screen_topics() {
    // Built once, on the first call, and never changed afterwards, so the pointers that find_topic
    // returns into it stay valid for the rest of the run. It holds no entry for "nsc" or "nse";
    // kxhop handles these two codes itself before it searches here.
    static const std::vector<topic> t = {
        {{"eaa"}, "EAA", "Echo all activity", 18,
         {"EAA (Echo All Activity) reports every read, formula, set, subset,",
          "display, write, backsolve and update while it is being calculated,",
          "and how many nonzeros each submatrix has.",
          "",
          "In a simulation the default is to echo this activity only during",
          "the first step. Selecting EAA, or the statement \"eaa = yes ;\" on",
          "the Command file, echoes it during all steps of a multi-step",
          "calculation.",
          "",
          "Without a simulation the default is to echo everything. Entering",
          "\"-eaa\" at the options screen, or the statement \"eaa = no ;\" on",
          "the Command file, turns the echoing off.",
          "",
          "Echoing all steps makes a long log; use it to trace a problem.",
          ""},
         {}},
        {{"cpu"}, "CPU", "Report CPU times", 12,
         {"CPU reports the processing (not elapsed) time taken by each",
          "stage of the simulation. The times are written to the screen and",
          "to the Log file if there is one.",
          "",
          "CPU times are reported by default; enter \"-cpu\" to leave them",
          "out.",
          "",
          "This option is valid only under some operating systems.",
          ""},
         {}},
        {{"cmf"}, "CMF", "Input from a Vortane command file", 22,
         {"A Command file is a text file of brief commands that say how the",
          "simulation is to be carried out: the solution method, the number",
          "of steps, the names of the files, the closure and the shocks.",
          "",
          "The syntax is simple and the commands are largely independent of",
          "their order in the file.",
          "",
          "After you select CMF and give the name of the Command file, the",
          "program runs without further input from you, except where it",
          "reads from files or from the terminal as the Command file says.",
          "",
          "Most users run simulations from a Command file: it documents the",
          "run and can be rerun or edited later.",
          "",
          ref, ref, ""},
         {{"vtd1.2.8.1", "[See also Section 2.8.1 of VTD-1.]"},
          {"vtd3.2", "[See also Chapter 2 of VTD-3 for further details.]"}}},
        {{"nsm", "neq", "nds", "nwr", "nud", "nas"}, "N**",
         "Do no eq,displays,writes,assertions,updates,simulations", 15,
         {"Each of these six options leaves out one action: NEQ equations,",
          "NDS displays, NWR writes, NAS assertions, NUD the final update",
          "and NSM the simulation.",
          "",
          "With NUD the updates at intermediate steps still happen; only the",
          "final update of the data file is left out.",
          "",
          "With NEQ no equations are calculated, so no simulation is possible.",
          "",
          ref, ""},
         {{"vtd3.6.1", "[See Section 6.1 of VTD-3.]"}}},
        {{"nir"}, "NIR", "Don't do solution iterative refinement", 15,
         {"Iterative refinement is a correction of the solution of the",
          "linear equations. It improves the accuracy of the solution for",
          "little extra time and memory.",
          "",
          "Iterative refinement is done by default. Select NIR to turn it",
          "off when the time it takes is excessive.",
          "",
          "Enter \"-nir\" to turn it on again.",
          "",
          ref, ""},
         {{"vtd3.12.1", "[See Section 12.1 of VTD-3.]"}}},
        {{"nrp"}, "NRP", "Don't reuse pivots", 17,
         {"In a multi-step solution the pivots chosen in the LU decomposition",
          "at the first step can be reused at the later steps.",
          "",
          "Pivots are reused by default. This is often faster, but it does",
          "not work for all models.",
          "",
          "Select NRP to turn the reuse of pivots off, for example when the",
          "program reports that the reused pivots are unsuitable.",
          "",
          "Enter \"-nrp\" to reuse pivots again.",
          "",
          ref, ""},
         {{"vtd3.12.3", "[See Section 12.3 of VTD-3.]"}}},
        {{"iz1", "kz2"}, "IZ1 and KZ2", "Zero coefficients options", 20,
         {"Zero coefficients are entries of the Equations matrix C that are",
          "zero for the current base data but might be nonzero for other",
          "data.",
          "",
          ref,
          "By default zero coefficients are not stored on the Equations",
          "file at step 1 (IZ1 is in effect), nor at later steps (KZ2 is",
          "not in effect).",
          "",
          "Keeping them at the first step helps the reuse of pivots at the",
          "later steps. So if you take more than one or two steps, entering",
          "\"-IZ1\" (keep them, and save them at step 1) may speed up the",
          "later steps.",
          "",
          "KZ2 keeps the zero coefficients at steps 2, 3 and later.",
          ""},
         {{"vtd3.12.5", "[See Section 12.5 of VTD-3 for definitions.]"}}},
        {{"rqf"}, "RQF", "Required figures agreement (extrap)", 18,
         {"The Extrapolation Accuracy (XAC) file reports how many figures of",
          "accuracy each component of each endogenous variable, and of each",
          "backsolved variable, has after the extrapolation.",
          "",
          "RQF sets the number of figures of agreement that you require. It",
          "decides which results are annotated \"ERA\" and \"XRA\" on the",
          "XAC file.",
          "",
          "The program asks for the number of figures after you select RQF.",
          "A negative number counts as 0, the default accuracy.",
          "Enter \"-rqf\" to go back to the default.",
          "",
          ref, ""},
         {{"vtd3.7.2.3", "[See Section 7.2.3 of VTD-3.]"}}},
        {{"svx"}, "SVX", "Select variables on XAC file (later)", 21,
         {"The Extrapolation Accuracy (XAC) file reports the accuracy of",
          "the results of the extrapolation.",
          "",
          "By default ALL endogenous variables plus the backsolved variables",
          "are reported on it.",
          "",
          "Select SVX to choose the variables that are reported. The",
          "program asks for them later, when the closure is known.",
          "",
          "Reporting only the variables you need keeps the XAC file small.",
          "",
          "Enter \"-svx\" to report all of them again.",
          "",
          ref, ref, ""},
         {{"vtd3.7.2.4", "[See Section 7.2.4.2 of VTD-3.]"},
          {"vtd3.14.2", "[See also Section 14.2 of VTD-3.]"}}},
        {{"nwe"}, "NWE", "Dont't warn how well equations solved", 15,
         {"The program warns you when an equation was not solved accurately,",
          "that is, when its left-hand side differs from its right-hand",
          "side by more than a small amount.",
          "",
          "Select NWE to suppress these warnings.",
          "",
          "We advise you never to suppress them: they tell you when the",
          "results cannot be trusted.",
          "",
          ref, ""},
         {{"vtd3.12.6.1", "[See Section 12.6.1 of VTD-3.]"}}},
        {{"ssi"}, "SSI", "Several subintervals; extrap after each", 16,
         {"Normally three multi-step solutions are made and the results",
          "are extrapolated after the third.",
          "",
          "SSI splits the simulation into several subintervals. In each",
          "subinterval 3 multi-step calculations are made and extrapolated",
          "before the next subinterval starts.",
          "",
          "The program asks how many subintervals (at least 2) you want.",
          "Enter \"-ssi\" to go back to one subinterval.",
          "",
          ref, ""},
         {{"vtd3.7.3", "[See Section 7.3 of VTD-3.]"}}},
        {{"dto"}, "DTO", "Display, Terminal/Text write Options", 10,
         {"These options say how displays are paged and numbered, when",
          "displays and terminal writes are done, and how arrays are written",
          "to the terminal and to text files.",
          "",
          "Selecting DTO shows a further options screen. A Carriage-Return",
          "there returns you to the main options screen.",
          ""},
         {}},
        {{"m28"}, "M28", "Use MA28 routines (rather than MA48)", 9,
         {"These routines solve the linear equations. By default the newer",
          "MA48 routines are used by both QUORIN and KELDO-generated",
          "programs.",
          "",
          "Select M28 to use the older MA28 routines instead.",
          ""},
         {}},
        {{"sui"}, "SUI", "Save updated formula(initial) data", 16,
         {"Some coefficients take their initial values from a",
          "FORMULA(INITIAL). The updated values of these coefficients are",
          "not saved by default.",
          "",
          "With SUI an extra updated data file holds just these values.",
          "",
          "On a Command file this takes the two statements",
          "",
          "sui = yes ;",
          "updated formula initial data = <filename> ;",
          "",
          "where <filename> is the name of the extra file.",
          ""},
         {}},
        {{"nwt"}, "NWT", "Use Newton's method", 12,
         {"Newton's method solves the model's levels equations directly.",
          "It is useful for models whose equations are all levels",
          "equations in the model's input file; rarely, if ever, for others.",
          "",
          "Enter \"-nwt\" to stop using it.",
          "",
          ref, ""},
         {{"vtd3.7.5", "[See Section 7.5 of VTD-3.]"}}},
    };
    return t;
}

// The display options screen's topics in the order "??" writes them.
const std::vector<topic>& display_topics() {
    // Kept apart from the screen topics, so a code is found only from the screen it belongs to:
    // "dpw" is known to kxhxo1, while kxhop does not find it in its own table. The rules for nmes,
    // "@" and lower-case codes are the same.
    static const std::vector<topic> t = {
        {{"dpw"}, "DPW", "Change page width of display file", 6,
         {"Sets the width of the pages of Display files.", "",
          "Page width can vary from 70 to 200 characters."},
         {}},
        {{"dpl"}, "DPL", "Change page length of display file", 6,
         {"Sets the length of the pages of Display files.", "",
          "Page length can be greater than or equal to 20 lines."},
         {}},
        {{"ddc"}, "DDC", "Change number of figures after decimal point in displays", 8,
         {"Sets the number of figures shown after the decimal point in",
          "Display files.", "", "The number can be between 0 and 10.",
          "Enter \"-ddc\" to go back to the default of 6."},
         {}},
        {{"dws"}, "DWS", "Do displays and terminal writes at all steps", 14,
         {"By default DISPLAY statements and WRITE statements to the",
          "terminal are carried out at the first step only, not at the",
          "later steps of a multi-step simulation.",
          "",
          "DWS carries them out at all steps.",
          "",
          "With a Log file this lets you trace the values of a coefficient",
          "through the steps of the simulation.",
          "",
          "Enter \"-dws\" to carry them out at the first step only.",
          ""},
         {}},
        {{"twc"}, "TWC", "Terminal writes in column order", 11,
         {"Arrays written to the terminal are written in row order by",
          "default.",
          "",
          "TWC selects column order, the same as \"col_order\".",
          "",
          ref, ""},
         {{"vtd4.6", "[See Chapter 6 of VTD-4.]"}}},
        {{"dpn"}, "DPN", "New page in display files only if needed", 13,
         {"DPN is selected by default: a new page of the Display file is",
          "started only when needed.",
          "",
          "Entering \"-DPN\" at the options screen begins a new page for",
          "each coefficient displayed.",
          "",
          "Starting fewer pages keeps the Display file short.",
          "",
          "[The default changed with Release 7.0.",
          "Before Release 7.0, DPN was not the default.]"},
         {}},
        {{"d1c"}, "D1C", "In display files, show 1-dimensional array as a column", 9,
         {"By default a one-dimensional array is shown as a row (across the",
          "page) in Display files.",
          "",
          "D1C shows it as a column (down the page).",
          "Enter \"-d1c\" to show it as a row again.",
          ""},
         {}},
        {{"doi"}, "DOI", "In display files, omit \"identical\" row messages", 9,
         {"When two or more rows of a displayed matrix are equal, by default",
          "the entries of the second and later equal rows are not shown and",
          "a message tells how many \"identical\" rows there are.",
          "",
          "DOI shows all values and leaves out these messages.",
          "Enter \"-doi\" to go back to the default."},
         {}},
        {{"nel"}, "NEL", "No element labels on ROW_ORDER or COL_ORDER text files", 11,
         {"Normally the numbers on \"ROW_ORDER\" and \"COL_ORDER\" text files",
          "are labelled with element names, or with element numbers when",
          "names are not available, to show the position of each number.",
          "",
          "NEL leaves these labels out.",
          "",
          "It affects only the output of ROW_ORDER and COL_ORDER text",
          "files."},
         {}},
    };
    return t;
}

using vt_output::say;

// Fills and writes the lines of one topic.
void write_topic(const topic& tp, std::string& errmes) {
    // Every row starts as 79 blanks, so a row that nothing writes to is still a full-width blank
    // line. Rows are numbered from 1.
    vt::array1<std::string> m(mmes, std::string(lmes, ' '));
    // Gets the array before any text is placed in it. The loop below starts at row 4 and leaves
    // rows 1 to 3 alone.
    vtbhm(tp.code_text, tp.title, lmes, m, errmes);
    std::int32_t row = 4;
    std::size_t next_ref = 0;
    for (const char* line : tp.lines) {
        // Keeps the index within the 24 rows of m when a topic has too many lines.
        if (row > mmes) break;
        // The comparison is made through string_view so that the characters are compared;
        // comparing two char pointers would only compare addresses.
        if (std::string_view(line) == ref) {
            std::string m1(lmes, ' '), m2(lmes, ' ');
            std::int32_t l1 = 0, l2 = 0;
            const reference& r = tp.refs.at(next_ref++);
            // The lengths l1 and l2 are not consulted afterwards. Both rows are stored even if the
            // second one stays blank, which is why a reference always counts as two in nmes.
            vtmanref::manrefr2l(r.id, r.old, 67, 11, m1, l1, 12, m2, l2, errmes);
            m(row++) = vt::pad(m1, lmes);
            // The first half may have taken row 24, so the limit has to be tested again before the
            // second half is stored.
            if (row <= mmes) m(row++) = vt::pad(m2, lmes);
            continue;
        }
        // A blank entry becomes a plain row of blanks; other text is indented by ten and padded to
        // the full width, so the rows of m have equal length.
        m(row++) = vt::is_blank(line) ? std::string(lmes, ' ') : vt::pad(std::string(10, ' ') + line, lmes);
    }
    // After the loop row is one past the last row filled, so an NIR topic with nmes 15 must end
    // with row at 16. A mismatch means the table entry was edited without its count. The test runs
    // only when the topic is displayed, so show a topic once after changing it.
    if (row != tp.nmes + 1) {
        errmes = "E-Help lines do not match their count";
        termination::error_stop("KXHOP", errmes, termination::prog_err_id);
        return;
    }
    // The range 1 to nmes leaves out the unused blank rows between the end of the topic and row
    // 24.
    vttoac(vt_output::out_mode::terminal, 0, mmes, m, 1, tp.nmes, errmes);
}

// Returns a pointer into the given table, or nullptr when no code matches; callers must test for
// it. The option is padded to three characters first, so a blank or shorter one is compared as
// such and finds nothing. The comparison is case-sensitive, so the option has to arrive in lower
// case.
const topic* find_topic(const std::vector<topic>& topics, std::string_view option) {
    for (const topic& tp : topics)
        for (const char* c : tp.codes)
            if (vt::pad(option, 3) == c) return &tp;
    return nullptr;
}

// Only tells the user and leaves errmes alone, so a mistyped code does not end the run. Trailing
// blanks are cut so that the padding of the option does not appear inside the quotes.
void not_an_option(std::string_view option) {
    say(" Either '" + std::string(vt::trim_right(option)) + "' is not an option or help is not available yet.");
}

// Writes every topic, each followed by a pause. False when the user stopped at a pause.
bool write_all(const std::vector<topic>& topics, std::string& errmes) {
    for (const topic& tp : topics) {
        write_topic(tp, errmes);
        bool done = false;
        // The pause also follows the last topic, so stopping there returns false just as it does
        // earlier in the list.
        vtbbm(done, errmes);
        if (done) return false;
    }
    return true;
}

}  // namespace

// Handles one help request in a fixed order: all topics, then codes that vtibop flags through
// isbop, then the withdrawn codes, then the table. The caller's name is part of the interface but
// is not used, hence the unnamed parameter.
void kxhop(std::string_view, std::string& lineop, std::int32_t lop, std::string& option, std::string& errmes) {
    // The object needs a name: an unnamed temporary would be destroyed at the end of this
    // statement instead of when the function returns.
    vt_callinfo::scope ci("KXHOP");
    bool isbop = false, all = false;
    vtibop(lineop, lop, option, isbop, all, errmes);
    if (all) {
        if (write_all(screen_topics(), errmes)) vtbhop(option, true, errmes);
        return;
    }
    // These codes are passed on with false, for a single code, and never reach the table search or
    // the "not an option" message.
    if (isbop) {
        vtbhop(option, false, errmes);
        return;
    }
    const std::string code = vt::pad(option, 3);
    // Has to come before the table search: neither code is in the table, so they would otherwise
    // be reported as unknown options.
    if (code == "nsc" || code == "nse") {
        say(" \\\\n %% The options NSC and NSE are no longer available.");
        vtmanref::manreftt("vtd3.14.4", " [See section 14.4 of VTD-3.]", errmes);
        // Set after the manual reference is written, since that call also receives errmes;
        // error_stop is thus given this text whatever was left there before.
        errmes = "E-Options NSC/NSE no longer available";
        termination::error_stop("KXHOP", errmes, termination::user_err_id);
        return;
    }
    if (const topic* tp = find_topic(screen_topics(), code)) write_topic(*tp, errmes);
    else not_an_option(option);
}

// Works like kxhop but on the display topics and with fewer cases: isbop is received because
// vtibop requires it, yet it is not looked at, so every single code goes straight to the table.
void kxhxo1(std::string& lineop, std::int32_t lop, std::string& option, std::string& errmes) {
    vt_callinfo::scope ci("KXHXO1");
    bool isbop = false, all = false;
    vtibop(lineop, lop, option, isbop, all, errmes);
    if (all) {
        // The result can be ignored, because nothing follows the last display topic whether or not
        // the user stopped early.
        write_all(display_topics(), errmes);
        return;
    }
    // The option is passed as it came, since find_topic does the padding.
    if (const topic* tp = find_topic(display_topics(), option)) write_topic(*tp, errmes);
    else not_an_option(option);
}
