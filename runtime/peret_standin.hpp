// Stand-in until the failure explanations land: the error-return lines.
#pragma once

#include <string_view>

// "  (ERROR RETURN FROM ROUTINE: <name>)"
void peret(std::string_view subnam);
// A blank line, the error-return line and "  (<errmes>)".
void peretm(std::string_view subnam, std::string_view errmes);
