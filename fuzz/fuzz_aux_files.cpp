// Auxiliary files: the input holds the statement file and the table file of one model (a 4-byte
// little-endian length of the statement file, its bytes, then the table file). They are opened
// and read as a generated program does (fuzz/aux_file_reads.hpp).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/aux_file_reads.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::uint32_t axs_size = 0;
    std::memcpy(&axs_size, data, 4);
    axs_size = static_cast<std::uint32_t>(std::min<std::size_t>(axs_size, size - 4));
    vt_fuzz::run_input([&] {
        vt_fuzz::write_scratch("model.axs", data + 4, axs_size);
        vt_fuzz::write_scratch("model.axt", data + 4 + axs_size, size - 4 - axs_size);
        vt_fuzz::read_aux_files(vt_fuzz::scratch_dir() + "/model");
    });
    return 0;
}
