// The SUBSET statement parser: the small and the big set, checked against what the set table
// already tells about them, entered as the next row of the subset table.
#include <algorithm>

#include "extrastatements/kdsdec.hpp"
#include "extrastatements/set_parser.hpp"
#include "extrastatements/statement_parts.hpp"
#include "extrastatements/statement_reader.hpp"
#include "manualrefs/vtmanref.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_dup_table.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "sets/subset_relation.hpp"
#include "tokens/token_records.hpp"

namespace t = kdkxcom1;

namespace {

// Parses one SUBSET statement and enters the relation in the subset table. kdsss runs a state
// machine over the tokens and writes both set numbers to the row after the last one in use; that
// row counts only once numss is raised at the closing ';', and only if kdsdec::vtok still holds.
// Each set is looked up as its name is read, and table_checks then compares the two, through their
// elements when both lists are fixed or through stem and end points when both are intertemporal.
// Syntax errors end the parse at once, while after a semantic error it goes on to the end of the
// statement.
constexpr std::string_view intssmessline =
    " When using intertemporal sets in a subset statement both sets must be declared as intertemporal sets and both "
    "sets must have fixed elements, or, both sets must have intertemporal elements.";

std::string nm(std::int32_t s) { return std::string(vt::trim_right(t::stnam(s))); }

// Callers return straight after this, so nothing below the failure runs even if error_stop comes
// back.
void stop(std::string_view text, std::int32_t cls, std::string& errmes) {
    errmes = std::string(text);
    termination::error_stop("KDSSS", errmes, cls);
}

// Every element of s must be an element of b (hashed once); an intertemporal s must take
// consecutive elements of b in order.
void fixed_element_check(std::int32_t s, std::int32_t b, std::int32_t sttok, const statement_context& ctx,
                         std::string& errmes) {
    // Elements sit in consecutive records from stadd on: with stadd 10 and size 3 they are records
    // 10, 11 and 12. Since names(k) holds element k, a position found in names is also the
    // element's position in the big set.
    const std::int32_t nb = t::stszub(b), ns = t::stszub(s);
    vt::array1<std::string> names;
    try {
        names.assign(std::max(1, nb), std::string());
    } catch (const std::bad_alloc&) {
        termination::error_stop("KDSSS", errmes, termination::alloc_err_id, 5014);
        return;
    }
    std::string rec(element_name_width, ' ');
    for (std::int32_t k = 1; k <= nb; ++k) {
        kdgtrc(kdunits::eltun, t::stadd(b) + k - 1, rec, errmes);
        names(k) = rec;
    }
    // The duplicate check must come before the lookups, which use the hash table in vtdup1. From
    // here on each way out calls dallhst, and a new return has to do the same.
    bool isdup = false;
    std::int32_t d1 = 0, d2 = 0;
    vtcda("allfirst", nb, names, static_cast<std::int32_t>(element_name_width), true, isdup, d1, d2, errmes);
    if (isdup) {
        vtdup1::dallhst(errmes);
        return stop("E-Big set has duplicate elements", termination::prog_err_id, errmes);
    }
    std::int32_t last = 0;
    for (std::int32_t k = 1; k <= ns; ++k) {
        kdgtrc(kdunits::eltun, t::stadd(s) + k - 1, rec, errmes);
        std::int32_t pos = 0, stat = 0, skips = 0;
        vtdup1::vthashpr(rec, names, nb, static_cast<std::int32_t>(element_name_width),
                         static_cast<std::int32_t>(element_name_width), true, vtdup1::hashtable, vtdup1::lenhashtable,
                         pos, stat, skips, errmes);
        // pos counts within the big set. If that has t0, t1, t2, t3 and the small set has t1, t3,
        // the positions are 2 and 4; 4 is not 2 + 1, so a gap is reported. Elements in the wrong
        // order fail the same test.
        if (stat == 1) {
            if (t::sttp(s) == 'i' && k > 1 && pos != last + 1)
                ctx.semantic_error(sttok, " This intertemporal set \"" + nm(s) + "\" has a gap in its elements.",
                                   errmes);
            last = pos;
        } else if (stat == 0) {
            // The loop goes on after a missing element, so each one is reported. last keeps the
            // position of the latest element that was found.
            ctx.semantic_error(sttok,
                               " Element \"" + std::string(vt::trim_right(rec)) + "\" of the first set \"" + nm(s) +
                                   "\" is not in this set \"" + nm(b) + "\".",
                               errmes);
        } else {
            vtdup1::dallhst(errmes);
            return stop("E-Unexpected STAT value", termination::prog_err_id, errmes);
        }
    }
    vtdup1::dallhst(errmes);
}

void intertemporal_check(std::int32_t s, std::int32_t b, std::int32_t sttok, const statement_context& ctx,
                         std::string& errmes) {
    bool same = false;
    // Both stems are padded to 6 so that a difference in trailing blanks does not count.
    iccheq(vt::pad(t::stistm(s), 6), vt::pad(t::stistm(b), 6), same, errmes);
    if (!same) ctx.semantic_error(sttok, " The sets have different intertemporal elements stems.", errmes);
    // The offsets can be compared only when both sets have the same nonnegative stiscn; otherwise
    // nothing is reported here. With stiscn equal, offsets 0 for the small set and 1 for the big
    // one mean that the small set starts too early. The last elements are compared in the same
    // way, with the test turned round.
    if (t::stiscn(s) == t::stiscn(b) && t::stiscn(s) >= 0 && t::stisin(s) < t::stisin(b)) {
        ctx.semantic_error(sttok, errmes);
        term_line(" The first element of '" + nm(s) + "' is not in '" + nm(b) + "'.");
    }
    if (t::stiecn(s) == t::stiecn(b) && t::stiecn(s) >= 0 && t::stiein(s) > t::stiein(b)) {
        ctx.semantic_error(sttok, errmes);
        term_line(" The last element of '" + nm(s) + "' is not in '" + nm(b) + "'.");
    }
}

// a tells which set has the intertemporal elements: true for s, false for b.
void kinds_error(bool a, std::int32_t s, std::int32_t b, std::int32_t sttok, const statement_context& ctx,
                 std::string& errmes) {
    ctx.semantic_error(sttok,
                       a ? " Set " + nm(s) + " has intertemporal elements and set " + nm(b) +
                               " does not have intertemporal elements. This is not allowed in a subset statement."
                         : " Set " + nm(s) + " does not have intertemporal elements and set " + nm(b) +
                               " has intertemporal elements. This is not allowed in a subset statement.",
                       errmes);
    term_line(vt::trim_right(intssmessline));
    vtmanref::manreftt("vtd2.7.2.1", "[See section 7.2.1 of VTD-2.]", errmes);
}

// What the set table tells about s IS SUBSET OF b.
void table_checks(char stp, std::int32_t s, std::int32_t b, std::int32_t sttok, const statement_context& ctx,
                  std::string& errmes) {
    // Only the pairing of 'n' with 'i' is reported; other values of sttp pass.
    if ((t::sttp(s) == 'n' && t::sttp(b) == 'i') || (t::sttp(s) == 'i' && t::sttp(b) == 'n'))
        ctx.semantic_error(sttok,
                           " Sets '" + nm(s) + "' and '" + nm(b) +
                               "' are of different types; one is\\\\n intertemporal, the other is not.",
                           errmes);
    const char es = t::stelst(s), eb = t::stelst(b);
    // BY_NUMBERS needs at least one set with unspecified elements ('u'). If that is the small set,
    // nothing more can be compared; if it is only the big set, the small one must not have
    // intertemporal elements. When neither is 'u' the error is reported and the element checks
    // below still run.
    if (stp == 'n') {
        if (es == 'u') return;
        if (eb == 'u') {
            if (es == 'i') kinds_error(true, s, b, sttok, ctx, errmes);
            return;
        }
        ctx.semantic_error(sttok, " Cannot be 'BY_NUMBERS' as both sets have elements specified.", errmes);
    }
    if (es == 'f' && eb == 'f') {
        fixed_element_check(s, b, sttok, ctx, errmes);
    } else if (es == 'i') {
        if (eb == 'i') intertemporal_check(s, b, sttok, ctx, errmes);
        else kinds_error(true, s, b, sttok, ctx, errmes);
    } else if (eb == 'i') {
        // Reached only when the small set does not have intertemporal elements, so this is the
        // mirror image of the case above.
        kinds_error(false, s, b, sttok, ctx, errmes);
    }
}

}  // namespace

