// The simulation of a model with equations in the main-program template (see simulation.hpp).
#include "programs/simulation.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <limits>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "closure/arg_lists.hpp"
#include "closure/cmdfile_choice.hpp"
#include "closure/component_numbers.hpp"
#include "closure/end_of_run.hpp"
#include "closure/one_variable.hpp"
#include "closure/range_checks.hpp"
#include "closure/run_state.hpp"
#include "closure/solution_records.hpp"
#include "closure/step_setup.hpp"
#include "closure/subinterval_solutions.hpp"
#include "closure/shocks.hpp"
#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/kxrcw1.hpp"
#include "cmdfile/kxrcw2.hpp"
#include "cmdfile/kxstmnz.hpp"
#include "cmdfile/newtr.hpp"
#include "cmdfile/newtrptlog.hpp"
#include "cmdfile/step_pass.hpp"
#include "cmdfile/verbal_description.hpp"
#include "cmdfile/vtcm.hpp"
#include "datastatements/value_writer.hpp"
#include "files/close_position.hpp"
#include "files/creation_info.hpp"
#include "files/open_files.hpp"
#include "files/temp_delete_copy.hpp"
#include "runfiles/mslave.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/header_lookup.hpp"
#include "files/kxdebg.hpp"
#include "headerarray/typed_get_put.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "files/file_names.hpp"
#include "linearsolution/work_records.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "linearsolution/lhs_labels.hpp"
#include "manualrefs/vtmanref.hpp"
#include "platform/record_io.hpp"
#include "memory/kxmnz.hpp"
#include "memory/model_sizes.hpp"
#include "memory/kxrun1.hpp"
#include "memory/psimmod1.hpp"
#include "modeltables/aux_files.hpp"
#include "modeltables/bcv_file.hpp"
#include "runfiles/coefficient_work_files.hpp"
#include "modeltables/kxbas1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/condensed_layout.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/pointer_holders.hpp"
#include "modeltables/program_callbacks.hpp"
#include "programs/levels_results.hpp"
#include "programs/program_blocks.hpp"
#include "runtime/m_str.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/run_file_guard.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_labels.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace model_program {

namespace {

namespace kd = kdkxcom1;
namespace vb = vtbas1_variables;
using vt_output::say;

bool debg(std::int32_t n) {
    return n >= 1 && n <= kxdebg::debg.size() && kxdebg::debg(n) != 0;
}

[[noreturn]] void stop(std::string errmes, std::int32_t cls) {
    stop_program(std::move(errmes), cls);
}

// A feature the run asks for that this program does not do: a clear user error naming it.
[[noreturn]] void not_here(std::string_view feature, std::string_view short_name) {
    say("\\\\n %% This program does not do " + std::string(feature) + ".");
    stop("E-" + std::string(short_name) + " not supported here", termination::user_err_id);
}

// The closure, the shocks and the accumulated results of the run.
struct closure_state {
    bool ready = false;
    std::vector<char> exogenous;  // per column of the equation matrix ('y' exogenous)
    std::vector<char> shocked;    // per column ('y' shocked)
    std::vector<float> total;     // total shock per column
    std::vector<float> endsol;    // accumulated result of the current calculation, per column
    std::vector<float> endprev;   // the accumulated result one step before (Gragg, midpoint)
    std::vector<float> run_total; // result of the subintervals done, per column
    std::vector<std::vector<float>> calc;  // result of each finished calculation
    std::vector<float> final;     // the run's result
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
    std::vector<float> mvmaxp, mvmaxc, mvmeap, mvmeac;
    std::vector<std::int32_t> mvsint, mvcount;
    std::string mvxtpc;
};
closure_state C;

// The subtotals of the run: one per "subtotal" statement of the Command file, each the part of
// the result due to the shocks of the components it names. Each is carried like the cumulative
// result (closure_state): per step, per calculation, extrapolated and over the subintervals,
// plane k - 1 holding subtotal k, per column of the equation matrix.
struct subtotal_state {
    std::vector<std::string> desc;                   // the description of each subtotal
    std::vector<std::vector<float>> endsol, endprev;  // accumulated in the current calculation
    std::vector<std::vector<std::vector<float>>> calc;  // of each finished calculation
    std::vector<std::vector<float>> final, run_total;   // of the subinterval and of the run
};
subtotal_state S;

// The width of a subtotal's description (the long name of its header in the Solution file).
constexpr std::size_t subtotal_description_width = 70;

std::int32_t column_of(std::int32_t v, std::int32_t c) {
    return kd::colbf(v) + c;
}

// The variables of the simulation: the condensed ones (the columns of the equation matrix) and
// those backsolved after each step from the generated backsolve. Their results lie in the
// variable work store's layout: variable v's component c at position vcwkst(v) + c - 1, which
// for a model without backsolved variables is the column order of the equation matrix.
bool condensed(std::int32_t v) {
    return kd::vcstat(v) == 'c';
}
bool backsolved(std::int32_t v) {
    return kd::vcstat(v) == 'b';
}
bool has_results(std::int32_t v) {
    return condensed(v) || backsolved(v);
}
// The three kinds of index of the simulation's values, each a type of its own so that one is
// never taken for another: a component of a variable (1-based, of any variable), a column of the
// equation matrix (0-based, condensed variables only) and a result position (0-based, condensed
// and backsolved variables). With a variable backsolved the last two differ: the Newton variable
// after it is a later result than column.
struct variable_component {
    std::int32_t var = 0, comp = 0;
};
struct matrix_column {
    std::size_t at = 0;
};
struct result_position {
    std::size_t at = 0;
};
[[nodiscard]] matrix_column column_index(variable_component k) {
    return {static_cast<std::size_t>(kd::colbf(k.var) + k.comp - 1)};
}
[[nodiscard]] result_position result_index(variable_component k) {
    return {static_cast<std::size_t>(kd::vcwkst(k.var) + k.comp - 2)};
}
std::size_t result_at(std::int32_t v, std::int32_t c) {
    return result_index({v, c}).at;
}
std::int32_t result_count() {
    return std::max(kd::vcwkst(kd::numvc + 1) - 1, 0);
}
bool percent_change(std::int32_t v) {
    return kd::vctp(v) == 'p';
}

// The values of a step, one per result position.
class result_values {
public:
    explicit result_values(std::vector<float> v) : v_(std::move(v)) {}
    [[nodiscard]] bool holds(result_position p) const { return p.at < v_.size(); }
    float& operator[](result_position p) { return v_[checked(p)]; }
    float operator[](result_position p) const { return v_[checked(p)]; }

private:
    std::size_t checked(result_position p) const {
        if (!holds(p)) stop("E-Result position outside the step's values", termination::prog_err_id);
        return p.at;
    }
    std::vector<float> v_;
};

// The generated backsolve of the model (none when it backsolves no variable).
void (*model_backsolve)(std::string&) = nullptr;

// The closure, the shocks and the solution driver's lists are over the condensed variables:
// condensed_vars[k - 1] is the model's number of condensed variable k.
std::vector<std::int32_t> condensed_vars;
std::int32_t cvar(std::int32_t k) {
    return condensed_vars[static_cast<std::size_t>(k - 1)];
}
std::int32_t ncvar() {
    return static_cast<std::int32_t>(condensed_vars.size());
}

// The words of command-file statement number n, the final ";" left out.
std::vector<std::string> statement_words(std::int32_t n) {
    std::string text, errmes;
    cmrfpc(n, 1, text, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, errmes);
    std::vector<std::string> w;
    std::string cur;
    for (const char ch : text) {
        if (ch == ' ' || ch == ';' || ch == '\t') {
            if (!cur.empty()) w.push_back(cur);
            cur.clear();
            if (ch == ';') break;
        } else {
            cur += ch;
        }
    }
    if (!cur.empty()) w.push_back(cur);
    return w;
}

std::vector<std::int32_t> all_statements(std::string_view keyword) {
    std::vector<std::int32_t> found;
    for (;;) {
        std::int32_t n = 0;
        std::string errmes;
        cmgnck(keyword, n, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, errmes);
        if (n == 0) return found;
        found.push_back(n);
    }
}

// The component numbers between a shock statement's variable name (w[i]) and its "=", "1,2 3-4",
// read into comps as the closure's statements read theirs; i moves to the "=". A list the reader
// refuses stops the run, and so do a number too large for a component and, through the caller, a
// statement without its "=" or with another word before it.
void component_numbers(const std::vector<std::string>& w, std::size_t& i, const std::string& vname,
                       std::vector<std::int32_t>& comps) {
    const auto eq = std::find(w.begin() + static_cast<std::ptrdiff_t>(i), w.end(), std::string("="));
    std::string text;
    for (auto k = w.begin() + static_cast<std::ptrdiff_t>(i); k != eq; ++k) text += (text.empty() ? "" : " ") + *k;
    i = static_cast<std::size_t>(eq - w.begin());
    if (text.empty()) return;
    // The variable's size, for the reader's report of more components than it has.
    std::int32_t size = 0;
    for (std::int32_t v = 1; v <= kd::numvc; ++v)
        if (condensed(v) && vt::equal_nocase_trimmed(kd::vcnam(v), vname)) size = kd::ncp(v);
    const std::int32_t room = std::max(qrinc1::totcol, 1);
    vt::array1<std::int32_t> list(room, 0);
    std::int32_t n = 0, endpos = 0;
    bool ok = true, isinc = true, fndend = false;
    std::string errmes;
    // Duplicates are let through: the shock's own check names the components shocked twice.
    clcmp2('w', text, size > 0, vname, size, room, "MMCOMP", list, 0, 0, n, ok, isinc, fndend, endpos, true, false,
           true, errmes);
    if (!ok) stop("E- can not find components.", termination::user_err_id);
    if (fndend) {
        // The list ends before the "=": at a number too large to be one, or at another word.
        const std::size_t at = std::min(static_cast<std::size_t>(std::max(endpos, 1) - 1), text.size());
        const std::string word = text.substr(at, text.find_first_of(" ,-;", at) - at);
        if (!word.empty() && word[0] >= '0' && word[0] <= '9') {
            say("\\\\n %% Component number \"" + word + "\" is not one of 1 to " + std::to_string(room) + ".");
            stop("E-Component number out of range", termination::user_err_id);
        }
        i = w.size();
    }
    for (std::int32_t k = 1; k <= n; ++k) comps.push_back(list(k));
}

// One choice of variable components through the component chooser: the flags of `subset`
// chosen from those of `bigset` equal to 'y' (any when chkbig is false).
struct chooser {
    std::string bigset, subset;
    vt::array1<std::int32_t> bgcomp, sscomp;
    std::string_view bsdesc, ssdesc;
    bool chkbig = true;

