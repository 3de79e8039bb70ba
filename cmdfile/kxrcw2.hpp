// Range tests of the run: of initial values and of updated values.
#pragma once

#include <cstdint>

namespace kxrcw2 {

inline char inrtst = 'y';  // initial values: y test, n do not, w warnings only
inline char udrtst = 'b';  // updated values: u updated, e extrapolated, b both, n neither, w warnings

inline void reset() {
    inrtst = 'y';
    udrtst = 'b';
}

}  // namespace kxrcw2
