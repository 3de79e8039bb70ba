// A set mapping written to a text data file, as element numbers or as element names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// wrtp 'i' (element numbers) or 'c' (names); the value of domain element i is
// mapint(mapisk + i). elad(s) below 1: set s has no element names.
void wrmptx(char wrtp, std::int32_t outun, std::string_view mapnam, std::int32_t dmapi,
            const vt::array1<std::int32_t>& mapint, std::int32_t mapisk, std::int32_t domstn, std::int32_t codstn,
            std::int32_t mmnst, const vt::array1<std::int32_t>& ssz, const vt::array1<std::string>& stnam,
            const vt::array1<std::int32_t>& elad, std::int32_t mmel, const vt::array1<std::string>& stel,
            std::string& errmes);
