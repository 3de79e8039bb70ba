// Writes one registered header at the end of its header-array file, in its layout.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "headerarray/header_records.hpp"

namespace har_data_write {

// forced_hversion (1 or 3) overrides the version chosen at registration.
void write_header_to_file(std::int32_t unitnr, std::string_view header,
                          std::optional<std::int32_t> forced_hversion = std::nullopt);
// Stops the run (class 15500) for a header whose sizes the file's fields cannot hold.
[[noreturn]] void refuse_header(std::string_view header, std::string_view what);
// Refuses an indexer with a dimension above the 4-byte integers, before anything is walked or written.
void check_dimensions(std::string_view header, const indexing_types::indexer* ix);
// Where hdata's block starts and the shape in which it is written.
void set_hinfo_data_onfile(std::int32_t unitnr, header_info_types::header_info& hdata);

}  // namespace har_data_write
