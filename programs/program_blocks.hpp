// Shared blocks that the main program of a generated model program puts in their start state
// before anything else and reads at the end of the run. Each block has a reset() giving the state
// a run starts from. The blocks here are the main program's own; those that the library reads
// live with the subsystem that owns them and are included here, so that a model program that
// includes this header sees every block by the name it has always had.
#pragma once

#include <array>
#include <cstdint>

#include "closure/sh0x.hpp"
#include "cmdfile/newton_steps.hpp"
#include "datastatements/display_pages.hpp"
#include "linearsolution/solution_blocks.hpp"

namespace dolevl {
inline bool dolev = true;  // levels results are wanted
inline void reset() { dolev = true; }
}  // namespace dolevl

namespace cinril {
inline bool isinterpreting = false;  // equal to kxbas1::isquorin
inline void reset() { isinterpreting = false; }
}  // namespace cinril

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

namespace program_blocks {
// Every block above to its start state.
inline void reset_all() {
    kxpf1::reset();
    kxsin1::reset();
    znwens::reset();
    znnz2::reset();
    kxnzbg::reset();
    nwnz::reset();
    sh0x::reset();
    dolevl::reset();
    cinril::reset();
    newtc::reset();
    newti::reset();
    delnewtl::reset();
    kxdspi::reset();
    kxdspl::reset();
    kxsubt1::reset();
    kxsimpass::reset();
}
}  // namespace program_blocks
