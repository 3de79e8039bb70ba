// The reports at the end of a simulation (see run_reports.hpp).
#include "simulation/run_reports.hpp"

#include "simulation/road_state.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <limits>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "closure/arg_lists.hpp"
#include "closure/cmdfile_choice.hpp"
#include "closure/component_numbers.hpp"
#include "closure/end_of_run.hpp"
#include "closure/one_variable.hpp"
#include "closure/range_checks.hpp"
#include "closure/run_state.hpp"
#include "closure/solution_records.hpp"
#include "closure/step_setup.hpp"
#include "closure/subinterval_solutions.hpp"
#include "closure/shocks.hpp"
#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/kxrcw1.hpp"
#include "cmdfile/kxrcw2.hpp"
#include "cmdfile/kxstmnz.hpp"
#include "cmdfile/newtr.hpp"
#include "cmdfile/newtrptlog.hpp"
#include "cmdfile/verbal_description.hpp"
#include "cmdfile/vtcm.hpp"
#include "datastatements/value_writer.hpp"
#include "files/close_position.hpp"
#include "files/creation_info.hpp"
#include "files/open_files.hpp"
#include "files/temp_delete_copy.hpp"
#include "runfiles/mslave.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/header_lookup.hpp"
#include "files/kxdebg.hpp"
#include "headerarray/typed_get_put.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "files/file_names.hpp"
#include "linearsolution/work_records.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "linearsolution/lhs_labels.hpp"
#include "manualrefs/vtmanref.hpp"
#include "platform/record_io.hpp"
#include "memory/kxmnz.hpp"
#include "memory/model_sizes.hpp"
#include "memory/kxrun1.hpp"
#include "memory/psimmod1.hpp"
#include "modeltables/aux_files.hpp"
#include "modeltables/bcv_file.hpp"
#include "runfiles/coefficient_work_files.hpp"
#include "modeltables/kxbas1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/condensed_layout.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/pointer_holders.hpp"
#include "modeltables/program_callbacks.hpp"
#include "programs/program_blocks.hpp"
#include "runtime/m_str.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/run_file_guard.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_labels.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace model_program::simulation {

void nonzero_report(bool use48, std::string& errmes) {
    using m_str::str_from_int;
    if (!use48) znnz2::minnz2 = znnz2::minnz1;
    say("\\\\n (Minimum values for successful completion seem to be:\\\\n   MMNZ=" + str_from_int(znnz2::minnz).chars() +
        ", MMNZ1=" + str_from_int(znnz2::minnz1).chars() + ", MMNZ2=" + str_from_int(znnz2::minnz2).chars() + ".)");
    if (vt::trim_right(vb::compressma48a) != "no")
        say("  (But if you reset these parameters,\\\\n    ideally set them a few percent higher.)");
    if (kxmnz::numnwalnz <= 0) return;
    say("\\\\n %% ADVICE. During this run MMNZ,MMNZ1 were\\\\n      reallocated " + str_from_int(kxmnz::numnwalnz).chars() +
        " times. This may have\\\\n    slowed down this run considerably.");
    const float t = vb::totalcpuforreallocatesma48;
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
    bool have = false;
    for (const float r : {kxbas1::maxresidrat1wholesim, kxbas1::maxresidrat2wholesim, kxbas1::maxresidrat3wholesim}) {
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
        const std::int32_t nm = std::max(run.files->nmstsl, 1);
        vt::array1<std::int32_t> nwens(nm, 0);
        for (std::int32_t k = 1; k <= nm && static_cast<std::size_t>(k) <= C.nwens.size(); ++k)
            nwens(k) = C.nwens[static_cast<std::size_t>(k - 1)];
        znrens(nwens, kxrcw1::autacc, C.alloksubint, run.files->nsint, nm, nm, run.files->mstsl, qrinc1::totrow,
               errmes);
    }
    if (!shsolcheck1::shsolcheckfatalerror) return;
    say("");
    for (const std::string& l : shsolcheck2::shsolcheckmess)
        if (!vt::trim(l).empty()) say(std::string(vt::trim(l)));
    say(" [Size of error is " + m_str::str_from_re(shsolcheck1::shsolcheckerrorreal).chars() + ".]");
    if (shsolcheck1::numshsolfatalerrors > 1)
        say("There were a total of " + m_str::str_from_int(shsolcheck1::numshsolfatalerrors).chars() +
            " such errors during the run.The information above relates to the first of these.");
    say("Sorry, the above probably indicates a bug in this program.");
    if (debg(30)) {
        say(" [Suppress the associated fatal error.]");
        return;
    }
    stop("E-Shock/Solution check problem", termination::prog_err_id);
}

}  // namespace model_program::simulation
