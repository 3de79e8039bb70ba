// Shared blocks that the main program of a generated model program owns: the settings it puts
// in their start state before anything else and reads at the end of the run. Each block has a
// reset() giving the state a run starts from.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "datastatements/display_pages.hpp"

namespace kxpf1 {
inline std::int32_t mmi = 8000, mmr = 8000;  // record lengths of counted integer and real records
inline bool rcpu = true;                     // report processor times
inline bool rupiv = true;                    // reuse pivots
inline bool itref = true;                    // iterative refinement
inline bool wrnens = true;                   // report equations not satisfied accurately
inline float uma28 = 0.1f;                   // pivot threshold handed to the analysis
inline bool abtsim = false;                  // the simulation was abandoned
inline void reset() {
    mmi = mmr = 8000;
    rcpu = rupiv = itref = wrnens = true;
    uma28 = 0.1f;
    abtsim = false;
}
}  // namespace kxpf1

namespace kxsin1 {
inline bool lhsing = false;  // the left-hand side was found singular on this pass
inline void reset() { lhsing = false; }
}  // namespace kxsin1

namespace znwens {
inline std::int32_t nwens = 0;  // warnings that an equation is not satisfied accurately
inline void reset() { nwens = 0; }
}  // namespace znwens

namespace znnz2 {
inline std::int32_t minnz = 1, minnz1 = 1, minnz2 = 1;  // smallest nonzero sizes known to work
inline void reset() { minnz = minnz1 = minnz2 = 1; }
}  // namespace znnz2

// Sizes asked for and count of the re-allocations of the nonzero storage made for an old LU
// file; nwalnz is cleared at the start of every attempt of a step.
namespace nwnz {
inline std::int32_t nwmnz = 0, nwmnz1 = 0, nmnzal = 0;
inline bool nwalnz = false;
inline void reset() {
    nwmnz = nwmnz1 = nmnzal = 0;
    nwalnz = false;
}
}  // namespace nwnz

namespace kxnzbg {
inline std::int32_t mmnzbig = 0, mmnz1big = 0, mmnz2big = 0, lhsnzbig = 0;  // largest sizes of the run
inline void reset() { mmnzbig = mmnz1big = mmnz2big = lhsnzbig = 0; }
}  // namespace kxnzbg

namespace sh0x {
inline bool sh0xok = false;
inline void reset() { sh0xok = false; }
}  // namespace sh0x

namespace dolevl {
inline bool dolev = true;  // levels results are wanted
inline void reset() { dolev = true; }
}  // namespace dolevl

namespace cinril {
inline bool isinterpreting = false;  // equal to kxbas1::isquorin
inline void reset() { isinterpreting = false; }
}  // namespace cinril

namespace newtc {
inline char nwtucd = 'c';
inline void reset() { nwtucd = 'c'; }
}  // namespace newtc

namespace newti {
inline std::int32_t nwtcad = 2, nwtext = 4;
inline void reset() {
    nwtcad = 2;
    nwtext = 4;
}
}  // namespace newti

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
