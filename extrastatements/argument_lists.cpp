// Argument lists of READ, WRITE and DISPLAY statements: lists of sets and elements, the argument
// list of a coefficient or variable with its tokens, and the intertemporal check of one argument.
#include <algorithm>

#include "extrastatements/kdsdec.hpp"
#include "extrastatements/statement_parts.hpp"
#include "files/kxdebg.hpp"
#include "extrastatements/parser_errors.hpp"
#include "extrastatements/rwd_parser.hpp"
#include "extrastatements/statement_reader.hpp"
#include "manualrefs/vtmanref.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/system_sets.hpp"
#include "platform/record_io.hpp"
#include "runtime/m_str.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "sets/set_store.hpp"
#include "sets/subset_relation.hpp"
#include "tokens/kdstack.hpp"

namespace t = kdkxcom1;

namespace {

// Gives the name of set s with its trailing blanks cut, for messages and for the name tokens made
// from set numbers.
std::string nm(std::int32_t s) { return std::string(vt::trim_right(t::stnam(s))); }

// Puts the text into errmes before the stop, so the caller's error string and the report agree. It
// is not marked noreturn, so callers in this file return straight after it instead of counting on
// the stop to end the run.
void internal_stop(std::string_view routine, std::string text, std::string& errmes) {
    errmes = std::move(text);
    termination::error_stop(routine, errmes, termination::prog_err_id);
}

// Asks kdsmis whether set small is linked to set big by SUBSET statements and hands back its yes
// or no. The array ssdecn and the variable level are just work space for the search and are
// dropped. The third argument is true while the current statement's postsim flag is 'n'.
bool is_subset(std::int32_t small, std::int32_t big, std::string& errmes) {
    bool answer = false;
    std::int32_t level = 0;
    vt::array1<std::int32_t> ssdecn(subset_search_depth);
    kdsmis(small, big, kdsdec::currentpostsim == 'n', t::mmnss, t::numss, t::ssltsn, t::ssbgsn, answer, level,
           subset_search_depth, "DSSDEC declared locally in KDSGA", 0, ssdecn, errmes);
    return answer;
}

// A stop for places that have no result to return. The abort after error_stop keeps the noreturn
// promise even if error_stop comes back.
[[noreturn]] void kdsga_stop(std::string& errmes, std::string text) {
    errmes = std::move(text);
    termination::error_stop("KDSGA", errmes, termination::prog_err_id);
    std::abort();
}

// A new row of the instruction groups: kind igtp, row igtbn of that kind's table.
void add_group(std::string_view igtp, std::int32_t igtbn, std::string& errmes) {
    // Room is asked for the row about to be filled, numig + 1, before the counter moves. Writing
    // igtp or igtbn first could go past the end of the tables.
    incpar(t::numig + 1, t::mmnig, "TMMNIG", errmes);
    ++t::numig;
    t::igtp(t::numig) = std::string(igtp);
    t::igtbn(t::numig) = igtbn;
}

// Debug switch 105: an index whose set aset is not a subset of the expected set exsetn, but
// whose quantifier carries the condition "index IN C" with C a subset of exsetn, can range over
// C (or over the intersection of aset and C) instead. The conditions of the open quantifiers are
// the pairs (index number, condition set) of the set-condition stack ncsk, the newest on top.
// True when the replacement applies.
bool intersection_instead(std::int32_t aset, std::int32_t exsetn, std::int32_t indno, const index_stack& insk,
                          std::string& errmes) {
    std::int32_t at = 0;
    // Finds the stack position of the index, because the set its quantifier ranges over is kept by
    // position and not by index number. The search ends at the first match; an index that is
    // checked here but is not on the stack is an internal error.
    for (std::int32_t q = 1; q <= insk.tpinsk && at == 0; ++q)
        if (insk.innisk(q) == indno) at = q;
    if (at == 0) kdsga_stop(errmes, "E-Index not found on index stack");
    const auto& ncsk = kdstack::ncsk;
    // The top is held to the size of the array, so the scan below can't read beyond it.
    const std::int64_t top = std::min<std::int64_t>(kdstack::tpncsk, ncsk.size());
    std::int32_t condset = 0;
    // Each pair has the index number at p - 1 and the condition set at p. An odd top is rounded
    // down to a whole pair, and the scan goes from the newest pair back. With the pairs (7,12) and
    // (9,15) and index 7, p = 4 shows index 9, then p = 2 shows index 7 and condset becomes 12.
    for (std::int64_t p = top - top % 2; p >= 2 && condset == 0; p -= 2)
        if (ncsk(p - 1) == indno) condset = ncsk(p);
    // Without a usable condition the function leaves here, before a mapping, set or group has been
    // added, so a refusal leaves the tables as they were.
    if (condset < 1 || condset > t::numst || !is_subset(condset, exsetn, errmes)) return false;
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "KDSGA. DEBG105. Could use \"",
                           std::string(vt::trim_right(t::stnam(condset))), "\" instead of SETNO \"",
                           std::string(vt::trim_right(t::stnam(aset))), "\"");
    // The condition's first set: the set the quantifier's index ranges over.
    const std::int32_t firstset = insk.stnisk(at);
    if (firstset < 1 || firstset > t::numst) kdsga_stop(errmes, "E-Did not find IINS_FirstSetNo");
    // The mappings from the condition set into the first set, for both programs.
    const std::int32_t nummf0 = t::nummf;
    // Each call may add a mapping row or find that none is needed, so the count taken before the
    // two calls is what tells the new rows from the old.
    table::kdaddmf("t", condset, firstset, errmes);
    table::kdaddmf("g", condset, firstset, errmes);
    if (t::nummf - nummf0 > 2) kdsga_stop(errmes, "E-Expect at most two new MFs");
    // Registers just the rows these two calls added. If nummf went from 12 to 14, rows 13 and 14
    // get a group; if it did not move, the loop does nothing.
    for (std::int32_t m = nummf0 + 1; m <= t::nummf; ++m) add_group("mf", m, errmes);
    // When conditions are not turned into sums the mappings are enough, and no intersection set is
    // made.
    if (!t::convertiinstosums) return true;
    bool found = false;
    std::int32_t intset = 0;
    // An intersection of the same two sets that exists already is used again, so a repeated
    // condition does not add a second set.
    table::kdfindsetint(firstset, condset, found, intset, errmes);
    if (found) return true;
    table::kdaddsetint(firstset, condset, errmes);
    // This relies on kdaddsetint having appended one set and two SUBSET rows, which are now the
    // last entries of their tables. Nothing may be added to those tables between that call and
    // these lines, or the flags and groups would go to the wrong rows.
    t::stpostsim(t::numst) = kdsdec::currentpostsim;
    t::sspostsim(t::numss - 1) = t::sspostsim(t::numss) = kdsdec::currentpostsim;
    add_group("st", t::numst, errmes);
    add_group("ss", t::numss - 1, errmes);
    add_group("ss", t::numss, errmes);
    return true;
}

}  // namespace

