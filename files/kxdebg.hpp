// The debug switches chosen with the basic options and the option screens.
#pragma once

#include <cstdint>

#include "runtime/vt_array1.hpp"

namespace kxdebg {

// The 400 debug switches, 1-based; 0 is off.
inline vt::array1<std::int32_t> debg(400, 0);

inline void reset() { debg.assign(400, 0); }

}  // namespace kxdebg
