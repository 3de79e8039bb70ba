// Checks of copy and write requests, the contiguous leading dimensions of a request, and the
// cutting of an array of up to 7 dimensions into slabs for old-layout records.
//
// A request has one entry per dimension j = 1..acdim (arrays here are 0-based views of the
// 1-based lists): extent dimarray, first position stposarray, count numtousearray and subset
// mapping code nssmap (> 0 mapped, < 0 shifted, 0 plain).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "runtime/vt_array1.hpp"

namespace har_data_write_methods {

inline constexpr std::int32_t max_slab_dims = 7;
inline constexpr std::size_t slab_rows = 14;

// Bounds of one slab: row 2j-1 low and row 2j high along dimension j, counted from 1 within the
// used part; rows beyond 2*acdim hold 1. Row r is at [r-1].
using slab_bounds = std::array<std::int64_t, slab_rows>;

// Stops the run (routine "copy_Header_r_r", class 15300) when the used part of the input lies
// outside its array or the output vector cannot take it.
void test_copy_input(std::int32_t acdim, bool copywithgaps, std::span<const std::int32_t> nssmap,
                     std::span<const std::int64_t> stposarray, std::span<const std::int64_t> dimarray,
                     std::span<const std::int64_t> numtousearray, std::span<const std::int64_t> dimoutarray,
                     std::int64_t stposoutarray, std::int64_t sizeoutarray);

// The input checks of test_copy_input for a write.
void test_write_input(std::span<const std::int64_t> stposarray, std::span<const std::int64_t> numtousearray,
                      std::span<const std::int64_t> dimarray, std::span<const std::int32_t> nssmap,
                      std::int32_t acdim);

// Number of leading dimensions taken whole, plain and from position 1.
std::int32_t determine_mem_cont_dim(std::int32_t acdim, std::span<const std::int64_t> numtousearray,
                                    std::span<const std::int64_t> dimarray, std::span<const std::int32_t> nssmap,
                                    std::span<const std::int64_t> stposarray);

// Cuts the used part (counts numtousearray, 1 <= acdim <= 7, every count >= 1) into slabs of
// at most maxwrt values in column-major order. Returns nrec; nwrites(r) is the value count and
// st_end_pos(r) the bounds of slab r. A request outside these limits stops the run.
std::int32_t compute_appropriate_slice(std::int32_t acdim, std::span<const std::int64_t> numtousearray,
                                       std::int64_t maxwrt, vt::array1<slab_bounds>& st_end_pos,
                                       vt::array1<std::int64_t>& nwrites);

}  // namespace har_data_write_methods
