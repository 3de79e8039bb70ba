// Choosing the components of one variable: cai1v2, chai1v, chgcn; and chsvs.
#include "closure/one_variable.hpp"

#include <algorithm>
#include <vector>

#include "closure/component_numbers.hpp"
#include "closure/refused_text.hpp"
#include "closure/sh0x.hpp"
#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/vtcm.hpp"
#include "files/prompted_input.hpp"
#include "memory/qrinc3.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_labels.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "runtime/vtrcon.hpp"

using m_str::str_from_int;
using vt_output::vt_to_out_n;

namespace {

// Chooses components of a variable by marking them in a shared flag array, and reports what was
// chosen. The work is done in cai1v2, which looks up the name, makes its checks, marks with a
// temporary value and then settles the marks while listing them. chai1v runs it with fewer
// features, chsvs applies that to every variable with given argument sets, and chgcn asks the user
// for the component numbers. choice_state is passed as const, yet the flags and the counts per
// variable are changed through it.
constexpr std::int32_t widest_listing = 80;  // llinew of the report lines
constexpr std::size_t shown_name = 15;       // characters of a variable name in messages
constexpr std::int32_t label_field = 200;

// Unlike a [[noreturn]] stop, this returns as far as the compiler knows, so void callers write
// "return internal_stop(...)" to leave at once.
void internal_stop(std::string_view routine, std::string_view text, std::string& errmes) {
    errmes = text;
    termination::error_stop(routine, errmes, termination::prog_err_id);
}

std::string trimmed(std::string_view s) { return std::string(vt::trim_right(s)); }

// The label of component k of variable v: its element names.
std::string component_label(const choice_state& ch, std::int32_t v, std::int32_t k, std::string& errmes) {
    namespace kd = kdkxcom1;
    // The buffer has a fixed width and the label's real length comes back in lchar, which cuts it
    // below. Both vcnind and vcstn are dereferenced, so the caller has to test them first.
    std::string chr(label_field, ' ');
    std::int32_t lchar = 0;
    vtcta2(v, k, ch.nvar, ch.nvar, ch.vnam, *ch.vcnind, static_cast<std::int32_t>(ch.vcstn->size()), *ch.vcstn,
           kd::mmnst, kd::stelst, kd::ssz, kd::stadd, qrinc3::mmel, qrinc3::stel.view(), ",", false, chr, lchar,
           errmes);
    return chr.substr(0, static_cast<std::size_t>(std::max(lchar, 0)));
}

}  // namespace

