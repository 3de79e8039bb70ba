// Stand-in until prompted input lands: one-character choices read from the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// choice receives one of the characters of chlist (letter case swapped when that matches).
void ansck(char& choice, std::string_view chlist, std::string& errmes);

// chstr receives the next input line, cut to width characters.
void vtincs(std::string& chstr, std::string& errmes, std::size_t width = 512);
