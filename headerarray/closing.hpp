// Closing a newly written header-array file after its check for duplicate headers, and the
// availability of set element names on Solution-type files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// Closes the new header-array file on unit with status "keep" or "delete".
void clnwhf(std::int32_t unit, std::string_view status, std::string& errmes);
// Lists the headers, checks duplicates, applies the duplicate-header policy and closes.
void clnw4bh4(std::int32_t unit, std::string_view status, bool ishafile, std::string& errmes);
// Reports names of head(1..nhead) that are equal apart from letter case; disthd tells whether
// all are distinct.
void duphd(std::int32_t mmhead, std::int32_t nhead, const vt::array1<std::string>& head, bool& disthd,
           std::string& errmes);
// Whether the element names of the sets are on the file (stelav) and how many there are.
// stelst (mmnst status strings of stelst_len characters) is work space.
void vthmel(std::int32_t rduni, std::string_view thisreadtype, std::int32_t mmnst, std::int32_t numst,
            const vt::array1<std::int32_t>& ssz, bool& stelav, vt::array1<std::string>& stelst,
            std::int32_t stelst_len, std::int32_t& sizestel, std::string& errmes);
