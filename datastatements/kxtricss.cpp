// The copy between whole arrays and subset arrays.
#include "datastatements/kxtricss.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <vector>

#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"

namespace {

// Copies a block between a big array and a small vector in two phases: everything is checked
// first, then elements move. kxtricss uses the checking form of maps::big_index on mapped
// dimensions, which is what lets the later walk use the unchecked form. The walk hands dimension 1
// to move_run as a run (strings have their own loop) and steps dimensions 2 to 15 like an
// odometer, so the small vector is passed through in storage order.
constexpr const char* me = "KXTRICSS";
constexpr std::int32_t nd = textdata::max_dims;
constexpr std::int32_t max_big_dims = 9;
constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();

// Limits a declared size to what the span holds, since span::first needs a count within the span:
// 50 declared over 40 held gives 40, and a negative size gives 0.
std::int64_t room(std::int64_t declared, std::size_t have) {
    return std::max<std::int64_t>(0, std::min<std::int64_t>(declared, static_cast<std::int64_t>(have)));
}

// The subset maps of one copy: the map steps of each dimension and where their entries start.
struct maps {
    std::span<const std::int64_t> ssmp, ssmpsk, ssios;
    std::span<const std::int32_t> nssmap;
    // mapsk[d - 1] is the number of ssmpsk entries used by the dimensions before d. Step counts 2,
    // -1, 0 give 0, 2, 3, 3, so dimension 2 has its one step at entry 3.
    std::array<std::int64_t, nd + 1> mapsk{};
    // Borrowed from the caller's argument, which must outlive this struct.
    const vt::array1<std::int64_t>* bigst = nullptr;

    // A dimension past the end of nssmap counts as having no maps.
    std::int32_t steps(std::int32_t d) const {
        return static_cast<std::size_t>(d) <= nssmap.size() ? nssmap[static_cast<std::size_t>(d - 1)] : 0;
    }
    // Big index in dimension d of small index k; with check, -1 when a step or the result leaves
    // its table.
    template <bool check>
    std::int64_t big_index(std::int32_t d, std::int64_t k) const {
        // Each step works on the result of the one before, so the order of the entries matters.
        std::int64_t p = k;
        const std::int32_t n = steps(d);
        for (std::int32_t s = 1; s <= std::abs(n); ++s) {
            const std::int64_t at = mapsk[static_cast<std::size_t>(d - 1)] + s;
            if (check && (at < 1 || at > static_cast<std::int64_t>(ssmpsk.size()))) return -1;
            const std::int64_t entry = ssmpsk[static_cast<std::size_t>(at - 1)];
            if (n > 0) {
                if (check && (entry + p < 1 || entry + p > static_cast<std::int64_t>(ssmp.size()))) return -1;
                // With entry 10 and p 2 this takes the 12th value of ssmp, at offset 11, as the
                // new p.
                p = ssmp[static_cast<std::size_t>(entry + p - 1)];
            } else {
                if (check && (entry < 1 || entry > static_cast<std::int64_t>(ssios.size()))) return -1;
                p += ssios[static_cast<std::size_t>(entry - 1)];
            }
        }
        // Moves the mapped position to the block's start: p 3 with a start of 4 gives 6, and a
        // start of 1 leaves p as it is.
        return p + (*bigst)(d) - 1;
    }
};

// Moves one element each way between the big element at b and the small one at s.
template <typename B, typename S>
void move_run(char act, B* big, S* small, std::int64_t n, bool contiguous, const std::int64_t* offsets) {
    // offsets is read only when the run is not contiguous, so it may be null otherwise. The casts
    // convert between float and double where the two sides differ.
    if (act == 't') {
        if (contiguous) std::transform(small, small + n, big, [](S v) { return static_cast<B>(v); });
        else for (std::int64_t j = 0; j < n; ++j) big[offsets[j]] = static_cast<B>(small[j]);
    } else {
        if (contiguous) std::transform(big, big + n, small, [](B v) { return static_cast<S>(v); });
        else for (std::int64_t j = 0; j < n; ++j) small[j] = static_cast<S>(big[offsets[j]]);
    }
}

}  // namespace

