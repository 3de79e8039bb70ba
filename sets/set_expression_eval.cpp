// Set expressions: evaluation of a set's stored expression on an operator stack and a set stack,
// with the elements of every operand on the element stack; and the text of a stretch of terms for
// the explanation of a failed operation.
#include <span>
#include <vector>

#include "extrastatements/parser_errors.hpp"
#include "files/kxdebg.hpp"
#include "memory/qrinc3.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/set_expressions.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_dup_table.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vt_words.hpp"
#include "sets/set_statements.hpp"
#include "tokens/token_records.hpp"

using namespace kxbas1;

namespace {

// Works out a set expression term by term, alternating between a state that expects an operand (1)
// and one that expects an operator (2). kxstexp pushes operands and operators, and carry_out
// reduces the two top sets to one, leaving the result's elements where the left operand began.
// Each set entry also remembers which terms it came from, so that explain_failure can have
// kxstexp1 write out both operands of a failed operation. The stacks and the hash table are shared
// globals: each evaluation starts by emptying the stacks, and a hash table is released with
// dallhst before the next one is built.
constexpr const char* routine = "KXSTEXP";
constexpr std::size_t name_width = 12;
constexpr std::size_t long_width = 40;
constexpr std::int32_t render_width = 2048;

// Returns nothing, which lets kxstexp write "return internal(...)" and leave with doneok still
// false.
void internal(std::string_view text) { termination::error_stop(routine, text, termination::prog_err_id); }

std::span<const std::string> run_of(const vt_tables::column<std::string>& stack, std::int32_t start, std::int32_t n) {
    // Stack positions count from 1, and a size of zero or less gives an empty view. The view
    // points into the stack, so it must not be kept across a call that enlarges the stack.
    return {stack.data() + (start - 1), static_cast<std::size_t>(n > 0 ? n : 0)};
}

// Room for element position n on the element stack: exactly n, or twice n when appending.
void elt_room(std::int64_t n, bool appending, std::string& errmes) {
    if (n <= dimsetexpeltstack) return;
    // Appending one element at position 101 asks for 202 places, so a row of singletons does not
    // enlarge the stack each time. The doubling is done in 64 bits and capped before it is
    // narrowed.
    const std::int64_t want = appending ? 2 * n : n;
    kxrasetexpeltstack(static_cast<std::int32_t>(std::min<std::int64_t>(want, INT32_MAX)), errmes);
}

void push_op(char op, std::int32_t pos, std::string& errmes) {
    // Grows to twice the needed height: with 10 of 10 places used, the next push asks for 22.
    if (topsetexpopstack + 1 > dimsetexpopstack) kxrasetexpopstack(2 * (topsetexpopstack + 1), errmes);
    ++topsetexpopstack;
    setexpopstack(topsetexpopstack) = op;
    setexpopposstack(topsetexpopstack) = pos;
}

// The start is taken as one above the current element top, so the set must be pushed before its
// elements are put and the top is raised. Both term positions begin at the operand's own term;
// brackets and carry_out widen them later.
void push_set(std::int32_t size, std::int32_t pos, std::string& errmes) {
    if (topsetexpstack + 1 > dimsetexpstack) kxrasetexpstack(2 * (topsetexpstack + 1), errmes);
    ++topsetexpstack;
    setexpsizestack(topsetexpstack) = size;
    setexpstartstack(topsetexpstack) = topsetexpeltstack + 1;
    setexpstposstack(topsetexpstack) = pos;
    setexpendposstack(topsetexpstack) = pos;
}

// Fills both names with blanks to their fixed widths. The caller must already have made room and
// raises the element top itself.
void put_elt(std::int32_t at, std::string_view name, std::string_view longname) {
    setexpeltstack(at) = vt::pad(name, name_width);
    setexplongeltstack(at) = vt::pad(longname, long_width);
}

// Filled for failures that come from the user's sets; internal errors leave both strings empty.
// The element is a copy, so it outlives changes to the stack.
struct failure {
    std::string type;     // "disj union" or "set comp"
    std::string element;  // the offending element (right operand's spelling)
};

// The linear-search cross-check of one result (debug switch 258): expected names in order.
void cross_check(char op, const std::vector<std::string>& expected, const std::vector<std::string>& expected_long,
                 std::int32_t start, std::int32_t size) {
    // Sizes are compared before names, so the loop below can pair the two lists position by
    // position.
    const auto n = static_cast<std::int32_t>(expected.size());
    if (n != size) {
        if (op == 'i')
            vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, "NewSetSize=", m_str::str_from_int(size),
                                   ", CheckSetSize=", m_str::str_from_int(n));
        internal(op == 'u' ? "E-CheckSetSize problem for union"
                 : op == 'i' ? "E-CheckSetSize problem for intersect"
                             : "E-CheckSetSize problem");
        return;
    }
    const char* which = op == 'u' ? "2" : "1";
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::string& got = setexpeltstack(start + k - 1);
        const std::string& got_long = setexplongeltstack(start + k - 1);
        const std::string& want = expected[static_cast<std::size_t>(k - 1)];
        const std::string& want_long = expected_long[static_cast<std::size_t>(k - 1)];
        const bool name_ok = vt::trim_right(got) == vt::trim_right(want);
        const bool long_ok = vt::trim_right(got_long) == vt::trim_right(want_long);
        // The long name is blamed only when the short one agrees, so a wrong element is reported
        // by its short name.
        if (name_ok && long_ok) continue;
        if (op == 'u' || op == 'i') {
            const std::string tag = name_ok ? "Long" : "";
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "This", tag, "Elt", which, "=\"",
                                   vt::trim_right(name_ok ? got_long : got), "\", Check", tag, "Elt", which, "=\"",
                                   vt::trim_right(name_ok ? want_long : want), "\", ELNO", which, "=",
                                   m_str::str_from_int(k));
        }
        if (op == 'u') internal(name_ok ? "E-Check Long Elt2 problem, union" : "E-Check Elt2 problem, union");
        else if (op == 'i') internal(name_ok ? "E-Check Long Elt1 problem, intersect" : "E-Check Elt1 problem, intersect");
        else internal(name_ok ? "E-Check long elt problem" : "E-Check elt problem");
        return;
    }
}

