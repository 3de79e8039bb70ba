// The levels errors of the equations (the Newton errors) that the run reports at the stages the
// Newton report flags ask for.
#pragma once

#include <string>

namespace model_program::simulation {

// Post-simulation pass 1 of a run that reports the Newton errors after the simulation
// ("report Newton errors = final|subinterval|all ;"): the sequencer writes the equation entries
// at the updated data and calls simulation_step, which keeps their levels errors and solves
// nothing (the contract is in docs/architecture.md).
[[nodiscard]] bool final_newton_errors_wanted();
// End of the run (from accuracy_reports): the levels errors of the equations at the stages the
// Newton report flags ask for, those above "report Newton min_error = r ;" listed.
void newton_error_report(std::string& errmes);

}  // namespace model_program::simulation
