// The statement templates of the command file, in the order the reader tries them.
#include "cmdfile/cmd_statements.hpp"

#include "files/kxdebg.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_lists.hpp"

namespace {

// Row 15 (the method) depends on debug switch 130.
constexpr std::string_view method_row = "method = johansen|euler|midpoint|GRAGG|newton ;";
constexpr std::string_view method_row_path = "method = johansen|euler|midpoint|GRAGG|newton|path ;";

constexpr std::string_view template_rows[] = {
    "equations file = * ;",
    "solution file = * ;",
    "exogenous ... ;",
    "endogenous ... ;",
    "rest exogenous|endogenous ;",
    "use environment|lu|equations|slc|bcv file * ;",
    "take closure from environment|lu|solution file * ;",
    "modify closure from environment|lu|solution file * ;",
    "swap ... ;",
    "cumulatively-retained endogenous ... ;",
    "shock ... ;",
    "Harwell parameter = * ;",
    "save environment|LU file * ;",
    "verbal description = ... ;",
    {},  // the method: see method_row
    "steps = ... ;",
    "SSL = NONE|all|last ;",
    "SUP = NONE|all|last ;",
    "display file|width|length|decimals = * ;",
    "extrapolation accuracy file = yes|NO ;",
    "file * = * ;",
    "updated file|terminal|formula ... ;",
    "intermediate file|extra * = * ;",
    "model = * ;",
    "version = * ;",
    "identifier = ... ;",
    "XAC-retained ... ;",
    "log file|only = * ;",
    "simulation = YES|no|analyse-closure|policy-closure-analyse ;",
    "CPU = yes|each-action|NO ;",
    "EAA = yes|NO ;",
    "NRP = yes|NO ;",
    "NEQ = yes|NO ;",
    "NDS = yes|NO ;",
    "NWR = yes|NO ;",
    "NUD = yes|NO ;",
    "NIR = yes|NO ;",
    "IZ1 = yes|NO ;",
    "KZ2 = yes|NO ;",
    "DWS = yes|NO ;",
    "RQF = * ;",
    "TWC = yes|NO ;",
    "NWE = yes|NO ;",
    "subintervals = * ;",
    "Auxiliary files = * ;",
    "BCV file = * ;",
    "NSC = yes|NO ;",
    "DPN = yes|NO ;",
    "D1C = yes|NO ;",
    "DOI = yes|NO ;",
    "NEL = yes|NO ;",
    "NSE = yes|NO ;",
    "M28 = yes|NO ;",
    "xwrite ... ;",
    "xdisplay ... ;",
    "xfile ... ;",
    "xset ... ;",
    "xsubset ... ;",
    "NAS = yes|NO ;",
    "NWT = yes|NO ;",
    "SUI = yes|NO ;",
    "automatic accuracy = yes|NO ;",
    "accuracy figures|percent|criterion = * ;",
    "minimum subinterval length|fails = * ;",
    "range test updated|initial values = updated|extrapolated|BOTH|no|YES|warn ;",
    "scale equations = yes|NO ;",
    "statements to shock variable with none exogenous are ok = yes|NO ;",
    "debug options = ... ;",
    "levels results = YES|no ;",
    "closure information file = * ;",
    "SVI file = * ;",
    "start with * = * ;",
    "check-on-read coefficients|sets|elements|all|exact = yes|warn|no ;",
    "ashock ... ;",
    "assertions = YES|no|warn ;",
    "subtotal ... ;",
    "slc file|system_coefficients = YES|no ;",
    "xtransfer ... ;",
    "tshock ... ;",
    "duplicate headers = DELETE|keep|warn|ignore ;",
    "randomize = YES|no ;",
    "set elements read style = KELDO|flexible ;",
    "complementarity steps_approx_run|do_approx_run|report_state_changes|redo_steps|redo_step_min_fraction|state/bound_error|do_acc_run|approx_as_subtot|subtotals|tolerance|expression_tolerance|variable_tolerance = ... ;",
    "auto_shocks = YES|no ;",
    "CVL file|system_coefficients = * ;",
    "UDC file = * ;",
    "AVC file = * ;",
    "final_level|change|percent_change|tfinal_level|achange|tchange|apercent_change|tpercent_change ... ;",
    "structurally singular solve modified equations = yes|NO ;",
    "initialise|initialize coefficients = * ;",
    "share_memory ... ;",
    "VortaneLU = YES|no ;",
    "VTLUSearchDepth = * ;",
    "VTLUEpsColFilter = * ;",
    "VTLUHarwellReuseU = * ;",
    "VTLUOptimize = * ;",
    "VTLUMaxColDense = * ;",
    "Markowitz pivots in MA48 = yes|NO ;",
    "ma48 use_original|compress|increase_mmnz = yes|no|few|slow|medium|fast|veryfast ;",
    "Newton shock|steps-per-euler|extra-steps-at-end = * ;",
    "report Newton errors|min_error = * ;",
    "xpostsim ... ;",
    "arithmetic problems = fatal|warn ;",
    "LU decompose transpose = yes|NO ;",
    "postsim = YES|no ;",
    "WHS = YES|no ;",
    "ESH = yes|NO ;",
    "servants = no|1|2 ;",
    "condensation information file = * ;",
    "submatrix nonzeros information file = * ;",
    "pivots ... ;",
    "base analyse-closure file = * ;",
    "WriteHAV2 = Never|Always|IfNeeded ;",
    "homogeneity check|simulation = real|nominal ;",
    "WriteHAV3 = Never|Always|IfNeeded ;",
    "data job min|low memory = YES|no ;",
    "threads = * ;",
    "tear-case = * ;",
    "mc66-blocks = * ;",
};

}  // namespace

void input_options(vt::array1<std::string>& scmd, std::int32_t& nscmd, std::string& errmes) {
    vt_callinfo::scope ci("INPUT_OPTIONS");
    const bool with_path = kxdebg::debg.size() >= 130 && kxdebg::debg(130) != 0;
    auto list = vt_list_str::create_list_str(140, "input_options");
    for (std::string_view row : template_rows) {
        if (row.empty()) row = with_path ? method_row_path : method_row;
        vt_list_str::list_str_append(list, str(row));
    }
    nscmd = vt_list_str::list_str_size(list);
    if (nscmd > mmscmd) {
        vt_list_str::list_str_destroy(list);
        errmes = "E-MSCMD too small";
        termination::error_stop("KXRCMF", errmes, termination::prog_err_id);
        return;
    }
    scmd.assign(nscmd, std::string());
    for (std::int32_t i = 1; i <= nscmd; ++i) scmd(i) = vt_list_str::list_str_get(list, i).chars();
    vt_list_str::list_str_destroy(list);
}
