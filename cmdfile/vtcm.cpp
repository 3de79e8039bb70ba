// The command-file store: allocation of its arrays and of the raw lines.
#include "cmdfile/vtcm.hpp"

#include <algorithm>
#include <new>

#include "platform/large_pages.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_text.hpp"

namespace vtcm {

namespace {
constexpr std::int32_t alloc_fail_status = 5014;
constexpr std::int32_t release_fail_status = 1;
}  // namespace

// With "d" the present store is released and the code then falls into the same allocation as "p",
// so both actions end with a fresh store.
void vtalcm(std::string_view action, std::int32_t nstat, std::int32_t nchar, std::string& errmes) {
    vt_callinfo::scope ci("VTALCM");
    const std::string_view act = vt::trim_right(action);
    if (act == "d") {
        if (!statements_allocated) {
            termination::error_stop("VTALCM", errmes, termination::dealloc_err_id, release_fail_status);
            return;
        }
        cmst.clear();
        cmen.clear();
        cmch.clear();
        statements_allocated = false;
    } else if (act != "p") {
        errmes = "E-Unexpected ACTION";
        termination::error_stop("VTALCM", errmes, termination::prog_err_id);
        return;
    }
    // After "d" the flag is already down, so this stops only a "p" on a live store.
    if (statements_allocated) {
        termination::error_stop("VTALCM", errmes, termination::alloc_err_id, alloc_fail_status);
        return;
    }
    mmcm = nstat;
    mmcmch = nchar;
    try {
        // Zero starts make statement_text give an empty text for statements not stored yet.
        cmst.assign(nstat, 0);
        cmen.assign(nstat, 0);
        // A large store is asked for in large pages before its first touch: the storing reading
        // then takes a fault per 2 MiB instead of one per 4 KiB page.
        cmch.vec().clear();
        // The room is reserved but not written, so the page advice below comes before the first
        // touch. A negative nchar becomes 0 instead of a huge unsigned size.
        cmch.vec().reserve(static_cast<std::size_t>(std::max<std::int32_t>(nchar, 0)));
        vtkern::prefer_large_pages(cmch.data(), cmch.vec().capacity());
        cmch.allocate_unset(nchar);
#if defined(VT_BOUNDS_CHECK)
        std::fill(cmch.begin(), cmch.end(), unset_mark);
#endif
    } catch (const std::bad_alloc&) {
        termination::error_stop("VTALCM", errmes, termination::alloc_err_id, alloc_fail_status);
        return;
    }
    // Raised last, so a failed allocation never leaves the store marked as allocated.
    statements_allocated = true;
}

// Unlike vtalcm this may be called again without a release: the old lines are dropped and the flag
// stays down until the new room exists.
void vtalcmfl(std::int32_t nlines, std::string& errmes) {
    vt_callinfo::scope ci("VTALCMFL");
    cmflines.clear();
    cmflines_allocated = false;
    dimcmflines = nlines;
    try {
        cmflines.assign(nlines);
    } catch (const std::bad_alloc&) {
        termination::error_stop("VTALCMFL", errmes, termination::alloc_err_id, alloc_fail_status);
        return;
    }
    cmflines_allocated = true;
}

void release_cmflines(std::string_view caller, std::string& errmes) {
    if (!cmflines_allocated) {
        termination::error_stop(caller, errmes, termination::dealloc_err_id, release_fail_status);
        return;
    }
    // Gives the memory back, which clear would not; numcmflines and dimcmflines keep their values.
    cmflines.release();
    cmflines_allocated = false;
}

// The sign of cmst is only the found mark. With cmst(k) = -11 and cmen(k) = 15 the view starts at
// offset 10 and holds 5 characters.
std::string_view statement_text(std::int32_t k) {
    const std::int32_t s = cmst(k) < 0 ? -cmst(k) : cmst(k);
    const std::int32_t e = cmen(k);
    if (s < 1 || e < s) return {};
    return std::string_view(cmch.data() + (s - 1), static_cast<std::size_t>(e - s + 1));
}

std::int64_t first_unset_position() {
    // Bounded by the arrays as well as ncm, so the scan stays inside them.
    const std::int64_t n = std::min<std::int64_t>({ncm, cmst.size(), cmen.size()});
    for (std::int64_t k = 1; k <= n; ++k) {
        const std::int64_t s = cmst(k) < 0 ? -static_cast<std::int64_t>(cmst(k)) : cmst(k);
        const std::int64_t e = std::min<std::int64_t>(cmen(k), cmch.size());
        for (std::int64_t i = std::max<std::int64_t>(s, 1); i <= e; ++i)
            if (cmch(i) == unset_mark) return i;
    }
    return 0;
}

// Needs no allocated store, where action "d" would stop.
void reset() {
    cmch.clear();
    cmst.clear();
    cmen.clear();
    ncm = mmcm = mmcmch = 0;
    statements_allocated = false;
    cmflines.clear();
    numcmflines = dimcmflines = 0;
    cmflines_allocated = false;
}

}  // namespace vtcm