// Compares the kind of the set an index or expression ranges over (setno) with that of the set
// expected (exsetn). It reports through ctx and returns no result, so a caller learns of a breach
// from the semantic state and not from this call. Two non-intertemporal sets pass without a
// message, since whether one is a subset of the other is tested elsewhere.
void kdsitch(std::int32_t setno, std::int32_t exsetn, char indexexptype, std::string_view thisindexname,
             std::int32_t sttok, const statement_context& ctx, std::string& errmes) {
    vt_callinfo::scope ci("KDSITCH");
    std::string label;
    switch (indexexptype) {
        case 'i': label = "index " + vt::quoted_trim(thisindexname); break;
        case 'e': label = "index expression"; break;
        case 'E': label = "first argument of $POS"; break;
        default:
            return internal_stop("KDSITCH", std::string("E-Unexpected IndexExpType: ") + indexexptype, errmes);
    }
    // A set number of 0 means that the set is not known or that nothing is expected, so there is
    // nothing to compare. The kind letter has been checked by now, so a wrong letter stops the run
    // even then.
    if (setno <= 0 || exsetn <= 0) return;
    const bool it_s = t::sttp(setno) == 'i', it_e = t::sttp(exsetn) == 'i';
    // Raises the error at the token first and then prints the explaining lines, so that they
    // follow the error they belong to.
    auto breach = [&](std::initializer_list<std::string> lines) {
        ctx.semantic_error(sttok, errmes);
        for (const std::string& l : lines) info_line(l);
    };
    if (it_s && !it_e) {
        return breach({" Expected " + label + " to range over non-intertemporal set",
                       "    (either " + vt::quoted_trim(t::stnam(exsetn)) + " or a subset of " + vt::quoted_trim(t::stnam(exsetn)) +
                           ")\\\\n    but it is ranging over intertemporal set " + vt::quoted_trim(t::stnam(setno)) + "."});
    }
    if (!it_s && it_e) {
        return breach({" Expected " + label + " to range over intertemporal set",
                       "    (either " + vt::quoted_trim(t::stnam(exsetn)) + " or a subset of " + vt::quoted_trim(t::stnam(exsetn)) +
                           ")\\\\n    but it is ranging over non-intertemporal set " + vt::quoted_trim(t::stnam(setno)) + "."});
    }
    // Both mixed cases have returned, so the two sets are of the same kind here. One test is
    // enough to leave with two non-intertemporal sets.
    if (!it_s) return;
    auto fixed_breach = [&]() {
        breach({" Expected " + label,
                "  to range over " + vt::quoted_trim(t::stnam(exsetn)) + " or a subset of " + vt::quoted_trim(t::stnam(exsetn)),
                "   since set " + vt::quoted_trim(t::stnam(exsetn)) + " has fixed elements."});
        vtmanref::manreftt("vtd2.7.4", "[See section 7.4 of VTD-2.]", errmes);
    };
    const char es = t::stelst(setno), ee = t::stelst(exsetn);
    // Stems are compared as six-character fields, so trailing blanks make no difference. Equal
    // stems are accepted without a subset test, because the range then depends on offsets, which
    // kdsaor deals with.
    if (es == 'i' && ee == 'i' && vt::pad(t::stistm(setno), 6) != vt::pad(t::stistm(exsetn), 6)) {
        breach({" Expected " + label + " to range over a set with intertemporal element",
                "  stem " + vt::quoted_trim(t::stistm(exsetn)) + " (the intertemporal element stem for set " +
                    vt::quoted_trim(t::stnam(exsetn)) + ")",
                "   but it is ranging over the set " + vt::quoted_trim(t::stnam(setno)) + " with intertemporal element stem " +
                    vt::quoted_trim(t::stistm(setno)) + "."});
        vtmanref::manreftt("vtd2.7.4", "[See section 7.4 of VTD-2.]", errmes);
    } else if (es == 'i' && ee == 'f') {
        // A set given by a stem can't stand where fixed elements are expected, whatever the SUBSET
        // statements say, so no subset search is made.
        fixed_breach();
    } else if (es == 'f' && ee == 'f' && !is_subset(setno, exsetn, errmes)) {
        // Two sets with fixed elements are the one pairing here that needs the subset search; it
        // runs last in the condition, after the cheap letter tests.
        fixed_breach();
    }
}

// Reads a bracketed list of set names and, if allowed, quoted elements, as a small state machine:
// 61 waits for the opening bracket, 62 for a name, 63 for a comma or the closing bracket. The
// results go to two parallel arrays that kdsga can later take as its source of arguments through
// found_arguments.
void kdsgsea(bool allowelements, std::int32_t& sttok, std::int32_t& numargfound, std::int32_t dimarrays,
             vt::array1<std::int32_t>& argsetnumbers, vt::array1<std::string>& argelementnames, bool& syer,
             bool& eof, const statement_context& ctx, std::string& errmes) {
    vt_callinfo::scope ci("KDSGSEA");
    numargfound = 0;
    syer = eof = false;
    // Marks each position as unfilled. After the call -100 means nothing was stored, 0 means an
    // element whose name is in argelementnames, and a positive number is a set.
    for (std::int32_t k = 1; k <= dimarrays; ++k) {
        argsetnumbers(k) = -100;
        argelementnames(k).clear();
    }
    int state = 61;
    char type = ' ';
    std::int32_t ltoken = 1;
    std::string token;
    auto syntax = [&]() {
        // The messages stand in the order of the states, so state - 61 picks the text: state 62
        // gives entry 1, the one about a missing name. A new state needs its line at the matching
        // place.
        static constexpr std::string_view lines[] = {" Expecting \"(\" as start of list of sets and elements.",
                                                     " Expecting set or element name.", " Expecting \",\" or \")\"."};
        ctx.syntax_error(sttok, lines[state - 61], errmes);
        syer = true;
    };
    for (;;) {
        ctx.next_token(true, type, sttok, token, ltoken, errmes);
        if (type == 'f') {
            eof = true;
            return syntax();
        }
        if (type == 'e') return;
        switch (state) {
            case 61:
                if (type != 'o' || token != "(") return syntax();
                // A name must follow the opening bracket, and the closing one is accepted in state
                // 63 alone, so an empty list "()" is a syntax error.
                state = 62;
                break;
            case 62:
                if (type == 'n') {
                    if (kdpflags::semchk) {
                        bool found = false;
                        std::int32_t s = 0;
                        gicfd(token, static_cast<std::int32_t>(t::stnam.size()), t::stnam, 1, t::numst, found, s,
                              errmes);
                        if (!found) {
                            // An unknown name is reported but not counted, and the parse goes on,
                            // so further mistakes in the same list are still found.
                            ctx.semantic_error(sttok, "Unknown set name.", errmes);
                        } else if (++numargfound <= dimarrays) {
                            // The counter moves before the bound is tested. With dimarrays 2 a
                            // third name makes numargfound 3 and is not stored, and the test after
                            // this block then reports the excess.
                            argsetnumbers(numargfound) = s;
                        }
                    }
                } else if (type == 'q' && allowelements) {
                    if (++numargfound <= dimarrays) {
                        argelementnames(numargfound) = token;
                        // The 0 tells an element from a set; the reader of the arrays looks at
                        // this number first to decide which of the two holds the argument.
                        argsetnumbers(numargfound) = 0;
                    }
                } else {
                    return syntax();
                }
                if (numargfound > dimarrays) {
                    ctx.semantic_error(sttok, errmes);
                    vt_output::vt_to_out_3(vt_output::out_mode::both, kdunits::infun, str("At most "),
                                           m_str::str_from_int(dimarrays),
                                           str(" arguments are allowed here."));
                    // Leaves with numargfound one above dimarrays and syer still false, since this
                    // is a semantic error and not a syntax error.
                    return;
                }
                state = 63;
                break;
            case 63:
                if (type == 'o' && token == ")") return;
                if (type == 'o' && token == ",") {
                    state = 62;
                    break;
                }
                return syntax();
        }
    }
}