// Carries out the top operator on the two top set entries. Returns false when the operation
// fails for the user's data (fail filled).
bool carry_out(char op, bool justdosize, bool crosscheck, failure& fail, std::string& errmes) {
    // The right operand is on top with the left one beneath it, and every operator handled here
    // needs both.
    if (topsetexpstack < 2) {
        internal("E-Expect 2 sets on set expression stack");
        return false;
    }
    const std::int32_t l = topsetexpstack - 1, r = topsetexpstack;
    const std::int32_t nl = setexpsizestack(l), nr = setexpsizestack(r);
    const std::int32_t sl = setexpstartstack(l), sr = setexpstartstack(r);
    std::int32_t result = 0;
    // Sizes alone suffice for "+" and "-" because their operands must be disjoint or nested: 5 and
    // 3 give 8 or 2. The other operators depend on which elements are shared, so they are refused
    // here. No names exist in this mode, so those conditions are not tested.
    if (justdosize) {
        if (op == pluschar) {
            result = nl + nr;
        } else if (op == complementchar) {
            result = nl - nr;
        } else {
            internal(std::string("E-When JustDoSize is true, do not expect ") + op);
            return false;
        }
    } else {
        const std::int32_t cl = nl > 0 ? nl : 0, cr = nr > 0 ? nr : 0;
        // Intersections and complements build their result above both operands: the room is
        // reserved first, since the names are reached through views of the stack while they work.
        if (op == intersectchar || op == complementchar || op == relativecomplementchar)
            elt_room(std::int64_t{sr} + cr + cl - 1, false, errmes);
        bool isdup = false;
        std::int32_t d1 = 0, d2 = 0;
        const std::span<const std::string> left = run_of(setexpeltstack, sl, cl);
        std::vector<std::string> expected, expected_long;
        // Linear search, independent of the hash table, which makes it usable as a check on the
        // table's answers.
        auto in_run = [&](std::string_view name, std::int32_t start, std::int32_t n) {
            bool found = false;
            std::int32_t pos = 0;
            gicfd(name, static_cast<std::int32_t>(setexpeltstack.size()), setexpeltstack, start, n, found, pos, errmes);
            return found;
        };
        // Looks a name up in the table last built by vtcda, so run must be the operand that was
        // hashed. A stat of 1 means found and 0 not found; callers treat other values as internal
        // errors.
        auto probe = [&](std::string_view name, std::span<const std::string> run, std::int32_t n, std::int32_t& stat) {
            std::int32_t pos = 0, skips = 0;
            vtdup1::vthashpr(name, run, n, 12, 12, true, vtdup1::hashtable, vtdup1::lenhashtable, pos, stat, skips,
                             errmes);
            return pos;
        };
        // These three operators ask whether right elements occur in the left operand, so the left
        // one is hashed. The other two hash the right operand further down. An operand with
        // repeated elements is an internal error, not a user error.
        if (op == unionchar || op == pluschar || op == complementchar) {
            vtcda("allfirst", cl, left, 12, true, isdup, d1, d2, errmes);
            if (isdup) {
                vtdup1::dallhst(errmes);
                internal("E-Found duplicate elements when putting set1 into hash table");
                return false;
            }
        }
        if (op == unionchar || op == pluschar) {
            // The union grows in place behind the left operand, which works only if the right one
            // starts directly after it: start 1 and size 4 require start 5.
            if (sl + cl != sr) {
                internal("E-Union elt start Set2 problem");
                return false;
            }
            // The expected list is collected now because the merge below overwrites places of the
            // right operand.
            if (crosscheck && op == unionchar) {
                for (std::int32_t k = 0; k < cl; ++k) {
                    expected.push_back(setexpeltstack(sl + k));
                    expected_long.push_back(setexplongeltstack(sl + k));
                }
                for (std::int32_t k = 0; k < cr; ++k)
                    if (!in_run(setexpeltstack(sr + k), sl, cl)) {
                        expected.push_back(setexpeltstack(sr + k));
                        expected_long.push_back(setexplongeltstack(sr + k));
                    }
            }
            // Left elements stay first in their own order and new right ones follow. With left a,
            // b and right b, c, d at positions 3 to 5, b is skipped, c moves from 4 to 3 and d
            // from 5 to 4, giving size 4.
            result = cl;
            for (std::int32_t k = 0; k < cr; ++k) {
                std::int32_t stat = 0;
                probe(setexpeltstack(sr + k), left, cl, stat);
                if (stat == 1) {
                    // An element in both operands is merely skipped by a union but makes a "+"
                    // fail, since "+" promises disjoint sets.
                    if (op == pluschar) {
                        vtdup1::dallhst(errmes);
                        fail = {"disj union", std::string(vt::trim_right(setexpeltstack(sr + k)))};
                        return false;
                    }
                    continue;
                }
                if (stat != 0) {
                    internal("E-Unexpected STAT value");
                    return false;
                }
                // In place: the write position never passes the read position.
                const std::int32_t to = sl + result;
                // Until a right element has been skipped, the two positions are equal and there is
                // nothing to move.
                if (to != sr + k) {
                    setexpeltstack(to) = setexpeltstack(sr + k);
                    setexplongeltstack(to) = setexplongeltstack(sr + k);
                }
                ++result;
            }
            if (op == pluschar) result = nl + nr;
        } else if (op == intersectchar || op == complementchar || op == relativecomplementchar) {
            const std::span<const std::string> right = run_of(setexpeltstack, sr, cr);
            if (op == complementchar) {
                // Every element of the right operand must be in the left one.
                for (std::int32_t k = 0; k < cr; ++k) {
                    std::int32_t stat = 0;
                    probe(setexpeltstack(sr + k), left, cl, stat);
                    // With the debug switch on, the linear search must agree with the table;
                    // without it the two sides are equal by construction.
                    const bool linear = crosscheck ? in_run(setexpeltstack(sr + k), sl, cl) : stat == 1;
                    if (linear != (stat == 1)) {
                        internal("E-Check elt problem");
                        return false;
                    }
                    if (stat == 1) continue;
                    if (stat != 0) {
                        internal("E-Unexpected STAT value");
                        return false;
                    }
                    // Taking b, x away from a, b ends here with x as the offending element.
                    vtdup1::dallhst(errmes);
                    fail = {"set comp", std::string(vt::trim_right(setexpeltstack(sr + k)))};
                    return false;
                }
                // The left table has served its purpose and must go before the right operand is
                // hashed into the same table.
                vtdup1::dallhst(errmes);
            }
            vtcda("allfirst", cr, right, 12, true, isdup, d1, d2, errmes);
            if (isdup) {
                vtdup1::dallhst(errmes);
                internal(op == intersectchar ? "E-Found duplicate elements when putting set2 into hash table"
                                             : "E-Found duplicate elements in set after complement operator");
                return false;
            }
            // With left a, b, c and right b, d, an intersection keeps b and a relative complement
            // keeps a, c. Both complements keep what is not found; the plain one has already
            // proved that the right set lies within the left.
            const bool keep_found = op == intersectchar;
            if (crosscheck) {
                for (std::int32_t k = 0; k < cl; ++k)
                    if (in_run(setexpeltstack(sl + k), sr, cr) == keep_found) {
                        expected.push_back(setexpeltstack(sl + k));
                        expected_long.push_back(setexplongeltstack(sl + k));
                    }
            }
            // The result is built above both operands, then moved down.
            const std::int32_t above = sr + cr;
            // With the left operand at 1 to 4 and the right at 5 to 7, the result starts at 8 and
            // can reach 11, which is the room reserved earlier. Walking the left operand keeps its
            // order in the result.
            for (std::int32_t k = 0; k < cl; ++k) {
                std::int32_t stat = 0;
                probe(setexpeltstack(sl + k), right, cr, stat);
                if (stat != 0 && stat != 1) {
                    internal(keep_found ? "E-Unexpected STAT value, intersect" : "E-Unexpected STAT value");
                    return false;
                }
                if ((stat == 1) != keep_found) continue;
                setexpeltstack(above + result) = setexpeltstack(sl + k);
                setexplongeltstack(above + result) = setexplongeltstack(sl + k);
                ++result;
            }
            // The result is no longer than the left operand, so it fits into that operand's places
            // without overlapping its source.
            for (std::int32_t k = 0; k < result; ++k) {
                setexpeltstack(sl + k) = std::move(setexpeltstack(above + k));
                setexplongeltstack(sl + k) = std::move(setexplongeltstack(above + k));
            }
        } else {
            vtdup1::dallhst(errmes);
            internal(std::string("E-Unexpected operator in state 2: ") + op);
            return false;
        }
        vtdup1::dallhst(errmes);
        // The new top is the last element of the result. An empty result gives sl - 1, the top as
        // it was before the left operand was pushed.
        topsetexpeltstack = sl + (result > 0 ? result : 0) - 1;
        // A relative complement is checked under the complement's messages, and "+" is left out
        // because no expected list was collected for it.
        if (crosscheck && op != pluschar) cross_check(op == relativecomplementchar ? complementchar : op, expected,
                                                      expected_long, sl, result);
    }
    // Reached only on success. A failed operation leaves both set entries on the stack, where
    // explain_failure reads them.
    --topsetexpopstack;
    // The merged entry keeps the left operand's first term and takes the right operand's last, so
    // it spans the whole subexpression in a later message.
    setexpendposstack(l) = setexpendposstack(r);
    setexpstartstack(l) = sl;
    setexpsizestack(l) = result;
    --topsetexpstack;
    return true;
}