// Works in two passes over the flags. The first puts tmpval on the chosen components, and the
// second turns it into the final value, so the report can tell this choice from earlier ones. For
// that, tmpval must not already stand in the variable's flags. doneok turns true only on the last
// line; every earlier exit leaves it false.
void cai1v2(const choice_state& ch, std::string_view vname, char which, char newval, char tmpval,
            std::int32_t& vnum, std::int32_t, std::int32_t skcomp, std::int32_t number, const ivec1& comps,
            std::int32_t& nadd, std::int32_t& notnew, bool knowcmdpos, std::int32_t cmdnum, std::int32_t cmdpos,
            bool& doneok, std::string& errmes) {
    vt_callinfo::scope ci("CAI1V2");
    const char* const me = "CAI1V2";
    // Set-up.
    if (which != 'a' && which != 's') return internal_stop(me, "E-Unexpected WHICH", errmes);
    doneok = false;
    bool iscmdf = false;
    vtcmdf(iscmdf, errmes);
    if (ch.llinew > widest_listing) return internal_stop(me, "E-LINE not long enough", errmes);
    const std::string bsdesc = trimmed(ch.bsdesc), ssdesc = trimmed(ch.ssdesc);
    if (ssdesc.size() > 80) return internal_stop(me, "E-SSDSC2 not long enough", errmes);
    // For shocks chosen with '?' as temporary value, the flags must remember whether a component
    // was shocked before. A component at 'n' goes through '?' to 'N'; one at 'a', 't' or 'y' goes
    // through '+' to 'A' or 'T', depending on newval.
    const bool usevl2 = ssdesc == "shocked" && tmpval == '?' && (newval == 'a' || newval == 't');
    const char chb = newval == 'a' ? 'A' : 'T';
    const std::string ssdsc2 = usevl2 ? std::string("\"") + newval + " shocked\"" : ssdesc;

    bool found = false;
    const std::string_view typed = vt::trim_right(vname);
    // A name of more than 200 characters is not looked up at all and is reported as unknown.
    if (typed.size() <= 200) {
        gicfd(typed, ch.nvar, ch.vnam, 1, ch.nvar, found, vnum, errmes);
        // The second list of names is tried only after the first one fails, so a name found in
        // both means the first.
        if (!found && ch.levok && ch.cvclvn) gicfd(typed, ch.nvar, *ch.cvclvn, 1, ch.nvar, found, vnum, errmes);
    }
    if (!found) {
        vt_to_out_n(vt_output::out_mode::terminal, 0, " '", typed, "' is not one of the variables.");
        // This call can return, and the function then ends with doneok false and no flag changed.
        refused_text::stop_unless_recovery(me, "E-Choice refused", errmes);
        return;
    }
    // Component k of the variable sits at zero-based index skip + base + k - 1. With skip 0 and
    // base 4, component 1 is at index 4 and component 3 at index 6.
    const std::int32_t n0 = ch.ncomp(vnum);
    const std::int64_t base = ch.colbf(vnum);
    const std::string name = trimmed(std::string_view(ch.vnam(vnum)).substr(0, shown_name));
    // Tested once for the whole variable, in 64 bits, so that the two accessors below need no
    // bounds test of their own.
    if (ch.sksset + base + n0 > static_cast<std::int64_t>(ch.subset.size()) ||
        (ch.chkbig && ch.skbset + base + n0 > static_cast<std::int64_t>(ch.bigset.size())))
        return internal_stop(me, "E-Flag arrays shorter than the variables", errmes);
    // The nominated numbers are entries skcomp + 1 to skcomp + number, so the skipped part counts
    // towards the length needed.
    if (which == 's' && std::int64_t{skcomp} + number > comps.size())
        return internal_stop(me, "E-COMPS shorter than NUMBER", errmes);
    auto big = [&](std::int32_t k) { return ch.bigset[static_cast<std::size_t>(ch.skbset + base + k - 1)]; };
    auto flag = [&](std::int32_t k) -> char& { return ch.subset[static_cast<std::size_t>(ch.sksset + base + k - 1)]; };

    // Checks, all before the first flag is touched.
    std::vector<std::string> why;
    auto no_components = [&]() {
        why.push_back("\\\\n No components of '" + name + "' are " + bsdesc + ".");
        why.push_back(" Hence none can be chosen to be " + ssdesc + ".");
    };
    // Choosing all is refused when nothing is eligible, except for a variable without components,
    // for sums, and for shocks when sh0xok allows it. These cases go on and mark nothing.
    if (ch.chkbig && which == 'a' && ch.bgcomp(vnum) == 0 && n0 != 0 && ssdesc != "summed over" &&
        !(ssdesc == "shocked" && sh0x::sh0xok))
        no_components();
    // A list of numbers has none of those exceptions, but an empty list passes.
    if (why.empty() && ch.chkbig && which == 's' && number > 0 && ch.bgcomp(vnum) == 0) no_components();
    if (why.empty() && which == 's') {
        if (number > n0) {
            why.push_back("\\\\n The number of components nominated (" + std::string(str_from_int(number).chars()) +
                          ") is out of range.");
            why.push_back(" Variable '" + name + "' only has " + str_from_int(n0).chars() + " components.");
        }
        // The loop ends at the first number refused, since why is then no longer empty; one bad
        // number refuses the whole list.
        for (std::int32_t i = 1; why.empty() && i <= number; ++i) {
            const std::int32_t n1 = comps(skcomp + i);
            if (n1 < 1 || n1 > n0) {
                why.push_back("\\\\n Component number " + std::string(str_from_int(n1).chars()) +
                              " chosen is out of range.");
            } else if (ch.chkbig && big(n1) != ch.bigval) {
                // The element names can be given only if both argument tables are there; otherwise
                // the component is named by its number.
                if (ch.knowseteltinfo && ch.vcnind && ch.vcstn)
                    why.push_back("\\\\n " + component_label(ch, vnum, n1, errmes) + " [this is component number " +
                                  str_from_int(n1).chars() + "] is not\\\\b " + bsdesc);
                else
                    why.push_back("\\\\n Component number " + std::string(str_from_int(n1).chars()) +
                                  " of variable '" + name + "' is not\\\\b " + bsdesc);
                why.push_back("  and so it cannot be chosen to be " + ssdesc + ".");
            }
        }
    }
    if (!why.empty()) {
        if (iscmdf && knowcmdpos) {
            // The start of a statement may be stored as a negative number, so its magnitude is
            // used as the position.
            const std::int32_t start = vtcm::cmst(cmdnum) < 0 ? -vtcm::cmst(cmdnum) : vtcm::cmst(cmdnum);
            cmsep("sm", cmdnum, start + cmdpos, errmes);
        }
        for (const std::string& w : why) vt_to_out_n(vt_output::out_mode::terminal, 0, w);
        // This holds because marking begins only after every check has passed.
        vt_to_out_n(vt_output::out_mode::terminal, 0, " (No change made to components of '", name, "'.)");
        refused_text::stop_unless_recovery(me, "E-Choice refused", errmes);
        return;
    }

    // Marking.
    std::int32_t nchg = 0, nonew = 0;
    notnew = 0;
    auto mark = [&](std::int32_t k) {
        // Matters when all components are asked for: ineligible ones are skipped silently. Listed
        // numbers have already been checked for this.
        if (ch.chkbig && big(k) != ch.bigval) return;
        char& f = flag(k);
        if (f == newval) ++notnew;
        if (!usevl2) {
            f = tmpval;
        } else {
            // Asking for 't' where 'a' stands also counts as already shocked, beside the plain
            // match above.
            if (newval == 't' && f == 'a') ++notnew;
            if (f == 'n') {
                f = tmpval;
                ++nonew;
            } else if (f == 'a' || f == 't' || f == 'y') {
                // '+' records that the component was shocked before, so it is left out of nonew
                // and settles to a different letter from a new one.
                f = '+';
            } else {
                internal_stop(me, "E-Unexpected SUBSET case 0", errmes);
            }
        }
        ++nchg;
    };
    if (which == 'a') {
        for (std::int32_t k = 1; k <= n0; ++k) mark(k);
    } else {
        for (std::int32_t i = 1; i <= number; ++i) mark(comps(skcomp + i));
    }
    // Only components that were not chosen before may raise the count. With newval 't' and flags
    // n, a, y in the shock case, nchg is 3, nonew 1 and notnew 1, so the count grows by 1. In the
    // plain case the growth is nchg - notnew.
    ch.sscomp(vnum) += usevl2 ? nonew : nchg - notnew;
    // The eligible components just marked must equal the stored count; a mismatch means that the
    // tables disagree.
    if (which == 'a' && ch.chkbig && nchg != ch.bgcomp(vnum))
        return internal_stop(me, "E-BGCOMP,BIGSET,BIGVAL problem", errmes);

    // Finishing and the report.
    auto settle = [&](char& f) {
        if (!usevl2) {
            f = newval;
        } else if (f == tmpval) {
            f = 'N';
        } else if (f == '+') {
            f = chb;
        } else {
            internal_stop(me, "E-Unexpected SUBSET case 1", errmes);
        }
    };
    // Also true for a variable with no components. No listing is needed, and every flag of the
    // variable carries a mark.
    if (nchg == n0) {
        vt_to_out_n(vt_output::out_mode::terminal, 0, " (All components of '", name, "' chosen to be\\\\b ",
                    ssdsc2, ".)");
        for (std::int32_t k = 1; k <= n0; ++k) settle(flag(k));
    } else {
        std::int32_t nhere = 0;
        std::string line(static_cast<std::size_t>(std::max(ch.llinew, 1)), ' ');
        bool islast = false;
        // These values and line carry the state of the listing from one call to the next, so they
        // are declared outside the loop.
        std::int32_t last = 0, rngst = 0, curend = 0;
        for (std::int32_t k = 1; k <= n0; ++k) {
            char& f = flag(k);
            // A component is recognised by its temporary mark, not by newval, which keeps earlier
            // choices out of the list.
            if (f != tmpval && !(usevl2 && f == '+')) continue;
            if (++nhere == 1)
                vt_to_out_n(vt_output::out_mode::terminal, 0, " (The following components of '", name,
                            "' have been chosen to be\\\\b ", ssdsc2, " :");
            settle(f);
            vtlstc(0, ch.llinew, line, true, k, islast, last, rngst, curend, errmes);
        }
        // The closing call, with false and component 0, must follow the loop to end the listing.
        vtlstc(0, ch.llinew, line, false, 0, islast, last, rngst, curend, errmes);
        // nhere counts marked flags and nchg counts markings, so they agree when each number was
        // listed once; a list of 2, 2 would give 1 against 2.
        tsteqi(nhere, nchg, "E 1 320", errmes);
        if (nchg == 0)
            vt_to_out_n(vt_output::out_mode::terminal, 0, " (Zero components of '", name,
                        "' have been chosen to be\\\\b ", ssdsc2, ".)");
    }
    if (notnew > 0)
        vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n (", str_from_int(notnew),
                    " of these components were already ", ssdsc2, ".)");
    nadd = nchg - notnew;
    doneok = true;
}

