// Model S, the share model: its generated code as the model compiler would write it, on the
// main-program template. Its data module holds X and S over COM, the scalars Y and T, their
// updated values and the variables x, s, y and t; its statement sequencer does the SET, the
// READs, the equation entries of each step (E_x: x(c) - s(c) - y = 0 over COM; E_t, the summed
// row: T t - SUM(c, X(c) x(c)) = 0), the step service and the product updates X = x, S = s,
// Y = y, T = t. The example's files beside it (README.md there) run it; tests/e2e runs it too.
#include <algorithm>
#include <array>
#include <string>

#include "datastatements/data_actions.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "memory/kxmnz.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "programs/data_module.hpp"
#include "programs/model_identity.hpp"
#include "programs/model_program.hpp"
#include "programs/program_blocks.hpp"
#include "programs/simulation.hpp"
#include "runtime/termination.hpp"
#include "sets/set_statements.hpp"

namespace {

namespace mp = model_program;
namespace kd = kdkxcom1;

// ---- the data module ----------------------------------------------------------------------

constexpr std::int32_t ncs = 4;  // X, S, Y, T; every one updated
constexpr std::int32_t nvc = 4;  // x, s, y, t
std::array<vt::array1<float>, ncs + 1> cs, csu;  // [csno]: current and updated values
std::array<vt::array1<float>, nvc + 1> vc;       // [vcno]

void ssal1c(bool doalloc, bool, std::int32_t csno, const std::array<std::int64_t, 2>& sizes, std::string&) {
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

void ssda1c(std::int32_t csno) {
    if (csno < 1 || csno > ncs) return;
    cs[static_cast<std::size_t>(csno)].clear();
    csu[static_cast<std::size_t>(csno)].clear();
}

void ssctp(std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers&, tpcsvcipointers&, tpcscpointers&,
           std::string&) {
    if (csno < 1 || csno > ncs) {
        termination::error_stop("SSCTP", "E-Unexpected CSNO", termination::user_err_id);
        return;
    }
    vt::array1<float>& c = cs[static_cast<std::size_t>(csno)];
    cvrp.prvalues(1).point_at(c.data(), {c.size()});
}

void ssutp(std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers&, std::string&) {
    if (csno < 1 || csno > ncs) return;
    vt::array1<float>& c = csu[static_cast<std::size_t>(csno)];
    cvrp.prvalues(1).point_at(c.data(), {c.size()});
}

void ssvtp(std::int32_t vcno, tpcsvcrpointers& cvrp, tpcsvcdpointers&, std::string&) {
    if (vcno < 1 || vcno > nvc) return;
    const std::int64_t n = kd::ncp(vcno);
    vt::array1<float>& v = vc[static_cast<std::size_t>(vcno)];
    if (v.size() != std::max<std::int64_t>(n, 1)) v.assign(std::max<std::int64_t>(n, 1), 0.0f);
    cvrp.prvalues(1).point_at(v.data(), {n});
}

// ---- the sequencer ------------------------------------------------------------------------

// The entries of E_x (rows over COM) and E_t (one row), column by column; every entry is
// stored, so the pattern is the same on every step.
void equation_entries() {
    const std::int32_t n = kd::ssz(1);
    const vt::array1<float>&x = cs[1], &t = cs[4];
    vt::array1<float>& a = kxsim_vt::eqmat.a;
    vt::array1<std::int32_t>& irn = kxsim_vt::eqmat.irn;
    const std::int32_t nz = 4 * n + 1;
    if (a.size() < nz) a.assign(nz, 0.0f);
    if (irn.size() < nz) irn.assign(nz, 0);
    const std::int32_t rx = kd::rowbf(1), rt = kd::rowbf(2) + 1;
    std::int32_t p = 0;
    auto entry = [&](std::int32_t row, float value) {
        ++p;
        a(p) = value;
        irn(p) = row;
    };
    for (std::int32_t c = 1; c <= n; ++c) {  // x(c)
        qrinc5::colptr(kd::colbf(1) + c) = p + 1;
        entry(rx + c, 1.0f);
        entry(rt, -x(c));
    }
    for (std::int32_t c = 1; c <= n; ++c) {  // s(c)
        qrinc5::colptr(kd::colbf(2) + c) = p + 1;
        entry(rx + c, -1.0f);
    }
    qrinc5::colptr(kd::colbf(3) + 1) = p + 1;  // y
    for (std::int32_t c = 1; c <= n; ++c) entry(rx + c, -1.0f);
    qrinc5::colptr(kd::colbf(4) + 1) = p + 1;  // t
    entry(rt, t(1));
    qrinc5::colptr(qrinc1::totcol + 1) = p + 1;
    kxmnz::eqnz = p;
}

void m00001(mp::sequencer_args& a, std::string& errmes) {
    kxst("kx", 2, a.sertab != 0, errmes);
    for (std::int32_t igno : {4, 6, 8, 10}) kxdorwd(igno, errmes);
    // The equations, the step and the updates: on every step pass, not on the post-simulation
    // passes.
    if (!qrinc1::prelim && !psimmod1::postsimjob) {
        if (!mp::simulation::equations_from_file()) equation_entries();
        kxsimpass::szendn = true;
        mp::simulation_step(errmes);
        // UPDATE X = x, S = s, Y = y, T = t (products)
        for (std::size_t c = 1; c <= ncs; ++c)
            for (std::int64_t i = 1; i <= cs[c].size() && i <= vc[c].size(); ++i)
                csu[c](i) = cs[c](i) * (1.0f + vc[c](i) / 100.0f);
    }
    mp::initial_range_checks(a, errmes);
}

struct shrmod {
    static constexpr std::string_view prognv = model_identity::shrmod.prognv;
    static constexpr std::string_view stamp = model_identity::shrmod.stamp;
    static constexpr std::string_view base_name = model_identity::shrmod.base_name;
    static constexpr std::int32_t version = model_identity::shrmod.version;
    static void register_callbacks() { mp::register_fixed_callbacks({ssctp, ssutp, ssvtp, ssal1c, ssda1c}); }
    static void m00001(mp::sequencer_args& a, std::string& errmes) { ::m00001(a, errmes); }
};

}  // namespace

int main(int argc, char** argv) {
    return model_program::model_main<shrmod>(argc, argv);
}
