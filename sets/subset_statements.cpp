// SUBSET statements at run time: the pass rule, reserving maps, the check by element names, the
// chain and complement kinds, and intertemporal offsets.
#include "sets/subset_statements.hpp"

#include <vector>

#include "files/kxdebg.hpp"
#include "manualrefs/vtmanref.hpp"
#include "memory/kxrun1.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_dup_table.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "sets/set_store.hpp"
#include "sets/subset_relation.hpp"

using namespace kdkxcom1;

namespace {

// Checks SUBSET statements and records where the elements of the small set sit in the big set, as
// a map in the shared store qrinc6::ssmp or, for intertemporal sets, as one offset in ssios.
// kxniss, kxssc and kxiss each take an instruction group, leave at once if it is already marked as
// checked, and otherwise mark it and do the work. Maps lie one after another in the store, and
// nssmp is the last position handed out. A proof through a chain steps through the maps of earlier
// statements, so those statements have to be run first.
constexpr std::int32_t mssdec = 200;  // chain stack of kind 's'
constexpr std::int32_t dssdec_kxssc = 60;

std::string trimmed_name(std::int32_t setno) { return std::string(vt::trim_right(stnam(setno))); }

void write_as_subset_line(std::int32_t a, std::int32_t b) {
    vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "'", trimmed_name(a), "' as a subset of '",
                           trimmed_name(b), "'");
}

bool is_subset_group(std::int32_t igno) { return vt::trim_right(igtp(igno)) == "ss"; }

// Reserves the map of statement ssno now: nssmp positions for its small set, store grown to hold
// at least one more position.
void reserve_map(std::int32_t ssno, std::string& errmes) {
    // A negative size counts as zero, so nssmp never moves back over maps already handed out.
    const std::int32_t n = ssz(ssltsn(ssno)) > 0 ? ssz(ssltsn(ssno)) : 0;
    const std::int64_t old = qrinc6::nssmp;
    // Positions count from 1. With nssmp at 10 and a small set of 3, the map starts at 11 and
    // nssmp becomes 13. An empty set also gets start 11 but leaves nssmp at 10, so the next map
    // starts there too; its positive start still marks it as reserved in the tests for ssmpst <=
    // 0.
    ssmpst(ssno) = old + 1;
    qrinc6::nssmp = old + n;
    kxincpi8(old + (n > 1 ? n : 1), qrinc6::dssmp, "DSSMP", errmes);
}

// The chain of statements that proves small in big, through statements 1..numss.
std::vector<std::int32_t> chain_between(std::int32_t small, std::int32_t big, bool ignorepostsim, std::int32_t numss_use,
                                        std::int32_t stack, std::string_view dname, bool& answer, std::string& errmes) {
    // The search fills st from 1 to level, and the statements come back in that order. Callers
    // apply them first to last, going from the small set up to the big one. Without a proof the
    // result is an empty vector, so callers test answer and not the length.
    vt::array1<std::int32_t> st(stack, 0);
    std::int32_t level = 0;
    answer = false;
    kdsmis(small, big, ignorepostsim, mmnss, numss_use, ssltsn, ssbgsn, answer, level, stack, dname, 0, st, errmes);
    std::vector<std::int32_t> chain;
    if (answer)
        for (std::int32_t l = 1; l <= level; ++l) chain.push_back(st(l));
    return chain;
}

}  // namespace

namespace subset_statements {

// With dopre set, an 'n' statement runs exactly when prelim is set, whichever pass it is; without
// dopre it runs on the first pass only. A 'y' statement waits for postsimpass2, and any other
// character runs on every pass.
bool runs_on_this_pass(char psim) {
    if (psim == 'n') {
        if (kxrun1::fstpas) return !qrinc1::dopre || qrinc1::prelim;
        return qrinc1::dopre && qrinc1::prelim;
    }
    if (psim == 'y') return psimmod1::postsimpass2;
    return true;
}

}  // namespace subset_statements

void kxnssbf(std::int32_t igno, std::int32_t& numssbefore, std::string&) {
    numssbefore = 0;
    // Group igno itself is not counted: if groups 1 and 2 are subsets and 3 is not, igno 4 gives 2
    // and igno 1 gives 0. kxssc uses the count as the highest statement number its chain may use,
    // which relies on statements being numbered in group order.
    for (std::int32_t i = 1; i < igno; ++i)
        if (is_subset_group(i)) ++numssbefore;
}