// Works on a copy of the state with the second name list and the element labels switched off. The
// flags and counts are still the caller's own, so the choice takes effect there. The false and
// zeros near the end mean that a refusal shows no place in a statement.
void chai1v(const choice_state& ch, std::string_view vname, char which, char newval, char tmpval,
            std::int32_t& vnum, std::int32_t mmcomp, std::int32_t skcomp, std::int32_t number, const ivec1& comps,
            std::int32_t& nadd, std::int32_t& notnew, bool& doneok, std::string& errmes) {
    vt_callinfo::scope ci("CHAI1V");
    choice_state plain = ch;
    plain.levok = false;
    plain.knowseteltinfo = false;
    cai1v2(plain, vname, which, newval, tmpval, vnum, mmcomp, skcomp, number, comps, nadd, notnew, false, 0, 0,
           doneok, errmes);
}

// Asks first for how many components and then for their numbers, which go into comps after skcomp
// entries. Nothing is marked here: the caller passes the list on, and cai1v2 checks the numbers
// against the variable. ncmp can be above zero although doneok is false, so doneok must be tested
// first.
void chgcn(std::string_view vname, std::int32_t ncomp0, std::string_view desc, std::int32_t mmcomp,
           std::string_view dname, std::int32_t skcomp, ivec1& comps, std::int32_t llinew, std::int32_t& ncmp,
           bool& doneok, std::string& errmes) {
    vt_callinfo::scope ci("CHGCN");
    const std::string_view vn = vt::trim_right(vname), d = vt::trim_right(desc);
    doneok = false;
    ncmp = 0;
    if (ncomp0 < 1) {  // no count could be accepted: the sub-choice fails
        vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Variable '", vn, "' has no components.");
        return;
    }
    vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Type in the NUMBER of components of '", vn,
                "' you wish to set ", d, ".");
    vtbet(1, ncomp0, ncmp, errmes);
    vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Type in the ", str_from_int(ncmp),
                " ACTUAL COMPONENT(S) of '", vn, "' you wish to set ", d, ".");
    std::string reply;
    rdcmp(mmcomp, dname, comps, ncmp, skcomp, llinew, reply, errmes);
    // The reply "no" is the one that makes the sub-choice fail.
    doneok = vt::trim_right(reply) != "no";
}

