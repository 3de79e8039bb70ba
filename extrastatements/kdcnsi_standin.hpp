// Stand-in until the extra statements land: the model compiler's report hook and unit.
#pragma once

#include <cstdint>
#include <string>

namespace kdunits {
inline std::int32_t infun = 0;  // unit of the model compiler's information file; 0 here
}

// Not available in the model programs: reports that and returns.
void kdcnsi(std::string& errmes);
