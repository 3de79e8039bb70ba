// The command loop of the interactive choice: chssl, chasl, chhlp.
#include "closure/command_loop.hpp"

#include <algorithm>

#include "closure/arg_lists.hpp"
#include "closure/refused_text.hpp"
#include "files/prompted_input.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "runtime/vtrcon.hpp"

using vt_output::vt_to_out_n;

namespace {

// Lets the user choose components of variables at a prompt. chssl sets up flags, counts and
// offsets, then reads commands: single letters are dealt with on the spot, a and s lines go to
// chasl, and ? lines go to chhlp. chasl works through the items on its line and marks components
// through the choice_state that chssl built. When the loop ends chssl turns the flags into the
// final list. Recovery decides whether refused input stops the program or is reported and passed
// over.
constexpr std::int32_t widest_line = 200;
constexpr std::int32_t mmarg = 7;
constexpr std::string_view legcom = "aswfqmc?";  // the command letters
constexpr const char* bad_input = "E-Unexpected input";

using refused_text::internal_stop;

bool recovery(std::string& errmes) { return refused_text::in_recovery(errmes); }

// The command letter that word is, or 0.
char command_letter(std::string_view word) {
    // Only words of one letter count, in upper or lower case: "S" gives 's', while "sm" or an
    // unlisted letter gives 0, which callers treat as unknown.
    if (word.size() != 1) return 0;
    const char c = vt::to_lower_ascii(word[0]);
    return legcom.find(c) != std::string_view::npos ? c : 0;
}

}  // namespace

// With no word from startp on it prints the command table, otherwise the details for each word in
// turn. vtgnwl gives the first and last column of a word in ts and te, counted from 1.
void chhlp(std::string_view line, std::int32_t startp, std::string_view bname, std::string_view sname,
           std::string& errmes) {
    const std::string b(vt::trim_right(bname)), s(vt::trim_right(sname));
    bool found = false;
    std::int32_t ts = 0, te = startp - 1;
    vtgnwl(line, startp, found, ts, te, errmes);
    if (!found) {
        vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\nThe commands are:\\\\nCOMMAND          MEANING");
        vt_to_out_n(vt_output::out_mode::terminal, 0, "a <list>         All  ", b,
                    " components of                 the variables in the list.");
        vt_to_out_n(vt_output::out_mode::terminal, 0, "s <list>         Some ", b,
                    " components of                 the variables in the list.");
        vt_to_out_n(vt_output::out_mode::terminal, 0, "m                Choose all ", b, " MACRO variables.");
        vt_to_out_n(vt_output::out_mode::terminal, 0, "w                Which are the ", b, " variables?");
        vt_to_out_n(vt_output::out_mode::terminal, 0, "c                Which are the ", s,
                    " variables (so far)?");
        vt_to_out_n(vt_output::out_mode::terminal, 0, "f                Finish.");
        vt_to_out_n(vt_output::out_mode::terminal, 0,
                    "q                Quit. (Give up this attempt\\\\n                 to choose a set of "
                    "variables.)");
        vt_to_out_n(vt_output::out_mode::terminal, 0,
                    "?                Help.\\\\n? <list>         Detailed help for the specified commands.");
        return;
    }
    while (found) {
        // Columns 3 to 5 become index 2 and length 3.
        const std::string_view word = line.substr(static_cast<std::size_t>(ts - 1), static_cast<std::size_t>(te - ts + 1));
        switch (command_letter(word)) {
            case 'a':
                vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n TO CHOOSE ALL ", b,
                            " COMPONENTS OF A VARIABLE\\\\n\\\\n Command:  a <list>     (for 'choosing ALL components')");
                vt_to_out_n(vt_output::out_mode::terminal, 0,
                            "\\\\n  <list>  is the variables which are to have all components selected.");
                break;
            case 's':
                vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n TO CHOOSE SOME ", b,
                            " COMPONENTS OF A VARIABLE\\\\n\\\\n Command:  s <list>     (for 'choosing SOME components')");
                vt_to_out_n(vt_output::out_mode::terminal, 0,
                            "\\\\n  <list>  is the variables which are to have some components selected.");
                break;
            case 'm':
                vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n TO CHOOSE ALL ", b,
                            " MACRO VARIABLES\\\\n", "\\\\n Command:  m   (for 'MACRO')");
                vt_to_out_n(vt_output::out_mode::terminal, 0,
                            "\\\\n [Here, MACRO just means variables with exactly 1 component.]");
                break;
            case 'w':
                vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n TO BE REMINDED OF WHICH COMPONENTS OF");
                vt_to_out_n(vt_output::out_mode::terminal, 0, " THE VARIABLES ARE ", b, "\\\\n\\\\n ",
                            "Command:  w     (for 'WHICH')");
                break;
            case 'c':
                vt_to_out_n(vt_output::out_mode::terminal, 0,
                            "\\\\n TO BE REMINDED OF WHICH COMPONENTS OF THE VARIABLES");
                vt_to_out_n(vt_output::out_mode::terminal, 0, " HAVE ALREADY BEEN CHOSEN AS ", s,
                            "\\\\n\\\\n ", "Command:  c     (for 'CHOSEN?')");
                break;
            case 'f':
                vt_to_out_n(
                    vt_output::out_mode::terminal, 0,
                    "\\\\n TO FINISH SELECTING A SET OF VARIABLES\\\\n\\\\n Command:  f     (for 'FINISH')");
                break;
            case 'q':
                vt_to_out_n(vt_output::out_mode::terminal, 0,
                            "\\\\n TO QUIT THIS ATTEMPT AT CHOOSING A SET OF VARIABLES\\\\n\\\\n Command  q     (for 'QUIT')");
                vt_to_out_n(vt_output::out_mode::terminal, 0,
                            "\\\\n (Note that if you quit you will lose any changes you have made,\\\\n and will be able to "
                            "start choosing a set of variables again.)");
                break;
            // A known command without details of its own; the case keeps it from being reported as
            // unknown.
            case '?': break;
            default:
                vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n There is no command called '", word,
                            "'.");
        }
        vtgnwl(line, te + 1, found, ts, te, errmes);
    }
}

