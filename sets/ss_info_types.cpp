// Counted subset-map records.
#include "sets/ss_info_types.hpp"

namespace ss_info_types {

// Moves counted records between handles; the count is a plain integer, and each handle must be
// null or own one count on entry.
void ss_info_init(ss_info_type*& info) {
    ss_info_type_release(info);
    info = new ss_info_type;
}

void ss_info_type_retain(ss_info_type*& info_source, ss_info_type* info_target) {
    // Counting first keeps a record alive when the source is its only holder.
    if (info_target != nullptr) ++info_target->ref_count;
    ss_info_type_release(info_source);
    info_source = info_target;
}

void ss_info_type_release(ss_info_type*& info) {
    if (info != nullptr && info->ref_count-- == 1) delete info;
    info = nullptr;
}

}  // namespace ss_info_types
