// Stored-input files: a program started with -sti on the input takes its answers from it (the
// options screen, then the command file it names, if any), and ends.
#include <cstdint>
#include <string>

#include "cmdfile/cmf_params.hpp"
#include "cmdfile/input_choice.hpp"
#include "files/kxdebg.hpp"
#include "fuzz/fuzz_support.hpp"
#include "runtime/termination.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vt_fuzz::run_input([&] {
        const std::string path = vt_fuzz::write_scratch("input.sti", data, size);
        const std::string prognv = vt_fuzz::start_program({"-sti", path});
        std::string errmes;
        kxcop_settings settings;
        kxcop("kx", settings, prognv, 400, kxdebg::debg, errmes);
        read_command_file(settings.iscmdf, settings.cmdfun, errmes);
        termination::vtstop(" ");
    });
    return 0;
}
