// Accumulation and extrapolation of the results (see accumulation.hpp).
#include "simulation/accumulation.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "closure/end_of_run.hpp"
#include "linearsolution/solution_blocks.hpp"
#include "runfiles/kxun1.hpp"
#include "simulation/road_blocks.hpp"
#include "simulation/road_state.hpp"

namespace model_program::simulation {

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
    if (where.kstepa == 1) C.coefprev.assign(ucs.size(), {});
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

void start_subinterval() {
    C.calc.clear();
    C.updated.clear();
    C.range_failed = false;
    S.calc.clear();
    C.nwens_at_subinterval = znwens::nwens;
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
            const result_position j = result_index({v, c});
            if (!C.run_total.holds(j) || !C.final.holds(j)) continue;
            C.run_total[j] = accumulate(step_pass::euler, percent_change(v), C.run_total[j], 0.0f, C.final[j]);
        }
}

void end_of_calculation(std::int32_t k, std::string& errmes) {
    // The shock and solution check: the accumulated result of every shocked component equals its
    // total shock.
    std::vector<float> sh;
    for (std::int32_t v = 1; v <= kd::numvc; ++v)
        for (std::int32_t c = 1; condensed(v) && c <= kd::ncp(v); ++c) {
            const matrix_column col = column_index({v, c});
            const result_position j = result_index({v, c});
            if (C.shocked.holds(col) && C.shocked[col] == 'y' && C.endsol.holds(j)) sh.push_back(C.endsol[j]);
        }
    vt::array1<float> solshk(std::max<std::int64_t>(static_cast<std::int64_t>(sh.size()), 1), 0.0f);
    std::copy(sh.begin(), sh.end(), solshk.data());
    kxcshs("endmstsl", kxun1::swkun, k, where.ksint, qrinc1::numcvc, qrinc1::shcomp, qrinc1::cvctp, qrinc1::cvcnam,
           solshk, where.silen, errmes);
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
    // Each value with the same values of the other calculations, in the order of the result
    // positions.
    C.final = result_values(combine(
        [&](std::int32_t i, std::size_t e) { return double(C.calc[static_cast<std::size_t>(i)].in_order()[e]); },
        C.calc[0].size()));
    // The subtotals with the same weights: they still add up to the cumulative result.
    if (!S.desc.empty() && S.calc.size() != C.calc.size())
        stop("E-Subtotals of the calculations missing", termination::prog_err_id);
    if (!S.desc.empty())
        for (std::size_t k = 0; k < S.final.size(); ++k)
            S.final[k] = result_values(combine(
                [&](std::int32_t i, std::size_t e) { return double(S.calc[static_cast<std::size_t>(i)][k].in_order()[e]); },
                S.final[k].size()));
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

void results_into_variables() {
    const result_values& r = C.run_total.empty() ? C.final : C.run_total;
    if (r.size() == static_cast<std::size_t>(result_count())) into_variables(r);
}

float result(variable_component k) {
    const auto [v, c] = k;
    if (v < 1 || v > kd::numvc || !has_results(v) || c < 1 || c > kd::ncp(v)) return 0.0f;
    const result_position j = result_index(k);
    const result_values& r = C.run_total.empty() ? C.final : C.run_total;
    return r.holds(j) ? r[j] : 0.0f;
}

float* coefficient_storage(std::int32_t csno, std::int64_t& n) {
    return coefficient_values(csno, false, n);
}

}  // namespace model_program::simulation
