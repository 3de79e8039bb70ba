// Floating-point sticky flags: overflow, division by zero and invalid operation.
//
// Arithmetic does not trap; the flags collect what happened since they were last cleared.
#pragma once

#include <cfenv>

namespace vtfp {

inline constexpr int watched_flags = FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID;

// Whether any of the three flags is raised, read without changing them: on x86 straight from the
// two status registers (what fetestexcept reads, without the call), for a test made after every
// formula.
[[gnu::always_inline]] inline bool any_raised() {
#if defined(__x86_64__) && defined(__GNUC__)
    unsigned int csr = 0;
    unsigned short sw = 0;
    __asm__ volatile("stmxcsr %0" : "=m"(csr) : : "memory");
    __asm__ volatile("fnstsw %0" : "=am"(sw) : : "memory");
    return ((csr | sw) & static_cast<unsigned>(watched_flags)) != 0;
#else
    return std::fetestexcept(watched_flags) != 0;
#endif
}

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
