// Stand-in until the open-file registry lands.
#pragma once

#include <cstdint>

namespace termination_types {
// Removes the registry entry of the unit, if any (no registry yet: nothing to do).
void delete_file_handle(std::int32_t unit_nr);
}  // namespace termination_types
