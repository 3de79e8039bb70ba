// Words, quotes, case and name checks: case-insensitive comparison and search, splitting a line
// into words, adding and removing double quotes and suffixes, range lists, name rules and the
// duplicate test over a list of names.
//
// Text fields as in vt_text_number.hpp: an output field's size on entry is its width. Texts
// passed in and out (kdtrcs, vtomq, vtomsf) keep their length.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"
#include "runtime/vt_fixed_names.hpp"

// Case.
void chcs1(char orig, char& final, std::string& errmes);
void chcs(std::string_view orig, std::string& final, std::string& errmes);
// type "UPPER"/"upper" or "LOWER"/"lower".
void kdtrcs(std::string& string, std::string_view type, std::string& errmes);
// Equal ignoring letter case; the lengths must be equal too (trailing blanks count).
void iccheq(std::string_view name1, std::string_view name2, bool& answer, std::string& errmes);
// Equal ignoring letter case and trailing blanks.
void icceq2(std::string_view name1, std::string_view name2, bool& answer, std::string& errmes);

// Next word of line from position startp (1-based): line(tstart..tend).
void vtgnw3(std::string_view line, std::int32_t startp, bool isspch, std::string_view spch, bool quotsp, bool& found,
            std::int32_t& tstart, std::int32_t& tend, std::string& errmes);
void vtgnw2(std::string_view line, std::int32_t startp, bool isspch, std::string_view spch, bool& found,
            std::int32_t& tstart, std::int32_t& tend, std::string& errmes);
void vtgnwl(std::string_view line, std::int32_t startp, bool& found, std::int32_t& tstart, std::int32_t& tend,
            std::string& errmes);

// Quotes and suffixes.
void vtomq(std::string& string, std::string& errmes);
void vtadqn(std::string_view inputstring, std::string& outputstring, std::string& errmes);
void vtomsf(std::string& str1, std::string_view suffix, std::string& errmes);

// Range lists: numbers in increasing order, one call each (isnew true), then one closing call.
// line is the caller's buffer of usable width min(llwid, its size); curend its used length.
void vtlstc(std::int32_t lunit, std::int32_t llwid, std::string& line, bool isnew, std::int32_t newnum, bool& islast,
            std::int32_t& last, std::int32_t& rngst, std::int32_t& curend, std::string& errmes);
void vtlspr(std::int32_t lunit, std::string& line, std::int32_t actwid, std::int32_t& curend, std::int32_t rngst,
            std::int32_t rngend, bool mustpr, std::string& errmes);

// Name rules of a kind ("coefficient", "variable", ..., "set element", "Set element").
// message receives the explanation of a refusal.
void vtchname(std::string_view typestring, std::string_view nametocheck, bool checkallcharasexpected, bool& isok,
              std::string& message, std::string& errmes);
void vtchname2(std::string_view typestring, std::string_view nametocheck, bool checkallcharasexpected,
               std::int32_t allowedmaxlength, bool& isok, std::string& message, std::string& errmes);

// State kept by vtcda from one call to the next.
namespace vtcda_saved {
inline std::string previous_action;
inline std::int32_t end_position = 0;
inline std::int32_t skips = 0;
inline void reset() {
    previous_action.clear();
    end_position = 0;
    skips = 0;
}
}  // namespace vtcda_saved

// First duplicate pair among numstrings names: action "first", "allfirst" or "allcontinue".
void vtcda(std::string_view action, std::int32_t numstrings, const vt::array1<std::string>& chararray,
           std::int32_t lenstringstocheck, bool ignorecase, bool& isdup, std::int32_t& duppos1,
           std::int32_t& duppos2, std::string& errmes);
// The same over names kept at one fixed width (the element store).
void vtcda(std::string_view action, std::int32_t numstrings, vt::fixed_names_view chararray,
           std::int32_t lenstringstocheck, bool ignorecase, bool& isdup, std::int32_t& duppos1,
           std::int32_t& duppos2, std::string& errmes);
// The same over a run of string names (positions 1..chararray.size() of the span).
void vtcda(std::string_view action, std::int32_t numstrings, std::span<const std::string> chararray,
           std::int32_t lenstringstocheck, bool ignorecase, bool& isdup, std::int32_t& duppos1,
           std::int32_t& duppos2, std::string& errmes);

// Searches.
void gicfd(std::string_view name, std::int32_t arrdim, const vt::array1<std::string>& array, std::int32_t stpos,
           std::int32_t number, bool& found, std::int32_t& pos, std::string& errmes);
void gicfd(std::string_view name, std::int32_t arrdim, vt::fixed_names_view array, std::int32_t stpos,
           std::int32_t number, bool& found, std::int32_t& pos, std::string& errmes);
void gicfdi8(std::string_view name, std::int64_t arrdim, const vt::array1<std::string>& array, std::int64_t stpos,
             std::int64_t number, bool& found, std::int64_t& pos, std::string& errmes);
void iarfd(std::int32_t ival, std::int32_t dim, const vt::array1<std::int32_t>& iarray, std::int32_t stpos,
           std::int32_t number, bool& found, std::int32_t& pos, std::string& errmes);
