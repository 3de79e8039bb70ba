// The values of one array read from a text data file (after its how-much-data line) or typed
// at the terminal, in row, column or spreadsheet order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"
#include "textdata/text_tables.hpp"

namespace textdata {
// Longest string that may be read.
inline constexpr std::int32_t maxstringlength = 4096;
}  // namespace textdata

// rdsz (15 sizes, those beyond rddim 1) in storage order into the one array in use (strings:
// arrays.lenstringstoreadorwrite characters of each). doneok false when a file ran out or held
// bad data in recovery mode.
void rdricvtx(std::int32_t actun, std::string_view dftopt, const vt::array1<std::int32_t>& rdsz, std::int32_t rddim,
              textdata::txarrays& arrays, bool& doneok, std::string& errmes);
