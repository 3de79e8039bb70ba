// The generated code of model N as the model compiler would write it with the Newton option,
// built on the main-program template: its data module (the levels X1, X2, Y and W over S, their
// updated values, the variables x1, x2, y, w and the Newton variable "$del_Newton") and its
// statement sequencer: the SET, the READs, the equation entries of each step, the step service
// and the product updates X1 = x1, X2 = x2, Y = y, W = w. The levels equations are
//   E_y: Y - X1 - X2 = 0        linearised  Y y - X1 x1 - X2 x2 = 0
//   E_w: W W - X1 X2 = 0        linearised  2 W W w - X1 X2 x1 - X1 X2 x2 = 0
// (each 100 times the differential of the levels equation, the variables being percentage
// changes), and the coefficient of "$del_Newton" in each row is 100 times the levels error of the
// row at the current levels: the Newton correction with that variable shocked by 1 and every
// other shock 0 solves the linearised rows for minus the errors. Built with
// NWTMOD_WITHOUT_NEWTON_VARIABLE it is the same model compiled without the Newton option.
// Built with NWTMOD_WITH_V it has one more level V over S, with its variable v before
// "$del_Newton" and the equation
//   E_v: V - X1 Y = 0           linearised  V v - X1 Y x1 - X1 Y y = 0
// with its own Newton term 100 (V - X1 Y) and the product update V = v; built with
// NWTMOD_BACKSOLVES_V it is that model as the compiler writes it when told to backsolve for v:
// E_v leaves the condensed system, and the backsolve gives v from it, its Newton term included.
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
#include "tests/e2e/real_data_module.hpp"

