// Stand-in for the left-hand-side nonzero storage `kxmnz` of the sizes-and-memory subsystem:
// the value, row and column arrays with their sizes, the growth routine kxsvramnz and the
// allocator allmnz, as the sparse LU routines use them. Deleted when the real module lands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

namespace kxmnz {

inline vt::array1<float> eqcoef;         // values, mmnz entries
inline vt::array1<std::int32_t> eqrow;   // row indices, mmnz1 entries
inline vt::array1<std::int32_t> eqcol;   // column indices, mmnz2 entries
inline std::int32_t mmnz = 0;
inline std::int32_t mmnz1 = 0;
inline std::int32_t mmnz2 = 0;
inline std::int32_t mmnz48 = 0;
inline std::int32_t eqnz = 0;            // entries of the equation matrix of the step
inline std::int32_t numnwalnz = 0;       // re-allocations made for an old LU file
// Percentage above the minimum that a growth with trymore asks for first (the run's
// growth-rate setting; 0 grows to the minimum exactly).
inline std::int32_t growthpercent = 50;

// Enlarges the arrays selected by dowhich ("fr": values and row indices, "3": column
// indices) to at least newminvalue elements, keeping their contents. Failures stop the run.
void kxsvramnz(std::string_view caller, std::string_view dowhich, bool trymore, std::int64_t newminvalue,
               bool& reallocnotdone, std::string& errmes);

// Action "e": releases the arrays and allocates mmnz = size and mmnz1 = mmnz2 = size1
// (contents not kept). A failure returns with errmes beginning "E".
void allmnz(std::string_view action, std::int32_t size, std::int32_t size1, std::string& errmes);

inline void reset() {
    eqcoef.clear();
    eqrow.clear();
    eqcol.clear();
    mmnz = mmnz1 = mmnz2 = mmnz48 = 0;
    eqnz = 0;
    numnwalnz = 0;
    growthpercent = 50;
}

}  // namespace kxmnz
