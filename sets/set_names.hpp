// The element names that a SET statement gives its set, by the way the model declares them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

namespace set_names {

// Puts the logical file of set setno's names on the read channel when another file is open there.
void open_names_file(std::int32_t setno, std::string& errmes);

// Writes the names of set setno at its place in the element store. nread: names at the header
// (names from a file); start: first number of an intertemporal set; setcnd: the statement is a
// condition; setsize and neweltstart: the result of a set expression on the element stack.
void name_step(std::string_view caller, std::int32_t setno, bool sertab, std::int32_t nread, std::int32_t start,
               bool setcnd, std::int32_t setsize, std::int32_t neweltstart, std::string& errmes);

// The current values, one per element, that rank the elements of a ranked set: coefficient number
// (kind "cs") or variable number (kind "vc").
void ranking_values(std::string_view caller, std::string_view kind, std::int32_t number, std::int32_t n,
                    vt::array1<float>& values, std::string& errmes);

}  // namespace set_names
