// The basic-options menu, the help paragraphs of the options, and the entry of debug numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// part "top": title and the six options with marks for those in effect; "bot": how to select.
void vtdbop(std::string_view prname, std::string_view part, bool tbat, bool tbpr, char tsti, bool tsif, bool tlog,
            std::string& errmes);

// Help dialogue for the option named in lineop (lop characters), or asked for.
void vthop(std::string& lineop, std::int32_t lop, std::string& option, std::string& errmes);
void vtibop(std::string& lineop, std::int32_t lop, std::string& option, bool& isbop, bool& all, std::string& errmes);
void vtbhop(std::string_view option, bool all, std::string& errmes);

// Heading lines m(1..3), each lmes characters wide, for option code `option` and title messge.
void vtbhm(std::string_view option, std::string_view messge, std::int32_t lmes, vt::array1<std::string>& m,
           std::string& errmes);

// Pause between help paragraphs; done is true when the user wants no more.
void vtbbm(bool& done, std::string& errmes);

// Asks for debug numbers and sets debug(n) = 1 for each valid one (debug has mmdeb entries).
void vtdbsl(std::int32_t mmdeb, vt::array1<std::int32_t>& debug, std::string& errmes);
