// Solutions carried between subintervals and into the simulation results: the end-of-subinterval
// solutions on the ENS and PNS work files (kxceps, with the writer wrens) and the end solution
// copied into the results array (kxetsp).
//
// ENS and PNS files (sequential, unformatted) hold nsubto + 1 columns, the cumulative solution
// first, each as one counted real block (fill 4 blanks) of ncol values. pndsol and endsol are
// held column after column with mbncol rows each.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/vt_array1.hpp"

// Writes the end-of-subinterval solutions endsol(., 1 .. nsubto+1) to the ENS file from its start.
void wrens(std::int32_t ensun, std::int32_t mbncol, std::int32_t ncol, std::int32_t nsubto,
           const vt::array1<float>& endsol, std::string& errmes);

// Between subintervals: at the first (ksint 1) pndsol becomes zero. Later, when the subinterval
// just done was accepted (no automatic accuracy, or accok), pndsol becomes its end solution from
// the ENS file and is copied to the PNS file; when it is to be redone, pndsol is read back from
// the PNS file. A work file that is needed and not open is an internal error (15300).
void kxceps(std::int32_t mbncol, vt::array1<float>& pndsol, std::int32_t ensun, std::int32_t pnsun, bool ensop,
            bool pnsop, std::int32_t ncol, std::int32_t nsubto, bool autacc, bool accok, std::int32_t ksint,
            std::string& errmes);

// Copies the end solution into the simulation results, variable after variable, ncp(v) values
// each: variables of status vcstat 'c' (condensed) or 'b'/'B' (backsolved) from their block of
// endsol at vcwkst(v), every other variable zeros. A layout that does not fit (a block that
// disagrees with vcwkst, runs past endsol, or results past dsimres) stops with
// "E-VCWKST/SimResStart problem" (15300).
void kxetsp(std::int32_t numvc, const vt::array1<char>& vcstat, const vt::array1<std::int32_t>& ncp,
            const vt::array1<std::int32_t>& vcwkst, const vt::array1<float>& endsol, std::int64_t dsimres,
            vt::array1<float>& simres, std::string& errmes);