// Explains a failed operation and ends it: "kx" stops the run, "kd" reports against the statement.
void explain_failure(std::string_view caller, std::int32_t setno, std::int32_t whole, std::int32_t singskip,
                     const failure& fail, std::int32_t infun, bool extras, std::int32_t rdlno, std::int32_t sttok,
                     std::int32_t mmcm, const vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen,
                     std::int32_t cmdnum, std::int32_t mmcmch, const vt::array1<char>& cmch, std::string& errmes) {
    // The same two entries that carry_out was working on, still unpopped.
    const std::int32_t l = topsetexpstack - 1, r = topsetexpstack;
    // The length of these strings tells kxstexp1 how much text it may return.
    std::string left(render_width, ' '), right(render_width, ' ');
    bool lset = false, rset = false;
    kxstexp1(whole, singskip, setexpstposstack(l), setexpendposstack(l), kdkxcom1::mmnst, kdkxcom1::stnam, lset, left,
             errmes);
    kxstexp1(whole, singskip, setexpstposstack(r), setexpendposstack(r), kdkxcom1::mmnst, kdkxcom1::stnam, rset, right,
             errmes);
    const std::string lt(vt::trim_right(left)), rt(vt::trim_right(right));
    const bool kd = caller == "kd";
    // For "kd" the message goes to both outputs with unit infun; for "kx" it goes to the terminal
    // alone.
    const vt_output::out_mode mode = kd ? vt_output::out_mode::both : vt_output::out_mode::terminal;
    const std::int32_t unit = kd ? infun : 0;
    if (kd) {
        kdsme2(rdlno, sttok, mmcm, cmst, cmen, cmdnum, mmcmch, cmch, extras, errmes);
    } else {
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                               "\\\\n %% Sorry, there was an error while working out the\\\\n     expression for set \"",
                               vt::trim_right(kdkxcom1::stnam(setno)), "\".");
    }
    const std::string q = "\"";
    if (fail.type == "disj union") {
        if (lset && rset)
            vt_output::vt_to_out_n(mode, unit, " Problem forming disjoint union of sets ", q, lt, q, " and ", q, rt, q,
                                   "\\\\n  since element ", q, fail.element, q, " is in both sets.");
        else
            vt_output::vt_to_out_n(mode, unit, " Problem forming disjoint union of expressions\\\\b  <", lt,
                                   "> and\\\\n  <", rt, ">\\\\b  since element ", q, fail.element, q,
                                   " is in both sets.");
        vt_output::vt_to_out_1(mode, unit, str(" Maybe use operator \"UNION\" here instead of \"+\"?"));
    } else if (fail.type == "set comp") {
        // The right operand is printed first, as the set being taken away, so "first" in this
        // message means the right side of the "-".
        if (lset && rset)
            vt_output::vt_to_out_n(mode, unit, " Problem forming complement of set ", q, rt, q, " in ", q, lt, q,
                                   "\\\\n  since element ", q, fail.element, q,
                                   " is in first set above but not in second.");
        else
            vt_output::vt_to_out_n(mode, unit, " Problem forming complement of expression <", rt, "> in <", lt,
                                   ">\\\\n  since element ", q, fail.element, q,
                                   " is in first expression above but not in second.");
        vt_output::vt_to_out_1(mode, unit, str(" Maybe use relative complement operator \"\\\" here instead of \"-\"?"));
    } else {
        internal("E-Unexpected ErrorType: " + fail.type);
        return;
    }
    // For "kd" control returns to the caller, which learns of the failure from doneok and the
    // error type.
    if (!kd)
        termination::error_stop(routine, fail.type == "disj union" ? "E-Sets not disjoint" : "E-Error forming set complement",
                                termination::user_err_id);
}

}  // namespace

