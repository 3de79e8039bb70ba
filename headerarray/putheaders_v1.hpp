// Data records of whole old-layout headers: 2R (real matrix), 2I (integer matrix) and 1C
// (vector of fixed-length strings). The unit stands where the data records begin.
#pragma once

#include <cstdint>

#include "headerarray/ha_view.hpp"
#include "headerarray/header_records.hpp"
#include "headerarray/indexer.hpp"
#include "runtime/m_str.hpp"

namespace putheaders_v1 {

inline constexpr std::int64_t matrix_record_values = 3996;   // values of one 2R or 2I record
inline constexpr std::int64_t string_record_chars = 29996;   // characters of one 1C record

// The matrix of hinfo's data (shape: the first two entries of onfile_dim); max_rec_len becomes
// the largest payload written.
void write_header_2r(std::int32_t unitnr, header_info_types::header_info& hinfo, std::int64_t& max_rec_len);
void write_header_2i(std::int32_t unitnr, header_info_types::header_info& hinfo, std::int64_t& max_rec_len);
// Strings from fixed-length characters (string length: the indexer's first dimension).
void write_header_1c(std::int32_t unitnr, header_info_types::header_info& hinfo);
// Strings from str values, each as len_out characters.
void write_header_1c_s(std::int32_t unitnr, header_info_types::header_info& hinfo, std::int32_t len_out);

void read_header_2r(std::int32_t unitnr, ha_view<float> array, indexing_types::indexer& index,
                    std::int64_t max_rec_len);
void read_header_2r_d(std::int32_t unitnr, ha_view<double> array, indexing_types::indexer& index,
                      std::int64_t max_rec_len);
void read_header_2i(std::int32_t unitnr, ha_view<std::int32_t> array, indexing_types::indexer& index,
                    std::int64_t max_rec_len);
// onfile_strings is the header's own count of strings, which the block must hold; max_rec_len
// is raised to each record's payload length.
void read_header_1c(std::int32_t unitnr, ha_view<char> cvec, indexing_types::indexer& index,
                    std::int64_t onfile_strings, std::int64_t& max_rec_len);
void read_header_1c_s(std::int32_t unitnr, ha_view<str> svec, indexing_types::indexer& index, std::int32_t ch_len,
                      std::int64_t onfile_strings, std::int64_t& max_rec_len);

}  // namespace putheaders_v1
