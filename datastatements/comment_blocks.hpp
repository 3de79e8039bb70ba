// The comment block written ahead of a text array or a mapping: an empty comment line, a title
// naming the item, its arguments and size, an underline and an optional label line; and the
// labelled value list of a coefficient (one value a line, each with its elements as a comment).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// csvcdatatype 'r', 'i' or 's'; num (15) the number of values along each of the nind arguments;
// setnoarray/eltnoarray (15) the set of each argument and, when not 0, its element. elad and
// mmel address the element store stel.
void kxhwct2(std::int32_t txun, std::string_view csname, char csvcdatatype, std::int32_t nind,
             const vt::array1<std::int32_t>& num, std::string_view setsep, std::string_view wrlabel,
             const vt::array1<std::int32_t>& setnoarray, const vt::array1<std::int32_t>& eltnoarray,
             std::int32_t mmnst, const vt::array1<std::string>& stnm, const vt::array1<char>& stelst,
             const vt::array1<std::int32_t>& elad, std::int32_t mmel, const vt::array1<std::string>& stel,
             std::string& errmes);
// The older form: at most 7 arguments and no data type.
void kxhwct(std::int32_t txun, std::string_view csname, std::int32_t nind, const vt::array1<std::int32_t>& st,
            const vt::array1<std::int32_t>& num, std::string_view setsep, std::string_view wrlabel, std::int32_t stn1,
            std::int32_t stn2, std::int32_t stn3, std::int32_t stn4, std::int32_t stn5, std::int32_t stn6,
            std::int32_t stn7, std::int32_t eln1, std::int32_t eln2, std::int32_t eln3, std::int32_t eln4,
            std::int32_t eln5, std::int32_t eln6, std::int32_t eln7, std::int32_t mmnst,
            const vt::array1<std::string>& stnm, const vt::array1<char>& stelst, const vt::array1<std::int32_t>& elad,
            std::int32_t mmel, const vt::array1<std::string>& stel, std::string& errmes);

// The values of coefficient csno as a labelled list on outunit: a how-much-data line in column
// order, then one line per value with its elements in the declared sets as a comment. Argument i
// runs over set thiswrarg(i) when that is positive, else it is fixed at element -thiswrarg(i) of
// set thiswrseteltisin(i); positions reach the declared sets through the first numsstouse SUBSET
// statements. dimargarrays (at most 15) is the length of both argument arrays.
void kxwctxa(std::int32_t csno, std::int32_t dimargarrays, const vt::array1<std::int32_t>& thiswrarg,
             const vt::array1<std::int32_t>& thiswrseteltisin, std::int32_t outunit, std::int32_t numsstouse,
             std::string& errmes);
