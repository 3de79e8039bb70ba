// The levels results of a simulation: for every condensed or backsolved variable whose levels
// values a coefficient holds (the variable table's VCLV), its levels before the simulation, after
// it and their change, put on the Solution file.
#pragma once

#include <cstdint>
#include <string>

namespace model_program::levels {

// Set-up, once the run's settings are known: whether the run puts levels results on its Solution
// file. Only a run that simulates a model with levels values, not starting from existing
// Equations and BCV files, does; that last run says so when levels results were asked for.
bool results_wanted(bool requested, bool simulates, bool usoebc);

// After the preliminary pass, when levels results are wanted: the levels flags of the condensed
// or backsolved variables (vclvc1) and their component count (tlval), and the levels arrays at
// that size. A levels coefficient that does not hold one real value for each component of its
// variable stops the run (a damaged table file).
void size_after_preliminary_pass(std::string& errmes);

// The run's first step, before it changes any value: the levels before the simulation (prelev),
// kept once for the whole run.
void keep_pre_simulation_levels();

// End of the run, on the open Solution file: the levels after the simulation (pstlev) from each
// variable's result (a percentage change compounds, a change adds), then the records "LVVC" (per
// condensed or backsolved variable in variable order, 1 when its levels are on the file, else 0),
// "PRLV" (levels before), "PSLV" (levels after) and "CHLV" (after less before), tlval reals each
// in the order of those variables and their components. Nothing when there are none.
void write_records(std::int32_t u, std::string& errmes);

// The levels kept before the simulation forgotten (the start of a run).
void reset();

}  // namespace model_program::levels
