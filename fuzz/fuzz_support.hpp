// Shared harness of the fuzz targets: each input is written to a scratch file and read as a
// program reads it, inside run_input, which catches the end of a run and then closes every unit
// and restores the state the readers touch, so that one process runs many inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vt_fuzz {

// The scratch directory of this process (also the TEMP of the runs).
const std::string& scratch_dir();

// Writes the bytes to a file of that name in the scratch directory; returns its path.
std::string write_scratch(std::string_view name, const std::uint8_t* data, std::size_t size);

// Starts as a model program does, with these command-line words; returns the identity line.
std::string start_program(std::vector<std::string> args);

// Fresh settings and unit pool, runs `body`, takes the end of a run as a normal end, then closes
// every unit, drops every header index and empties the scratch directory.
void run_input(const std::function<void()>& body);

}  // namespace vt_fuzz
