// Metadata headers that describe a file itself: XXWT, how the file is written ("ha" or "4b").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// action "wr": writes XXWT with the value thisfilewritetype; "rd": thisfilewritetype becomes
// the file's write type ("ha" or "4b") and the file is left rewound.
void vtflwt(std::string_view action, std::int32_t thisunit, std::string& thisfilewritetype, std::string& errmes);

namespace file_metadata {
inline constexpr std::string_view xxwt_long_name = "How this file is written - ha or 4b";
}
