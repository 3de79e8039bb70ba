// The menu of the interactive choice: chss, chfew, chsome.
#include "closure/choose_menu.hpp"

#include <algorithm>

#include "closure/refused_text.hpp"
#include "files/prompted_input.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"

using m_str::str_from_int;
using vt_output::vt_to_out_n;

namespace {

// Every letter chss accepts in globan, checked before anything is asked. Adding a letter also
// needs a case in both prompts of menu_choice and a branch in chss, since a letter without a
// branch falls through to the command loop chssl.
constexpr std::string_view legal = "amn1fsLw";
// Upper limit for the one-line prompt, tested alongside llinew. With each letter offered once the
// line comes to 2 + 22 + 50 = 74 characters, 73 after trimming, so there is little room for longer
// wording.
constexpr std::size_t brief_width = 79;
constexpr std::size_t longest_name = 80;

using refused_text::internal_stop;

bool recovery(std::string& errmes) { return refused_text::in_recovery(errmes); }

std::string trimmed(std::string_view s) { return std::string(vt::trim_right(s)); }

// Shows the menu and reads the choice; an empty answer is L.
char menu_choice(std::string_view globan, const std::string& od, const std::string& nd, std::int32_t llinew,
                 std::string& errmes) {
    // vtfprt settles whether the long menu or the one-line prompt is shown; both offer the same
    // letters, and the answer is read by the same code below.
    bool fullpr = true;
    vtfprt(fullpr, errmes);
    vt_to_out_n(vt_output::out_mode::terminal, 0, " Make ONE of the following choices:");
    const bool haveL = globan.find('L') != std::string_view::npos;
    if (fullpr) {
        // L is shown first wherever it stands in globan. The loop below follows the order of
        // globan and passes over L through its default case.
        if (haveL)
            vt_to_out_n(vt_output::out_mode::terminal, 0,
                        "  L     LISTS of variables, all or some of whose\\\\n         components are to be ",
                        nd, ".");
        for (char c : globan) {
            switch (c) {
                case 'a':
                    vt_to_out_n(vt_output::out_mode::terminal, 0, "  a     ALL components of ALL\\\\b ", od,
                                " \\\\n         variables to be ", nd, ".");
                    break;
                case 'm':
                    vt_to_out_n(vt_output::out_mode::terminal, 0, "  m     All ", od,
                                " MACRO\\\\n           variables to be ", nd, ".");
                    break;
                case 'n':
                    vt_to_out_n(vt_output::out_mode::terminal, 0, "  n     NO ", od,
                                "\\\\n           variables to be ", nd, ".");
                    break;
                case '1':
                    vt_to_out_n(vt_output::out_mode::terminal, 0, "  1     All components of ONE\\\\b ", od,
                                " \\\\n         variable to be ", nd, ".");
                    break;
                case 'f':
                    vt_to_out_n(vt_output::out_mode::terminal, 0, "  f     All components of a FEW\\\\b ", od,
                                " \\\\n         variables to be ", nd, ".");
                    break;
                case 's':
                    vt_to_out_n(vt_output::out_mode::terminal, 0, "  s     SOME components of SOME\\\\b ", od,
                                " \\\\n         variables to be ", nd, ".");
                    break;
                case 'w':
                    vt_to_out_n(vt_output::out_mode::terminal, 0, "  w     WHICH are the ", od,
                                " variables. ");
                    break;
                default: break;
            }
        }
        vt_to_out_n(vt_output::out_mode::terminal, 0,
                    haveL ? " Enter your choice now. ('L' is the default.)" : " Enter your choice now.");
    } else {
        std::string line = "  ";
        if (haveL) line += "L(ists - the default) ";
        for (char c : globan) {
            switch (c) {
                case 'a': line += "A(ll) "; break;
                case 'm': line += "M(acros) "; break;
                case 'n': line += "N(one) "; break;
                case '1': line += "1(one) "; break;
                case 'f': line += "F(ew) "; break;
                case 's': line += "S(ome) "; break;
                case 'w': line += "W(hich) "; break;
                default: break;
            }
        }
        // The trailing blank left by the last entry is not counted, and the length is tested
        // before the line is shown.
        const auto used = static_cast<std::int32_t>(vt::len_trim(line));
        incpar(used, llinew, "LLINEW in CHSS", errmes);
        incpar(used, static_cast<std::int32_t>(brief_width), "LLTMPL in CHSS", errmes);
        vt_to_out_n(vt_output::out_mode::terminal, 0, vt::trim_right(line));
    }
    // The blank is an accepted answer only when L is on offer: globan "aL" gives "aL ", and a
    // blank answer then comes back as 'L' from the last line.
    std::string allowed(globan);
    if (haveL) allowed += ' ';
    tstlei(static_cast<std::int32_t>(allowed.size()), 20, "E 1 133", errmes);
    char choice = ' ';
    ansck(choice, allowed, errmes);
    return choice == ' ' ? 'L' : choice;
}

}  // namespace

