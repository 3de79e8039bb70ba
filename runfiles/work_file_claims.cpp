// The claims a run makes on its work files of fixed names.
#include "runfiles/work_file_claims.hpp"

#include "cmdfile/cmf_root.hpp"
#include "platform/run_claim.hpp"
#include "runfiles/mslave.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"

namespace {

using vt_output::say;

// The refusal, the removals and the failure of a claim; `what` names the claimed files in the
// refusal's first line.
void act_on(const run_claim::claim_result& c, const std::string& record, const std::string& what,
            const char* caller) {
    for (const std::string& name : c.removed)
        say(" %% Removed work file '" + name + "' of an earlier run that did not end.");
    switch (c.outcome) {
        case run_claim::claim_outcome::taken: return;
        case run_claim::claim_outcome::held:
            say("\\\\n %% " + what + "\\\\n   belong to another run, which has not ended: process " + c.holder.pid +
                ", started " + c.holder.started + ".\\\\n   Wait until it has ended, or run from another folder.");
            termination::error_stop(caller, "E-Work files belong to a run that has not ended", termination::user_err_id);
            return;
        case run_claim::claim_outcome::foreign:
            say("\\\\n %% UNABLE TO CREATE NEW FILE '" + record + "'.");
            say(" A file of this name exists already. It has been left as it is.");
            termination::error_stop(caller, "E-Unable to claim the run's work files", termination::user_err_id);
            return;
        case run_claim::claim_outcome::failed:
            say("\\\\n %% UNABLE TO CREATE NEW FILE '" + record + "': " + c.msg + ".");
            termination::error_stop(caller, "E-Unable to claim the run's work files", termination::user_err_id);
            return;
    }
}

}  // namespace

void claim_root_work_files() {
    if (mslave::isslave) return;
    bool cmrtok = false;
    std::string cmroot, errmes;
    std::int32_t lcmroot = 0;
    kxcmrt(cmrtok, cmroot, lcmroot, errmes);
    if (!cmrtok || lcmroot <= 0) return;
    const std::string root = cmroot.substr(0, static_cast<std::size_t>(lcmroot));
    const std::string record = root + ".owner";
    const run_claim::claim_result c = run_claim::claim(record, true);
    // A folder that cannot take the record cannot take the work files either: their own
    // openings say so, where the run needs them.
    if (c.outcome == run_claim::claim_outcome::failed) return;
    act_on(c, record,
           "The work files named after '" + root + "' ('" + root + ".exs' and the others)", "KXCLAIM");
}

void claim_servant_folder(const std::string& dir, const char* caller) {
    act_on(run_claim::claim_folder(dir), dir + "/" + run_claim::folder_record_name,
           "The servant work directory '" + dir + "' and its files", caller);
}
