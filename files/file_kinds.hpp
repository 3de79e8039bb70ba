// File-kind codes and their suffixes, suffix replacement, short names and the package directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Package directory used when VTDIR is not set.
inline constexpr std::string_view vt_default_package_dir = "/opt/vortane";

// Suffix (4 characters, ".sl4") of a file-kind code; lsuf is always 4. An unknown code
// (letter case counts, trailing blanks do not) stops the run.
void vtsuf(std::string_view code, std::string& suffix, std::int32_t& lsuf, std::string& errmes);

// origfn with its suffix (from the last point on) replaced by newsuf. When newfn_width is not 0
// the new name must fit that many characters, else the run stops.
void vtcfe(std::string_view origfn, std::string_view newsuf, std::string& newfn, std::string& errmes,
           std::size_t newfn_width = 0);

// Start (from 1) of the last, possibly overlapping, occurrence of desch in chstr; 0 if none.
void vtfplc(std::string_view chstr, std::string_view desch, bool& found, std::int32_t& pos, std::string& errmes);

// The part of a path after its last directory separator.
void vtshfn(std::string_view thisfilename, std::string& shortfilename, std::string& errmes);

// The package directory (VTDIR, else the default); read once per run.
void getvtdir(std::string& env, std::int32_t& lenv, std::string& errmes);
