// The argument groups of the text data routines: the run-time set tables that labels and
// captions name, and the four kinds of array that a value transfer works on.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "runtime/vt_array1.hpp"

namespace textdata {

// Number of entries of the dimension arrays (sizes, starts, counts, element numbers).
inline constexpr std::int32_t max_dims = 15;
// Most dimensions whose values the text transfer lays out or reads.
inline constexpr std::int32_t max_transfer_dims = 10;

// The run-time set tables as the text routines see them. Null tables stand for empty ones.
struct txsets {
    std::int32_t mmnst = 0;
    const vt::array1<std::string>* stnm = nullptr;   // set names
    const vt::array1<char>* stelst = nullptr;        // 'k' where a set's element names are known
    const vt::array1<std::int64_t>* elad = nullptr;  // position in stel of each set's first element
    std::int32_t lenstringsinstel = 12;
    std::int64_t mmel = 0;
    const vt::array1<std::string>* stel = nullptr;  // element names

    const vt::array1<std::string>& names() const;
    const vt::array1<char>& states() const;
    const vt::array1<std::int64_t>& starts() const;
    const vt::array1<std::string>& elements() const;
    // True when set s (1-based) exists and its element names are known.
    bool known(std::int32_t s) const;
    // Name of element i (1-based) of set s, whose names must be known; blank when out of range.
    std::string element(std::int32_t s, std::int64_t i) const;
    // 4-byte copies of elad and mmel for the routines that take 4-byte addresses; a value out of
    // the 4-byte range stops the run.
    vt::array1<std::int32_t> starts_i4(std::string& errmes) const;
    std::int32_t mmel_i4(std::string& errmes) const;
};

// Exactly one kind is in use; the others are left empty. Strings: elements of
// lenstringsinmemory characters in chararray, characters charstpos .. charstpos +
// lenstringstoreadorwrite - 1 of each taking part.
struct txarrays {
    bool usesinglearray = false;
    std::span<float> singlearray;
    bool usedoublearray = false;
    std::span<double> doublearray;
    bool useintarray = false;
    std::span<std::int32_t> intarray;
    bool usechararray = false;
    std::span<char> chararray;
    std::int32_t lenstringsinmemory = 0;
    std::int32_t charstpos = 1;
    std::int32_t lenstringstoreadorwrite = 0;

    std::int32_t kinds_in_use() const {
        return int(usesinglearray) + int(usedoublearray) + int(useintarray) + int(usechararray);
    }
};

// A dimension array of 15 entries, all `fill`.
inline vt::array1<std::int32_t> dims_i4(std::int32_t fill = 1) { return vt::array1<std::int32_t>(max_dims, fill); }
inline vt::array1<std::int64_t> dims_i8(std::int64_t fill = 1) { return vt::array1<std::int64_t>(max_dims, fill); }

}  // namespace textdata