    // Returns the number of components named that were chosen already; vnum the variable.
    std::int32_t choose(const std::string& vname, const std::vector<std::int32_t>& comps, std::int32_t cmdnum,
                        std::int32_t& vnum) {
        const std::int32_t n = ncvar();
        vt::array1<std::int32_t> colbf(std::max(n, 1), 0), ncomp(std::max(n, 1), 0);
        vt::array1<std::string> vnam(std::max(n, 1), std::string());
        for (std::int32_t k = 1; k <= n; ++k) {
            colbf(k) = kd::colbf(cvar(k));
            ncomp(k) = kd::ncp(cvar(k));
            vnam(k) = vt::trim_right(std::string(kd::vcnam(cvar(k))));
        }
        choice_state ch{n, ncomp, vnam, colbf, bsdesc, ssdesc, bigset, 0, subset, 0, chkbig, 'y', bgcomp, sscomp};
        const auto number = static_cast<std::int32_t>(comps.size());
        vt::array1<std::int32_t> list(std::max<std::int32_t>(number, 1), 0);
        for (std::int32_t k = 1; k <= number; ++k) list(k) = comps[static_cast<std::size_t>(k - 1)];
        std::int32_t nadd = 0, notnew = 0;
        bool doneok = false;
        std::string errmes;
        vnum = 0;
        cai1v2(ch, vname, comps.empty() ? 'a' : 's', 'y', 't', vnum, std::max<std::int32_t>(number, 1), 0, number,
               list, nadd, notnew, true, cmdnum, 1, doneok, errmes);
        if (!doneok) stop(errmes.empty() ? "E-Choice of components refused" : errmes, termination::user_err_id);
        if (vnum >= 1 && vnum <= n) vnum = cvar(vnum);
        return notnew;
    }
};

// The components that the argument list after variable vname in the second word of statement n
// names (sets, subsets and elements, through the Command file's argument reader).
std::vector<std::int32_t> argument_components(std::int32_t n, const std::string& vname) {
    std::string errmes, word;
    std::int32_t pos = 0, next = 0;
    cmgnwc(word, n, 1, pos, 0, errmes);
    cmgnwc(word, n, pos, next, 0, errmes);
    const std::int32_t start = next - static_cast<std::int32_t>(word.size());
    constexpr std::int32_t mmarg = 7;
    vt::array1<std::int32_t> arg(mmarg, 0);
    vt::array1<std::string> arge(mmarg, std::string());
    std::int32_t narg = 0;
    cmgas(n, start, next, true, mmarg, narg, arg, arge, errmes);
    const std::int32_t nvar = kd::numvc;
    vt::array1<std::string> vnam(std::max(nvar, 1), std::string());
    for (std::int32_t v = 1; v <= nvar; ++v) vnam(v) = vt::trim_right(std::string(kd::vcnam(v)));
    const std::int32_t mmcomp = std::max(qrinc1::totcol, 1);
    vt::array1<std::int32_t> comps(mmcomp, 0);
    std::int32_t ncmp = 0;
    bool argok = false, isinc = false;
    clcmpa(vname, mmarg, narg, arg, arge, nvar, vnam, kd::vcnind, qrinc1::vcstn, mmcomp, "MMCOMP", 0, comps, ncmp,
           false, vnam, argok, isinc, errmes);
    if (!argok) stop("E-Shock arguments not understood", termination::user_err_id);
    std::vector<std::int32_t> out;
    for (std::int32_t k = 1; k <= ncmp; ++k) out.push_back(comps(k));
    return out;
}

// The components of the Newton variable "$del_Newton" (delnewtl, found at set-up), when the
// model has it.
std::vector<variable_component> newton_components() {
    std::vector<variable_component> k;
    const std::int32_t v = delnewtl::delnewti;
    if (!delnewtl::delnewtl[0] || v < 1 || v > kd::numvc) return k;
    for (std::int32_t c = 1; c <= kd::ncp(v); ++c) k.push_back({v, c});
    return k;
}

void count_components(const std::string& flags, vt::array1<std::int32_t>& per_var) {
    for (std::int32_t k = 1; k <= ncvar(); ++k) {
        const std::int32_t v = cvar(k);
        std::int32_t n = 0;
        for (std::int32_t c = 1; c <= kd::ncp(v); ++c)
            if (flags[static_cast<std::size_t>(column_of(v, c) - 1)] == 'y') ++n;
        per_var(k) = n;
    }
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

// The subtotal statements of the Command file, one after the other: subtotal k takes the shocks
// of the shocked components its statement names (shenv(j, k + 1) "s").
void choose_subtotals() {
    S = subtotal_state{};
    const std::int32_t nsubto = qrinc5::nsubto;
    if (nsubto < 1) return;
    if (nsubto > 999) {
        say("\\\\n %% The Solution file holds at most 999 subtotals; the Command file has " +
            std::to_string(nsubto) + ".");
        stop("E-Too many subtotals", termination::user_err_id);
    }
    const std::int32_t totcol = qrinc1::totcol;
    const std::int64_t mmncol = qrinc5::mmncol;
    if (mmncol < totcol || qrinc5::shenv.size() < mmncol * (nsubto + 1))
        stop("E-Subtotal columns outside their arrays", termination::prog_err_id);
    chooser_arrays ca(totcol);
    const std::int32_t nvar = ca.nvar, mmlist = ca.mmlist;
    vt::array1<std::string>& var = ca.var;
    vt::array1<std::int32_t>&vectle = ca.vectle, &none = ca.none, &newcom = ca.newcom, &newlis = ca.newlis,
                         &emptylist = ca.emptylist, &comps = ca.comps;
    for (std::int32_t k = 1; k <= nsubto; ++k) {
        std::string bset(static_cast<std::size_t>(totcol), ' '), sset(static_cast<std::size_t>(totcol), 'n');
        std::string sbtdes(subtotal_description_width, ' ');
        std::int32_t nnewls = 0, totalc = 0;
        std::string errmes;
        cmchss("in the model", "subtotal", 'n', nvar, var, vectle, mmlist, "MMLIST", vectle, 0, emptylist, none, 0,
               emptylist, newcom, nnewls, newlis, totalc, 80, totcol, bset, totcol, sset, std::max(totcol, 1),
               "MMCOMP", comps, true, qrinc1::cvcnin, qrinc1::cvcstn, sbtdes, true, false, var, errmes);
        char* env = qrinc5::shenv.data() + static_cast<std::int64_t>(k) * mmncol;
        for (std::int32_t j = 0; j < totcol; ++j) {
            const auto u = static_cast<std::size_t>(j);
            env[j] = sset[u] == 'y' && C.shocked[u] == 'y' ? 's' : ' ';
        }
        S.desc.emplace_back(vt::trim_right(sbtdes));
    }
}

result_values step_values(std::int32_t plane = 0);
void into_variables(const result_values& z);
void backsolve_step(result_values& z, std::string& errmes);

// The subtotals after a step of this kind: each accumulates its own part of the step's change,
// taken at the levels of the cumulative result before the step (before), so that the subtotals
// of shocks that are split between them add up to the cumulative result. A backsolved
// variable's part is the backsolve of the subtotal's values (a backsolve is linear in the step's
// values); the variables then hold the cumulative step's values (step) again.
void accumulate_subtotals(step_pass kind, const std::vector<float>& before, const result_values& step,
                          std::string& errmes) {
    if (S.desc.empty()) return;
    const std::size_t nsub = S.desc.size(), n = before.size();
    if (simulation::run.kstepa == 1 || S.endsol.size() != nsub) {
        S.endsol.assign(nsub, std::vector<float>(n, 0.0f));
        S.endprev = S.endsol;
    }
    const bool backsolving = qrinc1::numbvc != qrinc1::numcvc;
    const std::vector<std::vector<float>> was = S.endsol;
    for (std::size_t k = 0; k < nsub; ++k) {
        result_values z = step_values(static_cast<std::int32_t>(k + 1));
        if (backsolving) {
            into_variables(z);
            backsolve_step(z, errmes);
            if (!errmes.empty() && errmes[0] == 'E') return;
        }
        std::vector<float>& e = S.endsol[k];
        const std::vector<float>& prev = S.endprev[k];
        for (std::int32_t v = 1; v <= kd::numvc; ++v)
            for (std::int32_t c = 1; has_results(v) && c <= kd::ncp(v); ++c) {
                const result_position r = result_index({v, c});
                const std::size_t j = r.at;
                if (j >= n) continue;
                const double l = percent_change(v) ? 1.0 + before[j] / 100.0 : 1.0;
                switch (kind) {
                case step_pass::leapfrog: e[j] = static_cast<float>(prev[j] + l * z[r]); break;
                case step_pass::closing: e[j] = static_cast<float>(0.5 * (prev[j] + e[j] + l * z[r])); break;
                case step_pass::euler: e[j] = static_cast<float>(e[j] + l * z[r]); break;
                }
            }
    }
    S.endprev = was;
    if (backsolving) into_variables(step);
}

// A shock statement that names components an earlier one shocked: the run stops, naming them,
// rather than keep one of the two values.
[[noreturn]] void shocked_twice(std::int32_t vnum, const std::vector<std::int32_t>& comps, const std::string& before) {
    std::vector<std::int32_t> all;
    if (comps.empty())
        for (std::int32_t c = 1; c <= kd::ncp(vnum); ++c) all.push_back(c);
    const std::vector<std::int32_t>& named = comps.empty() ? all : comps;
    // Those an earlier statement shocked, and those this one names more than once.
    std::vector<std::int32_t> seen, listed;
    for (const std::int32_t c : named) {
        const bool again = std::find(seen.begin(), seen.end(), c) != seen.end();
        seen.push_back(c);
        const bool earlier = before[static_cast<std::size_t>(column_of(vnum, c) - 1)] == 'y';
        if ((earlier || again) && std::find(listed.begin(), listed.end(), c) == listed.end()) listed.push_back(c);
    }
    std::string list;
    for (const std::int32_t c : listed) list += (list.empty() ? "" : ", ") + std::to_string(c);
    const auto count = listed.size();
    const std::string name(vt::trim_right(std::string(kd::vcnam(vnum))));
    say("\\\\n %% Component" + std::string(count == 1 ? " " : "s ") + list + " of variable '" + name + "' " +
        (count == 1 ? "is" : "are") + " shocked more than once.\\\\n   Shock each component once.");
    stop("E-Component shocked twice", termination::user_err_id);
}

// The closure, shock and subtotal statements name condensed variables only. A backsolved one is
// endogenous in every closure: a statement naming it stops the run, saying so. A statement that
// makes the Newton variable endogenous is said to be overridden; one that shocks it stops the run.
void backsolved_and_newton_variables_in_closure() {
    for (std::int32_t n = 1; n <= vtcm::ncm; ++n) {
        const std::vector<std::string> w = statement_words(n);
        if (w.size() < 2) continue;
        const std::string& keyword = w[0];
        const bool shock = vt::equal_nocase(keyword, "shock"), subtotal = vt::equal_nocase(keyword, "subtotal");
        const bool endogenous = vt::equal_nocase(keyword, "endogenous");
        if (!shock && !subtotal && !endogenous && !vt::equal_nocase(keyword, "exogenous")) continue;
        bool newton = false;
        for (std::size_t i = 1; i < w.size() && !(subtotal && w[i] == "=") && (i == 1 || !shock); ++i) {
            const std::string name = w[i].substr(0, w[i].find('('));
            for (std::int32_t v = 1; v <= kd::numvc; ++v) {
                if (!vt::equal_nocase_trimmed(kd::vcnam(v), name)) continue;
                if (backsolved(v)) {
                    say("\\\\n %% Variable '" + std::string(vt::trim_right(std::string(kd::vcnam(v)))) +
                        "' is backsolved: its values come from its own equation after each\\\\n   step, so it "
                        "must stay endogenous and no \"" + keyword + "\" statement may name it.");
                    stop("E-Backsolved variable must stay endogenous", termination::user_err_id);
                }
                newton = newton || v == delnewtl::delnewti;
            }
        }
        // The Newton variable's shock is the program's: 1 on a Newton correction, else none.
        if (shock && newton && delnewtl::delnewtl[0]) {
            say("\\\\n %% The Newton variable \"$del_Newton\" is shocked by the program itself, on each Newton\\\\n"
                "   correction: no \"shock\" statement may name it.");
            stop("E-Newton variable shocked", termination::user_err_id);
        }
        if (endogenous && newton && delnewtl::delnewtl[0]) {
            say("\\\\n %%WARNING. The Newton variable \"$del_Newton\" is exogenous in every closure:\\\\n   the "
                "\"endogenous\" statement naming it does not make it endogenous.");
            termination::vtwrn("in", 1);
        }
    }
}

void closure_and_shocks() {
    const std::int32_t totcol = qrinc1::totcol;
    backsolved_and_newton_variables_in_closure();
    for (std::string_view refused : {"swap", "take closure", "modify closure", "ashock", "tshock"}) {
        std::int32_t n = 0;
        std::string errmes;
        cmgnck(refused, n, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, errmes);
        if (n != 0) not_here("the Command-file statement \"" + std::string(refused) + "\"", "Statement " + std::string(refused));
    }
    // "rest endogenous" leaves the components not chosen exogenous endogenous; "endogenous ..."
    // with "rest exogenous" chooses the endogenous ones instead. The statements are read by the
    // component chooser of the Command file, one after the other.
    const std::vector<std::int32_t> rest_endo = all_statements("rest endogenous");
    const std::vector<std::int32_t> rest_exo = all_statements("rest exogenous");
    if (rest_endo.size() + rest_exo.size() != 1) {
        say("\\\\n %% The Command file must have one \"rest endogenous\" or one \"rest exogenous\" statement.");
        stop("E-Closure not complete", termination::user_err_id);
    }
    const bool choose_exo = !rest_endo.empty();
    chooser_arrays ca(totcol);
    const std::int32_t nvar = ca.nvar, mmlist = ca.mmlist;
    vt::array1<std::string>& var = ca.var;
    vt::array1<std::int32_t>&vectle = ca.vectle, &none = ca.none, &newcom = ca.newcom, &newlis = ca.newlis,
                         &emptylist = ca.emptylist, &comps = ca.comps;
    std::string bset(static_cast<std::size_t>(totcol), ' '), sset(static_cast<std::size_t>(totcol), ' ');
    std::string chosen(static_cast<std::size_t>(totcol), 'n'), sbtdes;
    {
        // One call reads every statement of the keyword and reports the total it chose.
        std::int32_t nnewls = 0, totalc = 0;
        std::string errmes;
        cmchss("in the model", choose_exo ? "exogenous" : "endogenous", 'n', nvar, var, vectle, mmlist, "MMLIST",
               vectle, 0, emptylist, none, 0, emptylist, newcom, nnewls, newlis, totalc, 80, totcol, bset, totcol,
               sset, std::max(totcol, 1), "MMCOMP", comps, true, qrinc1::cvcnin, qrinc1::cvcstn, sbtdes, true, false, var,
               errmes);
        for (std::int32_t j = 0; j < totcol; ++j)
            if (sset[static_cast<std::size_t>(j)] == 'y') chosen[static_cast<std::size_t>(j)] = 'y';
    }
    struct {
        std::string subset;
    } exo{chosen};
    C.exogenous.assign(static_cast<std::size_t>(totcol), 'n');
    for (std::int32_t j = 1; j <= totcol; ++j) {
        const bool chosen = exo.subset[static_cast<std::size_t>(j - 1)] == 'y';
        C.exogenous[static_cast<std::size_t>(j - 1)] = chosen == choose_exo ? 'y' : 'n';
    }
    // The Newton variable is exogenous whatever the closure statements say.
    for (const variable_component k : newton_components()) C.exogenous[column_index(k).at] = 'y';

    chooser sh;
    sh.bigset.assign(C.exogenous.begin(), C.exogenous.end());
    sh.subset.assign(static_cast<std::size_t>(totcol), 'n');
    sh.bgcomp.assign(std::max(ncvar(), 1), 0);
    sh.sscomp.assign(std::max(ncvar(), 1), 0);
    count_components(sh.bigset, sh.bgcomp);
    sh.bsdesc = "exogenous";
    sh.ssdesc = "shocked";
    C.total.assign(static_cast<std::size_t>(totcol), 0.0f);
    for (const std::int32_t n : all_statements("shock")) {
        const std::vector<std::string> w = statement_words(n);
        std::size_t i = 1;
        if (i >= w.size()) stop("E-Shock statement without a variable", termination::user_err_id);
        std::string vname = w[i++];
        std::vector<std::int32_t> comps;
        if (const std::size_t open = vname.find('('); open != std::string::npos) {
            // Element or set arguments, "shock v(\"e1\") = 1 ;": the components they name.
            comps = argument_components(n, vname.substr(0, open));
            vname.resize(open);
            while (i < w.size() && w[i] != "=") ++i;
        } else {
            component_numbers(w, i, vname, comps);
        }
        if (i >= w.size() || w[i] != "=") {
            say("\\\\n %% A shock statement is \"shock <variable> [<components>] = <values> ;\".");
            stop("E-Shock statement not understood", termination::user_err_id);
        }
        ++i;
        const std::string before = sh.subset;
        std::int32_t vnum = 0;
        // A component the statement names twice is refused before the chooser counts it twice.
        std::vector<std::int32_t> sorted = comps;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
            for (std::int32_t v = 1; v <= kd::numvc; ++v)
                if (condensed(v) && vt::equal_nocase_trimmed(kd::vcnam(v), vname)) shocked_twice(v, comps, before);
        if (sh.choose(vname, comps, n, vnum) > 0) shocked_twice(vnum, comps, before);
        std::vector<std::int32_t> cols;
        for (std::int32_t j = 1; j <= totcol; ++j)
            if (sh.subset[static_cast<std::size_t>(j - 1)] == 'y' && before[static_cast<std::size_t>(j - 1)] != 'y')
                cols.push_back(j);
        if (i < w.size() && vt::equal_nocase(w[i], "select")) not_here("\"select from\" shocks", "Select from");
        if (i < w.size() && vt::equal_nocase(w[i], "file")) {
            const std::string file = i + 1 < w.size() ? w[i + 1] : std::string();
            not_here("shocks read from a file (file '" + file + "' for variable '" + vname + "')", "Shock file");
        }
        const bool uniform = i < w.size() && vt::equal_nocase(w[i], "uniform");
        if (uniform) ++i;
        std::vector<float> values;
        for (; i < w.size(); ++i) {
            char* end = nullptr;
            const float v = std::strtof(w[i].c_str(), &end);
            if (end == w[i].c_str() || *end != '\0') {
                say("\\\\n %% Shock value \"" + w[i] + "\" is not a number.");
                stop("E-Shock value not a number", termination::user_err_id);
            }
            values.push_back(v);
        }
        if (values.size() == 1) values.assign(cols.size(), values[0]);
        if (values.size() != cols.size()) {
            say("\\\\n %% The shock statement gives " + std::to_string(values.size()) + " values for " +
                std::to_string(cols.size()) + " components.");
            stop("E-Number of shock values wrong", termination::user_err_id);
        }
        // The values go to the components in the order the statement names them ("shock f 3 1 =
        // 30 10 ;" gives component 3 the value 30), which is the column order when it names none.
        std::vector<std::int32_t> named;
        for (const std::int32_t c : comps) named.push_back(column_of(vnum, c));
        std::vector<std::int32_t> sorted_named = named;
        std::sort(sorted_named.begin(), sorted_named.end());
        const std::vector<std::int32_t>& order = !named.empty() && sorted_named == cols ? named : cols;
        for (std::size_t k = 0; k < order.size(); ++k) C.total[static_cast<std::size_t>(order[k] - 1)] = values[k];
    }
    C.shocked.assign(sh.subset.begin(), sh.subset.end());
    // ... and shocked: by 0 on the usual steps (unless the Command file says otherwise), by 1 in a
    // Newton correction (kxnwsh).
    for (const variable_component k : newton_components()) C.shocked[column_index(k).at] = 'y';

    // The pointer lists of the solution driver: endogenous and shocked components per variable,
    // the component numbers of the partly chosen variables, the shocks in column order.
    std::string errmes;
    qrinc1::endcmp.assign(qrinc1::numcvc, 0);
    qrinc1::shcomp.assign(qrinc1::numcvc, 0);
    std::vector<std::int32_t> endl, shl;
    std::vector<float> shocks;
    for (std::int32_t k = 1; k <= ncvar(); ++k) {
        const std::int32_t v = cvar(k);
        std::vector<std::int32_t> en, sc;
        for (std::int32_t c = 1; c <= kd::ncp(v); ++c) {
            const std::size_t j = static_cast<std::size_t>(column_of(v, c) - 1);
            if (C.exogenous[j] != 'y') en.push_back(c);
            if (C.shocked[j] == 'y') {
                sc.push_back(c);
                shocks.push_back(C.total[j]);
            }
        }
        qrinc1::endcmp(k) = static_cast<std::int32_t>(en.size());
        qrinc1::shcomp(k) = static_cast<std::int32_t>(sc.size());
        if (!en.empty() && static_cast<std::int32_t>(en.size()) < kd::ncp(v)) endl.insert(endl.end(), en.begin(), en.end());
        if (!sc.empty() && static_cast<std::int32_t>(sc.size()) < kd::ncp(v)) shl.insert(shl.end(), sc.begin(), sc.end());
    }
    const auto nlist = static_cast<std::int64_t>(std::max(endl.size(), shl.size()));
    if (nlist > qrinc5::endlst.size() || static_cast<std::int64_t>(shocks.size()) > qrinc5::shock.size())
        stop("E-Closure lists longer than their storage", termination::prog_err_id);
    for (std::size_t k = 0; k < endl.size(); ++k) qrinc5::endlst(static_cast<std::int64_t>(k + 1)) = endl[k];
    for (std::size_t k = 0; k < shl.size(); ++k) qrinc5::shlst(static_cast<std::int64_t>(k + 1)) = shl[k];
    qrinc5::tndlst = static_cast<std::int32_t>(endl.size());
    qrinc5::tshlst = static_cast<std::int32_t>(shl.size());
    qrinc5::tshock = static_cast<std::int32_t>(shocks.size());
    vt::array1<float> total(std::max<std::int32_t>(qrinc5::tshock, 1), 0.0f);
    for (std::size_t k = 0; k < shocks.size(); ++k) total(static_cast<std::int64_t>(k + 1)) = shocks[k];
    for (std::int32_t j = 1; j <= totcol; ++j)
        qrinc5::shenv(j) = C.shocked[static_cast<std::size_t>(j - 1)] == 'y' ? 's' : ' ';
    choose_subtotals();
    // The total shocks go to the shock work file, which the step reads back.
    vtrew(kxun1::swkun, errmes);
    wrswk(kxun1::swkun, "SHOC", qrinc5::tshock, total, errmes);

    // The labels of rows and columns in the reports.
    lhs_label_tables& t = C.labels;
    t.stav = t.stelav = true;
    t.mmnst = kd::mmnst;
    t.numst = kd::numst;
    t.ssz = &kd::ssz;
    t.stelst = &kd::stelst;
    t.elad = &kd::stadd;
    t.stel = qrinc3::stel.view();
    t.mmel = static_cast<std::int32_t>(t.stel.size());
    t.eqav = t.vcarav = true;
    t.mmneq = kd::mmneq;
    t.numeq = kd::numeq;
    t.eqnam = &kd::eqnam;
    t.eqnind = &kd::eqnind;
    t.eqstat = &kd::eqstat;
    t.deqstn = kd::deqstn;
    t.eqstn = &kd::eqstn;
    t.mmnvar = t.mmnvr2 = t.nvar = qrinc1::numcvc;
    t.vnam = &qrinc1::cvcnam;
    t.ncomp = &qrinc1::cvcncp;
    t.endcmp = &qrinc1::endcmp;
    t.mmlist = qrinc5::mmlist;
    t.endlst = &qrinc5::endlst;
    t.vcnind = &qrinc1::cvcnin;
    t.dvcstn = qrinc1::dcvcsn;
    t.vcstn = &qrinc1::cvcstn;
    C.ready = true;
}

// The first allocation of the nonzero storage: the larger of the start sizes and twice the
// entries of the first step's equation matrix.
void first_nonzero_storage() {
    std::string errmes;
    const std::int32_t want = std::max({kxstmnz::stmnz, kxstmnz::stmnz1, 2 * kxmnz::eqnz, 1000, C.file_nz});
    kxmnz::allmnz(kxmnz::eqcoef.allocated() ? "d" : "p", want, want, errmes);
    kxmnz::mmnz48 = std::min(kxmnz::mmnz, kxmnz::mmnz1);
}

// The value of every variable with results in this step, by result position: endogenous from
// the solution in left-hand-side order, shocked exogenous from the step's shocks (the Newton
// variable's too: 1 in a Newton correction), other exogenous 0. Plane 0 is the cumulative
// column; plane k is subtotal k's, which takes the shocks its statement chose (shenv "s").
// Backsolved variables stay 0 here: their values come from the backsolve.
result_values step_values(std::int32_t plane) {
    result_values z(std::vector<float>(static_cast<std::size_t>(result_count()), 0.0f));
    const std::int64_t ld = qrinc5::mmnrow, mmncol = qrinc5::mmncol;
    if (plane > 0 && (qrinc5::cumcol.size() < ld * (plane + 1) || qrinc5::shenv.size() < mmncol * (plane + 1)))
        stop("E-Step columns outside their arrays", termination::prog_err_id);
    const float* col = qrinc5::cumcol.data() + static_cast<std::int64_t>(plane) * ld;
    const char* env = qrinc5::shenv.data() + static_cast<std::int64_t>(plane) * mmncol;
    std::int32_t row = 0, shk = 0;
    for (std::int32_t v = 1; v <= kd::numvc; ++v)
        for (std::int32_t c = 1; condensed(v) && c <= kd::ncp(v); ++c) {
            const variable_component k{v, c};
            const std::size_t j = column_index(k).at;
            if (C.exogenous[j] != 'y') {
                z[result_index(k)] = col[row++];
            } else if (C.shocked[j] == 'y') {
                const float s = qrinc5::shock(++shk);
                if (plane == 0 || env[j] == 's') z[result_index(k)] = s;
            }
        }
    return z;
}

// The storage of variable v (n values), nullptr when the data module gives none.
float* variable_values(std::int32_t v, std::int64_t& n) {
    std::string errmes;
    tpcsvcrpointers r;
    tpcsvcdpointers d;
    kxvtp(v, r, d, errmes);
    n = 0;
    for (std::int32_t rank = 1; rank <= vt_pointers::max_rank; ++rank)
        if (r.prvalues(rank).first != nullptr) {
            n = r.prvalues(rank).count();
            return r.prvalues(rank).first;
        }
    return nullptr;
}

// The step's values into the storage of each variable with results.
void into_variables(const result_values& z) {
    for (std::int32_t v = 1; v <= kd::numvc; ++v) {
        std::int64_t n = 0;
        float* p = has_results(v) ? variable_values(v, n) : nullptr;
        for (std::int32_t c = 1; p != nullptr && c <= kd::ncp(v) && c <= n; ++c)
            if (const result_position r = result_index({v, c}); z.holds(r)) p[c - 1] = z[r];
    }
}

// After the condensed variables hold the step's values: the generated backsolve gives every
// backsolved variable its value of the step in its storage, which goes into z.
void backsolve_step(result_values& z, std::string& errmes) {
    if (qrinc1::numbvc == qrinc1::numcvc) return;
    if (model_backsolve == nullptr) stop("E-No backsolve for the backsolved variables", termination::prog_err_id);
    model_backsolve(errmes);
    if (!errmes.empty() && errmes[0] == 'E') return;
    for (std::int32_t v = 1; v <= kd::numvc; ++v) {
        if (!backsolved(v)) continue;
        std::int64_t n = 0;
        const float* p = variable_values(v, n);
        if (p == nullptr || n < kd::ncp(v)) stop("E-Backsolved variable without storage", termination::prog_err_id);
        for (std::int32_t c = 1; c <= kd::ncp(v); ++c) z[result_index({v, c})] = p[c - 1];
    }
}

// The shock of the Newton variable only brings in the levels errors (the backsolve, which read
// it in the variable's storage, has taken its share): its result and its value stay 0.
void newton_variable_back_to_zero(result_values& z) {
    for (const variable_component k : newton_components()) {
        z[result_index(k)] = 0.0f;
        std::int64_t n = 0;
        if (float* p = variable_values(k.var, n); p != nullptr && k.comp <= n) p[k.comp - 1] = 0.0f;
    }
}

// The current values of a real coefficient (or its updated values) as one flat run.
float* coefficient_values(std::int32_t csno, bool updated, std::int64_t& n) {
    std::string errmes;
    tpcsvcrpointers r;
    tpcsvcdpointers d;
    tpcsvcipointers ip;
    tpcscpointers cp;
    if (updated) kxutp(csno, r, d, errmes);
    else kxctp(csno, r, d, ip, cp, errmes);
    for (std::int32_t rank = 1; rank <= vt_pointers::max_rank; ++rank)
        if (r.prvalues(rank).first != nullptr) {
            n = r.prvalues(rank).count();
            return r.prvalues(rank).first;
        }
    n = 0;
    return nullptr;
}

// The real coefficients with an update formula.
std::vector<std::int32_t> updated_coefficients() {
    std::vector<std::int32_t> u;
    for (std::int32_t c = 1; c <= kd::numcs; ++c)
        if (kd::csiufm(c) == 'y' && kd::cstp(c) == 'r') u.push_back(c);
    return u;
}

// The current values of the updated coefficients as the first step finds them: every later
// calculation starts from them.
void keep_initial_values() {
    C.initial.clear();
    for (const std::int32_t c : updated_coefficients()) {
        std::int64_t n = 0;
        const float* p = coefficient_values(c, false, n);
        C.initial.emplace_back(p, p + (p == nullptr ? 0 : n));
    }
}

// The model record and the names and sizes of the variables (what rmodel and rdvars read back):
// the condensed ones for the Equations file, every variable of the model for the Solution file.
void model_and_variables(std::int32_t u, const std::string& wt, bool every_variable, std::string& errmes) {
    using simulation::run;
    wrmodel(u, wt, run.files->model, run.files->vers, run.files->modid, errmes);
    const std::int32_t nv = every_variable ? kd::numvc : qrinc1::numcvc;
    vt::array1<std::string> names(std::max(nv, 1), std::string());
    vt::array1<std::int32_t> ncomp(std::max(nv, 1), 0);
    for (std::int32_t v = 1; v <= nv; ++v) {
        names(v) = vt::pad(vt::trim_right(every_variable ? std::string(kd::vcnam(v)) : qrinc1::cvcnam(v)), 15);
        ncomp(v) = every_variable ? kd::ncp(v) : qrinc1::cvcncp(v);
    }
    wrvars(u, wt, nv, names, ncomp, errmes);
}

// Values at the result positions as the simulation results of every variable of the model (the
// Solution file's layout): condensed and backsolved variables from their positions, every other
// variable 0.
vt::array1<float> simulation_results(const std::vector<float>& r) {
    std::int64_t n = 0;
    for (std::int32_t v = 1; v <= kd::numvc; ++v) n += std::max(kd::ncp(v), 0);
    vt::array1<float> endsol(std::max(result_count(), 1), 0.0f), simres(std::max<std::int64_t>(n, 1), 0.0f);
    for (std::size_t j = 0; j < r.size() && static_cast<std::int64_t>(j) < endsol.size(); ++j)
        endsol(static_cast<std::int64_t>(j + 1)) = r[j];
    std::string errmes;
    kxetsp(kd::numvc, kd::vcstat, kd::ncp, kd::vcwkst, endsol, n, simres, errmes);
    return simres;
}

// The records of a new Equations file after its identification headers: the model, the
// variables, the number of equations and the first step's equation matrix. The file is kept at
// the end of the run.
void write_equations_file(std::string& errmes) {
    using simulation::run;
    const std::int32_t u = kxun1::eqsun;
    const std::string wt = vtbas1_variables::programeqfilewritetype;
    model_and_variables(u, wt, false, errmes);
    wrnrow(u, wt, qrinc1::totrow, errmes);
    wreqmx(u, wt, kxmnz::eqnz, kxsim_vt::eqmat.a, kxsim_vt::eqmat.irn, qrinc1::totcol, qrinc5::colptr, errmes);
    kxlg1::kpeqs = true;
}

// The name in "save LU file <name> ;" or "use LU file <name> ;", without a ".lu4" suffix.
std::string lu_statement(std::string_view keyword) {
    std::int32_t k = 0;
    std::string errmes;
    cmgnck(keyword, k, errmes);
    if (k == 0) return {};
    std::vector<std::string> w = statement_words(k);
    if (w.size() != 4) {
        say("\\\\n %% The statement is \"" + std::string(keyword) + " <file name> ;\".");
        stop("E-LU file statement not understood", termination::user_err_id);
    }
    std::string name = w[3];
    if (name.size() > 4 && vt::equal_nocase(name.substr(name.size() - 4), ".lu4")) name.resize(name.size() - 4);
    return name;
}

// The LU files of the Command file, opened before the first step: the old one read in place of
// the decomposition ("use LU file", with "use equations file"), the new one written after it.
void open_lu_files() {
    using simulation::run;
    std::string errmes;
    const std::string wt = vtbas1_variables::programenvfilewritetype;
    const std::string form = wt == "ha" ? "header" : "unformatted";
    const std::string use = lu_statement("use LU file");
    if (!use.empty()) {
        if (!run.files->usoebc) {
            say("\\\\n %% \"use LU file\" needs \"use equations file\" as well.");
            stop("E-Use LU file without use equations file", termination::user_err_id);
        }
        vtuni2("new", kxun1::envun, "ENVUN", errmes);
        bool ok = false;
        opflpn(kxun1::envun, use + ".lu4", "old", form, ok, errmes);
        if (!ok) stop("E-Unable to open old LU file", termination::user_err_id);
        run_file_guard::note_input("old LU file", use + ".lu4", "KXSIM");
        kxlg1::luop = true;
    }
    const std::string save = lu_statement("save LU file");
    if (!save.empty()) {
        vtuni2("new", kxun1::saveun, "SAVEUN", errmes);
        // Written under a temporary name until the run has gone well: an incomplete one is
        // deleted, an earlier run's stays as it was.
        const bool ok = run_file_guard::create_result_file("new LU file", save + ".lu4", run_file_guard::at_stop::remove,
                                                           "KXSIM", [&] {
                                                               bool opened = false;
                                                               opflpn(kxun1::saveun, save + ".lu4", "new", form,
                                                                      opened, errmes);
                                                               return opened;
                                                           });
        if (!ok) stop("E-Unable to open new LU file", termination::user_err_id);
        std::string t = wt;
        vtflwt("wr", kxun1::saveun, t, errmes);
        kxlg1::savelu = true;
    }
}

bool leapfrog_method() { return traits(simulation::run.files->method).leapfrog; }

// The kind of the current pass of Gragg's or the midpoint method: an Euler step for pass 1,
// leapfrog passes 2 to nstep, and Gragg's closing pass after them. Euler's method has only Euler
// steps.
step_pass pass_kind(std::int32_t kstepa) {
    using simulation::run;
    if (!leapfrog_method() || kstepa <= 1) return step_pass::euler;
    return kstepa > run.files->mstsl(run.kmstsl) ? step_pass::closing : step_pass::leapfrog;
}
step_pass pass_kind() { return pass_kind(simulation::run.kstepa); }

// The accumulated result e of a column after a step of value z: percentage changes compound,
// other changes add; a leapfrog pass starts from the result one step before (prev) and takes
// the levels change z of the last step's levels (e), the closing pass of Gragg's method takes the
// mean of prev and e carried one step on.
float accumulate(step_pass kind, bool percent, float e, float prev, float z) {
    if (!percent) {
        switch (kind) {
        case step_pass::leapfrog: return prev + z;
        case step_pass::closing: return 0.5f * (prev + e + z);
        case step_pass::euler: return e + z;
        }
    }
    const double l = 1.0 + e / 100.0, lp = 1.0 + prev / 100.0, f = z / 100.0;
    switch (kind) {
    case step_pass::leapfrog: return static_cast<float>(100.0 * (lp + l * f - 1.0));
    case step_pass::closing: return static_cast<float>(100.0 * (0.5 * (lp + l * (1.0 + f)) - 1.0));
    case step_pass::euler: break;
    }
    return static_cast<float>(100.0 * (l * (1.0 + f) - 1.0));
}

// The levels errors of the equations (the Newton errors), as the column of "$del_Newton" in the
// step's equation matrix gives them: one per row, in the units of the row's linearised form. The
// run keeps those of each stage its report asks for ("report Newton errors = ...").
struct newton_error_record {
    std::string stage;
    std::vector<float> errors;  // per row of the condensed system
};
std::vector<newton_error_record> newton_errors;
// The calculations that servants do, as the simulation knew them (a later pass that does not
// simulate forgets them).
std::array<bool, 3> newton_servant_calculations{};

// The levels errors of the matrix the sequencer has just written, per row; empty when the model
// has no Newton variable or the matrix does not hold its column.
std::vector<float> newton_column_errors() {
    const std::vector<variable_component> k = newton_components();
    const std::int32_t totrow = qrinc1::totrow;
    if (k.size() != 1 || totrow < 1 || !condensed(k[0].var)) return {};
    const auto col = static_cast<std::int64_t>(column_index(k[0]).at) + 1;
    if (col + 1 > qrinc5::colptr.size()) return {};
    const std::int64_t first = qrinc5::colptr(col), end = qrinc5::colptr(col + 1);
    const kxsim_vt::equation_matrix& m = kxsim_vt::eqmat;
    if (first < 1 || end < first || end - 1 > m.a.size() || end - 1 > m.irn.size()) return {};
    std::vector<float> e(static_cast<std::size_t>(totrow), 0.0f);
    for (std::int64_t p = first; p < end; ++p)
        if (const std::int32_t row = m.irn(p); row >= 1 && row <= totrow) e[static_cast<std::size_t>(row - 1)] = m.a(p);
    return e;
}

void keep_newton_errors(std::string stage) {
    std::vector<float> e = newton_column_errors();
    if (e.empty()) return;
    // The store of the Newton errors holds the latest.
    for (std::size_t r = 0; r < e.size() && static_cast<std::int64_t>(r) < qrinc5::newterr.size(); ++r)
        qrinc5::newterr(static_cast<std::int64_t>(r + 1)) = e[r];
    // A subinterval done again replaces what its first attempt kept.
    for (newton_error_record& k : newton_errors)
        if (k.stage == stage) {
            k.errors = std::move(e);
            return;
        }
    newton_errors.push_back({std::move(stage), std::move(e)});
}

// On a step pass, with the matrix of the step written: the errors of the levels the pass starts
// from, when the report asks for them. At the start of the simulation; at the start of a later
// subinterval those after the one before; with "all" those before every pass.
void newton_errors_of_step() {
    using simulation::run;
    if (mslave::isslave || simulation::equations_from_file() || !delnewtl::delnewtl[0]) return;
    newton_servant_calculations = mslave::ismaster ? mslave::dokmstslbyslave : std::array<bool, 3>{};
    const bool first = run.kstepa == 1 && run.kmstsl == run.first_calc;
    if (first && run.ksint == 1 && newtrptlog::rnwterrinit) keep_newton_errors("At the start of the simulation");
    if (first && run.ksint > 1 && newtrptlog::rnwterrsubint)
        keep_newton_errors("After subinterval " + std::to_string(run.ksint - 1));
    if (newtrptlog::rnwterrall)
        keep_newton_errors("Before pass " + std::to_string(run.kstepa) + " of calculation " +
                           std::to_string(run.kmstsl) +
                           (run.files->nsint > 1 ? " of subinterval " + std::to_string(run.ksint) : std::string()));
}

}  // namespace

void register_backsolve(void (*backsolve)(std::string& errmes)) {
    model_backsolve = backsolve;
}

bool simulation::equations_from_file() {
    using simulation::run;
    // Only the run's first step reads the file (the step driver's own test): a later subinterval
    // starts from values the file's equations do not describe.
    return run.files != nullptr && run.files->usoebc && run.ksint == 1 && run.kstepa == 1 && run.kmstsl == 1;
}

void simulation_step(std::string& errmes) {
    using simulation::run;
    // Post-simulation pass 1 of a run that reports the Newton errors after the simulation: the
    // sequencer has written the equations at the updated data, whose levels errors are kept.
    if (psimmod1::postsimjob) {
        if (simulation::final_newton_errors_wanted()) keep_newton_errors("After the simulation");
        kxsimpass::shdone = true;
        return;
    }
    // A run that does not simulate takes no step: its first full pass writes the equations to
    // the Equations file, when it has one.
    if (!run.simulates) {
        if (run.fstpas && run.files != nullptr && run.files->svef && !run.files->usoebc) write_equations_file(errmes);
        kxsimpass::shdone = true;
        return;
    }
    if (run.first_step) {
        // The argument sets of the condensed variables, over which the closure is chosen, and of
        // those condensed or backsolved.
        kxbvc1(errmes);
        closure_and_shocks();
        if (run.files->svef && !run.files->usoebc) write_equations_file(errmes);
        open_lu_files();
        first_nonzero_storage();
    }
    // Every subinterval's calculations start from the values its first step finds.
    if (run.kstepa == 1 && run.kmstsl == run.first_calc) keep_initial_values();
    if (run.kstepa == 1 && run.ksinta == 1 && dolevl::dolev) levels::keep_pre_simulation_levels();
    newton_errors_of_step();
    const step_pass kind = pass_kind();
    kxsim_vt::step_args a;
    a.caller = "kx";
    a.use48 = true;
    a.scaleq = run.files->scaleq;
    a.newtan = run.newtan;
    a.kstepa = run.kstepa;
    a.npassa = run.npass;
    a.ksinta = run.ksinta;
    a.autacc = kxrcw1::autacc;
    a.sidone = run.sidone;
    a.silen = run.silen;
    a.passkind = kind;
    a.nstep = run.files->mstsl(run.kmstsl);
    a.usoebc = run.files->usoebc;
    a.nmstsl = run.files->nmstsl;
    a.mstsl = &run.files->mstsl;
    a.tables = &C.labels;
    // The driver compares the size of this step's solution with the last step's: a leapfrog pass
    // covers two step lengths.
    a.prevas = C.prevas * pass_length(kind) / pass_length(pass_kind(run.kstepa - 1));
    a.newtcn = C.newtcn;
    // The driver keeps the first step's decomposition of every subinterval under automatic accuracy
    // (unless debug switch 53 says not to) and reads it back when that step is done again.
    a.rustp1 = C.redoing && kxrcw1::autacc && !debg(53);
    kxsim_vt::kxsim_opt(a, errmes);
    // A Newton correction is not a step: the next Euler step is compared with the last one.
    if (run.newtan != newton_shocks::correction_only) C.prevas = a.prevas;
    C.newtcn = a.newtcn;
    if (!errmes.empty() && errmes[0] == 'E') return;

    result_values z = step_values();
    into_variables(z);
    backsolve_step(z, errmes);
    if (!errmes.empty() && errmes[0] == 'E') return;
    newton_variable_back_to_zero(z);
    if (run.kstepa == 1) C.endsol.assign(static_cast<std::size_t>(result_count()), 0.0f);
    if (run.kstepa == 1) C.endprev = C.endsol;
    const std::vector<float> before = C.endsol;
    for (std::int32_t v = 1; v <= kd::numvc; ++v)
        for (std::int32_t c = 1; has_results(v) && c <= kd::ncp(v); ++c) {
            const result_position r = result_index({v, c});
            C.endsol[r.at] = accumulate(kind, percent_change(v), C.endsol[r.at], C.endprev[r.at], z[r]);
        }
    C.endprev = before;
    accumulate_subtotals(kind, before, z, errmes);
    kxsimpass::shdone = true;
}

namespace simulation {

void refuse_model_features(const axs_contents& a) {
    // A model that contains complementarities runs an approximate and an accurate complementarity
    // calculation that switch the complementarities' states between steps: not done here.
    if (a.numcp > 0)
        not_here("the approximate and accurate complementarity runs of a model that contains complementarities",
                 "Complementarities");
    if (a.pgdost) not_here("models with subtotal statements in the model", "PGDOST");
    if ((a.pgdoeq || a.numvc > 0 || a.numeq > 0) && !a.pgdsim)
        not_here("models with equations that are not simulated", "Model with equations");
}

void read_update_table(std::int32_t axtun, std::int32_t numud, std::string& errmes) {
    kd::allud(std::max(numud, 1), errmes);
    if (numud <= 0) {
        kd::alludcvi(1, errmes);
        return;
    }
    std::string lname;
    vt::array1<std::string> tp(numud, std::string());
    getcvc(axtun, "UDTP", tp, numud, 1, numud, 1, lname, errmes);
    vt::array1<std::int32_t> lc(numud, 0), nc(numud, 0), cp(numud, 0);
    getimc(axtun, "UDLC", lc, numud, 1, numud, 1, lname, errmes);
    getimc(axtun, "UDNC", nc, numud, 1, numud, 1, lname, errmes);
    getimc(axtun, "UDCP", cp, numud, 1, numud, 1, lname, errmes);
    std::int32_t total = 0;
    for (std::int32_t u = 1; u <= numud; ++u) total += std::max(nc(u), 0);
    kd::alludcvi(std::max(total, 1), errmes);
    kd::dimudcvi = std::max(total, 1);
    if (total > 0) {
        vt::array1<std::int32_t> cv(total, 0);
        getimc(axtun, "UDCV", cv, total, 1, total, 1, lname, errmes);
        for (std::int32_t k = 1; k <= total; ++k) {
            check_table_number("UDCV", k, cv(k), "a variable number", 1, kd::numvc, "KXPROG");
            kd::udcvi(k) = cv(k);
        }
    }
    for (std::int32_t u = 1; u <= numud; ++u) {
        kd::udtp(u) = tp(u).empty() ? ' ' : tp(u)[0];
        kd::udlscn(u) = lc(u);
        kd::udncvi(u) = nc(u);
        kd::udcvip(u) = cp(u);
        check_table_number("UDLC", u, lc(u), "a coefficient number", 1, kd::numcs, "KXPROG");
        // The update's variables, UDNC of them from this place on, lie within UDCV.
        check_table_number("UDCP", u, cp(u), "a place in UDCV", 1, std::int64_t{total} - nc(u) + 1, "KXPROG");
    }
}

void refuse_run_features(const kxondf_args& f, bool master, bool usenwt) {
    switch (f.method) {
    case solution_method::path: not_here("path simulations", "Path method"); break;
    case solution_method::euler:
    case solution_method::midpoint:
    case solution_method::gragg: break;
    }
    (void)master;
    // Subtotals need the step's own right-hand sides from the equations of every step. Either
    // refusal is the Command file's doing: a user error, not a fault of the program.
    if (f.nsubto > 0 && f.usoebc) {
        say("\\\\n %% Subtotals need the equations of every step: they cannot be worked out from an\\\\n"
            "   Equations file that is reused (\"use equations file\").");
        stop("E-Subtotals and reusing old Eq file not compatible", termination::user_err_id);
    }
    // Newton's method from the run options or from "method = newton".
    const bool newton = usenwt || f.usenwt;
    if (f.nsubto > 0 && newton) {
        say("\\\\n %% Subtotals cannot be worked out with Newton's method.");
        stop("E-Subtotals and Newton's method not compatible", termination::user_err_id);
    }
}

void sets_from_slc_file(std::string& errmes) {
    kxload_bcv_tables(errmes);
}

namespace {

// The number of variables an Equations file lists; -1 when it lists none its readers would take
// (they then say so).
std::int64_t variables_listed(std::int32_t u, std::string& errmes) {
    std::string form;
    vtrew(u, errmes);
    vtflwt("rd", u, form, errmes);
    if (form == "ha") {
        if (!har_files::file_has_header(u, "VARS")) return -1;
        std::vector<std::int32_t> dims;
        vt_header_interface::get_header_info(u, "VARS", std::nullopt, nullptr, &dims);
        return dims.empty() ? -1 : dims[0];
    }
    bool found = false;
    std::string tag(4, ' ');
    vtrew(u, errmes);
    psfils(u, "VARS", tag, found, errmes);
    std::string rec;
    if (!found || !linsol_records::read_record("KXSIMS", u, rec, 12, errmes)) return -1;
    std::int32_t count = 0;
    std::memcpy(&count, rec.data() + 4, sizeof count);
    return count;
}

// The stop for an Equations file whose variables are not the model's.
void another_models_equations_file(std::int32_t u, std::string& errmes) {
    say("\\\\n %% The Equations file being used is not from this model:\\\\n   its variables are not the "
        "variables of this model.");
    say(" The Equations file is");
    vtiefn(0, u, " ", errmes);
    stop("E-Equations file of another model", termination::user_err_id);
}

}  // namespace

void check_equations_file(std::string& errmes) {
    // The Equations file is read from its start again by the first step.
    const std::int32_t u = kxun1::eqsun;
    const std::int32_t ncv = qrinc1::numcvc;
    if (const std::int64_t listed = variables_listed(u, errmes); listed >= 0 && listed != ncv)
        another_models_equations_file(u, errmes);
    vtrew(u, errmes);
    std::string readtype;
    solution_records::equations_counts n;
    vt::array1<std::string> var(std::max(ncv, 1), std::string());
    vt::array1<std::int32_t> ncomp(std::max(ncv, 1), 0);
    rdneq(u, false, readtype, std::max(ncv, 1), "NUMCVC", n, var, ncomp, errmes);
    vtrew(u, errmes);
    for (std::int32_t v = 1; v <= std::min(n.nvar, ncv); ++v)
        if (!vt::equal_nocase_trimmed(var(v), std::string(vt::trim_right(qrinc1::cvcnam(v)))))
            another_models_equations_file(u, errmes);
    bool same = n.nvar == ncv && n.nequat == qrinc1::totrow && n.totcol == qrinc1::totcol;
    for (std::int32_t v = 1; same && v <= ncv; ++v) same = ncomp(v) == qrinc1::cvcncp(v);
    if (!same) {
        say("\\\\n Is count mismatch between some features of the\\\\n  Equations file being used and the Auxiliary "
            "files.");
        say(" The Equations file is");
        vtiefn(0, u, " ", errmes);
        stop("E-Count mismatch of the Equations file", termination::user_err_id);
    }
    // The nonzero storage holds at least twice the matrix of the file.
    const std::int64_t want64 = std::max<std::int64_t>({2 * n.totnz, kxstmnz::stmnz, kxstmnz::stmnz1, 1000});
    if (want64 > std::numeric_limits<std::int32_t>::max()) stop("E-Equations file too large", termination::user_err_id);
    const auto want = static_cast<std::int32_t>(want64);
    C.file_nz = want;
    std::string e;
    kxmnz::allmnz(kxmnz::eqcoef.allocated() ? "d" : "p", want, want, e);
    kxmnz::mmnz48 = std::min(kxmnz::mmnz, kxmnz::mmnz1);
    znnz2::minnz = std::max(znnz2::minnz, kxmnz::mmnz);
    znnz2::minnz1 = std::max(znnz2::minnz1, kxmnz::mmnz1);
}

void coefficients_from_slc_file(std::string& errmes) {
    bool uwkop = false;
    kxrwcv('r', 'b', kxun1::bcvun, kxbas1::bcvfil, 1, 1, uwkop, false, errmes);
    clfile(kxun1::bcvun, "keep", errmes);
    kxlg1::bcvop = false;
}

std::int32_t calculations(const kxondf_args& f) {
    return f.nmstsl > 1 ? f.nmstsl + 1 : 1;
}

std::int32_t passes(const kxondf_args& f, std::int32_t k) {
    if (k > f.nmstsl) return 1;
    return passes_per_calculation(f.method, f.mstsl(k));
}

void size_after_preliminary_pass(std::string& errmes) {
    // The condensed layout: components of each variable and equation, the columns before each
    // variable and the rows before each equation.
    std::int32_t totcol = 0, totrow = 0;
    kxpreq(kd::numvc, kd::vcnind, kd::vcpgch, kd::ncp, kd::vcstat, qrinc1::dvcstn, qrinc1::vcstn, kd::numeq,
           kd::eqnind, kd::eqpgch, kd::neq, kd::eqstat, kd::deqstn, kd::eqstn, kd::mmnst, kd::ssz,
           std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(), kd::colbf, totcol,
           kd::rowbf, totrow, errmes);
    qrinc1::totcol = totcol;
    qrinc1::totrow = totrow;
    // The names and sizes of the condensed variables, and of those condensed or backsolved.
    kxcvc("c", kd::numvc, kd::vcnam, kd::ncp, kd::vcstat, qrinc1::numcvc, qrinc1::cvcnam, qrinc1::cvcncp, errmes);
    kxcvc("b", kd::numvc, kd::vcnam, kd::ncp, kd::vcstat, qrinc1::numbvc, qrinc1::bvcnam, qrinc1::bvcncp, errmes);
    condensed_vars.clear();
    for (std::int32_t v = 1; v <= kd::numvc; ++v) {
        if (kd::vcstat(v) == 'B') not_here("variables of the second backsolved kind", "Backsolving");
        if (condensed(v)) condensed_vars.push_back(v);
    }

    // One right-hand side per subtotal statement besides the cumulative one.
    qrinc5::mmsbt = qrinc5::nsubto = std::max(run.files->nsubto, 0);
    qrinc5::dmstsl = std::max(run.files->nmstsl, 1);
    C = closure_state{};
    newton_errors.clear();
}

void pass_head(bool step_pass) {
    kxsimpass::szendn = false;
    kxsimpass::shdone = !step_pass;
}

void check_pass(bool pgdoeq, bool pgdsim, bool fstpas) {
    if (fstpas && pgdoeq && !kxsimpass::szendn) stop("E-Expect SZENDN  true", termination::prog_err_id);
    if (pgdsim && !kxsimpass::shdone && !kxpf1::abtsim) stop("E-Expect SHDONE true", termination::prog_err_id);
}

void start_later_calculation() {
    const std::vector<std::int32_t> ucs = updated_coefficients();
    for (std::size_t u = 0; u < ucs.size() && u < C.initial.size(); ++u) {
        std::int64_t n = 0;
        float* p = coefficient_values(ucs[u], false, n);
        if (p != nullptr && static_cast<std::size_t>(n) == C.initial[u].size())
            std::copy(C.initial[u].begin(), C.initial[u].end(), p);
    }
    C.prevas = 0.0f;
}

void after_step_pass() {
    // Gragg's and the midpoint method: the update block carried the last step's values by the
    // change of this pass; that change applies to the values one step before, or, on Gragg's
    // closing pass, the result is the mean of those and the carried values.
    const step_pass kind = pass_kind();
    const std::vector<std::int32_t> ucs = updated_coefficients();
    if (run.kstepa == 1) C.coefprev.assign(ucs.size(), {});
    for (std::size_t u = 0; u < ucs.size() && u < C.coefprev.size(); ++u) {
        std::int64_t n = 0, nu = 0;
        const float* cur = coefficient_values(ucs[u], false, n);
        float* upd = coefficient_values(ucs[u], true, nu);
        if (cur == nullptr || upd == nullptr || n != nu) continue;
        std::vector<float>& prev = C.coefprev[u];
        if (kind != step_pass::euler && static_cast<std::int64_t>(prev.size()) == n)
            for (std::int64_t e = 0; e < n; ++e) {
                const auto i = static_cast<std::size_t>(e);
                upd[e] = kind == step_pass::leapfrog ? prev[i] + (upd[e] - cur[e]) : 0.5f * (prev[i] + upd[e]);
            }
        prev.assign(cur, cur + n);
    }
}

namespace {

// A header name of a number, zero-filled to width digits: "0001", "S001", ...
std::string numbered_header(std::string_view prefix, std::size_t n, std::size_t width) {
    std::string h = std::to_string(n);
    h.insert(0, width - std::min(h.size(), width), '0');
    return std::string(prefix) + h;
}

// The UC file's header of updated coefficient u (0-based): "0001", "0002", ...
std::string uc_header(std::size_t u) {
    return numbered_header("", u + 1, 4);
}

// Lagrange weights at 0 of the step lengths of calculations `calcs` (h, or h squared for Gragg's
// and the midpoint method).
std::vector<double> weights(const std::vector<std::int32_t>& calcs) {
    const bool squared = leapfrog_method();
    std::vector<double> h, w(calcs.size(), 1.0);
    for (const std::int32_t k : calcs) {
        const double step = 1.0 / run.files->mstsl(k);
        h.push_back(squared ? step * step : step);
    }
    for (std::size_t i = 0; i < calcs.size(); ++i)
        for (std::size_t j = 0; j < calcs.size(); ++j)
            if (i != j) w[i] *= -h[j] / (h[i] - h[j]);
    return w;
}

// Figures to which a and b agree, 0 to 6.
std::int32_t figures(double a, double b) {
    const double big = std::max(std::fabs(a), std::fabs(b));
    if (big == 0.0 || a == b) return 6;
    const double rel = std::fabs(a - b) / big;
    if (rel >= 1.0) return 0;
    return std::clamp(static_cast<std::int32_t>(std::floor(-std::log10(rel))), 0, 6);
}

}  // namespace

bool subinterval_accurate(const kxondf_args& f) {
    // The values judged: the endogenous results (criterion "solution"), the updated data
    // ("data"), or both. Each value's figures are those to which two extrapolations agree: from
    // the first two calculations and from the last two (with two calculations: the second
    // calculation and the extrapolation from both).
    const auto m = static_cast<std::int32_t>(C.calc.size());
    if (m < 2) return true;
    const std::vector<std::int32_t> first = {1, 2}, last = m >= 3 ? std::vector<std::int32_t>{m - 1, m}
                                                                 : std::vector<std::int32_t>{2};
    const std::vector<double> wf = weights(first), wl = weights(last);
    std::array<std::int64_t, 7> nfig{}, dfig{}, vfig{};
    std::int64_t nvalues = 0;
    auto judge = [&](std::array<std::int64_t, 7>& kind, auto value) {
        double a = 0.0, b = 0.0;
        for (std::size_t i = 0; i < first.size(); ++i) a += wf[i] * value(first[i] - 1);
        for (std::size_t i = 0; i < last.size(); ++i) b += wl[i] * value(last[i] - 1);
        const auto g = static_cast<std::size_t>(figures(a, b));
        ++nfig[g];
        ++kind[g];
        ++nvalues;
    };
    // The backsolved variables are not judged here: their convergence warnings report them.
    if (f.acctst == 's' || f.acctst == 'b')
        for (std::int32_t v = 1; v <= kd::numvc; ++v)
            for (std::int32_t c = 1; condensed(v) && c <= kd::ncp(v); ++c) {
                const std::size_t col = static_cast<std::size_t>(column_of(v, c) - 1), j = result_at(v, c);
                if (col < C.exogenous.size() && C.exogenous[col] != 'y')
                    judge(vfig, [&](std::int32_t k) { return double(C.calc[std::size_t(k)][j]); });
            }
    if (f.acctst == 'd' || f.acctst == 'b')
        for (std::size_t u = 0; u < C.updated[0].size(); ++u)
            for (std::size_t e = 0; e < C.updated[0][u].size(); ++e)
                judge(dfig, [&](std::int32_t k) { return double(C.updated[std::size_t(k)][u][e]); });
    std::int64_t good = 0;
    for (std::int32_t g = std::clamp(f.accfig, 0, 6); g <= 6; ++g) good += nfig[static_cast<std::size_t>(g)];
    const bool ok = nvalues == 0 || 100.0 * static_cast<double>(good) >= static_cast<double>(f.accpc) * nvalues;
    say(" [Subinterval " + std::to_string(run.ksint) + ": " + std::to_string(good) + " of " +
        std::to_string(nvalues) + " values accurate to " + std::to_string(f.accfig) + " figures.]");
    // The figures of the subinterval count once it is kept (keep_subinterval_figures).
    C.subfig = {dfig, vfig, nfig};
    C.subvalues = nvalues;
    return ok;
}

bool updated_values_in_range(char kind) {
    // A subinterval to be done again is not tested further: its values are not kept.
    if (C.range_failed) return false;
    std::string errmes;
    bool contsi = true;
    range_checks::test_updated_values(kind, kxrcw1::autacc, run.silen, run.files->minsil,
                                      std::string_view(&run.files->minsfl, 1), kxrcw2::udrtst, contsi, errmes);
    C.range_failed = !contsi;
    return contsi;
}

void keep_subinterval_figures(bool accurate) {
    C.redoing = false;
    accuracy_summaries::nvalues += C.subvalues;
    for (std::size_t g = 0; g < 7; ++g) {
        C.datafig[g] += C.subfig[0][g];
        C.solfig[g] += C.subfig[1][g];
        accuracy_summaries::nfig[g] += C.subfig[2][g];
    }
    if (!accurate) kxlowacc::programaccuracytoolow = true;
}

void redo_subinterval() {
    // The current and the updated values of the updated coefficients go back to those the
    // subinterval started from; the first pass of the subinterval done again makes them current.
    const std::vector<std::int32_t> ucs = updated_coefficients();
    for (std::size_t u = 0; u < ucs.size() && u < C.initial.size(); ++u)
        for (const bool updated : {false, true}) {
            std::int64_t n = 0;
            float* p = coefficient_values(ucs[u], updated, n);
            if (p != nullptr && static_cast<std::size_t>(n) == C.initial[u].size())
                std::copy(C.initial[u].begin(), C.initial[u].end(), p);
        }
    C.prevas = 0.0f;
    C.redoing = true;
}

void automatic_accuracy_summary(const kxondf_args& f) {
    if (!kxrcw1::autacc) return;
    // The faces, with the figures of the data and of the solution.
    vt::array1<std::int32_t> dnpfig(7, 0), vnpfig(7, 0);
    for (std::int32_t g = 0; g <= 6; ++g) {
        dnpfig(g + 1) = static_cast<std::int32_t>(std::min<std::int64_t>(C.datafig[std::size_t(g)], INT32_MAX));
        vnpfig(g + 1) = static_cast<std::int32_t>(std::min<std::int64_t>(C.solfig[std::size_t(g)], INT32_MAX));
    }
    std::string errmes;
    kxface("veryend", "", f.nmstsl, true, run.ksint, f.nsint, 6, dnpfig, vnpfig, errmes);
    const std::int64_t n = accuracy_summaries::nvalues;
    std::int64_t good = 0;
    for (std::int32_t g = std::clamp(f.accfig, 0, 6); g <= 6; ++g) good += accuracy_summaries::nfig[static_cast<std::size_t>(g)];
    say(" [" + std::to_string(good) + " of " + std::to_string(n) + " values are accurate to at least " +
        std::to_string(f.accfig) + " figures.]");
}

namespace {

// After the calculations of a subinterval, before the cumulative result takes it in: each
// subtotal of the subinterval joins the run's, taken at the levels of the run's cumulative
// result before the subinterval (as the cumulative results compound).
void subtotals_of_subinterval() {
    if (S.desc.empty()) return;
    if (S.run_total.empty() || C.run_total.empty()) {
        S.run_total = S.final;
        return;
    }
    for (std::size_t k = 0; k < S.run_total.size() && k < S.final.size(); ++k)
        for (std::int32_t v = 1; v <= kd::numvc; ++v)
            for (std::int32_t c = 1; has_results(v) && c <= kd::ncp(v); ++c) {
                const std::size_t j = result_index({v, c}).at;
                if (j >= S.run_total[k].size() || j >= S.final[k].size() || j >= C.run_total.size()) continue;
                const double l = percent_change(v) ? 1.0 + C.run_total[j] / 100.0 : 1.0;
                S.run_total[k][j] = static_cast<float>(S.run_total[k][j] + l * S.final[k][j]);
            }
}

// The extrapolation accuracy file's block of a subinterval (the layout is in
// docs/command-file.md): one line per endogenous component with the result of each calculation,
// the extrapolated result, the figures to which the last two calculations agree (CX), those to
// which the two extrapolations agree (EX, as automatic accuracy judges them), and, when the run
// requires a number of figures, the mark of what is accurate to them.
void write_accuracy_block() {
    if (!kxlg1::slxop || mslave::isslave || C.calc.empty() || !C.labels.vnam) return;
    const std::int32_t u = kxun1::slxun;
    std::string errmes;
    const auto line = [&](const std::string& l) {
        std::string msg;
        if (const int ios = vtio::write_line(u, l, msg); ios != vtio::st_ok)
            write_error_stop("KXSLXW", u, ios, errmes);
    };
    const auto m = static_cast<std::int32_t>(C.calc.size());
    const auto value = [](float x) { return std::string(vt::trim(m_str::str_from_re(x, "1PG15.7E2").chars())); };
    line(" ");
    if (run.files->nsint > 1 || kxrcw1::autacc)
        line(" Subinterval " + std::to_string(run.ksint) + " (from " +
             std::string(vt::trim(m_str::str_from_re(static_cast<float>(run.sidone), "F9.6").chars())) +
             ", length " + std::string(vt::trim(m_str::str_from_re(static_cast<float>(run.silen), "F9.6").chars())) +
             " of the shocks).");
    std::string head = " Component";
    for (std::int32_t k = 1; k <= m; ++k) head += "  " + std::to_string(run.files->mstsl(k)) + "-step";
    line(head + "  Extrapolated  CX  EX" + std::string(run.reqf > 0 ? "  Mark" : ""));
    const std::vector<std::int32_t> first = {1, 2}, last = m >= 3 ? std::vector<std::int32_t>{m - 1, m}
                                                                 : std::vector<std::int32_t>{2};
    const std::vector<double> wf = m >= 2 ? weights(first) : std::vector<double>{},
                              wl = m >= 2 ? weights(last) : std::vector<double>{};
    const lhs_label_tables& t = C.labels;
    // Every endogenous component, the backsolved ones too, labelled from the model's variables.
    vt::array1<std::string> vnam(std::max(kd::numvc, 1), std::string());
    for (std::int32_t v = 1; v <= kd::numvc; ++v) vnam(v) = vt::trim_right(std::string(kd::vcnam(v)));
    for (std::int32_t v = 1; v <= kd::numvc; ++v) {
        if (!has_results(v)) continue;
        for (std::int32_t c = 1; c <= kd::ncp(v); ++c) {
            const std::size_t j = result_at(v, c);
            if (condensed(v)) {
                const std::size_t col = column_index({v, c}).at;
                if (col >= C.exogenous.size() || C.exogenous[col] == 'y') continue;
            }
            if (j >= C.final.size()) continue;
            std::string label(128, ' ');
            std::int32_t lchar = 0;
            vtcta2(v, c, kd::numvc, kd::numvc, vnam, kd::vcnind, qrinc1::dvcstn, qrinc1::vcstn, t.mmnst, *t.stelst,
                   *t.ssz, *t.elad, t.mmel, t.stel, ",", true, label, lchar, errmes);
            label.resize(static_cast<std::size_t>(std::max(lchar, 0)));
            std::string l = " " + label;
            for (std::int32_t k = 0; k < m; ++k)
                l += "  " + value(j < C.calc[std::size_t(k)].size() ? C.calc[std::size_t(k)][j] : 0.0f);
            l += "  " + value(C.final[j]);
            if (m >= 2) {
                const auto at = [&](std::int32_t k) { return double(C.calc[std::size_t(k - 1)][j]); };
                double a = 0.0, b = 0.0;
                for (std::size_t i = 0; i < first.size(); ++i) a += wf[i] * at(first[i]);
                for (std::size_t i = 0; i < last.size(); ++i) b += wl[i] * at(last[i]);
                const std::int32_t cx = figures(at(m - 1), at(m)), ex = figures(a, b);
                l += "  " + std::to_string(cx) + "  " + std::to_string(ex);
                if (run.reqf > 0) l += cx >= run.reqf ? "  ERA" : ex >= run.reqf ? "  XRA" : "";
            }
            line(l);
        }
    }
}

}  // namespace

void start_subinterval() {
    C.calc.clear();
    C.updated.clear();
    C.range_failed = false;
    S.calc.clear();
    C.nwens_at_subinterval = znwens::nwens;
}

namespace {

// After the calculations of a subinterval of a run with automatic accuracy or several
// subintervals: each backsolved component's two extrapolations (from the first two calculations
// and from the last two, as automatic accuracy judges the condensed ones) join its records.
void convergence_records() {
    const auto m = static_cast<std::int32_t>(C.calc.size());
    if (m < 2 || !(kxrcw1::autacc || run.files->nsint > 1) || qrinc1::numbvc == qrinc1::numcvc) return;
    const auto n = static_cast<std::size_t>(result_count());
    if (C.mvmaxp.size() != n) {
        C.mvmaxp.assign(n, 0.0f);
        C.mvmaxc = C.mvmeap = C.mvmeac = C.mvmaxp;
        C.mvsint.assign(n, 0);
        C.mvcount.assign(n, 0);
        C.mvxtpc.assign(n, ' ');
    }
    const std::vector<std::int32_t> first = {1, 2}, last = m >= 3 ? std::vector<std::int32_t>{m - 1, m}
                                                                 : std::vector<std::int32_t>{2};
    const std::vector<double> wf = weights(first), wl = weights(last);
    for (std::int32_t v = 1; v <= kd::numvc; ++v)
        for (std::int32_t c = 1; backsolved(v) && c <= kd::ncp(v); ++c) {
            const std::size_t j = result_at(v, c);
            if (j >= n) continue;
            double a = 0.0, b = 0.0;
            for (std::size_t i = 0; i < first.size(); ++i) a += wf[i] * C.calc[std::size_t(first[i] - 1)][j];
            for (std::size_t i = 0; i < last.size(); ++i) b += wl[i] * C.calc[std::size_t(last[i] - 1)][j];
            const double diff = std::fabs(a - b), big = std::max(std::fabs(a), std::fabs(b));
            const double pct = big > 0.0 ? 100.0 * diff / big : 0.0;
            const std::int32_t k = ++C.mvcount[j];
            C.mvmeac[j] = static_cast<float>(C.mvmeac[j] + (diff - C.mvmeac[j]) / k);
            C.mvmeap[j] = static_cast<float>(C.mvmeap[j] + (pct - C.mvmeap[j]) / k);
            C.mvmaxc[j] = std::max(C.mvmaxc[j], static_cast<float>(diff));
            if (C.mvsint[j] == 0 || pct > C.mvmaxp[j]) {
                C.mvmaxp[j] = static_cast<float>(pct);
                C.mvsint[j] = run.ksint;
            }
            if (figures(a, b) < run.files->accfig) C.mvxtpc[j] = 'w';
        }
}

}  // namespace

void convergence_warnings(std::string& errmes) {
    const auto n = static_cast<std::int32_t>(C.mvmaxp.size());
    const auto reals = [&](const std::vector<float>& r) {
        vt::array1<float> a(std::max(n, 1), 0.0f);
        std::copy(r.begin(), r.end(), a.data());
        return a;
    };
    vt::array1<std::int32_t> sint(std::max(n, 1), 0);
    std::copy(C.mvsint.begin(), C.mvsint.end(), sint.data());
    vt::array1<char> kinds(std::max(n, 1), ' ');
    std::copy(C.mvxtpc.begin(), C.mvxtpc.end(), kinds.data());
    kxwmve(n > 0 ? qrinc1::numbvc : 0, qrinc1::bvcnam, qrinc1::bvcncp, std::max(n, 1), n, reals(C.mvmaxp),
           reals(C.mvmaxc), reals(C.mvmeap), reals(C.mvmeac), sint, kinds, errmes);
}

void end_of_subinterval() {
    convergence_records();
    write_accuracy_block();
    if (znwens::nwens == C.nwens_at_subinterval) ++C.alloksubint;
    subtotals_of_subinterval();
    // The subintervals' results compound like the steps of a calculation.
    if (C.run_total.empty()) {
        C.run_total = C.final;
        return;
    }
    for (std::int32_t v = 1; v <= kd::numvc; ++v)
        for (std::int32_t c = 1; has_results(v) && c <= kd::ncp(v); ++c) {
            const std::size_t j = result_at(v, c);
            if (j >= C.run_total.size() || j >= C.final.size()) continue;
            C.run_total[j] = accumulate(step_pass::euler, percent_change(v), C.run_total[j], 0.0f, C.final[j]);
        }
}

void end_of_calculation(std::int32_t k, std::string& errmes) {
    // The shock and solution check: the accumulated result of every shocked component equals its
    // total shock.
    std::vector<float> sh;
    for (std::int32_t v = 1; v <= kd::numvc; ++v)
        for (std::int32_t c = 1; condensed(v) && c <= kd::ncp(v); ++c) {
            const std::size_t col = static_cast<std::size_t>(column_of(v, c) - 1);
            if (col < C.shocked.size() && C.shocked[col] == 'y' && result_at(v, c) < C.endsol.size())
                sh.push_back(C.endsol[result_at(v, c)]);
        }
    vt::array1<float> solshk(std::max<std::int64_t>(static_cast<std::int64_t>(sh.size()), 1), 0.0f);
    std::copy(sh.begin(), sh.end(), solshk.data());
    kxcshs("endmstsl", kxun1::swkun, k, run.ksint, qrinc1::numcvc, qrinc1::shcomp, qrinc1::cvctp, qrinc1::cvcnam,
           solshk, run.silen, errmes);
    // The warnings that an equation was not satisfied accurately in this calculation, added up
    // over the subintervals.
    std::int32_t before = 0;
    for (const std::int32_t w : C.nwens) before += w;
    if (C.nwens.size() < static_cast<std::size_t>(k)) C.nwens.resize(static_cast<std::size_t>(k), 0);
    C.nwens[static_cast<std::size_t>(k - 1)] += znwens::nwens - before;
    C.calc.push_back(C.endsol);
    C.final = C.endsol;
    S.calc.push_back(S.endsol);
    S.final = S.endsol;
    std::vector<std::vector<float>> up;
    for (const std::int32_t c : updated_coefficients()) {
        std::int64_t n = 0;
        const float* p = coefficient_values(c, true, n);
        up.emplace_back(p, p + (p == nullptr ? 0 : n));
    }
    C.updated.push_back(std::move(up));
}

void extrapolate(std::string&) {
    // Lagrange weights at h = 0 of the step lengths h = 1 / steps of each calculation; they sum
    // to 1, so changes, percentage changes and levels extrapolate alike.
    const auto m = static_cast<std::int32_t>(C.calc.size());
    std::vector<double> h(static_cast<std::size_t>(m)), w(static_cast<std::size_t>(m), 1.0);
    // Gragg's and the midpoint method extrapolate in the square of the step length.
    const bool squared = leapfrog_method();
    for (std::int32_t i = 0; i < m; ++i) {
        const double step = 1.0 / run.files->mstsl(i + 1);
        h[static_cast<std::size_t>(i)] = squared ? step * step : step;
    }
    for (std::int32_t i = 0; i < m; ++i)
        for (std::int32_t j = 0; j < m; ++j)
            if (i != j)
                w[static_cast<std::size_t>(i)] *= -h[static_cast<std::size_t>(j)] /
                                                  (h[static_cast<std::size_t>(i)] - h[static_cast<std::size_t>(j)]);
    auto combine = [&](auto pick, std::size_t n) {
        std::vector<float> r(n, 0.0f);
        for (std::size_t e = 0; e < n; ++e) {
            double s = 0.0;
            for (std::int32_t i = 0; i < m; ++i) s += w[static_cast<std::size_t>(i)] * pick(i, e);
            r[e] = static_cast<float>(s);
        }
        return r;
    };
    if (m == 0) return;
    C.final = combine([&](std::int32_t i, std::size_t e) { return double(C.calc[static_cast<std::size_t>(i)][e]); },
                      C.calc[0].size());
    // The subtotals with the same weights: they still add up to the cumulative result.
    if (!S.desc.empty() && S.calc.size() != C.calc.size())
        stop("E-Subtotals of the calculations missing", termination::prog_err_id);
    if (!S.desc.empty())
        for (std::size_t k = 0; k < S.final.size(); ++k)
            S.final[k] = combine(
                [&](std::int32_t i, std::size_t e) { return double(S.calc[static_cast<std::size_t>(i)][k][e]); },
                S.final[k].size());
    const std::vector<std::int32_t> ucs = updated_coefficients();
    for (std::size_t u = 0; u < ucs.size(); ++u) {
        std::int64_t n = 0;
        float* p = coefficient_values(ucs[u], true, n);
        if (p == nullptr) continue;
        const std::vector<float> r = combine(
            [&](std::int32_t i, std::size_t e) { return double(C.updated[static_cast<std::size_t>(i)][u][e]); },
            static_cast<std::size_t>(n));
        std::copy(r.begin(), r.end(), p);
    }
}

void write_updated_files(std::string& errmes) {
    // Each file whose data are updated and that has an updated name: its headers copied, those
    // of the READs of updated coefficients from it written with their updated values. Set-up
    // made the file under a temporary name, which the opening of its own name reaches; it takes
    // its own name with the run's other new files once the run has gone well.
    const std::vector<std::int32_t> ucs = updated_coefficients();
    const auto updated = [&](std::int32_t c) { return std::find(ucs.begin(), ucs.end(), c) != ucs.end(); };
    // The values of a coefficient under a header of the updated file: the updated ones, or for a
    // coefficient not updated those of the SLC file the run started from (open on slcin).
    // A header copied from the original file keeps that file's long name (lname, "%none%" for a
    // blank one); from an SLC file it takes the coefficient's label.
    const auto put_values = [&](std::int32_t outun, const std::string& name, std::int32_t csno, std::int32_t slcin,
                                const std::string& lname) {
        // The updated values with the set and element information of the coefficient.
        if (updated(csno)) {
            kxwcuvv("uc", csno, "har", outun, name, lname, false, false, errmes);
            return;
        }
        std::int64_t n = 1;
        for (std::int32_t j = 1; j <= std::min(kd::csnind(csno), kd::mmnargs); ++j) n *= std::max(kd::csdim(csno, j), 0);
        const std::int32_t rows = kd::csnind(csno) >= 1 ? kd::csdim(csno, 1) : 1;
        const std::int32_t cols = rows > 0 ? static_cast<std::int32_t>(n / rows) : 0;
        if (n < 1 || n > std::numeric_limits<std::int32_t>::max() || static_cast<std::int64_t>(rows) * cols != n)
            stop("E-Values of header " + name + " not held", termination::prog_err_id);
        vt::array1<float> v(n, 0.0f);
        const std::string h = numbered_header("", static_cast<std::size_t>(csno), 4);
        std::string stored;
        getrmc(slcin, h, v, rows, cols, rows, cols, stored, errmes);
        putrm(outun, name, v, rows, cols, rows, cols, lname == "%none%" ? std::string() : lname, errmes);
    };
    for (std::int32_t f = 1; f <= kd::numfl; ++f) {
        if (kd::fludst(f) != 'y') continue;
        const std::string out(vt::trim(kd::afn(f, 2)));
        const std::string in(vt::trim(kd::afn(f, 1)));
        if (out.empty()) continue;
        // A run that starts from an existing SLC file has not opened its data files: the updated
        // file holds the values of every READ from the file, as the run has them.
        const bool from_storage = in.empty();
        if (from_storage && !kxrun1::usoebc) continue;
        std::int32_t inun = 0, outun = 0;
        if (!from_storage) vtuni2("new", inun, "UPDIN", errmes);
        vtuni2("new", outun, "UPDOUT", errmes);
        bool ok = false;
        if (!from_storage) {
            opflpn(inun, in, "old", "header", ok, errmes);
            if (!ok) stop("E-Unable to open file to be updated", termination::user_err_id);
        }
        opflpn(outun, out, "new", "header", ok, errmes);
        if (!ok) stop("E-Unable to open updated file", termination::user_err_id);
        std::int32_t slcin = 0;
        if (from_storage) {
            vtuni2("new", slcin, "SLCIN", errmes);
            opflpn(slcin, vt::trim(kxbas1::bcvfil), "old", "header", ok, errmes);
            if (!ok) stop("E-Could not open existing SLC file", termination::user_err_id);
            wrcref(outun, run.files->prognv, "header", errmes);
            for (std::int32_t r = 1; r <= kd::numrd; ++r) {
                if (kd::rdfln(r) != f) continue;
                const std::int32_t csno = kd::rdcsn(r);
                if (kd::cstp(csno) != 'r') {
                    say("\\\\n %% Header \"" + std::string(vt::trim(kd::rdhd(r))) +
                        "\" of the updated file holds no real values:\\\\n   start from the original data files "
                        "to write it.");
                    stop("E-Updated file needs the original data", termination::user_err_id);
                }
                put_values(outun, std::string(vt::trim(kd::rdhd(r))), csno, slcin,
                           std::string(vt::trim_right(std::string(kd::cslb(csno))).substr(0, 70)));
            }
            clfile(slcin, "keep", errmes);
            vtunit("end", slcin, errmes);
        } else {
            vt::array1<str> headers;
            har_files::get_headers_on_file(inun, headers);
            for (std::int64_t h = 1; h <= headers.size(); ++h) {
                const std::string name = headers(h).chars();
                std::int32_t csno = 0;
                for (std::int32_t r = 1; r <= kd::numrd; ++r)
                    if (kd::rdfln(r) == f && vt::equal_nocase_trimmed(kd::rdhd(r), name) && updated(kd::rdcsn(r)))
                        csno = kd::rdcsn(r);
                if (csno == 0) vttrhd(name, inun, outun, errmes);
                else {
                    std::string lname;
                    vt_header_interface::get_header_info(inun, name, {}, &lname);
                    put_values(outun, name, csno, 0, vt::trim_right(lname).empty() ? "%none%" : lname);
                }
            }
        }
        clnwhf(outun, "keep", errmes);
        if (!from_storage) {
            clfile(inun, "keep", errmes);
            vtunit("end", inun, errmes);
        }
        vtunit("end", outun, errmes);
    }
}

void write_solution_file(std::string& errmes) {
    if (!kxlg1::slnop) return;
    const std::int32_t u = kxun1::slnun;
    const std::string wt = vtbas1_variables::programslfilewritetype;
    model_and_variables(u, wt, true, errmes);
    // The verbal description of the simulation, its user's lines then those the program added.
    namespace vd = verbal_description;
    if (vd::numdes > 0)
        putcv(u, "VDSC", vd::desc, vd::numdes, 1, vd::numdes, vd::lldesc, "Verbal description of this simulation",
              errmes);
    // The results, one value per component of every variable of the model: which components are
    // endogenous (the backsolved ones too), the total shocks, each calculation's result and the
    // run's.
    std::vector<float> endo(static_cast<std::size_t>(result_count()), 0.0f), shk = endo;
    for (std::int32_t v = 1; v <= kd::numvc; ++v)
        for (std::int32_t c = 1; has_results(v) && c <= kd::ncp(v); ++c) {
            const std::size_t col = static_cast<std::size_t>(column_of(v, c) - 1), j = result_at(v, c);
            if (j >= endo.size()) continue;
            if (backsolved(v)) endo[j] = 1.0f;
            else if (col < C.exogenous.size()) {
                endo[j] = C.exogenous[col] == 'y' ? 0.0f : 1.0f;
                shk[j] = C.shocked[col] == 'y' ? C.total[col] : 0.0f;
            }
        }
    const vt::array1<float> endo_all = simulation_results(endo);
    const auto ncomp = static_cast<std::int32_t>(endo_all.size());
    vt::array1<std::int32_t> endo_flags(ncomp, 0);
    for (std::int64_t j = 1; j <= endo_all.size(); ++j) endo_flags(j) = endo_all(j) != 0.0f ? 1 : 0;
    putim(u, "ENDO", endo_flags, ncomp, 1, ncomp, 1, "1 for each endogenous component", errmes);
    putrm(u, "SHCK", simulation_results(shk), ncomp, 1, ncomp, 1, "Total shock of each component", errmes);
    auto put = [&](std::string_view h, const std::vector<float>& r, std::string_view lname) {
        putrm(u, h, simulation_results(r), ncomp, 1, ncomp, 1, lname, errmes);
    };
    // Each calculation's result when the run has one subinterval.
    if (C.calc.size() > 1 && run.files->nsint <= 1)
        for (std::size_t k = 0; k < C.calc.size() && k < 3; ++k)
            put("SOL" + std::to_string(k + 1), C.calc[k], "Result of calculation " + std::to_string(k + 1));
    put("SOLN", C.run_total.empty() ? C.final : C.run_total, "Result of the simulation");
    // Each subtotal's part of the run's result: "S001", "S002", ..., under its description.
    const std::vector<std::vector<float>>& sub = S.run_total.empty() ? S.final : S.run_total;
    for (std::size_t k = 0; k < S.desc.size(); ++k) {
        const std::string h = numbered_header("S", k + 1, 3);
        const std::string lname = S.desc[k].empty() ? "Subtotal number " + std::to_string(k + 1) : S.desc[k];
        put(h, k < sub.size() ? sub[k] : std::vector<float>{}, lname);
    }
    if (dolevl::dolev) levels::write_records(u, errmes);
    // The set records, and the file is closed.
    const std::int64_t nel = qrinc3::stel.size();
    vt::array1<std::string> stel(std::max<std::int64_t>(nel, 1), std::string());
    for (std::int64_t i = 1; i <= nel; ++i) stel(i) = std::string(qrinc3::stel(i));
    vt::array1<std::int32_t> elad(std::max(kd::numst, 1), 0);
    for (std::int32_t s = 1; s <= kd::numst; ++s) elad(s) = kd::stadd(s);
    kxssim("juststss", u, kd::numst, kd::stelst, elad, static_cast<std::int32_t>(nel), stel, errmes);
}

void nonzero_report(bool use48, std::string& errmes) {
    using m_str::str_from_int;
    if (!use48) znnz2::minnz2 = znnz2::minnz1;
    say("\\\\n (Minimum values for successful completion seem to be:\\\\n   MMNZ=" + str_from_int(znnz2::minnz).chars() +
        ", MMNZ1=" + str_from_int(znnz2::minnz1).chars() + ", MMNZ2=" + str_from_int(znnz2::minnz2).chars() + ".)");
    if (vt::trim_right(vb::compressma48a) != "no")
        say("  (But if you reset these parameters,\\\\n    ideally set them a few percent higher.)");
    if (kxmnz::numnwalnz <= 0) return;
    say("\\\\n %% ADVICE. During this run MMNZ,MMNZ1 were\\\\n      reallocated " + str_from_int(kxmnz::numnwalnz).chars() +
        " times. This may have\\\\n    slowed down this run considerably.");
    const float t = vb::totalcpuforreallocatesma48;
    if (vb::pgknowscputimes && (t > 200.0f || (debg(178) && t > 0.0f)))
        say("  These reallocations added about " + m_str::str_from_re(t, "F12.2").chars() +
            " seconds to\\\\n   the total CPU time for this run.");
    say("  We strongly suggest that you include an appropriate\\\\n    statement of the form \"start with mmnz = "
        "<value> ;\"\\\\n      in your Command file.");
    vtmanref::manreftt("vtd3.13.3", "[See section 13.3 of VTD-3.]", errmes);
    say("  [Be guided by the minimum values shown just above.]");
}

bool final_newton_errors_wanted() {
    return psimmod1::postsimpass1 && delnewtl::delnewtl[0] && newtrptlog::rnwterrend && C.ready &&
           !mslave::isslave;
}

void newton_error_report(std::string& errmes) {
    namespace nr = newtrptlog;
    if (mslave::isslave || !delnewtl::delnewtl[0] || !C.ready) return;
    if (!(nr::rnwterrinit || nr::rnwterrsubint || nr::rnwterrend || nr::rnwterrall)) return;
    const float least = newtr::nwtres;
    const auto value = [](float x) { return std::string(vt::trim(m_str::str_from_re(x, "1PE9.2E2").chars())); };
    const auto label = [&](std::size_t row) {
        std::string l(128, ' ');
        std::int32_t lchar = 0;
        vteqn0(static_cast<std::int32_t>(row + 1), C.labels, l, lchar, errmes);
        l.resize(static_cast<std::size_t>(std::clamp(lchar, 0, 128)));
        return l;
    };
    say("\\\\n NEWTON ERRORS\\\\n -------------");
    say(" (The levels error of each equation component, in the units of its linearised form.)");
    // The passes of a calculation a servant did are its own: their errors never reach this run.
    if (nr::rnwterrall) {
        std::vector<std::string> by_servant;
        for (std::size_t k = 0; k < newton_servant_calculations.size(); ++k)
            if (newton_servant_calculations[k]) by_servant.push_back(std::to_string(k + 1));
        std::string list;
        for (std::size_t j = 0; j < by_servant.size(); ++j)
            list += (j == 0 ? "" : j + 1 == by_servant.size() ? " and " : ", ") + by_servant[j];
        if (!by_servant.empty())
            say(" (Servants did calculation" + std::string(by_servant.size() > 1 ? "s " : " ") + list +
                ": the levels errors before their passes are not listed.)");
    }
    bool final = false;
    for (const newton_error_record& k : newton_errors) {
        final = final || k.stage == "After the simulation";
        std::size_t big = 0, above = 0;
        for (std::size_t r = 0; r < k.errors.size(); ++r) {
            if (std::fabs(k.errors[r]) > std::fabs(k.errors[big])) big = r;
            if (std::fabs(k.errors[r]) > least) ++above;
        }
        const float largest = k.errors.empty() ? 0.0f : std::fabs(k.errors[big]);
        say("\\\\n " + k.stage + ": the largest levels error is " + value(largest) +
            (largest > 0.0f ? ", in " + label(big) : std::string()) + ".");
        if (above == 0) {
            say("   No equation component has a levels error above " + value(least) + ".");
            continue;
        }
        say("   " + std::to_string(above) + " of " + std::to_string(k.errors.size()) + " equation components " +
            (above == 1 ? "has" : "have") + " a levels error above " + value(least) + ":");
        for (std::size_t r = 0; r < k.errors.size(); ++r)
            if (std::fabs(k.errors[r]) > least) say("     " + label(r) + "  " + value(k.errors[r]));
    }
    if (nr::rnwterrend && !final)
        say("\\\\n After the simulation: the levels errors are not known (the post-simulation pass\\\\n   wrote no "
            "equations).");
}

void accuracy_reports(std::string& errmes) {
    newton_error_report(errmes);
    // The accuracy faces: under automatic accuracy with the figures of the kept subintervals.
    if (kxrcw1::autacc) {
        automatic_accuracy_summary(*run.files);
    } else if (kxlowacc::programaccuracytoolow) {
        vt::array1<std::int32_t> none(1, 0);
        kxface("veryend", "", run.files->nmstsl, kxrcw1::autacc, 1, run.files->nsint, 1, none, none, errmes);
    }
    if (orsng::lhsmodified) {
        say("\\\\n %% LHS Matrix was structurally singular and have\\\\n   modified one or more equations in order to "
            "solve the model.");
        vtmanref::manreftt("vtd3.15.2", "[See section 15.2 of VTD-3.]", errmes);
        say("  Check the LOG file to see the details.\\\\n  Keep this in mind when looking at the simulation\\\\n   "
            "results and updated data.\\\\n");
        stop("E-LHS Structurally Singular", termination::user_err_id);
    }
    // The largest of the three maxima; one that is not a number gives way to the next.
    float m = 0.0f;
    bool have = false;
    for (const float r : {kxbas1::maxresidrat1wholesim, kxbas1::maxresidrat2wholesim, kxbas1::maxresidrat3wholesim}) {
        if (std::isnan(r)) continue;
        m = have ? std::max(m, r) : r;
        have = true;
    }
    kxbas1::maxresidratwholesim = m;
    say((mslave::isslave ? "\\\\n Maximum residual ratio from this servant is "
                         : "\\\\n Maximum residual ratio across whole simulation is ") +
        m_str::str_from_re(m).chars() + "\\\\n");
}

void closing_reports(bool wrnens, std::string& errmes) {
    if (wrnens) {
        const std::int32_t nm = std::max(run.files->nmstsl, 1);
        vt::array1<std::int32_t> nwens(nm, 0);
        for (std::int32_t k = 1; k <= nm && static_cast<std::size_t>(k) <= C.nwens.size(); ++k)
            nwens(k) = C.nwens[static_cast<std::size_t>(k - 1)];
        znrens(nwens, kxrcw1::autacc, C.alloksubint, run.files->nsint, nm, nm, run.files->mstsl, qrinc1::totrow,
               errmes);
    }
    if (!shsolcheck1::shsolcheckfatalerror) return;
    say("");
    for (const std::string& l : shsolcheck2::shsolcheckmess)
        if (!vt::trim(l).empty()) say(std::string(vt::trim(l)));
    say(" [Size of error is " + m_str::str_from_re(shsolcheck1::shsolcheckerrorreal).chars() + ".]");
    if (shsolcheck1::numshsolfatalerrors > 1)
        say("There were a total of " + m_str::str_from_int(shsolcheck1::numshsolfatalerrors).chars() +
            " such errors during the run.The information above relates to the first of these.");
    say("Sorry, the above probably indicates a bug in this program.");
    if (debg(30)) {
        say(" [Suppress the associated fatal error.]");
        return;
    }
    stop("E-Shock/Solution check problem", termination::prog_err_id);
}

namespace {

// The servants' solutions travel through MSTSOL in the layout of their output files: one plane
// per calculation of the cumulative column and one column per subtotal, a row per column of the
// equation matrix. The solution driver's own
// MSTSOL (the first steps of the later calculations, in the layout of the sizes after the
// preliminary pass) is kept aside meanwhile and put back after, so that a later subinterval finds
// it as the driver left it.
class servant_exchange {
public:
    servant_exchange() {
        using namespace qrinc5;
        kept_.assign(mstsol.data(), mstsol.data() + mstsol.size());
        dim1_ = dim1_mstsol;
        tbcol_ = tbcol;
        mmsbt_ = mmsbt;
        dmstsl_ = dmstsl;
        const auto n = static_cast<std::int32_t>(C.endsol.size());
        // The cumulative column and one per subtotal.
        mmsbt = static_cast<std::int32_t>(S.desc.size());
        dmstsl = std::max(dmstsl, 3);
        dim1_mstsol = tbcol = std::max(n, 1);
        mstsol.set_rows(static_cast<std::int64_t>(dim1_mstsol) * (mmsbt + 1) * dmstsl, 0.0f);
    }
    ~servant_exchange() {
        using namespace qrinc5;
        mstsol.set_rows(static_cast<std::int64_t>(kept_.size()), 0.0f);
        std::copy(kept_.begin(), kept_.end(), mstsol.data());
        dim1_mstsol = dim1_;
        tbcol = tbcol_;
        mmsbt = mmsbt_;
        dmstsl = dmstsl_;
    }
    servant_exchange(const servant_exchange&) = delete;
    servant_exchange& operator=(const servant_exchange&) = delete;

private:
    std::vector<float> kept_;
    std::int32_t dim1_ = 0, tbcol_ = 0, mmsbt_ = 0, dmstsl_ = 0;
};

}  // namespace

void servant_send(std::int32_t k, std::string& errmes) {
    // The solution goes through the servant's output file, in the servant's plane of MSTSOL.
    using namespace qrinc5;
    const auto n = static_cast<std::int32_t>(C.endsol.size());
    {
        const servant_exchange exchange;
        const std::int64_t plane = static_cast<std::int64_t>(dim1_mstsol) * (mmsbt + 1);
        if (S.endsol.size() != S.desc.size()) stop("E-Subtotals of the calculation missing", termination::prog_err_id);
        for (std::int32_t j = 0; j <= mmsbt; ++j) {
            const std::vector<float>& col = j == 0 ? C.endsol : S.endsol[static_cast<std::size_t>(j - 1)];
            for (std::int32_t i = 1; i <= n && static_cast<std::size_t>(i) <= col.size(); ++i)
                mstsol(i + static_cast<std::int64_t>(dim1_mstsol) * j + plane * (k - 1)) =
                    col[static_cast<std::size_t>(i - 1)];
        }
        kxwslo(0, errmes);
    }
    // The updated values of the calculation, one header per updated coefficient, on the UC file.
    std::string name;
    kxbas1::getucxfilename(k, run.ksint, name, errmes);
    std::int32_t unit = 0;
    vtuni2("new", unit, "UC567 ", errmes);
    bool ok = false;
    opflpn(unit, vt::trim_right(name), "new", "header", ok, errmes);
    if (!ok) stop("E-Unable to create the servant's UC file", termination::user_err_id);
    const std::vector<std::int32_t> ucs = updated_coefficients();
    for (std::size_t u = 0; u < ucs.size(); ++u) {
        std::int64_t nv = 0;
        const float* p = coefficient_values(ucs[u], true, nv);
        vt::array1<float> v(std::max<std::int64_t>(nv, 1), 0.0f);
        if (p != nullptr) std::copy(p, p + nv, v.data());
        const auto rows = static_cast<std::int32_t>(std::max<std::int64_t>(nv, 1));
        putrm(unit, uc_header(u), v, rows, 1, static_cast<std::int32_t>(nv), 1, "Updated values from servant", errmes);
    }
    clnwhf(unit, "keep", errmes);
    vtunit("end", unit, errmes);
}

std::vector<float> first_step_of(std::int32_t k) {
    // Plane k of MSTSOL: the first step of calculation k, solved with the first calculation's.
    using namespace qrinc5;
    const std::int64_t lb = mbncol, slab = lb * (mmsbt + 1);
    const std::int32_t n = qrinc1::totrow, ncol = mmsbt + 1;
    std::vector<float> v;
    if (k < 2 || k > 3 || n > lb || mstsol.size() < slab * k) return v;
    for (std::int32_t j = 0; j < ncol; ++j)
        for (std::int32_t r = 0; r < n; ++r) v.push_back(mstsol.data()[(k - 1) * slab + j * lb + r]);
    return v;
}

void servant_first_step(std::int32_t k, std::string& errmes) {
    // The master's first step of this calculation, from the job file, where the step of a later
    // calculation finds it.
    using namespace qrinc5;
    kxrjsl_result job;
    kxrjsl("rest", qrinc1::totrow, job, errmes);
    const std::int64_t ld = mmnrow, lb = mbncol, slab = lb * (mmsbt + 1);
    const std::int32_t n = qrinc1::totrow, ncol = mmsbt + 1;
    if (k < 2 || k > 3) return;
    if (n > ld || n > lb || mstsol.size() < slab * k || cumcol.size() < ld * ncol)
        stop("E-Right-hand sides of the step outside their arrays", termination::prog_err_id);
    for (std::int32_t j = 0; j < ncol; ++j)
        for (std::int32_t r = 0; r < n; ++r) mstsol.data()[(k - 1) * slab + j * lb + r] = cumcol.data()[j * ld + r];
}

void master_placeholder(std::int32_t k) {
    if (C.calc.size() < static_cast<std::size_t>(k)) C.calc.resize(static_cast<std::size_t>(k));
    if (C.updated.size() < static_cast<std::size_t>(k)) C.updated.resize(static_cast<std::size_t>(k));
    if (C.nwens.size() < static_cast<std::size_t>(k)) C.nwens.resize(static_cast<std::size_t>(k), 0);
    if (S.calc.size() < static_cast<std::size_t>(k)) S.calc.resize(static_cast<std::size_t>(k));
}

namespace {

// Servant k's result and updated values (its output file just read into MSTSOL) become those of
// calculation k.
void master_receive(std::int32_t k, std::int32_t ksint, std::string& errmes) {
    master_placeholder(k);
    using namespace qrinc5;
    const std::size_t n = C.endsol.size();
    std::vector<float>& sol = C.calc[static_cast<std::size_t>(k - 1)];
    sol.assign(n, 0.0f);
    const std::int64_t plane = static_cast<std::int64_t>(dim1_mstsol) * (mmsbt + 1);
    if (static_cast<std::size_t>(tbcol) != n || mstsol.size() < plane * k ||
        static_cast<std::size_t>(mmsbt) != S.desc.size())
        stop("E-Servant's solution does not fit the model", termination::prog_err_id);
    for (std::size_t i = 0; i < n; ++i)
        sol[i] = mstsol(static_cast<std::int64_t>(i) + 1 + plane * (k - 1));
    // Its subtotals, column after column.
    std::vector<std::vector<float>>& sub = S.calc[static_cast<std::size_t>(k - 1)];
    sub.assign(S.desc.size(), std::vector<float>(n, 0.0f));
    for (std::size_t j = 1; j <= S.desc.size(); ++j)
        for (std::size_t i = 0; i < n; ++i)
            sub[j - 1][i] = mstsol(static_cast<std::int64_t>(i) + 1 + static_cast<std::int64_t>(dim1_mstsol) * j +
                                   plane * (k - 1));
    // The updated values, from the master's copy of the servant's UC file, which then goes.
    std::string name;
    kxbas1::getucxfilename(k, ksint, name, errmes);
    name = std::string(vt::trim_right(name));
    std::int32_t unit = 0;
    vtuni2("new", unit, "UC567 ", errmes);
    bool ok = false;
    opflpn(unit, name, "old", "header", ok, errmes);
    if (!ok) stop("E-Unable to open the servant's UC file", termination::user_err_id);
    const std::vector<std::int32_t> ucs = updated_coefficients();
    std::vector<std::vector<float>>& up = C.updated[static_cast<std::size_t>(k - 1)];
    up.assign(ucs.size(), {});
    for (std::size_t u = 0; u < ucs.size(); ++u) {
        std::int64_t nv = 0;
        coefficient_values(ucs[u], true, nv);
        const auto rows = static_cast<std::int32_t>(std::max<std::int64_t>(nv, 1));
        vt::array1<float> v(rows, 0.0f);
        std::string lname;
        getrmc(unit, uc_header(u), v, rows, 1, static_cast<std::int32_t>(nv), 1, lname, errmes);
        up[u].assign(v.data(), v.data() + nv);
    }
    clnwhf(unit, "keep", errmes);
    vtunit("end", unit, errmes);
    std::string em;
    vtd1fl(name, false, em);
}

}  // namespace

void master_collect(std::int32_t ksint, std::string& errmes) {
    const servant_exchange exchange;
    for (std::int32_t k = 1; k <= 3; ++k) {
        if (!mslave::dokmstslbyslave[static_cast<std::size_t>(k - 1)]) continue;
        kxrslo(k, ksint, 0, errmes);
        master_receive(k, ksint, errmes);
    }
}

void write_start_values(std::int32_t ksint, std::string& errmes) {
    if (ksint <= 1 || !kxlg1::iwkop) return;
    bool uwkop = kxlg1::uwkop;
    kxrwcv('w', 'b', kxun1::iwkun, vt::trim_right(kxbas1::iwkfil), ksint, 1, uwkop, false, errmes);
    kxlg1::uwkop = uwkop;
}

void servant_start_values(std::int32_t ksint, std::string& errmes) {
    if (!kxlg1::iwkop) stop("E-Servant has no Interval Work file", termination::prog_err_id);
    bool uwkop = kxlg1::uwkop;
    kxrwcv('r', 'b', kxun1::iwkun, vt::trim_right(kxbas1::iwkfil), ksint, 1, uwkop, false, errmes);
    kxlg1::uwkop = uwkop;
    for (const std::int32_t c : updated_coefficients()) {
        std::int64_t n = 0, nu = 0;
        const float* cur = coefficient_values(c, false, n);
        float* upd = coefficient_values(c, true, nu);
        if (cur != nullptr && upd != nullptr && n == nu) std::copy(cur, cur + n, upd);
    }
}

void results_into_variables() {
    const std::vector<float>& r = C.run_total.empty() ? C.final : C.run_total;
    if (r.size() == static_cast<std::size_t>(result_count())) into_variables(result_values(r));
}

float result(std::int32_t v, std::int32_t c) {
    if (v < 1 || v > kd::numvc || !has_results(v) || c < 1 || c > kd::ncp(v)) return 0.0f;
    const std::size_t j = result_at(v, c);
    const std::vector<float>& r = C.run_total.empty() ? C.final : C.run_total;
    return j < r.size() ? r[j] : 0.0f;
}

float* coefficient_storage(std::int32_t csno, std::int64_t& n) {
    return coefficient_values(csno, false, n);
}

}  // namespace simulation
}  // namespace model_program
