// Argument lists of variables: the parser clas, clcmpa with its subset-chain step clcma1, vtparg.
#include "closure/arg_lists.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "closure/refused_text.hpp"
#include "memory/qrinc3.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "sets/subset_relation.hpp"

using m_str::str_from_int;
using vt_output::vt_to_out_n;

namespace {

constexpr std::int32_t element_width = 12;  // element names between the quotes
// clas does not look up a longer word, so it is reported as an unknown set name; clcmpa likewise
// treats a longer variable name as unknown.
constexpr std::int32_t longest_lookup = 200;  // longer words are no set names
// This sizes the work vectors of clcmpa, while loop_args limits the component loops. A call with 8
// to 15 arguments therefore passes the first checks and has its arguments matched, but is stopped
// before any component is numbered.
constexpr std::int32_t xmmarg = 15;          // arguments clcmpa handles
constexpr std::int32_t loop_args = 7;        // arguments of the component loops
constexpr std::int32_t dsmap = 200;          // chain store of clcmpa
constexpr char quote = '"';

// Leaves the text in errmes as well as handing it to the termination routine, so a caller that
// gets control back can still see it.
void internal_stop(std::string_view routine, std::string_view text, std::string& errmes) {
    errmes = text;
    termination::error_stop(routine, errmes, termination::prog_err_id);
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// Parses an argument list word by word as a state machine: 1 waits for '(', 2 for a set or
// element, 3 for ',' or ')', 4 for the ':' after a quoted element. Action 's' starts a list, 'c'
// goes on with one from an earlier line, and 'w' demands a whole list in this line. In arg a
// positive number is a set, 0 a plain element and a negative number an element qualified by a set;
// element names go to arge.
void clas(char action, std::string_view line, std::int32_t mmnst, std::int32_t numst,
          const vt::array1<std::string>& stnam, bool argeok, std::int32_t mmarg, std::int32_t& narg, ivec1& arg,
          vt::array1<std::string>& arge, bool& syntok, bool& argok, bool& fndend, std::int32_t& endpos, bool cfchk,
          std::string& errmes) {
    vt_callinfo::scope ci("CLAS");
    if (action != 'c' && action != 's' && action != 'w') return internal_stop("CLAS", "E-Unexpected ACTION", errmes);
    // Both arrays are indexed up to mmarg below, so the shorter one sets the limit.
    if (mmarg > std::min(arg.size(), arge.size())) return internal_stop("CLAS", "E-MMARG above the arrays", errmes);
    // A reference to shared state, not a copy: its value outlives the call, which is how action
    // 'c' knows where the previous line stopped. Only one list can be in progress at a time.
    std::int32_t& state = clas_state::state;
    // Action 'c' skips this reset, so narg, the flags and the arguments already stored must be
    // passed back unchanged between lines.
    if (action == 's' || action == 'w') {
        state = 1;
        narg = 0;
        syntok = argok = true;
        fndend = false;
        for (std::int32_t k = 1; k <= mmarg; ++k) arge(k).clear();
    }
    bool colon = false;
    std::int32_t pos = 1, ts = 0, te = 0, lastts = 0;
    std::string_view word;
    const std::string_view seps = cfchk ? "(),:" : "(),";
    // A syntax error ends the parse; an argument error is reported and parsing goes on.
    auto syntax_error = [&](std::string_view why) {
        syntok = false;
        refused_text::report(line, lastts, refused_text::clas_columns, why, errmes, refused_text::clas_explanation);
    };
    auto argument_error = [&](std::string_view why) {
        argok = false;
        refused_text::report(line, lastts, refused_text::clas_columns, why, errmes, refused_text::clas_explanation);
    };
    while (true) {
        bool found = false;
        // The positions ts and te are 1-based and inclusive, hence the shift by one in substr; the
        // next search starts just after te.
        vtgnw2(line, pos, true, seps, found, ts, te, errmes);
        if (!found) break;
        word = line.substr(static_cast<std::size_t>(ts - 1), static_cast<std::size_t>(te - ts + 1));
        lastts = ts;
        pos = te + 1;
        switch (state) {
            case 1:
                if (word != "(") return syntax_error("Expecting '('.");
                state = 2;
                break;
            case 2:
                if (word.front() == quote) {
                    // At least three characters are needed, so an empty name written as two quotes
                    // is refused, as is a lone quote.
                    if (word.size() < 3 || word.back() != quote) {
                        argok = false;
                        return syntax_error(std::string("Element name must begin and end with ") + quote +
                                            " and contain no spaces.");
                    }
                    if (!colon) ++narg;
                    const std::string_view name = word.substr(1, word.size() - 2);
                    if (!argeok) {
                        argument_error("Element names not allowed here");
                    } else if (name.size() > static_cast<std::size_t>(element_width)) {
                        argument_error("Element names are restricted to 12 characters.");
                    } else if (narg > mmarg) {
                        argument_error(std::string("Too many arguments. At most ") + str_from_int(mmarg).chars() +
                                       " are allowed.");
                    } else {
                        // Zero marks an element given without a set. With cfchk the state becomes
                        // 4, so a ':' and a set name must follow and will overwrite this zero.
                        arg(narg) = 0;
                        arge(narg) = std::string(name);
                        state = cfchk ? 4 : 3;
                    }
                } else if (is_letter(word.front())) {
                    // The state moves on before the lookup, so after an unknown name the rest of
                    // the list is still parsed and later errors are reported too.
                    state = 3;
                    // A set name after ':' belongs to the element already counted. For example,
                    // "x":REG with REG as set 4 is one argument, with arge holding x and arg
                    // holding -4.
                    if (!colon) ++narg;
                    bool known = false;
                    std::int32_t setno = 0;
                    if (word.size() <= static_cast<std::size_t>(longest_lookup))
                        gicfd(word, mmnst, stnam, 1, numst, known, setno, errmes);
                    if (!known) {
                        argument_error("Unknown set name '" + std::string(word) + "'.");
                    } else if (narg > mmarg) {
                        // narg has already been raised here and may end above mmarg; only the
                        // storing is skipped, so entries beyond mmarg must not be read.
                        argument_error(std::string("Too many arguments. At most ") + str_from_int(mmarg).chars() +
                                       " are allowed.");
                    } else {
                        arg(narg) = colon ? -setno : setno;
                        if (!colon) arge(narg).clear();
                    }
                    colon = false;
                } else {
                    return syntax_error("Expecting a set name");
                }
                break;
            case 3:
                if (word == ",") {
                    // Going back to state 2 means a comma must be followed by an argument: a ')'
                    // straight after ',' or after '(' is a syntax error.
                    state = 2;
                } else if (word == ")") {
                    fndend = true;
                    // endpos is the 1-based position of the closing parenthesis in this line;
                    // anything after it is left unread for the caller.
                    endpos = ts;
                    return;
                } else {
                    return syntax_error("Expected ',' or ')'.");
                }
                break;
            case 4:
                if (word != ":") return syntax_error("Expected ':' and setname.");
                colon = true;
                state = 2;
                break;
            default:
                return internal_stop("CLAS", "E-Unexpected state", errmes);
        }
    }
    // For 's' and 'c' running out of words is no error: fndend stays false and the saved state
    // waits for the next line. Only 'w' must have met ')' by now.
    if (action != 'w') return;
    switch (state) {
        case 1: return syntax_error("Expecting '('.");
        case 2:
            return syntax_error(argeok ? "Expecting set/element followed by ')' to end arguments"
                                       : "Expecting set followed by ')' to end arguments");
        case 3: return syntax_error("Expecting ')' to end arguments");
        default: return syntax_error("Expected ':' and setname.");
    }
}

namespace {

// Position xelt in the variable's own set of position indval of the set given for argument
// indno, along the chain ssmaps(smapsk(indno)+1 ..) of SUBSET statements.
void clcma1(std::int32_t indval, std::int32_t indno, std::int32_t narg, const ivec1& arg, const ivec1& xarg,
            const ivec1& smapsk, std::int32_t nsmap, const ivec1& ssmaps, std::int32_t& xelt, std::string& errmes) {
    // Positions beyond the real arguments count as a single element, matching the unused loops of
    // clcmpa.
    if (indno > narg) {
        xelt = 1;
        return;
    }
    if (arg(indno) < 0) {
        xelt = xarg(indno);
        return;
    }
    // The chain of an argument ends where the next one's begins, and the last one's at nsmap. With
    // no steps last equals first - 1, the loop does not run and indval comes back unchanged;
    // anything smaller means the offsets are out of order.
    const std::int32_t first = smapsk(indno) + 1, last = indno < narg ? smapsk(indno + 1) : nsmap;
    if (last < first - 1) return internal_stop("CLCMA1", "E-Bad LEVEL", errmes);
    const bool intertemporal = kdkxcom1::sttp(arg(indno)) == 'i';
    xelt = indval;
    for (std::int32_t l = first; l <= last; ++l) {
        const std::int32_t j = ssmaps(l);
        if (j < 1 || j > kdkxcom1::numss)
            return internal_stop("CLCMA1", intertemporal ? "E-Bad SSIOS POS" : "E-Bad POS1", errmes);
        // Each step starts from the position the previous one gave, so the links must be taken in
        // stored order.
        xelt = subset_maps::step_along(j, xelt, intertemporal, "CLCMA1");
    }
}

}  // namespace

// Turns a variable reference into the component numbers it covers, stored in comps from skcomp + 1
// on, with their count in ncmp. It finds the variable, matches each argument with the set the
// variable requires there, then loops over all combinations and numbers each through vtparg. On
// return isinc tells whether the numbers strictly increase.
void clcmpa(std::string_view vname, std::int32_t mmarg, std::int32_t narg, const ivec1& arg,
            const vt::array1<std::string>& arge, std::int32_t numvc, const vt::array1<std::string>& vcnam,
            const ivec1& vcnind, const ivec1& vcstn, std::int32_t mmcomp, std::string_view dname,
            std::int32_t skcomp, ivec1& comps, std::int32_t& ncmp, bool levok, const vt::array1<std::string>& cvclvn,
            bool& argok, bool& isinc, std::string& errmes) {
    vt_callinfo::scope ci("CLCMPA");
    namespace k = kdkxcom1;
    if (narg > xmmarg) return internal_stop("CLCMPA", "E-XMMARG too small", errmes);
    if (mmarg > xmmarg) return internal_stop("CLCMPA", "E-XMMARG too small [2]", errmes);
    // Set early so that the stops below leave it false; it becomes true only after the components
    // are stored, or by what stop_unless_recovery returns.
    argok = false;
    const std::string_view vn = vt::trim_right(vname);

    // The variable and its argument sets.
    bool found = false;
    std::int32_t v = 0;
    if (vn.size() <= static_cast<std::size_t>(longest_lookup)) {
        gicfd(vn, numvc, vcnam, 1, numvc, found, v, errmes);
        // The second table is indexed by the same variable number, so v means the same whichever
        // name matched.
        if (!found && levok) gicfd(vn, numvc, cvclvn, 1, numvc, found, v, errmes);
    }
    if (!found) {
        vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Unknown variable '", vn, "'.");
        argok = refused_text::stop_unless_recovery("CLCMPA", "E-Arguments do not fit the variable", errmes);
        return;
    }
    if (vcnind(v) != narg) {
        vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Expected ", str_from_int(vcnind(v)),
                    " arguments for variable '", vn, "', but found ", str_from_int(narg), ".");
        argok = refused_text::stop_unless_recovery("CLCMPA", "E-Arguments do not fit the variable", errmes);
        return;
    }
    // vcstn holds the argument sets of all variables end to end, so a variable's sets start after
    // the counts of those before it. With counts 2, 0 and 3, variable 3 has vstart 2 and its sets
    // in entries 3 to 5.
    std::int64_t vstart = 0;
    for (std::int32_t u = 1; u < v; ++u) vstart += vcnind(u);
    if (vstart + narg > vcstn.size()) return internal_stop("CLCMPA", "E-VCSTN shorter than the arguments", errmes);

    // smapsk has one entry more than the arguments because the loop below writes the offset for a
    // + 1.
    ivec1 argsz(xmmarg, 1), xarg(xmmarg, 1), level(xmmarg, 0), smapsk(xmmarg + 1, 0), ssmaps(dsmap, 0);
    std::int64_t product = 1;
    for (std::int32_t a = 1; a <= narg; ++a) {
        const std::int32_t s = vcstn(vstart + a);
        if (s < 1 || s > k::numst || k::ssz(s) < 0) return internal_stop("CLCMPA", "E-Unknown argument set", errmes);
        // The size of the required set, not of the subset given, because components are numbered
        // over the variable's full extent.
        argsz(a) = k::ssz(s);
        if (arg(a) <= 0) {
            // Checks the whole range of names before the search reads it; an empty set may have no
            // valid start address, since nothing is read for it.
            if (std::int64_t{k::stadd(s)} + k::ssz(s) - 1 > qrinc3::stel.size() || (k::ssz(s) > 0 && k::stadd(s) < 1))
                return internal_stop("CLCMPA", "E-Element names outside the element store", errmes);
            std::int32_t at = 0;
            for (std::int32_t e = 1; e <= k::ssz(s) && at == 0; ++e) {
                bool same = false;
                icceq2(arge(a), qrinc3::stel(k::stadd(s) + e - 1), same, errmes);
                if (same) at = e;
            }
            if (at == 0) {
                vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Argument number ", str_from_int(a),
                            " of variable '", vn, "' is '", "\"", vt::trim_right(arge(a)), "\"", "'.\\\\n ",
                            " This is not an element of the required set '", vt::trim_right(k::stnam(s)),
                            "'.");
                argok = refused_text::stop_unless_recovery("CLCMPA", "E-Arguments do not fit the variable", errmes);
                return;
            }
            xarg(a) = at;
            level(a) = 0;
        } else {
            if (arg(a) > k::numst || k::ssz(arg(a)) < 0)
                return internal_stop("CLCMPA", "E-Unknown argument set", errmes);
            bool subset = false;
            std::int32_t lev = 0;
            // The chain of subset links for this argument goes into ssmaps after offset smapsk(a),
            // where clcma1 later reads it.
            kdsmis(arg(a), s, true, k::mmnss, k::numss, k::ssltsn, k::ssbgsn, subset, lev, dsmap,
                   "DSMAP declared in subroutine CLCMPA", smapsk(a), ssmaps, errmes);
            if (!subset) {
                vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Argument number ", str_from_int(a),
                            " of variable '", vn, "' is '", vt::trim_right(k::stnam(arg(a))), "'.\\\\n ",
                            " This is not a subset of the required set '", vt::trim_right(k::stnam(s)), "'.");
                argok = refused_text::stop_unless_recovery("CLCMPA", "E-Arguments do not fit the variable", errmes);
                return;
            }
            xarg(a) = arg(a);
            level(a) = lev;
            // Only set arguments multiply the count; an element fixes one position and contributes
            // a factor of 1.
            product *= k::ssz(arg(a));
        }
        // Running offsets into ssmaps: levels 2, 0 and 1 give 0, 2, 2, 3, so argument 3 owns the
        // single link ssmaps(3).
        smapsk(a + 1) = smapsk(a) + level(a);
    }
    const std::int32_t nsmap = smapsk(narg + 1);
    if (product > std::numeric_limits<std::int32_t>::max()) refuse_total("CLCMPA", product, errmes);

    // Loops over the arguments, argument 1 fastest.
    ncmp = 0;
    if (narg > loop_args) return internal_stop("CLCMPA", "E-NARG too large", errmes);
    std::array<std::int32_t, loop_args + 1> lo{}, hi{}, idx{};
    ivec1 xelt(xmmarg, 1);
    for (std::int32_t a = 1; a <= loop_args; ++a) {
        // Unused arguments get the range 1 to 1, so the same seven loops serve any narg up to 7.
        lo[a] = hi[a] = 1;
        if (a > narg) continue;
        if (arg(a) < 0) return internal_stop("CLCMPA", "E-Unexpected ARG value", errmes);
        if (arg(a) == 0) lo[a] = hi[a] = xarg(a);
        else hi[a] = k::ssz(arg(a));
        if (hi[a] < lo[a]) product = 0;  // an empty set: no components
    }
    // The loop below stores a component before it tests for the end, so it must not be entered
    // when a set is empty. Then ncmp stays 0 while argok and isinc are still set true.
    if (product > 0) {
        // Converts a loop index to a position in the variable's own set. It has to run after every
        // change of idx[a], or xelt would lag behind and the wrong component be numbered.
        auto enter = [&](std::int32_t a) {
            if (a > narg || level(a) == 0) xelt(a) = idx[a];
            else clcma1(idx[a], a, narg, arg, xarg, smapsk, nsmap, ssmaps, xelt(a), errmes);
        };
        for (std::int32_t a = 1; a <= loop_args; ++a) {
            idx[a] = lo[a];
            enter(a);
        }
        while (true) {
            ++ncmp;
            incpar(skcomp + ncmp, mmcomp, dname, errmes);
            if (std::int64_t{skcomp} + ncmp > comps.size()) return internal_stop("CLCMPA", "E-COMPS too small", errmes);
            comps(skcomp + ncmp) = vtparg('f', xmmarg, narg, argsz, xelt, errmes);
            std::int32_t a = 1;
            // Advances like an odometer: arguments at their upper end go back to the start and
            // carry into the next. With ranges 1 to 2 and 3 to 3 the visits are (1,3) and (2,3);
            // when every argument is at its end, the carry runs past the last and the loop stops.
            while (a <= loop_args && idx[a] == hi[a]) {
                idx[a] = lo[a];
                enter(a);
                ++a;
            }
            if (a > loop_args) break;
            ++idx[a];
            enter(a);
        }
    }
    argok = true;
    isinc = true;
    // Equal neighbours count as not increasing; with no component or just one the flag stays true.
    // Set elements that map to positions 3 and 1 make it false.
    for (std::int32_t i = 2; i <= ncmp && isinc; ++i) isinc = comps(skcomp + i) > comps(skcomp + i - 1);
}

