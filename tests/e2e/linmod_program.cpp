// The generated code of model L as the model compiler would write it, built on the main-program
// template: its data module (A(EQ,EQ), G(EQ,EX), LV(EQ), the updated LV, the variables x(EQ)
// and f(EX)), and its statement sequencer: SETs, READs, the equation entries of each step, the
// step service and the update (CHANGE) LV = x.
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

vt::array1<float> c1, c2, c3, c3u;  // A, G, LV and the updated LV
std::int64_t rows1 = 0, rows2 = 0;
vt::array1<float> v1, v2;          // x, f
std::array<bool, 4> allocated{};

void ssal1c(bool doalloc, bool doinit, std::int32_t csno, const std::array<std::int64_t, 2>& sizes,
            std::string&) {
    if (csno < 1 || csno > 3) {
        termination::error_stop("SSAL1C", "E-Unexpected CSNO", termination::prog_err_id);
        return;
    }
    const std::int64_t n1 = std::max<std::int64_t>(sizes[0], 0), n2 = std::max<std::int64_t>(sizes[1], 0);
    if (doalloc && !allocated[static_cast<std::size_t>(csno)]) {
        switch (csno) {
            case 1: c1.assign(n1 * n2, 0.0f), rows1 = n1; break;
            case 2: c2.assign(n1 * n2, 0.0f), rows2 = n1; break;
            default: c3.assign(std::max<std::int64_t>(n1, 1), 0.0f), c3u.assign(std::max<std::int64_t>(n1, 1), 0.0f);
        }
        allocated[static_cast<std::size_t>(csno)] = true;
    }
    (void)doinit;
}

void ssda1c(std::int32_t csno) {
    if (csno == 1) c1.clear();
    if (csno == 2) c2.clear();
    if (csno == 3) c3.clear(), c3u.clear();
    if (csno >= 1 && csno <= 3) allocated[static_cast<std::size_t>(csno)] = false;
}

void ssctp(std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers&, tpcsvcipointers&, tpcscpointers&,
           std::string&) {
    switch (csno) {
        case 1: cvrp.prvalues(2).point_at(c1.data(), {rows1, rows1 > 0 ? c1.size() / rows1 : 0}); break;
        case 2: cvrp.prvalues(2).point_at(c2.data(), {rows2, rows2 > 0 ? c2.size() / rows2 : 0}); break;
        case 3: cvrp.prvalues(1).point_at(c3.data(), {c3.size()}); break;
        default: termination::error_stop("SSCTP", "E-Unexpected CSNO", termination::user_err_id);
    }
}

void ssutp(std::int32_t csno, tpcsvcrpointers& cvrp, tpcsvcdpointers&, std::string&) {
    if (csno == 3) cvrp.prvalues(1).point_at(c3u.data(), {c3u.size()});
}

void ssvtp(std::int32_t vcno, tpcsvcrpointers& cvrp, tpcsvcdpointers&, std::string&) {
    const std::int64_t n = kd::ncp(vcno);
    vt::array1<float>& v = vcno == 1 ? v1 : v2;
    if (v.size() != n) v.assign(std::max<std::int64_t>(n, 1), 0.0f);
    cvrp.prvalues(1).point_at(v.data(), {n});
}

// ---- the sequencer ------------------------------------------------------------------------

// The entries of equation E for this step, column by column: x(j) has A(i,j) in row i, f(k)
// has G(i,k); an entry of the matrix for every nonzero of A and G.
void equation_entries() {
    const std::int32_t n = kd::ssz(1), nx = kd::ssz(2);
    const std::int32_t row0 = kd::rowbf(1);
    std::int32_t nz = 0;
    for (std::int64_t k = 0; k < c1.size(); ++k) nz += c1.data()[k] != 0.0f ? 1 : 0;
    for (std::int64_t k = 0; k < c2.size(); ++k) nz += c2.data()[k] != 0.0f ? 1 : 0;
    vt::array1<float>& a = kxsim_vt::eqmat.a;
    vt::array1<std::int32_t>& irn = kxsim_vt::eqmat.irn;
    if (a.size() < nz) a.assign(nz, 0.0f);
    if (irn.size() < nz) irn.assign(nz, 0);
    std::int32_t p = 0;
    auto column = [&](std::int32_t col, const float* values) {
        qrinc5::colptr(col) = p + 1;
        for (std::int32_t i = 1; i <= n; ++i)
            if (values[i - 1] != 0.0f) {
                ++p;
                a(p) = values[i - 1];
                irn(p) = row0 + i;
            }
    };
    for (std::int32_t j = 1; j <= n; ++j) column(kd::colbf(1) + j, c1.data() + static_cast<std::int64_t>(j - 1) * n);
    for (std::int32_t k = 1; k <= nx; ++k) column(kd::colbf(2) + k, c2.data() + static_cast<std::int64_t>(k - 1) * n);
    qrinc5::colptr(qrinc1::totcol + 1) = p + 1;
    kxmnz::eqnz = p;
}

void m00001(mp::sequencer_args& a, std::string& errmes) {
    for (std::int32_t igno : {2, 3}) kxst("kx", igno, a.sertab != 0, errmes);
    for (std::int32_t igno : {5, 7, 9}) kxdorwd(igno, errmes);
    // The equations, the step and the updates: on every step pass, not on the post-simulation passes.
    if (!qrinc1::prelim && !psimmod1::postsimjob) {
        if (!mp::simulation::equations_from_file()) equation_entries();
        kxsimpass::szendn = true;
        mp::simulation_step(errmes);
        // UPDATE (CHANGE) LV = x
        for (std::int64_t i = 1; i <= c3.size() && i <= v1.size(); ++i) c3u(i) = c3(i) + v1(i);
    }
    mp::initial_range_checks(a, errmes);
}

struct linmod {
    static constexpr std::string_view prognv = model_identity::linmod.prognv;
    static constexpr std::string_view stamp = model_identity::linmod.stamp;
    static constexpr std::string_view base_name = model_identity::linmod.base_name;
    static constexpr std::int32_t version = model_identity::linmod.version;
    static void register_callbacks() { mp::register_fixed_callbacks({ssctp, ssutp, ssvtp, ssal1c, ssda1c}); }
    static void m00001(mp::sequencer_args& a, std::string& errmes) { ::m00001(a, errmes); }
};

}  // namespace

int main(int argc, char** argv) {
    return model_program::model_main<linmod>(argc, argv);
}
