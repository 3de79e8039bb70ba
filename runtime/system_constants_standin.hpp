// Stand-in for the platform facts looked up by key until their real home lands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Integer fact of the key (character codes, record lengths, ...).
void vtbnf1(std::string_view key, std::int32_t& value, std::string& errmes);
// Character fact of the key into the field chst (its size is the width); length is the full length.
void vtbnfc(std::string_view key, std::string& chst, std::int32_t& length, std::string& errmes);
