// Floating-point sticky flags: overflow, division by zero and invalid operation.
//
// Arithmetic does not trap; the flags collect what happened since they were last cleared.
#pragma once

namespace vtfp {

struct Flags {
    bool overflow = false;
    bool divide_by_zero = false;
    bool invalid = false;
    bool any() const { return overflow || divide_by_zero || invalid; }
};

// Reads the three flags without changing them.
Flags test_flags();
// Clears the three flags.
void clear_flags();
// Reads and then clears the three flags.
Flags take_flags();

}  // namespace vtfp