void kxniss2(std::int32_t ssno, std::string& errmes) {
    vt_callinfo::scope ci("KXNISS2");
    const char psim = sspostsim(ssno);
    // Narrower than runs_on_this_pass: an 'n' statement in a run without preliminary passes is not
    // due here, which is why callers that need a map test ssmpst again afterwards and reserve it
    // themselves.
    const bool due = (qrinc1::prelim && psim == 'n') || (psimmod1::postsimpass2 && psim == 'y');
    // A map that already has a start is left alone. Reserving it twice would move ssmpst to fresh
    // positions and lose the values written at the old ones.
    if (due && ssmpst(ssno) <= 0) reserve_map(ssno, errmes);
}

void kxniss(std::int32_t igno, std::string& errmes) {
    // A statement already checked returns before anything is traced.
    if (mapping_methods::mapping_was_checked(igno)) return;
    vt_callinfo::scope ci("KXNISS");
    if (!is_subset_group(igno)) {
        termination::error_stop("KXNISS", "E-Expect subset", termination::prog_err_id);
        return;
    }
    const std::int32_t ssno = igtbn(igno);
    // This test comes before the statement is marked as checked. In the other order, a statement
    // not due on this pass would be marked and then skipped on the pass where it should run.
    if (!subset_statements::runs_on_this_pass(igpostsim(igno))) return;
    mapping_methods::record_mapping_checked(igno);
    const std::int32_t a = ssltsn(ssno), b = ssbgsn(ssno);
    write_as_subset_line(a, b);
    kxniss2(ssno, errmes);
    char kind = sstp(ssno);
    // Debug switch 243 turns the proof by chain into a check by element names when both sets have
    // stelst 'k'. Only the local kind changes; sstp keeps its 's'.
    if (kind == 's' && stelst(a) == 'k' && stelst(b) == 'k' && kxdebg::debg(243) != 0) kind = 'e';
    if (kind == 's') {
        bool answer = false;
        // Stopping at ssno - 1 keeps the statement from being used as its own proof, since it
        // relates a and b directly.
        const std::vector<std::int32_t> chain = chain_between(a, b, sspostsim(ssno) == 'n', ssno - 1, mssdec,
                                                              "MSSDEC declared in VTBAS1", answer, errmes);
        if (!answer) {
            termination::error_stop("KXNISS", "E-Expect subset in ThisSSTP=\"s\" case", termination::prog_err_id);
            return;
        }
        // One link would mean that an earlier statement already relates these two sets directly,
        // which kind 's' does not expect.
        if (chain.size() == 1) {
            termination::error_stop("KXNISS", "E-Expect LEVEL>1 ThisSSTP=\"s\" case", termination::prog_err_id);
            return;
        }
        // The loop below steps through the map of each link, so all of them must have a start
        // before any position is worked out.
        for (std::int32_t s : chain) {
            if (ssmpst(s) <= 0) {
                termination::error_stop("KXNISS", "E-Unexpected SSMPST when SSTP=\"s\"", termination::prog_err_id);
                return;
            }
        }
        // A map not reserved on this pass (a run without preliminary passes) is reserved now,
        // as for the other kinds, so it never lands before the store's first position.
        if (ssmpst(ssno) <= 0) reserve_map(ssno, errmes);
        const std::int32_t n = ssz(a);
        // Composes the maps of the links. If the first link sends position 2 to 4 and the second
        // sends 4 to 6, element 2 of the small set gets 6, stored at ssmpst(ssno) + 1.
        for (std::int32_t k = 1; k <= n; ++k) {
            std::int32_t p = k;
            for (std::int32_t s : chain) p = subset_maps::step_along(s, p, false, "KXNISS");
            qrinc6::ssmp(ssmpst(ssno) + k - 1) = p;
        }
        return;
    }
    if (kind == 'e' || kind == 'n') {
        if (ssmpst(ssno) <= 0) reserve_map(ssno, errmes);
        // The writers count from the position after skip: a map starting at 11 gives skip 10, and
        // element 1 goes to 11.
        const std::int64_t skip = ssmpst(ssno) - 1;
        if (kind == 'e') {
            kxssel(a, b, skip, errmes);
        } else {
            kxssen(ssenfn(ssno), kxrun1::lfnord, kxrun1::rdfsno, mmnfl, afn, afs, kxrun1::rdun, ssenhd(ssno), ssz(a),
                   ssz(b), skip, errmes);
        }
        return;
    }
    // Kind 'f' is neither checked nor given map values here; at most kxniss2 has reserved its
    // positions.
    if (kind == 'f') return;
    termination::error_stop("KXNISS", std::string("E-Unexpected ThisSSTP: ") + kind, termination::prog_err_id);
}

