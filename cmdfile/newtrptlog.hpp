// When Newton errors are reported: at the start, after each subinterval, after the simulation, at
// all stages, at the end of a pass.
#pragma once

#include <cstdint>

namespace newtrptlog {

inline bool rnwterrinit = true;
inline bool rnwterrsubint = false;
inline bool rnwterrend = false;
inline bool rnwterrall = false;
inline bool rnwtpasend = false;

inline void reset() {
    rnwterrinit = true;
    rnwterrsubint = rnwterrend = rnwterrall = rnwtpasend = false;
}

}  // namespace newtrptlog
