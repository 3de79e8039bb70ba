// Whether the original version of the MA48 routines is used.
#pragma once

#include <cstdint>

namespace kx48or {

inline bool use48orig = false;

inline void reset() {
    use48orig = false;
}

}  // namespace kx48or
