// Sizes of coefficients and variables once the run-time set sizes are known, and the checks
// against the largest 4-byte integer and the compiler's largest array.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

// Number of values of coefficient ("cs") or variable ("vc") csvcno: the product of the sizes of
// its argument sets (1 without arguments), times the string length of a string coefficient.
void kxcvsizi8(std::string_view csvctp, std::int32_t csvcno, std::int64_t& size, std::string& errmes);
// The same as a 4-byte count, checked against the largest 4-byte integer.
void kxcvsiz(std::string_view csvctp, std::int32_t csvcno, std::int32_t& size, std::string& errmes);
// Bytes of the values (a string coefficient: one byte per character).
void kxcvsizbytes(std::string_view csvctp, std::int32_t csvcno, std::int64_t& sizebytes, std::string& errmes);
// 4-byte product of dimsizes(1..ndim); an array too large for it stops the run (15500).
void kxtarsz(std::int32_t ndim, const std::int32_t* dimsizes, std::string_view arraydescstring,
             std::int32_t& totalsize, std::string& errmes);
// Checks one coefficient or variable against the compiler's largest array.
void kxtarsz2(std::string_view csvctp, std::int32_t csvcno, std::string& errmes);
// Sizes of objects whose argument sets stand end to end in obstn (4-byte products).
void kxobsz(std::int32_t mmnob, std::int32_t numob, const vt::array1<std::int32_t>& obnind, std::int32_t dobstn,
            const vt::array1<std::int32_t>& obstn, const vt::array1<char>& obinch, std::int32_t mmnst,
            const vt::array1<std::int32_t>& stsz, vt::array1<std::int32_t>& obsz, std::string& errmes);
// Bytes of the storage of an allocated coefficient.
std::int64_t kxcssizebytes(std::int32_t csno);
// Bytes of one value of a coefficient of type cstp: 'r' real (8 in double precision, else 4),
// 'i' integer 4, 's' one character of a string 1, any other type 0.
inline std::int64_t cs_value_bytes(char cstp, bool usedoublec) {
    switch (cstp) {
        case 'r': return usedoublec ? 8 : 4;
        case 'i': return 4;
        case 's': return 1;
        default: return 0;
    }
}
// Records needed to hold coefficient csno (180 values a record, plus two).
std::int64_t kxcsmr(std::int32_t csno, std::string& errmes);

namespace vt_sizes {
// The largest 4-byte integer from the system facts; a text that is no positive integer stops
// the run as routine `rout`.
std::int32_t max_int(const char* rout);
// The limit of a count: max int times 1.01, both in single precision.
double count_limit(std::int32_t maxint);
// The description of a coefficient or variable in messages ("Coefficient " + 12-character name).
std::string description(std::string_view csvctp, std::int32_t csvcno);
}  // namespace vt_sizes
