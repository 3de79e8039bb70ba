// Old-layout (RE, RL) members of the codec family: arguments as their version-3 siblings.
#pragma once

#include <cstdint>

#include "headerarray/ha_view.hpp"
#include "headerarray/indexer.hpp"

namespace har_data_write_r_r {
void write_header_r_r_v1(std::int32_t unitnr, ha_view<const float> array, indexing_types::indexer& index,
                         std::int64_t nnon_zero, bool issparse);
void read_header_r_r_v1(std::int32_t unitnr, ha_view<float> array, indexing_types::indexer& index, bool issparse);
}  // namespace har_data_write_r_r

namespace har_data_write_i_r {
void write_header_i_r_v1(std::int32_t unitnr, ha_view<const std::int32_t> array, indexing_types::indexer& index,
                         std::int64_t nnon_zero, bool issparse);
}  // namespace har_data_write_i_r

namespace har_data_write_d_r {
void write_header_d_r_v1(std::int32_t unitnr, ha_view<const double> array, indexing_types::indexer& index,
                         std::int64_t nnon_zero, bool issparse);
}  // namespace har_data_write_d_r

namespace har_data_write_r_d {
void read_header_r_d_v1(std::int32_t unitnr, ha_view<double> array, indexing_types::indexer& index, bool issparse);
}  // namespace har_data_write_r_d

namespace har_data_write_r_i {
// Values are rounded, halves away from zero, in the full and the sparse form alike.
void read_header_r_i_v1(std::int32_t unitnr, ha_view<std::int32_t> array, indexing_types::indexer& index,
                        bool issparse);
}  // namespace har_data_write_r_i
