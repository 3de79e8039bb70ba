// Stand-in until the header-array index lands.
#pragma once

#include <cstdint>

namespace har_files {
// Forgets the header index of the unit (no index store yet: nothing to do).
void remove_har_file_index(std::int32_t unitnr);
}  // namespace har_files
