// Sets and mappings the system adds while checking statements: system set names, intersection
// sets (a set row, its expression and two subset rows) and set mappings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

namespace table {

// The first name "SYS<k>" (k = 1, 2, ...) not among stnam(1..numst), letter case ignored; cut
// or blank-padded to newsetname's size on entry when that is not 0.
void kdfindsyssetname(std::int32_t mmnst, std::int32_t numst, const vt::array1<std::string>& stnam,
                      std::string& newsetname, std::string& errmes);
// A set made as the intersection of setno1 and setno2, in that order.
void kdfindsetint(std::int32_t setno1, std::int32_t setno2, bool& found, std::int32_t& setnofound,
                  std::string& errmes);
// Adds the intersection of setno1 and setno2 as set numst + 1, a subset of both.
void kdaddsetint(std::int32_t setno1, std::int32_t setno2, std::string& errmes);
// Registers the mapping from domsetno to codomsetno for neededfor "t" or "g" unless it is there.
void kdaddmf(std::string_view neededfor, std::int32_t domsetno, std::int32_t codomsetno, std::string& errmes);

}  // namespace table
