// The simulation of a model with equations in the main-program template: the update table, the
// features a run of one subinterval cannot do, the sizes after the preliminary pass, the closure
// and shocks from the Command file, the step service the generated sequencer calls, the
// accumulation of the step results, the extrapolation and the updated data files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cmdfile/file_settings.hpp"
#include "modeltables/aux_files.hpp"

namespace model_program {

// Ends the run from the template (routine KXPROG) with errmes cut to its 70 characters.
[[noreturn]] void stop_program(std::string errmes, std::int32_t cls);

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

// What the template tells the simulation about the run.
struct run_view {
    const axs_contents* axs = nullptr;
    const kxondf_args* files = nullptr;
    std::int32_t first_calc = 1;  // the first calculation the run does (a servant's own)
    std::int32_t kstepa = 0, kmstsl = 1, npass = 1, ncalc = 1, ksint = 1, ksinta = 1;
    double sidone = 0.0, silen = 1.0;  // share of the simulation done and of this subinterval
    bool fstpas = false, prelim = false, extrapolation = false;
    // The run simulates (not -nosim): otherwise the step service takes no step.
    bool simulates = true;
    // The run's first step: the closure and shocks are set up (a servant's first step of its own
    // calculation, whatever its subinterval).
    bool first_step = false;
    // The figures of agreement the run requires ("RQF = n ;"; 0: none): the marks of the
    // extrapolation accuracy file.
    std::int32_t reqf = 0;
    // The shocks of the pass: the usual shocks, the usual shocks with a Newton correction added,
    // or a Newton correction alone (no Euler step).
    newton_shocks newtan = newton_shocks::usual;
};
inline run_view run;

// The step's equation matrix comes from the Equations file ("use equations file", the first step
// of the first subinterval):
// the sequencer skips its equation section.
bool equations_from_file();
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
// The pass head's part: shdone false on a pass that takes a step, true on every other.
void pass_head(bool step_pass);
// After the statements of a pass: the checks of the sequencer's report.
void check_pass(bool pgdoeq, bool pgdsim, bool fstpas);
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
// Automatic accuracy, after the extrapolation round of a subinterval: whether the calculations
// agree to the accuracy figures on the percentage of the values the criterion asks for; the
// figures of an accepted subinterval join the accuracy summaries.
bool subinterval_accurate(const kxondf_args& f);
// The range test of the updated values (kind 'u', after a step) or the extrapolated ones ('e'),
// as the run's settings ask; false when, under automatic accuracy, a value out of its range makes
// the subinterval to be done again (once false, false for the rest of the subinterval).
bool updated_values_in_range(char kind);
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
// End of calculation k: its result kept, its updated values kept for the extrapolation.
void end_of_calculation(std::int32_t k, std::string& errmes);
// The extrapolation round: results and updated values from the calculations.
void extrapolate(std::string& errmes);
// End of the run: the updated data files written.
void write_updated_files(std::string& errmes);
// End of the run: the Solution file's model and variable records, the results ("ENDO", "SHCK",
// "SOL1" .. "SOL3" for each calculation when there are several, "SOLN"), then the set records
// and the file closed.
void write_solution_file(std::string& errmes);
// End of the run, after the data files are closed: the smallest nonzero sizes the run could have
// done with and the advice when the storage had to grow.
void nonzero_report(bool use48, std::string& errmes);
// Post-simulation pass 1 of a run that reports the Newton errors after the simulation
// ("report Newton errors = final|subinterval|all ;"): the sequencer writes the equation entries
// at the updated data and calls simulation_step, which keeps their levels errors and solves
// nothing (the contract is in docs/architecture.md).
[[nodiscard]] bool final_newton_errors_wanted();
// End of the run (from accuracy_reports): the levels errors of the equations at the stages the
// Newton report flags ask for, those above "report Newton min_error = r ;" listed.
void newton_error_report(std::string& errmes);
// After the range-check report: the Newton errors, the accuracy verdict, an LHS that was modified and the largest
// residual ratio of the simulation.
void accuracy_reports(std::string& errmes);
// After the run's files are closed: the equations not satisfied accurately and a failed shock and
// solution check, which ends the run as an error.
void closing_reports(bool wrnens, std::string& errmes);
// A servant at the end of its calculation k: the result to its output file (through MSTSOL) and
// the updated values to its UC file.
void servant_send(std::int32_t k, std::string& errmes);
// A master starting its servants: the first step of calculation k (2 or 3), which a servant
// cannot solve with the first calculation's (empty for calculation 1).
std::vector<float> first_step_of(std::int32_t k);
// A servant on its first pass: that first step from its job file.
void servant_first_step(std::int32_t k, std::string& errmes);
// A master: calculation k is a servant's; its place among the calculations is kept.
void master_placeholder(std::int32_t k);
// A master, once its servants have finished subinterval ksint: each servant's output file and UC
// file read, its result and updated values those of its calculation; the master's copies of the
// UC files are removed.
void master_collect(std::int32_t ksint, std::string& errmes);
// A master, after pass 1 of the first calculation of a subinterval after the first: the values
// of every coefficient at the start of the subinterval on the Interval Work file, which its
// servants start from.
void write_start_values(std::int32_t ksint, std::string& errmes);
// A servant of a subinterval after the first, before the statements of its first pass: the
// values at the start of the subinterval from its copy of its master's Interval Work file, as
// current and as updated values (the READs of later passes copy the updated ones in).
void servant_start_values(std::int32_t ksint, std::string& errmes);
// Post-simulation pass 2: the simulation's result (of the whole run) into every variable's
// storage, for the post-simulation statements.
void results_into_variables();
// The last accumulated result of variable v, component c (for the Solution file and tests).
float result(std::int32_t v, std::int32_t c);
// The current values of real coefficient csno as one flat run of n values (null, n = 0, when it
// has none).
float* coefficient_storage(std::int32_t csno, std::int64_t& n);

}  // namespace simulation
}  // namespace model_program
