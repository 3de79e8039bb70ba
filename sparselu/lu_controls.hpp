// Controls of the sparse LU routines (ma48i) and the in-place sort of entry triples into
// column order (mc20a).
#pragma once

#include <cstdint>

// Positions of the control and status arrays (1-based), and their lengths.
namespace lu_arrays {
inline constexpr std::int32_t ncntl = 5;
inline constexpr std::int32_t nicntl = 9;
inline constexpr std::int32_t ninfo = 12;
}  // namespace lu_arrays

// cntl(5) and icntl(9) to the defaults; cntl(1) is 0.5 when debug switch 207 is on.
void ma48i(float* cntl, std::int32_t* icntl);

// Sorts maxa entries (a, inum, jnum) into column order in place; jptr(1..nc) receives the
// column starts, every jnum element becomes -jdisp. A column number (plus jdisp) outside
// 1..nc stops the run as an internal error.
void mc20a(std::int32_t nc, std::int32_t maxa, float* a, std::int32_t* inum, std::int32_t* jptr, std::int32_t* jnum,
           std::int32_t jdisp);
