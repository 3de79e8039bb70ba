// The accumulation of the step results over the passes of a calculation, the calculations of a
// subinterval and the subintervals of the run, and the extrapolation from the calculations.
#pragma once

#include <cstdint>
#include <string>

#include "cmdfile/file_settings.hpp"
#include "simulation/value_indices.hpp"

namespace model_program::simulation {

// Pass 1 of a later calculation, before its statements: the updated coefficients back at the
// values the simulation started from.
void start_later_calculation();
// After the statements of a step pass: Gragg's and the midpoint method take the updated values
// from the values one step before.
void after_step_pass();
// The head of a subinterval: its calculations begin.
void start_subinterval();
// After the calculations of a subinterval: its result joins those of the subintervals before, and
// the extrapolation accuracy file, when the run has one, receives the subinterval's block.
void end_of_subinterval();
// End of calculation k: its result kept, its updated values kept for the extrapolation.
void end_of_calculation(std::int32_t k, std::string& errmes);
// The extrapolation round: results and updated values from the calculations.
void extrapolate(std::string& errmes);
// Post-simulation pass 2: the simulation's result (of the whole run) into every variable's
// storage, for the post-simulation statements.
void results_into_variables();
// The last accumulated result of component k (for the levels results and tests).
float result(variable_component k);
// The current values of real coefficient csno as one flat run of n values (null, n = 0, when it
// has none).
float* coefficient_storage(std::int32_t csno, std::int64_t& n);

}  // namespace model_program::simulation
