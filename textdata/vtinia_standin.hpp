// Stand-in until the reader of typed number lists lands: integers typed at the terminal or
// taken from the Stored-input file.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/vt_array1.hpp"

// Reads `number` integers into arr(st), arr(st + jump), ... (arr has dim entries, 1-based).
void vtinia(std::int32_t dim, vt::array1<std::int32_t>& arr, std::int32_t st, std::int32_t number,
            std::int32_t jump, std::string& errmes);
