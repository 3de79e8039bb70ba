// Choice of variables and components from command-file statements: cmchss, cmgas, cmgvcl.
#include "closure/cmdfile_choice.hpp"

#include <algorithm>

#include "closure/arg_lists.hpp"
#include "closure/component_numbers.hpp"
#include "closure/one_variable.hpp"
#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/vtcm.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"

using m_str::str_from_int;
using vt_output::vt_to_out_n;

namespace {

// Turns the command-file statements that begin with a keyword into a sub-list of an old list of
// components. cmchss marks the chosen components with 'y' in a flag string while it reads each
// statement word by word, and makes a pointer list of the flags at the end. An item is a %
// command, a bare argument list, a name with an argument list, or a name that component numbers
// may follow. cmgas and cmgvcl read the last three kinds and hand back the position where the next
// item begins. Statement positions count from 1.
constexpr std::int32_t mmarg = 7;   // arguments of one item
constexpr std::size_t name_width = 512;   // words and names are cut here
constexpr std::size_t item_width = 256;   // words after a variable name
constexpr std::size_t args_width = 80;    // words of an argument list
// Longer names are not looked up at all: find_name reports them as not found.
constexpr std::size_t longest_lookup = 200;

// The text goes into errmes as well as to error_stop. Callers return straight after this call, so
// no further item is handled if error_stop comes back.
void stop(std::string_view routine, std::string_view text, std::int32_t cls, std::string& errmes) {
    errmes = text;
    termination::error_stop(routine, errmes, cls);
}

// Absolute position in the command-file store of statement position p of statement k.
std::int32_t store_position(std::int32_t k, std::int32_t p) {
    // The start may be held negated, so the sign is dropped first. A start of -120 with p = 5
    // gives 124, and p = 1 gives the start itself.
    const std::int32_t s = vtcm::cmst(k) < 0 ? -vtcm::cmst(k) : vtcm::cmst(k);
    return s + p - 1;
}

// A word of statement k with its start position.
struct stated_word {
    std::string text;
    std::int32_t start = 0, next = 0;
};
stated_word word_at(std::int32_t k, std::int32_t positn, std::size_t width, std::string& errmes) {
    stated_word w;
    cmgnwc(w.text, k, positn, w.next, 0, errmes);
    // Computed from the full length before the cut below, or a long word would seem to start too
    // far right. With next = 12 and five characters the start is 7.
    w.start = w.next - static_cast<std::int32_t>(w.text.size());
    // Only the text is shortened. next still lies behind the whole word, so the tail is not read
    // as another word.
    if (w.text.size() > width) w.text.resize(width);
    return w;
}

// Tries the linear names first and, if levok is set, the names in cvclvn. Callers use v as an
// index into var and vectle in both cases, so the two name lists must run in the same order.
bool find_name(std::string_view name, std::int32_t nvar, const svec1& var, bool levok, const svec1& cvclvn,
               std::int32_t& v, std::string& errmes) {
    bool found = false;
    const std::string_view n = vt::trim_right(name);
    // A blank or overlong name leaves v as it was.
    if (n.empty() || n.size() > longest_lookup) return false;
    gicfd(n, nvar, var, 1, nvar, found, v, errmes);
    if (!found && levok) gicfd(n, nvar, cvclvn, 1, nvar, found, v, errmes);
    return found;
}

}  // namespace

