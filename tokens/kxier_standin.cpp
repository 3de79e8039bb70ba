// Stand-in for the statement's arithmetic-error report until the token subsystem lands.
#include "tokens/kxier_standin.hpp"

// No statement context exists yet, so there is nothing to show beyond the error text.
void kxier(std::int32_t, std::int32_t, std::string& errmes) { errmes = "E-Arithmetic error"; }
