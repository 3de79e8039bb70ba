// The simulation road's view of the run: the end of the run from the template and what the
// template tells the simulation about the run.
#pragma once

#include <cstdint>
#include <string>

#include "cmdfile/file_settings.hpp"
#include "modeltables/aux_files.hpp"

namespace model_program {

// Ends the run from the template (routine KXPROG) with errmes cut to its 70 characters.
[[noreturn]] void stop_program(std::string errmes, std::int32_t cls);

namespace simulation {

// What the template tells the simulation about the run.
struct run_view {
    const axs_contents* axs = nullptr;
    const kxondf_args* files = nullptr;
    std::int32_t first_calc = 1;  // the first calculation the run does (a servant's own)
    std::int32_t kstepa = 0, kmstsl = 1, npass = 1, ncalc = 1, ksint = 1, ksinta = 1;
    double sidone = 0.0, silen = 1.0;  // share of the simulation done and of this subinterval
    bool fstpas = false, prelim = false, extrapolation = false;
    // The run simulates (not -nosim): otherwise the step service takes no step.
    bool simulates = true;
    // The run's first step: the closure and shocks are set up (a servant's first step of its own
    // calculation, whatever its subinterval).
    bool first_step = false;
    // The figures of agreement the run requires ("RQF = n ;"; 0: none): the marks of the
    // extrapolation accuracy file.
    std::int32_t reqf = 0;
    // The Newton code of the pass: "u" the usual shocks, "c" the usual shocks with a Newton
    // correction added, "n" a Newton correction alone (no Euler step).
    std::string newtan = "u";
};
inline run_view run;

}  // namespace simulation
}  // namespace model_program
