// Start sizes of the nonzero storage from the command file (-1: none given).
#pragma once

#include <cstdint>

namespace kxstmnz {

inline std::int32_t stmnz = -1;
inline std::int32_t stmnz1 = -1;
inline std::int32_t stmnz2 = -1;

inline void reset() {
    stmnz = stmnz1 = stmnz2 = -1;
}

}  // namespace kxstmnz
