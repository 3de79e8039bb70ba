// The factorize driver's diagnostic listings on the listing unit (ICNTL(2)), written when the
// print level ICNTL(3) is above 2: at level 3 each list stops after 10 items and only the first
// column of at most 10 blocks is shown, from level 4 everything is listed.
#pragma once

#include <cstdint>

#include "sparselu/ma48bg.hpp"

namespace ma48b_listing {

// What both listings read: the sizes, the controls, the storage and KEEP as they stand.
struct listing_args {
    std::int32_t mp = 0, level = 0;
    std::int32_t m = 0, n = 0, ne = 0, job = 0, nb = 0;
    std::int64_t la = 0, newne = 0;
    const float* cntl = nullptr;         // 5
    const std::int32_t* icntl = nullptr;  // 9
    const float* a = nullptr;             // la
    const std::int32_t* irn = nullptr;    // la
    const std::int32_t* keep = nullptr;   // through LBLOCK+NB
};

// On entry: sizes and controls, the values as given, the entries of the permuted matrix by
// blocks, the map, and KEEP.
void entry(const listing_args& l, const std::int32_t* jcn);

// On a normal exit: the status, the permuted matrix and the factors by blocks, and KEEP.
void exit(const listing_args& l, const std::int32_t* info, float rinfo);

}  // namespace ma48b_listing
