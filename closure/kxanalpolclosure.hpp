// Whether the simulation statement asks for an analysis of the policy closure.
#pragma once

namespace kxanalpolclosure {

inline bool analysepolclosure = false;

inline void reset() { analysepolclosure = false; }

}  // namespace kxanalpolclosure