// Blanks may split a list, so clas gets it word by word: for "y(com, reg)" a start call takes
// "(com," and a continuation takes "reg)". narg, arg and arge carry the arguments over from one
// call to the next.
void cmgas(std::int32_t cmdnum, std::int32_t beginp, std::int32_t& nextp, bool argeok, std::int32_t maxarg,
           std::int32_t& narg, ivec1& arg, svec1& arge, std::string& errmes) {
    vt_callinfo::scope ci("CMGAS");
    stated_word w = word_at(cmdnum, beginp, args_width, errmes);
    // A name before the bracket is left out of the parse, as cmchss takes it from the word itself.
    // cmchss calls only after seeing a bracket, so a missing one is a program error.
    const std::size_t open = w.text.find('(');
    if (open == std::string::npos) return stop("CMGAS", "E-no (", termination::prog_err_id, errmes);
    bool syntok = true, argok = true, fndend = false;
    std::int32_t endpos = 0;
    clas('s', std::string_view(w.text).substr(open), kdkxcom1::mmnst, kdkxcom1::numst, kdkxcom1::stnam, argeok,
         maxarg, narg, arg, arge, syntok, argok, fndend, endpos, false, errmes);
    while (true) {
        if (!syntok || !argok) return stop("CMGAS", "E-Error reading set arguments", termination::user_err_id, errmes);
        // Whole words are used up. The next item starts behind the word that closes the list, and
        // endpos plays no part.
        nextp = w.next;
        if (fndend) return;
        w = word_at(cmdnum, w.next, args_width, errmes);
        clas('c', w.text, kdkxcom1::mmnst, kdkxcom1::numst, kdkxcom1::stnam, argeok, maxarg, narg, arg, arge, syntok,
             argok, fndend, endpos, false, errmes);
    }
}

// The word after the name decides: a leading digit means component numbers, anything else means
// all components. In "x z 1-3" x comes back with 'a' and z with 's'.
void cmgvcl(std::int32_t cmdnum, std::int32_t beginp, std::int32_t& nextp, std::string& vnam, char& which,
            std::int32_t nvar, const svec1& var, const ivec1& vectle, bool levok, const svec1& cvclvn,
            std::int32_t mmcomp, std::string_view dname, ivec1& comps, std::int32_t& ncmp, bool& isinc,
            std::string& errmes) {
    vt_callinfo::scope ci("CMGVCL");
    which = 'a';
    ncmp = 0;
    const stated_word first = word_at(cmdnum, beginp, name_width, errmes);
    vnam = first.text;
    std::int32_t v = 0;
    if (!find_name(vnam, nvar, var, levok, cvclvn, v, errmes)) {
        cmsep("sm", cmdnum, store_position(cmdnum, first.start), errmes);
        if (levok)
            vt_to_out_n(vt_output::out_mode::terminal, 0, " '", vt::trim_right(vnam),
                        "' is not one of the variables (linear or levels).");
        else
            vt_to_out_n(vt_output::out_mode::terminal, 0, " '", vnam, "' is not one of the variables.");
        return stop("CMGVCL", "E-Unknown variable", termination::user_err_id, errmes);
    }
    stated_word w = word_at(cmdnum, first.next, item_width, errmes);
    char action = 's';
    while (true) {
        const bool digit = !w.text.empty() && w.text[0] >= '0' && w.text[0] <= '9';
        // Can hold on the first pass only, since which is 's' from then on; later words go to
        // clcmp2 whatever they begin with. nextp goes back to the start of this word so that it is
        // read again as the next item.
        if (which == 'a' && !digit) {
            nextp = w.start;
            return;
        }
        which = 's';
        bool ok = true, fndend = false;
        std::int32_t endpos = 0;
        clcmp2(action, w.text, true, var(v), vectle(v), mmcomp, dname, comps, 0, 0, ncmp, ok, isinc, fndend, endpos,
               true, false, false, errmes);
        if (!ok) return stop("CMGVCL", "E- can not find components.", termination::user_err_id, errmes);
        if (fndend) {
            // endpos counts from 1 within the word. With the word at 20 and endpos 1, nextp is 20
            // and the whole word is left for the next item.
            nextp = w.start + endpos - 1;
            return;
        }
        // Further words continue the same list, so "1-3 5" ends up as one set of numbers in comps.
        action = 'c';
        w = word_at(cmdnum, w.next, item_width, errmes);
    }
}

