// A whole run of a model with equations on a damaged Auxiliary Statement file (.axs), the other inputs of the
// model as fuzz/models/ holds them: whatever the file holds, the run ends in a clear stop, never a
// crash or an internal error. The input's first byte chooses the model (fuzz/whole_program.hpp).
#include <cstddef>
#include <cstdint>

#include "fuzz/whole_program.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vt_fuzz::run_equation_model_program("axs", data, size);
    return 0;
}
