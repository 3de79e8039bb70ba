// ma48i and mc20a.
#include "sparselu/lu_controls.hpp"

#include <string>

#include "files/kxdebg.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "sparselu/lu_view.hpp"

// Fills the two control arrays with their defaults and, independently, sorts matrix entries into
// column order without a second copy of them. The sort counts the entries of each column, turns
// the counts into start positions, moves entries along the cycles of the permutation, then
// restores the starts that the moves advanced.
void ma48i(float* cntl_, std::int32_t* icntl_) {
    sparselu::view1<float> cntl(cntl_, lu_arrays::ncntl);
    sparselu::view1<std::int32_t> icntl(icntl_, lu_arrays::nicntl);
    cntl(1) = kxdebg::debg(207) != 0 ? 0.5f : 0.4f;
    cntl(2) = 0.1f;
    cntl(3) = 0.0f;
    cntl(4) = 0.0f;
    cntl(5) = 0.5f;
    const std::int32_t defaults[lu_arrays::nicntl] = {0, 0, 0, 3, 128, 1, 1, 0, 10};
    for (std::int32_t i = 1; i <= lu_arrays::nicntl; ++i) icntl(i) = defaults[i - 1];
}

void mc20a(std::int32_t nc, std::int32_t maxa, float* a_, std::int32_t* inum_, std::int32_t* jptr_,
           std::int32_t* jnum_, std::int32_t jdisp) {
    using sparselu::view1;
    view1<float> a(a_, maxa);
    view1<std::int32_t> inum(inum_, maxa), jptr(jptr_, nc), jnum(jnum_, maxa);
    // Marks a place whose entry is settled; the range check below ensures that no input entry
    // carries this value.
    const std::int32_t null = -jdisp;
    for (std::int32_t j = 1; j <= nc; ++j) jptr(j) = 0;
    // Counts per column; a work file feeds the column numbers, so they are checked.
    for (std::int32_t k = 1; k <= maxa; ++k) {
        // Summed in 64 bits so that a large column number cannot overflow before the range test.
        const std::int64_t jc = std::int64_t(jnum(k)) + jdisp;
        if (jc < 1 || jc > nc) {
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, " [MC20A. Entry ",
                                   m_str::str_from_int(k), " has column number ",
                                   m_str::str_from_int(jnum(k)), ".]");
            std::string errmes = "E-Column number out of range in MC20A";
            termination::error_stop("MC20A", errmes, termination::prog_err_id);
            return;
        }
        jptr(static_cast<std::int32_t>(jc)) += 1;
    }
    std::int32_t k = 1;
    for (std::int32_t j = 1; j <= nc; ++j) {
        // Counts 2, 0, 1 become starts 1, 3, 3: an empty column shares its start with the next.
        const std::int32_t kr = k + jptr(j);
        jptr(j) = k;
        k = kr;
    }
    // Place the entries by following cycles.
    for (std::int32_t i = 1; i <= maxa; ++i) {
        std::int32_t jce = jnum(i) + jdisp;
        if (jce == 0) continue;
        float ace = a(i);
        std::int32_t ice = inum(i);
        // Lifting entry i out leaves a hole here, and the cycle ends when an entry lands in it.
        jnum(i) = null;
        for (std::int32_t step = 1; step <= maxa; ++step) {
            const std::int32_t loc = jptr(jce);
            jptr(jce) += 1;
            const float acep = a(loc);
            const std::int32_t icep = inum(loc);
            const std::int32_t jcep = jnum(loc);
            a(loc) = ace;
            inum(loc) = ice;
            jnum(loc) = null;
            if (jcep == null) break;
            ace = acep;
            ice = icep;
            jce = jcep + jdisp;
        }
    }
    // Each jptr(j) now stands one past its column, where column j + 1 starts, so shifting by one
    // column restores the starts: 3, 3, 4 becomes 1, 3, 3.
    std::int32_t ja = 1;
    for (std::int32_t j = 1; j <= nc; ++j) {
        const std::int32_t jb = jptr(j);
        jptr(j) = ja;
        ja = jb;
    }
}
