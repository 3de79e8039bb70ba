// The element store: the element names of all sets end to end.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/vt_array1.hpp"

namespace qrinc3 {

inline vt::array1<std::string> stel;      // names of up to 12 characters, 1-based
inline vt::array1<std::string> longstel;  // the same entries with up to 40 characters
inline std::int32_t mmel = 0;             // number of entries

inline void reset() {
    stel.clear();
    longstel.clear();
    mmel = 0;
}

}  // namespace qrinc3
