// Stand-in until the clock routines land: the end-of-run time lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// "at hh:mm:ss on dd-MMM-yyyy".
void vttdc(std::string& tmdate, std::string& errmes);
// Writes the four lines and the time elapsed since the stamp (the stand-in writes line1 only).
void vtrelaps(std::string_view line1, std::string_view line2, std::string_view line3, std::string_view line4,
              std::int32_t startyearno, std::int32_t startdayno, std::int32_t startsecondsno, std::string& errmes);
