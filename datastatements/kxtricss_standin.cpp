// Stand-in for the copier between whole arrays and subset arrays.
#include "datastatements/kxtricss_standin.hpp"

#include <algorithm>
#include <vector>

#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_labels.hpp"
#include "runtime/vt_output.hpp"

// Copies one element at a time between two txarrays, with the big one's flags choosing the kind
// for both. After the argument checks, each small position has its 15 indices mapped by big_index,
// combined into one position by vtarrposi8, and its element moved in the direction act gives. The
// map results are checked inside this loop, so a bad map entry stops the copy after earlier
// elements have moved. The index array k advances in step with the counter s, which keeps the
// small side in column-major order.
void kxtricss(char act, std::int32_t bignumdims, textdata::txarrays& small,
              const vt::array1<std::int64_t>& dimsmallarray, textdata::txarrays& big,
              const vt::array1<std::int64_t>& dimbigarray, const vt::array1<std::int64_t>& bigstposarray,
              std::int64_t dssmp, std::span<const std::int64_t> ssmp, std::span<const std::int32_t> nssmap,
              std::int64_t dmpsk, std::span<const std::int64_t> ssmpsk, std::int32_t mmnss,
              std::span<const std::int64_t> ssios, std::string& errmes) {
    vt_callinfo::scope ci("KXTRICSS");
    const char* const me = "KXTRICSS";
    // Returns nothing, so "return stop(...)" ends the copy even where the termination call comes
    // back.
    auto stop = [&](const char* text) {
        errmes = text;
        termination::error_stop(me, errmes, termination::prog_err_id);
    };
    constexpr std::int32_t nd = textdata::max_dims;
    if (big.kinds_in_use() != 1) return stop("E-Logicals problem");
    std::int64_t count = 1;
    for (std::int32_t d = 1; d <= nd; ++d) count *= dimsmallarray(d);
    const std::int64_t lsw = std::max(big.lenstringstoreadorwrite, 0);
    const std::int64_t relevant = big.usesinglearray  ? static_cast<std::int64_t>(small.singlearray.size())
                                  : big.usedoublearray ? static_cast<std::int64_t>(small.doublearray.size())
                                  : big.useintarray    ? static_cast<std::int64_t>(small.intarray.size())
                                                       : static_cast<std::int64_t>(small.chararray.size());
    // Strings are measured in characters: 6 elements of 8 characters need 48 entries in chararray.
    const std::int64_t need = big.usechararray ? count * lsw : count;
    if (relevant < need) {
        vt_output::vt_to_out_n('t', 0, "SIZE=", m_str::str_from_int8(need), ", RelevantSize=",
                               m_str::str_from_int8(relevant));
        return stop("E-DSVECT/DSIVECT/DSCVECT problem");
    }
    for (std::int32_t d = 1; d <= nd; ++d)
        if (dimbigarray(d) < dimsmallarray(d) + bigstposarray(d) - 1) return stop("E-BS,DS,DB problem");
    // A start above 1 is accepted only where the extent is at most 1, so a dimension is either a
    // range from 1 or a single position.
    for (std::int32_t d = 1; d <= nd; ++d)
        if (bigstposarray(d) > 1 && dimsmallarray(d) > 1) return stop("E-BS,DS problem");
    if (act != 't' && act != 'f') return stop("E-ACT problem");
    // Running totals of the step counts: mapsk[d - 1] entries of ssmpsk come before those of
    // dimension d. Counts of 2 and -1 put dimension 2's step at entry 3.
    std::vector<std::int64_t> mapsk(nd + 1, 0);
    for (std::int32_t d = 1; d <= nd; ++d)
        mapsk[static_cast<std::size_t>(d)] =
            mapsk[static_cast<std::size_t>(d - 1)] +
            std::abs(static_cast<std::int64_t>(static_cast<std::size_t>(d) <= nssmap.size() ? nssmap[d - 1] : 0));
    if (bignumdims > 9) return stop("E-Not implemented for BigNumDims>9");
    // An empty block is no error, but it gets here only after the argument checks.
    if (count <= 0) return;

    // Big position of small index k in dimension d.
    auto big_index = [&](std::int32_t d, std::int64_t k) -> std::int64_t {
        std::int64_t p = k;
        const std::int32_t steps = static_cast<std::size_t>(d) <= nssmap.size() ? nssmap[d - 1] : 0;
        for (std::int32_t s = 1; s <= std::abs(steps); ++s) {
            const std::int64_t at = mapsk[static_cast<std::size_t>(d - 1)] + s;
            // Positions are tested against both the declared size and the span's length, as either
            // may be the smaller. The -1 returned is below any valid index, so the caller's range
            // test rejects it.
            if (at < 1 || at > dmpsk || at > static_cast<std::int64_t>(ssmpsk.size())) return -1;
            const std::int64_t entry = ssmpsk[static_cast<std::size_t>(at - 1)];
            if (steps > 0) {
                // For entry 10 and p 2 the new p is the 12th value of ssmp. The next step starts
                // from that value, so steps must run in order.
                const std::int64_t q = entry + p;
                if (q < 1 || q > dssmp || q > static_cast<std::int64_t>(ssmp.size())) return -1;
                p = ssmp[static_cast<std::size_t>(q - 1)];
            } else {
                if (entry < 1 || entry > mmnss || entry > static_cast<std::int64_t>(ssios.size())) return -1;
                // A negative count shifts instead of looking up: p 3 with an offset of 4 becomes
                // 7.
                p += ssios[static_cast<std::size_t>(entry - 1)];
            }
        }
        return p + bigstposarray(d) - 1;
    };
    vt::array1<std::int64_t> k(nd, 1), bigidx(nd, 1);
    // For strings this is the number of whole strings, not characters, so that it compares with
    // the element position p.
    const std::int64_t bigsize = big.usechararray && big.lenstringsinmemory > 0
                                     ? static_cast<std::int64_t>(big.chararray.size()) / big.lenstringsinmemory
                                 : big.usesinglearray ? static_cast<std::int64_t>(big.singlearray.size())
                                 : big.usedoublearray ? static_cast<std::int64_t>(big.doublearray.size())
                                                      : static_cast<std::int64_t>(big.intarray.size());
    for (std::int64_t s = 0; s < count; ++s) {
        for (std::int32_t d = 1; d <= nd; ++d) {
            bigidx(d) = big_index(d, k(d));
            // Each index is held to its own extent, because one that is too large could still
            // combine with the others into a position inside the array.
            if (bigidx(d) < 1 || bigidx(d) > dimbigarray(d)) return stop("E-Subset map outside the big array");
        }
        std::int64_t p = 0;
        // At least one dimension is passed, even when bignumdims is 0.
        vtarrposi8(std::max(bignumdims, 1), nd, bigidx, dimbigarray, p, errmes);
        if (p < 1 || p > bigsize) return stop("E-Subset map outside the big array");
        const std::size_t b = static_cast<std::size_t>(p - 1), m = static_cast<std::size_t>(s);
        if (big.usesinglearray) {
            if (act == 't') big.singlearray[b] = small.singlearray[m];
            else small.singlearray[m] = big.singlearray[b];
        } else if (big.usedoublearray) {
            if (act == 't') big.doublearray[b] = small.doublearray[m];
            else small.doublearray[m] = big.doublearray[b];
        } else if (big.useintarray) {
            if (act == 't') big.intarray[b] = small.intarray[m];
            else small.intarray[m] = big.intarray[b];
        } else {
            // b counts strings, so it is scaled by the stored length; charstpos is 1-based and
            // picks the first character within the string.
            char* bp = big.chararray.data() + b * static_cast<std::size_t>(big.lenstringsinmemory) +
                       static_cast<std::size_t>(big.charstpos - 1);
            char* sp = small.chararray.data() + m * static_cast<std::size_t>(lsw);
            if (act == 't') std::copy_n(sp, lsw, bp);
            else std::copy_n(bp, lsw, sp);
        }
        // Dimension 1 moves fastest: with extents 2 and 3 the order is (1,1), (2,1), (1,2), (2,2).
        // An index past its extent goes back to 1 and the next dimension advances.
        for (std::int32_t d = 1; d <= nd; ++d) {
            if (++k(d) <= dimsmallarray(d)) break;
            k(d) = 1;
        }
    }
}
