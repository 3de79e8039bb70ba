// The levels errors of the equations (see newton_errors.hpp).
#include "simulation/newton_errors.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cmdfile/newtr.hpp"
#include "cmdfile/newtrptlog.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "memory/psimmod1.hpp"
#include "memory/sim_stores.hpp"
#include "runfiles/mslave.hpp"
#include "simulation/road_blocks.hpp"
#include "simulation/road_state.hpp"

namespace model_program::simulation {

// The levels errors of the matrix the sequencer has just written, per row; empty when the model
// has no Newton variable or the matrix does not hold its column.
std::vector<float> newton_column_errors() {
    const std::vector<variable_component> k = newton_components();
    const std::int32_t totrow = qrinc1::totrow;
    if (k.size() != 1 || totrow < 1 || !condensed(k[0].var)) return {};
    const std::int64_t col = column_number(column_index(k[0]));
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
    if (mslave::isslave || simulation::equations_from_file() || !delnewtl::delnewtl[0]) return;
    newton_servant_calculations = mslave::ismaster ? mslave::dokmstslbyslave : std::array<bool, 3>{};
    const bool first = where.kstepa == 1 && where.kmstsl == where.first_calc;
    if (first && where.ksint == 1 && newtrptlog::rnwterrinit) keep_newton_errors("At the start of the simulation");
    if (first && where.ksint > 1 && newtrptlog::rnwterrsubint)
        keep_newton_errors("After subinterval " + std::to_string(where.ksint - 1));
    if (newtrptlog::rnwterrall)
        keep_newton_errors("Before pass " + std::to_string(where.kstepa) + " of calculation " +
                           std::to_string(where.kmstsl) +
                           (run.files->nsint > 1 ? " of subinterval " + std::to_string(where.ksint) : std::string()));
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

}  // namespace model_program::simulation
