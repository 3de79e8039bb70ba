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
// The length in bytes of a header's records, from its name record to the next name record or
// the end of its file, and the longest of its records, as a walk that checked them found them.
struct walked_extent {
    std::int64_t length = 0;
    std::int64_t max_rec_len = 0;
};
// Parses the header at the unit's position into hindex (a fresh record) and leaves the unit at
// the next header; at_end when the end of the file was reached instead. A header whose bytes were
// walked before (a copy of a header already parsed, or a file unchanged since it was closed)
// takes the end of its records and their longest length from `known` instead of walking them
// again.
void parse_next_header(std::int32_t unitnr, header_index_types::header_index* hindex, bool& at_end,
                       std::optional<walked_extent> known = std::nullopt);
// Copies the header's records unchanged to the end of outunit's file and indexes the copy.
void transfer_header(std::string_view header, std::int32_t inunit, std::int32_t outunit);

}  // namespace read_header_methods

// The opener of header-array files calls this after opening the file for stream access.
using read_header_methods::create_har_file_index;
