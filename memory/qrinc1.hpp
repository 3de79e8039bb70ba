// Shared run data of the sizes and memory subsystem: the argument-set lists of coefficients and
// variables, with their bounds.
#pragma once

#include <cstdint>

#include "modeltables/table_alloc.hpp"

namespace qrinc1 {

// Argument set numbers of all coefficients end to end (bound dcsstn).
inline vt_tables::column<std::int32_t> csstn;
inline std::int32_t dcsstn = 0;
// Argument set numbers of all variables end to end: those of variable v follow those of 1..v-1.
inline vt_tables::column<std::int32_t> vcstn;
inline std::int32_t dvcstn = 0;

inline void reset() {
    csstn.reset();
    dcsstn = 0;
    vcstn.reset();
    dvcstn = 0;
}

}  // namespace qrinc1
