// The subset-map store and its 4-byte copies for writing.
#include <algorithm>

#include "memory/qrinc6.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_text_number.hpp"

namespace qrinc6 {

void allssm(std::string_view action, std::int64_t n1, std::string& errmes) {
    vt_callinfo::scope ci("ALLSSM");
    // "d" releases the old store and then allocates like "p"; another action stops before dssmp or
    // the store changes.
    if (vt_tables::action_is(action, "d")) {
        if (!ssmp.release()) {
            vt_tables::stop_release("ALLSSM", errmes);
            return;
        }
    } else if (!vt_tables::action_is(action, "p")) {
        errmes = "E-Unexpected ACTION";
        termination::error_stop("ALLSSM", errmes, termination::prog_err_id);
        return;
    }
    dssmp = n1;
    if (!ssmp.allocate(n1)) {
        vt_tables::stop_alloc("ALLSSM", errmes);
        return;
    }
    // Map entries start as zero, so none holds leftover memory before it is set.
    std::fill(ssmp.begin(), ssmp.end(), std::int64_t{0});
}

void setupssi4(std::string& errmes) {
    vt_callinfo::scope ci("SetupSSI4");
    // Dropping earlier copies first lets this be called again after the maps have changed, with
    // the copies made at the new sizes.
    deallssi4(errmes);
    vti8toi4(dssmp, dssmpi4, errmes);
    vti8toi4(nssmp, nssmpi4, errmes);
    using kdkxcom1::mmnss;
    if (!ssmpi4.allocate(dssmpi4) || !ssmpsti4.allocate(std::int64_t{mmnss} + 1) || !ssiosi4.allocate(mmnss)) {
        vt_tables::stop_alloc("SetupSSI4", errmes);
        return;
    }
    // Counts from the tables are checked against what exists before they index anything.
    const std::int64_t nss = kdkxcom1::numss;
    // ssmpst is read one entry further than ssios: 3 subsets need 4 entries of ssmpst and its
    // copy, but 3 of ssios. The map entries are bounded by nssmpi4, the converted count.
    if (nss < 0 || nss + 1 > std::min(kdkxcom1::ssmpst.size(), ssmpsti4.size()) ||
        nss > std::min(kdkxcom1::ssios.size(), ssiosi4.size()) || nssmpi4 > std::min(ssmp.size(), ssmpi4.size())) {
        termination::error_stop("SetupSSI4", "E-Subset map counts beyond their arrays", termination::prog_err_id);
        return;
    }
    for (std::int64_t i = 1; i <= nss + 1; ++i) vti8toi4(kdkxcom1::ssmpst(i), ssmpsti4(i), errmes);
    for (std::int64_t i = 1; i <= nss; ++i) vti8toi4(kdkxcom1::ssios(i), ssiosi4(i), errmes);
    for (std::int64_t i = 1; i <= nssmpi4; ++i) vti8toi4(ssmp(i), ssmpi4(i), errmes);
}

// Only the arrays go; dssmpi4 and nssmpi4 keep their values until setupssi4 converts them anew or
// reset clears them.
void deallssi4(std::string&) {
    ssmpi4.release();
    ssmpsti4.release();
    ssiosi4.release();
}

void reset() {
    ssmp.reset();
    nssmp = 0;
    dssmp = 0;
    ssmpi4.reset();
    nssmpi4 = 0;
    dssmpi4 = 0;
    ssmpsti4.reset();
    ssiosi4.reset();
}

}  // namespace qrinc6
