// The subset-map record: whether a domain set lies in a codomain set and, when it does, the
// position in the codomain of each domain element. Records are counted and shared by handles.
#pragma once

#include <cstdint>
#include <vector>

namespace ss_info_types {

// Record on the heap; ref_count counts its holders (1 when made). map has one entry per domain
// element (entry k at map[k - 1]) and is empty when is_ss is false.
struct ss_info_type {
    bool is_ss = false;
    std::vector<std::int32_t> map;
    std::int32_t ref_count = 1;
};

// Releases what `info` held and points it at a new record (not a subset, no map, one count).
void ss_info_init(ss_info_type*& info);
// Counts `info_target` once more, releases what `info_source` held, then points it at the target
// (an empty handle when the target is null).
void ss_info_type_retain(ss_info_type*& info_source, ss_info_type* info_target);
// Drops one count of what `info` refers to, freeing it at zero; the handle is empty after.
void ss_info_type_release(ss_info_type*& info);

}  // namespace ss_info_types
