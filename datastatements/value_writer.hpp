// The writer of one coefficient's or variable's values: as a header of a header-array file, as
// a text array, on the terminal, on the display file, or into output arrays of the caller; the
// whole item, or part of it over subsets and fixed elements.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// One item to one destination: csvctp "cs", "vc" or "uc" (updated values of a coefficient);
// writeto "har" (with set and element information), "han" (without), "txt", "ter", "dsp".
void kxwcuvv(std::string_view csvctp, std::int32_t csvcno, std::string_view writeto, std::int32_t wrun,
             std::string_view headin, std::string_view speclname, bool writetextarrayheading, bool writereal,
             std::string& errmes);

// The general writer. writeto as for kxwcuvv, or "arr-gaps" / "arr-nogaps" to copy into the
// output arrays (single unless copytooutarraydbl or copytooutintarray). speclname: blank for the
// item's own long name, "%none%" for a blank one. With usearginfo, argsetno/argeltno (at least
// as many entries as the item has arguments) give each argument's set and fixed element (0 for
// the whole set); only the first numsstouse SUBSET statements are searched for subset chains.
// writereal lets an integer coefficient go into the real or double output array.
void kxwcvva(std::string_view csvctp, std::int32_t csvcno, bool writeupdatedvalues, std::string_view writeto,
             std::int32_t thiswrun, std::string_view headin, std::string_view speclname, bool writetextarrayheading,
             std::string_view txoo, std::string_view datsep, bool writereal, std::int64_t dimoutarray,
             std::span<float> outarray, std::int64_t outarraystartpos, bool copytooutarraydbl,
             std::int64_t dimoutarraydbl, std::span<double> outarraydbl, std::int64_t outarraydblstartpos,
             bool copytooutintarray, std::int64_t dimoutintarray, std::span<std::int32_t> outintarray,
             std::int64_t outintarraystartpos, bool usearginfo, std::span<const std::int32_t> argsetno,
             std::span<const std::int32_t> argeltno, bool ignorepostsimss, std::int32_t numsstouse,
             std::string& errmes);

// The subset chains of a write: for each of the nind arguments not fixed to an element
// (localargeltno 0), the SUBSET statements from the written set localargsetno up to the declared
// set fullargsetno. nssmap (15): the chain's length, negative for an intertemporal written set;
// ssdecn (60): the statement numbers of all chains end to end; ssmpsk (60): per entry the map's
// start less one (positive chains) or the statement number (negative chains).
void parse_subsets(std::int32_t nind, vt::array1<std::int32_t>& nssmap, vt::array1<std::int64_t>& ssmpsk,
                   vt::array1<std::int32_t>& ssdecn, bool ignorepostsimss, std::int32_t localnumsstouse,
                   const vt::array1<std::int32_t>& localargeltno, const vt::array1<std::int32_t>& localargsetno,
                   const vt::array1<std::int32_t>& fullargsetno, std::string& errmes);
