// Stand-in until the servant logs and stop file of the command-file subsystem land: kxaslf
// (append a servant's log to the master's) and kxcssf (write a servant's stop file).
#pragma once

#include <cstdint>

// Master only. The stand-in appends nothing.
void kxaslf(std::int32_t k);
// Servant k's stop file with the one record "slave-stop"; nothing when it cannot be created.
void kxcssf(std::int32_t k);