void kdsss(bool& eof, std::int32_t& tbn, char& stp, std::int32_t& enfn, std::string& enhd, std::int32_t,
           vt::array1<std::string>&, const statement_context& ctx, std::string& errmes) {
    vt_callinfo::scope ci("KDSSS");
    eof = false;
    // BY_ELEMENTS is the default and stands unless the qualifier changes it.
    stp = 'e';
    enfn = 0;
    enhd = std::string(header_width, ' ');
    // An abandoned statement leaves numss alone, so its half-filled row is simply used again by
    // the next one.
    const std::int32_t row = t::numss + 1;
    t::ssltsn(row) = 0;
    t::ssbgsn(row) = 0;
    tbn = 0;
    // The path is 1 (small set), 2 to 4 (IS SUBSET OF), 5 (big set) and 6 (';'). A qualifier goes
    // from 1 through 21 and 22 and back to 1. BY_NUMBERS puts 11 to 13 (READ ELEMENT NUMBERS) and
    // 14 (the location part) between 5 and 6.
    int state = 1;
    bool qlrec = false;
    char loctp = 'r';
    std::int32_t subst = 0;
    std::string lname;

    char type = ' ';
    std::int32_t sttok = 0, ltoken = 1;
    std::string token;
    auto state_line = [&]() {
        switch (state) {
            case 1: info_line(" Expecting name of the small set."); break;
            case 5: info_line(" Expecting name of the big set."); break;
            case 6: info_line(" Expecting ';'."); break;
            case 21: info_line(" Expecting a SUBSET qualifier (BY_ELEMENTS or BY_NUMBERS)."); break;
            case 22: info_line(" Expecting ')'."); break;
            default: break;  // the keyword states: the report says enough
        }
    };
    auto word = [&](std::string_view w) {
        bool same = false;
        iccheq(token, w, same, errmes);
        return same;
    };
    // One of the two sets: found, with the checks its kind allows.
    auto one_set = [&](std::int32_t& column) {
        std::int32_t s = 0;
        kdsmst(token, sttok, false, nullptr, s, ctx, errmes);
        // After a failed lookup the column stays 0 and the parse goes on, so the rest of the
        // statement still gets its syntax check.
        if (s <= 0) return;
        column = s;
        // stp is already final here, because the qualifier can only stand before the small set's
        // name.
        if (stp == 'e' && t::stelst(s) == 'u')
            ctx.semantic_error(sttok, " Cannot be a subset (BY_ELEMENTS) as no elements of it have been specified.",
                               errmes);
        else if (stp == 'n' && t::sttp(s) == 'i')
            ctx.semantic_error(sttok, " Intertemporal sets are not allowed in SUBSET (BY_NUMBERS).", errmes);
    };

    // False when kdsloc hands a token back; the loop then skips reading and gives the same token
    // to the next state.
    bool tkproc = true;
    for (;;) {
        if (tkproc) {
            ctx.next_token(true, type, sttok, token, ltoken, errmes);
            // Running out of input before the ';' is a syntax error whatever the state. For kind
            // 'e' the reader has already reported, and only the expectation is added.
            if (type == 'f') {
                eof = true;
                ctx.syntax_error(sttok, errmes);
                return state_line();
            }
            if (type == 'e') return state_line();
        }
        tkproc = true;
        bool ok = true;
        switch (state) {
            case 1:
                // qlrec lets one qualifier through; a second "(" is a syntax error.
                if (type == 'o' && token == "(" && !qlrec) state = 21;
                else if (type == 'n') {
                    one_set(t::ssltsn(row));
                    state = 2;
                } else ok = false;
                break;
            case 21:
                if (type == 'n' && word("BY_ELEMENTS")) stp = 'e';
                else if (type == 'n' && word("BY_NUMBERS")) stp = 'n';
                else ok = false;
                if (ok) state = 22;
                break;
            case 22:
                ok = type == 'o' && token == ")";
                if (ok) {
                    qlrec = true;
                    state = 1;
                }
                break;
            case 2:
            case 3:
            case 4:
            case 11:
            case 12:
            case 13: {
                static constexpr std::pair<int, std::string_view> keywords[] = {
                    {2, "IS"}, {3, "SUBSET"}, {4, "OF"}, {11, "READ"}, {12, "ELEMENT"}, {13, "NUMBERS"}};
                std::string_view kw;
                for (const auto& k : keywords)
                    if (k.first == state) kw = k.second;
                bool syer = false;
                kdsxw(token, type, kdsdec::rdlno, sttok, kw, kdunits::infun, syer, ctx.mmcm, ctx.cmst, ctx.cmen,
                      ctx.cmdnum, ctx.mmcmch, ctx.cmch, ctx.extras, errmes);
                // kdsxw has already named the missing keyword, so the general report at the end of
                // the loop is bypassed.
                if (syer) return;
                // kdsloc must find subst at 1 when it gets its first token, which is the one after
                // NUMBERS.
                if (state == 13) subst = 1;
                state = state == 4 ? 5 : state + 1;
                break;
            }
            case 5:
                if (type != 'n') {
                    ok = false;
                    break;
                }
                one_set(t::ssbgsn(row));
                // table_checks reads the set table at both stored rows, and a failed lookup leaves
                // 0 there. Its errors point at the big set's name, the current token.
                if (kdsdec::vtok) table_checks(stp, t::ssltsn(row), t::ssbgsn(row), sttok, ctx, errmes);
                state = stp == 'e' ? 6 : 11;
                break;
            case 14: {
                bool done = false, syer = false, used = true;
                // Takes one token per call and keeps its place in subst between calls. The file
                // number and header go straight to the caller's enfn and enhd.
                kdsloc(loctp, subst, token, type, sttok, true, enfn, enhd, lname, done, syer, used, ctx, errmes);
                if (syer) return;
                if (done) state = 6;
                tkproc = used;
                break;
            }
            case 6:
                if (type != 'o' || token != ";") {
                    ok = false;
                    break;
                }
                if (kdsdec::vtok) {
                    const std::int32_t s = t::ssltsn(row), b = t::ssbgsn(row);
                    bool answer = false;
                    std::int32_t level = 0;
                    vt::array1<std::int32_t> ssdecn(subset_search_depth);
                    // The search covers the rows up to numss, and the new row is not yet among
                    // them, so a yes means that earlier declarations already imply this one: with
                    // A in B and B in C declared, A in C is such a case. It is only mentioned, and
                    // the row is still entered.
                    kdsmis(s, b, kdsdec::currentpostsim == 'n', t::mmnss, t::numss, t::ssltsn, t::ssbgsn, answer,
                           level, subset_search_depth, "MSSDEC declared locally in KDSSS", 0, ssdecn, errmes);
                    if (answer)
                        info_line("Declaration of '" + nm(s) + "' as a SUBSET of '" + nm(b) +
                                  "'.\\\\n%% Information only. \\\\n    This subset relation is a consequence of earlier "
                                  "subset declarations.");
                    if (kdsdec::vtok) {
                        // Raising numss is what makes the row part of the table. tbn stays 0 on
                        // every other way out, which tells the caller that nothing was entered.
                        ++t::numss;
                        tbn = t::numss;
                    }
                }
                return;
            default:
                return stop("E-Unexpected state", termination::prog_err_id, errmes);
        }
        // A case that refuses its token leaves state unchanged, so state_line names what was
        // expected at this point.
        if (!ok) {
            ctx.syntax_error(sttok, errmes);
            return state_line();
        }
    }
}
