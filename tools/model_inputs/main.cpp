// make_model_inputs: writes the auxiliary files, data, command file and expected result of a
// model program into a directory. Messages go to the error stream.
#include <cstdio>
#include <string>
#include <vector>

#include "model_inputs.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

int main(int argc, char** argv) {
    vt_output::set_terminal_sink(
        [](std::string_view l) { std::fprintf(stderr, "%.*s\n", static_cast<int>(l.size()), l.data()); });
    model_inputs::options o;
    std::string error;
    if (!model_inputs::parse_command_line(std::vector<std::string>(argv + 1, argv + argc), o, error)) {
        vt_output::write_terminal_line("make_model_inputs: " + error);
        vt_output::write_terminal_line(model_inputs::usage());
        return 2;
    }
    vtbas1_variables::reset();
    vtrun::reset();
    vtrun::apply_defaults(o.model->version);
    // The table file records the compiler as the programs' own start-up does, so they accept it.
    std::string errmes;
    vtscmp(errmes);
    return model_inputs::write_all(o);
}
