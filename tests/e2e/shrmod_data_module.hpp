// The data module of model S as the model compiler writes it when x is backsolved
// (bsvmod_program.cpp; the example examples/shrmod/shrmod.cpp, with x kept, has it written out): X and S over COM, the scalars Y and T,
// their updated values, the variables x, s, y and t; and the frame of its sequencer, the same in
// both but for the equation entries: the SET, the READs, the step and the product updates
// X = x, S = s, Y = y, T = t.
#pragma once

#include <algorithm>
#include <array>
#include <string>

#include "datastatements/data_actions.hpp"
#include "tests/e2e/real_data_module.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "memory/kxmnz.hpp"
#include "memory/sim_stores.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "programs/data_module.hpp"
#include "programs/model_program.hpp"
#include "programs/program_blocks.hpp"
#include "programs/simulation.hpp"
#include "runtime/termination.hpp"
#include "sets/set_statements.hpp"

namespace shrmod_data {

namespace kd = kdkxcom1;

inline constexpr std::int32_t ncs = 4;  // X, S, Y, T; every one updated
inline constexpr std::int32_t nvc = 4;  // x, s, y, t
using data = e2e::real_data_module<ncs, nvc>;
inline auto& cs = data::cs;  // [csno]: current values
inline auto& vc = data::vc;  // [vcno]
inline constexpr auto ssctp = &data::ssctp;
inline constexpr auto ssutp = &data::ssutp;
inline constexpr auto ssvtp = &data::ssvtp;
inline constexpr auto ssda1c = &data::ssda1c;

inline void ssal1c(bool doalloc, bool, std::int32_t csno, const std::array<std::int64_t, 2>& sizes, std::string&) {
    // Y and T have no arguments: one value each.
    if (doalloc || csno < 1 || csno > ncs) data::allocate(csno, csno <= 2 ? std::max<std::int64_t>(sizes[0], 1) : 1);
}

// The step's equation matrix as the sequencer writes it, column after column: at most nz entries,
// each column begun before its entries, the end given by done().
class matrix_entries {
public:
    explicit matrix_entries(std::int32_t nz) {
        if (kxsim_vt::eqmat.a.size() < nz) kxsim_vt::eqmat.a.assign(nz, 0.0f);
        if (kxsim_vt::eqmat.irn.size() < nz) kxsim_vt::eqmat.irn.assign(nz, 0);
    }
    void column(std::int32_t j) { qrinc5::colptr(j) = p_ + 1; }
    void entry(std::int32_t row, float value) {
        ++p_;
        kxsim_vt::eqmat.a(p_) = value;
        kxsim_vt::eqmat.irn(p_) = row;
    }
    void done() {
        qrinc5::colptr(qrinc1::totcol + 1) = p_ + 1;
        kxmnz::eqnz = p_;
    }

private:
    std::int32_t p_ = 0;
};

// The sequencer with the model's equation entries: on every step pass (not on the
// post-simulation passes) the entries, the step and the updates.
inline void sequencer(void (*equation_entries)(), model_program::sequencer_args& a, std::string& errmes) {
    data::statements(a, errmes, equation_entries);
}

}  // namespace shrmod_data
