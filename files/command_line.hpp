// The standard command line: -cmf, -sti, -log, -lon, -los, -in=, -out=; every other word goes
// back to the program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace command_line {
// Width of the rebuilt command line and of a stored name or word.
inline constexpr std::size_t line_width = 1024;
inline constexpr std::size_t name_width = 512;

// The program's arguments without the program name; when never set, the process's own.
void set_arguments(std::vector<std::string> args);
std::vector<std::string> arguments();
}  // namespace command_line

// The arguments joined into one line (quoted when they hold a blank; "--trace" ones left out).
// A line longer than 1024 characters is refused.
void vtcml(std::string& cmdlin, std::string& errmes);

// Reads the standard options into the command-line group of vtbas1_variables.
void vtpcml(std::string_view prname, std::string& errmes);