void kxssel(std::int32_t setno1, std::int32_t setno2, std::int64_t ssmpskippos, std::string& errmes) {
    vt_callinfo::scope ci("KXSSEL");
    const std::int32_t n1 = ssz(setno1) > 0 ? ssz(setno1) : 0;
    const std::int32_t n2 = ssz(setno2) > 0 ? ssz(setno2) : 0;
    // Tested before anything is written, against both the recorded capacity and the real size of
    // the store. With skip 10 and 3 elements, both must reach 13.
    if (qrinc6::dssmp < ssmpskippos + n1 || ssmpskippos < 0 || qrinc6::ssmp.size() < ssmpskippos + n1) {
        termination::error_stop("KXSSEL", "E-DSSMP problem", termination::prog_err_id);
        return;
    }
    const vt::fixed_names_view set1 = set_methods::names_of(setno1, "KXSSEL");
    const vt::fixed_names_view set2 = set_methods::names_of(setno2, "KXSSEL");

    // Cross-check by simple search (debug switch 249).
    const bool simple = kxdebg::debg(249) != 0;
    bool simple_all = true;
    std::int32_t simple_stop = 0;
    // The simple search writes its positions into the map itself and stops at the first name it
    // cannot find. The hash pass then compares with them before writing its own, so entries from
    // simple_stop onwards hold no simple result.
    if (simple) {
        for (std::int32_t i = 1; i <= n1; ++i) {
            bool found = false;
            std::int32_t pos = 0;
            gicfd(set1(i), n2, set2, 1, n2, found, pos, errmes);
            if (!found) {
                simple_all = false;
                simple_stop = i;
                break;
            }
            qrinc6::ssmp(ssmpskippos + i) = pos;
        }
    }

    bool isdup = false;
    std::int32_t d1 = 0, d2 = 0;
    // Has to precede the lookups, which use the hash table of the big set. A duplicate there is
    // refused because a name would then have more than one possible position.
    vtcda("allfirst", n2, set2, 12, true, isdup, d1, d2, errmes);
    if (isdup) {
        vtdup1::dallhst(errmes);
        termination::error_stop("KXSSEL", "E-Found duplicate elements in set " + vt::pad(stnam(setno2), 12),
                                termination::prog_err_id);
        return;
    }
    for (std::int32_t i = 1; i <= n1; ++i) {
        std::int32_t pos = 0, stat = 0, skips = 0;
        vtdup1::vthashpr(set1(i), set2, n2, 12, 12, true, vtdup1::hashtable, vtdup1::lenhashtable, pos, stat, skips,
                         errmes);
        if (stat == 1) {
            // Compares only where the simple search stored a position: if it stopped at element 4,
            // elements 1 to 3 are compared.
            if (simple && (simple_all || i < simple_stop) && qrinc6::ssmp(ssmpskippos + i) != pos) {
                termination::error_stop("KXSSEL", "E-Simple/Hash SSMP problem", termination::prog_err_id);
                return;
            }
            qrinc6::ssmp(ssmpskippos + i) = pos;
            continue;
        }
        if (stat != 0) {
            termination::error_stop("KXSSEL", "E-Unexpected STAT value", termination::prog_err_id);
            return;
        }
        // From here the hash has missed element i. Both searches go through the small set in the
        // same order, so the simple one must have stopped at this same element; finding everything
        // or stopping elsewhere means the two methods disagree.
        if (simple && simple_all) {
            termination::error_stop("KXSSEL", "E-Simple thinks is subset, hash does not", termination::prog_err_id);
            return;
        }
        if (simple && simple_stop != i) {
            termination::error_stop("KXSSEL", "E-BadElno1/ELNO1 problem", termination::prog_err_id);
            return;
        }
        vtdup1::dallhst(errmes);
        const std::string a = trimmed_name(setno1), b = trimmed_name(setno2);
        const std::string el(vt::trim_right(set1(i)));
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "\\\\n Must stop because set '", a,
                               "' is not");
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "  a subset of the set '", b,
                               "'. This is because");
        vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "   element '", el, "' of set '", a,
                               "' is not");
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "    an element of set '", b, "'.");
        // Adds a hint for the user and does not alter the outcome: the stop below follows either
        // way.
        if (n1 == 1 && a.size() > 2 && vt::equal_nocase(std::string_view(a).substr(0, 2), "S@")) {
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, " Please note that the set '", a,
                                   "' is probably a set\\\\n  introduced by KELDO to handle the quoted element\\\\n  ",
                                   "\"" + el + "\"", " in a statement in your KELDO Input file.");
            vtmanref::manreftt("vtd2.4.2.4", "[See section 4.2.4 of VTD-2.]", errmes);
        }
        termination::error_stop("KXSSEL", "E-Subset declaration not satisfied", termination::user_err_id);
        return;
    }
    vtdup1::dallhst(errmes);
    // Reached only when the hash found every name, so a miss by the simple search is again a
    // disagreement between methods and not a fault in the user's sets.
    if (simple && !simple_all) {
        vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0, "\\\\n %% Simple thinks that \"",
                               std::string(vt::trim_right(set1(simple_stop))), "\" (element number ",
                               m_str::str_from_int(simple_stop), " of set \"", trimmed_name(setno1), "\")");
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "   is not in the big set \"",
                               trimmed_name(setno2), "\".");
        termination::error_stop("KXSSEL", "E-Hash thinks is subset, simple does not", termination::prog_err_id);
    }
}

