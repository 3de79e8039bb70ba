// The command-file step of the test drivers: input choice, the command file into the store, and
// its general run options when there is a command file.
#pragma once

#include <string>

#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/cmf_params.hpp"
#include "cmdfile/input_choice.hpp"
#include "cmdfile/run_options.hpp"
#include "files/kxdebg.hpp"

namespace vt_test {

inline kxcop_settings read_command_file_and_options(const std::string& prognv, std::string& errmes) {
    kxcop_settings settings;
    kxcop("kx", settings, prognv, 400, kxdebg::debg, errmes);
    read_command_file(settings.iscmdf, settings.cmdfun, errmes);
    if (settings.iscmdf) {
        run_option_settings options;
        options.tlogop = settings.tlogop;
        kxopcf("kx", options, prognv, errmes);
    }
    return settings;
}

}  // namespace vt_test
