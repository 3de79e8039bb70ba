// The least Newton residual that is reported.
#pragma once

#include <cstdint>

namespace newtr {

inline float nwtres = 0.0f;

inline void reset() {
    nwtres = 0.0f;
}

}  // namespace newtr
