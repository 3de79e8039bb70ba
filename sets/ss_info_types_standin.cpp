// Stand-in for the subset-map record and its counted handles until run-time sets arrive.
#include "sets/ss_info_types_standin.hpp"

namespace ss_info_types {

void ss_info_type_retain(ss_info_type*& handle, ss_info_type* record) {
    ++record->ref_count;
    ss_info_type_release(handle);
    handle = record;
}

void ss_info_type_release(ss_info_type*& handle) {
    if (handle != nullptr && handle->ref_count-- == 1) delete handle;
    handle = nullptr;
}

}  // namespace ss_info_types
