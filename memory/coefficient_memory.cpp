// Coefficient storage statement by statement (kxchmembefig, kxchmemaftig), the coefficient
// memory counters (kxcsmem) and the whole-model operations (kxalanpc, kxdaac, kxchmmtog).
#include "memory/coefficient_memory.hpp"

#include <algorithm>

#include "cmdfile/kxrcw2.hpp"
#include "files/kxdebg.hpp"
#include "memory/coefficient_sizes.hpp"
#include "memory/kxrun1.hpp"
#include "memory/psimmod1_standin.hpp"
#include "memory/qrinc1.hpp"
#include "memory/scratch_coefficients.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_error_classes.hpp"

namespace {

constexpr std::int32_t debug_skip_writes_displays = 234;  // later WRITEs and DISPLAYs do not count
constexpr std::int32_t stack_size_limit = 100;             // kxchmmtog leaves larger sets alone

using coefficient_memory::st;

[[noreturn]] void internal_stop(std::string_view routine, std::string_view text) {
    termination::error_stop(routine, text, termination::prog_err_id);
    std::abort();  // error_stop returns only for input errors in recovery mode
}

bool is_kind(std::int32_t igno, std::string_view kind) { return kdkxcom1::igtp(igno) == kind; }

// Builds the start of every statement's list and the loop depth after every group. Positions
// from the tables are checked here once, so the per-statement calls index them directly.
void build_tables(std::string_view routine) {
    using namespace kdkxcom1;
    st.tables_built = false;
    st.pass_built = false;
    const std::int32_t n = numig;
    if (n < 0 || ncsrig.size() < n || igtp.size() < n || igtbn.size() < n)
        internal_stop(routine, "E-Instruction-group table shorter than NUMIG");
    st.skip.assign(static_cast<std::size_t>(n) + 2, 0);
    st.depth.assign(static_cast<std::size_t>(n) + 1, 0);
    st.first_bad_loop_group = 0;
    std::int64_t total = 0;
    std::int32_t depth = 0;
    for (std::int32_t g = 1; g <= n; ++g) {
        st.skip[static_cast<std::size_t>(g)] = total;
        if (ncsrig(g) < 0) internal_stop(routine, "E-Negative NCSRIG");
        total += ncsrig(g);
        if (igtp(g) == "lp" && st.first_bad_loop_group == 0) {
            const std::int32_t row = igtbn(g);
            const char be = row >= 1 && row <= numloopig && row <= mmnloopig
                                ? loopigarray[static_cast<std::size_t>(row) - 1].beginendtype
                                : ' ';
            if (be == 'b') ++depth;
            else if (be == 'e') --depth;
            else st.first_bad_loop_group = g;
        }
        st.depth[static_cast<std::size_t>(g)] = depth;
    }
    st.skip[static_cast<std::size_t>(n) + 1] = total;
    if (total > tcsrig || total > csrig.size()) internal_stop(routine, "E-Coefficient lists run past TCSRIG");
    st.examined.assign(static_cast<std::size_t>(std::max(numcs, 0)) + 1, 0);
    st.built_numig = n;
    st.built_tcsrig = tcsrig;
    st.built_numcs = numcs;
    st.built_numloopig = numloopig;
    st.tables_built = true;
}

void ensure_tables(std::string_view routine) {
    using namespace kdkxcom1;
    if (!st.tables_built || st.built_numig != numig || st.built_tcsrig != tcsrig || st.built_numcs != numcs ||
        st.built_numloopig != numloopig)
        build_tables(routine);
}

void check_igno(std::string_view routine, std::int32_t thisigno) {
    if (thisigno < 1 || thisigno > kdkxcom1::numig) internal_stop(routine, "E-Unexpected THISIGNO");
}

// Coefficient at position k of statement igno's list (no bounds beyond the list are possible:
// the lists were checked against TCSRIG when the tables were built).
std::int32_t list_entry(std::int32_t igno, std::int32_t k) {
    return kdkxcom1::csrig(st.skip[static_cast<std::size_t>(igno)] + k);
}

void check_csno(std::string_view routine, std::int32_t csno) {
    if (csno > kdkxcom1::numcs) internal_stop(routine, "E-Coefficient number in CSRIG out of range");
}

// Whether a later group takes part in the needed-later scan on this pass.
bool examined_group(std::int32_t g) {
    using namespace kdkxcom1;
    if (doig(g) == 'y') return true;
    if (!is_kind(g, "st") && !is_kind(g, "ss")) return false;
    const char ps = igpostsim(g);
    return (ps == 'n' && qrinc1::prelim) || (ps == 'y' && psimmod1::postsimpass2);
}

// The last examined group that needs each coefficient, and the last examined WRITE of it to a
// header-array file: one walk over all lists.
void build_pass(std::string_view routine) {
    using namespace kdkxcom1;
    const bool skip_wr_ds = kxdebg::debg(debug_skip_writes_displays) != 0;
    st.last_need.assign(static_cast<std::size_t>(std::max(numcs, 0)) + 1, 0);
    st.last_header_write.assign(static_cast<std::size_t>(std::max(numcs, 0)) + 1, 0);
    for (std::int32_t g = 1; g <= numig; ++g) {
        if (!examined_group(g)) continue;
        std::vector<std::int32_t>* mark = nullptr;
        if (is_kind(g, "fm") || is_kind(g, "rd") || is_kind(g, "st")) {
            mark = &st.last_need;
        } else if (!skip_wr_ds && is_kind(g, "ds")) {
            mark = &st.last_need;
        } else if (!skip_wr_ds && is_kind(g, "wr")) {
            const std::int32_t row = igtbn(g);
            if (row < 1 || row > numwr || row > wrfln.size()) internal_stop(routine, "E-WRITE row out of range");
            const std::int32_t file = wrfln(row);
            if (file < 1 || file > numfl || file > flfm.size()) internal_stop(routine, "E-WRITE file out of range");
            mark = flfm(file) == 'h' ? &st.last_header_write : &st.last_need;
        }
        if (mark == nullptr) continue;
        const std::int32_t n = ncsrig(g);
        for (std::int32_t k = 1; k <= n; ++k) {
            const std::int32_t cs = list_entry(g, k);
            if (cs >= 1 && cs <= numcs) (*mark)[static_cast<std::size_t>(cs)] = g;
        }
    }
    st.pass_prelim = qrinc1::prelim;
    st.pass_postsim2 = psimmod1::postsimpass2;
    st.pass_debug234 = skip_wr_ds;
    st.pass_last_igno = 0;
    st.pass_built = true;
}

// A new pass starts when the pass flags change or a statement comes again; statements outside
// every LOOP run once a pass, in order, and only those reach the scan.
void ensure_pass(std::string_view routine, std::int32_t thisigno) {
    if (!st.pass_built || st.pass_prelim != qrinc1::prelim || st.pass_postsim2 != psimmod1::postsimpass2 ||
        st.pass_debug234 != (kxdebg::debg(debug_skip_writes_displays) != 0) || thisigno <= st.pass_last_igno)
        build_pass(routine);
    st.pass_last_igno = thisigno;
}

// Stops the run when a coefficient about to be freed fails its range test.
void range_test_before_free(std::int32_t csno, std::string& errmes) {
    (void)csno;
    (void)errmes;
    // Connected to the range test of the data statements when it is available.
    internal_stop("KXCHMEMAFTIG", "E-Range test of a freed coefficient not available");
}

// Writes a coefficient about to be freed to the CVL file.
void cvl_write_before_free(std::int32_t csno, std::string& errmes) {
    (void)csno;
    (void)errmes;
    // Connected to the coefficient writer of the data statements when it is available.
    internal_stop("KXCHMEMAFTIG", "E-CVL write of a freed coefficient not available");
}

// Range test, CVL record, then release of one coefficient that no later statement needs.
bool free_unneeded(std::int32_t thisigno, std::int32_t csno, bool assigns, std::string& errmes) {
    using namespace kdkxcom1;
    if (!csisallocated(csno)) return false;
    if (csvrp(csno) != 0) range_test_before_free(csno, errmes);
    if (kxrun1::wrcvl && !qrinc1::prelim) cvl_write_before_free(csno, errmes);
    if (kxbas1::datamanipminmem) scratch_coefficients::save_before_free(csno, thisigno, assigns, errmes);
    kxda1c(csno);
    return true;
}

}  // namespace

