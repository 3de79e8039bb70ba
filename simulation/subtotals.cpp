// The subtotals of the run (see road_state.hpp).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "closure/cmdfile_choice.hpp"
#include "memory/sim_stores.hpp"
#include "simulation/road_state.hpp"

namespace model_program::simulation {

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
            env[j] = sset[u] == 'y' && C.shocked[matrix_column{u}] == 'y' ? 's' : ' ';
        }
        S.desc.emplace_back(vt::trim_right(sbtdes));
    }
}

// The subtotals after a step of this kind: each accumulates its own part of the step's change,
// taken at the levels of the cumulative result before the step (before), so that the subtotals
// of shocks that are split between them add up to the cumulative result. A backsolved
// variable's part is the backsolve of the subtotal's values (a backsolve is linear in the step's
// values); the variables then hold the cumulative step's values (step) again.
void accumulate_subtotals(step_pass kind, const result_values& before, const result_values& step,
                          std::string& errmes) {
    if (S.desc.empty()) return;
    const std::size_t nsub = S.desc.size(), n = before.size();
    if (where.kstepa == 1 || S.endsol.size() != nsub) {
        S.endsol.assign(nsub, result_values(n, 0.0f));
        S.endprev = S.endsol;
    }
    const bool backsolving = qrinc1::numbvc != qrinc1::numcvc;
    const std::vector<result_values> was = S.endsol;
    for (std::size_t k = 0; k < nsub; ++k) {
        result_values z = step_values(static_cast<std::int32_t>(k + 1));
        if (backsolving) {
            into_variables(z);
            backsolve_step(z, errmes);
            if (!errmes.empty() && errmes[0] == 'E') return;
        }
        result_values& e = S.endsol[k];
        const result_values& prev = S.endprev[k];
        for (std::int32_t v = 1; v <= kd::numvc; ++v)
            for (std::int32_t c = 1; has_results(v) && c <= kd::ncp(v); ++c) {
                const result_position j = result_index({v, c});
                if (!before.holds(j)) continue;
                const double l = percent_change(v) ? 1.0 + before[j] / 100.0 : 1.0;
                switch (kind) {
                case step_pass::leapfrog: e[j] = static_cast<float>(prev[j] + l * z[j]); break;
                case step_pass::closing: e[j] = static_cast<float>(0.5 * (prev[j] + e[j] + l * z[j])); break;
                case step_pass::euler: e[j] = static_cast<float>(e[j] + l * z[j]); break;
                }
            }
    }
    S.endprev = was;
    if (backsolving) into_variables(step);
}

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
                const result_position j = result_index({v, c});
                if (!S.run_total[k].holds(j) || !S.final[k].holds(j) || !C.run_total.holds(j)) continue;
                const double l = percent_change(v) ? 1.0 + C.run_total[j] / 100.0 : 1.0;
                S.run_total[k][j] = static_cast<float>(S.run_total[k][j] + l * S.final[k][j]);
            }
}

}  // namespace model_program::simulation
