// How Newton's method takes its steps, as the Command file sets it: whether the Newton
// correction is added to the shocks of each euler step (newtc) and how many Newton steps follow
// each euler step and the extrapolation (newti).
#pragma once

#include <cstdint>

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
