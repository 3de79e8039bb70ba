// The stores of string-valued coefficients: allocation, the place of one value, copying one
// value out and in, and the allocated coefficient memory of the memory report.
#include <algorithm>

#include "memory/coefficient_sizes.hpp"
#include "memory/kxmemwf.hpp"
#include "memory/qrinc1.hpp"
#include "memory/string_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_output.hpp"

namespace {
// The shared steps of the two allocators; `postsim` is the cspostsim letter of their coefficients.
void allocate_store(const char* name, std::string_view action, std::int64_t n1, vt_tables::column<char>& store,
                    std::int64_t& dim, char postsim, std::string& errmes) {
    const bool is_d = vt_tables::action_is(action, "d");
    const bool is_q = vt_tables::action_is(action, "?");
    if (is_q) {
        // With "?" a store that is already long enough is left as it is, contents included: for
        // dim 500, n1 = 300 returns here. A request for 600 releases the 500 characters and
        // allocates afresh, without carrying the old values over.
        if (store.allocated() && dim >= n1) return;
        store.release();
    } else if (is_d) {
        if (!store.release()) {
            vt_tables::stop_release(name, errmes);
            return;
        }
    } else if (!vt_tables::action_is(action, "p")) {
        vt_tables::stop_action(name);
        return;
    }
    // The new length is recorded before the allocation is tried. store_for therefore takes the
    // smaller of this number and the column's real size as its bound.
    dim = n1;
    if (!store.allocate(n1)) {
        vt_tables::stop_alloc(name, errmes);
        return;
    }
    // After "p" the flags stay untouched; only "d" and "?" mark the string coefficients of this
    // store as allocated.
    if (!is_d && !is_q) return;
    using namespace kdkxcom1;
    // The count is held to the shortest of the columns read below, so numcs alone never decides
    // how far they are indexed.
    const std::int64_t ncs = std::min({std::int64_t{numcs}, cstp.size(), cspostsim.size(), csisallocated.size()});
    for (std::int32_t c = 1; c <= ncs; ++c)
        if (cstp(c) == 's' && cspostsim(c) == postsim) csisallocated(c) = true;
}

// The store, its length and its error text for a coefficient.
struct store_of {
    vt_tables::column<char>* store;
    std::int64_t dim;
    const char* dim_error;
};
// Any cspostsim letter other than 'y' selects the qrinc4 store. csno is not tested here; both
// callers pass it to getoffset1vchcs first.
store_of store_for(std::int32_t csno) {
    if (kdkxcom1::cspostsim(csno) == 'y')
        return {&psimmod2::chcsmemps, std::min(psimmod2::dimchcsmemps, psimmod2::chcsmemps.size()),
                "E-DimCHCSMemPS error"};
    return {&qrinc4::chcsmem, std::min(qrinc4::dimchcsmem, qrinc4::chcsmem.size()), "E-DimCHCSMem error"};
}
}  // namespace

namespace qrinc4 {

void allchcsmem(std::string_view action, std::int64_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLCHCSMem");
    allocate_store("ALLCHCSMem", action, n1, chcsmem, dimchcsmem, 'n', errmes);
}

void reset() {
    chcsmem.reset();
    dimchcsmem = 0;
    tpchcsmem = 0;
    tprcmdouble = 0.0;
    tpicmdouble = 0.0;
}

}  // namespace qrinc4

namespace psimmod2 {

void allchcsmemps(std::string_view action, std::int64_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLCHCSMemPS");
    allocate_store("ALLCHCSMemPS", action, n1, chcsmemps, dimchcsmemps, 'y', errmes);
}

// Positions are counted with the first index varying fastest. With set sizes 3 and 4, positions
// (2,3) and string length 12, the value number is (2-1)*1 + (3-1)*3 = 7 and the offset 7*12 = 84
// characters. A coefficient without indices skips the loop and gets offset 0.
void getoffset1vchcs(std::int32_t csno, const std::int32_t* argarray, std::int64_t& thisoffset, std::string&) {
    vt_callinfo::scope ci("GetOffset1VCHCS");
    using namespace kdkxcom1;
    if (csno < 1 || csno > std::min<std::int64_t>(numcs, cstp.size())) {
        termination::error_stop("GetOffset1VCHCS", "E - csno out of range", termination::prog_err_id);
        return;
    }
    const std::int32_t n = csnind(csno);
    // Tested before the loop, since n decides how many entries of argarray are read.
    if (n > mmnargs) {
        termination::error_stop("GetOffset1VCHCS", "E-NIND/MMCSARG problem", termination::prog_err_id);
        return;
    }
    std::int64_t offset = 0;
    std::int64_t mult = 1;
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int64_t p = std::int64_t{csstnp(csno)} + i - 1;
        // A place outside csstn is turned into set number 0, so the one test below catches both a
        // bad place and a bad set number.
        const std::int32_t s = (p >= 1 && p <= qrinc1::csstn.size()) ? qrinc1::csstn(p) : 0;
        if (s < 1 || s > ssz.size()) {
            termination::error_stop("GetOffset1VCHCS", "E-Set number out of range", termination::prog_err_id);
            return;
        }
        // A position outside its set would land in another coefficient's run.
        if (argarray[i - 1] < 1 || argarray[i - 1] > ssz(s)) {
            termination::error_stop("GetOffset1VCHCS", "E-Position outside its set", termination::prog_err_id);
            return;
        }
        offset += (std::int64_t{argarray[i - 1]} - 1) * mult;
        mult *= ssz(s);
    }
    if (cstp(csno) != 's') {
        termination::error_stop("GetOffset1VCHCS", "E-Expect string-valued Coeff here", termination::prog_err_id);
        return;
    }
    // Set only once the checks have passed; on an error the caller's value stays as it was.
    thisoffset = offset * cschlen(csno);
}

