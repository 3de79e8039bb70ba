// The generated data module, its allocator and descriptors, and the fixed callbacks.
#include "programs/data_module.hpp"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "memory/coefficient_sizes.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/kxincf.hpp"
#include "modeltables/program_callbacks.hpp"
#include "modeltables/table_alloc.hpp"
#include "platform/large_pages.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"

namespace model_c1 {
// Empties the arrays and this module's own flags only. kdkxcom1::csisallocated keeps its values,
// and while an entry there is still true kxal1cv2 returns without allocating, so the coefficient
// table has to be cleared as well before storage can be built again.
void reset() {
    c00001.clear();
    c00002.clear();
    c00003.clear();
    c00003dbl.clear();
    c00004.clear();
    c00004dbl.clear();
    allocated.fill(false);
    c00004_rows = 0;
}

}  // namespace model_c1

namespace {

using namespace model_c1;

// Gives the array n elements, each T(), or reports false instead of letting the exception out, so
// that ssal1c can turn a failure into its own error stop. The seam is asked before anything else,
// so a refusal leaves the array as it was.
template <typename T>
bool allocate(vt::array1<T>& a, std::int64_t n) {
    if (!vt_alloc_seam::allocation_allowed()) return false;
    try {
        // The storage of a coefficient is asked for in large pages: over a set of millions of
        // elements, storage brought in page by page of 4 KiB costs more than reading the values
        // into it. Reserved first, so that the advice is in place before the first page is touched.
        a.vec().reserve(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
        vtkern::prefer_large_pages(a.data(), a.vec().capacity() * sizeof(T));
        a.assign(n, T());
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        // reserve throws length_error, not bad_alloc, when n is above what a vector can ever hold;
        // both count as a failed allocation.
        return false;
    }
    return true;
}

// Clearing a vector keeps its capacity, so shrink_to_fit is what asks for the memory to be given
// back. On an array that is already empty this changes nothing.
template <typename T>
void release(vt::array1<T>& a) {
    a.clear();
    a.vec().shrink_to_fit();
}

bool in_range(std::int32_t csno) {
    return csno >= 1 && csno <= numcs;
}

// Reals are held in the double twin when coefficients are kept in double precision.
bool doubles() {
    // Read afresh at each call and not stored with the allocation. The flag must therefore stay
    // the same from allocation to last use: if it changed in between, ssctp would point at the
    // twin that was never filled.
    return kxbas1::usedoublec;
}

// Without incflg nothing is written: new storage keeps its zeros and existing storage its values.
// The start value is a float, so the integer coefficients get it cut toward zero (2.7 gives 2),
// and the double twins get the float widened, with no digits gained.
void fill_start_values(std::int32_t csno) {
    if (!kxincf::incflg) return;
    const float v = kxincf::incfrl;
    switch (csno) {
        case 1: std::fill(c00001.begin(), c00001.end(), static_cast<std::int32_t>(v)); break;
        case 2: std::fill(c00002.begin(), c00002.end(), static_cast<std::int32_t>(v)); break;
        case 3:
            if (doubles()) std::fill(c00003dbl.begin(), c00003dbl.end(), static_cast<double>(v));
            else std::fill(c00003.begin(), c00003.end(), v);
            break;
        case 4:
            if (doubles()) std::fill(c00004dbl.begin(), c00004dbl.end(), static_cast<double>(v));
            else std::fill(c00004.begin(), c00004.end(), v);
            break;
        default: break;
    }
}

}  // namespace

namespace model_c5 {

// Allocation and filling are separate steps: a coefficient that already has storage skips the
// first and can still be refilled by the second. The number is checked before it is used as an
// index into allocated.
void ssal1c(bool doalloc, bool doinit, std::int32_t csno, const std::array<std::int64_t, 2>& sizes,
            std::string& errmes) {
    vt_callinfo::scope ci("SSAL1C");
    kxtarsz2("cs", csno, errmes);
    if (!in_range(csno)) {
        termination::error_stop("SSAL1C", "E-Unexpected CSNO", termination::prog_err_id);
        return;
    }
    if (doalloc && !allocated[static_cast<std::size_t>(csno)]) {
        const std::int64_t n1 = std::max<std::int64_t>(sizes[0], 0);
        const std::int64_t n2 = std::max<std::int64_t>(sizes[1], 0);
        // Arrays over set 3 follow its run-time size, never a fixed bound.
        const std::int64_t over_set3 = std::max<std::int64_t>(n1, 1);
        // Only the twin of the current precision gets storage; the other stays empty. With set 3
        // empty, coefficients 1 to 3 still get one element, while coefficient 4 with sizes 0 and 5
        // gets none.
        bool ok = true;
        switch (csno) {
            case 1: ok = allocate(c00001, over_set3); break;
            case 2: ok = allocate(c00002, over_set3); break;
            case 3: ok = doubles() ? allocate(c00003dbl, over_set3) : allocate(c00003, over_set3); break;
            case 4:
                ok = doubles() ? allocate(c00004dbl, n1 * n2) : allocate(c00004, n1 * n2);
                // The element count alone does not give the shape, so the leading dimension is
                // kept for ssctp, and only once the storage exists.
                if (ok) c00004_rows = n1;
                break;
            default: break;
        }
        if (!ok) {
            termination::error_stop("SSAL1C", "E-Allocation failed for coefficient storage", termination::alloc_err_id,
                                    vt_tables::status_no_memory);
            // Leaves before the flag is set, so a failed coefficient does not pass as allocated
            // and is not filled.
            return;
        }
        allocated[static_cast<std::size_t>(csno)] = true;
    }
    if (doinit) fill_start_values(csno);
}

}  // namespace model_c5

namespace model_c6 {

// Frees both twins without asking for the precision, so the release is complete whichever one was
// in use. It clears this module's flag only; the one in the coefficient table is cleared by
// fixed_kxda1c.
void ssda1c(std::int32_t csno) {
    switch (csno) {
        case 1: release(c00001); break;
        case 2: release(c00002); break;
        case 3:
            release(c00003);
            release(c00003dbl);
            break;
        case 4:
            release(c00004);
            release(c00004dbl);
            c00004_rows = 0;
            break;
        // Returns before the flag is touched, because an unknown number would index outside
        // allocated.
        default: return;
    }
    allocated[static_cast<std::size_t>(csno)] = false;
}

}  // namespace model_c6

namespace model_c3 {

// The descriptors get the address of the storage itself, so they hold only until the coefficient
// is released or allocated again and must then be fetched anew.
void ssctp(std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers& cvdp, tpcsvcipointers& cvip, tpcscpointers&,
           std::string&) {
    switch (csno) {
        case 1: cvip.pivalues(1).point_at(c00001.data(), {c00001.size()}); break;
        case 2: cvip.pivalues(1).point_at(c00002.data(), {c00002.size()}); break;
        case 3:
            if (doubles()) cvdp.pdvalues(1).point_at(c00003dbl.data(), {c00003dbl.size()});
            else cvrp.prvalues(1).point_at(c00003.data(), {c00003.size()});
            break;
        case 4: {
            const std::int64_t rows = c00004_rows;
            const std::int64_t n = doubles() ? c00004dbl.size() : c00004.size();
            // The column count is worked out from the total: 15 elements with 3 rows give 5
            // columns. The test on rows avoids a division by zero when set 1 is empty.
            const std::int64_t cols = rows > 0 ? n / rows : 0;
            if (doubles()) cvdp.pdvalues(2).point_at(c00004dbl.data(), {rows, cols});
            else cvrp.prvalues(2).point_at(c00004.data(), {rows, cols});
            break;
        }
        default: termination::error_stop("SSCTP", "E-Unexpected CSNO", termination::user_err_id);
    }
}

// The model has no updates and no variables.
void ssutp(std::int32_t, tpcsvcrpointers&, tpcsvcdpointers&, std::string&) {}
void ssvtp(std::int32_t, tpcsvcrpointers&, tpcsvcdpointers&, std::string&) {}

}  // namespace model_c3

namespace {
// The order must follow the members of generated_storage. ssutp and ssvtp have the same signature,
// so swapping them would still compile.
model_program::generated_storage norvak_storage() {
    return {model_c3::ssctp, model_c3::ssutp, model_c3::ssvtp, model_c5::ssal1c, model_c6::ssda1c};
}
// The data module the callbacks reach.
model_program::generated_storage active = norvak_storage();
}  // namespace

// Works from the flags in kdkxcom1, while ssal1c keeps its own in model_c1. With doalloc the
// coefficient is sized, allocated and recorded; without it, existing storage can only be refilled.
void kxal1cv2(bool doalloc, bool doinit, std::int32_t csno, std::string& errmes) {
    vt_callinfo::scope ci("KXAL1CV2");
    namespace k = kdkxcom1;
    if (csno < 1 || csno > std::min<std::int64_t>(k::numcs, k::csisallocated.size())) {
        termination::error_stop("KXAL1CV2", "E-CSNO out of range", termination::prog_err_id);
        return;
    }
    if (!doalloc) {
        if (!k::csisallocated(csno)) {
            termination::error_stop("KXAL1CV2", "E-Expect CSNO to be allocated", termination::prog_err_id);
            return;
        }
        // The sizes are not looked at when doalloc is false, so zeros will do.
        if (doinit) active.ssal1c(false, true, csno, {0, 0}, errmes);
        return;
    }
    // An allocated coefficient is left alone here even when doinit is set; refilling it takes a
    // call with doalloc false.
    if (k::csisallocated(csno)) return;

    // Dimension sizes from the argument sets, with their multipliers.
    const std::int32_t nind = std::clamp(k::csnind(csno), 0, k::mmnargs);
    // Starting from 1 gives a coefficient without arguments exactly one element.
    std::array<std::int64_t, 2> sizes{1, 1};
    std::int64_t count = 1;
    for (std::int32_t i = 1; i <= nind; ++i) {
        // csstnp gives the 1-based place of the first argument's set in csstn, and the other
        // arguments follow it: with a start of 4, the second argument is read at 5. A place or set
        // number outside its table yields size 0, which makes the whole count 0.
        const std::int32_t p = k::csstnp(csno) + i - 1;
        const std::int32_t setno = (p >= 1 && p <= qrinc1::csstn.size()) ? qrinc1::csstn(p) : 0;
        const std::int32_t size = (setno >= 1 && setno <= k::ssz.size()) ? std::max(k::ssz(setno), 0) : 0;
        if (i <= 2) sizes[static_cast<std::size_t>(i - 1)] = size;
        k::csdim(csno, i) = size;
        // The multiplier is the distance between neighbours along a dimension, first dimension
        // fastest. Sizes 3 and 5 give multipliers 1 and 3 and a count of 15, so element (2,2) lies
        // 1 + 3 = 4 places after the first.
        k::csmult(csno, i) = i == 1 ? 1 : std::int64_t{k::csdim(csno, i - 1)} * k::csmult(csno, i - 1);
        count *= size;
    }
    // The unused dimensions are filled too, with size 1 and the last real multiplier, so nothing
    // from earlier use stays in the row.
    for (std::int32_t i = nind + 1; i <= k::mmnargs; ++i) {
        k::csdim(csno, i) = 1;
        k::csmult(csno, i) = nind == 0 ? 1 : k::csmult(csno, nind);
    }
    active.ssal1c(true, doinit, csno, sizes, errmes);
    // This is the product of the set sizes, so it can be 0 where ssal1c still holds one element.
    k::cssize(csno) = count;
    k::csisallocated(csno) = true;
}

namespace {

// The descriptors go through their initializers before the check, so this happens even when the
// call ends in the error stop.
void fixed_kxctp(std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers& cvdp, tpcsvcipointers& cvip,
                 tpcscpointers& cscp, std::string& errmes) {
    vt_callinfo::scope ci("KXCTP");
    kxbas1::kxinitspv3(cvrp, errmes);
    kxbas1::kxinitdpv3(cvdp, errmes);
    kxbas1::kxinitipv3(cvip, errmes);
    kxbas1::kxinitcp(cscp, errmes);
    if (csno < 1 || csno > kdkxcom1::csisallocated.size() || !kdkxcom1::csisallocated(csno)) {
        termination::error_stop("KXCTP", "E-Coeff not allocated", termination::prog_err_id);
        return;
    }
    active.ssctp(csno, cvrp, cvdp, cvip, cscp, errmes);
}

void fixed_kxvtp(std::int32_t vcno, tpcsvcrpointers& cvrp, tpcsvcdpointers& cvdp, std::string& errmes) {
    kxbas1::kxinitspv3(cvrp, errmes);
    kxbas1::kxinitdpv3(cvdp, errmes);
    active.ssvtp(vcno, cvrp, cvdp, errmes);
}

// Allocates and fills in one call. The callback has no error argument, so the text in the local
// errmes goes no further than this function.
void fixed_kxal1c(std::int32_t csno) {
    std::string errmes;
    if (csno >= 1 && csno <= kdkxcom1::csisallocated.size() && kdkxcom1::csisallocated(csno)) return;
    kxal1cv2(true, true, csno, errmes);
}

// A number that is out of range or not allocated is passed over silently, so a second release does
// no harm. Clearing the table flag lets kxal1cv2 allocate the coefficient again.
void fixed_kxda1c(std::int32_t csno) {
    if (csno < 1 || csno > kdkxcom1::csisallocated.size() || !kdkxcom1::csisallocated(csno)) return;
    active.ssda1c(csno);
    kdkxcom1::csisallocated(csno) = false;
}

// The post-simulation character of a table row: 'n' for number 0 or less.
template <typename Column>
void post_sim_char(const Column& col, std::int32_t no, char& psimch, std::string_view rout, std::string_view text) {
    if (no <= 0) {
        psimch = 'n';
        return;
    }
    // A number past the end of the column reads as a blank, which fails the next test, so it ends
    // in the same error stop as a bad character and psimch is not written.
    const char c = no <= col.size() ? col(no) : ' ';
    if (c != 'y' && c != 'n') {
        termination::error_stop(rout, text, termination::prog_err_id);
        return;
    }
    psimch = c;
}

}  // namespace

namespace model_program {

void register_fixed_callbacks() {
    register_fixed_callbacks(norvak_storage());
}

// The callbacks read active when they are called, not when they are registered, so registering
// again switches them all to the new storage. The function pointers must all be set, since they
// are called without a null check.
void register_fixed_callbacks(const generated_storage& storage) {
    active = storage;
    program_callbacks::callbacks cb;
    cb.kxctp = fixed_kxctp;
    cb.kxutp = [](std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers& cvdp, std::string& errmes) {
        active.ssutp(csno, cvrp, cvdp, errmes);
    };
    cb.kxvtp = fixed_kxvtp;
    cb.kxal1c = fixed_kxal1c;
    cb.kxda1c = fixed_kxda1c;
    cb.kdsstp = [](std::int32_t stno, char& psimch, std::string&) {
        post_sim_char(kdkxcom1::stpostsim, stno, psimch, "KDSSTP", "E-Invalid value for STPOSTSIM");
    };
    cb.kdsssp = [](std::int32_t ssno, char& psimch, std::string&) {
        post_sim_char(kdkxcom1::sspostsim, ssno, psimch, "KDSSSP", "E-Invalid value for SSPOSTSIM");
    };
    cb.kdscsp = [](std::int32_t csno, char& psimch, std::string&) {
        post_sim_char(kdkxcom1::cspostsim, csno, psimch, "KDSCSP", "E-Invalid value for CSPOSTSIM");
    };
    // These three do nothing in this program but are still registered.
    cb.vteqn1 = [](std::int32_t, std::string&, std::int32_t&, std::string&) {};
    cb.ssalvc = [](std::int32_t) {};
    cb.ssdauc = [](std::int32_t) {};
    program_callbacks::register_callbacks(std::move(cb));
}

}  // namespace model_program

namespace model_c1 {

vt::array1<std::int32_t> c00001;
vt::array1<std::int32_t> c00002;
vt::array1<float> c00003;
vt::array1<double> c00003dbl;
vt::array1<float> c00004;
vt::array1<double> c00004dbl;
// One slot more than there are coefficients, so that csno indexes it directly; all false at the
// start.
std::array<bool, numcs + 1> allocated{};
std::int64_t c00004_rows = 0;

}  // namespace model_c1
