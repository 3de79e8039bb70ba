// The check-on-read setting that the reads of header-array data consult.
#pragma once

#include <string>

namespace kxchel {

// Sets, elements, coefficients ("f" fatal, "w" warning, "n" no check), then the exact test
// ("y" or "n").
inline std::string chstel = "wfnn";

inline void reset() { chstel = "wfnn"; }

}  // namespace kxchel
