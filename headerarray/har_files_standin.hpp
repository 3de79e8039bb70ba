// Stand-in until the header-array index lands: a per-unit list of the headers of a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace read_header_methods {
// Builds the header index of the header-array file just opened as a stream on the unit, from
// the current position to the end; leaves the file at its end.
void create_har_file_index(std::int32_t unitnr);
}  // namespace read_header_methods

namespace har_files {
// Forgets the header index of the unit.
void remove_har_file_index(std::int32_t unitnr);
// Whether the unit's index holds the header (trailing blanks and letter case do not count).
bool file_has_header(std::int32_t unitnr, std::string_view header,
                     std::optional<std::string_view> subheader = std::nullopt);
// Adds a header written at byte position pos (its name record) to the unit's index.
void add_to_index(std::int32_t unitnr, std::string_view header, std::int64_t pos);
// Byte position of the header's name record, -1 when it is not in the index.
std::int64_t header_position(std::int32_t unitnr, std::string_view header);
}  // namespace har_files
