// Prompted input: one answer of a given shape (a line, a choice, an integer, an integer within
// bounds), asked again in recovery mode and fatal otherwise; and the "!" comments of input lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// chstr receives the next answer, cut to width characters.
void vtincs(std::string& chstr, std::string& errmes, std::size_t width = 512);

// choice receives one of the characters of chlist (an answer in the other letter case counts).
void ansck(char& choice, std::string_view chlist, std::string& errmes);

// One integer.
void vtinnt(std::int32_t& value, std::string& errmes);
// One integer not less than minval.
void vtinim(std::int32_t& value, std::int32_t minval, std::string& errmes);
// One integer from low to high.
void vtbet(std::int32_t low, std::int32_t high, std::int32_t& value, std::string& errmes);

// Removes the "!" comment of the field `line` in place ("!!" stands for one "!"); newlen
// receives the length of what is left.
void vtisex(std::string& line, std::int32_t& newlen, std::string& errmes);
