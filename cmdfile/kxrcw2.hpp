// Range tests of the run: of initial values and of updated values.
#pragma once

#include <cstdint>

#include "cmdfile/range_test_modes.hpp"

namespace kxrcw2 {

inline range_test_modes::initial_values inrtst = range_test_modes::initial_values::test;
inline range_test_modes::updated_values udrtst = range_test_modes::updated_values::both;

inline void reset() {
    inrtst = range_test_modes::initial_values::test;
    udrtst = range_test_modes::updated_values::both;
}

}  // namespace kxrcw2
