// Whole runs of a model program inside the fuzzer's process: one of the example models, with its
// command file, input data and one auxiliary file as they ship and the other auxiliary file taken
// from the fuzzer's input. The program ends through the end of a run (caught by run_input), never
// by ending the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vt_fuzz {

// The input's first byte chooses the model (even: norvak1, odd: norvak3); the rest is the file
// of that extension ("axt" or "axs") put in place of the model's own.
void run_model_program(std::string_view damaged_extension, const std::uint8_t* data, std::size_t size);

// The same for the models with equations, each in a short simulation with levels results on the
// Solution file (their files in fuzz/models/<model>/): the first byte modulo 3 chooses shrmod (the
// example model S), bsvmod (model S with x backsolved) or nwtmod (model N, Newton's method). A run
// that ends in an internal error is a finding too: a damaged table is the user's error.
void run_equation_model_program(std::string_view damaged_extension, const std::uint8_t* data, std::size_t size);

}  // namespace vt_fuzz
