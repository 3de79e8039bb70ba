// The simulation road's shared values (see road_state.hpp).
#include "simulation/road_state.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmdfile/cmd_statements.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/program_callbacks.hpp"
#include "simulation/road.hpp"
#include "simulation/road_blocks.hpp"

namespace model_program::simulation {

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

// The components of the Newton variable "$del_Newton" (delnewtl, found at set-up), when the
// model has it.
std::vector<variable_component> newton_components() {
    std::vector<variable_component> k;
    const std::int32_t v = delnewtl::delnewti;
    if (!delnewtl::delnewtl[0] || v < 1 || v > kd::numvc) return k;
    for (std::int32_t c = 1; c <= kd::ncp(v); ++c) k.push_back({v, c});
    return k;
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
            const matrix_column j = column_index(k);
            if (C.exogenous[j] != 'y') {
                z[result_index(k)] = col[row++];
            } else if (C.shocked[j] == 'y') {
                const float s = qrinc5::shock(++shk);
                if (plane == 0 || env[j.at] == 's') z[result_index(k)] = s;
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

bool leapfrog_method() { return traits(run.files->method).leapfrog; }

// The kind of the current pass of Gragg's or the midpoint method: an Euler step for pass 1,
// leapfrog passes 2 to nstep, and Gragg's closing pass after them. Euler's method has only Euler
// steps.
step_pass pass_kind(std::int32_t kstepa) {
    if (!leapfrog_method() || kstepa <= 1) return step_pass::euler;
    return kstepa > run.files->mstsl(where.kmstsl) ? step_pass::closing : step_pass::leapfrog;
}
step_pass pass_kind() { return pass_kind(where.kstepa); }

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

void reset_road() {
    C = closure_state{};
    S = subtotal_state{};
    condensed_vars.clear();
    newton_errors.clear();
    newton_servant_calculations = {};
    run = run_view{};
}

}  // namespace model_program::simulation

namespace model_program {

void stop_program(std::string errmes, std::int32_t cls) {
    if (errmes.size() > 70) errmes.resize(70);
    termination::error_stop("KXPROG", errmes, cls);
    termination::vtstop(errmes);
}

}  // namespace model_program
