// Reading a header's data, parsing a header-array file into its index, and copying a header
// between files.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "headerarray/header_records.hpp"

namespace read_header_methods {

// Fills the destination registered for the sub-header ("DATA" when none is named).
void read_header_data(std::int32_t unitnr, std::string_view header,
                      std::optional<std::string_view> subheader = std::nullopt);
// Parses every header of the file open on the unit into a new index of the unit.
void create_har_file_index(std::int32_t unitnr);
// Parses the header at the unit's position into hindex (a fresh record) and leaves the unit at
// the next header; at_end when the end of the file was reached instead. A header whose bytes are
// a copy of one already parsed (`same_bytes`, at another position) takes the end of its records
// and their longest length from it instead of walking them again.
void parse_next_header(std::int32_t unitnr, header_index_types::header_index* hindex, bool& at_end,
                       const header_index_types::header_index* same_bytes = nullptr);
// Copies the header's records unchanged to the end of outunit's file and indexes the copy.
void transfer_header(std::string_view header, std::int32_t inunit, std::int32_t outunit);

}  // namespace read_header_methods

// The opener of header-array files calls this after opening the file for stream access.
using read_header_methods::create_har_file_index;
