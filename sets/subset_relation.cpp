// The subset relation between sets through chains of SUBSET statements.
#include "sets/subset_relation.hpp"

#include "memory/qrinc6.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace {

// Statement i may extend a chain whose end set is from: not post-simulation when those are left
// out, its small set is from, its big set is neither 0 nor the start set, and that big set is not
// the small set of any statement on levels 1..below of the chain.
bool qualifies(std::int32_t i, std::int32_t from, std::int32_t setno, bool ignorepostsimss,
               const vt::array1<std::int32_t>& ssltsn, const vt::array1<std::int32_t>& ssbgsn, std::int32_t below,
               std::int32_t ssdcsk, const vt::array1<std::int32_t>& ssdecn) {
    // The order of the tests matters little for the result, but the loop over the chain comes last
    // because it is the only one that costs more than a look-up.
    if (ignorepostsimss && kdkxcom1::sspostsim(i) == 'y') return false;
    if (ssltsn(i) != from) return false;
    const std::int32_t big = ssbgsn(i);
    if (big == 0 || big == setno) return false;
    // This keeps the search finite when statements form a loop. With A in B, B in C and C in B,
    // the chain A, B, C cannot go on to B, since B is already the small set of level 2.
    for (std::int32_t l = 1; l <= below; ++l)
        if (ssltsn(ssdecn(ssdcsk + l)) == big) return false;
    return true;
}

}  // namespace

// The whole state of the search is curlev and the chain slots, so a caller starts with curlev 0
// and passes both back unchanged between calls. With statements 1: A in B, 2: A in C and 3: B in
// D, successive calls from A give the chains 1, then 1 3, then 2, and then found stays false with
// curlev back at 0.
void kdsmns(std::int32_t setno, std::int32_t& curlev, bool ignorepostsimss, std::int32_t mmnss, std::int32_t numss,
            const vt::array1<std::int32_t>& ssltsn, const vt::array1<std::int32_t>& ssbgsn, std::int32_t dssdc,
            std::string_view dname, std::int32_t ssdcsk, vt::array1<std::int32_t>& ssdecn, bool& found,
            std::string& errmes) {
    vt_callinfo::scope ci("KDSMNS", 3);
    found = false;
    if (numss <= 0) return;
    // The flags are read by statement number in qualifies, so they must exist for every statement
    // up to numss; 'n' leaves none of them out.
    if (!kdkxcom1::sspostsim.allocated()) kdkxcom1::sspostsim.set_rows(std::max(numss, mmnss), 'n');
    if (curlev < 0) {
        termination::error_stop("KDSMNS", "E-CURLEV must not be negative", termination::user_err_id);
        return;
    }
    // Extend from the end of the chain.
    const std::int32_t end = curlev == 0 ? setno : ssbgsn(ssdecn(ssdcsk + curlev));
    for (std::int32_t i = 1; i <= numss; ++i) {
        if (!qualifies(i, end, setno, ignorepostsimss, ssltsn, ssbgsn, curlev, ssdcsk, ssdecn)) continue;
        ++curlev;
        // The new level is checked against the capacity before the slot is written; backtracking
        // needs no such call because it reuses a slot already filled.
        incpar(ssdcsk + curlev, dssdc, dname, errmes);
        ssdecn(ssdcsk + curlev) = i;
        found = true;
        return;
    }
    // Backtrack: the next link after the one tried at each level, from the top down.
    while (curlev >= 1) {
        const std::int32_t j = ssdecn(ssdcsk + curlev);
        // Starting after j is what stops a link already tried at this level from being taken
        // again.
        for (std::int32_t i = j + 1; i <= numss; ++i) {
            // The replacement must leave from the same small set as statement j, and only the
            // levels beneath it count for the loop test, hence curlev - 1.
            if (!qualifies(i, ssltsn(j), setno, ignorepostsimss, ssltsn, ssbgsn, curlev - 1, ssdcsk, ssdecn)) continue;
            ssdecn(ssdcsk + curlev) = i;
            found = true;
            return;
        }
        --curlev;
    }
}