namespace coefficient_memory {

later_use needed_later(std::int32_t csno, std::int32_t thisigno) {
    constexpr std::string_view routine = "KXCHMEMAFTIG";
    ensure_tables(routine);
    check_igno(routine, thisigno);
    if (csno < 1 || csno > kdkxcom1::numcs) internal_stop(routine, "E-Coefficient number in CSRIG out of range");
    if (!st.pass_built || st.pass_prelim != qrinc1::prelim || st.pass_postsim2 != psimmod1::postsimpass2 ||
        st.pass_debug234 != (kxdebg::debg(debug_skip_writes_displays) != 0))
        build_pass(routine);
    later_use u;
    u.needed = st.last_need[static_cast<std::size_t>(csno)] > thisigno;
    u.header_write = st.last_header_write[static_cast<std::size_t>(csno)] > thisigno;
    return u;
}

void forget_tables() {
    st.tables_built = false;
    st.pass_built = false;
}

void reset() { st = state{}; }

}  // namespace coefficient_memory

void kxchmembefig(std::int32_t thisigno, std::string& errmes) {
    constexpr std::string_view routine = "KXCHMEMBEFIG";
    vt_callinfo::scope ci(routine);
    using namespace kdkxcom1;
    ensure_tables(routine);
    check_igno(routine, thisigno);
    const std::int32_t n = ncsrig(thisigno);
    const bool minmem = kxbas1::datamanipminmem;

    // 1-4. The statement's own coefficient.
    std::int32_t own = 0;
    if ((is_kind(thisigno, "rd") || is_kind(thisigno, "fm")) && n >= 1) own = list_entry(thisigno, 1);
    bool allocated = false;
    if (own >= 1) {
        check_csno(routine, own);
        if (!csisallocated(own)) {
            kxal1c(own);
            allocated = true;
            if (!minmem || n <= 1) {
                kxcsmem(errmes);
                return;
            }
        }
    }
    if (!minmem || n <= 1) return;

    // 5. Copies read back for earlier statements are not current for this one.
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::int32_t cs = list_entry(thisigno, k);
        if (cs < 1) continue;
        check_csno(routine, cs);
        scratch_coefficients::forget_readback(cs);
    }
    // Minimum-memory mode: the other coefficients come back from their scratch copies.
    for (std::int32_t k = 2; k <= n; ++k) {
        const std::int32_t cs = list_entry(thisigno, k);
        if (cs < 1) continue;
        check_csno(routine, cs);
        if (csisallocated(cs)) continue;
        kxal1c(cs);
        scratch_coefficients::read_back(cs, thisigno, errmes);
        allocated = true;
    }
    // 6.
    if (allocated) kxcsmem(errmes);
}

