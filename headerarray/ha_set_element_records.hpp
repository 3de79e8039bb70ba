// Operations on the set-and-element record of a header: reset, copy, display text, size tests
// and the diagnostic print.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "headerarray/vtbas2.hpp"

namespace vtbas1_procedures {

// Every field to its start value; stel is kept and totalsizestel becomes its size.
void inithasetandeltinfo(vtbas2::tphasetandeltinfo& thishasetandeltinfo, std::string& errmes);

// Copies every field; with copystel the new record also gets its own copy of stel.
void copyhasetandeltinfo(const vtbas2::tphasetandeltinfo& oldhasetandeltinfo, bool copystel,
                         vtbas2::tphasetandeltinfo& newhasetandeltinfo, std::string& errmes);

// The coefficient name with its arguments, COEF(COM,"AGR":REG), cut at width characters;
// blank (empty) while the dimension or set information is unknown. The result holds the text
// without trailing blanks.
void workoutcoeffplusargsasstring(const vtbas2::tphasetandeltinfo& thishasetandeltinfo,
                                  std::string& coeffplusargsasstring, std::string& errmes,
                                  std::size_t width = vtbas2::coeff_args_text_width);

// Whether the packed element names exceed the largest 4-byte integer.
bool haeltsizebiggerthani4(const vtbas2::tphasetandeltinfo& thishasetandeltinfo, std::string& errmes);
// Whether a dimension size or the total size exceeds the largest 4-byte integer.
bool hasizebiggerthani4(const vtbas2::tphabasicinfo& thishabasicinfo, std::string& errmes);

// Diagnostic print of the record and of a packed vector of names.
void dumphaseteltinfo(std::string_view startmessage, const vtbas2::tphasetandeltinfo& thishasetandeltinfo,
                      std::string& errmes);
void dumphaseteltinfostel(std::int64_t numstrings, std::int32_t lenstrings, const std::vector<char>& stel,
                          std::string& errmes);

}  // namespace vtbas1_procedures
