// Run-wide values that several subsystems share: the kind of program, the storage precision of
// coefficients, the names of the run's files, the command-line parameters of the command file.
#pragma once

namespace kxbas1 {

// Restores every value to its start value; start-up and test fixtures call it.
inline void reset() {}

}  // namespace kxbas1
