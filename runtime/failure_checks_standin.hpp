// Stand-in for the consistency checks until their real home lands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Stops the run when n1 is greater than n2; errval is a coded position such as "E 1 110".
void tstlei(std::int32_t n1, std::int32_t n2, std::string_view errval, std::string& errmes);
// Decodes a coded position into the text of the fatal stop.
void dcdev(std::string_view errval, std::string& errmes);
// Stops the run when the fixed size parameter parval is below the needed value testva.
void incpar(std::int32_t testva, std::int32_t parval, std::string_view parnam, std::string& errmes);
