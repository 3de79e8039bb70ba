// Copy of a text file (such as the Command file) into one character header of a result file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::string_view vtdt4b_long_name = "Lines of the Command file";

// Reads every line of the formatted file open on inun and writes them as header `header` on
// outun: one string per line, all as wide as the longest line (never cut). action "ttoha" for a
// header-array file; "tto4b" for a tagged sequential file (the name record, a description record
// and the strings as counted records). nlines receives the number of lines, copied whether any
// line was copied.
void vtdt4b(std::string_view action, std::int32_t inun, std::int32_t outun, std::string_view header,
            std::int32_t& nlines, bool& copied, std::string& errmes);
