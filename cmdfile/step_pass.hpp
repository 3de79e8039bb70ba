// The kinds of pass of a multi-step calculation, which the solution method decides.
#pragma once

#include <cstdint>

#include "cmdfile/solution_modes.hpp"

// An Euler step of one step length (every pass of Euler's method, pass 1 of the others); a
// leapfrog pass (passes 2 to nstep of Gragg's and the midpoint method: the change over two step
// lengths, taken at the last step's values, applied to the values one step before); Gragg's
// closing pass (the mean of the last step's result and the one before carried one step on).
enum class step_pass { euler, leapfrog, closing };

// Step lengths a pass of this kind covers.
constexpr float pass_length(step_pass p) {
    switch (p) {
    case step_pass::leapfrog: return 2.0f;
    case step_pass::euler:
    case step_pass::closing: return 1.0f;
    }
    return 1.0f;  // not reached
}
