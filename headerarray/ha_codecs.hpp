// The named members of the numeric data-block codec family (version-3 blocks). Each module
// har_data_write_x_y writes memory kind x as file kind y, reads file kind x into memory kind y
// and copies memory kind x into memory kind y; all are the one template of ha_codec.hpp.
//
// Writers: unit positioned where the block begins; the view and its indexer; nnon_zero, the
// count of stored values (sparse only); issparse. Readers: unit at the block's first record;
// the destination view and its indexer; issparse. Both leave the indexer restarted (a reader
// not when the view has no elements). Copiers take the fifteen copy arguments. Counters set
// nnon_zero to the number of stored values, or, once enough are found, to that or a little more.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "headerarray/ha_view.hpp"
#include "headerarray/indexer.hpp"

// The first ten of the fifteen copy arguments (the source side and the subset maps).
#define HA_COPY_PARAMS                                                                             \
    std::int32_t acdim, std::string_view copystyle, std::span<const std::int32_t> nssmap,          \
        std::span<const std::int32_t> ssdecn, std::span<const std::int64_t> ssmp,                  \
        std::span<const std::int64_t> ssmpst, std::span<const std::int64_t> ssios,                 \
        std::span<const std::int64_t> numtousearray, std::span<const std::int64_t> dimarray,       \
        std::span<const std::int64_t> stposarray

namespace har_data_write_r_r {
void write_header_r_r(std::int32_t unitnr, ha_view<const float> array, indexing_types::indexer& index,
                      std::int64_t nnon_zero, bool issparse);
void read_header_r_r(std::int32_t unitnr, ha_view<float> array, indexing_types::indexer& index, bool issparse);
void copy_header_r_r(HA_COPY_PARAMS, ha_view<const float> array, std::span<const std::int64_t> dimoutarray,
                     std::int64_t sizeoutarray, std::int64_t stposoutarray, ha_view<float> outarray);
void compute_sparsity_r(ha_view<const float> array, indexing_types::indexer& index, std::int64_t& nnon_zero,
                        std::int64_t enough = std::numeric_limits<std::int64_t>::max());
}  // namespace har_data_write_r_r

namespace har_data_write_r_d {
void write_header_r_d(std::int32_t unitnr, ha_view<const float> array, indexing_types::indexer& index,
                      std::int64_t nnon_zero, bool issparse);
void read_header_r_d(std::int32_t unitnr, ha_view<double> array, indexing_types::indexer& index, bool issparse);
void copy_header_r_d(HA_COPY_PARAMS, ha_view<const float> array, std::span<const std::int64_t> dimoutarray,
                     std::int64_t sizeoutarray, std::int64_t stposoutarray, ha_view<double> outarray);
}  // namespace har_data_write_r_d

namespace har_data_write_r_i {
void write_header_r_i(std::int32_t unitnr, ha_view<const float> array, indexing_types::indexer& index,
                      std::int64_t nnon_zero, bool issparse);
void read_header_r_i(std::int32_t unitnr, ha_view<std::int32_t> array, indexing_types::indexer& index,
                     bool issparse);
void copy_header_r_i(HA_COPY_PARAMS, ha_view<const float> array, std::span<const std::int64_t> dimoutarray,
                     std::int64_t sizeoutarray, std::int64_t stposoutarray, ha_view<std::int32_t> outarray);
}  // namespace har_data_write_r_i

namespace har_data_write_d_d {
void write_header_d_d(std::int32_t unitnr, ha_view<const double> array, indexing_types::indexer& index,
                      std::int64_t nnon_zero, bool issparse);
void read_header_d_d(std::int32_t unitnr, ha_view<double> array, indexing_types::indexer& index, bool issparse);
void copy_header_d_d(HA_COPY_PARAMS, ha_view<const double> array, std::span<const std::int64_t> dimoutarray,
                     std::int64_t sizeoutarray, std::int64_t stposoutarray, ha_view<double> outarray);
void compute_sparsity_d(ha_view<const double> array, indexing_types::indexer& index, std::int64_t& nnon_zero,
                        std::int64_t enough = std::numeric_limits<std::int64_t>::max());
}  // namespace har_data_write_d_d

namespace har_data_write_d_r {
void write_header_d_r(std::int32_t unitnr, ha_view<const double> array, indexing_types::indexer& index,
                      std::int64_t nnon_zero, bool issparse);
void read_header_d_r(std::int32_t unitnr, ha_view<float> array, indexing_types::indexer& index, bool issparse);
void copy_header_d_r(HA_COPY_PARAMS, ha_view<const double> array, std::span<const std::int64_t> dimoutarray,
                     std::int64_t sizeoutarray, std::int64_t stposoutarray, ha_view<float> outarray);
}  // namespace har_data_write_d_r

