// Metadata headers that describe a file itself: XXWT (how it is written, "ha" or "4b"), XXNB,
// XXHS (history) and XXPR (version integers); and the copy of one header between files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// action "wr": writes XXWT with the value thisfilewritetype; "rd": thisfilewritetype becomes
// the file's write type ("ha" or "4b") and the file is left rewound.
void vtflwt(std::string_view action, std::int32_t thisunit, std::string& thisfilewritetype, std::string& errmes);

// action "wr": writes XXNB; "rd": numberofblanks becomes its value, or 4 without XXNB.
void vtflnb(std::string_view action, std::int32_t thisunit, std::int32_t& numberofblanks, std::string& errmes);
// Writes XXHS from hist(1..nhist), strings of histlen (which must be 60) characters.
void wrhist(std::int32_t unit, std::int32_t mmhist, const vt::array1<std::string>& hist, std::int32_t histlen,
            std::int32_t nhist, std::string& errmes);
// Writes XXPR: the program version integer and the package release integer.
void vtwpri(std::int32_t thisunit, std::string& errmes);
// Copies the header unchanged from the header-array file on inun to the one on outun.
void vttrhd(std::string_view header, std::int32_t inun, std::int32_t outun, std::string& errmes);

namespace file_metadata {
inline constexpr std::string_view xxwt_long_name = "How this file is written - ha or 4b";
inline constexpr std::string_view xxnb_long_name = "How many blanks before each non-header record on this file";
inline constexpr std::string_view xxhs_long_name = "HISTORY OF THIS HEADER ARRAY FILE";
inline constexpr std::string_view xxpr_long_name = "Program and Vortane Release version integers";
inline constexpr std::int32_t history_width = 60;
}
