// A 1-based view of a caller's array, as the sparse LU routines take their arrays: v(i) for
// i = 1..n, bounds checked in debug and sanitizer builds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace sparselu {

template <typename T>
struct view1 {
    T* p = nullptr;
    std::int64_t n = 0;

    view1() = default;
    view1(T* base, std::int64_t len) : p(base), n(len) {}

    T& operator()(std::int64_t i) const {
#if defined(VT_BOUNDS_CHECK)
        if (i < 1 || i > n) {
            std::fprintf(stderr, "sparse LU array: index %lld outside 1..%lld\n", static_cast<long long>(i),
                         static_cast<long long>(n));
            std::abort();
        }
#endif
        return p[i - 1];
    }
    // The view from position i on (i = n + 1 gives an empty view).
    view1 from(std::int64_t i) const { return view1(p + (i - 1), n - (i - 1)); }
    // Address of position i (for BLAS calls).
    T* at(std::int64_t i) const { return p + (i - 1); }
};

}  // namespace sparselu
