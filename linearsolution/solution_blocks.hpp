// The settings and counters of the step's LU solution: what the run's options choose for it
// (kxpf1), what a pass found (kxsin1, znwens) and the nonzero sizes the run has learnt (znnz2,
// nwnz, kxnzbg). The main program puts them in their start state before anything else and reads
// them at the end of the run. Each block has a reset() giving the state a run starts from.
#pragma once

#include <cstdint>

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
