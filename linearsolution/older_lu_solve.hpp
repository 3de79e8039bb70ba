// The solve with LU factors of the older layout (diagonal blocks factorised row by row,
// off-diagonal blocks stored as they are), as an old LU file holds them.
#pragma once

#include <cstdint>

// First and last position of the diagonal-block factors in a and icn.
namespace ma28g {
inline std::int32_t idisp[2] = {0, 0};
inline void reset() { idisp[0] = idisp[1] = 0; }
}  // namespace ma28g

// Largest value set to zero in singular rows by the last solve.
namespace ma30h {
inline float mresid = 0.0f;
inline void reset() { mresid = 0.0f; }
}  // namespace ma30h

namespace ma28f {
inline float resid = 0.0f;
inline void reset() { resid = 0.0f; }
}  // namespace ma28f

// x = A^-1 b (mtype 1) or A^-T b (other mtype) in place in rhs (n values, 1-based arrays as
// pointers to their first element); a and icn hold licn positions; ikeep is n x 5, column by
// column (LENR, IP, IQ, LENRL, LENOFF); w is n reals of work. The factors are checked first:
// inconsistent ones stop the run (15300).
void ma28c(std::int32_t n, float* a, std::int32_t licn, const std::int32_t* icn, std::int32_t* ikeep, float* rhs,
           float* w, std::int32_t mtype);

// The solve proper, with the columns of ikeep and the factor positions idisp.
void ma30c(std::int32_t n, const std::int32_t* icn, const float* a, std::int32_t licn, const std::int32_t* lenr,
           const std::int32_t* lenrl, const std::int32_t* lenoff, const std::int32_t* idisp, std::int32_t* ip,
           const std::int32_t* iq, float* x, float* w, std::int32_t mtype);
