// Command files: a program started with -cmf on the input reads it in both passes into the
// store, then takes its general run options through the lookups, and ends.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.hpp"
#include "runtime/termination.hpp"
#include "tests/cmdfile/driver_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vt_fuzz::run_input([&] {
        const std::string path = vt_fuzz::write_scratch("input.cmf", data, size);
        const std::string prognv = vt_fuzz::start_program({"-cmf", path});
        std::string errmes;
        vt_test::read_command_file_and_options(prognv, errmes);
        termination::vtstop(" ");
    });
    return 0;
}
