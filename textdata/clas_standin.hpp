// Stand-in for the argument-list parser of the variable and component choice, until that
// subsystem lands: the check-only action "w" that the how-much-data parser uses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// Parses "(name,name,...)" from position 1 of text against the set names dsstnm(1..ndstnm):
// a set name gives its number; with elementsok any other name (quoted or not) is an element,
// given as -k with its name in arge(k). syntaxok: the list is well formed; namesok: every name
// was accepted; closefound: the ")" was found, at endpos (1-based).
void clas(char action, std::string_view text, std::int32_t mdstnm, std::int32_t ndstnm,
          const vt::array1<std::string>& dsstnm, bool elementsok, std::int32_t maxargs, std::int32_t& narg,
          vt::array1<std::int32_t>& arg, vt::array1<std::string>& arge, bool& syntaxok, bool& namesok,
          bool& closefound, std::int32_t& endpos, bool check, std::string& errmes);
