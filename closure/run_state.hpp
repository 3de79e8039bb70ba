// State of the closure, shock and solution-check side of a run that the main program resets at
// start and reads at the end: the shock and solution check, the singular-LHS flag, the accuracy
// verdict and the complementarity and automatic-accuracy state of the run (cplog1, cplog1a and
// cplog5..cplog8 are in cmdfile/cplog.hpp, with the command-file settings they come from).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "cmdfile/cplog.hpp"

// The shock and solution check: the first fatal error found and how many there were.
namespace shsolcheck1 {
inline bool shsolcheckfatalerror = false;
inline float shsolcheckerrorreal = 0.0f;
inline std::int32_t numshsolfatalerrors = 0;
inline void reset() {
    shsolcheckfatalerror = false;
    shsolcheckerrorreal = 0.0f;
    numshsolfatalerrors = 0;
}
}  // namespace shsolcheck1

// The message of that first error: five lines of up to 80 characters.
namespace shsolcheck2 {
inline constexpr std::size_t mess_lines = 5;
inline constexpr std::size_t mess_width = 80;
inline std::array<std::string, mess_lines> shsolcheckmess{};
inline void reset() { shsolcheckmess.fill(std::string()); }
}  // namespace shsolcheck2

// A structurally singular LHS made the run modify equations (the second member: it was asked to).
namespace orsng {
inline bool lhsmodified = false;
inline bool modifysingular = false;
inline void reset() { lhsmodified = modifysingular = false; }
}  // namespace orsng

// The accuracy of the run was too low: the final verdict of the accuracy faces is given.
namespace kxlowacc {
inline bool programaccuracytoolow = false;
inline void reset() { programaccuracytoolow = false; }
}  // namespace kxlowacc

namespace cplog2 {
inline bool cprdos = false;  // read the states of the complementarities from the start
inline bool cpvrsl = false;  // verify the states on the solution
inline void reset() { cprdos = cpvrsl = false; }
}  // namespace cplog2

namespace cplog3 {
inline bool cpstatech = false;  // a state changed in the step just done
inline void reset() { cpstatech = false; }
}  // namespace cplog3

namespace cplog4 {
inline bool autac0 = false;  // the user's automatic-accuracy setting, kept over the approximate run
inline void reset() { autac0 = false; }
}  // namespace cplog4

namespace cplog9 {
inline bool cpstatechprevstep = false;  // a state changed in the previous step
inline void reset() { cpstatechprevstep = false; }
}  // namespace cplog9

namespace cpdbl2 {
inline double cpslen = 0.0;  // length of the current step of the complementarity run
inline void reset() { cpslen = 0.0; }
}  // namespace cpdbl2

namespace cpdbl3 {
inline double cpslenpreviousstep = 0.0;
inline void reset() { cpslenpreviousstep = 0.0; }
}  // namespace cpdbl3

// The approximate solution kept as a subtotal: "f" first subtotal, blank none.
namespace cpch2 {
inline std::string cpapproxassubtot;
inline void reset() { cpapproxassubtot.clear(); }
}  // namespace cpch2

namespace closure_state {
// Every block above and those of cmdfile/cplog.hpp back to their start values.
inline void reset() {
    shsolcheck1::reset();
    shsolcheck2::reset();
    orsng::reset();
    kxlowacc::reset();
    cplog1::reset();
    cplog1a::reset();
    cplog2::reset();
    cplog3::reset();
    cplog4::reset();
    cplog5::reset();
    cplog6::reset();
    cplog7::reset();
    cplog8::reset();
    cplog9::reset();
    cpdbl2::reset();
    cpdbl3::reset();
    cpch2::reset();
    cpch1::reset();
    cpin1::reset();
    cpsaved::reset();
}
}  // namespace closure_state
