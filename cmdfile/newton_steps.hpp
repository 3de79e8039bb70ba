// How Newton's method takes its steps, as the Command file sets it: whether the Newton
// correction is added to the shocks of each euler step (newtc) and how many Newton steps follow
// each euler step and the extrapolation (newti).
#pragma once

#include <cstdint>

#include "cmdfile/solution_modes.hpp"

namespace newtc {
// The shocks of each euler step ("newton shock ="), which the library reads; nwtucd holds its
// code ('c' or 'u') for generated code, set with it by set_euler_shocks.
inline newton_shocks euler_shocks = newton_shocks::corrected;
inline char nwtucd = 'c';
inline void set_euler_shocks(newton_shocks n) {
    euler_shocks = n;
    nwtucd = newton_code(n);
}
inline void reset() { set_euler_shocks(newton_shocks::corrected); }
}  // namespace newtc

namespace newti {
inline std::int32_t nwtcad = 2, nwtext = 4;
inline void reset() {
    nwtcad = 2;
    nwtext = 4;
}
}  // namespace newti
