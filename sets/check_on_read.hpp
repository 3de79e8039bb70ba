// The check on read: the set and element information stored with a header against what the
// model expects of the coefficient a READ takes from it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "headerarray/vtbas2.hpp"

// Compares the header's information with coefficient csno as the READ gives it (set and element
// number of each argument, element number 0 for an argument over its set; rssz the sizes of the
// file's arguments). chstel: letters for set names, element names and the coefficient name ('f'
// fatal, 'w' warning, 'n' not compared), then 'y' for the exact comparison. A fatal mismatch
// ends the run; a warning is counted, leaves errmes "W-Check-on-read warning" and ok false.
// The three spans hold at least csnind(csno) entries (rssz: one per file argument, up to 7).
void kxcse(std::string_view chstel, std::string_view header, std::int32_t csno,
           std::span<const std::int32_t> rdargsetno, std::span<const std::int32_t> rdargeltno,
           std::span<const std::int64_t> rssz, const vtbas2::tphasetandeltinfo& readhasetandeltinfo,
           const vtbas2::tphabasicinfo& thishabasicinfo, bool& ok, std::string& errmes);