void get1vchcs(std::int32_t csno, const std::int32_t* argarray, std::int32_t dimoutputarray,
               std::int32_t outputstartpos, char* outputarray, std::int32_t& outputendpos, std::string& errmes) {
    vt_callinfo::scope ci("Get1VCHCS");
    std::int64_t offset = 0;
    getoffset1vchcs(csno, argarray, offset, errmes);
    const std::int32_t len = kdkxcom1::cschlen(csno);
    // The sum is formed in 64 bits, so a large start position cannot wrap round and pass. Start 5
    // with length 12 needs an output array of at least 16 characters.
    if (outputstartpos < 1 || std::int64_t{outputstartpos} + len - 1 > dimoutputarray) {
        termination::error_stop("Get1VCHCS", "E-Not room in output array", termination::prog_err_id);
        return;
    }
    const store_of s = store_for(csno);
    // cschwkst is a position from 1 and offset counts from 0. Start 101 with offset 84 gives first
    // = 185, and with length 12 the value ends at 196, which must not exceed the store's bound.
    const std::int64_t first = kdkxcom1::cschwkst(csno) + offset;
    if (first < 1 || first + len - 1 > s.dim) {
        termination::error_stop("Get1VCHCS", s.dim_error, termination::prog_err_id);
        return;
    }
    // The full string length is copied, padding blanks included; nothing is trimmed for the
    // caller.
    std::copy_n(s.store->data() + (first - 1), len, outputarray + (outputstartpos - 1));
    outputendpos = outputstartpos + len - 1;
}

void put1vchcs(std::int32_t csno, const std::int32_t* argarray, std::int32_t diminputarray, const char* inputarray,
               std::int32_t inputstartpos, std::int32_t inputstrlength, std::string& errmes) {
    vt_callinfo::scope ci("Put1VCHCS");
    std::int64_t offset = 0;
    getoffset1vchcs(csno, argarray, offset, errmes);
    const std::int32_t len = kdkxcom1::cschlen(csno);
    const store_of s = store_for(csno);
    const std::int64_t first = kdkxcom1::cschwkst(csno) + offset;
    const std::int64_t last = first + len - 1;
    if (first < 1 || last > s.dim) {
        if (kdkxcom1::cspostsim(csno) != 'y')
            vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, "NewTop=", std::to_string(last),
                                   ", DimCHCSMem=", std::to_string(s.dim));
        termination::error_stop("Put1VCHCS", s.dim_error, termination::prog_err_id);
        return;
    }
    // The input is read only where it lies within its array.
    const std::int32_t avail = std::max(0, diminputarray - inputstartpos + 1);
    // The shortest of the wanted length, the string length and what the input array still holds.
    // With 20 characters wanted, length 12 and an array of 10 read from position 3, avail is 8, so
    // 8 are copied and 4 blanks follow.
    const std::int32_t n = std::min({std::max(inputstrlength, 0), len, avail});
    char* to = s.store->data() + (first - 1);
    if (n > 0) std::copy_n(inputarray + (inputstartpos - 1), n, to);
    // Without the blanks, the tail of a longer earlier value would stay behind the new one.
    std::fill(to + n, to + len, ' ');
}

void csucmemalloc(std::string& errmes) {
    vt_callinfo::scope ci("CSUCMemAlloc");
    using namespace kdkxcom1;
    std::int32_t chprl = 0;
    std::int32_t chpi = 0;
    vtbnf1("chprl", chprl, errmes);
    vtbnf1("chpi", chpi, errmes);
    kxmemwf::coeffmemalloc = 0.0f;
    kxmemwf::updatedcoeffmemalloc = 0.0f;
    const std::int64_t ncs = std::min({std::int64_t{numcs}, cstp.size(), csisallocated.size()});
    for (std::int32_t c = 1; c <= ncs; ++c) {
        // Skipped before the type is looked at, so an unexpected cstp stops the report only for a
        // coefficient that has memory.
        if (!csisallocated(c) && !csucisallocated(c)) continue;
        std::int64_t bytes = 0;
        switch (cstp(c)) {
            case 'r': bytes = kxbas1::usedoublec ? 2 * chprl : chprl; break;
            case 'i': bytes = chpi; break;
            // String values count as zero here because their two stores are added whole after the
            // loop; counting them here too would double them.
            case 's': bytes = 0; break;
            default:
                termination::error_stop("CSUCMemAlloc", std::string("E-Unexpected CSTP: ") + cstp(c),
                                        termination::prog_err_id);
                return;
        }
        std::int64_t values = 0;
        kxcvsizi8("cs", c, values, errmes);
        // The product is formed in 64-bit integers and only then turned into a float. The same
        // count goes into both totals when both flags are set.
        const float count = static_cast<float>(values * bytes);
        if (csisallocated(c)) kxmemwf::coeffmemalloc += count;
        if (csucisallocated(c)) kxmemwf::updatedcoeffmemalloc += count;
    }
    kxmemwf::coeffmemalloc += static_cast<float>(qrinc4::dimchcsmem) + static_cast<float>(dimchcsmemps);
}

void reset() {
    chcsmemps.reset();
    // The length must go back together with the column, since csucmemalloc adds this number and
    // not the column's size.
    dimchcsmemps = 0;
    tpchcsmemps = 0;
    tprcmps = 0;
    tpicmps = 0;
    tprcmpsdouble = 0.0;
    tpicmpsdouble = 0.0;
}

}  // namespace psimmod2
