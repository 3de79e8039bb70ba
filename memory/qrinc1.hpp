// Argument sets of the variables.
#pragma once

#include <cstdint>

#include "runtime/vt_array1.hpp"

namespace qrinc1 {

// Argument set numbers of all variables end to end: those of variable v follow those of 1..v-1.
inline vt::array1<std::int32_t> vcstn;

inline void reset() { vcstn.clear(); }

}  // namespace qrinc1
