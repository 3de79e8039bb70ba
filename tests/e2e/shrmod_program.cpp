// The generated code of model S as the model compiler would write it, built on the main-program
// template: its data module (shrmod_data_module.hpp: X and S over COM, the scalars Y and T, their
// updated values, the variables x, s, y and t) and its statement sequencer: the SET, the READs, the equation entries
// of each step (E_x: x(c) - s(c) - y = 0 over COM; E_t, the summed row: T t - SUM(c, X(c) x(c))
// = 0), the step service and the product updates X = x, S = s, Y = y, T = t.
#include <string>

#include "programs/model_identity.hpp"
#include "programs/model_program.hpp"
#include "programs/simulation.hpp"
#include "runtime/termination.hpp"
#include "shrmod_data_module.hpp"

namespace {

namespace mp = model_program;
using namespace shrmod_data;  // the data module, kd = kdkxcom1

// ---- the sequencer ------------------------------------------------------------------------

// The entries of E_x (rows over COM) and E_t (one row), column by column; every entry is
// stored, so the pattern is the same on every step.
void equation_entries() {
    const std::int32_t n = kd::ssz(1);
    const vt::array1<float>&x = cs[1], &t = cs[4];
    matrix_entries m(4 * n + 1);
    const std::int32_t rx = kd::rowbf(1), rt = kd::rowbf(2) + 1;
    for (std::int32_t c = 1; c <= n; ++c) {  // x(c)
        m.column(kd::colbf(1) + c);
        m.entry(rx + c, 1.0f);
        m.entry(rt, -x(c));
    }
    for (std::int32_t c = 1; c <= n; ++c) {  // s(c)
        m.column(kd::colbf(2) + c);
        m.entry(rx + c, -1.0f);
    }
    m.column(kd::colbf(3) + 1);  // y
    for (std::int32_t c = 1; c <= n; ++c) m.entry(rx + c, -1.0f);
    m.column(kd::colbf(4) + 1);  // t
    m.entry(rt, t(1));
    m.done();
}

void m00001(mp::sequencer_args& a, std::string& errmes) {
    sequencer(equation_entries, a, errmes);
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
