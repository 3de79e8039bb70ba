// The reader of one coefficient's values from a header-array file or a text data file: the whole
// coefficient, or part of it over subsets of its argument sets and fixed elements.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// filetype 'h' (header-array file, the header given) or 't' (next array of a text file); actp
// "cs" current values (allocated first when needed) or "uc" updated values. rdargsetno and
// rdargeltno (at least the coefficient's argument count, at most 7) give the set each argument
// is read over and its fixed element (0 for the whole set). The check-on-read setting chstel is
// applied to the header's set and element information. txoo: blank after a header read, the
// order found after a text read.
void kxrdpcu(std::int32_t readunit, char filetype, std::string_view header, std::string_view actp, std::int32_t csno,
             std::span<const std::int32_t> rdargsetno, std::span<const std::int32_t> rdargeltno, bool doingpostsim,
             std::string_view chstel, bool report, std::string& txoo, std::string& errmes);
