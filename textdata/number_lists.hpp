// Number lists typed at the terminal (or taken from the Stored-input file) or read from a text
// unit into chosen positions of an array, the reader of one word of such a list (with its
// repeat count n*value), and lists of strings, one line each.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

namespace textdata {
// Longest value line accepted, and the width of the line buffer that shows a longer one.
inline constexpr std::int32_t mmline = 500;
inline constexpr std::int32_t mmread = 510;
}  // namespace textdata

// readun 0: the terminal; otherwise an open text unit. style "vt" (the package's own list syntax)
// or "ft" (one unformatted record). `number` values go to positions st, st + jump, ... (1-based)
// of the one array whose use flag is true. doneok is false when a unit ran out or held bad data
// in recovery mode; outside recovery mode bad data ends the run (class 17000).
void vtinrdia(std::int32_t readun, std::string_view style, bool usesinglearray, std::span<float> singlearray,
              bool usedoublearray, std::span<double> doublearray, bool useintarray,
              std::span<std::int32_t> intarray, std::int64_t st, std::int64_t number, std::int64_t jump,
              bool& doneok, std::string& errmes);
void vtinrda(std::int32_t readun, std::string_view style, bool usesinglearray, std::span<float> singlearray,
             bool usedoublearray, std::span<double> doublearray, std::int64_t st, std::int64_t number,
             std::int64_t jump, bool& doneok, std::string& errmes);
void vtini3(std::int32_t readun, std::string_view style, std::span<std::int32_t> arr, std::int64_t st,
            std::int64_t number, std::int64_t jump, bool& doneok, std::string& errmes);
void vtini2(std::int32_t readun, std::string_view style, std::int32_t dim, std::span<std::int32_t> arr,
            std::int32_t st, std::int32_t number, std::int32_t jump, bool& doneok, std::string& errmes);
// Integers typed at the terminal; a failed read is an internal error.
void vtinia(std::int32_t dim, vt::array1<std::int32_t>& arr, std::int32_t st, std::int32_t number,
            std::int32_t jump, std::string& errmes);
void vtinra(std::int32_t readun, std::string_view style, std::int32_t dim, std::span<float> arr, std::int32_t st,
            std::int32_t number, std::int32_t jump, bool& doneok, std::string& errmes);
// `number` lines, each the non-comment part of its line cut or padded to lenstringstoread,
// into characters charstpos .. of strings st, st + jump, ... of stringarray (strings of
// lenstringsinmemory characters, maxnumstrings of them).
void vtinca(std::int32_t readun, std::string_view style, std::int64_t maxnumstrings, std::int64_t st,
            std::int64_t number, std::int64_t jump, std::int32_t lenstringsinmemory, std::int32_t charstpos,
            std::int32_t lenstringstoread, bool& doneok, std::string& errmes, std::span<char> stringarray);
// One word "value" or "n*value": isok, the count n and the value of the kind asked for; on
// failure mes says why and errpos where (1-based within the word).
void vtctmrdi(std::string_view charst, bool needsingle, bool needinteger, bool& isok, std::int64_t& number,
              float& singlevalue, double& doublevalue, std::int32_t& intvalue, std::string& mes,
              std::int32_t& errpos, std::string& errmes);
void vtctmr(std::string_view charst, bool& isok, std::int64_t& number, float& value, std::string& mes,
            std::int32_t& errpos, std::string& errmes);
