// Stand-in for the model program's block of start values for new coefficients (kxincf), until
// the model program's own shared blocks exist: whether new coefficients are initialised, and
// the start value.
#pragma once

namespace kxincf {

inline bool incflg = false;
inline float incfrl = 0.0f;

inline void reset() {
    incflg = false;
    incfrl = 0.0f;
}

}  // namespace kxincf
