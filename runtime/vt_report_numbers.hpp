// Numbers for reports: a rounded-down size in words ("12 thousand") and a number written with a
// chosen notation, left-aligned.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// outputstring is a field (its size on entry is the width).
void vtrpsize(float inputreal, std::string& outputstring, std::string& errmes);
// formattype "F", "E", "D", "G", "EN" or "ES"; charstring is a field of at least nfieldwidth.
void kxr2dnc(float inreal, std::string_view formattype, std::int32_t nfieldwidth, std::int32_t ndecimal,
             std::int32_t nexponent, std::string& charstring, std::int32_t& lencharstring, std::string& errmes);
