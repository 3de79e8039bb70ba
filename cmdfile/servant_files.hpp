// What a master does with its servants' files: copies a servant's log into its own log
// (kxaslf) and asks a servant to stop through its stop file (kxcssf).
#pragma once

#include <cstdint>
#include <string>

// Appends the log of servant thiskmstsl (1..3) to the master's log file between two marker
// lines; nothing without a log. A run that is not a master stops (15300).
void kxaslf(std::int32_t thiskmstsl, std::string& errmes);

// Writes the stop file of servant thiskmstsl: the one line "slave-stop", replacing an earlier one.
// A file that does not open leaves the caller's errmes alone; a failed write stops (23600).
void kxcssf(std::int32_t thiskmstsl, std::string& errmes);
