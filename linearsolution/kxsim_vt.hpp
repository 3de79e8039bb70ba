// Settings of the one-step solution driver.
#pragma once

namespace kxsim_vt {

inline bool usevtlu = true;  // the package's own LU routines (VTLU) are in use

inline void reset() { usevtlu = true; }

}  // namespace kxsim_vt
