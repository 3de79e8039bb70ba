// The step service that the generated sequencer calls on a step pass, and the generated backsolve
// it calls; the head and the checks of every pass of a model with equations.
#pragma once

#include <string>

namespace model_program {

// The step service: called by the generated sequencer on a step pass once the equation matrix
// of the step is complete (szendn set). It sets up the closure and shocks on the first full pass,
// solves the step, puts the step's result into every variable's storage and accumulates it;
// shdone is set on return. In a run that does not simulate it only writes the equations to the
// Equations file on the first full pass.
void simulation_step(std::string& errmes);

// The generated backsolve of a model whose compiler substituted variables out, registered by the
// data module's register_callbacks (the contract is in docs/architecture.md). The step service
// calls it once the condensed variables hold the step's values, before the update block; it puts
// the step's value of every backsolved variable into that variable's storage (ssvtp).
void register_backsolve(void (*backsolve)(std::string& errmes));

namespace simulation {

// The step's equation matrix comes from the Equations file ("use equations file", the first step
// of the first subinterval):
// the sequencer skips its equation section.
bool equations_from_file();
// The pass head's part: shdone false on a pass that takes a step, true on every other.
void pass_head(bool step_pass);
// After the statements of a pass: the checks of the sequencer's report.
void check_pass(bool pgdoeq, bool pgdsim, bool fstpas);

}  // namespace simulation
}  // namespace model_program
