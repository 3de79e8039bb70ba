// Automatic accuracy: whether a subinterval is accurate, the range tests that make one be done
// again, the figures of the subintervals kept, and the convergence warnings of the backsolved
// variables.
#pragma once

#include <cstdint>
#include <string>

#include "cmdfile/file_settings.hpp"

namespace model_program::simulation {

// Automatic accuracy, after the extrapolation round of a subinterval: whether the calculations
// agree to the accuracy figures on the percentage of the values the criterion asks for; the
// figures of an accepted subinterval join the accuracy summaries.
bool subinterval_accurate(const kxondf_args& f);
// The range test of the updated values (after a step) or the extrapolated ones,
// as the run's settings ask; false when, under automatic accuracy, a value out of its range makes
// the subinterval to be done again (once false, false for the rest of the subinterval).
bool updated_values_in_range(range_test_modes::updated_kind kind);
// Automatic accuracy: the figures of the subinterval just judged join the summaries once it is
// kept; one kept although not accurate (at the least length) makes the run's accuracy too low.
void keep_subinterval_figures(bool accurate);
// Automatic accuracy: the subinterval is done again, from the values it started from.
void redo_subinterval();
// End of the run: the convergence warnings of the backsolved variables (kxwmve), for a run with
// automatic accuracy or more than one subinterval.
void convergence_warnings(std::string& errmes);
// End of the run (from accuracy_reports): the accuracy faces of a run with automatic accuracy.
void automatic_accuracy_summary(const kxondf_args& f);

}  // namespace model_program::simulation
