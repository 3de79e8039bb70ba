// Stand-in until the header parser lands: the header index of a file just opened.
#pragma once

#include <cstdint>

namespace read_header_methods {
// Builds the header index of the header-array file just opened as a stream on the unit, from
// the current position to the end; leaves the file at its end.
void create_har_file_index(std::int32_t unitnr);
}  // namespace read_header_methods
