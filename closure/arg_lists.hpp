// Argument lists written against a variable name, x(com,"e1"), or alone, (com,reg): the parser
// clas, the conversion of one variable's arguments into component numbers (clcmpa, clcma1) and
// the position of an element in an array of several dimensions (vtparg).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "closure/pointer_lists.hpp"

// State kept by clas between the pieces of one list (one list at a time in the program).
namespace clas_state {
inline std::int32_t state = 1;  // 1 "(" due, 2 an argument due, 3 "," or ")" due, 4 ":" due
inline void reset() { state = 1; }
}  // namespace clas_state

// Parses an argument list: action s starts a list that may go on in later pieces, c continues
// it, w takes the whole list from line. Set names are sought in stnam(1..numst); argeok allows
// elements in double quotes; with cfchk every element is followed by ":" and its set. Results:
// narg, arg (set number; 0 an element; minus the set number for an element with its set), arge
// (element names, blank for sets), syntok, argok, fndend (the ")" was found, at 1-based endpos).
void clas(char action, std::string_view line, std::int32_t mmnst, std::int32_t numst,
          const vt::array1<std::string>& stnam, bool argeok, std::int32_t mmarg, std::int32_t& narg, ivec1& arg,
          vt::array1<std::string>& arge, bool& syntok, bool& argok, bool& fndend, std::int32_t& endpos, bool cfchk,
          std::string& errmes);

// The component numbers of variable vname (among vcnam(1..numvc), or cvclvn when levok) that the
// arguments arg, arge name, into comps(skcomp+1 .. skcomp+ncmp), argument 1 varying fastest.
// vcnind are the variables' argument counts and vcstn their argument sets one variable after
// another. Sets, elements and subset maps come from the run-time set store. Bad arguments stop
// the run outside recovery mode; in it argok is false.
void clcmpa(std::string_view vname, std::int32_t mmarg, std::int32_t narg, const ivec1& arg,
            const vt::array1<std::string>& arge, std::int32_t numvc, const vt::array1<std::string>& vcnam,
            const ivec1& vcnind, const ivec1& vcstn, std::int32_t mmcomp, std::string_view dname,
            std::int32_t skcomp, ivec1& comps, std::int32_t& ncmp, bool levok, const vt::array1<std::string>& cvclvn,
            bool& argok, bool& isinc, std::string& errmes);

// Position of the element args(1..narg) of an array with sizes argsz(1..narg): fastin "f" first
// index fastest (narg up to 10), "l" last index fastest (up to 7); 1 for narg 0.
std::int32_t vtparg(char fastin, std::int32_t mmarg, std::int32_t narg, const ivec1& argsz, const ivec1& args,
                    std::string& errmes);