namespace har_data_write_d_i {
void write_header_d_i(std::int32_t unitnr, ha_view<const double> array, indexing_types::indexer& index,
                      std::int64_t nnon_zero, bool issparse);
void read_header_d_i(std::int32_t unitnr, ha_view<std::int32_t> array, indexing_types::indexer& index,
                     bool issparse);
void copy_header_d_i(HA_COPY_PARAMS, ha_view<const double> array, std::span<const std::int64_t> dimoutarray,
                     std::int64_t sizeoutarray, std::int64_t stposoutarray, ha_view<std::int32_t> outarray);
}  // namespace har_data_write_d_i

namespace har_data_write_i_i {
void write_header_i_i(std::int32_t unitnr, ha_view<const std::int32_t> array, indexing_types::indexer& index,
                      std::int64_t nnon_zero, bool issparse);
void read_header_i_i(std::int32_t unitnr, ha_view<std::int32_t> array, indexing_types::indexer& index,
                     bool issparse);
void copy_header_i_i(HA_COPY_PARAMS, ha_view<const std::int32_t> array, std::span<const std::int64_t> dimoutarray,
                     std::int64_t sizeoutarray, std::int64_t stposoutarray, ha_view<std::int32_t> outarray);
void compute_sparsity_i(ha_view<const std::int32_t> array, indexing_types::indexer& index, std::int64_t& nnon_zero,
                        std::int64_t enough = std::numeric_limits<std::int64_t>::max());
}  // namespace har_data_write_i_i

namespace har_data_write_i_r {
void write_header_i_r(std::int32_t unitnr, ha_view<const std::int32_t> array, indexing_types::indexer& index,
                      std::int64_t nnon_zero, bool issparse);
void read_header_i_r(std::int32_t unitnr, ha_view<float> array, indexing_types::indexer& index, bool issparse);
void copy_header_i_r(HA_COPY_PARAMS, ha_view<const std::int32_t> array, std::span<const std::int64_t> dimoutarray,
                     std::int64_t sizeoutarray, std::int64_t stposoutarray, ha_view<float> outarray);
}  // namespace har_data_write_i_r

namespace har_data_write_i_d {
void write_header_i_d(std::int32_t unitnr, ha_view<const std::int32_t> array, indexing_types::indexer& index,
                      std::int64_t nnon_zero, bool issparse);
void read_header_i_d(std::int32_t unitnr, ha_view<double> array, indexing_types::indexer& index, bool issparse);
void copy_header_i_d(HA_COPY_PARAMS, ha_view<const std::int32_t> array, std::span<const std::int64_t> dimoutarray,
                     std::int64_t sizeoutarray, std::int64_t stposoutarray, ha_view<double> outarray);
}  // namespace har_data_write_i_d

namespace har_data_write_l_l {
void write_header_l_l(std::int32_t unitnr, ha_view<const bool> array, indexing_types::indexer& index,
                      std::int64_t nnon_zero, bool issparse);
void read_header_l_l(std::int32_t unitnr, ha_view<bool> array, indexing_types::indexer& index, bool issparse);
void copy_header_l_l(HA_COPY_PARAMS, ha_view<const bool> array, std::span<const std::int64_t> dimoutarray,
                     std::int64_t sizeoutarray, std::int64_t stposoutarray, ha_view<bool> outarray);
void compute_sparsity_l(ha_view<const bool> array, indexing_types::indexer& index, std::int64_t& nnon_zero,
                        std::int64_t enough = std::numeric_limits<std::int64_t>::max());
}  // namespace har_data_write_l_l

namespace har_data_write_q_q {
void write_header_q_q(std::int32_t unitnr, ha_view<const std::int64_t> array, indexing_types::indexer& index,
                      std::int64_t nnon_zero, bool issparse);
void read_header_q_q(std::int32_t unitnr, ha_view<std::int64_t> array, indexing_types::indexer& index,
                     bool issparse);
void copy_header_q_q(HA_COPY_PARAMS, ha_view<const std::int64_t> array, std::span<const std::int64_t> dimoutarray,
                     std::int64_t sizeoutarray, std::int64_t stposoutarray, ha_view<std::int64_t> outarray);
void compute_sparsity_q(ha_view<const std::int64_t> array, indexing_types::indexer& index, std::int64_t& nnon_zero,
                        std::int64_t enough = std::numeric_limits<std::int64_t>::max());
}  // namespace har_data_write_q_q

// The share of values a sparse block leaves out, 1 - nnon_zero / nelements in single
// precision (0 when there are no elements), and whether data of that share is written sparse:
// writesparseha on and the share strictly above sparsehamaxfraction.
float ha_sparsity(std::int64_t nnon_zero, std::int64_t nelements);
bool ha_choose_sparse(float sparsity);
// The least number of stored values among nelements that makes the block full (the count can
// stop there); more than nelements when every count is written sparse.
std::int64_t ha_full_from(std::int64_t nelements);
