// Stand-in until the operating-system services land.
#include "runtime/vtwopsys_standin.hpp"

void vtwopsys(std::string& opsystem, std::string& errmes) {
    (void)errmes;
    opsystem = "unix";
}
