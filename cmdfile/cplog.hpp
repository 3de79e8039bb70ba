// The complementarity run state: which runs are done and how (the approximate run of Euler
// steps and the accurate run), set from the command file and by the complementarity runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "cmdfile/solution_modes.hpp"

namespace cplog1 {
inline bool cpdoac = false;  // the accurate run is in progress
inline bool cpdoap = false;  // the approximate run is in progress
inline bool cpalsc = true;   // do the approximate run
inline void reset() {
    cpdoac = cpdoap = false;
    cpalsc = true;
}
}  // namespace cplog1

namespace cplog1a {
inline bool cpfstpasdoneaccrun = false;  // the first pass of the accurate run has been done
inline void reset() { cpfstpasdoneaccrun = false; }
}  // namespace cplog1a

namespace cplog5 {
inline bool cprsar = true;  // redo steps when states change during the approximate run
inline void reset() { cprsar = true; }
}  // namespace cplog5

namespace cplog6 {
inline bool cpsbef = true;  // state/bound errors are fatal
inline void reset() { cpsbef = true; }
}  // namespace cplog6

namespace cplog7 {
inline bool cpskac = false;  // skip the accurate run
inline void reset() { cpskac = false; }
}  // namespace cplog7

namespace cplog8 {
inline bool cpsubtotonapprox = true;  // subtotals are calculated on the approximate run
inline void reset() { cpsubtotonapprox = true; }
}  // namespace cplog8

// What the user asked for, kept over the approximate complementarity run (the main program fills
// them before it; the accurate run puts them back).
namespace cpch1 {
inline solution_method meth0 = solution_method::euler;  // solution method
inline void reset() { meth0 = solution_method::euler; }
}  // namespace cpch1

namespace cpin1 {
inline std::int32_t nmsts0 = 0;                // number of multi-step calculations
inline std::array<std::int32_t, 3> mstsl0{};   // their step counts
inline void reset() {
    nmsts0 = 0;
    mstsl0.fill(0);
}
}  // namespace cpin1

// The settings of the accurate run that the approximate run changes, saved by its first
// subinterval.
namespace cpsaved {
inline std::int32_t nmstp0 = 0;  // multi-step calculations the main program runs
inline std::int32_t nstep = 0;   // steps of all the user's calculations together
inline bool extra0 = false, dowr0 = false, dods0 = false;
inline void reset() {
    nmstp0 = nstep = 0;
    extra0 = dowr0 = dods0 = false;
}
}  // namespace cpsaved
