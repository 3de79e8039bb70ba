// Stand-in until the operating-system services land: the family name of this platform.
#pragma once

#include <string>

// opsystem receives the family name ("unix" here), without padding.
void vtwopsys(std::string& opsystem, std::string& errmes);
