// Checks of set mappings: the value check of one mapping (kxchmr) and the check of a formula's
// left-hand side for components assigned more than once (kxchfmlhsmap). Each mapping and each
// formula is examined once per run (the "Map Checks" memory of the set store).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace set_mappings {

// The values of set mapping csno: n 4-byte positions from the storage that kxctp points at. A
// storage shorter than n stops the run as an internal error of routine caller.
std::span<const std::int32_t> mapping_values(std::int32_t csno, std::int64_t n, std::string_view caller,
                                             std::string& errmes);

}  // namespace set_mappings

// Checks once per run that every value of set mapping csno lies in its codomain and, for a
// mapping declared onto, that every codomain element is reached; a failure ends the run. With
// dothis false nothing happens.
void kxchmr(bool dothis, std::int32_t csno, std::string& errmes);

// Checks once per run that the set mappings on the left-hand side of the FORMULA statement of
// instruction group igno give no component twice; collisions are reported and end the run.
void kxchfmlhsmap(std::int32_t igno, std::string& errmes);
