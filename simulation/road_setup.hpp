// The simulation road at set-up and after the preliminary pass: the features the template does not
// do, the update table, the calculations and passes of the run, a start from an existing Equations
// file and SLC file, and the condensed layout the simulation arrays are sized from.
#pragma once

#include <cstdint>
#include <string>

#include "cmdfile/file_settings.hpp"
#include "modeltables/aux_files.hpp"

namespace model_program::simulation {

// A run that starts from an existing Equations file and SLC file: the preliminary pass takes the
// set tables from the SLC file in place of its statements.
void sets_from_slc_file(std::string& errmes);
// Sizing after the preliminary pass of such a run: the counts of the Equations file checked
// against the model's and the nonzero storage allocated for its matrix.
void check_equations_file(std::string& errmes);
// Pass 1 of such a run: the coefficient values from the SLC file, which is then closed.
void coefficients_from_slc_file(std::string& errmes);
// Set-up: stops on a model the template cannot simulate (complementarities, a model with
// equations that does not simulate).
void refuse_model_features(const axs_contents& a);
// Set-up: reads the update table (numud updates) from the Auxiliary Table file.
void read_update_table(std::int32_t axtun, std::int32_t numud, std::string& errmes);
// Set-up, after the solution settings: stops on a run this template does not do yet, and on
// subtotals with Newton's method or with an existing Equations file.
void refuse_run_features(const kxondf_args& f, bool master, bool usenwt);
// Calculations of the run: one per multi-step calculation, one more to extrapolate.
std::int32_t calculations(const kxondf_args& f);
// Passes of calculation k: its steps, one for the extrapolation round.
std::int32_t passes(const kxondf_args& f, std::int32_t k);
// After the preliminary pass: the condensed layout (totrow, totcol and the components of each
// variable and equation); the template sizes the simulation arrays from it.
void size_after_preliminary_pass(std::string& errmes);
// Set-up: the Newton variable "$del_Newton" among the variables of a model with equations. A
// run by Newton's method stops without it; a run without Newton's method then reports no Newton
// errors. Found, it takes its part in every closure, and a report of the Newton errors after the
// simulation wants post-simulation pass 1.
void find_newton_variable(bool equations, bool usenwt);

}  // namespace model_program::simulation
