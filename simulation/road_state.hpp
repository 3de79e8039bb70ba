// What the files of the simulation road share among themselves (not for model programs): the
// closure, the shocks and the accumulated results, the subtotals, the containers of the
// simulation's values by their kind of index, the condensed variables and the routines more than
// one file calls.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cmdfile/step_pass.hpp"
#include "files/kxdebg.hpp"
#include "linearsolution/lhs_labels.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "simulation/accumulation.hpp"
#include "simulation/accuracy.hpp"
#include "simulation/newton_errors.hpp"
#include "simulation/result_files.hpp"
#include "simulation/road.hpp"
#include "simulation/road_setup.hpp"
#include "simulation/run_reports.hpp"
#include "simulation/servant_exchange.hpp"
#include "simulation/step_service.hpp"
#include "simulation/value_indices.hpp"

namespace model_program::simulation {

namespace kd = kdkxcom1;
namespace vb = vtbas1_variables;
using vt_output::say;

inline bool debg(std::int32_t n) {
    return n >= 1 && n <= kxdebg::debg.size() && kxdebg::debg(n) != 0;
}

[[noreturn]] inline void stop(std::string errmes, std::int32_t cls) {
    stop_program(std::move(errmes), cls);
}

// A feature the run asks for that this program does not do: a clear user error naming it.
[[noreturn]] inline void not_here(std::string_view feature, std::string_view short_name) {
    say("\\\\n %% This program does not do " + std::string(feature) + ".");
    stop("E-" + std::string(short_name) + " not supported here", termination::user_err_id);
}

// The variables of the simulation: the condensed ones (the columns of the equation matrix) and
// those backsolved after each step from the generated backsolve. Their results lie in the
// variable work store's layout: variable v's component c at position vcwkst(v) + c - 1, which
// for a model without backsolved variables is the column order of the equation matrix.
inline bool condensed(std::int32_t v) {
    return kd::vcstat(v) == 'c';
}
inline bool backsolved(std::int32_t v) {
    return kd::vcstat(v) == 'b';
}
inline bool has_results(std::int32_t v) {
    return condensed(v) || backsolved(v);
}
inline std::int32_t result_count() {
    return std::max(kd::vcwkst(kd::numvc + 1) - 1, 0);
}
inline bool percent_change(std::int32_t v) {
    return kd::vctp(v) == 'p';
}

// What an index outside the values says: a fault of the program.
[[nodiscard]] inline std::string_view outside_values(result_position) {
    return "E-Result position outside the step's values";
}
[[nodiscard]] inline std::string_view outside_values(matrix_column) {
    return "E-Column outside the equation matrix";
}

// Values taken by one kind of index only: per result position (result_values) or per column of
// the equation matrix (column_values). An index outside them stops the run.
template <typename Index, typename T>
class indexed_values {
public:
    indexed_values() = default;
    explicit indexed_values(std::vector<T> v) : v_(std::move(v)) {}
    indexed_values(std::size_t n, T x) : v_(n, x) {}
    [[nodiscard]] bool holds(Index p) const { return p.at < v_.size(); }
    [[nodiscard]] std::size_t size() const { return v_.size(); }
    [[nodiscard]] bool empty() const { return v_.empty(); }
    void assign(std::size_t n, T x) { v_.assign(n, x); }
    template <typename It>
    void assign(It first, It last) {
        v_.assign(first, last);
    }
    T& operator[](Index p) { return v_[checked(p)]; }
    const T& operator[](Index p) const { return v_[checked(p)]; }
    // The values in the order of their index, for the layouts of files and of other subsystems'
    // arrays.
    [[nodiscard]] const std::vector<T>& in_order() const { return v_; }
    [[nodiscard]] std::vector<T>& in_order() { return v_; }

private:
    std::size_t checked(Index p) const {
        if (!holds(p)) stop(std::string(outside_values(p)), termination::prog_err_id);
        return p.at;
    }
    std::vector<T> v_;
};
// The values of a step, or a result, one per result position.
using result_values = indexed_values<result_position, float>;
template <typename T>
using column_values = indexed_values<matrix_column, T>;

// The closure, the shocks and the accumulated results of the run.
struct closure_state {
    bool ready = false;
    column_values<char> exogenous;  // per column of the equation matrix ('y' exogenous)
    column_values<char> shocked;    // per column ('y' shocked)
    column_values<float> total;     // total shock per column
    result_values endsol;    // accumulated result of the current calculation, per result position
    result_values endprev;   // the accumulated result one step before (Gragg, midpoint)
    result_values run_total; // result of the subintervals done
    std::vector<result_values> calc;  // result of each finished calculation
    result_values final;     // the run's result
    // updated values of each updated coefficient after each calculation
    std::vector<std::vector<std::vector<float>>> updated;
    // current values of each updated coefficient at the start of the simulation
    std::vector<std::vector<float>> initial;
    // current values of each updated coefficient one step before (Gragg, midpoint)
    std::vector<std::vector<float>> coefprev;
    // automatic accuracy: the figures of the subinterval just judged (data, solution, all) and
    // those of the subintervals kept
    std::array<std::array<std::int64_t, 7>, 3> subfig{};
    std::int64_t subvalues = 0;
    std::array<std::int64_t, 7> datafig{}, solfig{};
    float prevas = 0.0f;        // the driver's sum over the last step's solution
    std::int32_t newtcn = 0;
    std::int32_t file_nz = 0;   // nonzero storage an existing Equations file needs
    std::vector<std::int32_t> nwens;  // equations not satisfied accurately, per calculation
    std::int32_t nwens_at_subinterval = 0;  // the run's count when the subinterval began
    std::int32_t alloksubint = 0;           // subintervals kept with every equation accurate
    bool range_failed = false;  // an updated value of this subinterval went out of its range
    // The subinterval is being done again from where it started: its first step has the left-hand
    // side of the first time, whose decomposition the pivot work file keeps.
    bool redoing = false;
    lhs_label_tables labels;
    // The convergence records of the backsolved components, per result position, over the
    // subintervals kept: the largest and the mean difference between the two extrapolations (in
    // percent of the larger of them and as a change), the subinterval of the largest, how many
    // subintervals were judged, and 'w' where one agreed to fewer figures than the run asks.
    result_values mvmaxp, mvmaxc, mvmeap, mvmeac;
    indexed_values<result_position, std::int32_t> mvsint, mvcount;
    indexed_values<result_position, char> mvxtpc;
};
inline closure_state C;

// The subtotals of the run: one per "subtotal" statement of the Command file, each the part of
// the result due to the shocks of the components it names. Each is carried like the cumulative
// result (closure_state): per step, per calculation, extrapolated and over the subintervals,
// plane k - 1 holding subtotal k, per result position.
struct subtotal_state {
    std::vector<std::string> desc;                   // the description of each subtotal
    std::vector<result_values> endsol, endprev;      // accumulated in the current calculation
    std::vector<std::vector<result_values>> calc;    // of each finished calculation
    std::vector<result_values> final, run_total;     // of the subinterval and of the run
};
inline subtotal_state S;

// The width of a subtotal's description (the long name of its header in the Solution file).
constexpr std::size_t subtotal_description_width = 70;

// The generated backsolve of the model (none when it backsolves no variable).
inline void (*model_backsolve)(std::string&) = nullptr;

// The closure, the shocks and the solution driver's lists are over the condensed variables:
// condensed_vars[k - 1] is the model's number of condensed variable k.
inline std::vector<std::int32_t> condensed_vars;
inline std::int32_t cvar(std::int32_t k) {
    return condensed_vars[static_cast<std::size_t>(k - 1)];
}
inline std::int32_t ncvar() {
    return static_cast<std::int32_t>(condensed_vars.size());
}

// Closure and shocks from the Command file: "exogenous ...", "endogenous ...", "rest
// exogenous|endogenous", "shock v [components] = values".
// The variables' names and sizes and the work lists of the component chooser (cmchss) over
// every component of the model's condensed variables.
struct chooser_arrays {
    std::int32_t nvar = ncvar(), mmlist;
    vt::array1<std::string> var;
    vt::array1<std::int32_t> vectle, none, newcom, newlis, emptylist, comps;
    explicit chooser_arrays(std::int32_t totcol)
        : mmlist(std::max(totcol, kd::numvc) + 1), var(std::max(nvar, 1), std::string()), vectle(std::max(nvar, 1), 0),
          none(std::max(nvar, 1), 0), newcom(std::max(nvar, 1), 0), newlis(mmlist, 0), emptylist(1, 0),
          comps(std::max(totcol, 1), 0) {
        for (std::int32_t k = 1; k <= nvar; ++k) {
            var(k) = vt::trim_right(std::string(kd::vcnam(cvar(k))));
            vectle(k) = kd::ncp(cvar(k));
        }
    }
};

// The levels errors of the equations (the Newton errors), as the column of "$del_Newton" in the
// step's equation matrix gives them: one per row, in the units of the row's linearised form. The
// run keeps those of each stage its report asks for ("report Newton errors = ...").
struct newton_error_record {
    std::string stage;
    std::vector<float> errors;  // per row of the condensed system
};
inline std::vector<newton_error_record> newton_errors;
// The calculations that servants do, as the simulation knew them (a later pass that does not
// simulate forgets them).
inline std::array<bool, 3> newton_servant_calculations{};

// ---- routines of the road's files that the others call ---------------------------------------

// road_state.cpp
// The road's state as a run starts: closure, subtotals, condensed variables, Newton errors, what
// the template told the road (the library's reset of every block calls it).
void reset_road();
std::vector<std::string> statement_words(std::int32_t n);
std::vector<std::int32_t> all_statements(std::string_view keyword);
std::vector<variable_component> newton_components();
result_values step_values(std::int32_t plane = 0);
float* variable_values(std::int32_t v, std::int64_t& n);
void into_variables(const result_values& z);
void backsolve_step(result_values& z, std::string& errmes);
void newton_variable_back_to_zero(result_values& z);
float* coefficient_values(std::int32_t csno, bool updated, std::int64_t& n);
std::vector<std::int32_t> updated_coefficients();
void keep_initial_values();
bool leapfrog_method();
step_pass pass_kind(std::int32_t kstepa);
step_pass pass_kind();
float accumulate(step_pass kind, bool percent, float e, float prev, float z);
std::string numbered_header(std::string_view prefix, std::size_t n, std::size_t width);
std::string uc_header(std::size_t u);
std::vector<double> weights(const std::vector<std::int32_t>& calcs);
std::int32_t figures(double a, double b);
// closure_shocks.cpp
void closure_and_shocks();
// subtotals.cpp
void choose_subtotals();
void accumulate_subtotals(step_pass kind, const result_values& before, const result_values& step,
                          std::string& errmes);
void subtotals_of_subinterval();
// newton_errors.cpp
void keep_newton_errors(std::string stage);
void newton_errors_of_step();
// accuracy.cpp
void write_accuracy_block();
void convergence_records();
// result_files.cpp
void model_and_variables(std::int32_t u, const std::string& wt, bool every_variable, std::string& errmes);
vt::array1<float> simulation_results(const result_values& r);
void write_equations_file(std::string& errmes);

}  // namespace model_program::simulation
