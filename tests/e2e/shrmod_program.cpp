// The generated code of model S as the model compiler would write it, built on the main-program
// template: its data module (X and S over COM, the scalars Y and T, their updated values, the
// variables x, s, y and t) and its statement sequencer: the SET, the READs, the equation entries
// of each step (E_x: x(c) - s(c) - y = 0 over COM; E_t, the summed row: T t - SUM(c, X(c) x(c))
// = 0), the step service and the product updates X = x, S = s, Y = y, T = t.
#include <algorithm>
#include <array>
#include <string>

#include "datastatements/data_actions.hpp"
#include "tests/e2e/real_data_module.hpp"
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
using data = e2e::real_data_module<ncs, nvc>;
auto& cs = data::cs;

void ssal1c(bool doalloc, bool, std::int32_t csno, const std::array<std::int64_t, 2>& sizes, std::string&) {
    // Y and T have no arguments: one value each.
    if (doalloc || csno < 1 || csno > ncs) data::allocate(csno, csno <= 2 ? std::max<std::int64_t>(sizes[0], 1) : 1);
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

// The SET, the READs, then on every step pass the equation entries, the step service and
// the updates (UPDATE X = x, S = s, Y = y, T = t, products).
void m00001(mp::sequencer_args& a, std::string& errmes) {
    data::statements(a, errmes, equation_entries);
}

struct shrmod {
    static constexpr std::string_view prognv = model_identity::shrmod.prognv;
    static constexpr std::string_view stamp = model_identity::shrmod.stamp;
    static constexpr std::string_view base_name = model_identity::shrmod.base_name;
    static constexpr std::int32_t version = model_identity::shrmod.version;
    static void register_callbacks() {
        mp::register_fixed_callbacks({data::ssctp, data::ssutp, data::ssvtp, ssal1c, data::ssda1c});
    }
    static void m00001(mp::sequencer_args& a, std::string& errmes) { ::m00001(a, errmes); }
};

}  // namespace

int main(int argc, char** argv) {
    return model_program::model_main<shrmod>(argc, argv);
}
