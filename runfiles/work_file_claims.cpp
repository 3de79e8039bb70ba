// The claims a run makes on its work files of fixed names.
#include "runfiles/work_file_claims.hpp"

#include <filesystem>

#include "cmdfile/cmf_root.hpp"
#include "cmdfile/file_settings.hpp"
#include "platform/run_claim.hpp"
#include "runfiles/mslave.hpp"
#include "runfiles/run_file_guard.hpp"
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
            termination::error_stop(caller, "E-Work files belong to a run that has not ended",
                                    termination::user_err_id);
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
    if (mslave::isslave) return;  // its record is made with its folder's names
    bool cmrtok = false;
    std::string cmroot, errmes;
    std::int32_t lcmroot = 0;
    kxcmrt(cmrtok, cmroot, lcmroot, errmes);
    if (!cmrtok || lcmroot <= 0) return;
    const std::string root = cmroot.substr(0, static_cast<std::size_t>(lcmroot));
    // The earlier files a run that is gone left under reserve names come back first, so that
    // its work files are removed only once the user's files are whole again.
    const std::filesystem::path rooted(root);
    run_file_guard::put_back_reserves(rooted.has_parent_path() ? rooted.parent_path().string() : std::string());
    const std::string record = root + ".owner";
    const run_claim::claim_result c = run_claim::claim(record, true);
    // A folder that cannot take the record cannot take the work files either: their own
    // openings say so, where the run needs them.
    if (c.outcome == run_claim::claim_outcome::failed) return;
    act_on(c, record,
           "The work files named after '" + root + "' ('" + root + ".exs' and the others)", "KXCLAIM");
}

void claim_solution_work_files(bool simulates) {
    if (!simulates || mslave::isslave) return;
    // The name the file settings will take, read ahead of them.
    bool cmrtok = false, found = false;
    std::string cmroot, errmes;
    std::int32_t lcmroot = 0;
    kxcmrt(cmrtok, cmroot, lcmroot, errmes);
    const std::string name = solution_file_name(statement_read::look_ahead, cmrtok, cmroot, found, errmes);
    if (!found || name.empty()) return;  // named after the Command file, claimed already
    if (!errmes.empty() && errmes[0] == 'E') return;  // the file settings report it
    const std::string record = name + ".owner";
    const run_claim::claim_result c = run_claim::claim(record, false);
    if (c.outcome == run_claim::claim_outcome::failed) return;
    act_on(c, record, "The work files named after the Solution file '" + name + "'", "KXCLAIM");
}

void claim_servant_folder(const std::string& dir, const char* caller) {
    act_on(run_claim::claim_folder(dir), dir + "/" + run_claim::folder_record_name,
           "The servant work directory '" + dir + "' and its files", caller);
}
