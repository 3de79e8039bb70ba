// The pool of file units 51..1074: handing out, giving back, descriptions, record widths,
// temporary-copy marks and header-array flags.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::int32_t iustart = 50;     // unit of slot i is iustart + i
inline constexpr std::int32_t unitwide = 132;   // record width given by "new"
inline constexpr std::int32_t unitnwide = 999;  // largest record width

// The pool. action: "begin", "new", "end", "desc", "width", "w<digits>", "tempcopy",
// "nottempc", "tempc?" (exact, trailing blanks ignored). undesc is read by "new" (first six
// characters) and receives the six-character description on "desc" and "y"/"n" on "tempc?".
void vtuni2(std::string_view action, std::int32_t& unit, std::string& undesc, std::string& errmes);
void vtuni2(std::string_view action, std::int32_t& unit, const char* undesc, std::string& errmes);

// The pool without a description (refuses "desc", "tempcopy", "nottempc", "tempc?").
void vtunit(std::string_view action, std::int32_t& unit, std::string& errmes);

// Unit report after a failure: description and the file connected to the unit.
void vttun(std::int32_t unit);

namespace vtbas1_procedures {
// Header-array flag of the handed-out slot carrying `unitnumber`.
void setvtishafile(std::int32_t unitnumber, bool ishafile, std::string& errmes);
void getvtishafile(std::int32_t unitnumber, bool& ishafile, std::string& errmes);
}  // namespace vtbas1_procedures