// Keeps each variable once, in the order first chosen: with 4, 7 stored, another 4 changes nothing
// and a 9 becomes the third entry.
void remember_variable(std::int32_t vnum, ivec1& vord, std::int32_t& nvch, std::string& errmes) {
    for (std::int32_t i = 1; i <= nvch; ++i)
        if (vord(i) == vnum) return;
    ++nvch;
    if (nvch > vord.size()) return internal_stop("CHSVS", "E-DVORD is too small", errmes);
    vord(nvch) = vnum;
}

// Chooses all eligible components of every variable whose arguments are exactly the sets in arg,
// in the same order. nfound counts the variables taken, and a message is written only if there are
// none.
void chsvs(const choice_state& ch, const svec1& stnam, std::int32_t narg, const ivec1& arg, char newval,
           std::int32_t& nfound, bool remord, ivec1& vord, std::int32_t& nvch, std::string& errmes) {
    vt_callinfo::scope ci("CHSVS");
    nfound = 0;
    std::int64_t skip = 0;
    // A placeholder list: choosing with 'a' and number 0 never reads it.
    const ivec1 one(1, 0);
    for (std::int32_t i = 1; i <= ch.nvar; ++i) {
        const std::int32_t nind = ch.vcnind ? (*ch.vcnind)(i) : 0;
        // Variables with nothing eligible are passed over here, since chai1v could refuse them and
        // that would end the run. Without vcstn the number of arguments alone decides.
        bool taken = ch.bgcomp(i) != 0 && nind == narg;
        if (taken && ch.vcstn) {
            if (skip + narg > ch.vcstn->size()) return internal_stop("CHSVS", "E-VCSTN shorter than the arguments", errmes);
            for (std::int32_t j = 1; j <= narg && taken; ++j) taken = (*ch.vcstn)(skip + j) == arg(j);
        }
        // vcstn holds the arguments of all variables end to end, so skip must advance for those
        // not taken too. With argument counts 2, 0, 1 the third variable's argument is entry 3.
        skip += nind;
        if (!taken) continue;
        ++nfound;
        std::int32_t vnum = 0, nadd = 0, notnew = 0;
        bool doneok = false;
        // With 't' as temporary value the special shock letters of cai1v2 are not used, so the
        // flags end up plainly as newval.
        chai1v(ch, ch.vnam(i), 'a', newval, 't', vnum, 1, 0, 0, one, nadd, notnew, doneok, errmes);
        // The name comes from the table itself, so a failure here is treated as an error that
        // stops the run, not as a refused choice.
        if (!doneok) {
            errmes = "E-var by set arg choice not done correctly";
            return termination::error_stop("CHSVS", errmes, termination::user_err_id);
        }
        if (remord) remember_variable(vnum, vord, nvch, errmes);
    }
    if (nfound > 0) return;
    if (narg == 0) {
        vt_to_out_n(vt_output::out_mode::terminal, 0,
                    "\\\\n There are no macro variables available for selection.");
        return;
    }
    std::string pattern = " '(";
    for (std::int32_t j = 1; j <= narg; ++j) {
        const std::int32_t s = arg(j);
        // A set number outside the table, or a blank name, shows as a blank in the pattern; sets
        // named COM and IND would give '(COM,IND)'.
        const std::string_view n = s >= 1 && s <= stnam.size() ? vt::trim_right(stnam(s)) : std::string_view();
        if (j > 1) pattern += ",";
        pattern += n.empty() ? std::string(" ") : std::string(n);
    }
    pattern += ")'";
    // The pattern is measured before either line of the message is written, so one that is too
    // long stops the run without half a message.
    if (pattern.size() > 80) return internal_stop("CHSVS", "E-LINE not long enough", errmes);
    vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n There are no variables of the form");
    vt_to_out_n(vt_output::out_mode::terminal, 0, pattern, "\\\\n available for selection.");
}
