// The generated code of model S as the model compiler writes it when told to backsolve for x,
// built on the main-program template. The compiler substituted x out with its equation E_x,
// x(c) = s(c) + y, so the condensed system is E_t alone: T t - SUM(c, X(c) (s(c) + y)) = 0 over
// the columns s(COM), y and t. Its data module is model S's (shrmod_data_module.hpp: X and S
// over COM, the scalars Y and T, their updated values, the variables x, s, y and t, x among them
// as the backsolved variable); its own are the backsolve (x(c) = s(c) + y from the step's values
// of s and y) and the statement sequencer: the SET, the READs, the entries of E_t on each step,
// the step service and the product updates X = x, S = s, Y = y, T = t. Built a second time
// without registering its backsolve (BSVMOD_BREAKS_BACKSOLVE), for the test of that broken
// contract.
#include <string>

#include "programs/model_identity.hpp"
#include "programs/model_program.hpp"
#include "programs/simulation.hpp"
#include "runtime/termination.hpp"
#include "shrmod_data_module.hpp"

namespace {

namespace mp = model_program;
using namespace shrmod_data;  // the data module, kd = kdkxcom1

// The entries of E_t (one row) column by column: s(c) takes -X(c), y takes -SUM(c, X(c)), t takes
// T; every entry is stored, so the pattern is the same on every step.
void equation_entries() {
    const std::int32_t n = kd::ssz(1);
    const vt::array1<float>&x = cs[1], &t = cs[4];
    matrix_entries m(n + 2);
    const std::int32_t rt = kd::rowbf(2) + 1;
    float sum = 0.0f;
    for (std::int32_t c = 1; c <= n; ++c) {  // s(c)
        m.column(kd::colbf(2) + c);
        m.entry(rt, -x(c));
        sum += x(c);
    }
    m.column(kd::colbf(3) + 1);  // y
    m.entry(rt, -sum);
    m.column(kd::colbf(4) + 1);  // t
    m.entry(rt, t(1));
    m.done();
}

// The backsolve of x from E_x: x(c) = s(c) + y, from the step's values of s and y in their
// storage, into the storage of x.
void backsolve(std::string&) {
    const std::int32_t n = kd::ssz(1);
    const vt::array1<float>&s = vc[2], &y = vc[3];
    vt::array1<float>& x = vc[1];
    if (x.size() < n || s.size() < n || y.size() < 1) {
        termination::error_stop("BACKSOLVE", "E-Variables without storage", termination::prog_err_id);
        return;
    }
    for (std::int32_t c = 1; c <= n; ++c) x(c) = s(c) + y(1);
}

void m00001(mp::sequencer_args& a, std::string& errmes) {
    sequencer(equation_entries, a, errmes);
}

struct bsvmod {
    static constexpr std::string_view prognv = model_identity::bsvmod.prognv;
    static constexpr std::string_view stamp = model_identity::bsvmod.stamp;
    static constexpr std::string_view base_name = model_identity::bsvmod.base_name;
    static constexpr std::int32_t version = model_identity::bsvmod.version;
    static void register_callbacks() {
        mp::register_fixed_callbacks({ssctp, ssutp, ssvtp, ssal1c, ssda1c});
#ifndef BSVMOD_BREAKS_BACKSOLVE
        mp::register_backsolve(backsolve);
#else
        (void)&backsolve;
#endif
    }
    static void m00001(mp::sequencer_args& a, std::string& errmes) { ::m00001(a, errmes); }
};

}  // namespace

int main(int argc, char** argv) {
    return model_program::model_main<bsvmod>(argc, argv);
}