void kxchmemaftig(std::int32_t thisigno, std::string& errmes) {
    constexpr std::string_view routine = "KXCHMEMAFTIG";
    vt_callinfo::scope ci(routine);
    using namespace kdkxcom1;
    if (!kxbas1::datamaniplowmem && !kxbas1::datamanipminmem) return;
    ensure_tables(routine);
    check_igno(routine, thisigno);
    igdone(thisigno) = true;
    const bool formula = is_kind(thisigno, "fm");
    if (!formula && !is_kind(thisigno, "ds") && !is_kind(thisigno, "st") && !is_kind(thisigno, "wr")) return;

    // 4. Nothing is freed inside a LOOP.
    if (st.first_bad_loop_group != 0 && st.first_bad_loop_group <= thisigno)
        internal_stop(routine, "E-Expect begin or end");
    const std::int32_t depth = st.depth[static_cast<std::size_t>(thisigno)];
    if (depth > 0) return;
    if (depth < 0) internal_stop(routine, "E-Expect LoopDepth non-negative");

    // 5-7. Each coefficient of the list once: kept when a later statement needs it.
    ensure_pass(routine, thisigno);
    const std::int64_t stamp = ++st.stamp;
    const std::int32_t n = ncsrig(thisigno);
    const std::int32_t own = formula && n >= 1 ? list_entry(thisigno, 1) : 0;
    bool freed = false;
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::int32_t cs = list_entry(thisigno, k);
        if (cs < 1) {
            if (formula) break;
            continue;
        }
        check_csno(routine, cs);
        std::int64_t& seen = st.examined[static_cast<std::size_t>(cs)];
        if (seen == stamp) continue;
        seen = stamp;
        if (cssize(cs) <= 1) continue;
        if (csmpdm(cs) >= 1 && csmpcd(cs) >= 1) continue;
        if (st.last_need[static_cast<std::size_t>(cs)] > thisigno) continue;
        // Kept for a later WRITE to a header-array file: this one and the rest of the list stay.
        if (st.last_header_write[static_cast<std::size_t>(cs)] > thisigno) return;
        if (free_unneeded(thisigno, cs, cs == own, errmes)) freed = true;
    }

    // 8. Minimum-memory mode: every coefficient of the list is spilled and freed.
    if (kxbas1::datamanipminmem) {
        for (std::int32_t k = 1; k <= n; ++k) {
            const std::int32_t cs = list_entry(thisigno, k);
            if (cs < 1) continue;
            check_csno(routine, cs);
            if (csisallocated(cs)) scratch_coefficients::save_before_free(cs, thisigno, cs == own, errmes);
            kxda1c(cs);
        }
        if (n >= 1) kxcsmem(errmes);
        return;
    }
    // 9.
    if (freed) kxcsmem(errmes);
}

