// The simulation road's view of the run: the end of the run from the template, what the template
// tells the simulation about the run and where the run is.
#pragma once

#include <cstdint>
#include <string>

#include "cmdfile/file_settings.hpp"
#include "memory/run_position.hpp"
#include "modeltables/aux_files.hpp"

namespace model_program {

// Ends the run from the template (routine KXPROG) with errmes cut to its 70 characters.
[[noreturn]] void stop_program(std::string errmes, std::int32_t cls);

namespace simulation {

// What the template tells the simulation about the run besides where it is.
struct run_view {
    const axs_contents* axs = nullptr;
    const kxondf_args* files = nullptr;
    // The run simulates (not -nosim): otherwise the step service takes no step.
    bool simulates = true;
    // The figures of agreement the run requires ("RQF = n ;"; 0: none): the marks of the
    // extrapolation accuracy file.
    std::int32_t reqf = 0;
};
inline run_view run;

// Where the run is: the run's one position, which the template moves.
inline const run_position::position& where = run_position::current;

}  // namespace simulation
}  // namespace model_program
