// The factorize driver ma48bg: values into block order, a diagonal check of the triangular
// blocks, and the block factorization of every other block with growth of the factor storage.
#include "sparselu/ma48bg.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string_view>
#include <vector>

#include "memory/kxmnz.hpp"
#include "platform/edit_format.hpp"
#include "platform/record_io.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_clock.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "sparselu/factor_cache.hpp"
#include "sparselu/lu_controls.hpp"
#include "sparselu/lu_view.hpp"
#include "sparselu/ma48b_listing.hpp"
#include "sparselu/ma50bg.hpp"

namespace {

using sparselu::view1;
using i64 = std::int64_t;
constexpr i64 int32_top = std::numeric_limits<std::int32_t>::max();
constexpr std::string_view routine_name = "MA48BG";

// Values outside the 32-bit range saturate instead of wrapping, so a count of 3000000000 is stored
// or printed as 2147483647. The fill statistics and info(4) are summed in 64 bits and pass through
// here.
std::int32_t i32(i64 v) { return static_cast<std::int32_t>(std::clamp<i64>(v, -int32_top - 1, int32_top)); }
m_str::str num(i64 v) { return m_str::str_from_int(i32(v)); }

std::string trimmed(std::string s) {
    const auto b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

// Writes the two halves of an error message as separate records, and nothing when the unit or the
// print level is zero or negative.
void lp_pair(std::int32_t lp, std::int32_t level, std::string_view l1, std::string_view l2) {
    if (lp <= 0 || level <= 0) return;
    std::string msg;
    vtio::write_line(lp, l1, msg);
    vtio::write_line(lp, l2, msg);
}

// The message goes into the caller's errmes before either stop is tried. The checks below rely on
// this function not coming back: they have no return of their own after it.
[[noreturn]] void internal_stop(std::string& errmes, std::string text,
                                std::int32_t error_class = termination::prog_err_id) {
    errmes = std::move(text);
    termination::error_stop("MA48BG", errmes, error_class);
    // error_stop returns only under error-handling modes that this routine does not take part in.
    termination::vtstop(errmes);
}

// The two largest block times.
struct block_time {
    float t = 0.0f;
    i64 block = 0, nr = 0;
    std::string type;
};

}  // namespace

// Positions 1 to newne of the storage hold the permuted entries and, behind them, the factors of
// the non-triangular blocks follow one another; kk is their length so far. Each pass of the block
// loop checks a triangular block in place or gets a block's factors, from lu_factor_cache or from
// ma50bg, and moves kk past them. KEEP supplies the block structure and receives the factor starts
// and column pointers that ma48c reads. Failures the caller can act on are reported in info(1) and
// leave through finish; broken inputs go to internal_stop.
void ma48bg(std::int32_t m, std::int32_t n, std::int32_t ne, std::int32_t& job, const std::int32_t* jcn_,
            std::int32_t* keep_, const float* cntl_, const std::int32_t* icntl_, float* w, std::int32_t* iw_,
            std::int32_t* info_, float& rinfo, std::int32_t mmdebg, const std::int32_t* debg_, std::string& errmes) {
    // 1. Entry.
    vt_callinfo::scope ci(routine_name);
    bool reusejob1 = false;
    // job is the caller's own variable: reuse mode survives only in the flag, and job itself
    // becomes 1, which is what the caller finds afterwards.
    if (job == ma48b_job_reuse) {
        reusejob1 = true;
        job = 1;
    }
    // Switches are numbered from 1. The comparison with mmdebg comes first so that a switch beyond
    // the array's length reads as off.
    auto debg = [&](std::int32_t sw) { return sw <= mmdebg && debg_[sw - 1] != 0; };
    const bool sw178 = debg(178);
    const bool timing = debg(127) || debg(117);
    i64 nrealloc = 0;
    float trealloc = 0.0f;
    block_time largest, second;
    std::vector<std::int32_t> colperm;
    try {
        // n is not checked until step 2, so max keeps a zero or negative n from turning into a
        // huge unsigned size here.
        colperm.assign(static_cast<std::size_t>(std::max(n, 1)), 0);
    } catch (const std::bad_alloc&) {
        errmes = "E-Allocation failed for column permutation";
        termination::error_stop(routine_name, errmes, termination::alloc_err_id, 5014);
        return;
    }
    float* a = nullptr;
    std::int32_t* irn = nullptr;
    i64 la = 0;
    // Refreshes the pointers and the usable length, which is the least of the two recorded lengths
    // and the two actual sizes. It must run again after each growth, because a and irn taken
    // earlier may no longer point at the storage.
    auto take_la = [&]() {
        a = kxmnz::eqcoef.data();
        irn = kxmnz::eqrow.data();
        la = std::min<i64>({kxmnz::mmnz, kxmnz::mmnz1, kxmnz::eqcoef.size(), kxmnz::eqrow.size()});
    };
    take_la();
    view1<const float> cntl(cntl_, lu_arrays::ncntl);
    view1<const std::int32_t> icntl(icntl_, lu_arrays::nicntl);
    view1<std::int32_t> info(info_, lu_arrays::ninfo);
    const std::int32_t lp = icntl(1), mp = icntl(2);

    // 2. Argument checks.
    if (m <= 0 || n <= 0) internal_stop(errmes, "E-Expect M and N > 0");
    if (ne <= 0) internal_stop(errmes, "E-Expect NE > 0");
    // Step 5 copies the ne values into positions ne+1 to 2*ne before it reorders them, so ne = 5
    // needs la of at least 10. The product is formed in 64 bits, as it may exceed the 32-bit
    // range.
    if (2 * i64(ne) > la) {
        vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, "LA=", num(la), ", NE=", num(ne));
        internal_stop(errmes, "E-Expect LA >= 2*NE");
    }
    if (job < 1 || job > 3) {
        vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, "JOB=", num(job));
        internal_stop(errmes, "E-Unexpected JOB");
    }
    view1<const std::int32_t> jcn(jcn_, ne);

    // 3. Controls of the block factorization and the KEEP offsets.
    info(1) = 0;
    ma50_block_controls controls50(cntl_, icntl_);
    float* const cntl50 = controls50.cntl;
    std::int32_t* const icntl50 = controls50.icntl;
    // The number of blocks is itself stored in KEEP, at an offset that does not depend on it, so
    // offsets built with nb = 0 are enough to find it. With m = n = 4, kblock is 26 and the count
    // is KEEP(29). Only the offset lblock needs the real nb.
    const keep_offsets k0(m, n, 0);
    const std::int32_t nb = keep_[k0.kblock + 3 - 1];
    if (nb < 1 || nb > n) internal_stop(errmes, "E-Unexpected number of blocks in KEEP");
    const keep_offsets ko(m, n, nb);
    view1<std::int32_t> keep(keep_, ko.lblock + (icntl(8) != 0 ? nb : 0));
    view1<std::int32_t> iw(iw_, 2 * (i64(m) + n));
    // KEEP(kblock) holds the position just behind the permuted entries. newne can be less than ne,
    // since entries that share a position are summed into one.
    const i64 newne = i64(keep(ko.kblock)) - 1;
    if (newne < 1 || newne > ne) internal_stop(errmes, "E-Unexpected number of entries in KEEP");
    const bool listings = mp > 0 && icntl(3) > 2;
    // The arguments are gathered at the time of the call, so that the listing on exit sees the
    // storage and the length as the growths left them.
    auto listing = [&]() {
        return ma48b_listing::listing_args{.mp = mp, .level = icntl(3), .m = m, .n = n, .ne = ne, .job = job,
                                           .nb = nb, .la = la, .newne = newne, .cntl = cntl_, .icntl = icntl_,
                                           .a = a, .irn = irn, .keep = keep_};
    };
    if (listings) ma48b_listing::entry(listing(), jcn_);

    // 4.
    info(4) = ne;
    info(5) = 0;
    info(6) = 0;
    rinfo = 0.0f;
    // A negative CNTL(4) counts as zero. Since the later test is "at most tol", a diagonal value
    // of exactly zero is then still rejected.
    const float tol = std::max(cntl(4), 0.0f);

    // 5. Move the values into block order (the map comes from the analysis or a saved file).
    {
        view1<float> av(a, la);
        // Every place in range (one pass of the least and the largest).
        std::int32_t lo = std::numeric_limits<std::int32_t>::max(), hi = 0;
        for (i64 k = 1; k < ne; ++k) {
            lo = std::min(lo, jcn_[k]);
            hi = std::max(hi, jcn_[k]);
        }
        // The sign of the first map entry is a flag, so its place is checked by absolute value and
        // the loop above starts at the second entry. Widening before abs keeps the most negative
        // 32-bit value from overflowing.
        const i64 first = std::abs(i64(jcn(1)));
        if (first < 1 || first > newne || (ne > 1 && (lo < 1 || hi > newne)))
            internal_stop(errmes, "E-Unexpected position in JCN map");
        // The values are read from the copy in the upper half, so writing into the lower half in
        // any order cannot overwrite a value that is still to be moved.
        std::copy(a, a + ne, a + ne);
        if (jcn(1) > 0) {
            for (i64 k = 1; k <= ne; ++k) av(jcn(k)) = av(ne + k);
        } else {
            // A negative first entry says that some places occur more than once, so values are
            // added up from zero. With map (-2, 1, 2) and values (5, 3, 4), position 1 gets 3 and
            // position 2 gets 5 + 4 = 9.
            std::fill(a, a + ne, 0.0f);
            // The first value is assigned, not added, and therefore has to go in before the loop
            // adds the others; placed after it, it would wipe out a sum.
            av(-i64(jcn(1))) = av(ne + 1);
            for (i64 k = 2; k <= ne; ++k) av(jcn(k)) += av(ne + k);
        }
    }

    // holdint and holdreal carry the state of an interrupted block from one ma50bg call to the
    // next, so they live outside the retry loop and must not be altered between two calls for the
    // same block.
    std::int32_t holdint[ma50b_hold::nholdint] = {};
    float holdreal[ma50b_hold::nholdreal] = {};
    std::int32_t info50[7] = {};
    float rinfo50 = 0.0f;
    std::string em;

    // 6. Debug hooks that simulate a failure.
    if (debg(31) && job == 2) {
        // This exit looks to the caller like a real -7 failure, but comes after the values have
        // already been moved into block order.
        info(1) = -7;
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               "debg_loc(31). Pretending MA48BG failed (JOB=2)");
        goto finish;
    }
    if (debg(33) && reusejob1) {
        info(1) = -7;
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               "debg_loc(33). Pretending MA48BG failed (ReuseJob1)");
        goto finish;
    }

    // 7. The last small block's trial room past the kept factors goes before the storage grows
    // beside them.
    lu_factor_cache::pool_trim();
    // The statistics describe one factorization only, so they start again here. Triangular blocks
    // that pass their check never add to them.
    kxma48b1::totnzludiag = 0;
    kxma48b1::maxnzludiag = 0;
    kxma48b1::maxnzludiagblocknumber = -1;
    {
        // The analysis's plan of the factors' storage, when it is this factorization's: a growth then
        // takes at once, exactly, what the block asks for and the blocks after it are planned to
        // take, so that the storage ends at the factors' size instead of a margin over it. Once a
        // block asks for more than its plan, the plan no longer holds and growths take the margin.
        const lu_factor_cache::storage_plan& plan = lu_factor_cache::plan();
        bool plan_holds = !debg(128) && plan.matches(m, n, nb, newne);
        // Entry jb is the planned need of the blocks after jb, summed from the back. plan.need
        // counts from 0, so needs (10, 20, 30) give 50 for block 1, 30 for block 2 and 0 for block
        // 3.
        std::vector<i64> planned_after(static_cast<std::size_t>(nb) + 1, 0);  // by block from 1: the later ones'
        if (plan_holds)
            for (i64 jb = nb - 1; jb >= 1; --jb) planned_after[jb] = planned_after[jb + 1] + plan.need[jb];
        // Grows the storage to at least newmin for block jb (kk: the factors before it).
        auto grow = [&](i64 jb, i64 kk, i64 newmin, bool trymore, std::int64_t* grown_from = nullptr) {
            // plan_holds is never set again once cleared, so a single block above its plan
            // switches all later growths to the other mode.
            if (plan_holds && newmin > newne + kk + plan.need[jb - 1]) plan_holds = false;
            i64 target = newmin;
            if (plan_holds) {
                // With newne = 100, kk = 40, a planned need of 20 and 50 planned for later blocks,
                // a request for 155 grows the storage to 160 + 50 = 210, and the later blocks need
                // no growth if they keep to the plan.
                target = std::max(newmin, newne + kk + plan.need[jb - 1]) + planned_after[jb];
                // The plan may add up to more than a 32-bit length can express although this block
                // alone fits; then only what the block needs is requested.
                if (target > int32_top) target = newmin;
                trymore = false;
            }
            bool notdone = false;
            kxmnz::kxsvramnz("ma48bg", "fr", trymore, target, notdone, errmes, grown_from);
            // The growth may have replaced the arrays, so callers of grow must form their
            // addresses from a and irn again afterwards.
            take_la();
        };
        // kk is the length of the factors stored so far and j2 the last column of the previous
        // block. Both carry over from one pass to the next.
        i64 kk = 0, j2 = 0;
        for (i64 jb = 1; jb <= nb; ++jb) {
            // 8.1
            const i64 nc = keep(ko.nblock + 3 * jb);
            const i64 j1 = j2 + 1;
            j2 = j1 + nc - 1;
            if (nc < 1 || j2 > n) internal_stop(errmes, "E-Unexpected block order in KEEP");
            // Zero stands for "no factors" until step 8.10 writes the start. For block 1 this slot
            // is also the one that holds the number of blocks, so from here on the local nb is
            // used.
            keep(ko.kblock + 3 * jb) = 0;
            // The block's entries fill positions blk_first to blk_end - 1. The end is the start of
            // the column after the block, which is why blk_end may equal newne + 1.
            const i64 blk_first = keep(ko.iptrd + j1), blk_end = keep(ko.iptrd + j2 + 1);
            if (blk_first < 1 || blk_end < blk_first || blk_end > newne + 1)
                internal_stop(errmes, "E-Unexpected block pointers in KEEP");

            // 8.2 A triangular block only needs its diagonal checked.
            if (keep(ko.mblock + 3 * jb) < 0) {
                bool singular = false;
                for (i64 j = j1; j <= j2; ++j) {
                    // In a triangular block the diagonal entry comes first in its column, so the
                    // column pointer leads straight to it.
                    const i64 first = keep(ko.iptrd + j);
                    // The range tests come before the value is read, so a pointer outside the
                    // block's entries marks the block singular without touching the storage.
                    if (first < blk_first || first >= blk_end || std::fabs(a[first - 1]) <= tol) singular = true;
                    keep(ko.iptrl + j) = 0;
                    keep(ko.iptru + j) = 0;
                }
                if (!singular) {
                    // The block is solved directly from its entries: it counts with all its nc
                    // columns in info(5), and kk does not move because nothing is stored.
                    info(5) += static_cast<std::int32_t>(nc);
                    continue;
                }
                // JOB 2 relies on the pivot choices of an earlier factorization, and a block that
                // was triangular then has none to fall back on.
                if (job == 2) {
                    info(1) = -7;
                    lp_pair(lp, icntl(3), " Error return from MA48B/BD with JOB=2 because ",
                            " the matrix is incompatible with expectations");
                    goto finish;
                }
                // From here the block is treated as an ordinary one. The negative mark gives way
                // to nc, so np equals nc and no columns are left for the dense part; ma48c later
                // sees the same value and uses the factors instead of the entries.
                keep(ko.mblock + 3 * jb) = static_cast<std::int32_t>(nc);
            }

            // 8.3
            const i64 nr = nb == 1 ? m : nc;
            // nr above differs from nc only when the matrix is a single block, which alone may be
            // rectangular; with several blocks each one is square.
            const i64 nzb = blk_end - blk_first;
            if (nzb < 1) internal_stop(errmes, "E-Unexpected empty block in KEEP");
            icntl50[5] = icntl(8) != 0 ? keep(ko.lblock + jb) : 0;
            const i64 np = keep(ko.mblock + 3 * jb);

            // 8.4 The analysis may have factorized this very block already (same values, order and
            // controls): its factors are taken as they are, and the block is never made
            // self-contained (the kept inputs are matched against it as it stands).
            lu_factor_cache::block* kept = nullptr;
            const i64 k0pos = blk_first - 1;
            // Kept factors serve only a plain JOB 1. The lookup compares row numbers and pointers
            // in global numbering, so it has to come before make_local changes them.
            if (job == 1 && !debg(20) && !debg(27) && !debg(109))
                kept = lu_factor_cache::find(static_cast<std::int32_t>(jb - 1), static_cast<std::int32_t>(nr),
                                             static_cast<std::int32_t>(nc), static_cast<std::int32_t>(nzb),
                                             static_cast<std::int32_t>(np), cntl50, icntl50, a + k0pos, irn + k0pos,
                                             static_cast<std::int32_t>(j1 - 1), keep.at(ko.iptrd + j1), k0pos);
            // Make the block self-contained.
            bool local = false;
            // Shifts the block's row numbers and column pointers to start at 1. For columns 4 to 6
            // with entries from position 11, row 5 becomes 2 and pointer 11 becomes 1. undo_local
            // must follow before the block is left, since the other blocks and the solve use
            // global numbers.
            auto make_local = [&]() {
                for (i64 p = blk_first; p < blk_end; ++p) {
                    irn[p - 1] -= static_cast<std::int32_t>(j1 - 1);
                    if (irn[p - 1] < 1 || irn[p - 1] > nr) {
                        // Rows first to p have been shifted by now, including the bad one, so
                        // exactly these are shifted back before the stop.
                        for (i64 q = blk_first; q <= p; ++q) irn[q - 1] += static_cast<std::int32_t>(j1 - 1);
                        internal_stop(errmes, "E-Unexpected row number in a diagonal block");
                    }
                }
                for (i64 j = j1; j <= j2; ++j) {
                    // The pointer behind the last column keeps its global value because it belongs
                    // to the next block; ma50bg learns the block's length from nzb instead.
                    keep(ko.iptrd + j) -= static_cast<std::int32_t>(k0pos);
                    // ma50bg receives this part of iw starting from the identity order. A single
                    // block with more rows than columns needs the entries from n + 1 to m as well,
                    // which the next loop fills.
                    iw(j) = static_cast<std::int32_t>(j - j1 + 1);
                }
                if (nb == 1)
                    for (i64 j = j2 + 1; j <= m; ++j) iw(j) = static_cast<std::int32_t>(j);
                local = true;
            };
            // The local flag makes this harmless for a block whose kept factors were taken without
            // any shift, and keeps a second call from shifting twice.
            auto undo_local = [&]() {
                if (!local) return;
                for (i64 j = j1; j <= j2; ++j) keep(ko.iptrd + j) += static_cast<std::int32_t>(k0pos);
                for (i64 p = blk_first; p < blk_end; ++p) irn[p - 1] += static_cast<std::int32_t>(j1 - 1);
                local = false;
            };
            if (!kept) make_local();

            // 8.5
            if (debg(114))
                vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0,
                                       " [MA48BG. Calling MA50BG, JB=", num(jb), ", NR=", num(nr), ".]");

            // 8.6 Factorize, growing the storage and resuming as often as the block asks.
            holdint[0] = ma50b_hold::fresh;
            float tblock = 0.0f;
            i64 moved = 0;  // the kept factors' first elements, in the storage before it grows
            // The first grown value, which reads as grown only once the kept factors are in (0:
            // none): the growth then touches no page the factors do not fill.
            std::int64_t grown_from = 0;
            if (kept) {
                if (timing) vtcpu(tblock, em);
                // Storage too short for the kept factors grows to their size at once, as the block
                // factorization would have it grow column by column; in reuse mode, which redoes
                // the decomposition rather than grow, the block is factorized and stops as usual.
                const i64 room = lu_factor_cache::room(*kept);
                if (room > la - newne - kk) {
                    // Giving up the kept factors here only clears the pointer: the block then goes
                    // through ma50bg, which handles the shortage itself.
                    if (newne + kk + room > int32_top || (reusejob1 && !debg(36))) {
                        kept = nullptr;
                    } else {
                        // The kept inputs have served, and the factors that fit go in first,
                        // giving their pages back: the growth, which keeps the storage's contents,
                        // then holds fewer of them twice.
                        lu_factor_cache::release_inputs(static_cast<std::int32_t>(jb - 1));
                        // Only what fits is moved now. With 100 free positions and 250 used by the
                        // kept factors, moved is 100, and the other 150 follow after the growth.
                        moved = std::clamp<i64>(la - newne - kk, 0, kept->used);
                        lu_factor_cache::take(*kept, 0, moved, a + newne + kk, irn + newne + kk);
                        float tg0 = 0.0f, tg1 = 0.0f;
                        vtcpu(tg0, em);
                        grow(jb, kk, newne + kk + room, !debg(128), &grown_from);
                        vtcpu(tg1, em);
                        ++nrealloc;
                        trealloc += tg1 - tg0;
                        // The growth may have brought less than was asked for. The first part of
                        // the kept factors has already been given away by then, so they cannot be
                        // used again and the block takes the ordinary route.
                        if (room > la - newne - kk) {
                            // Part of the factors has gone: the block is factorized afresh.
                            lu_factor_cache::release(static_cast<std::int32_t>(jb - 1));
                            kept = nullptr;
                            // No factors will be copied over the grown part, so the filling that
                            // was put off is done from its first value.
                            kxmnz::fill_grown_from(grown_from);
                        }
                    }
                }
            }
            if (kept) {
                // The kept arrays are given back below: their pages go as they are copied.
                lu_factor_cache::take(*kept, moved, kept->used - moved, a + newne + kk + moved, irn + newne + kk + moved);
                // The factors end at newne + kk + used, so filling starts one behind that, or at
                // the start of the grown part if that lies further on. The copied factors are not
                // overwritten.
                if (grown_from > 0) kxmnz::fill_grown_from(std::max<std::int64_t>(grown_from, newne + kk + kept->used + 1));
                // These copies put in place what ma50bg would have returned, so the steps from 8.7
                // on treat both routes alike.
                std::copy(kept->iptrl.begin(), kept->iptrl.end(), keep.at(ko.iptrl + j1));
                std::copy(kept->iptru.begin(), kept->iptru.end(), keep.at(ko.iptru + j1));
                std::copy(kept->ip.begin(), kept->ip.end(), iw.at(j1));
                std::copy(kept->info, kept->info + 7, info50);
                rinfo50 = kept->rinfo;
                lu_factor_cache::release(static_cast<std::int32_t>(jb - 1));
            }
            // A kept block that could not be taken is factorized afresh.
            if (!kept && !local) make_local();
            // Runs until ma50bg ends with a status other than a request for room. It is not
            // entered when kept factors were taken.
            while (!kept) {
                if (timing) vtcpu(tblock, em);
                // A lower limit for starting at all, applied before the call: the block's entries
                // with the two leading positions, or one position for each row if that is more.
                const i64 need = std::max(nzb + 2, nr);
                if (need > la - newne - kk) {
                    if (newne + kk + need > int32_top) internal_stop(errmes, "E-MinMMNZ too large", termination::user_err_id);
                    grow(jb, kk, newne + kk + need, true);
                }
                // ma50bg gets everything behind the earlier factors, capped because its length
                // argument has 32 bits.
                const i64 lfact = std::min(la - newne - kk, int32_top);
                // The addresses are worked out on every pass because grow may have moved the
                // storage since the last one. Row and column pointers are the block's local ones.
                ma50bg(static_cast<std::int32_t>(nr), static_cast<std::int32_t>(nc), static_cast<std::int32_t>(nzb),
                       job, a + k0pos, irn + k0pos, keep.at(ko.iptrd + j1), cntl50, icntl50, iw.at(j1),
                       colperm.data(), static_cast<std::int32_t>(np), static_cast<std::int32_t>(lfact),
                       a + newne + kk, irn + newne + kk, keep.at(ko.iptrl + j1), keep.at(ko.iptru + j1), w,
                       iw.at(i64(m) + 1), info50, rinfo50, mmdebg, debg_, holdint, holdreal, errmes);
                if (info50[0] != ma50b_status::needs_room) break;
                float tg0 = 0.0f, tg1 = 0.0f;
                vtcpu(tg0, em);
                const bool retry = !debg(128);
                // In reuse mode the caller is told with -7 to start over instead of the storage
                // being grown, unless switch 36 asks for growth. The jump skips step 8.9, so the
                // global numbering is restored first.
                if (reusejob1 && !debg(36)) {
                    info(1) = -7;
                    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                           "\\\\n Since JOB=1, will redo LU from scratch rather than increasing MMNZ.\\\\n");
                    undo_local();
                    goto finish;
                }
                // holdint names the length the interrupted block needs in order to go on, counted
                // from the block's own start, so the entries and the earlier factors are added.
                const i64 newmin = newne + kk + holdint[ma50b_hold::pos_minlfactnew - 1];
                if (newmin > int32_top) internal_stop(errmes, "E-MinMMNZ too large", termination::user_err_id);
                grow(jb, kk, newmin, retry);
                vtcpu(tg1, em);
                ++nrealloc;
                trealloc += tg1 - tg0;
            }

            // 8.7 Fill statistics.
            const std::int32_t status = info50[0];
            const bool factored = status >= 0;
            i64 mf = 0;
            // The factors begin with two leading positions, and the second integer there is the
            // row count of the dense part. ma50c reads the same value as irnf_[1].
            if (factored || status == -3) mf = irn[newne + kk + 2 - 1];
            if (factored) {
                // The last column pointer includes the two leading positions, which are taken off
                // again. With a pointer of 12 and mf = 3 the count is 12 + 9 - 2 = 19.
                const i64 count = i64(keep(ko.iptrl + j2)) + mf * mf - 2;
                kxma48b1::totnzludiag = i32(i64(kxma48b1::totnzludiag) + count);
                if (debg(137)) {
                    const float nr2 = static_cast<float>(nr) * static_cast<float>(nr);
                    vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0,
                                           "MA48B. Number of nonzeros in LU decomp of block ", num(jb),
                                           " is ", num(count), ".");
                    vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0,
                                           "MA48B. Number of rows for block is ", num(nr),
                                           ". Number of full rows is ", num(mf), ".");
                    vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, "MA48B. Original block is ",
                                           m_str::str_from_re(100.0f * static_cast<float>(nzb) / nr2), "% full, LU is ",
                                           m_str::str_from_re(100.0f * static_cast<float>(count) / nr2), "% full.");
                }
                if (count > kxma48b1::maxnzludiag) {
                    kxma48b1::maxnzludiagblocknumber = i32(jb);
                    kxma48b1::maxnzludiag = i32(count);
                    kxma48b1::nzbeforelargestnzlu = i32(nzb);
                    if (debg(137))
                        vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0,
                                               "MA48B. New largest. [Block number ", num(jb),
                                               ", LuNz this block is ", num(count), ".]");
                }
            }

            // 8.8 Block timing.
            if (timing) {
                float now = 0.0f;
                vtcpu(now, em);
                // tblock is read again on each pass of the loop, so the time covers the last
                // ma50bg call and not the growths before it.
                const float t = now - tblock;
                const std::string type = keep(ko.mblock + 3 * jb) < 0 ? "triangular" : "non-triangular";
                if (debg(117))
                    vt_output::vt_to_out_8(vt_output::out_mode::terminal, 0, "MA48BG. Block ", num(jb),
                                           ", size ", num(nr), " (", type,
                                           "). CPU=", trimmed(vtfmt::format_real(t, "F12.2")) + " seconds");
                if (debg(127)) {
                    // A new longest time pushes the former one down to second place. A time equal
                    // to the longest can still take second place.
                    if (t > largest.t) {
                        second = largest;
                        largest = {t, jb, nr, type};
                    } else if (t > second.t) {
                        second = {t, jb, nr, type};
                    }
                }
            }

            // 8.9
            undo_local();

            // 8.10 Block status.
            if (status == -6) {
                info(1) = -6;
                lp_pair(lp, icntl(3), " Error return from MA48B/BD with JOB greater than 1",
                        " and entries dropped during previous factorization");
                goto finish;
            }
            if (status < -7) {
                info(1) = -7;
                lp_pair(lp, icntl(3), " Error return from MA48B/BD with JOB=2 because ",
                        " the matrix is incompatible with expectations");
                goto finish;
            }
            // -3 is let through because it only reports a shortage, which step 8.10 collects over
            // all blocks; other negative values at this point are unexpected.
            if (status < 0 && status != -3) {
                vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                                       " [MA48BG. MA50BG returned INFO(1)=", num(status), ".]");
                internal_stop(errmes, "E-Unexpected MA50BG status " + std::to_string(status));
            }
            if (status == -3) info(1) = -3;
            // The test is on info(1), not on this block's status: after the first shortage, later
            // blocks only add their needs to info(4). kk stays put, so their factors are not kept.
            if (info(1) == -3) {
                info(4) = i32(i64(info(4)) + info50[3]);
            } else {
                // A block needs its own length on top of the entries and the factors before it.
                // The largest such total is the length for the whole run, since early blocks may
                // need more working room than they finally use.
                info(4) = i32(std::max<i64>(info(4), newne + kk + info50[3]));
                // The start is counted from the end of the permuted entries, so the first stored
                // block gets 1; ma48c adds newne to it.
                keep(ko.kblock + 3 * jb) = i32(kk + 1);
                const i64 nf = nc - np;
                // Values and integers share one position range. Behind the packed columns the
                // dense part takes mf * nf values but mf + nf integers, so kk moves by the larger:
                // 9 for mf = nf = 3, yet 4 for mf = 3 and nf = 1.
                kk += keep(ko.iptrl + j2) + std::max(mf * nf, mf + nf);
                // Rank deficiency is a warning, so the loop goes on. A later shortage replaces the
                // 2 with -3.
                if (status == ma50b_status::rank_deficient) info(1) = 2;
            }
            // 8.11
            rinfo += rinfo50;
            info(5) += info50[4];
            info(6) += info50[5];
        }
    }

    // 9. After the last block.
    if (debg(127)) {
        if (largest.t > 0.0f)
            vt_output::vt_to_out_8(vt_output::out_mode::terminal, 0, "Largest CPU is block ",
                                   num(largest.block), ", size ", num(largest.nr), " (", largest.type,
                                   "). CPU=", trimmed(vtfmt::format_real(largest.t, "F12.2")) + " seconds");
        if (second.t > 0.0f)
            vt_output::vt_to_out_8(vt_output::out_mode::terminal, 0, "2nd largest CPU is block ",
                                   num(second.block), ", size ", num(second.nr), " (", second.type,
                                   "). CPU=", trimmed(vtfmt::format_real(second.t, "F12.2")) + " seconds");
    }
    // Even when the factors fit in less, the move into block order needs twice the number of
    // entries, so no smaller length is reported.
    info(4) = i32(std::max<i64>(info(4), 2 * i64(ne)));
    // Block 1 used this slot for its factor start. Putting the count back lets ma48c find it, and
    // the start is not lost because ma48c takes it as 1 for block 1.
    keep(ko.kblock + 3) = nb;
    if (info(1) == -3 && lp > 0 && icntl(3) > 0) {
        std::string msg;
        vtio::write_line(lp, " Error return from MA48B/BD because LA is" + vtfmt::format_int(la, "I10"), msg);
        vtio::write_line(lp, " and must be at least" + vtfmt::format_int(info(4), "I10"), msg);
    } else if (info(1) != -3 && listings) {
        ma48b_listing::exit(listing(), info_, rinfo);
    }

finish:
    // 10. End.
    vtbas1_variables::totalcpuforreallocatesma48 += trealloc;
    // The failure exits through finish also pass here, so growths made before a failure are
    // counted and reported too.
    if (sw178 && nrealloc > 0) {
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, " There were ", num(nrealloc),
                               " reallocations of MMNZ etc in MA48BG via routine KXSVRAMNZ.");
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "  CPU time for these reallocations was ",
                               trimmed(vtfmt::format_real(trealloc, "F12.2")), " seconds.");
    }
}
