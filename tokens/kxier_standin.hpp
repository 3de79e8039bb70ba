// Stand-in for the statement's arithmetic-error report until the token subsystem lands.
#pragma once

#include <cstdint>
#include <string>

// Report of the statement being computed (ier -100, or -120 while an update is completed).
void kxier(std::int32_t ier, std::int32_t axtun, std::string& errmes);
