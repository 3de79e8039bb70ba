// The two record-marker layouts of unformatted sequential files: "fuj" (4-byte lengths, the
// own layout) and "lah" (a leading byte 253 and variable-length markers), the quick test of a
// layout and the conversion of an old file in the foreign layout into a temporary copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Tests or converts one file. rdfltp: "lah", "fuj" (full read), "laq", "fuq" (quick test);
// wrfltp: "lah", "fuj" or blank (no output). With own_temp the output is an empty file this
// run made exclusively, written in place instead of being deleted and created again.
void vttclf(std::string_view rdfltp, std::string_view rdflnm, std::string_view wrfltp, std::string_view wrflnm,
            bool silent, bool& doneok, bool& result, std::string& errmes, bool own_temp = false);

// Writes a variable-length marker of value rlen: action "s" leading order, "e" reversed.
void wr_lse(std::int32_t wrun, std::string_view action, std::int32_t rlen, std::int32_t& nextra, std::string& errmes);

// Reads a leading variable-length marker: rlen the value, rl_size the extra bytes; eof at the end.
void get_rl(std::int32_t rdun, bool silent, std::int32_t& rlen, std::int32_t& rl_size, bool& eof,
            std::string& errmes);

// With testing of the binary layout on: omess 22 when the file has the foreign layout.
void vtlahtbf(std::string_view filnam, std::int32_t& omess, std::string& errmes);

// Converts when the run-control setting asks for it; convnm is the name to open.
void vtcvbf(std::string_view filnam, bool& isconv, std::string& convnm, std::string& errmes);
void vtlahcvb(std::string_view filnam, bool echcon, bool& isconv, std::string& convnm, std::string& errmes);