// Operators have no precedence: without brackets they are applied strictly from left to right, so
// A UNION B INTERSECT C is worked out as (A UNION B) INTERSECT C. Element names come from records
// on unit eltun for "kd" and from the store in memory for "kx".
void kxstexp(std::string_view caller, std::int32_t setno, std::int32_t eltun, bool doelements, bool justdosize,
             std::int32_t infun, bool extras, std::int32_t rdlno, std::int32_t sttok, std::int32_t mmcm,
             const vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen, std::int32_t cmdnum,
             std::int32_t mmcmch, const vt::array1<char>& cmch, bool& doneok, std::string& errortype,
             std::int32_t& setsize, std::int32_t& neweltstart, std::string& errmes) {
    vt_callinfo::scope ci(routine);
    errortype.assign(20, ' ');
    doneok = false;
    const std::string_view who = vt::trim_right(caller);
    if (who == "kd") {
        if (eltun == 0) return internal("E-Expect ELTUN nonzero for KDSST");
    } else if (who == "kx") {
        if (eltun != 0) return internal("E-Expect ELTUN zero for KXST");
    } else {
        return internal("E-Unexpected CALLER: " + std::string(caller));
    }
    // A size-only run puts no names on the element stack, so there would be no elements to
    // deliver.
    if (justdosize && doelements) return internal("E-Do not allow both JustDoSize and DoElements true");
    const bool kd = who == "kd";
    // Off in a size-only run, where there are no names to compare.
    const bool crosscheck = kxdebg::debg(258) != 0 && !justdosize;
    if (dimsetexpstack == 0 || dimsetexpopstack == 0 || dimsetexpeltstack == 0) kxasetexpstack(false, errmes);

    setsize = 0;
    // Resetting the tops discards whatever an earlier evaluation left behind, including one that
    // failed halfway; the allocated room is kept.
    topsetexpstack = 0;
    topsetexpeltstack = 0;
    topsetexpopstack = 0;
    // Expressions of all sets stand one after another in setexparray, and singleton names likewise
    // in their own table. With 3, 1 and 4 terms, set 3 has skip 4 and uses terms 5 to 8.
    std::int32_t skip = 0, singskip = 0;
    inttot(dimntermssetexp, setno - 1, ntermssetexp, skip, errmes);
    inttot(dimnumsetsingleton, setno - 1, numsetsingleton, singskip, errmes);
    const std::int32_t last = skip + ntermssetexp(setno);
    if (last > setexparray.size()) return internal("E-Expression beyond its table");
    std::int32_t singcount = 0;
    // 'B' marks the bottom of the operator stack. It is never carried out, so finding it on top
    // means that no operator is pending.
    push_op('B', skip, errmes);
    int state = 1;
    std::int32_t pos = skip;
    bool finished = false;

    while (true) {
        std::int32_t v = relativecomplementint;
        if (pos < last) {
            ++pos;
            v = setexparray(pos);
        } else {
            // Ending in state 1 means that an operand is still due, as after a trailing operator
            // or in an expression without terms.
            if (state != 2) return internal("E-Expect STATE=2 at end of expression");
            finished = true;
        }
        char opch = ' ';
        // A positive term is a set number. A negative one is an operator if kxintissetop
        // recognises it; zero and the remaining negatives stand for singletons.
        const bool isop = !finished && v < 0 && kxintissetop(v, opch, errmes);
        const bool singleton = !finished && v <= 0 && !isop;
        std::string singname;
        if (singleton) {
            // A singleton's text is found by counting: the n-th singleton of this expression is at
            // singskip + n. The value of its term plays no part.
            ++singcount;
            const std::int32_t at = singskip + singcount;
            if (at > dimsetsingletonarray || at > setsingletonarray.size()) {
                vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0,
                                       "SingletonPos=", m_str::str_from_int(at),
                                       ", DimSetSingletonArray=", m_str::str_from_int(dimsetsingletonarray));
                return internal("E-DimSetSingletonArray problem");
            }
            singname = vt::pad(setsingletonarray(at), name_width);
        }
        if (state == 1) {
            if (v > 0) {
                if (v > kdkxcom1::numst) return internal("E-Set number out of range in expression");
                // "kd" takes the set's size from stszub, "kx" from ssz.
                const std::int32_t n = kd ? kdkxcom1::stszub(v) : kdkxcom1::ssz(v);
                // Must come before the element top is raised, because the entry's start is derived
                // from that top.
                push_set(n, pos, errmes);
                if (!justdosize && n > 0) {
                    const std::int32_t first = topsetexpeltstack + 1;
                    elt_room(std::int64_t{topsetexpeltstack} + n, false, errmes);
                    const std::int64_t add = kdkxcom1::stadd(v);
                    if (kd) {
                        // A record holds the 12-character name followed by the 40-character long
                        // name, and is split at that border.
                        std::string rec(name_width + long_width, ' ');
                        for (std::int32_t i = 0; i < n; ++i) {
                            kdgtrc(eltun, add + i, rec, errmes);
                            put_elt(first + i, std::string_view(rec).substr(0, name_width),
                                    std::string_view(rec).substr(name_width));
                        }
                    } else {
                        if (add < 1 || add + n - 1 > qrinc3::stel.size())
                            return internal("E-Set names outside the element store");
                        for (std::int32_t i = 0; i < n; ++i)
                            put_elt(first + i, qrinc3::stel(add + i), qrinc3::longstel(add + i));
                    }
                    topsetexpeltstack += n;
                }
                state = 2;
            } else if (singleton) {
                push_set(1, pos, errmes);
                if (!justdosize) {
                    elt_room(std::int64_t{topsetexpeltstack} + 1, true, errmes);
                    ++topsetexpeltstack;
                    // A singleton has no separate long name, so its short name serves as both.
                    put_elt(topsetexpeltstack, singname, singname);
                }
                state = 2;
            } else if (opch == lbchar) {
                // The state stays 1, since an operand must still follow an opening bracket.
                push_op(lbchar, pos, errmes);
            } else {
                return internal(std::string("E-Unexpected OP in state 1: ") + opch);
            }
            continue;
        }
        // State 2: an operator or the end.
        if (!finished && v >= 0) {
            vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, "ThisOpInt=", m_str::str_from_int(v));
            return internal("E-Unexpected value in state 2");
        }
        if (singleton) kxsetopaschar(v, errmes);  // stops: not an operator
        // Before a new operator is pushed, pending ones are carried out back to the nearest
        // opening bracket or the bottom. Each successful carry_out removes one operator, so the
        // loop comes to an end.
        while (true) {
            if (topsetexpopstack < 1) return internal("E-Expect at least one operator on stack in STATE 2");
            const char top = setexpopstack(topsetexpopstack);
            if (finished && top == 'B') break;
            if (!finished) {
                // The finished bracket group counts as one operand. Its span widens by one term at
                // each side to take in the brackets: terms 6 to 8 become 5 to 9. The state stays
                // 2, so an operator, another closing bracket or the end may follow.
                if (opch == rbchar && top == lbchar) {
                    --topsetexpopstack;
                    --setexpstposstack(topsetexpstack);
                    ++setexpendposstack(topsetexpstack);
                    break;
                }
                if (top == 'B' || top == lbchar) {
                    // Nothing is pending at this level, so the operator waits for its right
                    // operand.
                    push_op(opch, pos, errmes);
                    state = 1;
                    break;
                }
            }
            failure fail;
            if (!carry_out(top, justdosize, crosscheck, fail, errmes)) {
                if (justdosize) return internal("E-Should not get here when JustDoSize is true");
                errortype = vt::pad(fail.type, 20);
                explain_failure(who, setno, skip + 1, singskip, fail, infun, extras, rdlno, sttok, mmcm, cmst, cmen,
                                cmdnum, mmcmch, cmch, errmes);
                return;
            }
        }
        if (finished) break;
    }

    // A complete evaluation leaves one set, the result, and the bottom marker.
    if (topsetexpstack != 1 || topsetexpopstack != 1) {
        vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0,
                               "TopSetExpStack=", m_str::str_from_int(topsetexpstack),
                               ", TopSetExpOpStack=", m_str::str_from_int(topsetexpopstack));
        return internal("E-Expect TopSetExpStack=1 and TopSetExpOpStack=1");
    }
    setsize = setexpsizestack(1);
    // neweltstart is set only when elements are wanted. For "kx" the names are left on the shared
    // stack, so the caller must take them before the next evaluation; for "kd" they are written as
    // records from stadd(setno) onwards.
    if (doelements) {
        neweltstart = setexpstartstack(1);
        if (kd) {
            const std::int64_t add = kdkxcom1::stadd(setno);
            for (std::int32_t i = 0; i < setsize; ++i)
                kdptrc(eltun, add + i,
                       vt::pad(setexpeltstack(neweltstart + i), name_width) +
                           vt::pad(setexplongeltstack(neweltstart + i), long_width),
                       errmes);
        }
    }
    doneok = true;
}

