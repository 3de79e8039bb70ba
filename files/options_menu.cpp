// Options menu, help paragraphs of the basic options, and the choice of debug numbers.
#include "files/options_menu.hpp"

#include <algorithm>
#include <vector>

#include "files/basic_options.hpp"
#include "files/prompted_input.hpp"
#include "files/startup.hpp"
#include "manualrefs/vtmanref.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "runtime/vtrcon.hpp"
#include "textdata/number_lists.hpp"

namespace {

using vt_output::vt_to_out_1;

constexpr std::int32_t help_width = 79;
constexpr std::int32_t help_page = 24;
constexpr std::int32_t max_debug_numbers = 500;

using vt_output::say;

struct help_paragraph {
    const char* code;
    const char* title;
    std::int32_t lines;  // heading included
    std::vector<const char*> text;
    const char* topic;   // nullptr: no manual reference
    const char* fallback;
};

const std::vector<help_paragraph>& paragraphs() {
    static const std::vector<help_paragraph> p = {
        {"bat", "Run in batch", 15,
         {" Choose BAT when the program runs where invalid input cannot be",
          " corrected, for example from a Stored-input file.",
          " ",
          " After invalid input the program then gives an error message",
          " and stops, instead of asking for the input again.",
          " ",
          " Choosing STI, SIF or ASI selects BAT as well."},
         "vtd1.5.3", "[See Section 5.3 of VTD-1]"},
        {"bpr", "Brief Prompts", 12,
         {" Less output on the screen in some places, for example the",
          " prompts where sets of variables are chosen.",
          " For users who know the program and do not need full prompts."},
         "vtd1.5.4", "[See Section 5.4 in VTD-1]"},
        {"log", "Output to a log file", 18,
         {" The program asks for the name of the log file to create.",
          " All output to the screen is then recorded in that file.",
          " ",
          " When you run the program interactively, output goes to both",
          " the log file and the screen.",
          " ",
          " When you run from a Stored-input file, you choose whether",
          " output goes to the screen as well as to the log file."},
         "vtd1.5.3.3", "[See section 5.3.3 of VTD-1.]"},
        {"sti", "Take inputs from a Stored-input file", 14,
         {" All inputs come from a Stored-input file: a text file holding",
          " the responses in the order and form you would type them.",
          " ",
          " The program runs to completion (if the data are correct) and",
          " returns control to the terminal only when it has finished."},
         "vtd1.5.3", "[See section 5.3 of VTD-1.]"},
        {"sif", "Store inputs on a file", 15,
         {" All your inputs at the terminal are stored on a new text file",
          " (a Stored-input file) whose name the program asks for.",
          " Choose STI later to rerun them. You may edit the file first.",
          " ",
          " Comments starting with ! after the responses make the file",
          " easier to read."},
         "vtd1.5.3", " [See section 5.3 of VTD-1.]"},
        {"asi", "Add to a Stored-Input file", 17,
         {" Choose ASI and give the name of an incomplete Stored-input",
          " file. The program takes its inputs from that file and, when",
          " the file ends, hands control to you at the terminal.",
          " ",
          " Your further responses are added to the file, so that it",
          " becomes complete and can be used with STI later."},
         "vtd1.5.3", "[See section 5.3 of VTD-1.]"},
        {"whs", "Write Header arrays in Sparse format", 14,
         {" The program may write header arrays in sparse format.",
          " Only programs of the package written after about",
          " September 2005 can read header arrays in that format.",
          " ",
          " If you will read the files with older programs, enter -WHS",
          " so that header arrays are not written in sparse format."},
         nullptr, nullptr},
        {"sh2", "Set when to write Version 2 header arrays", 12,
         {" Sets when version-2 header arrays are written.",
          " Only programs of the package from Release 11 (2011) or later",
          " read them, and not all of those do, so take care."},
         nullptr, nullptr},
        {"rh2", "Report when this program writes Version 2 header arrays", 12,
         {" Says when the program will write version-2 header arrays."},
         nullptr, nullptr},
    };
    return p;
}

std::string text_line(std::string_view text) { return vt::pad(std::string(10, ' ') + std::string(text), help_width); }

}  // namespace

void vtdbop(std::string_view prname, std::string_view part, bool tbat, bool tbpr, char tsti, bool tsif, bool tlog,
            std::string& errmes) {
    vt_callinfo::scope ci("VTDBOP");
    auto mark = [](bool on) { return std::string(on ? "-->" : "   "); };
    if (part == "top") {
        say("\\\\n\\\\n " + std::string(60, '+'));
        say("\\\\n\\\\n" + std::string(19, ' ') + std::string(vt::trim_right(prname)) + " OPTIONS");
        say("              ( --> indicates those in effect )");
        say("\\\\n  " + mark(tbat) + " BAT Run in batch          " + mark(tsti == 'u') +
            " STI Take inputs from a Stored-input file");
        say("  " + mark(tbpr) + " BPR Brief prompts         " + mark(tsif) + " SIF Store inputs on a file");
        say("  " + mark(tlog) + " LOG Output to log file    " + mark(tsti == 'a') +
            " ASI Add to incomplete Stored-input file");
    } else if (part == "bot") {
        say("\\\\n Select an option   :  <opt>      Deselect an option      : -<opt>");
        say(" Help for an option : ?<opt>      Help on all options     : ??");
        say(" Redisplay options  : /           Finish option selection : Carriage return\\\\n");
    } else {
        errmes = "E-Unexpected PART";
        termination::error_stop("VTDBOP", errmes, termination::prog_err_id);
    }
}

