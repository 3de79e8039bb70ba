// Stand-in for the growth and allocation of the left-hand-side nonzero storage.
#include "memory/kxmnz_standin.hpp"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"

namespace kxmnz {

namespace {

// Resizes the shared nonzero arrays and keeps their recorded lengths in step. A growth checks the
// request against the present length, tries a padded length and then the bare minimum, and updates
// a length only after the resize succeeds. An allocation discards the old contents first. Growth
// failures go to the run's termination routine, while allocation failures return to the caller in
// errmes.
constexpr std::int64_t largest_length = std::numeric_limits<std::int32_t>::max();

// Tries to resize both arrays to n elements; false when memory cannot be had.
template <typename A, typename B>
bool try_grow(A& a, B* b, std::int64_t n) {
    try {
        a.resize(n);
        if (b) b->resize(n);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

}  // namespace

void kxsvramnz(std::string_view caller, std::string_view dowhich, bool trymore, std::int64_t newminvalue,
               bool& reallocnotdone, std::string& errmes) {
    reallocnotdone = false;
    const bool fr = dowhich == "fr";
    if (!fr && dowhich != "3") {
        errmes = "E-Unexpected DOWHICH: " + std::string(dowhich);
        termination::error_stop("KXSVRAMNZ", errmes, termination::prog_err_id);
        return;
    }
    const std::int64_t present = fr ? std::min(mmnz, mmnz1) : mmnz2;
    if (newminvalue <= 0 || newminvalue <= present || newminvalue > largest_length) {
        errmes = "E-Unexpected NEWMINVALUE in KXSVRAMNZ";
        termination::error_stop("KXSVRAMNZ", errmes, termination::prog_err_id);
        return;
    }
    (void)caller;
    std::int64_t want = newminvalue;
    // With newminvalue 1000 and growthpercent 50 the first try is 1500, and 1000 remains as the
    // fallback. The 64-bit product cannot overflow, as both factors fit in 32 bits.
    if (trymore && growthpercent > 0)
        want = std::min<std::int64_t>(largest_length, newminvalue + newminvalue * growthpercent / 100);
    bool ok = false;
    for (std::int64_t n : {want, newminvalue}) {
        if (fr) {
            ok = try_grow(eqcoef, &eqrow, n);
            if (ok) mmnz = mmnz1 = static_cast<std::int32_t>(n);
        } else {
            // The null pointer carries a type only so that B can be deduced; eqcol is resized
            // alone.
            ok = try_grow(eqcol, static_cast<vt::array1<float>*>(nullptr), n);
            if (ok) mmnz2 = static_cast<std::int32_t>(n);
        }
        // Without padding both tries are equal, so a failed first try is not repeated.
        if (ok || n == newminvalue) break;
    }
    if (!ok) {
        vt_output::vt_to_out_1('t', 0, "\\\\n ** Reallocation failed.");
        errmes = "E-Reallocation failed";
        termination::error_stop("KXSVRAMNZ", errmes, termination::alloc_err_id, 5014);
    }
}

void allmnz(std::string_view action, std::int32_t size, std::int32_t size1, std::string& errmes) {
    if (action != "e") {
        errmes = "E-Unexpected ACTION in ALLMNZ";
        return;
    }
    if (size1 < size) {
        errmes = "E-MMNZ/MMNZ1 problem";
        return;
    }
    eqcoef.clear();
    eqrow.clear();
    eqcol.clear();
    // Zeroed before allocating, so that a failure leaves lengths that match the emptied arrays.
    mmnz = mmnz1 = mmnz2 = 0;
    try {
        // A size of 0 or less still gives one element.
        eqcoef.assign(std::max(size, 1), 0.0f);
        eqrow.assign(std::max(size1, 1), 0);
        eqcol.assign(std::max(size1, 1), 0);
    } catch (const std::bad_alloc&) {
        eqcoef.clear();
        eqrow.clear();
        eqcol.clear();
        errmes = "E-Allocation of MMNZ arrays failed";
        return;
    }
    mmnz = std::max(size, 1);
    mmnz1 = mmnz2 = std::max(size1, 1);
}

}  // namespace kxmnz
