// Whether Markowitz pivots are selected in MA48.
#pragma once

#include <cstdint>

namespace kxmkow {

inline bool markowitzpivots = false;

inline void reset() {
    markowitzpivots = false;
}

}  // namespace kxmkow
