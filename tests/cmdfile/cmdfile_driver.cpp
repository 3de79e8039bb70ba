// A model-like program for the command-file tests: starts as the model programs do, takes its
// command-line options through the programs' own parser, makes the input choice, reads the
// command file into the store and its general run options, then lists the stored statements and
// ends.
#include <string>
#include <vector>

#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/cmf_params.hpp"
#include "cmdfile/command_options.hpp"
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
#include "tests/cmdfile/driver_common.hpp"
#include "tests/support/driver_start.hpp"

int main(int argc, char** argv) {
    namespace vb = vtbas1_variables;
    const std::string prognv = vt_test::start_driver(argc, argv, "<cmdfile_driver  17-DEC-2026  (a KELDO-generated program)>");
    std::string errmes;
    kxondf_args ondf;
    model_program::command_line_overrides overrides;
    overrides.ondf = &ondf;
    model_program::read_program_options(false, overrides);
    vt_test::read_command_file_and_options(prognv, errmes);
    for (std::int32_t k = 1; k <= vtcm::ncm; ++k)
        vt_output::vt_to_out_2('t', 0, "STORED: ", std::string(vtcm::statement_text(k)));
    termination::vtstop(" ");
}
