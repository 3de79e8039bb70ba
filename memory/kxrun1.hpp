// Run settings of a model program that several subsystems read: processor-time reports and the
// thread counts of the actions.
#pragma once

#include <cstdint>

namespace kxrun1 {

inline bool rcpueachact = false;            // report processor time for each action
inline std::int32_t numthreadsforfm = 1;    // formulas
inline std::int32_t numthreadsforsm = 1;    // submatrices (nonzero work)
inline std::int32_t numthreadsforbs = 1;    // backsolves
inline std::int32_t numthreadsforud = 1;    // updates

inline void reset() {
    rcpueachact = false;
    numthreadsforfm = numthreadsforsm = numthreadsforbs = numthreadsforud = 1;
}

}  // namespace kxrun1
