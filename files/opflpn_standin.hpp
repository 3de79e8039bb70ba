// Stand-in until the open routines land.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Opens fname on unit with status ("old", "new", ...) and file type ("formatted", ...).
void opflpn(std::int32_t unit, std::string_view fname, std::string_view status, std::string_view ftype,
            bool& openok, std::string& errmes);