void kxstexp1(std::int32_t wholeexpressionstartpos, std::int32_t setsingletonarrayskipthisexp, std::int32_t startpos,
              std::int32_t endpos, std::int32_t, const vt::array1<std::string>& stnam, bool& isset,
              std::string& thisexpression, std::string& errmes) {
    vt_callinfo::scope ci("KXSTEXP1");
    // The incoming length of thisexpression is the limit for the text, so the caller must size the
    // string beforehand.
    const std::size_t width = thisexpression.size();
    std::string text;
    // The same classification of terms as in kxstexp; the two must agree, or the singleton count
    // would point at the wrong name.
    auto is_singleton = [&](std::int32_t v) {
        char c = ' ';
        return v <= 0 && !(v < 0 && kxintissetop(v, c, errmes));
    };
    std::int32_t sing = setsingletonarrayskipthisexp;
    // Singletons ahead of the stretch are counted first, so that the first one inside it finds its
    // own name.
    for (std::int32_t p = wholeexpressionstartpos; p < startpos; ++p)
        if (is_singleton(setexparray(p))) ++sing;
    // True only for a single term that is a set number; a lone singleton or a bracketed set counts
    // as an expression.
    isset = startpos == endpos && setexparray(startpos) > 0;
    for (std::int32_t p = startpos; p <= endpos; ++p) {
        const std::int32_t v = setexparray(p);
        if (v > 0) {
            const std::string_view n = vt::trim_right(stnam(v));
            // A blank set name still shows as one blank.
            text += n.empty() ? std::string_view(" ") : n;
        } else if (is_singleton(v)) {
            ++sing;
            text += "\"" + std::string(vt::trim_right(setsingletonarray(sing))) + "\"";
        } else {
            text += kxsetopaschar(v, errmes);
        }
        // Tested after every term; when the text is too long, thisexpression is left as the caller
        // passed it.
        if (text.size() > width) {
            vt_output::vt_to_out_4(
                vt_output::out_mode::terminal, 0,
                "ExpLen=", m_str::str_from_int(static_cast<std::int32_t>(width)),
                ", LenOutputString=", m_str::str_from_int(static_cast<std::int32_t>(text.size())));
            termination::error_stop("KXSTEXP1", "E-ThisExpression not long enough", termination::prog_err_id);
            return;
        }
    }
    // Padded back to the incoming length, so callers trim the text before they print it.
    thisexpression = vt::pad(text, width);
}