// Without a matching statement deflt fills the new list directly. Otherwise the choice is gathered
// in sset and ssctl builds the list from it. Items act in the order written, so %all and %none
// override what stands before them.
void cmchss(std::string_view olddes, std::string_view newdes, char deflt, std::int32_t nvar, const svec1& var,
            const ivec1& vectle, std::int32_t mmlist, std::string_view name1, const ivec1& oldcom,
            std::int32_t noldls, const ivec1& oldlis, const ivec1& defcom, std::int32_t ndefls, const ivec1& deflis,
            ivec1& newcom, std::int32_t& nnewls, ivec1& newlis, std::int32_t& totalc, std::int32_t llinew,
            std::int64_t dbset, std::string& bset, std::int64_t dsset, std::string& sset, std::int32_t mmcomp,
            std::string_view dname, ivec1& comps, bool stvaav, const ivec1& vcnind, const ivec1& vcstn,
            std::string& sbtdes, bool ssinav, bool levok, const svec1& cvclvn, std::string& errmes) {
    vt_callinfo::scope ci("CMCHSS");
    const char* const me = "CMCHSS";
    const std::int64_t ncol = total_components(me, nvar, vectle, errmes);
    const std::string keyword(vt::trim(newdes));
    const bool subtotal = keyword == "subtotal";
    const std::string newech = subtotal ? "summed over" : keyword;
    // The item loop stops at this mark, which must be a word of its own. In a subtotal statement
    // the description follows it.
    const std::string_view endch = subtotal ? "=" : ";";

    std::int32_t cmdnum = 0;
    cmgnck(keyword, cmdnum, errmes);
    if (cmdnum == 0) {
        switch (deflt) {
            case 'a': eqptr(nvar, oldcom, mmlist, noldls, oldlis, newcom, nnewls, newlis, errmes); break;
            case 'n': zroptr(nvar, newcom, nnewls, errmes); break;
            case 'd': eqptr(nvar, defcom, mmlist, ndefls, deflis, newcom, nnewls, newlis, errmes); break;
            case '?':
                vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n The ", keyword,
                            " variables have not been specified.");
                return stop(me, "E-set not specified", termination::user_err_id, errmes);
            default: return stop(me, "E-Unexpected DEFLT", termination::prog_err_id, errmes);
        }
    } else {
        // The flags of the old list, none chosen yet, the offsets of the variables in newlis.
        ssltc('y', 'n', oldcom, oldlis, vectle, ncol, nvar, mmlist, dbset, 1, bset, errmes);
        // Must come before the fill, which writes ncol characters without a bounds check.
        if (ncol > dsset || ncol > static_cast<std::int64_t>(sset.size()))
            return stop(me, "E-SSET shorter than the components", termination::prog_err_id, errmes);
        std::fill(sset.begin(), sset.begin() + ncol, 'n');
        zroptr(nvar, newcom, nnewls, errmes);
        incpar(nvar, mmlist, name1, errmes);
        if (nvar > newlis.size()) return stop(me, "E-NEWLIS shorter than NVAR", termination::prog_err_id, errmes);
        // During the choice newlis holds the number of components before each variable, not a
        // component list. Sizes 3, 1, 4 give 0, 3, 4, so component 2 of the third variable has
        // flag 6.
        for (std::int32_t v = 1; v <= nvar; ++v) newlis(v) = v == 1 ? 0 : newlis(v - 1) + vectle(v - 1);

        // Both flag strings are used from their first character, hence the two zero offsets. The
        // state keeps the addresses of cvclvn, vcnind and vcstn, so it must not outlive them.
        const choice_state ch{nvar, vectle, var, newlis, olddes, newech, bset, 0, sset, 0, true, 'y', oldcom, newcom,
                              llinew, levok, &cvclvn, stvaav, &vcnind, &vcstn};
        choice_state ch80 = ch;
        // cai1v2 gets a line length of 80 whatever the caller passed, while chsvs gets the
        // caller's llinew.
        ch80.llinew = 80;
        ivec1 arg(mmarg, 0), vord(1, 0);
        svec1 arge(mmarg);
        // Counts blanks plus one, so the keyword's words must be parted by single blanks:
        // "cumulatively-retained endogenous" gives 2.
        const auto keyword_words = static_cast<std::int32_t>(std::count(keyword.begin(), keyword.end(), ' ')) + 1;
        // Flags and counts are not cleared between rounds, so the choices of several statements
        // add up.
        while (cmdnum != 0) {
            std::int32_t pos = 0;
            {
                std::string first;
                // Reads the last word of the keyword only to get pos behind it; the text is
                // dropped. For a two-word keyword one word is skipped.
                cmgnwc(first, cmdnum, 1, pos, keyword_words - 1, errmes);
            }
            stated_word w = word_at(cmdnum, pos, name_width, errmes);
            // w is captured by reference, so the position reported is that of the item in hand.
            auto semantic = [&]() { cmsep("sm", cmdnum, store_position(cmdnum, w.start), errmes); };
            auto twice = [&](std::string_view name, std::string_view why) {
                semantic();
                vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Some components of '",
                            vt::trim_right(name), "' have been specified more than once.");
                stop(me, why, termination::user_err_id, errmes);
            };
            while (w.text != endch) {
                // Holds for items of one word. cmgas and cmgvcl overwrite it when an item runs on.
                std::int32_t next = w.next;
                if (w.text[0] == '%') {
                    const std::string what = vt::lower_ascii(std::string_view(w.text).substr(1));
                    if (what == "all") {
                        // Replaces earlier choices. Counts and flags are copied together so that
                        // they keep in step.
                        for (std::int32_t v = 1; v <= nvar; ++v) newcom(v) = oldcom(v);
                        std::copy(bset.begin(), bset.begin() + ncol, sset.begin());
                    } else if (what == "none") {
                        // Drops what was chosen so far: "x %none z" leaves only z.
                        for (std::int32_t v = 1; v <= nvar; ++v) newcom(v) = 0;
                        std::fill(sset.begin(), sset.begin() + ncol, 'n');
                    } else if (what == "macro" || what == "scalar") {
                        std::int32_t nfound = 0, nvch = 0;
                        // Both words lead to the same call with narg 0, an empty argument list.
                        chsvs(ch, kdkxcom1::stnam, 0, arg, 'y', nfound, false, vord, nvch, errmes);
                        if (nfound == 0) return stop(me, "E-No macros chosen", termination::user_err_id, errmes);
                    } else {
                        semantic();
                        vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Unknown % command '", w.text,
                                    "',.");
                        return stop(me, "E-Unknown % command", termination::user_err_id, errmes);
                    }
                } else if (w.text[0] == '(') {
                    // A bare list picks variables by their argument sets, which needs vcnind and
                    // vcstn.
                    if (!stvaav) {
                        semantic();
                        vt_to_out_n(vt_output::out_mode::terminal, 0, "Cannot process '", w.text, "'.\\\\n ",
                                    "Set name and/or variable argument info is not available.");
                        return stop(me, "E-Set or variable info not available", termination::user_err_id, errmes);
                    }
                    std::int32_t narg = 0, nfound = 0, nvch = 0;
                    cmgas(cmdnum, w.start, next, false, mmarg, narg, arg, arge, errmes);
                    chsvs(ch, kdkxcom1::stnam, narg, arg, 'y', nfound, false, vord, nvch, errmes);
                    if (nfound == 0)
                        return stop(me, "E-None chosen from set specification", termination::user_err_id, errmes);
                } else if (const std::size_t open = w.text.find('('); open != std::string::npos) {
                    if (!stvaav || !ssinav) {
                        semantic();
                        vt_to_out_n(vt_output::out_mode::terminal, 0, "Cannot process '", w.text, "'.\\\\n ",
                                    "Set,subset and/or variable argument info is not available.");
                        return stop(me, "E-Set or variable info not available", termination::user_err_id, errmes);
                    }
                    const std::string vname = w.text.substr(0, open);
                    std::int32_t narg = 0, ncmp = 0, vnum = 0, nadd = 0, notnew = 0;
                    bool argok = false, isinc = false, doneok = false;
                    cmgas(cmdnum, w.start, next, true, mmarg, narg, arg, arge, errmes);
                    // Turns the arguments into component numbers in comps, which cai1v2 then
                    // treats like numbers written after a name, hence the 's'.
                    clcmpa(vname, mmarg, narg, arg, arge, nvar, var, vcnind, vcstn, mmcomp, dname, 0, comps, ncmp,
                           levok, cvclvn, argok, isinc, errmes);
                    if (!argok) return stop(me, "E-CLCMPA error", termination::prog_err_id, errmes);
                    cai1v2(ch80, vname, 's', 'y', 't', vnum, mmcomp, 0, ncmp, comps, nadd, notnew, true, cmdnum,
                           w.start - 1, doneok, errmes);
                    if (!doneok) return stop(me, "E-CHAI1V error", termination::prog_err_id, errmes);
                    // A component that was already chosen is an error here, not a silent merge.
                    if (notnew > 0) return twice(var(vnum), "E-NOTNEW > 0 after CLCMPA called.");
                } else {
                    std::string vname;
                    char which = 'a';
                    std::int32_t ncmp = 0, vnum = 0, nadd = 0, notnew = 0;
                    bool isinc = false, doneok = false;
                    // which and ncmp go straight on to cai1v2: 'a' with 0 when no numbers follow
                    // the name, 's' with comps filled when they do.
                    cmgvcl(cmdnum, w.start, next, vname, which, nvar, var, vectle, levok, cvclvn, mmcomp, dname,
                           comps, ncmp, isinc, errmes);
                    cai1v2(ch80, vname, which, 'y', 't', vnum, mmcomp, 0, ncmp, comps, nadd, notnew, true, cmdnum,
                           w.start - 1, doneok, errmes);
                    if (!doneok) return stop(me, "E-CHAI1V error", termination::prog_err_id, errmes);
                    if (notnew > 0) return twice(var(vnum), "E-NOTNEW > 0 after CHAI1V called.");
                }
                w = word_at(cmdnum, next, name_width, errmes);
            }
            if (subtotal) {
                // The description: from the second character after "=" to before the closing " ;".
                const std::string_view text = statement_view(cmdnum, vtcm::cmch, vtcm::cmst, vtcm::cmen);
                // w is now the "=" word. Its start counts from 1, so start + 1 as an index from 0
                // is the second character after it. In "subtotal x = abc ;" the "=" is at 12, from
                // is 13, and 18 - 2 - 13 = 3 characters give "abc".
                const auto from = static_cast<std::size_t>(w.start + 1);
                // The size test keeps the unsigned subtraction from wrapping round; a statement
                // that is too short gives an empty description.
                const std::string_view desc =
                    text.size() >= from + 2 ? text.substr(from, text.size() - 2 - from) : std::string_view();
                if (desc.size() > sbtdes.size()) {
                    semantic();
                    vt_to_out_n(
                        vt_output::out_mode::terminal, 0,
                        "\\\\n Subtotal description is too long.\\\\n  (Subtotal descriptions cannot exceed ",
                        str_from_int(static_cast<std::int32_t>(sbtdes.size())), " characters.)");
                    return stop(me, "E-Subtotal too long", termination::user_err_id, errmes);
                }
                // Padding to the present size keeps the width, which is also the limit tested
                // above.
                sbtdes = vt::pad(desc, sbtdes.size());
                vt_to_out_n(vt_output::out_mode::terminal, 0, " (Subtotal description is\\\\b '", desc,
                            "'.)");
                // One call takes one subtotal statement with its description. For other keywords
                // the loop runs until cmgnck gives 0.
                break;
            }
            cmgnck(keyword, cmdnum, errmes);
        }
        // Overwrites the offsets in newlis with the final list, so it must follow the last use of
        // the choice state.
        ssctl('y', dsset, 1, sset, nvar, vectle, nvar, 0, newcom, mmlist, name1, 0, newlis, nnewls, errmes);
    }
    // Both paths leave their counts in newcom, so this sum serves the defaults as well.
    std::int64_t total = 0;
    for (std::int32_t v = 1; v <= nvar; ++v) total += newcom(v);
    totalc = static_cast<std::int32_t>(total);
    vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n  Total number (of components) chosen to\\\\n   be ",
                newech, " is ", str_from_int(totalc), ".\\\\n");
}
