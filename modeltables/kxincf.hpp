// The model program's start values for new coefficients: whether a coefficient is initialised
// when its storage is allocated, and the value it then takes. The main program sets them at its
// start; the command file's "initialise" choice may change them.
#pragma once

namespace kxincf {

inline bool incflg = false;
inline float incfrl = 0.0f;

inline void reset() {
    incflg = false;
    incfrl = 0.0f;
}

}  // namespace kxincf
