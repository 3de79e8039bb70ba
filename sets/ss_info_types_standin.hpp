// Stand-in for the subset-map record and its counted handles until run-time sets arrive.
#pragma once

#include <cstdint>
#include <vector>

namespace ss_info_types {

// Subset-map record on the heap; ref_count counts its holders (1 when made).
struct ss_info_type {
    bool is_ss = false;
    std::vector<std::int32_t> map;
    std::int32_t ref_count = 1;
};

// Counts `record` once more, releases what `handle` held, then makes handle refer to record.
void ss_info_type_retain(ss_info_type*& handle, ss_info_type* record);
// Drops one count of what `handle` refers to (freeing it at zero); the handle is empty after.
void ss_info_type_release(ss_info_type*& handle);

}  // namespace ss_info_types
