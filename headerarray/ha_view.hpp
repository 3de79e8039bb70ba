// A one-dimensional view of a caller's array with its own element stride; elements 1..size.
#pragma once

#include <cstdint>
#include <type_traits>

template <class T>
struct ha_view {
    T* base = nullptr;       // element 1
    std::int64_t size = 0;   // number of elements
    std::int64_t stride = 1; // distance between elements, in T

    ha_view() = default;
    ha_view(T* b, std::int64_t n, std::int64_t s = 1) : base(b), size(n), stride(s == 0 ? 1 : s) {}
    // A view of mutable data is also a view of constant data.
    template <class U, class = std::enable_if_t<std::is_same_v<const U, T> && !std::is_same_v<U, T>>>
    ha_view(const ha_view<U>& v) : base(v.base), size(v.size), stride(v.stride) {}

    T& operator()(std::int64_t k) const { return base[(k - 1) * stride]; }
};
