// Stand-in until closing of files lands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Closes the unit keeping ("keep") or deleting ("delete") the file; drops its registry entry.
void clfile(std::int32_t unit, std::string_view status, std::string& errmes);
void clseq(std::int32_t unit, std::string_view status, std::string& errmes);
// The run time's message for a status (the stand-in writes nothing).
void vttios(std::int32_t iostat);
