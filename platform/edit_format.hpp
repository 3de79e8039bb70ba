// Formatted numbers as a classic formatted write gives them, and list-directed reads of one value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vtfmt {

// Writes an integer under an edit descriptor such as "I0", "I5", "I5.3".
// A value that does not fit its width gives asterisks.
std::string format_int(std::int64_t value, std::string_view descriptor);

// Writes a real under an edit descriptor such as "F10.3", "E15.7", "1PE15.7E2", "ES12.4",
// "EN12.4", "D15.7", "G15.7", "1PG15.7E2". The float overload formats the single-precision value.
std::string format_real(double value, std::string_view descriptor);
std::string format_real(float value, std::string_view descriptor);

// List-directed read of one value from a text: leading blanks skipped; a blank, comma or slash
// ends the value; a null value (empty field, or a slash) leaves `value` unchanged.
// Returns 0 on success, -1 when the text holds no value at all (end of record), positive on a
// bad value (then `value` is unchanged).
int read_list_int(std::string_view text, std::int32_t& value);
int read_list_int8(std::string_view text, std::int64_t& value);
int read_list_real(std::string_view text, float& value);
int read_list_double(std::string_view text, double& value);

}  // namespace vtfmt
