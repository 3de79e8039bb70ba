// The reports at the end of a simulation (see run_reports.hpp).
#include "simulation/run_reports.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "closure/end_of_run.hpp"
#include "closure/run_state.hpp"
#include "cmdfile/kxrcw1.hpp"
#include "linearsolution/solution_blocks.hpp"
#include "manualrefs/vtmanref.hpp"
#include "memory/kxmnz.hpp"
#include "modeltables/kxbas1.hpp"
#include "runfiles/mslave.hpp"
#include "simulation/road_blocks.hpp"
#include "simulation/road_state.hpp"

namespace model_program::simulation {

// Prints the three minimum sizes on every call. The advice further down depends on how often the
// storage was reallocated.
void nonzero_report(bool use48, std::string& errmes) {
    using m_str::str_from_int;
    // Without use48 the MMNZ2 figure is taken from MMNZ1. This overwrites the shared value in
    // znnz2, not a local copy, and must come before the message that prints it.
    if (!use48) znnz2::minnz2 = znnz2::minnz1;
    say("\\\\n (Minimum values for successful completion seem to be:\\\\n   MMNZ=" + str_from_int(znnz2::minnz).chars() +
        ", MMNZ1=" + str_from_int(znnz2::minnz1).chars() + ", MMNZ2=" + str_from_int(znnz2::minnz2).chars() + ".)");
    if (vt::trim_right(vb::compressma48a) != "no")
        say("  (But if you reset these parameters,\\\\n    ideally set them a few percent higher.)");
    // With no reallocation counted there is nothing to advise, so the report ends after the
    // minimum sizes.
    if (kxmnz::numnwalnz <= 0) return;
    say("\\\\n %% ADVICE. During this run MMNZ,MMNZ1 were\\\\n      reallocated " + str_from_int(kxmnz::numnwalnz).chars() +
        " times. This may have\\\\n    slowed down this run considerably.");
    const float t = vb::totalcpuforreallocatesma48;
    // The time is shown only when CPU times are known, and then above 200 seconds, or above zero
    // with debug switch 178. So 150 seconds appears only with the switch, and exactly 200 counts
    // as not above the limit.
    if (vb::pgknowscputimes && (t > 200.0f || (debg(178) && t > 0.0f)))
        say("  These reallocations added about " + m_str::str_from_re(t, "F12.2").chars() +
            " seconds to\\\\n   the total CPU time for this run.");
    say("  We strongly suggest that you include an appropriate\\\\n    statement of the form \"start with mmnz = "
        "<value> ;\"\\\\n      in your Command file.");
    vtmanref::manreftt("vtd3.13.3", "[See section 13.3 of VTD-3.]", errmes);
    say("  [Be guided by the minimum values shown just above.]");
}

void accuracy_reports(std::string& errmes) {
    newton_error_report(errmes);
    // The accuracy faces: under automatic accuracy with the figures of the kept subintervals.
    if (kxrcw1::autacc) {
        automatic_accuracy_summary(*run.files);
    } else if (kxlowacc::programaccuracytoolow) {
        // This branch runs with automatic accuracy off, so a single zero element fills both array
        // arguments of the call.
        vt::array1<std::int32_t> none(1, 0);
        kxface("veryend", "", run.files->nmstsl, kxrcw1::autacc, 1, run.files->nsint, 1, none, none, errmes);
    }
    if (orsng::lhsmodified) {
        say("\\\\n %% LHS Matrix was structurally singular and have\\\\n   modified one or more equations in order to "
            "solve the model.");
        vtmanref::manreftt("vtd3.15.2", "[See section 15.2 of VTD-3.]", errmes);
        say("  Check the LOG file to see the details.\\\\n  Keep this in mind when looking at the simulation\\\\n   "
            "results and updated data.\\\\n");
        stop("E-LHS Structurally Singular", termination::user_err_id);
    }
    // The largest of the three maxima; one that is not a number gives way to the next.
    float m = 0.0f;
    // Tells "no number yet" apart from a maximum of 0, so the first usable ratio replaces the
    // starting value whatever its sign.
    bool have = false;
    for (const float r : {kxbas1::maxresidrat1wholesim, kxbas1::maxresidrat2wholesim, kxbas1::maxresidrat3wholesim}) {
        // A NaN taken first would stay, since std::max(m, r) returns m when the comparison is
        // false. For NaN, 0.2, 0.05 the result is 0.2; if all three are NaN it remains 0.
        if (std::isnan(r)) continue;
        m = have ? std::max(m, r) : r;
        have = true;
    }
    kxbas1::maxresidratwholesim = m;
    say((mslave::isslave ? "\\\\n Maximum residual ratio from this servant is "
                         : "\\\\n Maximum residual ratio across whole simulation is ") +
        m_str::str_from_re(m).chars() + "\\\\n");
}

void closing_reports(bool wrnens, std::string& errmes) {
    if (wrnens) {
        // At least 1, so the array below has an element even when nmstsl is 0.
        const std::int32_t nm = std::max(run.files->nmstsl, 1);
        vt::array1<std::int32_t> nwens(nm, 0);
        // Copies from the 0-based C.nwens to a 1-based array, bounded by both sizes: with nm = 3
        // and two stored counts, the third stays 0.
        for (std::int32_t k = 1; k <= nm && static_cast<std::size_t>(k) <= C.nwens.size(); ++k)
            nwens(k) = C.nwens[static_cast<std::size_t>(k - 1)];
        znrens(nwens, kxrcw1::autacc, C.alloksubint, run.files->nsint, nm, nm, run.files->mstsl, qrinc1::totrow,
               errmes);
    }
    // Everything below concerns a failed check; other runs finish here.
    if (!shsolcheck1::shsolcheckfatalerror) return;
    say("");
    for (const std::string& l : shsolcheck2::shsolcheckmess)
        if (!vt::trim(l).empty()) say(std::string(vt::trim(l)));
    say(" [Size of error is " + m_str::str_from_re(shsolcheck1::shsolcheckerrorreal).chars() + ".]");
    if (shsolcheck1::numshsolfatalerrors > 1)
        say("There were a total of " + m_str::str_from_int(shsolcheck1::numshsolfatalerrors).chars() +
            " such errors during the run.The information above relates to the first of these.");
    say("Sorry, the above probably indicates a bug in this program.");
    // Debug switch 30 returns before the stop: the messages above are still printed, but the run
    // is not ended here.
    if (debg(30)) {
        say(" [Suppress the associated fatal error.]");
        return;
    }
    stop("E-Shock/Solution check problem", termination::prog_err_id);
}

}  // namespace model_program::simulation
