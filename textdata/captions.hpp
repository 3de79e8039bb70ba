// Matrix captions of written arrays, the input order of an array typed at the terminal, and one
// string value written as a line with its element label.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"
#include "textdata/text_tables.hpp"

namespace textdata {
// Set and element numbers of an array's dimensions, positions 0..15 (0 unused by the texts).
using dim_sets = std::array<std::int32_t, 16>;
using dim_elements = std::array<std::int64_t, 16>;
}  // namespace textdata

// The caption above one matrix (when dowrite) and, with usesei, the array expression csexp (its
// size on entry is its width) with its length lcsexp. Leaves meln of the two shown dimensions
// changed.
void txsmhd(bool dowrite, std::int32_t actun, std::int32_t csdim, bool usesei, std::string_view csname,
            std::string_view sep, const textdata::dim_sets& stn, textdata::dim_elements& meln,
            const vt::array1<std::int32_t>& rqmap, const vt::array1<std::int32_t>& rqsz, const textdata::txsets& sets,
            std::string& csexp, std::int32_t& lcsexp, std::string& errmes);
// Asks whether an array of rqdim dimensions will be typed by rows or by columns.
void txortr(std::int32_t rqdim, std::string& dftopt, std::string& errmes);
// String number thisstringnumber (1-based, at a stride of lenstringstoreadorwrite characters)
// as one line, then "! " and its element label.
void wronestring(std::int32_t actun, std::int64_t thisstringnumber, std::span<const char> stringchararray,
                 std::int32_t charstpos, std::int32_t lenstringsinmemory, std::int32_t lenstringstoreadorwrite,
                 std::int32_t csdim, const vt::array1<std::int64_t>& thisargposarray,
                 const vt::array1<std::int32_t>& setnoarray, const textdata::txsets& sets, std::string& errmes);