// A direct statement is preferred over any longer chain, wherever it stands in the table. With 1:
// A in B, 2: B in C and 3: A in C, asking for A in C gives level 1 with statement 3, not the chain
// 1 2. When the answer is false, level is not set.
void kdsmis(std::int32_t setno1, std::int32_t setno2, bool ignorepostsimss, std::int32_t mmnss, std::int32_t numss,
            const vt::array1<std::int32_t>& ssltsn, const vt::array1<std::int32_t>& ssbgsn, bool& answer,
            std::int32_t& level, std::int32_t dssdc, std::string_view dname, std::int32_t ssdcsk,
            vt::array1<std::int32_t>& ssdecn, std::string& errmes) {
    vt_callinfo::scope ci("KDSMIS", 3);
    answer = false;
    if (setno1 == setno2) {
        answer = true;
        // Level 0 means the identity: callers that loop over links 1..level then leave a position
        // unchanged.
        level = 0;
        return;
    }
    for (std::int32_t i = 1; i <= numss; ++i) {
        if (ignorepostsimss) {
            char psim = ' ';
            kdsssp(i, psim, errmes);
            if (psim == 'y') continue;
        }
        if (ssltsn(i) == setno1 && ssbgsn(i) == setno2) {
            incpar(ssdcsk + 1, dssdc, dname, errmes);
            ssdecn(ssdcsk + 1) = i;
            answer = true;
            level = 1;
            return;
        }
    }
    std::int32_t curlev = 0;
    while (true) {
        bool found = false;
        kdsmns(setno1, curlev, ignorepostsimss, mmnss, numss, ssltsn, ssbgsn, dssdc, dname, ssdcsk, ssdecn, found,
               errmes);
        if (!found) return;
        // Only the last link needs testing, because each shorter chain was tested when it was
        // made.
        if (ssbgsn(ssdecn(ssdcsk + curlev)) == setno2) break;
    }
    answer = true;
    level = curlev;
    if (level > 1 && vtbas1_variables::echokdsmislevel) {
        vt_output::vt_to_out_8(vt_output::out_mode::terminal, 0, "KDSMIS. LEVEL=", m_str::str_from_int(level),
                               ", sets \"", vt::trim_right(kdkxcom1::stnam(setno1)), "\"", " \"",
                               vt::trim_right(kdkxcom1::stnam(setno2)), "\"");
    }
}

namespace subset_maps {

std::int32_t step_along(std::int32_t ssno, std::int32_t p, bool intertemporal, const char* routine) {
    const std::int32_t big = kdkxcom1::ssbgsn(ssno);
    std::int64_t q = 0;
    if (intertemporal) {
        // The sum is formed in 64 bits, so the range test below sees the true value before it is
        // narrowed. Position 3 with an offset of 2 gives 5.
        q = std::int64_t{p} + kdkxcom1::ssios(ssno);
    } else {
        // A statement's entries lie together from ssmpst on: with a start of 41, position 3 is
        // read at 43. The bounds must be tested before that read.
        const std::int64_t at = kdkxcom1::ssmpst(ssno) + p - 1;
        if (kdkxcom1::ssmpst(ssno) <= 0 || at < 1 || at > qrinc6::dssmp || at > qrinc6::ssmp.size()) {
            termination::error_stop(routine, "E-Subset map position outside the store", termination::prog_err_id);
            return 0;
        }
        q = qrinc6::ssmp(at);
    }
    if (big < 1 || big > kdkxcom1::numst || q < 1 || q > kdkxcom1::ssz(big)) {
        termination::error_stop(routine, "E-Subset map entry outside its big set", termination::prog_err_id);
        return 0;
    }
    return static_cast<std::int32_t>(q);
}

}  // namespace subset_maps

// Finds the chain once, then carries the one position along it; bigsetposno is left untouched when
// no chain exists.
void kxss2bs(std::int32_t smallsetposno, std::int32_t smallsetno, std::int32_t bigsetno, std::int32_t numsstouse,
             std::int32_t& bigsetposno, std::string& errmes) {
    vt_callinfo::scope ci("KXSS2BS");
    using namespace kdkxcom1;
    // Post-simulation statements are left out only when both sets lie outside that part; if either
    // belongs to it, they may serve as links.
    const bool option = stpostsim(smallsetno) == 'n' && stpostsim(bigsetno) == 'n';
    constexpr std::int32_t dssdecn = 60;
    vt::array1<std::int32_t> chain(dssdecn, 0);
    bool answer = false;
    std::int32_t level = 0;
    kdsmis(smallsetno, bigsetno, option, mmnss, numsstouse, ssltsn, ssbgsn, answer, level, dssdecn,
           "DSSDECN local to KXSS2BS", 0, chain, errmes);
    if (!answer) {
        vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "Set \"", vt::trim_right(stnam(smallsetno)),
                               "\" is not a subset of set \"", vt::trim_right(stnam(bigsetno)), "\".");
        termination::error_stop("KXSS2BS", "E-Not a subset", termination::prog_err_id);
        return;
    }
    // The kind of the small set decides for every link whether offsets or stored maps are used.
    const bool intertemporal = sttp(smallsetno) != 'n';
    std::int32_t p = smallsetposno;
    // Links run from the small set outwards, and each result is the position in the next link's
    // small set. If the first link takes 2 to 5 and the second takes 5 to 9, the answer is 9.
    for (std::int32_t l = 1; l <= level; ++l) p = subset_maps::step_along(chain(l), p, intertemporal, "KXSS2BS");
    bigsetposno = p;
}
