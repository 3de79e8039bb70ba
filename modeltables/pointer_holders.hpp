// Holders through which the library reaches the arrays of a coefficient or variable that live in
// the generated code, whatever their element kind and rank, and their flattened views.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

namespace vt_pointers {

inline constexpr std::int32_t max_rank = 15;

// A non-owning view of an array of `rank` dimensions, column-major: its first element, the
// extent and lower bound of each dimension.
template <typename T>
struct nd_view {
    T* first = nullptr;
    std::int32_t rank = 0;
    std::array<std::int64_t, max_rank> extent{};
    std::array<std::int64_t, max_rank> lbound{};

    // Points at `p` with these extents, every lower bound 1 unless given.
    void point_at(T* p, std::initializer_list<std::int64_t> extents, std::initializer_list<std::int64_t> lbounds = {}) {
        first = p;
        rank = static_cast<std::int32_t>(extents.size());
        extent.fill(0);
        lbound.fill(1);
        std::int32_t k = 0;
        for (std::int64_t e : extents) extent[static_cast<std::size_t>(k++)] = e;
        k = 0;
        for (std::int64_t b : lbounds) lbound[static_cast<std::size_t>(k++)] = b;
    }
    // Number of elements: the product of the extents, 0 when one is empty.
    std::int64_t count() const {
        std::int64_t n = 1;
        for (std::int32_t k = 0; k < rank; ++k) n *= extent[static_cast<std::size_t>(k)] > 0 ? extent[static_cast<std::size_t>(k)] : 0;
        return n;
    }
};

// A one-dimensional view from 1 over elements in storage order; it aliases, never owns.
template <typename T>
struct flat_view {
    T* p = nullptr;
    std::int64_t n = 0;
    T& operator()(std::int64_t i) const { return p[i - 1]; }
    std::int64_t size() const { return n; }
};

}  // namespace vt_pointers

// The four holders: one view per rank 1..15 for each numeric kind, one for characters.
struct tpcsvcrpointers {
    std::array<vt_pointers::nd_view<float>, vt_pointers::max_rank> values;
    vt_pointers::nd_view<float>& prvalues(std::int32_t n) { return values[static_cast<std::size_t>(n - 1)]; }
};
struct tpcsvcdpointers {
    std::array<vt_pointers::nd_view<double>, vt_pointers::max_rank> values;
    vt_pointers::nd_view<double>& pdvalues(std::int32_t n) { return values[static_cast<std::size_t>(n - 1)]; }
};
struct tpcsvcipointers {
    std::array<vt_pointers::nd_view<std::int32_t>, vt_pointers::max_rank> values;
    vt_pointers::nd_view<std::int32_t>& pivalues(std::int32_t n) { return values[static_cast<std::size_t>(n - 1)]; }
};
struct tpcscpointers {
    vt_pointers::nd_view<char> pcvalues1;
};

namespace array_utils {

// Views of rank `pointerdim` (1..14) of the three numeric holders as one-dimensional arrays
// from 1 over all their elements; nothing is copied. The size arguments do not change the
// result. A rank outside 1..14 stops the run (15300).
void flatten_ptr_array(tpcsvcrpointers& cvrp, tpcsvcdpointers& cvdp, tpcsvcipointers& cvip,
                       vt_pointers::flat_view<float>& r_ptr, vt_pointers::flat_view<double>& d_ptr,
                       vt_pointers::flat_view<std::int32_t>& i_ptr, std::int64_t sizesinglearray,
                       std::int64_t sizedoublearray, std::int64_t sizeintarray, std::int32_t pointerdim);

}  // namespace array_utils
