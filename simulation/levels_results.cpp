// The levels results of a simulation (see levels_results.hpp).
#include "simulation/levels_results.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "headerarray/typed_get_put.hpp"
#include "memory/model_sizes.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_say.hpp"
#include "simulation/accumulation.hpp"
#include "simulation/road.hpp"

namespace model_program::levels {

namespace {

namespace kd = kdkxcom1;

// Guards prelev: set once it is filled, cleared when the arrays are sized again or a run starts.
bool kept = false;  // the levels before the simulation are in prelev

bool listed(std::int32_t v) {
    return kd::vcstat(v) == 'c' || kd::vcstat(v) == 'b';
}

// The variables whose levels go on the Solution file, in variable order.
std::vector<std::int32_t> levels_variables() {
    std::vector<std::int32_t> vs;
    std::int32_t k = 0;
    for (std::int32_t v = 1; v <= kd::numvc; ++v) {
        if (!listed(v)) continue;
        // Counts every listed variable, flagged or not, because vclvc1 is indexed by this count
        // and not by v. With statuses 'c', 'o', 'b', variable 3 has k = 2 and its flag is
        // vclvc1(2).
        ++k;
        if (k <= qrinc1::vclvc1.size() && qrinc1::vclvc1(k) == 'y') vs.push_back(v);
    }
    return vs;
}

}  // namespace

bool results_wanted(bool requested, bool simulates, bool usoebc) {
    bool has_levels = false;
    for (std::int32_t v = 1; v <= kd::numvc; ++v) has_levels = has_levels || kd::vclev(v) > 0;
    if (usoebc && requested)
        vt_output::say(
            "\\\\n Levels results will not be available since are\\\\n starting from existing Equations "
            "and BCV files.");
    return requested && simulates && has_levels && !usoebc;
}

void size_after_preliminary_pass(std::string& errmes) {
    // A number of 0 or less in the table names no levels coefficient.
    vt::array1<std::int32_t> lev(std::max(kd::numvc, 1), 0);
    for (std::int32_t v = 1; v <= kd::numvc; ++v) lev(v) = std::max(kd::vclev(v), 0);
    std::int32_t tlval = 0;
    // This call must come before the loop below, since levels_variables reads the vclvc1 flags it
    // works out.
    kxlevc(kd::mmnvc, kd::numvc, kd::vcstat, kd::ncp, lev, qrinc1::numbvc, qrinc1::numbvc, qrinc1::vclvc1,
           tlval, errmes);
    // Each levels coefficient holds one real value per component of its variable.
    for (const std::int32_t v : levels_variables()) {
        const std::int32_t c = kd::vclev(v);
        // The range test on c comes first, so cstp is never indexed with a number outside the
        // table. An unsuitable coefficient starts at 0 and skips the product.
        std::int64_t n = c >= 1 && c <= kd::numcs && kd::cstp(c) == 'r' ? 1 : 0;
        // Stopping once the product passes the component count keeps it from overflowing. For 6
        // components, dimensions 2, 3, 1 give 2, 6, 6 and match; 2, 4 give 8 and end the loop as a
        // mismatch. A negative dimension gives -1, which also ends it. The max with 1 lets a
        // variable of 0 components enter the loop, so that a zero dimension can bring n down to 0.
        for (std::int32_t j = 1; n > 0 && n <= std::max(kd::ncp(v), 1) && j <= kd::mmnargs; ++j)
            n = kd::csdim(c, j) < 0 ? -1 : n * kd::csdim(c, j);
        if (n != kd::ncp(v)) {
            vt_output::say("\\\\n The levels coefficient of variable " +
                           std::string(vt::trim_right(kd::vcnam(v))) +
                           " does not hold one real value for each of its " + std::to_string(kd::ncp(v)) +
                           " components.");
            stop_program("E-Unexpected VCLV", termination::prog_err_id);
        }
    }
    qrinc5::tlval = tlval;
    // The arrays are sized anew next, so prelev has to be filled again.
    kept = false;
    qrinc5::alllva(std::max(tlval, 1), true, errmes);
}

void keep_pre_simulation_levels() {
    // A second call would overwrite the starting levels with values the run has since changed.
    if (kept || qrinc5::tlval <= 0) return;
    std::int64_t at = 0;
    for (const std::int32_t v : levels_variables()) {
        std::int64_t n = 0;
        const float* p = simulation::coefficient_storage(kd::vclev(v), n);
        // Values are packed variable by variable with no gaps; write_records walks the same order
        // to pair each with its result.
        for (std::int64_t i = 0; i < n && at < qrinc5::tlval && p != nullptr; ++i)
            qrinc5::prelev(++at) = p[i];
    }
    kept = true;
}

void write_records(std::int32_t u, std::string& errmes) {
    const std::int32_t tlval = qrinc5::tlval;
    if (!kept || tlval <= 0) return;
    const std::int32_t nbvc = std::max(qrinc1::numbvc, 1);
    vt::array1<std::int32_t> flags(nbvc, 0);
    for (std::int32_t k = 1; k <= qrinc1::numbvc && k <= qrinc1::vclvc1.size(); ++k)
        flags(k) = qrinc1::vclvc1(k) == 'y' ? 1 : 0;
    vt::array1<float> pre(tlval, 0.0f), post(tlval, 0.0f), change(tlval, 0.0f);
    std::int32_t at = 0;
    for (const std::int32_t v : levels_variables())
        for (std::int32_t c = 1; c <= kd::ncp(v) && at < tlval; ++c) {
            ++at;
            const double before = qrinc5::prelev(at);
            const double x = simulation::result({v, c});
            // With a level of 200 and a result of 5, a 'p' variable ends at 210 and any other at
            // 205.
            const double after = kd::vctp(v) == 'p' ? before * (1.0 + x / 100.0) : before + x;
            qrinc5::pstlev(at) = static_cast<float>(after);
            pre(at) = qrinc5::prelev(at);
            post(at) = qrinc5::pstlev(at);
            // Taken from the double values, so rounding may make it differ slightly from PSLV less
            // PRLV.
            change(at) = static_cast<float>(after - before);
        }
    putim(u, "LVVC", flags, nbvc, 1, qrinc1::numbvc, 1, "1 for each variable with levels results", errmes);
    putrm(u, "PRLV", pre, tlval, 1, tlval, 1, "Levels before the simulation", errmes);
    putrm(u, "PSLV", post, tlval, 1, tlval, 1, "Levels after the simulation", errmes);
    putrm(u, "CHLV", change, tlval, 1, tlval, 1, "Change in the levels", errmes);
}

// Clearing the flag is enough: write_records then writes nothing until the levels are kept again.
void reset() { kept = false; }

}  // namespace model_program::levels
