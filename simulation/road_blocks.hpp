// Blocks of the simulation road that a generated model program and the template also read: the
// levels results wanted, the Newton variable, the subtotals accumulated and what the generated
// sequencer reports on each pass. Each block has a reset() giving the state a run starts from.
#pragma once

#include <array>
#include <cstdint>

namespace dolevl {
inline bool dolev = true;  // levels results are wanted
inline void reset() { dolev = true; }
}  // namespace dolevl

namespace delnewtl {
inline std::array<bool, 2> delnewtl{};  // the Newton variable is in the model
inline std::int32_t delnewti = -1;      // its number
inline void reset() {
    delnewtl.fill(false);
    delnewti = -1;
}
}  // namespace delnewtl

namespace kxsubt1 {
inline std::int32_t nsubtoac = 0;  // subtotals accumulated by the approximate run
inline void reset() { nsubtoac = 0; }
}  // namespace kxsubt1

// What the generated sequencer of a model with equations reports to the template on each pass:
// szendn once the step's equation matrix is complete (or its section was skipped because the
// Equations file gives it), shdone once the step service solved the step. The template clears
// szendn before every pass and sets shdone false on a pass that takes a step.
namespace kxsimpass {
inline bool szendn = false;
inline bool shdone = true;
inline void reset() {
    szendn = false;
    shdone = true;
}
}  // namespace kxsimpass
