// Floating-point sticky flags through <cfenv>.
#include "platform/fp_flags.hpp"

#include <cfenv>

namespace vtfp {

namespace {
constexpr int watched = watched_flags;
}

Flags test_flags() {
    const int raised = std::fetestexcept(watched);
    Flags f;
    f.overflow = (raised & FE_OVERFLOW) != 0;
    f.divide_by_zero = (raised & FE_DIVBYZERO) != 0;
    f.invalid = (raised & FE_INVALID) != 0;
    return f;
}

void clear_flags() { std::feclearexcept(watched); }

// The read has to come first, as clearing wipes what it reports; the next call then tells of flags
// raised since this one.
Flags take_flags() {
    Flags f = test_flags();
    clear_flags();
    return f;
}

}  // namespace vtfp