// tend is the last column used so far, and each search starts one column behind it. A plain word
// moves it to the word's end and an argument list to the list's end. comps is work space whose
// first skcomp entries are left to the caller.
void chasl(std::string_view line, std::int32_t startp, const choice_state& ch, char which, std::int32_t mmcomp,
           std::string_view dname, std::int32_t skcomp, ivec1& comps, bool stvaav, bool ssinav, bool remord,
           ivec1& vord, std::int32_t& nvch, std::string& errmes) {
    vt_callinfo::scope ci("CHASL");
    const char* const me = "CHASL";
    const bool isrec = recovery(errmes);
    // With recovery on this returns, and the code after the call runs.
    auto refused = [&]() { return refused_text::stop_unless_recovery(me, bad_input, errmes); };
    std::int32_t tend = startp - 1;
    bool first = true;
    ivec1 arg(mmarg, 0);
    svec1 arge(mmarg);
    // An argument list parsed from column from of line: false when the rest of the word or line
    // is to be skipped; the caller goes on at tend.
    auto parse_args = [&](std::int32_t from, bool argeok, std::int32_t& narg, std::int32_t& endpos) {
        bool syntok = true, argok = true, fndend = false;
        // clas gets the rest of the line rather than the word, since a list may contain blanks.
        // Its endpos therefore counts from column from.
        clas('w', line.substr(static_cast<std::size_t>(from - 1)), kdkxcom1::mmnst, kdkxcom1::numst,
             kdkxcom1::stnam, argeok, mmarg, narg, arg, arge, syntok, argok, fndend, endpos, false, errmes);
        if (!syntok) {
            if (!isrec) refused();
            vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Ignoring the rest of this input line.");
            // The next search then finds nothing and chasl returns. Items handled earlier on the
            // line stay chosen.
            tend = static_cast<std::int32_t>(line.size());
            return false;
        }
        if (!argok) {
            refused();
            // A rejected list is stepped over when its end is known. Otherwise tend stays at the
            // end of the current word and reading goes on from there.
            if (fndend) tend = from + endpos - 1;
            return false;
        }
        // The whole rest of the line was given, so a list that passed both tests must also have
        // been closed.
        if (!fndend) internal_stop(me, "E-FNDEND should be TRUE", errmes);
        return true;
    };
    while (true) {
        bool found = false;
        std::int32_t ts = 0, te = 0;
        vtgnwl(line, tend + 1, found, ts, te, errmes);
        if (!found) {
            // Running out of words is refused only when none was read; after the first word it is
            // the normal end.
            if (first) {
                vt_to_out_n(vt_output::out_mode::terminal, 0,
                            "\\\\n No variables specified. (No change made.)");
                refused();
            }
            return;
        }
        first = false;
        // Enough for a plain word. The list branches move it on, as a list may reach beyond this
        // word.
        tend = te;
        const std::string word(line.substr(static_cast<std::size_t>(ts - 1), static_cast<std::size_t>(te - ts + 1)));
        const std::size_t open = word.find('(');
        std::int32_t vnum = 0, nadd = 0, notnew = 0, ncmp = 0, narg = 0, endpos = 0;
        bool doneok = false;
        // Only the a command takes a bare set list, which chooses all components of the variables
        // it matches.
        if (which == 'a' && word[0] == '(') {
            if (!stvaav) {
                vt_to_out_n(vt_output::out_mode::terminal, 0, "Cannot process '", word, "'.\\\\n ",
                            "Set name and/or variable argument info is not available.");
                refused();
            }
            if (!parse_args(ts, false, narg, endpos)) continue;
            // The list starts at ts, so "(com,reg)" at column 3 with endpos 9 ends at column 11.
            tend = ts + endpos - 1;
            std::int32_t nfound = 0;
            // chsvs is given remord, vord and nvch, so the continue below can bypass
            // remember_variable.
            chsvs(ch, kdkxcom1::stnam, narg, arg, 'y', nfound, remord, vord, nvch, errmes);
            if (nfound == 0) refused();
            continue;
        }
        if (open != std::string::npos) {
            if (!stvaav || !ssinav) {
                vt_to_out_n(vt_output::out_mode::terminal, 0, "Cannot process '", word, "'.\\\\n ",
                            "Set,subset and/or variable argument info is not available.");
                refused();
            }
            const auto pos = static_cast<std::int32_t>(open) + 1;
            // pos is the bracket's place in the word, counted from 1. A name of 80 characters
            // gives 81 and still passes.
            if (pos > 81) internal_stop(me, "E-VNAME not long enough", errmes);
            const std::string vname = word.substr(0, open);
            // Parsing starts at the bracket: for "x(com,reg)" at column 3, pos is 2 and from is 4.
            if (!parse_args(ts + pos - 1, true, narg, endpos)) continue;
            // The same as from + endpos - 1. Here ts 3, pos 2 and endpos 9 give 12, the column of
            // the closing bracket.
            tend = ts + pos + endpos - 2;
            bool argok = false, isinc = false;
            // Level names are not accepted in the dialogue: levok is false, and ch.vnam merely
            // fills the place of the second name list.
            clcmpa(vname, mmarg, narg, arg, arge, ch.nvar, ch.vnam, *ch.vcnind, *ch.vcstn, mmcomp, dname, skcomp,
                   comps, ncmp, false, ch.vnam, argok, isinc, errmes);
            if (!argok) {
                if (!isrec) internal_stop(me, "E-CLCMPA error", errmes);
                continue;
            }
            chai1v(ch, vname, 's', 'y', 't', vnum, mmcomp, skcomp, ncmp, comps, nadd, notnew, doneok, errmes);
            if (!doneok && !isrec) internal_stop(me, "E-CHAI1V error", errmes);
            // Reported after chai1v has done its work, so with recovery on the variable is still
            // remembered below.
            if (doneok && notnew > 0) {
                vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Some components of '",
                            vt::trim_right(ch.vnam(vnum)), "' have been specified more than once.");
                refused();
            }
        } else {
            bool isvar = false;
            // Only s needs the variable's number at this point, because the components must be
            // asked for before they are marked. A word that is no variable name goes on to chai1v
            // with ncmp 0.
            if (which == 's' && word.size() <= 200) gicfd(word, ch.nvar, ch.vnam, 1, ch.nvar, isvar, vnum, errmes);
            if (isvar) {
                // Fills comps and ncmp for the chai1v call below. If it fails, that call is
                // skipped and the variable keeps its earlier choice.
                chgcn(word, ch.ncomp(vnum), ch.ssdesc, mmcomp, dname, skcomp, comps, ch.llinew, ncmp, doneok, errmes);
                if (!doneok) {
                    vt_to_out_n(vt_output::out_mode::terminal, 0, " No change made to the variable '",
                                vt::trim_right(word), "'.)");
                    refused();
                    continue;
                }
            }
            chai1v(ch, word, which, 'y', 't', vnum, mmcomp, skcomp, ncmp, comps, nadd, notnew, doneok, errmes);
        }
        // vnum is used only after success. It is the number that chai1v handed back.
        if (doneok && remord) remember_variable(vnum, vord, nvch, errmes);
    }
}

