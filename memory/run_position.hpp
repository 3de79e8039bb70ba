// Where a run of a model program is: the subinterval, the multi-step calculation, the pass and the
// step, and the share of the simulation the subinterval covers. The main-program template owns the
// one position (`run_position::current`) and moves it; the rest of the library and the simulation
// road read it, directly or through the views of kxrun1 (memory/kxrun1.hpp).
#pragma once

#include <cstdint>

#include "cmdfile/solution_modes.hpp"

namespace run_position {

struct position {
    // The subinterval (1 to nsint; 0 before the first) and the subintervals begun, one done again
    // under automatic accuracy counting again (ksinta).
    std::int32_t ksint = 0;
    std::int32_t ksinta = 0;
    std::int32_t nsint = 1;
    // The multi-step calculation (1 to 3; ncalc, one more than the multi-step calculations, is the
    // extrapolation round) and the first one the run does itself (a servant's own).
    std::int32_t kmstsl = 1;
    std::int32_t ncalc = 1;
    std::int32_t first_calc = 1;
    // The pass of the calculation (0 the preliminary pass, kstepa the pass counted from 1), how
    // many passes it has (npassa; npass as Newton's method counts them) and the loop's count
    // (pass).
    std::int32_t pass = 0;
    std::int32_t kstepa = 0;
    std::int32_t npass = 1;
    std::int32_t npassa = 1;
    // The step of the run: kstepa, or with Newton's method the Euler step (its corrections share
    // it). Newton's method: the Euler steps begun in the calculation and the Newton corrections
    // still to follow the last of them.
    std::int32_t kstep = 0;
    std::int32_t euler_step = 0;
    std::int32_t corrections_due = 0;
    // The shocks of the pass under Newton's method: the usual shocks, the usual shocks with a
    // Newton correction added, or a Newton correction alone (no Euler step).
    newton_shocks newtan = newton_shocks::usual;
    // The preliminary pass; the first full pass of the run; step 1 of the first multi-step
    // calculation (calc1); the run's first step, when the closure and shocks are set up (a
    // servant's first step of its own calculation, whatever its subinterval); the extrapolation
    // round; the extra pass that takes the updated values of a solution (udcpas).
    bool prelim = false;
    bool fstpas = false;
    bool calc1 = false;
    bool first_step = false;
    bool extrapolation = false;
    bool udcpas = false;
    // The subinterval's share of the simulation: where it starts (the share done), its length and
    // where it ends.
    double sistart = 0.0;
    double silen = 1.0;
    double siend = 1.0;
};

// The run's one position.
inline position current;

// The position a run starts from.
inline void reset() {
    current = position{};
}

}  // namespace run_position
