// The data module of model S as the model compiler writes it, the same whether x is kept
// (shrmod_program.cpp) or backsolved (bsvmod_program.cpp): X and S over COM, the scalars Y and T,
// their updated values, the variables x, s, y and t; and the frame of its sequencer, the same in
// both but for the equation entries: the SET, the READs, the step and the product updates
// X = x, S = s, Y = y, T = t.
#pragma once

#include <algorithm>
#include <array>
#include <string>

#include "datastatements/data_actions.hpp"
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
inline std::array<vt::array1<float>, ncs + 1> cs, csu;  // [csno]: current and updated values
inline std::array<vt::array1<float>, nvc + 1> vc;       // [vcno]

inline void ssal1c(bool doalloc, bool, std::int32_t csno, const std::array<std::int64_t, 2>& sizes, std::string&) {
    if (csno < 1 || csno > ncs) {
        termination::error_stop("SSAL1C", "E-Unexpected CSNO", termination::prog_err_id);
        return;
    }
    // Y and T have no arguments: one value each.
    const std::int64_t n = csno <= 2 ? std::max<std::int64_t>(sizes[0], 1) : 1;
    if (doalloc && cs[static_cast<std::size_t>(csno)].size() != n) {
        cs[static_cast<std::size_t>(csno)].assign(n, 0.0f);
        csu[static_cast<std::size_t>(csno)].assign(n, 0.0f);
    }
}

inline void ssda1c(std::int32_t csno) {
    if (csno < 1 || csno > ncs) return;
    cs[static_cast<std::size_t>(csno)].clear();
    csu[static_cast<std::size_t>(csno)].clear();
}

inline void ssctp(std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers&, tpcsvcipointers&, tpcscpointers&,
           std::string&) {
    if (csno < 1 || csno > ncs) {
        termination::error_stop("SSCTP", "E-Unexpected CSNO", termination::user_err_id);
        return;
    }
    vt::array1<float>& c = cs[static_cast<std::size_t>(csno)];
    cvrp.prvalues(1).point_at(c.data(), {c.size()});
}

inline void ssutp(std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers&, std::string&) {
    if (csno < 1 || csno > ncs) return;
    vt::array1<float>& c = csu[static_cast<std::size_t>(csno)];
    cvrp.prvalues(1).point_at(c.data(), {c.size()});
}

inline void ssvtp(std::int32_t vcno, tpcsvcrpointers& cvrp, tpcsvcdpointers&, std::string&) {
    if (vcno < 1 || vcno > nvc) return;
    const std::int64_t n = kd::ncp(vcno);
    vt::array1<float>& v = vc[static_cast<std::size_t>(vcno)];
    if (v.size() != std::max<std::int64_t>(n, 1)) v.assign(std::max<std::int64_t>(n, 1), 0.0f);
    cvrp.prvalues(1).point_at(v.data(), {n});
}


// UPDATE X = x, S = s, Y = y, T = t (products), into the updated values.
inline void product_updates() {
    for (std::size_t c = 1; c <= ncs; ++c)
        for (std::int64_t i = 1; i <= cs[c].size() && i <= vc[c].size(); ++i)
            csu[c](i) = cs[c](i) * (1.0f + vc[c](i) / 100.0f);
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
    kxst("kx", 2, a.sertab != 0, errmes);
    for (std::int32_t igno : {4, 6, 8, 10}) kxdorwd(igno, errmes);
    if (!qrinc1::prelim && !psimmod1::postsimjob) {
        if (!model_program::simulation::equations_from_file()) equation_entries();
        kxsimpass::szendn = true;
        model_program::simulation_step(errmes);
        product_updates();
    }
    model_program::initial_range_checks(a, errmes);
}

}  // namespace shrmod_data
