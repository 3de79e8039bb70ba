// The generated code of model P as the model compiler would write it, built on the main-program
// template: its data module (X1, X2, Y and B over S, the updated X1, X2 and Y, the variables x1,
// x2 and y) and its statement sequencer: the SET, the READs, the equation entries of each step,
// the step service and the product updates X1 = x1, X2 = x2, Y = y. Built a second and third
// time breaking the contract with the template (PCTMOD_BREAKS_SZENDN: the matrix is never
// reported complete; PCTMOD_BREAKS_SHDONE: the step service is never called), for the tests of
// the template's checks. Built with PCTMOD_POSTSIM it is the program of the model with a POSTSIM
// part: the post-simulation set SP, the coefficients R(i) = X1(i) / X2(i) and X1P (X1 read from the
// data file) and their WRITEs to the output file.
#include <algorithm>
#include <array>
#include <string>

#include "datastatements/data_actions.hpp"
#include "tests/e2e/real_data_module.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "memory/coefficient_memory.hpp"
#include "memory/kxmnz.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "programs/data_module.hpp"
#include "programs/formula_bodies.hpp"
#include "programs/model_identity.hpp"
#include "programs/model_program.hpp"
#include "programs/program_blocks.hpp"
#include "programs/simulation.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "sets/set_statements.hpp"

namespace {

namespace mp = model_program;
namespace kd = kdkxcom1;

// ---- the data module ----------------------------------------------------------------------

#ifdef PCTMOD_POSTSIM
constexpr std::int32_t ncs = 6;  // and R and X1P, the post-simulation coefficients
#else
constexpr std::int32_t ncs = 4;
#endif
constexpr std::int32_t nvc = 3;
// [csno]: X1, X2, Y, B, the updated X1, X2, Y; [vcno]: x1, x2, y
using data = e2e::real_data_module<ncs, nvc, 3>;
auto& cs = data::cs;

void ssal1c(bool doalloc, bool, std::int32_t csno, const std::array<std::int64_t, 2>& sizes, std::string&) {
    if (doalloc || csno < 1 || csno > ncs) data::allocate(csno, std::max<std::int64_t>(sizes[0], 1));
}

// ---- the sequencer ------------------------------------------------------------------------

// The entries of E_x2 (x2 - B x1 = 0) and E_y (Y y - X1 x1 - X2 x2 = 0), column by column;
// every entry is stored, so the pattern is the same on every step.
void equation_entries() {
    const std::int32_t n = kd::ssz(1);
    const vt::array1<float>&x1 = cs[1], &x2 = cs[2], &y = cs[3], &b = cs[4];
    vt::array1<float>& a = kxsim_vt::eqmat.a;
    vt::array1<std::int32_t>& irn = kxsim_vt::eqmat.irn;
    const std::int32_t nz = 5 * n;
    if (a.size() < nz) a.assign(nz, 0.0f);
    if (irn.size() < nz) irn.assign(nz, 0);
    const std::int32_t r1 = kd::rowbf(1), r2 = kd::rowbf(2);
    std::int32_t p = 0;
    auto entry = [&](std::int32_t row, float value) {
        ++p;
        a(p) = value;
        irn(p) = row;
    };
    for (std::int32_t i = 1; i <= n; ++i) {  // x1(i)
        qrinc5::colptr(kd::colbf(1) + i) = p + 1;
        entry(r1 + i, -b(i));
        entry(r2 + i, -x1(i));
    }
    for (std::int32_t i = 1; i <= n; ++i) {  // x2(i)
        qrinc5::colptr(kd::colbf(2) + i) = p + 1;
        entry(r1 + i, 1.0f);
        entry(r2 + i, -x2(i));
    }
    for (std::int32_t i = 1; i <= n; ++i) {  // y(i)
        qrinc5::colptr(kd::colbf(3) + i) = p + 1;
        entry(r2 + i, y(i));
    }
    qrinc5::colptr(qrinc1::totcol + 1) = p + 1;
    kxmnz::eqnz = p;
}

#ifdef PCTMOD_POSTSIM
// The POSTSIM part: SET SP (statement 20), READ X1P (23), FORMULA (ALL,i,S) R(i) = X1(i) / X2(i)
// (24) from the values after the simulation, then WRITE R (25) and WRITE X1P (26).
constexpr std::int32_t postsim_set_igno = 20, postsim_read_igno = 23, ratio_igno = 24;
constexpr std::int32_t ratio_write_igno = 25, x1p_write_igno = 26;
constexpr char ratio_label[] = "R_formula                       ";

void compute_ratio(void*, std::int32_t& ier) {
    const vt::array1<float>&x1 = cs[1], &x2 = cs[2];
    vt::array1<float>& r = cs[5];
    for (std::int64_t i = 1; i <= r.size() && i <= x1.size() && i <= x2.size(); ++i) {
        if (x2(i) == 0.0f) {
            ier = 1;
            return;
        }
        r(i) = x1(i) / x2(i);
    }
}

void ratio_formula(std::int32_t axtun, std::string& errmes) {
    const char d = mp::doflag(ratio_igno);
    if (qrinc1::echo1 && d == 'y') vt_output::vt_to_out_1('t', 0, str(" Formula for 'R'"));
    if (d == 'n') return;
    kxchmembefig(ratio_igno, errmes);
    static constexpr mp::formula_identity id{ratio_igno, 1, "at line 26 in the KDL file", "R", ratio_label};
    mp::run_formula_body(id, mp::formula_args{qrinc1::echo1, axtun, d}, errmes, compute_ratio, nullptr);
    kxchmemaftig(ratio_igno, errmes);
}
#endif

void m00001(mp::sequencer_args& a, std::string& errmes) {
    kxst("kx", 2, a.sertab != 0, errmes);
    for (std::int32_t igno : {4, 6, 8, 10}) kxdorwd(igno, errmes);
    // The equations, the step and the updates: on every step pass, not on the post-simulation
    // passes.
    if (!qrinc1::prelim && !psimmod1::postsimjob) {
        if (!mp::simulation::equations_from_file()) equation_entries();
#ifndef PCTMOD_BREAKS_SZENDN
        kxsimpass::szendn = true;
#endif
#ifndef PCTMOD_BREAKS_SHDONE
        mp::simulation_step(errmes);
#endif
        data::product_updates();  // UPDATE X1 = x1, X2 = x2, Y = y (products)
    }
#ifdef PCTMOD_POSTSIM
    kxst("kx", postsim_set_igno, a.sertab != 0, errmes);
    kxdorwd(postsim_read_igno, errmes);
    ratio_formula(a.axtun, errmes);
    kxdorwd(ratio_write_igno, errmes);
    kxdorwd(x1p_write_igno, errmes);
#endif
    mp::initial_range_checks(a, errmes);
}

struct pctmod {
    static constexpr std::string_view prognv = model_identity::pctmod.prognv;
    static constexpr std::string_view stamp = model_identity::pctmod.stamp;
    static constexpr std::string_view base_name = model_identity::pctmod.base_name;
    static constexpr std::int32_t version = model_identity::pctmod.version;
    static void register_callbacks() {
        mp::register_fixed_callbacks({data::ssctp, data::ssutp, data::ssvtp, ssal1c, data::ssda1c});
    }
    static void m00001(mp::sequencer_args& a, std::string& errmes) { ::m00001(a, errmes); }
};

}  // namespace

int main(int argc, char** argv) {
    return model_program::model_main<pctmod>(argc, argv);
}
