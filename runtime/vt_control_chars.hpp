// Control characters (codes below 32 and 127) in input lines, and replacing one character by
// another in a text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Scans instr: characters in spstr become blanks; control characters not in igstr become repchar
// and are counted. With makeoutputstring the result goes to outstr, whose size must be at least
// that of instr (it is blanked first and keeps its size).
void vtrmcc2(std::string_view instr, std::string_view spstr, std::string_view igstr, char repchar,
             bool makeoutputstring, std::string& outstr, bool& anycc, std::int32_t& fstpos, std::int32_t& numcc,
             std::string& errmes);
// vtrmcc2 with blanks for the control characters and a copy.
void vtrmcc(std::string_view instr, std::string_view spstr, std::string_view igstr, std::string& outstr, bool& anycc,
            std::int32_t& fstpos, std::string& errmes);
// Replaces inchar by outchar (each exactly one character) up to the last non-blank of chstring.
void vtrcst(std::string& chstring, std::string_view inchar, std::string_view outchar, std::string& errmes);
