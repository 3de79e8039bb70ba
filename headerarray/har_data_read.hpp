// Reading dispatch: the codec for a pair (kind or old-layout type on file, kind in memory).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "headerarray/header_records.hpp"

namespace har_data_read {

// Reads the version-3 block at the unit's position into the destination of hinfo.
void read_data_v3(std::int32_t unitnr, header_info_types::header_info& hinfo);
// Reads old-layout data at the unit's position; max_rec_len may be raised.
void read_data_v1(std::int32_t unitnr, header_info_types::header_info& hinfo, std::int64_t& max_rec_len);
// Walks over one version-3 data block from the unit's position by its records-left counts,
// raising max_rec_len to its longest record.
void skip_data_block_v3(std::int32_t unitnr, std::int64_t& max_rec_len);
// Writes "Can not read ... into array of type ..." and stops ("incompatible").
[[noreturn]] void print_appropriate_error(std::string_view caller, char out_type, std::optional<char> in_type,
                                          std::optional<std::string_view> in_type_c2 = std::nullopt);
// The 16-character description of a kind letter.
void char_to_data_str(char c, std::string& out_text);

}  // namespace har_data_read
