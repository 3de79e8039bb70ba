// Component numbers written as text, "3 5-9, 12": the reader clcmp2 (a list may run over several
// pieces of text), clcmp, the append steps pone and prange, and rdcmp, which reads input lines
// until a given count of numbers has been typed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "closure/pointer_lists.hpp"

// State kept by clcmp2 between the pieces of one list (one list at a time in the program).
namespace clcmp_state {
inline std::int32_t state = 1;  // 1 a number or the end due, 2 int1 read, 3 int1 and "-" read
inline bool comok = false;      // a comma may come next
inline std::int32_t int1 = 0;
inline std::int32_t int2 = 0;
inline void reset() {
    state = 1;
    comok = false;
    int1 = int2 = 0;
}
}  // namespace clcmp_state

// Outcomes of an append step.
namespace clcmp_append {
inline constexpr std::int32_t appended = 0;
inline constexpr std::int32_t duplicate = 1;
inline constexpr std::int32_t backwards = 2;  // a range M - N with M above N
inline constexpr std::int32_t no_room = 3;
}  // namespace clcmp_append

// Reads one piece of text into comp(skip+1 .. skip+nsofar) (capacity dcomp, named dname).
// action s starts a list, c continues it, e continues and ends it, w takes it whole. The list
// ends after ntot numbers, or (endni) at a word that is no part of it, or (endsco) at ";". With
// knvcsz an overflow is reported against variable vcname of vcsize components.
void clcmp2(char action, std::string_view line, bool knvcsz, std::string_view vcname, std::int32_t vcsize,
            std::int32_t dcomp, std::string_view dname, ivec1& comp, std::int32_t skip, std::int32_t ntot,
            std::int32_t& nsofar, bool& ok, bool& isinc, bool& fndend, std::int32_t& endpos, bool endni, bool endsco,
            bool dupok, std::string& errmes);
// clcmp2 without a variable.
void clcmp(char action, std::string_view line, std::int32_t dcomp, std::string_view dname, ivec1& comp,
           std::int32_t skip, std::int32_t ntot, std::int32_t& nsofar, bool& ok, bool& isinc, bool& fndend,
           std::int32_t& endpos, bool endni, bool endsco, bool dupok, std::string& errmes);

// Appends one number; ernum and erval as in clcmp_append (erval the number or the position).
void pone(std::int32_t dcomp, std::string_view dname, ivec1& comp, std::int32_t skip, std::int32_t number,
          std::int32_t& nsofar, bool& isinc, std::int32_t& ernum, std::int64_t& erval, std::string& errmes);
// Appends int1 .. int2.
void prange(std::int32_t dcomp, std::string_view dname, ivec1& comp, std::int32_t skip, std::int32_t int1,
            std::int32_t int2, std::int32_t& nsofar, bool& isinc, std::int32_t& ernum, std::int64_t& erval,
            std::string& errmes);

// Reads input lines (width llinew, at most 200) until ntot numbers are in comp(skip+1 ..);
// reply "ok", or "no" when a line was refused.
void rdcmp(std::int32_t dcomp, std::string_view dname, ivec1& comp, std::int32_t ntot, std::int32_t skip,
           std::int32_t llinew, std::string& reply, std::string& errmes);
