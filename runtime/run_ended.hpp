// The end of a run in fuzzing builds (VT_FUZZING): instead of ending the process, the end of a
// run throws run_ended, which a fuzz target catches before it closes every unit and starts the
// next input. Other builds never throw it. It derives from nothing, so that no handler of the
// library's own exceptions can take it.
#pragma once

namespace termination {

struct run_ended {
    int exit_code;
};

}  // namespace termination