// bset and sset hold one flag per component in variable order, beginning at stbset and stsset,
// which count from 1. scomp holds the chosen count of each variable. slist has three uses in turn:
// offsets in its first nvar entries, work space behind them, and the final list.
void chssl(std::int32_t nvar, const ivec1& ncomp, const svec1& vname, const ivec1& bcomp, std::int32_t dblist,
           const ivec1& blist, std::int64_t dbset, std::int64_t stbset, std::string& bset, std::string_view bname,
           std::string_view sname, bool& quit, std::int32_t& nchosn, ivec1& scomp, std::int32_t dslist,
           std::string_view dslnam, ivec1& slist, std::int32_t& tslist, std::int64_t dsset, std::int64_t stsset,
           std::string& sset, std::int32_t mmline, bool stvaav, const ivec1& vcnind, const ivec1& vcstn, bool remord,
           ivec1& vord, std::int32_t& nvch, bool ssinav, std::string& errmes) {
    vt_callinfo::scope ci("CHSSL");
    const char* const me = "CHSSL";
    // Set-up.
    if (remord) nvch = 0;
    // With argument information present, vcnind must have an entry for each variable.
    if (stvaav) tstlei(nvar, static_cast<std::int32_t>(vcnind.size()), "E 1 95", errmes);
    const bool isrec = recovery(errmes);
    if (mmline > widest_line) return internal_stop(me, "E-Variable LINE not long enough", errmes);
    const std::int64_t ncol = total_components(me, nvar, ncomp, errmes);
    std::int64_t nbig = 0;
    for (std::int32_t i = 1; i <= nvar; ++i) nbig += bcomp(i);
    incpar(nvar, dslist, dslnam, errmes);
    if (nvar > slist.size() || nvar > scomp.size()) return internal_stop(me, "E-SLIST shorter than NVAR", errmes);
    // Each offset is the number of components before the variable: sizes 2, 5, 1 give 0, 2, 7.
    for (std::int32_t i = 1; i <= nvar; ++i) slist(i) = i == 1 ? 0 : slist(i - 1) + ncomp(i - 1);
    ssltc('y', 'n', bcomp, blist, ncomp, ncol, nvar, dblist, dbset, stbset, bset, errmes);
    quit = false;
    // The last flag used is stsset + ncol - 1, so a start of 11 with 20 components needs 30
    // characters. Both values are capped at the largest 32-bit number before the casts so that
    // these cannot overflow.
    if (stsset + ncol - 1 > dsset || stsset + ncol - 1 > static_cast<std::int64_t>(sset.size()))
        tstlei(static_cast<std::int32_t>(std::min<std::int64_t>(stsset + ncol - 1, 2147483647)),
               static_cast<std::int32_t>(std::min<std::int64_t>(dsset, static_cast<std::int64_t>(sset.size()))),
               "E 1 110", errmes);
    // Only the ncol flags of this choice are reset; characters of sset before stsset and behind
    // the range stay as they are.
    std::fill(sset.begin() + (stsset - 1), sset.begin() + (stsset - 1 + ncol), 'n');
    for (std::int32_t i = 1; i <= nvar; ++i) scomp(i) = 0;

    // Flag offsets in the state count from 0, hence the - 1 on both starts. No level names are in
    // play, so levok is false and their list is null.
    const choice_state ch{nvar, ncomp, vname, slist, bname, sname, bset, stbset - 1, sset, stsset - 1, true, 'y',
                          bcomp, scomp, mmline, false, nullptr, false, &vcnind, &vcstn};
    ivec1 arg(mmarg, 0);
    // The loop.
    while (true) {
        vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n > Next command (or ? for help)");
        std::string line;
        vtincs(line, errmes, static_cast<std::size_t>(mmline));
        const std::string_view whole = vt::trim_right(line);
        // m, w, c, f and q act only when the letter stands alone in column 1, as just the right
        // end is trimmed. A line such as "m x" falls through to the message for unexpected
        // commands.
        if (whole.size() == 1) {
            const char c = vt::to_lower_ascii(whole[0]);
            if (c == 'm') {
                std::int32_t nfound = 0;
                // narg is 0, so the zero-filled arg serves as an empty argument list.
                chsvs(ch, kdkxcom1::stnam, 0, arg, 'y', nfound, remord, vord, nvch, errmes);
                continue;
            }
            if (c == 'w') {
                whichc(0, nvar, vname, ncomp, bcomp, dblist, static_cast<std::int32_t>(nbig), blist, bname, mmline,
                       errmes);
                continue;
            }
            if (c == 'c') {
                chwch(0, nvar, vname, ncomp, scomp, dsset, stsset - 1, sset, sname, 'y', 79, errmes);
                continue;
            }
            if (c == 'f') break;
            if (c == 'q') {
                // Confirmation is asked only with recovery on, and n goes back to the prompt with
                // the choice intact. Otherwise q takes effect at once.
                if (isrec) {
                    vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Are you sure [y/n] ?   ");
                    char answer = ' ';
                    ansck(answer, "yn", errmes);
                    if (answer == 'n') continue;
                }
                // The closing code after the loop runs here too and fills the list as it does
                // after f, so quit is what tells the caller the two endings apart.
                quit = true;
                break;
            }
        }
        bool found = false;
        std::int32_t ts = 0, te = 0;
        vtgnwl(line, 1, found, ts, te, errmes);
        // A blank line just brings the prompt again.
        if (!found) continue;
        const std::string_view comm = std::string_view(line).substr(static_cast<std::size_t>(ts - 1),
                                                                    static_cast<std::size_t>(te - ts + 1));
        // A ? need not stand apart from what follows, so "?a" is a help request, while a and s
        // must be words of their own.
        const char letter = comm[0] == '?' ? '?' : command_letter(comm);
        if (letter == 'a' || letter == 's') {
            // slist is handed over as the work list too. Passing nvar as skcomp keeps its first
            // nvar entries, the offsets that the choice state relies on, out of that use.
            chasl(line, te + 1, ch, letter, dslist, dslnam, nvar, slist, stvaav, ssinav, remord, vord, nvch, errmes);
            continue;
        }
        if (letter == '?') {
            // Starting one column behind the ? lets both "?a" and "? a" reach the word a.
            chhlp(line, ts + 1, bname, sname, errmes);
            continue;
        }
        vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n This is not one of the expected commands.");
        if (!isrec) {
            errmes = bad_input;
            return termination::error_stop(me, errmes, termination::inp_non_recov_err_id);
        }
        vt_to_out_n(vt_output::out_mode::terminal, 0, " Do you want a list of the legal commands?   [Y/n]");
        char answer = ' ';
        ansck(answer, " yn", errmes);
        // Anything but n shows the help, a blank answer included. From column 2 the text "? "
        // holds no word, which makes chhlp print the full table.
        if (answer != 'n') chhlp("? ", 2, bname, sname, errmes);
    }
    // The end: the small list from the flags.
    ssctl('y', dsset, stsset, sset, nvar, ncomp, nvar, 0, scomp, dslist, dslnam, 0, slist, tslist, errmes);
    // ssctl has just set scomp from the flags, so the total agrees with the list returned.
    std::int64_t total = 0;
    for (std::int32_t i = 1; i <= nvar; ++i) total += scomp(i);
    nchosn = static_cast<std::int32_t>(total);
}
