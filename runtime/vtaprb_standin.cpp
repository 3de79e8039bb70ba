// Stand-in until the arithmetic-problem reports land.
#include "runtime/vtaprb_standin.hpp"

#include "platform/fp_flags.hpp"

// Reads the floating-point flags and, when any is raised, joins one phrase per recognised flag,
// each with a trailing blank; otherwise prbdsc stays as passed.
void vtaprb(bool reset, bool& isprob, std::string& prbdsc, std::string& errmes) {
    (void)errmes;
    const vtfp::Flags f = reset ? vtfp::take_flags() : vtfp::test_flags();
    isprob = f.any();
    if (!isprob) return;
    std::string d;
    if (f.overflow) d += "Overflow ";
    if (f.divide_by_zero) d += "Division by zero ";
    if (f.invalid) d += "Invalid operation ";
    prbdsc = d;
}
