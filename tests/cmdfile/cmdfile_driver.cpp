// A model-like program for the command-file tests: starts as the model programs do, takes the
// command-line parameters, makes the input choice, reads the command file into the store and
// its general run options, then lists the stored statements and ends.
#include <string>
#include <vector>

#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/cmf_params.hpp"
#include "cmdfile/input_choice.hpp"
#include "cmdfile/run_options.hpp"
#include "cmdfile/vtcm.hpp"
#include "files/command_line.hpp"
#include "files/kxdebg.hpp"
#include "files/startup.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"

int main(int argc, char** argv) {
    namespace vb = vtbas1_variables;
    const std::vector<std::string> args(argv + 1, argv + argc);
    vt_callinfo::init_callinfo(0.05f, false, 55, args);
    vt_callinfo::scope ci("KX_PROGRAM");
    command_line::set_arguments(args);
    vb::pgmaxotherwordscommandline = 15;
    const std::string prognv = vt::pad("<cmdfile_driver  17-DEC-2026  (a KELDO-generated program)>", 70);
    std::string errmes;
    vtstrt(prognv, "test", 1, 0, "KXPROG", 41000, errmes);
    for (int i = 0; i < vb::pgnumotherwordscommandline; ++i) {
        const std::string& w = vb::pgotherwordscommandline[static_cast<std::size_t>(i)];
        if (!cmfparam_option(w, errmes)) {
            vt_output::vt_to_out_2('t', 0, "Unknown option ", w);
            termination::error_stop("KXPROG", "E-Unknown option", termination::user_err_id);
        }
    }
    kxcop_settings settings;
    kxcop("kx", settings, prognv, 400, kxdebg::debg, errmes);
    read_command_file(settings.iscmdf, settings.cmdfun, errmes);
    if (settings.iscmdf) {
        run_option_settings options;
        options.tlogop = settings.tlogop;
        kxopcf("kx", options, prognv, errmes);
    }
    for (std::int32_t k = 1; k <= vtcm::ncm; ++k)
        vt_output::vt_to_out_2('t', 0, "STORED: ", std::string(vtcm::statement_text(k)));
    termination::vtstop(" ");
}