void kxcsmem(std::string& errmes) {
    (void)errmes;
    vt_callinfo::scope ci("KXCSMEM");
    using namespace kdkxcom1;
    totucmem = 0;
    totprecsmemnow = 0;
    totpostcsmemnow = 0;
    const std::int32_t n = std::min<std::int64_t>({numcs, cssize.size(), csisallocated.size(), cspostsim.size()});
    for (std::int32_t cs = 1; cs <= n; ++cs) {
        if (cssize(cs) <= 0 || !csisallocated(cs)) continue;
        if (cspostsim(cs) == 'y') totpostcsmemnow += kxcssizebytes(cs);
        else totprecsmemnow += kxcssizebytes(cs);
    }
    maxprecsmem = std::max(maxprecsmem, totprecsmemnow);
    maxpostcsmem = std::max(maxpostcsmem, totpostcsmemnow);
}

void kxalanpc(std::string& errmes) {
    (void)errmes;
    vt_callinfo::scope ci("KXALANPC");
    using namespace kdkxcom1;
    for (std::int32_t cs = 1; cs <= numcs; ++cs)
        if (cspostsim(cs) == 'n' && !csisallocated(cs)) kxal1c(cs);
}

void kxdaac(std::string& errmes) {
    (void)errmes;
    vt_callinfo::scope ci("KXDAAC");
    using namespace kdkxcom1;
    for (std::int32_t cs = 1; cs <= numcs; ++cs)
        if (csisallocated(cs)) kxda1c(cs);
}

void kxchmmtog(std::string& errmes) {
    vt_callinfo::scope ci("KXCHMMTOG");
    using namespace kdkxcom1;
    std::int32_t largest = 1;
    for (std::int32_t s = 1; s <= numst; ++s)
        if (stpostsim(s) == 'n') largest = std::max(largest, ssz(s));
    if (largest > stack_size_limit) return;
    qrinc1b::dmmtog = largest;
    qrinc1b::deallril(errmes);
    qrinc1b::allril(qrinc1b::mmqrrs, qrinc1b::mmqris, qrinc1b::mmqrlg, errmes);
}
