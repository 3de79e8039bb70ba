// The reports at the end of a simulation: the nonzero sizes, the accuracy verdict, the equations
// not satisfied accurately and the shock and solution check.
#pragma once

#include <string>

namespace model_program::simulation {

// End of the run, after the data files are closed: the smallest nonzero sizes the run could have
// done with and the advice when the storage had to grow.
void nonzero_report(bool use48, std::string& errmes);
// After the range-check report: the Newton errors, the accuracy verdict, an LHS that was modified and the largest
// residual ratio of the simulation.
void accuracy_reports(std::string& errmes);
// After the run's files are closed: the equations not satisfied accurately and a failed shock and
// solution check, which ends the run as an error.
void closing_reports(bool wrnens, std::string& errmes);

}  // namespace model_program::simulation
