// Help of the options screen (kxhop) and of the display options screen (kxhxo1): a heading, a few
// paragraphs and the manual references of each code, one code or all of them with pauses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// lineop: the screen's line after its "?" (69 characters), replaced when a code has to be asked;
// lop: the length of a code (3); option receives the code (blank when all were asked for).
// NSC and NSE end the run (class 15500) after their explanation.
void kxhop(std::string_view caller, std::string& lineop, std::int32_t lop, std::string& option, std::string& errmes);
void kxhxo1(std::string& lineop, std::int32_t lop, std::string& option, std::string& errmes);
