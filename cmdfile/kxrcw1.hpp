// Automatic accuracy switch of the run (the first member of the accuracy settings).
#pragma once

#include <cstdint>

namespace kxrcw1 {

inline bool autacc = false;  // automatic accuracy on
// Range-check warnings of the run: values out of their declared range (initial, updated).
inline std::int32_t numinitrangewarnings = 0;
inline std::int32_t numupdrangewarnings = 0;

inline void reset() {
    autacc = false;
    numinitrangewarnings = 0;
    numupdrangewarnings = 0;
}

}  // namespace kxrcw1
