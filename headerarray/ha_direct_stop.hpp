// The immediate end of a process on a broken internal structure: "STOP <text>" on the error
// output, without the orderly or the fatal end of the run.
#pragma once

#include <string_view>

namespace ha_direct {

// Writes "STOP " and the text as one line to the error output and exits with the code of an
// internal error.
[[noreturn]] void direct_stop(std::string_view text);

}  // namespace ha_direct
