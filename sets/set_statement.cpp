// The SET statement at run time: kind, pass rule, size, place in the element store, element
// names, size report and the layout check of the whole store.
#include <algorithm>
#include <cstring>
#include <vector>

#include "cmdfile/file_switch.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/typed_get_put.hpp"
#include "manualrefs/vtmanref.hpp"
#include "memory/kxrun1.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/pointer_holders.hpp"
#include "modeltables/program_callbacks.hpp"
#include "modeltables/set_expressions.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_labels.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vt_words.hpp"
#include "sets/set_names.hpp"
#include "sets/set_statements.hpp"
#include "sets/set_store.hpp"

using namespace kdkxcom1;

namespace {

constexpr const char* routine = "KXST";

// Stops the run as a program error. It returns void, so a void step can leave with "return
// internal(...)"; functions that return a value follow it with a plain return.
void internal(std::string_view text) { termination::error_stop(routine, text, termination::prog_err_id); }

std::string trimmed(std::string_view s) { return std::string(vt::trim_right(s)); }

// The first value of integer coefficient csno.
std::int32_t first_integer_value(std::int32_t csno, std::string& errmes) {
    tpcsvcrpointers r;
    tpcsvcdpointers d;
    tpcsvcipointers i;
    tpcscpointers c;
    kxctp(csno, r, d, i, c, errmes);
    // kxctp fills four pointer holders, one per value type; only the integer one is used. A null
    // pointer or a zero count is refused before the first value is read.
    const auto& v = i.pivalues(1);
    if (v.first == nullptr || v.count() < 1) {
        internal("E-Coefficient has no integer values");
        return 0;
    }
    return *v.first;
}

// A size that is negative or beyond the 4-byte range is refused whatever the settings.
std::int32_t checked_size(std::int32_t setno, std::int64_t size) {
    // The size arrives in 8 bytes so that products, sums and differences can be tested before they
    // are narrowed. Factors of 100000 and 50000 give 5000000000, which is refused here; in 4 bytes
    // it would already have wrapped. Callers pass -1 to force the refusal.
    if (size >= 0 && size <= INT32_MAX) return static_cast<std::int32_t>(size);
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "\\\\n Error in specifying size of set '",
                           trimmed(stnam(setno)), "'.");
    if (size < 0)
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(" Specified set size is negative."));
    else
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, " Specified size ",
                               m_str::str_from_int8(size), " exceeds the largest set size 2147483647.");
    termination::error_stop(routine, "E-Unexpected set size", termination::user_err_id);
    return 0;
}

// Tests the original element code of a set, and so decides whether step 8 gives the set a place.
// The codes are case-sensitive: 'F' is in the list, while 'f' and 'u' are not.
bool places_names(char code) { return std::string_view("=EFRipr").find(code) != std::string_view::npos; }

