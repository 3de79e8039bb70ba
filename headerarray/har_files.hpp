// The header index of every open header-array file: per unit, header names to header records.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "headerarray/header_records.hpp"
#include "headerarray/ha_ordered_dicts.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_array1.hpp"

namespace har_files {

using header_index_types::header_index;
using header_info_types::header_info;

// Unit number (decimal text) to the file's dictionary of headers; null while no unit is indexed.
inline m_dict_str_dict_str_header_index::dict_str_dict_str_header_index* index = nullptr;

// A new, empty index for the unit (an earlier one is dropped).
void ensure_har_file_index(std::int32_t unitnr);
// Enters hindex under its header_name; an entry of that name is replaced in its place.
void add_header_to_har_file(std::int32_t unitnr, header_index* hindex);
// hindex gets a counted reference to the header; absent: created when should_generate, else
// the run stops ("Header ... not on file").
void get_header_index(std::int32_t unitnr, std::string_view header, header_index*& hindex,
                      bool should_generate);
// Whether the unit's index holds the header (and the sub-header, when given).
bool file_has_header(std::int32_t unitnr, std::string_view header,
                     std::optional<std::string_view> subheader = std::nullopt);
// The header names of the unit in their order.
void get_headers_on_file(std::int32_t unitnr, vt::array1<str>& headers);
// hinfo gets a counted reference to the sub-header ("DATA" when none is named).
void get_subheader_info(std::int32_t unitnr, std::string_view header, header_info*& hinfo,
                        std::optional<std::string_view> subheader = std::nullopt);
// Forgets the unit's headers; the last unit frees the whole index.
void remove_har_file_index(std::int32_t unitnr);

// Where a header's records lie on its file: from its name record at pos to end_pos (the next
// name record or one past the end of the file); last_len is the trailing length of its last record.
struct header_extent {
    std::int64_t pos = 0;
    std::int64_t end_pos = 0;
    std::int64_t max_rec_len = 0;
    std::int32_t last_len = 0;
};
// The headers of the unit's index that know where their records end, in file order (last_len
// is not filled); walked_only: only those whose extent a checking walk found.
std::vector<header_extent> header_extents(std::int32_t unitnr, bool walked_only);
// Keeps the walked extents of a file being closed unchanged since its stamp was taken, so that
// opening the same file again needs no second walk over its records.
void remember_closed_file(const vtio::FileStamp& stamp, std::vector<header_extent> extents);
// The extents kept for the file open on the unit when its stamp is still the one taken at its
// close (they are handed over once); else none.
std::vector<header_extent> take_closed_file(std::int32_t unitnr);

}  // namespace har_files
