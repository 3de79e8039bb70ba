// The reader of the set elements of all sets from a header-array file (a BCV file, a file of
// solution records): element status letters, first positions and the names into the element store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "memory/qrinc3.hpp"
#include "runtime/vt_array1.hpp"

// Reads "ELST" into stelst(1..numst), "ELAD" into elad when the file has it (eladfound), else
// gives each set of status 'k' in order the next stsz(i) positions (0 for 'u'), and "STEL"
// (sizestel names) into stel. readtype is found on the file unless knowreadtype. avail is true
// when the elements were read; a file of the older layout gives false. dname and dname2 name
// the bounds mmnst and mmel in messages. Every position is checked against the names read.
void rdste2(std::int32_t lunit, bool knowreadtype, std::string& readtype, std::int32_t mmnst,
            std::string_view dname, std::int32_t numst, const vt::array1<std::int32_t>& stsz,
            vt::array1<std::int32_t>& elad, bool& eladfound, bool& avail, vt::array1<char>& stelst,
            std::int32_t mmel, std::string_view dname2, qrinc3::fixed_names& stel, std::int32_t& sizestel,
            std::string& errmes);