void vtibop(std::string& lineop, std::int32_t lop, std::string& option, bool& isbop, bool& all, std::string& errmes) {
    vt_callinfo::scope ci("VTIBOP");
    bool found = false;
    std::int32_t ts = 0, te = 0;
    for (;;) {
        vtgnwl(lineop, 1, found, ts, te, errmes);
        if (found) break;
        say("Please enter help option");
        vtincs(lineop, errmes);
    }
    const std::string w = lineop.substr(static_cast<std::size_t>(ts - 1), static_cast<std::size_t>(te - ts + 1));
    all = w == "?";
    option = all ? std::string(static_cast<std::size_t>(lop), ' ') : vt::pad(w, static_cast<std::size_t>(lop));
    vtbop(option, isbop, errmes);
}

void vthop(std::string& lineop, std::int32_t lop, std::string& option, std::string& errmes) {
    vt_callinfo::scope ci("VTHOP");
    bool isbop = false, all = false;
    vtibop(lineop, lop, option, isbop, all, errmes);
    if (all || isbop) vtbhop(option, all, errmes);
    else say(" Either '" + std::string(vt::trim_right(option)) + "' is not an option or no help is available yet.");
}

void vtbhop(std::string_view option, bool all, std::string& errmes) {
    vt_callinfo::scope ci("VTBHOP");
    for (const help_paragraph& h : paragraphs()) {
        if (!all && vt::pad(option, 3) != h.code) continue;
        vt::array1<std::string> m(help_page, std::string(help_width, ' '));
        vtbhm(vt::upper_ascii(h.code), h.title, help_width, m, errmes);
        std::int32_t row = 4;
        for (const char* t : h.text) m(row++) = text_line(t);
        if (h.topic) {
            std::string m1(help_width, ' '), m2(help_width, ' ');
            std::int32_t l1 = 0, l2 = 0;
            vtmanref::manrefr2l(h.topic, h.fallback, 67, 11, m1, l1, 12, m2, l2, errmes);
            const std::int32_t at = std::string_view(h.code) == "bat" ? h.lines - 2 : h.lines - 1;
            m(at) = vt::pad(m1, help_width);
            m(at + 1) = vt::pad(m2, help_width);
        }
        vttoac(vt_output::out_mode::terminal, 0, help_page, m, 1, h.lines, errmes);
        if (!all) break;
        if (std::string_view(h.code) != "asi") {
            bool done = false;
            vtbbm(done, errmes);
            if (done) break;
        }
    }
    say("\\\\n End of help - Returned to main menu\\\\n");
}

void vtbhm(std::string_view option, std::string_view messge, std::int32_t lmes, vt::array1<std::string>& m,
           std::string&) {
    const auto width = static_cast<std::size_t>(lmes);
    m(1) = m(3) = std::string(width, ' ');
    std::string mid(width, ' ');
    if (lmes > 2) std::fill(mid.begin() + 1, mid.end() - 1, '=');
    const std::string piece = " " + std::string(option) + "  " + std::string(messge) + " ";
    const auto l = static_cast<std::int32_t>(option.size() + messge.size());
    if (lmes > l + 19) {
        mid.replace(15, std::min(piece.size(), width - 15), piece.substr(0, width - 15));
    } else {
        const std::size_t field = static_cast<std::size_t>(std::max(l + 9, lmes) - 5);
        const std::string filled = vt::pad(piece, field);
        mid.replace(5, std::min(field, width - 5), filled.substr(0, width - 5));
    }
    m(2) = mid.substr(0, width);
}

void vtbbm(bool& done, std::string& errmes) {
    vt_callinfo::scope ci("VTBBM");
    say(" ");
    say(" " + std::string(77, '='));
    say(" ");
    say(" Enter <Carriage Return> to continue HELP information, or");
    say(" any other key to stop HELP information.");
    std::string c;
    vtincs(c, errmes, 1);
    done = !vt::is_blank(c);
}

void vtdbsl(std::int32_t mmdeb, vt::array1<std::int32_t>& debug, std::string& errmes) {
    vt_callinfo::scope ci("VTDBSL");
    say("\\\\n Setting DEBUG options");
    if (mmdeb > 0) {
        if (mmdeb > max_debug_numbers) {
            errmes = "E-Must increase DDNO";
            termination::error_stop("VTDBSL", errmes, termination::prog_err_id);
            return;
        }
        for (std::int32_t i = 1; i <= mmdeb && i <= debug.size(); ++i) debug(i) = 0;
    }
    say("\\\\n Enter the total number of DEBUG options:");
    std::int32_t count = 0;
    vtbet(0, std::min(mmdeb, max_debug_numbers), count, errmes);
    say("\\\\n Enter the list of DEBUG numbers:");
    vt::array1<std::int32_t> numbers(max_debug_numbers, 0);
    vtinia(max_debug_numbers, numbers, 1, count, 1, errmes);
    bool isrec = false;
    vtrec(isrec, errmes);
    for (std::int32_t i = 1; i <= count; ++i) {
        const std::int32_t n = numbers(i);
        if (n >= 1 && n <= mmdeb && n <= debug.size()) {
            debug(n) = 1;
            continue;
        }
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, " DEBUG option number ",
                               m_str::str_from_int(n), " is invalid and has been ignored.");
        if (!isrec) {
            termination::error_stop("VTDBSL", errmes, termination::inp_non_recov_err_id);
            return;
        }
    }
}
