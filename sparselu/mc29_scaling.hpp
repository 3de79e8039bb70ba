// Row and column scaling factors by the Curtis-Reid method: natural logarithms r(i), c(j)
// that bring the nonzeros as close to 1 in magnitude as possible.
#pragma once

#include <cstdint>

// Status of the last mc19ax call.
namespace mc19b {
inline std::int32_t lp = 0;
inline std::int32_t ifail = 0;
inline void reset() {
    lp = 0;
    ifail = 0;
}
}  // namespace mc19b

// Any m x n matrix. a, irn, icn (ne); r (m); c (n); w (2m + 3n). ifail 0, -1 (m or n < 1),
// -2 (ne < 1); lp >= 1 receives the error lines.
void mc29a(std::int32_t m, std::int32_t n, std::int32_t ne, const float* a, const std::int32_t* irn,
           const std::int32_t* icn, float* r, float* c, float* w, std::int32_t lp, std::int32_t& ifail);

// Square n x n matrix; w (5n). Status in mc19b::ifail: 0, 1 (n < 1), 3 (index out of range).
void mc19ax(std::int32_t n, std::int32_t na, const float* a, const std::int32_t* irn, const std::int32_t* icn,
            float* r, float* c, float* w);
