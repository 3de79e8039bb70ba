// Stand-in until the unit pool lands: hand out and take back units 51..1074.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void vtuni2(std::string_view action, std::int32_t& unit, std::string& undesc, std::string& errmes);
void vtunit(std::string_view action, std::int32_t& unit, std::string& errmes);
// Unit report after a failure explanation (the stand-in names the file only).
void vttun(std::int32_t unit);
