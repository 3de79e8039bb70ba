// Stand-in for the expression subsystem's context of the statement being computed (aritherror),
// until that subsystem lands: what a formula body fills before it computes, so that an
// arithmetic-error report can name the statement.
#pragma once

#include <cstdint>
#include <string>

namespace aritherror {

inline constexpr std::size_t action_width = 120;

inline std::string currentaction;   // 120 characters, blank-padded
inline std::string currentaction2;  // 120 characters, blank-padded
inline std::int32_t currentigno = 0;
inline std::string currentigtp;     // 2 characters
inline std::int32_t currentactno1 = 0;
inline std::int32_t currentactno2 = 0;

inline void reset() {
    currentaction.clear();
    currentaction2.clear();
    currentigno = 0;
    currentigtp.clear();
    currentactno1 = currentactno2 = 0;
}

}  // namespace aritherror