// Every name is checked and entered by chai1v with the answer 'a', so a variable is taken with all
// its candidate components. The first refused name ends the whole call with doneok still false.
// Names entered before it do not survive, because chss then skips ssctl and resets sset and newcom
// before a chooser runs again.
void chfew(const choice_state& ch, std::int32_t numcho, bool remord, ivec1& vord, std::int32_t& nvch, bool& doneok,
           std::string& errmes) {
    const char* const me = "CHFEW";
    const std::string od = trimmed(ch.bsdesc), nd = trimmed(ch.ssdesc);
    if (remord) nvch = 0;
    doneok = false;
    if (numcho < 0) return internal_stop(me, "E-Unexpected NUMCHO", errmes);
    std::int32_t nchos1 = numcho;
    if (numcho == 0) {
        std::int32_t navail = 0;
        // Counts the variables that have at least one candidate component, not the components:
        // bgcomp 2, 0, 5 gives 2. This is the upper bound for the number asked for below, because
        // a variable can be named only once.
        for (std::int32_t i = 1; i <= ch.nvar; ++i) navail += ch.bgcomp(i) > 0 ? 1 : 0;
        if (navail == 0) {  // no count could be accepted: the sub-choice fails
            vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n  None of the ", od,
                        " variables can be chosen.");
            refused_text::stop_unless_recovery(me, "E-No variable to choose", errmes);
            return;
        }
        vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n  Type in the NUMBER of ", od,
                    " vector variables you\\\\n   wish to be ", nd, ".");
        vtbet(1, navail, nchos1, errmes);
    }
    if (nchos1 > 1)
        vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n  Type in the ", str_from_int(nchos1),
                    " NAMES of the vectors you want\\\\n   to be ", nd, "    (one per line).");
    // Placeholder for the component list that chai1v takes; its count is passed as 0, since the
    // answer 'a' names no single components.
    const ivec1 none(1, 0);
    for (std::int32_t i = 1; i <= nchos1; ++i) {
        // For three names the prompts say first, next, last; for a single name the word is left
        // out and only the blank between the words remains.
        const char* ch7 = nchos1 == 1 ? " " : i == 1 ? " first " : i == nchos1 ? " last " : " next ";
        vt_to_out_n(vt_output::out_mode::terminal, 0, " Enter the NAME of the", ch7, "vector to be ", nd,
                    ".");
        std::string name;
        vtincs(name, errmes, longest_name);
        std::int32_t vnum = 0, nadd = 0, notnew = 0;
        bool ok = false;
        chai1v(ch, name, 'a', 'y', 't', vnum, 1, 0, 0, none, nadd, notnew, ok, errmes);
        // chai1v can accept the name and still leave the variable without a chosen component; that
        // counts as a refusal here, as does a variable chosen before (notnew above 0). Refusing
        // repeats also keeps vord free of duplicates.
        if (ok && ch.sscomp(vnum) == 0) {
            vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n   No components of '",
                        vt::trim_right(ch.vnam(vnum)), "' are ", nd, ".");
            ok = false;
        } else if (ok && notnew > 0) {
            vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n   This is a repetition since vector '",
                        vt::trim_right(ch.vnam(vnum)), "' has\\\\n    already been chosen to be ", nd, ".");
            ok = false;
        }
        if (!ok) {
            refused_text::stop_unless_recovery(me, "E-Choice refused", errmes);
            return;
        }
        if (remord) {
            // vord is 1-based, so nvch is raised first and tested against the size before the
            // element is written.
            ++nvch;
            if (nvch > vord.size()) return internal_stop(me, "E-DVORD is too small", errmes);
            vord(nvch) = vnum;
        }
    }
    doneok = true;
}

