// The coefficient work files: the values of the coefficients carried between the steps of a
// simulation, between its subintervals, from its SLC file and on to later calculations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// act 'w' writes, 'r' reads. cfhtp: 'u' the Update Work file (written new, read once and
// deleted), 'b' the Interval Work file (ksint > 1; re-created by a write, rewound for a read) or,
// with ksint 1, an SLC file read for pre-simulation values (the current SLC file when cfhun is
// its unit, else an old one), 'U' the UC file of calculation kmstsl and subinterval ksint
// (written only). One header per coefficient taking part, named by its number in four digits.
// uwkop: the Update Work file is open. usecsnud: only the coefficients the updates need.
// Every failure stops the run (routine "KXRWCV").
void kxrwcv(char act, char cfhtp, std::int32_t cfhun, std::string_view cfhfil, std::int32_t ksint,
            std::int32_t kmstsl, bool& uwkop, bool usecsnud, std::string& errmes);