void kxssc(std::int32_t igno, std::string& errmes) {
    // A statement already checked returns before anything is traced.
    if (mapping_methods::mapping_was_checked(igno)) return;
    vt_callinfo::scope ci("KXSSC");
    mapping_methods::record_mapping_checked(igno);
    if (!is_subset_group(igno)) {
        termination::error_stop("KXSSC", "E-Unexpected IGTP: " + vt::pad(igtp(igno), 2), termination::prog_err_id);
        return;
    }
    const std::int32_t ssno = igtbn(igno);
    const std::int32_t a = ssltsn(ssno), b = ssbgsn(ssno), c = stiein(a);
    // The small set must itself be recorded as big set b less set c; otherwise the complement
    // worked out below would belong to a different definition.
    if (stisin(a) != b || stiscn(a) != -100 || stiecn(a) != -100) {
        termination::error_stop("KXSSC", "E-STISIN/CN/EN problem", termination::prog_err_id);
        return;
    }
    write_as_subset_line(a, b);
    std::int32_t before = 0;
    kxnssbf(igno, before, errmes);
    bool answer = false;
    // Proves that the subtracted set c lies in b, using statements before this group. Unlike in
    // kxniss, a chain of one link is accepted.
    const std::vector<std::int32_t> chain = chain_between(c, b, igpostsim(igno) == 'n', before, dssdec_kxssc,
                                                          "DSSDEC declared locally in KXSSC", answer, errmes);
    if (!answer) {
        termination::error_stop("KXSSC", "E-Not subset", termination::prog_err_id);
        return;
    }
    kxniss2(ssno, errmes);
    // This statement has no pass rule: a map not reserved on this pass is reserved now.
    if (ssmpst(ssno) <= 0) reserve_map(ssno, errmes);
    const std::int32_t nb = ssz(b) > 0 ? ssz(b) : 0;
    // One extra entry lets the positions 1 to nb serve directly as indices; entry 0 is not used.
    std::vector<char> in_c(static_cast<std::size_t>(nb) + 1, 0);
    const bool intertemporal = sttp(c) != 'n';
    for (std::int32_t j = 1; j <= ssz(c); ++j) {
        std::int32_t p = j;
        for (std::int32_t s : chain) p = subset_maps::step_along(s, p, intertemporal, "KXSSC");
        if (p >= 1 && p <= nb) in_c[static_cast<std::size_t>(p)] = 1;
    }
    const std::int32_t na = ssz(a) > 0 ? ssz(a) : 0;
    std::int32_t nfound = 0;
    // Unmarked positions of b are taken in rising order, so the small set must list its elements
    // in the order of b. With 5 elements in b and c at 2 and 4, the map is 1, 3, 5.
    for (std::int32_t i = 1; i <= nb; ++i) {
        if (in_c[static_cast<std::size_t>(i)]) continue;
        // Never past the small set's own map.
        if (nfound >= na) {
            // One more than the map can hold, so the size test after the loop fails. With na 2 in
            // the example above, position 5 is not written and nfound becomes 3.
            nfound = na + 1;
            break;
        }
        qrinc6::ssmp(ssmpst(ssno) + nfound) = i;
        ++nfound;
    }
    if (nfound != ssz(a)) termination::error_stop("KXSSC", "ssz(litstn) /= nfound", termination::user_err_id);
}

