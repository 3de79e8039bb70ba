// Whether the simulation statement asks for a closure-analysis solution (closure plus zeros).
#pragma once

namespace kxclospluszeros {

inline bool solnisclosurepluszeros = false;

inline void reset() { solnisclosurepluszeros = false; }

}  // namespace kxclospluszeros
