// The data module of a test model with equations whose coefficients are all real: the current
// values of coefficients 1 .. ncs, the updated values of the first nupd of them (coefficient c
// updated by variable c), the step values of variables 1 .. nvc, and the callbacks that point the
// library's descriptors at them. What differs from model to
// model is only the size of each coefficient (the model's own ssal1c, through allocate) and the
// entries of its equations (the sequencer's, through statements).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "datastatements/data_actions.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/pointer_holders.hpp"
#include "programs/model_program.hpp"
#include "programs/program_blocks.hpp"
#include "programs/simulation.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_array1.hpp"
#include "sets/set_statements.hpp"

namespace e2e {

template <std::int32_t ncs, std::int32_t nvc, std::int32_t nupd = ncs, std::int32_t nread = 4>
struct real_data_module {
    static inline std::array<vt::array1<float>, ncs + 1> cs, csu;  // [csno]: current and updated values
    static inline std::array<vt::array1<float>, nvc + 1> vc;       // [vcno]

    // Coefficient csno with n values (and its updated values), unless it has them already.
    static void allocate(std::int32_t csno, std::int64_t n) {
        if (csno < 1 || csno > ncs) {
            termination::error_stop("SSAL1C", "E-Unexpected CSNO", termination::prog_err_id);
            return;
        }
        if (cs[static_cast<std::size_t>(csno)].size() != n) {
            cs[static_cast<std::size_t>(csno)].assign(n, 0.0f);
            if (csno <= nupd) csu[static_cast<std::size_t>(csno)].assign(n, 0.0f);
        }
    }

    static void ssda1c(std::int32_t csno) {
        if (csno < 1 || csno > ncs) return;
        cs[static_cast<std::size_t>(csno)].clear();
        csu[static_cast<std::size_t>(csno)].clear();
    }

    static void ssctp(std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers&, tpcsvcipointers&,
                      tpcscpointers&, std::string&) {
        if (csno < 1 || csno > ncs) {
            termination::error_stop("SSCTP", "E-Unexpected CSNO", termination::user_err_id);
            return;
        }
        vt::array1<float>& c = cs[static_cast<std::size_t>(csno)];
        cvrp.prvalues(1).point_at(c.data(), {c.size()});
    }

    static void ssutp(std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers&, std::string&) {
        if (csno < 1 || csno > nupd) return;
        vt::array1<float>& c = csu[static_cast<std::size_t>(csno)];
        cvrp.prvalues(1).point_at(c.data(), {c.size()});
    }

    static void ssvtp(std::int32_t vcno, tpcsvcrpointers& cvrp, tpcsvcdpointers&, std::string&) {
        if (vcno < 1 || vcno > nvc) return;
        const std::int64_t n = kdkxcom1::ncp(vcno);
        vt::array1<float>& v = vc[static_cast<std::size_t>(vcno)];
        if (v.size() != std::max<std::int64_t>(n, 1)) v.assign(std::max<std::int64_t>(n, 1), 0.0f);
        cvrp.prvalues(1).point_at(v.data(), {n});
    }

    // The product updates U' = U (1 + u / 100) of coefficient c by variable c, c = 1 .. nupd.
    static void product_updates() {
        for (std::size_t c = 1; c <= static_cast<std::size_t>(std::min(nupd, nvc)); ++c)
            for (std::int64_t i = 1; i <= cs[c].size() && i <= vc[c].size(); ++i)
                csu[c](i) = cs[c](i) * (1.0f + vc[c](i) / 100.0f);
    }

    // The statement sequencer of such a model: the SET (statement 2), the READs of the first nread
    // coefficients (4, 6, 8, ...); on every step pass (not on the post-simulation passes) the
    // equation entries, the step service and the product updates; on post-simulation pass 1 of a
    // run that reports the Newton errors after the simulation, the equation entries at the
    // updated data and the step service, which takes their levels errors; the range checks.
    static void statements(model_program::sequencer_args& a, std::string& errmes,
                           void (*equation_entries)()) {
        namespace mp = model_program;
        kxst("kx", 2, a.sertab != 0, errmes);
        for (std::int32_t c = 1; c <= nread; ++c) kxdorwd(2 + 2 * c, errmes);
        if (!qrinc1::prelim && !psimmod1::postsimjob) {
            if (!mp::simulation::equations_from_file()) equation_entries();
            kxsimpass::szendn = true;
            mp::simulation_step(errmes);
            product_updates();
        } else if (!qrinc1::prelim && mp::simulation::final_newton_errors_wanted()) {
            equation_entries();
            mp::simulation_step(errmes);
        }
        mp::initial_range_checks(a, errmes);
    }
};

}  // namespace e2e
