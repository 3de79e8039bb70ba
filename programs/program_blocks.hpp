// Shared blocks that the main program of a generated model program puts in their start state
// before anything else and reads at the end of the run. Each block has a reset() giving the state
// a run starts from. The blocks here are the main program's own; those that the library reads
// live with the subsystem that owns them and are included here, so that a model program that
// includes this header sees every block by the name it has always had.
#pragma once

#include <cstdint>

#include "closure/sh0x.hpp"
#include "cmdfile/newton_steps.hpp"
#include "datastatements/display_pages.hpp"
#include "linearsolution/solution_blocks.hpp"
#include "simulation/road_blocks.hpp"

namespace cinril {
inline bool isinterpreting = false;  // equal to kxbas1::isquorin
inline void reset() { isinterpreting = false; }
}  // namespace cinril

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
