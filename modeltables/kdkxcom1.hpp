// The model's set and variable tables (one row per set or variable, 1-based).
#pragma once

#include <cstdint>
#include <string>

#include "runtime/vt_array1.hpp"

namespace kdkxcom1 {

// Sets.
inline vt::array1<std::string> stnam;     // names, up to 12 characters
inline vt::array1<char> stelst;           // element status; 'k': names in the element store
inline vt::array1<std::int32_t> stadd;    // position of the first element name in the store
inline vt::array1<std::int64_t> eladi8;   // the same, 8-byte
inline vt::array1<std::int32_t> ssz;      // actual size, -1 until known

// Variables.
inline vt::array1<std::string> vcnam;     // names
inline vt::array1<std::int32_t> vcnind;   // number of arguments

// Seed of the random-number generator; empty until first used.
inline vt::array1<std::int32_t> origseedvalues;

inline void reset() {
    stnam.clear();
    stelst.clear();
    stadd.clear();
    eladi8.clear();
    ssz.clear();
    vcnam.clear();
    vcnind.clear();
    origseedvalues.clear();
}

}  // namespace kdkxcom1
