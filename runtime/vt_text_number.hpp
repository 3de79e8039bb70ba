// Text and number conversion: integers to text, text to numbers, size texts, months,
// placing a text in a field with an ellipsis, ranking, and three small integer helpers.
//
// Text fields: an output field is a std::string whose size on entry is its width; the routine
// fills it to that width (left-aligned, blank-padded). Input texts are views; trailing blanks
// are padding. errmes receives the error text of a routine that reports instead of stopping.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// Writing integers.
void vtpitc(std::int32_t posint, std::string& chr, std::int32_t& length, std::string& errmes);
// The digits vtpitc writes for posint, without padding.
inline std::string pitc_text(std::int32_t posint, std::string& errmes) {
    std::string chr(10, ' ');
    std::int32_t length = 0;
    vtpitc(posint, chr, length, errmes);
    return chr.substr(0, static_cast<std::size_t>(length > 0 ? length : 0));
}
void vtpi8tc(std::int64_t posint, bool usecomma, std::string& chr, std::int32_t& length, std::string& errmes);
void vtaitc(std::int32_t ival, std::string& chr, std::int32_t& length, std::string& errmes);
void vtistc(std::int32_t ival, std::string& chr, std::int32_t& lchar, std::string& errmes);

// Reading numbers. vtchti/vtchti8 expect digits; a negative or unreadable text gives a negative
// result (-1 when nothing readable), errmes "E-Character is not a digit" and the error-return lines.
void vtchti(std::string_view char1, std::int32_t& int1, std::string& errmes);
void vtchti8(std::string_view char1, std::int64_t& int8, std::string& errmes);
void vtchtr(std::string_view ch, bool& isok, float& value, std::string& errmes);
void vtchtdbl(std::string_view ch, bool& isok, double& value, std::string& errmes);
void vtctip2(std::string_view chstr, bool& alldigits, bool& okbuttoolarge, std::string& mess, std::int32_t& ival,
             std::string& errmes);
void vtctip(std::string_view chstr, bool& isint, std::int32_t& ival, std::string& errmes);
void vtctai(std::string_view chstr, bool& isint, std::int32_t& ival, std::string& errmes);
void vtcti8p(std::string_view chstr, bool& isinti8, std::int64_t& inti8, std::string& errmes);
void vtalldg(std::string_view thisstring, bool& arealldigits, std::string& errmes);
void vtisdg(char ch, bool& answer, std::string& errmes);
void vtislt(char ch, bool& answer, std::string& errmes);
// values holds maxnumvalues entries (1-based).
void vtpli(std::string_view inputstring, std::int32_t maxnumvalues, std::int32_t& numvalues,
           vt::array1<std::int32_t>& values, bool& doneok, std::string& errmes);
void vti8toi4(std::int64_t inti8, std::int32_t& inti4, std::string& errmes);
inline std::int64_t vtinti8(std::int32_t inti4) { return inti4; }

// Size texts such as "3x4x5".
void vtcxsz(std::int32_t acdim, std::int32_t d1, std::int32_t d2, std::int32_t d3, std::int32_t d4, std::int32_t d5,
            std::int32_t d6, std::int32_t d7, std::string& chr, std::int32_t& lchar, std::string& errmes);
void vtcxsz2(std::int32_t& acdim, std::int32_t d1, std::int32_t d2, std::int32_t d3, std::int32_t d4, std::int32_t d5,
             std::int32_t d6, std::int32_t d7, std::string& chr, std::int32_t& lchar, std::string& errmes);
// dimarray holds 15 sizes (1-based).
void vtcxsz2i8(std::int32_t& acdim, const vt::array1<std::int64_t>& dimarray, std::string& chr, std::int32_t& lchar,
               std::string& errmes);
void vtcxsz3(std::int32_t& acdim, std::int32_t dimsizearray, const vt::array1<std::int32_t>& sizearray,
             std::string& chr, std::int32_t& lchar, std::string& errmes);

// Month number 1..12 of JAN..DEC (upper case only).
void vtcmn(std::string_view mmm, std::int32_t& month, bool& isok, std::string& errmes);

// Places incs in the field outcs: posch "l", "c" or "r" when it fits; posellipsis "l", "r", "c"
// or "d" (keep the suffix) chooses where ".." goes when it does not.
void vtptcs2(std::string_view posch, std::string_view incs, std::string& outcs, std::string_view posellipsis,
             std::string& errmes);
void vtptcs(std::string_view posch, std::string_view incs, std::string& outcs, std::string& errmes);

// Sorted copy of the first numbertorank values and, for each ranked position, the original one.
void vtrank(std::int32_t numbertorank, bool rankdown, const vt::array1<float>& rankingvalues,
            vt::array1<float>& rankedvalues, vt::array1<std::int32_t>& rankedorder2origorder, std::string& errmes);

// Every position of chr set to the single character ch.
void initch(std::string& chr, std::string_view ch, std::string& errmes);
// Product of the first numint values (1 for none); no overflow check.
void intprod(std::int32_t numint, const vt::array1<std::int32_t>& intarray, std::int32_t& intproduct,
             std::string& errmes);
// Sum of the first n values.
void inttot(std::int32_t dimarr, std::int32_t n, const vt::array1<std::int32_t>& intarr, std::int32_t& total,
            std::string& errmes);
