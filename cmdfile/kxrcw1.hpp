// Automatic accuracy switch of the run (the first member of the accuracy settings).
#pragma once

#include <cstdint>

namespace kxrcw1 {

inline bool autacc = false;  // automatic accuracy on

inline void reset() {
    autacc = false;
}

}  // namespace kxrcw1
