// The model program's own command-line options: the words that the standard start-up hands
// back, checked against the option table of the model programs, with the overrides they record.
// The one parser of these options: the programs and the test drivers that start as they do use it.
#pragma once

#include <cstdint>
#include <string>

#include "cmdfile/file_settings.hpp"

namespace model_program {

// What the options set that later steps of the start-up apply (all start false, 0 or blank); the
// overrides of the solution settings go straight into the arguments of kxondf.
struct command_line_overrides {
    kxondf_args* ondf = nullptr;
    bool ismastersetcommandline = false;
    std::int32_t numberslavessetcommandline = 0;
    // Requests applied after the general run options.
    bool transpose = false;   // -tr
    bool norepivot = false;   // -nrp
    bool ma28 = false;        // -m28
    bool nosim = false;       // -nosim
    bool nopostsim = false;   // -nps
};

// Reads the further words of the command line (vtbas1_variables::pgotherwordscommandline) into
// the overrides and the settings of kxbas1 and kxdebg. isquorin: the interpreting program, the
// only one that accepts -mmtog=. Every error ends the run (caller "KXPROG").
void read_program_options(bool isquorin, command_line_overrides& o);

}  // namespace model_program