// Walks the variables in order and repeats the question for each until it is settled: n clears its
// count, a and s go through chai1v, and w only shows the candidates. Numbers typed for s pass
// through comps behind the first skcomp entries, which must stay untouched: chss passes newlis
// itself as comps, with the start of each variable in those entries.
void chsome(const choice_state& ch, std::int32_t mmlist, std::int32_t totino, const ivec1& origli,
            std::int32_t mmcomp, std::string_view dname, std::int32_t skcomp, ivec1& comps, bool& doneok,
            std::string& errmes) {
    const char* const me = "CHSOME";
    const std::string od = trimmed(ch.bsdesc), nd = trimmed(ch.ssdesc);
    bool fullpr = true;
    vtfprt(fullpr, errmes);
    std::int32_t navail = 0;
    for (std::int32_t i = 1; i <= ch.nvar; ++i) navail += ch.bgcomp(i) > 0 ? 1 : 0;
    if (navail == 0) {  // nothing to ask: the sub-choice fails
        doneok = false;
        vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n  None of the ", od, " variables can be chosen.");
        refused_text::stop_unless_recovery(me, "E-No variable to choose", errmes);
        return;
    }
    vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n What follows is a list of all the ", od,
                " variables.");
    if (fullpr) {
        vt_to_out_n(
            vt_output::out_mode::terminal, 0,
            "\\\\n In each case type:     a, s or n     and RETURN\\\\n depending on whether you wish  ALL, "
            "SOME or NONE  of the");
        vt_to_out_n(vt_output::out_mode::terminal, 0, " ", od, " components of this variable to\\\\n  be ",
                    nd, ".");
        vt_to_out_n(vt_output::out_mode::terminal, 0,
                    " (Alternatively, type:   w   and RETURN  to find out  which are the ");
        vt_to_out_n(vt_output::out_mode::terminal, 0, "  ", od, " components of this variable.");
    } else {
        vt_to_out_n(vt_output::out_mode::terminal, 0,
                    "   In each case enter A(ll)/S(ome)/N(one)/W(hich) to say which \\\\n     are to be ", nd,
                    ".");
    }
    vt_to_out_n(vt_output::out_mode::terminal, 0, " ");
    // Number of entries of origli that belong to the variables already passed, which tells avlc
    // where the current variable's entries begin.
    std::int32_t norigl = 0;
    for (std::int32_t knum = 1; knum <= ch.nvar; ++knum) {
        const std::int32_t on = ch.bgcomp(knum);
        // A variable without candidates is not asked about, but its count is still set to 0
        // because chss adds up the counts of all variables.
        if (on == 0) {
            ch.sscomp(knum) = 0;
            continue;
        }
        const std::string name = trimmed(ch.vnam(knum));
        vt_to_out_n(vt_output::out_mode::terminal, 0, name);
        while (true) {
            char answer = ' ';
            ansck(answer, "asnw", errmes);
            // n counts as a finished answer, so n for every variable ends normally with nothing
            // chosen; whether that is acceptable is decided by chss from the total. The break,
            // unlike a continue of the outer loop, still reaches the update of norigl.
            if (answer == 'n') {
                ch.sscomp(knum) = 0;
                doneok = true;
                break;
            }
            if (answer == 'w') {
                avlc(od, ch.nvar, knum, ch.vnam, ch.ncomp, ch.bgcomp, mmlist, totino, origli, norigl, ch.llinew, errmes);
                vt_to_out_n(vt_output::out_mode::terminal, 0,
                            " Now enter a response  (a/s/n)  for variable '", name, "'.");
                continue;
            }
            std::int32_t ncmp = 0, vnum = 0, nadd = 0, notnew = 0;
            bool ok = true;
            // Each attempt starts with an empty message, so that the test for 'E' below cannot see
            // one left by an earlier attempt.
            errmes.clear();
            // Only s needs component numbers. For a, ncmp stays 0 and chai1v works from the answer
            // alone; if chgcn refuses the numbers, chai1v is not called.
            if (answer == 's') chgcn(name, on, nd, mmcomp, dname, skcomp, comps, ch.llinew, ncmp, ok, errmes);
            if (ok) chai1v(ch, name, answer, 'y', 't', vnum, mmcomp, skcomp, ncmp, comps, nadd, notnew, ok, errmes);
            if (ok) {
                // The name came from vnam(knum), so the lookup in chai1v must lead back to the
                // same variable number.
                tsteqi(vnum, knum, "E 1 200", errmes);
                doneok = true;
                break;
            }
            const bool isrec = recovery(errmes);
            // A message beginning with E goes to error_stop even in recovery mode. Other refusals
            // are asked again in recovery mode, starting from the a/s/n/w question for the same
            // variable.
            if (!errmes.empty() && errmes[0] == 'E') {
                termination::error_stop(me, errmes, termination::user_err_id);
                return;
            }
            if (!isrec) {
                refused_text::stop_unless_recovery(me, "E-Choice refused", errmes);
                return;
            }
            vt_to_out_n(vt_output::out_mode::terminal, 0, " Please enter the information for variable '",
                        name, "' again.");
            vt_to_out_n(vt_output::out_mode::terminal, 0,
                        " Begin by entering again the response (a/s/n/w) for this variable.");
        }
        // Only a variable with part of its components as candidates takes up entries in origli.
        // With ncomp 3, 4, 2 and bgcomp 3, 2, 1 the values of norigl seen by the three variables
        // are 0, 0 and 2.
        if (on < ch.ncomp(knum)) norigl += on;
    }
}

