// Stand-in until the typed character put and get of header-array files land: character headers
// in the old layout ("1C").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// Writes arr(arrst) .. arr(arrst + nput - 1), each as chl characters, as the character header
// `header` with long name lname at the end of the header-array file on unitnr.
void putcv(std::int32_t unitnr, std::string_view header, const vt::array1<std::string>& arr, std::int32_t dimarr,
           std::int32_t arrst, std::int32_t nput, std::int32_t chl, std::string_view lname, std::string& errmes);

// Reads the character header into array(arrst..): exactly specns strings of spchl characters;
// lname receives its long name. A missing header stops the run.
void getcvc(std::int32_t unit, std::string_view header, vt::array1<std::string>& array, std::int32_t dimarr,
            std::int32_t arrst, std::int32_t specns, std::int32_t spchl, std::string& lname, std::string& errmes);