namespace {

namespace mp = model_program;
namespace kd = kdkxcom1;

// ---- the data module ----------------------------------------------------------------------

#if defined(NWTMOD_WITH_V) || defined(NWTMOD_BACKSOLVES_V)
constexpr bool with_v = true;
constexpr std::int32_t ncs = 5;  // X1, X2, Y, W, V; every one updated
constexpr std::int32_t nvc = 6;  // x1, x2, y, w, v, $del_Newton
#else
constexpr bool with_v = false;
constexpr std::int32_t ncs = 4;  // X1, X2, Y, W; every one updated
#ifdef NWTMOD_WITHOUT_NEWTON_VARIABLE
constexpr std::int32_t nvc = 4;  // x1, x2, y, w
#else
constexpr std::int32_t nvc = 5;  // x1, x2, y, w, $del_Newton
#endif
#endif
#ifdef NWTMOD_BACKSOLVES_V
constexpr bool v_kept = false;
#else
constexpr bool v_kept = with_v;
#endif
using data = e2e::real_data_module<ncs, nvc, ncs, ncs>;
auto& cs = data::cs;

void ssal1c(bool doalloc, bool, std::int32_t csno, const std::array<std::int64_t, 2>& sizes, std::string&) {
    if (doalloc || csno < 1 || csno > ncs) data::allocate(csno, std::max<std::int64_t>(sizes[0], 1));
}

// ---- the sequencer ------------------------------------------------------------------------

// The entries of E_y and E_w (rows over S), and of E_v when v is kept, column by column, from the
// current levels; every entry is stored, so the pattern is the same on every step. The column of
// "$del_Newton" holds 100 times the levels error of each row, worked out in double from the
// single-precision levels.
void equation_entries() {
    const std::int32_t n = kd::ssz(1);
    const vt::array1<float>&x1 = cs[1], &x2 = cs[2], &y = cs[3], &w = cs[4];
    const vt::array1<float>& vl = cs[with_v ? 5 : 4];  // V, in a model that has it
    vt::array1<float>& a = kxsim_vt::eqmat.a;
    vt::array1<std::int32_t>& irn = kxsim_vt::eqmat.irn;
    const std::int32_t nz = 12 * n;
    if (a.size() < nz) a.assign(nz, 0.0f);
    if (irn.size() < nz) irn.assign(nz, 0);
    const std::int32_t ry = kd::rowbf(1), rw = kd::rowbf(2), rv = with_v ? kd::rowbf(3) : 0;
    std::int32_t p = 0;
    auto entry = [&](std::int32_t row, double value) {
        ++p;
        a(p) = static_cast<float>(value);
        irn(p) = row;
    };
    auto product = [&](std::int32_t i) { return static_cast<double>(x1(i)) * x2(i); };
    auto x1y = [&](std::int32_t i) { return static_cast<double>(x1(i)) * y(i); };
    for (std::int32_t i = 1; i <= n; ++i) {  // x1(i)
        qrinc5::colptr(kd::colbf(1) + i) = p + 1;
        entry(ry + i, -x1(i));
        entry(rw + i, -product(i));
        if (v_kept) entry(rv + i, -x1y(i));
    }
    for (std::int32_t i = 1; i <= n; ++i) {  // x2(i)
        qrinc5::colptr(kd::colbf(2) + i) = p + 1;
        entry(ry + i, -x2(i));
        entry(rw + i, -product(i));
    }
    for (std::int32_t i = 1; i <= n; ++i) {  // y(i)
        qrinc5::colptr(kd::colbf(3) + i) = p + 1;
        entry(ry + i, y(i));
        if (v_kept) entry(rv + i, -x1y(i));
    }
    for (std::int32_t i = 1; i <= n; ++i) {  // w(i)
        qrinc5::colptr(kd::colbf(4) + i) = p + 1;
        entry(rw + i, 2.0 * w(i) * w(i));
    }
    if (v_kept)
        for (std::int32_t i = 1; i <= n; ++i) {  // v(i)
            qrinc5::colptr(kd::colbf(5) + i) = p + 1;
            entry(rv + i, vl(i));
        }
#ifndef NWTMOD_WITHOUT_NEWTON_VARIABLE
    qrinc5::colptr(kd::colbf(nvc) + 1) = p + 1;  // $del_Newton: the levels errors
    for (std::int32_t i = 1; i <= n; ++i)
        entry(ry + i, 100.0 * (static_cast<double>(y(i)) - static_cast<double>(x1(i)) - x2(i)));
    for (std::int32_t i = 1; i <= n; ++i)
        entry(rw + i, 100.0 * (static_cast<double>(w(i)) * w(i) - product(i)));
    if (v_kept)
        for (std::int32_t i = 1; i <= n; ++i) entry(rv + i, 100.0 * (static_cast<double>(vl(i)) - x1y(i)));
#endif
    qrinc5::colptr(qrinc1::totcol + 1) = p + 1;
    kxmnz::eqnz = p;
}

#ifdef NWTMOD_BACKSOLVES_V
// The backsolve of v from E_v, V v - X1 Y x1 - X1 Y y + 100 (V - X1 Y) $del_Newton = 0, from the
// step's values of x1, y and "$del_Newton" in their storage (the Newton variable's is its shock in
// the step: 1 in a Newton correction), into the storage of v.
void backsolve(std::string&) {
    const std::int32_t n = kd::ssz(1);
    const vt::array1<float>&x1 = cs[1], &y = cs[3], &v = cs[5];
    const vt::array1<float>&dx1 = data::vc[1], &dy = data::vc[3], &newton = data::vc[6];
    vt::array1<float>& dv = data::vc[5];
    if (dv.size() < n || dx1.size() < n || dy.size() < n || newton.size() < 1 || v.size() < n) {
        termination::error_stop("BACKSOLVE", "E-Variables without storage", termination::prog_err_id);
        return;
    }
    for (std::int32_t i = 1; i <= n; ++i) {
        const double x1y = static_cast<double>(x1(i)) * y(i);
        dv(i) = static_cast<float>((x1y * (static_cast<double>(dx1(i)) + dy(i)) - 100.0 * (v(i) - x1y) * newton(1)) /
                                   v(i));
    }
}
#endif

// The SET, the READs, then on every step pass (a Newton correction too) the equation entries, the step
// service and the updates (UPDATE X1 = x1, X2 = x2, Y = y, W = w, products).
void m00001(mp::sequencer_args& a, std::string& errmes) {
    data::statements(a, errmes, equation_entries);
}

struct nwtmod {
    static constexpr std::string_view prognv = model_identity::nwtmod.prognv;
    static constexpr std::string_view stamp = model_identity::nwtmod.stamp;
    static constexpr std::string_view base_name = model_identity::nwtmod.base_name;
    static constexpr std::int32_t version = model_identity::nwtmod.version;
    static void register_callbacks() {
        mp::register_fixed_callbacks({data::ssctp, data::ssutp, data::ssvtp, ssal1c, data::ssda1c});
#ifdef NWTMOD_BACKSOLVES_V
        mp::register_backsolve(backsolve);
#endif
    }
    static void m00001(mp::sequencer_args& a, std::string& errmes) { ::m00001(a, errmes); }
};

}  // namespace

int main(int argc, char** argv) {
    return model_program::model_main<nwtmod>(argc, argv);
}
