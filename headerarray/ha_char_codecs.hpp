// Character data blocks of version-3 headers: fixed-length strings (har_data_write_c_c) and
// variable-length strings (har_data_write_s_c). Each stored string is its length (4 bytes)
// followed by its characters; fixed-length strings lose their trailing blanks on file.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "headerarray/ha_codecs.hpp"
#include "headerarray/ha_view.hpp"
#include "headerarray/indexer.hpp"
#include "runtime/m_str.hpp"

// Fixed-length strings: a view of single characters whose indexer has the character position
// as its first dimension and the array's dimensions after it.
namespace har_data_write_c_c {
void write_header_c_c(std::int32_t unitnr, ha_view<const char> array, indexing_types::indexer& index,
                      std::int64_t nnon_zero, bool issparse);
// max_len: the string length of the block on file.
void read_header_c_c(std::int32_t unitnr, ha_view<char> array, indexing_types::indexer& index, bool issparse,
                     std::int32_t max_len);
void copy_header_c_c(HA_COPY_PARAMS, ha_view<const char> array, std::span<const std::int64_t> dimoutarray,
                     std::int64_t sizeoutarray, std::int64_t stposoutarray, ha_view<char> outarray);
// Strings holding a character other than the blank.
void compute_sparsity_c(ha_view<const char> array, indexing_types::indexer& index, std::int64_t& nnon_zero);
}  // namespace har_data_write_c_c

// Variable-length strings: a view of str values, one string per element.
namespace har_data_write_s_c {
// max_len: the greatest length among the strings (the block's string length).
void write_header_s_c(std::int32_t unitnr, ha_view<const str> array, indexing_types::indexer& index,
                      std::int64_t nnon_zero, bool issparse, std::int32_t max_len);
void read_header_c_s(std::int32_t unitnr, ha_view<str> array, indexing_types::indexer& index, bool issparse,
                     std::int32_t max_len);
void copy_header_s_s(HA_COPY_PARAMS, ha_view<const str> array, std::span<const std::int64_t> dimoutarray,
                     std::int64_t sizeoutarray, std::int64_t stposoutarray, ha_view<str> outarray);
// Strings of length above 0, and the greatest length (0 when none).
void compute_sparsity_s(ha_view<const str> array, indexing_types::indexer& index, std::int64_t& nnon_zero,
                        std::int32_t& max_len);
}  // namespace har_data_write_s_c
