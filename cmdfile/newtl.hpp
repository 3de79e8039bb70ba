// Newton's method switches of the run.
#pragma once

#include <cstdint>

namespace newtl {

inline bool nwtask = false;  // ask at the terminal on every step
inline bool nwtopt = false;  // NWT chosen on the options screen
inline bool nwtyes = false;  // "NWT = yes ;" given
inline bool nwmeth = false;  // "method = newton" chosen

inline void reset() {
    nwtask = nwtopt = nwtyes = nwmeth = false;
}

}  // namespace newtl