// Step 8: the set's place at the end of the used part, or before the first placed set after it,
// moving every placed set from that one on up by the set's size.
void place_set(std::int32_t setno, std::string& errmes) {
    // The size must already be final, so this runs after steps 5 to 7. In the second
    // post-simulation pass it runs only for a set whose size on entry to kxst was -1; a second
    // call for a placed set would open the gap twice.
    const std::int32_t nmove = ssz(setno);
    if (nmove < 0) return internal("E-SSZ(SETNO) problem");
    stadd(setno) = qrinc1::tpstel + 1;
    // The sum is formed in 8 bytes, since two valid 4-byte counts can together exceed the range of
    // tpstel.
    const std::int64_t used = std::int64_t{qrinc1::tpstel} + nmove;
    if (used > INT32_MAX) {
        termination::error_stop(routine, errmes, termination::alloc_err_id, vt_tables::status_no_memory);
        return;
    }
    qrinc1::tpstel = static_cast<std::int32_t>(used);
    // The store must have room for the new total before names are shifted up into it.
    kxincp(qrinc1::tpstel, qrinc3::mmel, "MMEL", errmes);
    std::int32_t j = 0;
    for (std::int32_t k = setno + 1; k <= numst && j == 0; ++k)
        if (stadd(k) > 0) j = k;
    // An empty set shares its place with the next placed set and nothing moves. With no placed set
    // after it, the place at the end, given above, stands.
    if (j == 0 || nmove == 0) {
        if (j != 0) stadd(setno) = stadd(j);
        return;
    }
    // The set takes over the old place of set j. With set 1 at 1 (size 4), set 3 at 5 (size 2) and
    // a new set 2 of size 3, tpstel goes from 6 to 9, set 2 gets place 5 and set 3 moves to 8.
    stadd(setno) = stadd(j);
    // Runs from the highest set down, so that each block moves into room that is new or already
    // vacated. Going up, the first block moved would overwrite the names of the next.
    for (std::int32_t k = numst; k >= j; --k) {
        if (stadd(k) <= 0) continue;
        // The number of names moved is the bound stszub, which step 14 makes equal to the size
        // once a set's statement has run.
        const std::int64_t from = stadd(k), n = stszub(k) > 0 ? stszub(k) : 0;
        if (from + n - 1 + nmove > qrinc3::stel.size()) return internal("E-ELAD,SSZ,STELST not consistent");
        // Short and long names share the same positions, so both arrays shift together. Their
        // widths may differ, hence the offsets are worked out per array.
        for (qrinc3::fixed_names* names : {&qrinc3::stel, &qrinc3::longstel}) {
            const std::int64_t w = names->width();
            // Source and target overlap when the block is longer than the shift, for example 10
            // names moved up by 3, so this must be memmove and not memcpy.
            std::memmove(names->data() + (from - 1 + nmove) * w, names->data() + (from - 1) * w,
                         static_cast<std::size_t>(n * w));
        }
        stadd(k) += nmove;
    }
}

// Step 13: the known sets lie in set-number order, each right after the one before.
void check_layout() {
    // skip is the last position taken by the sets passed so far. Sizes 4, 0 and 2 must give places
    // 1, 5 and 5 and a tpstel of 6; an empty set still needs the place it shares with its
    // successor.
    std::int64_t skip = 0;
    for (std::int32_t s = 1; s <= numst; ++s) {
        if (stelst(s) != 'k') continue;
        // A known set with neither size nor place has not been set up yet and takes no room.
        if (ssz(s) < 0 && stadd(s) <= 0) continue;
        if (stadd(s) != skip + 1) {
            vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0, "\\\\n %% For set number ",
                                   m_str::str_from_int(s), ", ELAD is ", m_str::str_from_int(stadd(s)),
                                   " but it should be ", m_str::str_from_re(static_cast<float>(skip + 1)),
                                   ".");
            return internal("E-ELAD,SSZ,STELST not consistent");
        }
        // A set that has a place but no size yet counts with its upper bound.
        skip += ssz(s) >= 0 ? ssz(s) : stszub(s);
    }
    if (qrinc1::tpstel != skip) {
        vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0,
                               "KXST, end. TPSTEL=", m_str::str_from_int(qrinc1::tpstel),
                               ", SKIP=", m_str::str_from_int8(skip));
        internal("E-Expect TPSTEL=SKIP");
    }
}

// Step 5.6: the condition's flags in the map of SUBSET statement ssno over n elements of the big
// set become the positions of the selected elements; the rest of the map is cleared.
std::int32_t compact_condition_map(std::int32_t setno, std::int32_t ssno, std::int32_t n) {
    if (n <= 0) return 0;
    // A statement number out of range gives start 0, which the test below refuses together with a
    // map that runs past the used or allocated part.
    const std::int64_t s = ssno >= 1 && ssno <= numss ? ssmpst(ssno) : 0;
    // The whole map must lie inside the store: nothing is read or cleared beyond it.
    if (s < 1 || s + n - 1 > qrinc6::dssmp || s + n - 1 > qrinc6::ssmp.size()) {
        internal("E-Condition map outside the subset-map store");
        return 0;
    }
    // Compacts in place: k is at most i - 1 when entry i is read, so a write never lands on a flag
    // still to be read. Flags 0 1 1 0 1 become 2 3 5 0 0 and the result is 3.
    std::int32_t k = 0;
    for (std::int32_t i = 1; i <= n; ++i)
        if (qrinc6::ssmp(s + i - 1) == 1) qrinc6::ssmp(s + k++) = i;
    // Without this, old flags of 1 behind the last position would read as further positions of
    // element 1.
    for (std::int64_t p = s + k; p <= s + n - 1; ++p) qrinc6::ssmp(p) = 0;
    (void)setno;
    return k;
}

}  // namespace

