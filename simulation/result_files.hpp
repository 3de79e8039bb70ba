// The result files of a simulation: the Solution file and the updated data files (the Equations
// file is written by the step service on the first step).
#pragma once

#include <string>

namespace model_program::simulation {

// End of the run: the updated data files written.
void write_updated_files(std::string& errmes);
// End of the run: the Solution file's model and variable records, the results ("ENDO", "SHCK",
// "SOL1" .. "SOL3" for each calculation when there are several, "SOLN"), then the set records
// and the file closed.
void write_solution_file(std::string& errmes);

}  // namespace model_program::simulation