void kxiss(std::int32_t igno, std::string& errmes) {
    // A statement already checked returns before anything is traced.
    if (mapping_methods::mapping_was_checked(igno)) return;
    vt_callinfo::scope ci("KXISS");
    if (!is_subset_group(igno)) {
        termination::error_stop("KXISS", "E-Expect subset", termination::prog_err_id);
        return;
    }
    const std::int32_t ssno = igtbn(igno);
    if (!subset_statements::runs_on_this_pass(igpostsim(igno))) return;
    mapping_methods::record_mapping_checked(igno);
    const std::int32_t a = ssltsn(ssno), b = ssbgsn(ssno);
    const std::string an = trimmed_name(a), bn = trimmed_name(b);
    write_as_subset_line(a, b);
    const char code = stelstorig(a);
    if (code == 'i') {
        // Widened to 64 bits before subtracting, so that starts far apart cannot overflow. A small
        // set starting at 2005 in a big set starting at 2000 has offset 5.
        ssios(ssno) = std::int64_t{stist(a)} - stist(b);
        if (ssios(ssno) < 0) {
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "\\\\n The first element of '", an,
                                   "' is not in '", bn, "'.");
            termination::error_stop("KXISS", "E-Not a subset", termination::user_err_id);
            return;
        }
        // With offset 5 and 3 elements the small set fills positions 6 to 8, so the big set needs
        // at least 8.
        if (ssz(b) < ssios(ssno) + ssz(a)) {
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "\\\\n The last element of '", an,
                                   "' is not in '", bn, "'.");
            termination::error_stop("KXISS", "E-Not a subset", termination::user_err_id);
        }
        return;
    }
    if (code != 'f' && code != '=') {
        termination::error_stop("KXISS", std::string("E-Unexpected ELST:") + code, termination::prog_err_id);
        return;
    }
    // An empty small set is a subset of any set, at offset 0.
    if (ssz(a) <= 0) {
        ssios(ssno) = 0;
        return;
    }
    const vt::fixed_names_view small = set_methods::names_of(a, "KXISS");
    const vt::fixed_names_view big = set_methods::names_of(b, "KXISS");
    const std::int32_t nb = ssz(b) > 0 ? ssz(b) : 0;
    bool found = false;
    std::int32_t q = 0;
    gicfd(small(1), nb, big, 1, nb, found, q, errmes);
    if (!found) {
        termination::error_stop("KXISS", "E-Element not found", termination::prog_err_id);
        return;
    }
    // Element k of the small set is at offset + k in the big set: a first element found at 4 gives
    // offset 3.
    ssios(ssno) = q - 1;
    std::int32_t previous = q;
    for (std::int32_t k = 2; k <= ssz(a); ++k) {
        gicfd(small(k), nb, big, 1, nb, found, q, errmes);
        if (!found) {
            termination::error_stop("KXISS", "E-Expected element not found", termination::prog_err_id);
            return;
        }
        // A single offset can describe the subset only if its elements are consecutive in the big
        // set. After 4 the next must be at 5; 6 is a gap, 3 breaks the order, and a repeated name
        // gives 4 again.
        if (q != previous + 1) {
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "\\\\n Intertemporal set ", an,
                                   " is not a subset of intertemporal set ", bn, ".");
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, " The elements of ", an,
                                   " have gaps or do not respect the order of ", bn, ".");
            vtmanref::manreftt("vtd2.7.2.1", "[See section 7.2.1 of VTD-2.]", errmes);
            termination::error_stop("KXISS", "E-Not an intertemporal subset", termination::user_err_id);
            return;
        }
        previous = q;
    }
}