// Each pass of the loop obtains one letter and builds a new list from it. The letters a, n and m
// produce newcom, totnew and newlis directly; 1, f and s mark components as flags in sset, which
// ssctl turns into the list; L leaves the work to chssl. A pass that fails, or chooses nothing
// where that is not allowed, goes round again, and so does w, which only displays the candidates.
void chss(std::string_view olddes, std::string_view newdes, std::string_view globan, std::int32_t nvar,
          const svec1& var, const ivec1& vectle, std::int32_t mmlist, std::string_view name1, const ivec1& oldcom,
          std::int32_t totold, const ivec1& oldlis, ivec1& newcom, std::int32_t& totnew, ivec1& newlis,
          std::int32_t& totalc, std::int32_t llinew, std::int64_t dbset, std::string& bset, std::int64_t dsset,
          std::string& sset, bool stvaav, const ivec1& vcnind, const ivec1& vcstn, bool remord, ivec1& vord,
          std::int32_t& nvch, bool ssinav, std::string& errmes) {
    const char* const me = "CHSS";
    for (char c : globan) {
        if (legal.find(c) == std::string_view::npos) {
            errmes = "E--UNEXPECTED CHOICE IN GLOBANSCHOICE";
            return termination::error_stop(me, errmes, termination::user_err_id);
        }
    }
    const bool single = globan.size() == 1;
    // False for a forced a, m or n, which are settled without asking the user; the heading and the
    // total are then not shown either.
    const bool userin = !single || std::string_view("1fs").find(globan[0]) != std::string_view::npos;
    // What matters is whether n is offered, not whether it was typed: with globan "ns" an empty
    // result from s is accepted, with "sL" it is rejected.
    const bool allow_none = globan.find('n') != std::string_view::npos;
    const std::string od = trimmed(olddes), nd = trimmed(newdes);
    // A forced entry that would come round again without reading anything ends the run.
    auto no_repeat = [&]() {
        if (userin) return;
        errmes = "E-Forced choice cannot be repeated";
        termination::error_stop(me, errmes, termination::user_err_id);
    };
    const choice_state ch{nvar, vectle, var, newlis, olddes, newdes, bset, 0, sset, 0, true, 'y', oldcom, newcom,
                          llinew, false, nullptr, false, &vcnind, &vcstn};
    while (true) {
        // Variables recorded by a pass that was rejected must not remain in vord's count.
        if (remord) nvch = 0;
        if (userin)
            vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n   CHOICE OF WHICH ", od,
                        " VARIABLES YOU WANT\\\\n                TO BE ", nd, ".");
        const char choice = single ? globan[0] : menu_choice(globan, od, nd, llinew, errmes);
        bool done = true;
        if (choice == 'w') {
            whichc(0, nvar, var, vectle, oldcom, mmlist, totold, oldlis, od, llinew, errmes);
            vt_to_out_n(vt_output::out_mode::terminal, 0,
                        "\\\\n You will now be asked again to choose the\\\\n      ", od, " variables.");
            no_repeat();
            continue;
        }
        if (choice == 'a') {
            eqptr(nvar, oldcom, mmlist, totold, oldlis, newcom, totnew, newlis, errmes);
        } else if (choice == 'n') {
            zroptr(nvar, newcom, totnew, errmes);
        } else if (choice == 'm') {
            std::int32_t navmac = 0;
            // navmac separates a choice without any macro from a successful one; when it is 0 the
            // pass counts as not made.
            mcptr(nvar, vectle, oldcom, newcom, totnew, navmac, errmes);
            if (navmac == 0) {
                vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n  None of the ", od,
                            " variables are macros.");
                done = false;
            }
        } else {
            // The choosers work on one flag per component of all variables, laid end to end:
            // vectle 3, 1, 4 needs 8 flags. ssltc first puts the candidate list into this form in
            // bset.
            const std::int64_t ncol = total_components(me, nvar, vectle, errmes);
            ssltc('y', 'n', oldcom, oldlis, vectle, ncol, nvar, mmlist, dbset, 1, bset, errmes);
            // Both the stated length dsset and the real size of the string are tested, because the
            // fill below writes ncol characters.
            if (ncol > dsset || ncol > static_cast<std::int64_t>(sset.size()))
                return internal_stop(me, "E-SSET shorter than the components", errmes);
            // Nothing is chosen at the start of a pass: all flags are 'n' and all counts 0. chfew
            // relies on this when it takes a count of 0 after chai1v to mean that the variable has
            // no chosen component.
            std::fill(sset.begin(), sset.begin() + ncol, 'n');
            for (std::int32_t i = 1; i <= nvar; ++i) newcom(i) = 0;
            incpar(nvar, mmlist, name1, errmes);
            if (nvar > newlis.size()) return internal_stop(me, "E-NEWLIS shorter than NVAR", errmes);
            // Until the list is built, newlis(1..nvar) holds the number of components before each
            // variable: vectle 3, 1, 4 gives 0, 3, 4. This is why newlis needs room for nvar
            // entries even when few components are chosen.
            for (std::int32_t i = 1; i <= nvar; ++i) newlis(i) = i == 1 ? 0 : newlis(i - 1) + vectle(i - 1);
            if (choice == '1' || choice == 'f') {
                // 1 fixes the number of names at one; 0 makes chfew ask for it.
                chfew(ch, choice == '1' ? 1 : 0, remord, vord, nvch, done, errmes);
            } else if (choice == 's') {
                // newlis serves twice here: the starts occupy its first nvar entries, and typed
                // component numbers use the space behind them, hence skcomp is nvar.
                chsome(ch, mmlist, totold, oldlis, mmlist, name1, nvar, newlis, done, errmes);
            } else {
                bool quit = false;
                std::int32_t nchosn = 0;
                // Leaving the command loop with quit counts as no choice made, so the menu comes
                // up again in recovery mode.
                chssl(nvar, vectle, var, oldcom, mmlist, oldlis, dbset, 1, bset, od, nd, quit, nchosn, newcom, mmlist,
                      name1, newlis, totnew, dsset, 1, sset, llinew, stvaav, vcnind, vcstn, remord, vord, nvch, ssinav,
                      errmes);
                done = !quit;
            }
            // Turns the flags into newcom, totnew and newlis, replacing the starts kept in newlis,
            // so it must follow the choosers. L is left out because chssl was handed the list and
            // totnew itself.
            if (done && choice != 'L')
                ssctl('y', dsset, 1, sset, nvar, vectle, nvar, 0, newcom, mmlist, name1, 0, newlis, totnew, errmes);
        }
        if (!done) {
            vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Please make your choice again.");
            refused_text::stop_unless_recovery(me, "E-Choice not made", errmes);
            no_repeat();
            continue;
        }
        // Summed in 64 bits from the counts in newcom, the one result that is filled whichever
        // letter was chosen.
        std::int64_t total = 0;
        for (std::int32_t i = 1; i <= nvar; ++i) total += newcom(i);
        totalc = static_cast<std::int32_t>(total);
        if (userin)
            vt_to_out_n(vt_output::out_mode::terminal, 0,
                        "\\\\n  Total number (of components) chosen to\\\\n   be ", nd, " is ",
                        str_from_int(totalc), ".");
        if (!allow_none && totalc == 0) {
            vt_to_out_n(vt_output::out_mode::terminal, 0,
                        "This is not a valid choice since there must be at least one.");
            vt_to_out_n(vt_output::out_mode::terminal, 0, "   Please choose again. ");
            no_repeat();
            continue;
        }
        vt_to_out_n(vt_output::out_mode::terminal, 0, " ");
        // chfew and chssl receive vord and record the variables in the order they were chosen. For
        // the other letters the order is that of the variable numbers: newcom 2, 0, 5 records 1
        // and then 3, while n leaves nvch at 0.
        if (remord && choice != '1' && choice != 'f' && choice != 'L') {
            nvch = 0;
            if (choice != 'n')
                for (std::int32_t i = 1; i <= nvar; ++i)
                    if (newcom(i) > 0) remember_variable(i, vord, nvch, errmes);
        }
        return;
    }
}
