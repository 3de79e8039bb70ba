// Stand-in until the file-name inquiries land.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Names the file on filun after the message mes, on the terminal (outun 0) or on unit outun.
void vtiefn(std::int32_t outun, std::int32_t filun, std::string_view mes, std::string& errmes);
