// Stand-in until the arithmetic-problem reports land.
#pragma once

#include <string>

// Tests the floating-point flags (cleared after the test when reset); prbdsc describes them.
void vtaprb(bool reset, bool& isprob, std::string& prbdsc, std::string& errmes);