void kxtricss(char act, std::int32_t bignumdims, kxtricss_small& small, const vt::array1<std::int64_t>& dimsmallarray,
              textdata::txarrays& big, const vt::array1<std::int64_t>& dimbigarray,
              const vt::array1<std::int64_t>& bigstposarray, std::int64_t dssmp, std::span<const std::int64_t> ssmp,
              std::span<const std::int32_t> nssmap, std::int64_t dmpsk, std::span<const std::int64_t> ssmpsk,
              std::int32_t mmnss, std::span<const std::int64_t> ssios, std::string& errmes) {
    vt_callinfo::scope ci(me);
    // Returns nothing, so that "return stop(...)" leaves the copy at once, before any element has
    // moved.
    auto stop = [&](const std::string& text) {
        errmes = text;
        termination::error_stop(me, errmes, termination::prog_err_id);
    };
    // The kind is picked below by if-else chains that would quietly take the first flag set, so
    // exactly one must be in use.
    if (big.kinds_in_use() != 1) return stop("E-Logicals problem");
    // All 15 entries of these arrays are read whatever bignumdims is, so unused dimensions must be
    // filled in too.
    if (dimsmallarray.size() < nd || dimbigarray.size() < nd || bigstposarray.size() < nd)
        return stop("E-Dimension arrays shorter than 15");

    // The small vector and the number of its entries that take part.
    const bool real = big.usesinglearray || big.usedoublearray;
    const bool usesd = real && small.usesdvect;
    // Characters per element, or 1 for numbers, so count is in vector entries: a 2 by 3 block of
    // 8-character strings needs 48.
    const std::int64_t lst = big.usechararray ? big.lenstringstoreadorwrite : 1;
    // On overflow count sticks at huge, which then fails the size test instead of wrapping to a
    // small number. Negative extents count as 0.
    std::int64_t count = 1;
    for (std::int32_t d = 1; d <= nd; ++d)
        if (count != huge && __builtin_mul_overflow(count, std::max<std::int64_t>(dimsmallarray(d), 0), &count)) count = huge;
    if (count != huge && __builtin_mul_overflow(count, std::max<std::int64_t>(lst, 0), &count)) count = huge;
    std::int64_t relevant = 0;
    std::string_view name;
    if (big.useintarray) relevant = static_cast<std::int64_t>(small.sivect.size()), name = small.diname;
    else if (big.usechararray) relevant = static_cast<std::int64_t>(small.scvect.size()), name = small.dcname;
    else if (usesd) relevant = static_cast<std::int64_t>(small.sdvect.size()), name = small.ddname;
    else relevant = static_cast<std::int64_t>(small.svect.size()), name = small.dname;
    if (relevant < count) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "SIZE=", m_str::str_from_int8(count),
                               ", RelevantSize=", m_str::str_from_int8(relevant));
        // Only a copy into the small vector with a name in dname is reported through incpar; dname
        // decides this for integers and strings as well.
        if (act != 'f' || small.dname == "?") return stop("E-DSVECT/DSIVECT/DSCVECT problem");
        // incpar takes 32-bit sizes, so larger ones are cut to 2147483647.
        constexpr std::int64_t i4 = std::numeric_limits<std::int32_t>::max();
        return incpar(static_cast<std::int32_t>(std::min(count, i4)), static_cast<std::int32_t>(std::min(relevant, i4)),
                      name, errmes);
    }
    for (std::int32_t d = 1; d <= nd; ++d)
        if (dimbigarray(d) < dimsmallarray(d) + bigstposarray(d) - 1) return stop("E-BS,DS,DB problem");
    // A dimension is either a range from position 1 or a single position further in; a start above
    // 1 goes only with an extent of at most 1.
    for (std::int32_t d = 1; d <= nd; ++d)
        if (bigstposarray(d) > 1 && dimsmallarray(d) > 1) return stop("E-BS,DS problem");
    if (act != 't' && act != 'f') return stop("E-ACT problem");
    maps m;
    // Cutting the spans to the declared sizes lets big_index test against the span size alone.
    m.ssmp = ssmp.first(static_cast<std::size_t>(room(dssmp, ssmp.size())));
    m.ssmpsk = ssmpsk.first(static_cast<std::size_t>(room(dmpsk, ssmpsk.size())));
    m.ssios = ssios.first(static_cast<std::size_t>(room(mmnss, ssios.size())));
    m.nssmap = nssmap;
    m.bigst = &bigstposarray;
    for (std::int32_t d = 1; d <= nd; ++d)
        m.mapsk[static_cast<std::size_t>(d)] = m.mapsk[static_cast<std::size_t>(d - 1)] + std::abs(m.steps(d));
    if (bignumdims > max_big_dims) return stop("E-Not implemented for BigNumDims>9");
    // Past this point every extent and lst are at least 1, which the division that gives runs
    // depends on.
    if (count == 0) return;

    // Every big index the walk will reach, and the last big position, are checked first.
    std::array<std::int64_t, nd> stride{};
    // s is the stride of the current dimension and last the 1-based position of the farthest
    // element. With big extents 10 and 5 and highest indices 4 and 3, last is 1 + 3 + 2 * 10 = 24.
    std::int64_t s = 1, last = 1;
    for (std::int32_t d = 1; d <= nd; ++d) {
        const auto u = static_cast<std::size_t>(d - 1);
        stride[u] = s;
        std::int64_t top = 0;
        const std::int64_t n = dimsmallarray(d);
        if (m.steps(d) == 0) {
            // Without maps the indices run from the start on; the two ends suffice.
            if (bigstposarray(d) < 1 || bigstposarray(d) + n - 1 > dimbigarray(d)) return stop("E-ArrPosition error");
            top = bigstposarray(d) + n - 1;
        } else {
            // Mapped indices need not rise with k, so each one is tested and the highest kept; the
            // -1 of a failed step is caught by b < 1.
            for (std::int64_t k = 1; k <= n; ++k) {
                const std::int64_t b = m.big_index<true>(d, k);
                if (b < 1 || b > dimbigarray(d)) return stop("E-ArrPosition error");
                top = std::max(top, b);
            }
        }
        std::int64_t add = 0;
        if (__builtin_mul_overflow(top - 1, s, &add) || __builtin_add_overflow(last, add, &last) ||
            __builtin_mul_overflow(s, std::max<std::int64_t>(dimbigarray(d), 1), &s))
            return stop("E-ArrPosition error");
    }
    const std::int64_t lsm = big.lenstringsinmemory;
    std::int64_t bigsize = 0;
    if (big.usesinglearray) bigsize = static_cast<std::int64_t>(big.singlearray.size());
    else if (big.usedoublearray) bigsize = static_cast<std::int64_t>(big.doublearray.size());
    else if (big.useintarray) bigsize = static_cast<std::int64_t>(big.intarray.size());
    else {
        // The characters taking part must lie within one stored string: from character 5, 8
        // characters just fit a length of 12. Testing lsm first also protects the division below,
        // which gives the size in strings.
        if (lsm < 1 || big.charstpos < 1 || lst < 0 || big.charstpos + lst - 1 > lsm) return stop("E-ArrPosition error");
        bigsize = static_cast<std::int64_t>(big.chararray.size()) / lsm;
    }
    if (last > bigsize) return stop("E-ArrPosition error");

    // The walk: dimension 1 as a run (one block when it has no maps), the others as an odometer.
    const std::int64_t n1 = dimsmallarray(1);
    const bool contiguous = m.steps(1) == 0;
    std::vector<std::int64_t> offsets;
    if (!contiguous) {
        offsets.resize(static_cast<std::size_t>(n1));
        // These offsets are zero-based and already include the block's start, which is why first1
        // is 0 for a mapped dimension 1.
        for (std::int64_t k = 1; k <= n1; ++k) offsets[static_cast<std::size_t>(k - 1)] = m.big_index<false>(1, k) - 1;
    }
    const std::int64_t first1 = contiguous ? bigstposarray(1) - 1 : 0;
    std::array<std::int64_t, nd + 1> k{};
    k.fill(1);
    std::int64_t done = 0;
    // One run per combination of the indices in dimensions 2 to 15: a 3 by 2 by 4 block has 24 / 3
    // = 8 runs.
    const std::int64_t runs = count / (n1 * lst);
    for (std::int64_t r = 0; r < runs; ++r) {
        std::int64_t base = first1;
        for (std::int32_t d = 2; d <= nd; ++d)
            base += (m.big_index<false>(d, k[static_cast<std::size_t>(d)]) - 1) * stride[static_cast<std::size_t>(d - 1)];
        const std::int64_t* off = contiguous ? nullptr : offsets.data();
        if (big.usesinglearray || big.usedoublearray) {
            if (big.usesinglearray) {
                float* b = big.singlearray.data() + base;
                if (usesd) move_run(act, b, small.sdvect.data() + done, n1, contiguous, off);
                else move_run(act, b, small.svect.data() + done, n1, contiguous, off);
            } else {
                double* b = big.doublearray.data() + base;
                if (usesd) move_run(act, b, small.sdvect.data() + done, n1, contiguous, off);
                else move_run(act, b, small.svect.data() + done, n1, contiguous, off);
            }
        } else if (big.useintarray) {
            move_run(act, big.intarray.data() + base, small.sivect.data() + done, n1, contiguous, off);
        } else {
            for (std::int64_t j = 0; j < n1; ++j) {
                const std::int64_t p = base + (contiguous ? j : offsets[static_cast<std::size_t>(j)]);
                // The big side steps by the stored string length, the small side by lst, as its
                // strings are packed without gaps. done counts elements, not characters.
                char* bp = big.chararray.data() + p * lsm + (big.charstpos - 1);
                char* sp = small.scvect.data() + (done + j) * lst;
                if (act == 't') std::copy_n(sp, lst, bp);
                else std::copy_n(bp, lst, sp);
            }
        }
        done += n1;
        // With extents 2 and 3 in dimensions 2 and 3 the indices go (1,1), (2,1), (1,2) and so on;
        // a dimension that passes its extent returns to 1 and carries into the next.
        for (std::int32_t d = 2; d <= nd; ++d) {
            if (++k[static_cast<std::size_t>(d)] <= dimsmallarray(d)) break;
            k[static_cast<std::size_t>(d)] = 1;
        }
    }
}
