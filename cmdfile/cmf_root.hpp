// The command-file root (the command file's name without ".cmf") and the replacement of a key
// written in angle brackets, such as "<cmf>", inside file names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Root of a command-file name: cmrtok and the root (its length in lcmroot) when the trimmed
// name is longer than 4 characters and ends in ".cmf" in any letter case.
void kxcmrt2(std::string_view cmffilenametouse, bool& cmrtok, std::string& cmroot, std::int32_t& lcmroot,
             std::string& errmes);
// The same for the current command file (vtbas1_variables::cmdfil).
void kxcmrt(bool& cmrtok, std::string& cmroot, std::int32_t& lcmroot, std::string& errmes);
// Removes one pair of surrounding double quotes from string, then replaces every "<repkey>"
// (any letter case) by repstr without its trailing blanks (one blank when it is all blank).
// A key found while repok is false stops the run; so does a result longer than width.
void vtreps(std::string_view repkey, bool repok, std::string_view repstr, std::string& string, std::string& errmes,
            std::size_t width = 512);
// "<cmf>" in a file name replaced by the root of the current command file.
void kxecmf(std::string& thisfilename, std::string& errmes);
