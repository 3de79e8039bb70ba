// WRITE as a table: several coefficients or variables side by side in a text file, one column per
// item and one row per combination of the first item's argument elements, separated by commas.
#pragma once

#include <cstdint>
#include <string>

// Writes the table of WRITE number thiswriteno (statement igno) on the open text unit wrun. Every
// check is made before the first line is written.
void kxwrtbl(std::int32_t igno, std::int32_t thiswriteno, std::int32_t wrun, std::string& errmes);
