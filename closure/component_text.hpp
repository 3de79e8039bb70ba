// Component lists as text: a pointer list or a choice in progress listed variable by variable,
// the candidates of one variable, and runs of component numbers as compressed lines
// (3, 5, 8 - 12, 20).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "closure/pointer_lists.hpp"

using svec1 = vt::array1<std::string>;

// Lists the pointer list numcom, totlis, list (capacity mmlist) under the description descri:
// var the variable names, len1 their component counts; lines of width llinew on unit (0 the
// terminal).
void whichc(std::int32_t unit, std::int32_t nvar, const svec1& var, const ivec1& len1, const ivec1& numcom,
            std::int32_t mmlist, std::int32_t totlis, const ivec1& list, std::string_view descri, std::int32_t llinew,
            std::string& errmes);
// Lists a choice in progress: counts scomp, flags sset (variable 1 after sksset positions),
// setch the flag of a chosen component.
void chwch(std::int32_t unit, std::int32_t nvar, const svec1& vnam, const ivec1& ncomp, const ivec1& scomp,
           std::int64_t dsset, std::int64_t sksset, const std::string& sset, std::string_view setdes, char setch,
           std::int32_t linwid, std::string& errmes);
// Describes the components of variable wanted held by the list comp, totlis, list, whose entries
// for wanted start after nlistu entries.
void avlc(std::string_view desc, std::int32_t nvar, std::int32_t wanted, const svec1& var, const ivec1& vectle,
          const ivec1& comp, std::int32_t mmlist, std::int32_t totlis, const ivec1& list, std::int32_t nlistu,
          std::int32_t llinew, std::string& errmes);

// Prints comp(nignor+1 .. nignor+total) (an array of ndim entries) as number lines of at most
// min(maxwid, 200) characters.
void prcmp(std::int32_t unit, std::int32_t ndim, const ivec1& comp, std::int32_t total, std::int32_t nignor,
           std::int32_t maxwid, std::string& errmes);
// One number line: line(1..actwid) holds the first ndone numbers of comp(nignor+1 ..).
void prcmpc(std::int32_t ndim, const ivec1& comp, std::int32_t total, std::int32_t nignor, std::int32_t maxwid,
            std::string& line, std::int32_t& actwid, std::int32_t& ndone, std::string& errmes);
// Places the run comp(stseq..endseq) of consecutive numbers; newdn of them placed.
void prseqc(const ivec1& comp, std::int32_t stseq, std::int32_t endseq, std::int32_t width, std::int32_t& chleft,
            std::string& line, std::int32_t& newdn, bool& isroom, std::string& errmes);
// Places the range num1 - num2.
void prdshc(std::int32_t num1, std::int32_t num2, std::int32_t width, std::int32_t& chleft, std::string& line,
            bool& isroom, std::string& errmes);
// Places one number; which 1 asks for a separator before it on a line already begun.
void prnumc(std::int32_t number, std::int32_t which, std::int32_t width, std::int32_t& chleft, std::string& line,
            bool& isroom, std::string& errmes);