// The numbered steps depend on their order: the size must be known before the place, the place
// before the names, and the result of an expression stays on the element stack from step 7 until
// name_step uses it in step 9. The old bound in stszub is needed up to step 10 and is replaced
// only at the very end.
void kxst(std::string_view caller, std::int32_t igno, bool sertab, std::string& errmes) {
    vt_callinfo::scope ci(routine);
    // 1. The statement.
    if (vt::trim_right(igtp(igno)) != "st") return internal("E-Expect set here");
    const std::int32_t setno = igtbn(igno);
    if (setno < 1 || setno > numst) return internal("E-Unexpected set number of SET statement");
    const char psim = igpostsim(igno);

    // 2. Its kind.
    char stcui = ' ';
    bool setcnd = false;
    // The kind counts only when both fields hold the same code; otherwise 0 is looked up. Step 5
    // reads the same two fields as coefficient numbers for the ends of an intertemporal set.
    const std::int32_t code = stiscn(setno) == stiecn(setno) ? stiscn(setno) : 0;
    switch (code) {
        case kxbas1::setequalityint: stcui = '='; break;
        case kxbas1::setproductint: stcui = 'p'; break;
        case kxbas1::setconditionint: setcnd = true; break;
        case kxbas1::setrankedint: stcui = 'r'; break;
        case kxbas1::setexpressionint: stcui = 'e'; break;
        case kxbas1::setcomplementint:
            // A complement of this kind has unknown elements, so it goes on as an expression and
            // step 7 finds only its size.
            if (stelst(setno) != 'u' || sttp(setno) != 'n') return internal("E-Expected simple KU set complement");
            stcui = 'e';
            break;
        default: break;
    }
    if ((setcnd || (stcui != ' ' && stcui != '=')) && sttp(setno) != 'n')
        return internal("E-Unexpected ISCOMP/SETCND,TYPE");

    // 3. Whether it takes effect on this pass: nothing at all is written otherwise.
    if (psim == 'n' && !kxrun1::fstpas && !qrinc1::prelim) return;
    // An ordinary set is handled on the first or the preliminary pass, a post-simulation set on
    // the second post-simulation pass. The next test keeps the first pass from repeating what a
    // preliminary pass has done.
    if (psim == 'y' && !psimmod1::postsimpass2) return;
    if (kxrun1::fstpas && qrinc1::didpre) return;

    // 4.
    const std::int32_t origsetsize = ssz(setno);
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "Set '", trimmed(stnam(setno)), "'");

    // 5. Size by kind.
    const char tp = sttp(setno), szst = stszst(setno), orig = stelstorig(setno);
    std::int32_t start = 0;
    if (stcui == 'r') {
        // Ranking only reorders the names, so the size is that of the set being ranked.
        ssz(setno) = ssz(stisin(setno));
    } else if (stcui == 'p') {
        // A negative factor is caught before multiplying, because two unset sizes of -1 would
        // otherwise give a plausible size of 1.
        const std::int64_t n1 = ssz(stisin(setno)), n2 = ssz(stiein(setno));
        ssz(setno) = checked_size(setno, n1 < 0 || n2 < 0 ? -1 : n1 * n2);
    } else if (setcnd) {
        // For a condition, stisin is the big set and stiein the number of the SUBSET statement
        // whose map holds the flags.
        const std::int32_t big = stisin(setno);
        ssz(setno) = compact_condition_map(setno, stiein(setno), ssz(big));
        // nssmp advances by the real count only when runtss is on in one of these two passes,
        // otherwise by the bound. With 3 of at most 10 elements selected it moves by 3 or by 10.
        qrinc6::nssmp += ((qrinc1::prelim || psimmod1::postsimpass2) && qrinc1::runtss) ? ssz(setno) : stszub(setno);
    } else if (stcui == ' ' || stcui == 'e') {
        // Size code 'f' takes the declared bound and 'c' the value of a coefficient. Code 'e' sets
        // nothing here: for names on a file, step 6 takes the count at the header, and for an
        // expression step 7 supplies the size.
        if (tp == 'n' && szst == 'f') {
            ssz(setno) = stszub(setno);
        } else if (tp == 'n' && szst == 'c') {
            if (stszcn(setno) <= 0) return internal("E-Unexpected SZCN");
            ssz(setno) = checked_size(setno, first_integer_value(stszcn(setno), errmes));
        } else if (tp == 'n' && szst == 'e') {
        } else if (tp == 'i' && orig == 'f') {
            ssz(setno) = stszub(setno);
        } else if (tp == 'i' && orig == 'i') {
            // Each end is a constant plus, when a coefficient is given, its first value. Constants
            // 1 and 0 with an end coefficient of 10 run from 1 to 10, so the size is 10.
            std::int64_t s = stisin(setno), e = stiein(setno);
            if (stiscn(setno) > 0) s += first_integer_value(stiscn(setno), errmes);
            if (stiecn(setno) > 0) e += first_integer_value(stiecn(setno), errmes);
            // The start is handed on as a 4-byte number, so one outside that range stops the run
            // through checked_size.
            if (s < INT32_MIN || s > INT32_MAX) s = checked_size(setno, -1);
            start = static_cast<std::int32_t>(s);
            const std::int64_t n = e - s + 1;
            // An end before the start, such as 5 to 2, gives an empty set and not an error.
            ssz(setno) = checked_size(setno, n < 0 ? 0 : n);
            if (szst == 'f' && ssz(setno) != stszub(setno)) return internal("E-Size and Max size expected equal");
        } else {
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "TYPE=\"", trimmed(std::string(1, tp)),
                                   "\", SZST=\"", trimmed(std::string(1, szst)), "\"");
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "ELST=\"", trimmed(std::string(1, orig)),
                                   "\"");
            return internal("E-Unexpected TYPE, SZST and/or ELST");
        }
    }

    // 6. Names on a file: their number.
    std::int32_t nread = 0;
    if (tp == 'n' && orig == 'r') {
        // The names file must be on the read channel before the header is looked up there.
        set_names::open_names_file(setno, errmes);
        hahmd1(kxrun1::rdun, stelhd(setno), nread, errmes);
        if (szst == 'e') {
            // With runtsz on there is no limit here, and the count found becomes the size even
            // when it is above the bound.
            if (!qrinc1::runtsz && nread > stszub(setno)) {
                vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0, "\\\\n  At header '",
                                       trimmed(stelhd(setno)), "' expected at most ",
                                       m_str::str_from_int(stszub(setno)), " names but found ",
                                       m_str::str_from_int(nread), ".");
                termination::error_stop(routine, "E-Too many names", termination::user_err_id);
                return;
            }
            // Only size code 'e' takes its size from the file; otherwise nread is just handed to
            // name_step.
            ssz(setno) = nread;
        }
    }

    // 7. Set expression and equality.
    std::int32_t setsize = 0, neweltstart = 0;
    if (stcui == 'e') {
        std::int32_t skip = 0;
        inttot(kxbas1::dimntermssetexp, setno - 1, kxbas1::ntermssetexp, skip, errmes);
        // The terms of the sets lie one after another in setexparray, and skip is the offset of
        // this set's. With skip 8, term(1) reads entry 9.
        const auto term = [&](std::int32_t k) { return kxbas1::setexparray(skip + k); };
        bool simple = false;
        std::int32_t big = 0, lit = 0;
        // Looks for exactly "big complement lit" where only the elements of lit are unknown. Names
        // cannot be compared then, so the size comes from subtraction and the element stack is not
        // used.
        if (kxbas1::ntermssetexp(setno) == 3 && term(1) > 0 && term(2) == kxbas1::complementint && term(3) > 0) {
            big = term(1);
            lit = term(3);
            // The numbers must be in range before they index stelst.
            if (big > numst || lit > numst) return internal("E-Set number out of range in expression");
            simple = stelst(lit) == 'u' && stelst(big) != 'u';
        }
        if (simple) {
            if (stelst(setno) != 'u') {
                vt_output::vt_to_out_8(vt_output::out_mode::terminal, 0,
                                       "BIGSETNO=", m_str::str_from_int(big),
                                       ", LITSETNO=", m_str::str_from_int(lit),
                                       ",\\\\n STELST(BIGSETNO)=", trimmed(std::string(1, stelst(big))),
                                       ", STELST(LITSETNO)=", trimmed(std::string(1, stelst(lit))));
                vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0,
                                       "STELST(SETNO)=", trimmed(std::string(1, stelst(setno))),
                                       ", SETNO=", m_str::str_from_int(setno));
                return internal("E-Expect stelstUnknown");
            }
            if (sttp(big) != 'n' || sttp(lit) != 'n') return internal("E-Expect Non-Intertemporal sets");
            // A lit larger than big gives a negative difference, for example 3 - 5 = -2, which
            // checked_size refuses.
            ssz(setno) = checked_size(setno, std::int64_t{ssz(big)} - ssz(lit));
        } else {
            bool doneok = false;
            std::string errortype(20, ' ');
            // One-entry fillers for the command-file arguments, which matter only when the caller
            // is "kd".
            const vt::array1<std::int32_t> cmst(1, 0), cmen(1, 0);
            const vt::array1<char> cmch(1, ' ');
            kxstexp("kx", setno, 0, true, false, 0, false, 0, 0, 1, cmst, cmen, 0, 1, cmch, doneok, errortype, setsize,
                    neweltstart, errmes);
            if (!doneok) return internal("E-Expect DoneOK true [1]");
            ssz(setno) = setsize;
        }
    } else if (stcui == '=') {
        const std::int32_t other = stisin(setno);
        // Only the size is taken over here; the names are left to step 9. The two sets may differ
        // in type, which is reported as a conversion.
        ssz(setno) = ssz(other);
        if (tp != sttp(other)) {
            if (tp == 'i' && sttp(other) == 'n')
                vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                       str("  [Converting non-intertemporal set to intertemporal]"));
            else if (tp == 'n' && sttp(other) == 'i')
                vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                       str("  [Converting intertemporal set to non-intertemporal]"));
            else
                return internal("E-Unexpected STTP combination in Set Equality case");
        }
    }

    // 8. Place.
    if (qrinc1::runtel && (qrinc1::prelim || (psimmod1::postsimpass2 && origsetsize == -1)) && places_names(orig))
        place_set(setno, errmes);

    // 9. Names.
    set_names::name_step(caller, setno, sertab, nread, start, setcnd, setsize, neweltstart, errmes);

    // 10. Bound check.
    if (!qrinc1::runtsz && (ssz(setno) > stszub(setno) || ssz(setno) < 0)) {
        // Reached only with runtsz off. With it on, a size above the old bound is accepted and
        // step 14 raises the bound to match.
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "\\\\n Error in specifying size of set '",
                               trimmed(stnam(setno)), "'.");
        if (ssz(setno) < 0)
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(" Specified set size is negative."));
        else
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, " Specified size ",
                                   m_str::str_from_int(ssz(setno)), " exceeds maximum size ",
                                   m_str::str_from_int(stszub(setno)), ".");
        termination::error_stop(routine, "E-Unexpected set size", termination::user_err_id);
        return;
    }

    // 11. Size report.
    if (stadd(setno) > 0) kxincp(stadd(setno), qrinc3::mmel, "MMEL", errmes);
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "  [Set has size ",
                           m_str::str_from_int(ssz(setno)), ".]");

    // 12. Blank long names take the short names.
    if (stelst(setno) != 'u' && stadd(setno) > 0) {
        // An empty set gives last = first - 1, so the loop does nothing. The end is also held to
        // the size of the long-name array.
        const std::int64_t first = stadd(setno), last = std::min<std::int64_t>(first + ssz(setno) - 1, qrinc3::longstel.size());
        for (std::int64_t p = first; p <= last; ++p)
            if (vt::is_blank(qrinc3::longstel(p))) qrinc3::longstel.set(p, qrinc3::stel(p));
    }

    // 13, 14.
    check_layout();
    // From here on the bound is the actual size, which place_set relies on when it moves this set
    // later. It must follow step 10, whose test would otherwise compare the size with itself.
    stszub(setno) = ssz(setno);
}
