// What a reader learns about a header before it reads: sizes, kind, layout and long name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vt_header_interface {

// Facts of one sub-header ("DATA" unless named) of an indexed header; every result optional.
void get_header_info(std::int32_t unitnr, std::string_view header, std::optional<std::string_view> subheader = {},
                     std::string* lname = nullptr, std::vector<std::int32_t>* dims = nullptr,
                     std::int32_t* c_len = nullptr, char* data_type = nullptr, std::string* dtype = nullptr,
                     std::int32_t* version = nullptr);

}  // namespace vt_header_interface