// Gives the 1-based number of an element in an array of sizes argsz, with the first argument
// fastest for 'f' and the last for 'l'. For sizes 3 and 4 and positions 2 and 3, 'f' gives 1 + 1 +
// 2*3 = 8 and 'l' gives 1*4 + 2 + 1 = 7. With no arguments the result is 1. Positions are not
// checked against the sizes here.
std::int32_t vtparg(char fastin, std::int32_t mmarg, std::int32_t narg, const ivec1& argsz, const ivec1& args,
                    std::string& errmes) {
    if (narg > mmarg) {
        internal_stop("VTPARG", "E-MMARG is not large enough", errmes);
        return 0;
    }
    std::int64_t p = 0;
    if (fastin == 'f') {
        if (narg > 10) internal_stop("VTPARG", "E-Not implemented", errmes);
        std::int64_t mult = 1;
        for (std::int32_t a = 1; a <= narg; ++a) {
            // mult is the product of the sizes before argument a, so it must be raised after use;
            // the last size does not affect the result.
            p += (std::int64_t{args(a)} - 1) * mult;
            mult *= argsz(a);
        }
        p += 1;
    } else if (fastin == 'l') {
        if (narg > 7) internal_stop("VTPARG", "E-Not implemented", errmes);
        // Nested multiplication: the sum so far is scaled by the next size before the zero-based
        // position is added, so here the first size has no effect.
        for (std::int32_t a = 1; a <= narg; ++a) p = p * argsz(a) + args(a) - 1;
        p += 1;
    } else {
        internal_stop("VTPARG", "E-Unexpected FASTIN", errmes);
    }
    return static_cast<std::int32_t>(p);
}