// Writes the tokens of an index or pointer with an integer offset and returns in nrec how many
// records were used, so the caller can move its own end mark.
void kdtio(std::int32_t unit, const std::int32_t& dim, std::string_view dname, tkstore& array, std::int32_t stpos,
           bool ispt, std::int32_t tkint, std::int32_t tkos, std::int32_t& nrec, std::string& errmes) {
    vt_callinfo::scope ci("KDTIO");
    // An offset of 0 is written like no offset at all: one token of type i* or in.
    if (tkos == 0) {
        kdttk(unit, dim, dname, array, stpos, ispt ? "i*" : "in", tkint, "", nrec, errmes);
        return;
    }
    std::int32_t n1 = 0, n2 = 0;
    // With an offset the type letter changes to j, which announces that an "os" token follows.
    // Index number 5 with offset -2 gives jn with 5 and then os with -2.
    kdttk(unit, dim, dname, array, stpos, ispt ? "j*" : "jn", tkint, "", n1, errmes);
    // The offset goes directly after the records the first call used, so n1 has to be known first.
    kdttk(unit, dim, dname, array, stpos + n1, "os", tkos, "", n2, errmes);
    nrec = n1 + n2;
}


// Parses an argument list with a state machine: 1 opening bracket, 2 an argument, 3 comma or end,
// 4 and 5 the brackets of a set mapping, 6 and 7 sign and integer of an offset, 10 and 11 the
// second argument of $POS. Tokens come from the statement, from arguments found earlier, or for
// one argument from the caller's own reading. Semantic errors are reported and parsing goes on;
// syntax errors set res.syer and return. Tokens for an argument are written when it ends, from
// state kept while it was read.
void kdsga(std::string_view igtype, std::int32_t cvno, char which, bool ckastp, bool ckallp, bool islhs,
           argument_results& res, bool echinf, const found_arguments& found, std::int32_t& tpstel,
           index_names& names, const std::int32_t& mmrec, std::int32_t& tprec, tkstore& rec, index_stack& insk,
           const statement_context& ctx, std::string& errmes, argument_forms* forms) {
    constexpr std::string_view routine = "KDSGA";
    vt_callinfo::scope ci(routine);
    argument_forms local;
    // A caller that passes no forms gets an empty local one, so the code below can use fx without
    // testing the pointer.
    argument_forms& fx = forms ? *forms : local;
    // 1. the kind of statement and of list
    std::string statementdesc;
    bool iscvd = false, isefu = false, isrwd = false;
    if (igtype == "cs") statementdesc = "Coefficient declaration", iscvd = true;
    else if (igtype == "vr") statementdesc = "Variable declaration", iscvd = true;
    else if (igtype == "eq") statementdesc = "Equation", isefu = true;
    else if (igtype == "fm") statementdesc = "Formula", isefu = true;
    else if (igtype == "ud") statementdesc = "Update", isefu = true;
    else if (igtype == "rd") statementdesc = "Read statement", isrwd = true;
    else if (igtype == "wr") statementdesc = "Write statement", isrwd = true;
    else if (igtype == "ds") statementdesc = "Display statement", isrwd = true;
    else
        return internal_stop(routine, "E-Unexpected IGTYPE: " + std::string(igtype), errmes);
    // The number of arguments that have a slot in the results. Longer lists are still parsed, but
    // what lies beyond maxarg is not stored.
    std::int32_t maxarg = 0;
    switch (which) {
        case 'c':
        case 'v':
        case ' ': maxarg = max_arguments; break;
        case 'I':
        case 'i': maxarg = 1; break;
        case 'p': maxarg = 2; break;
        default: return internal_stop(routine, "E-Unexpected WHICH", errmes);
    }
    const bool semchk = kdpflags::semchk;
    // A coefficient or variable number on entry needs a letter that says which table it belongs
    // to. The number set below for a pre-read mapping comes after this test and so is not bound by
    // it.
    if (semchk && cvno > 0 && which != 'I' && which != 'c' && which != 'v')
        return internal_stop(routine, "E-Unexpected value of WHICH", errmes);
    if (which == 'i') {
        if (!fx.indrec && !fx.iselt2) return internal_stop(routine, "E-Expect INDREC or ISELT2 true", errmes);
        if (!fx.inincp && !fx.indrec) return internal_stop(routine, "E-Expect INDREC true when WHICH=i", errmes);
        // Keeps the index the caller has read as the first operand of a possible comparison, with
        // offset 0 until apply_offset meets one. comparison_end uses these fields when the second
        // operand arrives, so the same forms object has to be passed to both calls.
        fx.indrec1 = fx.indrec;
        fx.indno1 = fx.indno;
        fx.offset1 = 0;
    }
    if (which == 'p' && (cvno != 0 || ckastp || ckallp))
        return internal_stop(routine, "E-Unexpected conditions for WHICH=p", errmes);
    if (semchk && ((igtype == "cs" && cvno != t::numcs + 1) || (igtype == "vr" && cvno != t::numvc + 1)))
        return internal_stop(routine, "E-Unexpected value of CVNO", errmes);
    // Drops the offsets recorded for the list before this one; apply_offset fills in an entry only
    // for an argument that has a nonzero offset.
    kdieos::reset();
    res = argument_results{};
    // A blank means not classified; 'i' and 'e' are put in when the argument is read, and ieint
    // holds the index or element number to go with it.
    res.isinel.fill(' ');
    // Starts with the cautious answer 's', so a return on a syntax error does not leave a claim
    // that the whole item is used.
    if (semchk && ckastp) res.astp = 's';
    // True as long as the arguments seen so far cover the whole item. An element, a repeated index
    // or a smaller set turns it off, and nothing turns it on again.
    bool fullas = true;
    const bool havefound = found.havefoundarguments;
    // The caller has already taken the first name or element from the statement. Arguments from an
    // earlier list take precedence, so the two sources are not mixed.
    const bool preread = !havefound && (fx.maprec || fx.indrec || (fx.inincp && fx.iselt2));

    char type = ' ';
    std::int32_t sttok = havefound ? found.osttok : preread ? fx.osttok : 0, ltoken = 1;
    std::string token;
    // The expected set of argument k.
    auto expected_set = [&](std::int32_t k) -> std::int32_t {
        // A result of 0 means that no set is expected, and the checks that compare with an
        // expected set then skip the argument.
        if (!semchk || !(isrwd || isefu) || cvno <= 0) return 0;
        if (which == 'c' && k <= t::csnind(cvno)) {
            // The argument sets of a coefficient lie end to end in csstn. If they start at 7,
            // argument 3 is entry 7 + 3 - 1 = 9. The sum is made in 64 bits, and a position
            // outside the store gives 0.
            const std::int64_t p = std::int64_t{t::csstnp(cvno)} + k - 1;
            return p >= 1 && p <= qrinc1::csstn.size() ? qrinc1::csstn(p) : 0;
        }
        if (which == 'v' && k <= t::vcnind(cvno)) {
            const std::int64_t p = std::int64_t{t::vcstnp(cvno)} + k - 1;
            return p >= 1 && p <= qrinc1::vcstn.size() ? qrinc1::vcstn(p) : 0;
        }
        return 0;
    };
    // The argument already read by the caller.
    std::string first_type, first_token;
    if (preread) {
        if (fx.maprec) {
            if (fx.mapno < 1) return internal_stop(routine, "E-Expect MAPNO>0", errmes);
            first_type = "n";
            first_token = std::string(vt::trim_right(t::csnam(fx.mapno)));
            // The mapping becomes the current coefficient, but its name still passes through state
            // 2, where it is looked up and put on the mapping stack like one read from the
            // statement.
            cvno = fx.mapno;
        } else if (fx.indrec) {
            if (fx.indno < 1 || fx.indno > names.innam.size())
                return internal_stop(routine, "E-Expect INDNO>0", errmes);
            first_type = "n";
            first_token = std::string(vt::trim_right(names.innam(fx.indno)));
            cvno = 0;
        } else {
            first_type = "q";
            first_token = fx.eltnm2;
        }
    }
    // Makes the supplied token a one-time thing. The inner argument of a pre-read mapping is also
    // met in state 2 and has to come from the statement.
    bool supply_first = preread;
    // The next token: from the reader, or made from the caller's arguments.
    int state = 1;
    // Delivers one token for the current state, so state must be right before each call. For a
    // pre-read mapping M applied to c, M is supplied, the bracket, c and the closing bracket are
    // read, and a last closing bracket is made up in state 3 to end the list.
    auto next = [&]() {
        if (preread) {
            if (state == 2 && supply_first) {
                supply_first = false;
                type = first_type[0];
                token = first_token;
                sttok = fx.osttok;
                ltoken = static_cast<std::int32_t>(std::max<std::size_t>(token.size(), 1));
                return;
            }
            if (state == 3) {
                type = 'o';
                token = ")";
                ltoken = 1;
                return;
            }
        }
        if (!havefound) return ctx.next_token(echinf, type, sttok, token, ltoken, errmes);
        // Replays arguments found earlier as if they were typed. Two sets give "(", the first
        // name, ",", the second name, ")", so the states below need no separate path for them.
        if (state == 1) {
            type = 'o';
            token = "(";
        } else if (state == 2) {
            if (res.narg > found.numargfound) return internal_stop(routine, "E-NARG too large, HaveFoundArguments case", errmes);
            if (res.narg > found.dimarrays) {
                type = 'o';
                token = ")";
            } else if ((*found.argsetnumbers)(res.narg) != 0) {
                type = 'n';
                token = nm((*found.argsetnumbers)(res.narg));
            } else {
                type = 'q';
                token = (*found.argelementnames)(res.narg);
            }
        } else if (state == 3) {
            type = 'o';
            token = res.narg < found.numargfound ? "," : ")";
        } else {
            return internal_stop(routine, "E-Unexpected STATE when HaveFoundArguments is true", errmes);
        }
        // The length is kept at 1 or more, also for an element with an empty name.
        ltoken = static_cast<std::int32_t>(std::max<std::size_t>(token.size(), 1));
    };
    // Looks whether a + or - comes next and puts the reader back, so the sign is read again in
    // state 6. The look-ahead passes false for the echo, which keeps the token from being echoed
    // twice.
    auto peek_offset = [&]() {
        kdssrp(errmes);
        char t2 = ' ';
        std::int32_t s2 = 0, l2 = 1;
        std::string tok2;
        ctx.next_token(false, t2, s2, tok2, l2, errmes);
        kdsrrp(errmes);
        return t2 == 'o' && (tok2 == "+" || tok2 == "-");
    };
    auto state_line = [&](int st) -> std::string {
        switch (st) {
            case 2: return iscvd ? " Expecting an index." : " Expecting a set mapping, index or element name.";
            case 3: return " Expecting ',' or ')' to end an argument.";
            case 4: return " Expecting '(' after the previous set mapping.";
            case 5: return " Expecting ')' to complete a set mapping.";
            case 7: return " Expecting an integer as part of intertemporal index.";
            case 10: return " Expecting set name as second argument of $POS function.";
            case 11: return " Expecting ')' to end second argument of $POS function.";
            default: return {};
        }
    };
    // Appends one token after tprec and moves tprec by the records used. Each writer of tokens in
    // this routine has to do both, or the next token would overwrite the last.
    auto token_out = [&](std::string_view tktp, std::int32_t tkint, std::string_view tkchar) {
        std::int32_t nrec = 0;
        kdttk1(kdunits::recun, mmrec, "MMREC", rec, tprec + 1, tktp, tkint, tkchar, nrec, errmes);
        tprec += nrec;
    };

    // 2. opening
    bool list = true;
    // The opening bracket was not read as part of this list, so state 1 is passed over, and with
    // it start_argument. The expected set therefore stays 0 for a pre-read argument until a
    // mapping supplies its domain.
    if (preread) {
        res.narg = 1;
        state = 2;
    } else if (!havefound) {
        // Tests for an opening bracket without using it up. If there is none, the item stands
        // without arguments: the loop is not entered and narg stays 0.
        kdssrp(errmes);
        ctx.next_token(false, type, sttok, token, ltoken, errmes);
        if (type == 'e') {
            res.syer = true;
            list = false;
        } else {
            kdsrrp(errmes);
            list = type == 'o' && token == "(";
            if (!list && which == 'p') {
                ctx.syntax_error(sttok, " Expecting ( after $POS.", errmes);
                res.syer = true;
                return;
            }
        }
    }

    // 3. the arguments
    bool too_many_reported = false;
    // the argument being parsed: its mapping stack, sets, offset
    constexpr std::int32_t mmstmp = 30;
    // Entries 1 to 30 are used and 0 is left free. A mapping takes one argument, so all mappings
    // of an argument are opened before the first one closes; the entries 1 to nmaps therefore
    // survive the closing and can be written out at the end.
    std::array<std::int32_t, mmstmp + 1> stmap{}, mapos{};
    // nstmap counts the mappings still open and nmaps all of the argument. argset is the set of
    // the part read last, outerset that of the whole argument. For M(c), argset goes from the
    // codomain of M to the set of c and back, while outerset stays at the codomain.
    std::int32_t nstmap = 0, nmaps = 0, argset = 0, outerset = 0, offset = 0, indexnumber = 0;
    std::int32_t elstno = 0, eltno = 0, exsetn = 0, pending_level = 0;
    bool itch_ran = false;  // the intertemporal check ran for the argument
    char sign = ' ';
    // $POS: the offset, the held element of the first argument, the named set
    std::int32_t posoffset = 0, namedset = 0;
    bool poselement = false;
    std::string posel;
    // Clears what belongs to one argument. Without it a mapping or offset of one argument would be
    // written again with the next.
    auto start_argument = [&]() {
        nstmap = nmaps = argset = outerset = offset = indexnumber = 0;
        elstno = eltno = pending_level = 0;
        itch_ran = false;
        exsetn = expected_set(res.narg);
        state = 2;
    };
    // With no mapping open the argument is complete; otherwise the bracket of the innermost one
    // must close first.
    auto after_item = [&]() { state = nstmap == 0 ? 3 : 5; };
    auto both = [](std::int32_t a, std::int32_t b, char tp) { return t::sttp(a) == tp && t::sttp(b) == tp; };
    // Equations, formulas and updates: the argument's set aset is not a subset of the expected set.
    auto efu_not_subset = [&](bool mapped, std::int32_t aset, std::string_view iname) {
        if (both(aset, exsetn, 'i') && t::stelst(aset) == 'i' && t::stelst(exsetn) == 'i') {
            if (!mapped) {
                kdsaor(aset, exsetn, offset, indexnumber, sttok, errmes);
                // The index ranges over something other than a part of the declared set, so the
                // list no longer counts as the full item.
                if (ckastp && kdsdec::vtok) fullas = false;
            }
        } else if (both(aset, exsetn, 'i') && t::stelst(aset) == 'f' && t::stelst(exsetn) == 'f') {
            // The intertemporal check has given this breach already when it ran for the argument.
            if (itch_ran) return;
            ctx.semantic_error(sttok,
                               " Expected index " + vt::quoted_trim(iname) + " to range over " + vt::quoted_trim(t::stnam(exsetn)) +
                                   " or a subset of " + vt::quoted_trim(t::stnam(exsetn)),
                               errmes);
            info_line("  since set " + vt::quoted_trim(t::stnam(exsetn)) + " has fixed elements.");
            vtmanref::manreftt("vtd2.7.4", "[See section 7.4 of VTD-2.]", errmes);
        } else if (!mapped && kxdebg::debg.size() >= 105 && kxdebg::debg(105) != 0 &&
                   intersection_instead(aset, exsetn, indexnumber, insk, errmes)) {
            // the index's condition set serves instead: no message
        } else if (both(aset, exsetn, 'n')) {
            // The three wordings follow what the user wrote: an expression for a mapping, a set
            // for arguments taken from a list of sets, and otherwise an index by name. A pair with
            // just one intertemporal set gets no message here, as kdsitch has its own for that.
            if (mapped)
                ctx.semantic_error(sttok,
                                   " Expected index expression to be in (a subset of) " + vt::quoted_trim(t::stnam(exsetn)) +
                                       "\\n  but it is in set " + vt::quoted_trim(t::stnam(aset)) + ".",
                                   errmes);
            else if (havefound)
                ctx.semantic_error(sttok,
                                   " Expected set " + vt::quoted_trim(t::stnam(aset)) + " to be a subset of " +
                                       vt::quoted_trim(t::stnam(exsetn)) + ".",
                                   errmes);
            else
                ctx.semantic_error(sttok,
                                   " Expected index " + vt::quoted_trim(iname) + " to range over (a subset of) " +
                                       vt::quoted_trim(t::stnam(exsetn)) + ".",
                                   errmes);
        }
    };
    // The subset test of an index (mapped false) or of a mapping's codomain (mapped true).
    auto subset_test = [&](bool mapped, std::int32_t aset, std::string_view iname) {
        // Quietly passes whatever can't be judged: no semantic checking, a declaration, no item to
        // compare with, or a set number of 0 left by an error reported before.
        if (!semchk || !(isrwd || isefu) || !(cvno > 0 || which == 'p') || aset <= 0 || exsetn <= 0) return;
        if (!is_subset(aset, exsetn, errmes)) {
            if (isefu) return efu_not_subset(mapped, aset, iname);
            if (havefound)
                ctx.semantic_error(sttok,
                                   " Expected set " + vt::quoted_trim(t::stnam(aset)) + " to be a subset of " +
                                       vt::quoted_trim(t::stnam(exsetn)) + ".",
                                   errmes);
            else
                ctx.semantic_error(sttok, " Expected index " + vt::quoted_trim(iname) + " to range over (a subset of) " +
                                              vt::quoted_trim(t::stnam(exsetn)) + ".",
                                   errmes);
        } else if (ckastp && kdsdec::vtok && fullas) {
            // aset is known to lie in exsetn; if the reverse holds too, the two cover the same
            // elements. An index over a proper part of COM passes the first test and fails this
            // one, which marks the use as partial.
            fullas = is_subset(exsetn, aset, errmes);
        }
    };
    // The tokens of the argument just ended (mappings, then the element or the index).
    auto argument_tokens = [&](std::int32_t k) {
        // Mappings are written from the outermost inward, each with its own offset, and then the
        // index or element they end in.
        for (std::int32_t level = 1; level <= nmaps; ++level) {
            std::int32_t nrec = 0;
            kdtmo(kdunits::recun, mmrec, "MMREC", rec, tprec + 1, stmap[static_cast<std::size_t>(level)],
                  mapos[static_cast<std::size_t>(level)], nrec, errmes);
            tprec += nrec;
        }
        // Cleared for each argument, so a set number from an earlier statement can't remain in a
        // position that now holds an index.
        if (isrwd) kdsrwd1::seteltisin[static_cast<std::size_t>(k)] = 0;
        if (res.isinel[static_cast<std::size_t>(k)] == 'e') {
            token_out("el", res.ieint[static_cast<std::size_t>(k)], "");
            if (exsetn > 0 && elstno > 0) {
                token_out("st", elstno, "");
                if (isrwd) kdsrwd1::seteltisin[static_cast<std::size_t>(k)] = elstno;
            }
        } else if (!iscvd) {
            // Writes the index with its offset, through kdtio. A declaration gets no token, since
            // its argument sets are stored in the tables instead.
            std::int32_t nrec = 0;
            kdtio(kdunits::recun, mmrec, "MMREC", rec, tprec + 1, false, res.ieint[static_cast<std::size_t>(k)], offset,
                  nrec, errmes);
            tprec += nrec;
        }
    };
    // An integer offset v of the index or of the mapping level just closed.
    auto apply_offset = [&](std::int32_t v) {
        // c+0 is treated as c: nothing is recorded, and the rule that offsets need an
        // intertemporal set is not applied.
        if (v == 0) return;
        // While no mapping has closed, the two counts are equal and the integer belongs to the
        // index. In M(t+1) they are 1 and 1; in M(t)+1 they are 0 and 1, and the offset goes to
        // level 1 of mapos.
        const bool of_index = nstmap == nmaps;
        if (pending_level > 0) {
            mapos[static_cast<std::size_t>(pending_level)] = v;
        } else {
            offset = v;
            if (which == 'i' && !fx.inincp) fx.offset1 = v;
            if (res.narg <= maxarg) kdieos::ieos[static_cast<std::size_t>(res.narg)] = v;
            if (which == 'p') posoffset = v;
        }
        if (!semchk) return;
        // argset is by now the set of exactly the part the offset follows: that of the index, or
        // the codomain of the mapping just closed.
        if (argset > 0 && t::sttp(argset) == 'n') {
            ctx.semantic_error(sttok,
                               of_index ? " Index offsets only allowed for indices ranging over an intertemporal set."
                                        : " Offsets only allowed when relevant expression is in an intertemporal set.",
                               errmes);
        } else if (of_index && (cvno > 0 || which == 'p') && argset > 0 && exsetn > 0 && both(argset, exsetn, 'i')) {
            kdsaor(argset, exsetn, v, indexnumber, sttok, errmes);
        }
    };
    // The end of one operand of an element comparison: its checks and tokens.
    auto comparison_end = [&](std::int32_t k) {
        std::int32_t common = 0;
        const std::int32_t opset = outerset;
        std::int32_t e2no = 0, e2st = 0;
        // Comparing two fixed elements has no set to place them in, so it is refused and common
        // stays 0.
        if (fx.iselt1 && fx.iselt2) {
            ctx.semantic_error(sttok,
                               " Expression \"" + std::string(vt::trim_right(fx.eltnm1)) + " " +
                                   std::string(vt::trim(fx.inxop)) + " " + std::string(vt::trim_right(fx.eltnm2)) +
                                   "\" is not allowed.",
                               errmes);
        } else if (fx.iselt1 && (fx.indrec || fx.maprec) && fx.setxin > 0) {
            std::int32_t e1no = 0, e1st = 0;
            kdscen(fx.eltnm1, fx.setxin, e1no, e1st, sttok, tpstel, ctx, errmes);
            // An element that came first could not be numbered until the set of the second operand
            // was known. Its tokens are written here, ahead of the operator, to keep the order of
            // the operands.
            if (kdpflags::semok && e1no > 0) {
                token_out("el", e1no, "");
                if (e1st > 0) token_out("st", e1st, "");
            }
            common = fx.setxin;
        } else if (fx.iselt2 && fx.stxin1 > 0) {
            // The second element is looked up in the set of the first operand. Its number is held
            // back and written below, after the operator.
            kdscen(fx.eltnm2, fx.stxin1, e2no, e2st, sttok, tpstel, ctx, errmes);
            common = fx.stxin1;
        } else if (fx.stxin1 > 0 && opset > 0) {
            // The larger of the two sets serves for both sides. If one operand is in a set A and
            // the other in B, with A a subset of B, common is B whichever side it stands on; if
            // neither contains the other, it stays 0 with an error.
            if (opset == fx.stxin1 || is_subset(opset, fx.stxin1, errmes)) common = fx.stxin1;
            else if (is_subset(fx.stxin1, opset, errmes)) common = opset;
            else
                ctx.semantic_error(sttok,
                                   " The two index-expressions being compared just before this\\n  are in sets '" +
                                       nm(fx.stxin1) + "' and '" + nm(opset) +
                                       "' respectively. But neither\\n  of these is a SUBSET of the other.",
                                   errmes);
        }
        if (common > 0 && opset > 0 && both(common, opset, 'i')) {
            if (fx.indrec1) kdsaor(opset, common, fx.offset1, fx.indno1, sttok, errmes);
            else if (fx.indrec) kdsaor(opset, common, offset, fx.indno, sttok, errmes);
            // The first operand's index has been used; clearing the flag keeps a later comparison
            // from checking it again.
            fx.indrec1 = false;
        }
        if (!kdpflags::semok) return;
        // The tokens after the first operand are fixed in order: its common set, the operator, the
        // marker $p, the second operand, and the common set once more. They are written only while
        // no semantic error stands.
        token_out("st", common, "");
        token_out("op", 0, fx.inxop);
        token_out("$p", 0, "");
        if (which == 'i' && fx.iselt2) {
            token_out("el", e2no, "");
            if (e2st > 0) token_out("st", e2st, "");
        } else {
            argument_tokens(k);
        }
        token_out("st", common, "");
    };

    // One token is handled per turn. The states in the switch end with continue or return; state 2
    // alone leaves it and is dealt with below.
    while (list) {
        next();
        if (type == 'f' || type == 'e') {
            // State 6 is entered only after the look-ahead has seen a sign, so anything else there
            // is an internal error and not the user's.
            if (state == 6) return internal_stop(routine, "E-Expect + or -", errmes);
            if (type == 'f') {
                res.eof = true;
                ctx.syntax_error(sttok, errmes);
            }
            info_line(state_line(state));
            res.syer = true;
            return;
        }
        auto syntax = [&]() {
            ctx.syntax_error(sttok, state_line(state), errmes);
            res.syer = true;
        };
        switch (state) {
            case 1:
                if (type != 'o' || token != "(") return internal_stop(routine, "E-Expected (", errmes);
                res.narg = 1;
                start_argument();
                continue;
            case 4:
                if (type != 'o' || token != "(") return syntax();
                state = 2;
                continue;
            case 5: {
                if (type != 'o' || token != ")") return syntax();
                const bool follows = !havefound && peek_offset();
                const std::int32_t level = nstmap;
                // After the closing bracket the value is an element of the mapping's codomain, and
                // a following offset has to be judged against that set. It must be read before
                // nstmap drops.
                argset = level > 0 ? t::csmpcd(stmap[static_cast<std::size_t>(level)]) : 0;
                --nstmap;
                if (follows) {
                    // Remembers which mapping the coming offset belongs to, since nstmap no longer
                    // points to it.
                    pending_level = level;
                    state = 6;
                } else {
                    after_item();
                }
                continue;
            }
            case 6:
                if (type != 'o' || (token != "+" && token != "-"))
                    return internal_stop(routine, "E-Expect + or -", errmes);
                sign = token[0];
                if (isrwd)
                    ctx.semantic_error(sttok,
                                       " Index offsets [that is, index+integer or index-integer] are not allowed\\n"
                                       "  in a READ, WRITE, DISPLAY, nor on the LHS of a FORMULA(INITIAL).",
                                       errmes);
                state = 7;
                continue;
            case 7:
                if (type == 'd') {
                    std::int32_t v = 0;
                    vtchti(token, v, errmes);
                    apply_offset(sign == '-' ? -v : v);
                } else {
                    ctx.semantic_error(sttok, state_line(7), errmes);
                }
                // Cleared also after a bad integer, so that the level isn't taken for that of a
                // later offset.
                pending_level = 0;
                after_item();
                continue;
            case 10:
                if (type != 'n') return syntax();
                kdsmst(token, sttok, false, nullptr, namedset, ctx, errmes);
                state = 11;
                // The element was held back in state 2, because it can be numbered only now that
                // the set is named. Its tokens therefore come after the set has been read, though
                // the element stood first.
                if (poselement) {
                    if (namedset > 0) {
                        kdscen(posel, namedset, eltno, elstno, sttok, tpstel, ctx, errmes);
                        if (kdpflags::semok) {
                            token_out("el", eltno, "");
                            if (elstno > 0) token_out("st", elstno, "");
                        }
                    }
                } else if (outerset > 0 && namedset > 0) {
                    // Checks the kinds first, with the label for $POS, and then whether the first
                    // argument's set lies in the named one.
                    kdsitch(outerset, namedset, 'E', "", sttok, ctx, errmes);
                    if (!is_subset(outerset, namedset, errmes)) {
                        if (isrwd || (isefu && both(outerset, namedset, 'n'))) {
                            ctx.semantic_error(sttok, " Expected a set of which '" + nm(outerset) + "' is a subset.",
                                               errmes);
                        } else if (isefu && both(outerset, namedset, 'i') && t::stelst(outerset) == 'i' &&
                                   t::stelst(namedset) == 'i') {
                            kdsaor(outerset, namedset, posoffset, indexnumber, sttok, errmes);
                            if (nmaps > 0) continue;
                        }
                    }
                    if (semchk && posoffset != 0 && nmaps == 0 && both(outerset, namedset, 'i'))
                        kdsaor(outerset, namedset, posoffset, indexnumber, sttok, errmes);
                }
                continue;
            case 11:
                if (type != 'o' || token != ")") return syntax();
                if (kdpflags::semok) token_out("st", namedset, "");
                return;
            case 3: {
                if (type != 'o' || (token != "," && token != ")")) return syntax();
                const std::int32_t k = res.narg;
                // Gives back the set of the whole expression. For a mapping that is the codomain
                // and not the set of its inner index, which is what a comparison has to be made
                // in.
                if ((fx.indrec || fx.maprec) && preread && token == ")") fx.setxin = outerset;
                if (which == 'p') {
                    // An index can be written at once, as it needs no set from the second
                    // argument; an element waits for state 10.
                    if (k == 1 && !poselement && kdpflags::semok) argument_tokens(k);
                    if (token == ",") {
                        ++res.narg;
                        state = 10;
                        continue;
                    }
                    // $POS with its first argument only: the argument's own set is the named set
                    if (poselement) {
                        ctx.semantic_error(sttok,
                                           " $POS(\"element\") without a second argument saying which set\\n"
                                           "  is not allowed (since it would be ambiguous).",
                                           errmes);
                    } else if (posoffset != 0 && outerset > 0 && t::sttp(outerset) == 'i') {
                        kdsaor(outerset, outerset, posoffset, indexnumber, sttok, errmes);
                    }
                    namedset = outerset;
                    if (kdpflags::semok) token_out("st", namedset, "");
                    return;
                }
                // In a comparison the closing bracket ends the second operand, so the operator and
                // common set are written along with the argument's own tokens.
                if (fx.inincp && token == ")") {
                    comparison_end(k);
                } else if (kdpflags::semok && k <= maxarg) {
                    // Arguments beyond maxarg have no entries in the result arrays and get no
                    // tokens.
                    argument_tokens(k);
                }
                if (token == ")") {
                    list = false;
                    continue;
                }
                ++res.narg;
                start_argument();
                continue;
            }
            case 2:
                break;
            default: return internal_stop(routine, "E-Unexpected state", errmes);
        }
        // state 2: one argument, or the argument of a set mapping
        const std::int32_t k = res.narg;
        // Guards each use of the result arrays below, while the parse of a list that is too long
        // still runs to its end.
        const bool stored = k <= maxarg;
        // Reports an overlong list once, at the first argument too many, and not again for those
        // after it.
        auto count = [&]() {
            if (!semchk) return;
            if (!stored && !too_many_reported) {
                too_many_reported = true;
                ctx.semantic_error(sttok, " Number of arguments must not exceed " + std::to_string(maxarg) + ".",
                                   errmes);
            }
        };
        if (type == 'n') {
            bool reported = false, not_active = false;
            std::string indexname = token;
            argset = 0;
            indexnumber = 0;
            if (havefound) {
                argset = (*found.argsetnumbers)(k);
                // There is no real index behind a set name from an earlier list. The number 9999
                // stands in its place, and the repeated-index test below leaves these arguments
                // out, since they would all look alike.
                indexnumber = 9999;
            } else {
                bool f = false;
                std::int32_t pos = 0;
                // A name is tried as an active quantifier index first, then as a loop index, and
                // last as a set mapping, so an active index hides a mapping of the same name.
                gicfd(token, insk.mminsk, insk.inisk, 1, insk.tpinsk, f, pos, errmes);
                if (f) {
                    argset = insk.stnisk(pos);
                    indexnumber = insk.innisk(pos);
                } else {
                    bool isloop = false;
                    std::int32_t loopno = 0, loopset = 0;
                    t::indexisloopindex(token, names.mmnin, names.innam, isloop, loopno, loopset, errmes);
                    if (isloop) {
                        argset = loopset;
                        indexnumber = loopno;
                    } else {
                        bool cf = false;
                        char w = ' ', psim = ' ';
                        std::int32_t p = 0;
                        kdsmcv(token, cf, w, p, t::mmncs, t::numcs, t::csnam, t::mmnvc, t::numvc, t::vcnam, psim,
                               errmes);
                        if (cf && !isefu) {
                            ctx.syntax_error(sttok, " Set Mappings not allowed in " + statementdesc + ".", errmes);
                            res.syer = true;
                            return;
                        }
                        if (cf) {
                            if (w == 'v') {
                                ctx.semantic_error(sttok, " Variables cannot be part of an argument.", errmes);
                                not_active = true;
                            } else if (w != 'c') {
                                return internal_stop(routine, "E-Unexpected CVCH", errmes);
                            } else if (psim == 'y' && kdsdec::currentpostsim == 'n') {
                                ctx.semantic_error(sttok,
                                                   " This coefficient " + vt::quoted_trim(t::csnam(p)) +
                                                       " is a Postsim one, so is  only allowed in Postsim statements.",
                                                   errmes);
                                not_active = true;
                            } else if (t::csmpdm(p) < 1 || t::csmpcd(p) < 1) {
                                ctx.semantic_error(sttok, " This coefficient is not a set mapping.", errmes);
                                not_active = true;
                            } else {
                                // a set mapping applied to the argument that follows in brackets
                                incpar(nstmap + 1, mmstmp, "MMSTMP declared locally in KDSGA", errmes);
                                // nstmap and nmaps rise together here; only the closing bracket
                                // lowers nstmap.
                                ++nstmap;
                                ++nmaps;
                                stmap[static_cast<std::size_t>(nstmap)] = p;
                                mapos[static_cast<std::size_t>(nstmap)] = 0;
                                argset = t::csmpcd(p);
                                // Taken from the outermost mapping alone, since its codomain is
                                // where the value of the whole argument lies.
                                if (nmaps == 1) outerset = argset;
                                if (islhs) {
                                    bool intertemporal_lhs = false;
                                    // Looks through the declared sets of the left-hand
                                    // coefficient. One intertemporal argument among them is enough
                                    // to refuse the mapping, just as in an update.
                                    if (igtype == "fm" && cvno > 0)
                                        for (std::int32_t j = 1; j <= t::csnind(cvno); ++j) {
                                            const std::int64_t q = std::int64_t{t::csstnp(cvno)} + j - 1;
                                            const std::int32_t s = q >= 1 && q <= qrinc1::csstn.size() ? qrinc1::csstn(q) : 0;
                                            intertemporal_lhs = intertemporal_lhs || (s > 0 && t::sttp(s) == 'i');
                                        }
                                    // The entry is that of the formula being read, which is not
                                    // yet counted in numfm.
                                    if (igtype == "fm" && !intertemporal_lhs)
                                        t::fmsizelhsmapinfo(t::numfm + 1) = -1;
                                    else
                                        ctx.semantic_error(
                                            sttok, " Set mappings are not allowed on the LHS of a FORMULA or UPDATE.",
                                            errmes);
                                }
                                if (igtype == "fm" || igtype == "ud") {
                                    vt::array1<std::int32_t> none(1);
                                    kdscvi(p, igtype == "fm" ? t::mmnfm : t::mmnud,
                                           igtype == "fm" ? t::numfm + 1 : t::numud + 1, none, none, 0,
                                           igtype == "fm" ? "MMNCSF" : "MMNCVU", none, errmes);
                                } else {
                                    // the equation reads this coefficient: mark it in the coefficient-use store
                                    if (kdunits::cveun == 0 || !vtio::is_open(kdunits::cveun))
                                        return internal_stop(routine, "E-No coefficient-use file open", errmes);
                                    // The records for coefficients follow the mmnvc records for
                                    // variables: with mmnvc 500, coefficient 12 has record 512.
                                    const std::int64_t recno = std::int64_t{t::mmnvc} + p;
                                    kdgtrc(kdunits::cveun, recno, fx.tmpcve, errmes);
                                    // The record has one character per equation, counted from 0:
                                    // equation 3 is at position 2. The max keeps the position from
                                    // going below 0 when no equation is counted.
                                    const std::size_t at = static_cast<std::size_t>(std::max(t::numeq, 1) - 1);
                                    // The record is written back only if the mark is new, so using
                                    // the mapping again in the same equation costs no second
                                    // write.
                                    if (at < fx.tmpcve.size() && fx.tmpcve[at] != 'y') {
                                        fx.tmpcve[at] = 'y';
                                        kdptrc(kdunits::cveun, recno, fx.tmpcve, errmes);
                                    }
                                }
                                if (kdsdec::vtok) {
                                    kdsitch(argset, exsetn, 'e', " ", sttok, ctx, errmes);
                                    itch_ran = true;
                                    subset_test(true, argset, "");
                                }
                                // From here on the inner argument is measured against the
                                // mapping's domain. If M maps COM to SEC and X is declared over
                                // SEC, then in X(M(c)) SEC is tested first, and c is then expected
                                // to range over COM. The codomain tests must therefore come before
                                // this line.
                                exsetn = t::csmpdm(p);
                                state = 4;
                                continue;
                            }
                        } else {
                            // The parse goes on with argset 0, which makes the set checks skip
                            // this argument and avoids follow-up messages.
                            ctx.semantic_error(sttok, " Index is not active (or unknown set mapping).", errmes);
                            reported = true;
                        }
                    }
                }
            }
            count();
            if (semchk && stored) {
                res.isinel[static_cast<std::size_t>(k)] = 'i';
                res.ieint[static_cast<std::size_t>(k)] = indexnumber;
                if (not_active) ctx.semantic_error(sttok, " Index is not active.", errmes);
                // Compares with the arguments before this one. Index number 0, left by an unknown
                // name, is passed over, so two unknown names are not called a repeat.
                if (!havefound && k > 1 && indexnumber > 0) {
                    for (std::int32_t j = 1; j < k; ++j) {
                        if (res.isinel[static_cast<std::size_t>(j)] == 'i' &&
                            res.ieint[static_cast<std::size_t>(j)] == indexnumber) {
                            if (isrwd || iscvd) ctx.semantic_error(sttok, " Repeated indices not allowed here.", errmes);
                            // X(c,c) is allowed in an equation or formula, but it reaches just the
                            // diagonal of X, so it doesn't count as the whole item.
                            fullas = false;
                            break;
                        }
                    }
                }
                (void)reported;
                if (iscvd && kdsdec::vtok && argset > 0) {
                    // the declaration's argument set for this position
                    if (igtype == "cs") {
                        const std::int32_t q = t::csstnp(t::numcs) + k - 1;
                        incpar(q, qrinc1::mmcstn, "MMCSTN", errmes);
                        qrinc1::csstn(q) = argset;
                    } else {
                        const std::int32_t q = t::vcstnp(t::numvc) + k - 1;
                        incpar(q, qrinc1::mmvstn, "MMVSTN", errmes);
                        qrinc1::vcstn(q) = argset;
                    }
                }
                // Forgets a check made for an enclosing mapping. The flag has to speak for this
                // index, because efu_not_subset stays silent when it is set.
                itch_ran = false;
                if (kdsdec::vtok && !iscvd && argset > 0) {
                    const std::string name = havefound ? nm(argset)
                                             : indexnumber > 0 && indexnumber <= names.numin
                                                 ? std::string(vt::trim_right(names.innam(indexnumber)))
                                                 : indexname;
                    kdsitch(argset, exsetn, 'i', name, sttok, ctx, errmes);
                    itch_ran = true;
                }
            }
            // Without a mapping the index's own set is the set of the argument; with one, the
            // codomain stored earlier must not be overwritten.
            if (nmaps == 0) outerset = argset;
            const bool follows = !havefound && peek_offset();
            if (follows && !isefu) {
                ctx.syntax_error(sttok, " Index offsets not allowed in " + statementdesc + ".", errmes);
                res.syer = true;
                return;
            }
            if (stored) {
                const std::int32_t in = res.ieint[static_cast<std::size_t>(k)];
                subset_test(false, argset,
                            havefound || in <= 0 || in > names.innam.size() ? std::string(indexname)
                                                                             : std::string(names.innam(in)));
            }
            // A pending level of 0 tells apply_offset that the coming integer belongs to the index
            // itself.
            if (follows) {
                pending_level = 0;
                state = 6;
            } else {
                after_item();
            }
            continue;
        }
        if (type == 'q') {
            count();
            if (semchk && stored) {
                res.isinel[static_cast<std::size_t>(k)] = 'e';
                // Stays 0 until the element is found in the expected set, so an element that could
                // not be looked up has no number.
                res.ieint[static_cast<std::size_t>(k)] = 0;
            }
            if (semchk && vt::trim_right(token).empty())
                ctx.semantic_error(sttok, " Expected an element name between the quotes \"\".", errmes);
            if (!havefound && peek_offset()) {
                ctx.syntax_error(sttok, " Integer offset not allowed after set element.", errmes);
                res.syer = true;
                return;
            }
            if (iscvd) {
                if (semchk) ctx.semantic_error(sttok, " Elements not allowed as arguments here.", errmes);
            } else if (which == 'p' && k == 1) {
                // Kept by name, since the set to look it up in is given by the second argument.
                poselement = true;
                posel = token;
            } else if (semchk) {
                // A fixed element picks out one part of the item, so the use is partial even if
                // the other arguments cover their sets.
                if (ckastp) fullas = false;
                if ((cvno > 0 || which == 'p') && exsetn > 0) {
                    kdscen(token, exsetn, eltno, elstno, sttok, tpstel, ctx, errmes);
                    if (stored) res.ieint[static_cast<std::size_t>(k)] = eltno;
                }
            }
            after_item();
            continue;
        }
        // Anything but a name or a quoted element ends the parse here, including a closing bracket
        // straight after "(" or a comma.
        return syntax();
    }

    // 4. end of the list
    if (semchk && cvno > 0 && (isrwd || isefu) && which != 'i') {
        std::int32_t expected = 0;
        if (which == 'c') expected = t::csnind(cvno);
        else if (which == 'v') expected = t::vcnind(cvno);
        else if (which == 'I') expected = 1;
        else return internal_stop(routine, std::string("E-Unexpected WHICH=") + which + " here", errmes);
        // A READ, WRITE or DISPLAY may name the item without a list, so narg 0 passes there. With
        // two declared arguments, an equation that gives none is in error, and one argument is in
        // error in either kind.
        if (res.narg != expected && (res.narg != 0 || isefu))
            ctx.semantic_error(kdsdec::rdcpos,
                               " Expected " + std::to_string(expected) + " argument(s), but found " +
                                   std::to_string(res.narg) + ".",
                               errmes);
    }
    if (iscvd && kdsdec::vtok) {
        if (igtype == "cs") t::csnind(t::numcs) = res.narg;
        else t::vcnind(t::numvc) = res.narg;
    }
    if (ckastp) {
        // On a left-hand side, fewer active indices than arguments can't run over the whole item,
        // so the answer is 's' before fullas is looked at.
        if (islhs && insk.tpinsk < res.narg) res.astp = 's';
        else res.astp = kdsdec::vtok && fullas ? 'a' : 's';
    }
    // The test reads one result entry per argument, so it is left out for a list longer than those
    // arrays, which has had its own error.
    if (ckallp && res.narg <= maxarg) {
        // Each active index has to appear in some argument. With c and i quantified and only X(c)
        // on the left, i is reported; an index inside a mapping counts, as ieint holds the
        // innermost one.
        for (std::int32_t q = 1; q <= insk.tpinsk; ++q) {
            bool present = false;
            for (std::int32_t j = 1; j <= res.narg; ++j)
                present = present || (res.isinel[static_cast<std::size_t>(j)] == 'i' &&
                                      res.ieint[static_cast<std::size_t>(j)] == insk.innisk(q));
            if (!present) {
                const std::int32_t in = insk.innisk(q);
                const std::string iname =
                    in >= 1 && in <= names.numin ? std::string(vt::trim_right(names.innam(in))) : std::string();
                ctx.semantic_error(kdsdec::rdcpos, " ALL index '" + iname + "' expected in one argument.", errmes);
            }
        }
    }
}
