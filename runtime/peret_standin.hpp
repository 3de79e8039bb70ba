// Stand-in for the error-return lines until the failure explanations arrive.
#pragma once

#include <string_view>

// "  (ERROR RETURN FROM ROUTINE: name)" in mode t.
void peret(std::string_view subnam);
// A blank line, the line of peret and "  (" errmes ")".
void peretm(std::string_view subnam, std::string_view errmes);
