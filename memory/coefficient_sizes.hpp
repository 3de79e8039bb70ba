// Sizes of coefficients and variables once the run-time set sizes are known.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Number of values of coefficient ("cs") or variable ("vc") csvcno: the product of the sizes of
// its argument sets (1 without arguments), times the string length of a string coefficient.
void kxcvsizi8(std::string_view csvctp, std::int32_t csvcno, std::int64_t& size, std::string& errmes);
