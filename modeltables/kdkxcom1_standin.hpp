// Stand-in until the model tables land: the saved seed of the formulas' random numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kdkxcom1 {
// Not allocated until the first vtsrnd call.
inline std::optional<std::vector<std::int32_t>> origseedvalues;
}  // namespace kdkxcom1
