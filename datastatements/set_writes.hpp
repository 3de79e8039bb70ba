// Writing sets (one set to a header-array, text or GAMS file; all sets with known elements to a
// header-array file) and coefficients in GAMS form. The sets are those of the model tables
// (stnam, ssz, stelst, stadd, stlb, stelhd, stpostsim) with their names in the element store.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Set setno to the file on actun in the form flform: 'h' a character header (header, lname),
// 't' a string list of the text data form, 'g' a GAMS SET statement.
void kxwse(char flform, std::int32_t actun, std::int32_t setno, std::string_view header, std::string_view lname,
           std::string& errmes);

// Every set with known elements to the header-array file on actun: the sets of the ordinary part
// when fstpas, those of the post-simulation part on the third post-simulation pass. Each keeps
// the header its elements were read from unless another set shares it; the others get their
// number (plus multiples of numst on a clash) in four digits.
void kxwase(char flform, std::int32_t actun, bool fstpas, bool postsimpass3, std::string& errmes);

// The headers kxwase gives the sets (blank for a set it passes over); refused when a four-digit
// header would go above 9999.
std::string kxwase_header(std::int32_t setno, std::string& errmes);

// Set setno as a GAMS SET statement.
void kxwseg(std::int32_t actun, std::int32_t setno, std::string& errmes);

// A coefficient as a GAMS PARAMETER (SCALAR without arguments): dattp 'r' values from arr, 'i'
// from iarr, each shaped by its seven bounds (d, id), over the argument sets stn (csdim of them).
// wrsets writes the argument sets not yet marked 'w' in setdn (one mark per set) first; gmshsa
// names the argument sets on the heading line; gmdesc is its text; report: the write report.
void kxwrig(std::int32_t actun, char dattp, std::int32_t csdim, const std::array<std::int64_t, 7>& d,
            std::span<const float> arr, const std::array<std::int64_t, 7>& id, std::span<const std::int32_t> iarr,
            std::string_view csname, const std::array<std::int32_t, 7>& stn, bool report, bool wrsets,
            std::int32_t mmnst2, std::span<char> setdn, bool gmshsa, std::string_view gmdesc, std::string& errmes);
