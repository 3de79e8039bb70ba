// The "how much data" line of a text data file: the sizes, type, order, header, long name and
// coefficient that introduce the values of one array.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/vt_array1.hpp"

namespace textdata {
// Most sizes a how-much-data line may give.
inline constexpr std::int32_t maxdimtextfile = 12;
}  // namespace textdata

// Reads the next how-much-data line from unit actun (over as many lines as it takes, up to its
// ";"). dimsz (15 entries) receives the sizes, numdim their number. With knowtp the type words
// are checked against dattp; dattp returns the type found ("x" after a refusal without knowtp).
// dftopt (3 characters; not written when empty) returns "row", "col" or "sso" ("xxx" after a
// refusal). header and lname are fields whose size on entry is their width. imeof: the file
// ended before the line began. isok false: the line was refused (recovery mode only; otherwise
// the run ends). With cfchk the sizes are checked against the sets of the coefficient named.
void txhmdf2(std::int32_t actun, vt::array1<std::int32_t>& dimsz, std::int32_t& numdim, bool knowtp, char& dattp,
             std::string& dftopt, bool& imeof, bool& isok, std::int32_t& lengthstrings, bool& hdfnd,
             std::string& header, bool& lnfnd, std::string& lname, bool cfchk, bool& cffnd, std::int32_t mdstnm,
             std::int32_t ndstnm, const vt::array1<std::string>& dsstnm, const vt::array1<std::int64_t>& dssetsize,
             std::string& csname, bool& argfound, bool& argok, std::int32_t& narg, vt::array1<std::int32_t>& arg,
             vt::array1<std::string>& arge, std::string& argstring, std::string& errmes);
// txhmdf2 without the coefficient check (cfchk must be false).
void txhmdf(std::int32_t actun, vt::array1<std::int32_t>& dimsz, std::int32_t& numdim, bool knowtp, char& dattp,
            std::string& dftopt, bool& imeof, bool& isok, std::int32_t& lengthstrings, bool& hdfnd,
            std::string& header, bool& lnfnd, std::string& lname, bool cfchk, bool& cffnd, std::int32_t mdstnm,
            std::int32_t ndstnm, const vt::array1<std::string>& dsstnm, std::string& csname,
            vt::array1<std::int32_t>& arg, vt::array1<std::string>& arge, std::string& errmes);
