// The label of one component of a coefficient or variable (X("a","b"), X(3,5)) or of the whole
// item with its argument sets (X(S1,S2)).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// csvctp "cs" coefficient, "va" variable, "vb" backsolved variable, "vc" condensed variable, row
// csvcno. With usecmpno the component is cmpno (first argument fastest; 0: the whole item),
// otherwise the element numbers argno1..argno7. chstr: its size on entry is the field; a longer
// label is cut, and lchstr is the length stored.
void kxcvac(std::string_view csvctp, std::int32_t csvcno, bool usecmpno, std::int32_t cmpno, std::int32_t argno1,
            std::int32_t argno2, std::int32_t argno3, std::int32_t argno4, std::int32_t argno5, std::int32_t argno6,
            std::int32_t argno7, std::string_view sep, bool addquo, std::string& chstr, std::int32_t& lchstr,
            std::string& errmes);
