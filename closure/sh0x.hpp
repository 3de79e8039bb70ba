// Whether a variable none of whose components is exogenous may be named in a shock statement
// (the run option that allows it); the choice of one variable reads it.
#pragma once

namespace sh0x {
inline bool sh0xok = false;
inline void reset() { sh0xok = false; }
}  // namespace sh0x
