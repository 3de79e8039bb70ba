// The two counted records of an open header-array file: header_index (one header) and
// header_info (one of its sub-headers), with attaching of data and generic sub-header names.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "headerarray/data_container.hpp"
#include "headerarray/ha_ordered_dicts.hpp"
#include "runtime/m_str.hpp"
#include "runtime/vt_lists.hpp"

namespace header_info_types {

struct header_info {
    std::int32_t ref_count = 1;
    std::int64_t pos = -1;                 // name record of the sub-header (version 3)
    std::int64_t data_pos = -1;            // first record of its data block
    char data_type = ' ';                  // element kind on file
    char transfer_type = 't';
    bool issparse = false;
    // Fixed-length strings handed over to be written count their non-blank strings, and choose
    // issparse by that count, only when a version-3 write needs it (settle_storage): the old
    // layout writes them whole.
    bool storage_unsettled = false;
    std::int32_t onfile_clen = 0;
    std::optional<std::vector<std::int32_t>> onfile_dim;
    std::string onfile_storage = "    ";
    std::string onfile_dtype = "  ";
    vt_list_str::list_str friends_list;
    str role;
    data_container_types::data_container in_data;
};

// A new record in hinfo (what hinfo held is released first).
void header_info_init(header_info*& hinfo);
// hinfo_source takes a counted reference to hinfo_target.
void header_info_retain(header_info*& hinfo_source, header_info* hinfo_target);
// Drops the reference; the last one frees the record. hinfo is null afterwards.
void header_info_release(header_info*& hinfo);
// A new record with the kind, storage, role, friends and an owned copy of the data.
void header_info_copy(const header_info* hinfoin, header_info*& hinfoout);

// Sets the given fields (a null hinfo gets a new record first).
void set_header_info(header_info*& hinfo, std::optional<std::string_view> data_type = std::nullopt,
                     std::optional<std::string_view> role = std::nullopt,
                     std::optional<std::string_view> transfer = std::nullopt,
                     std::optional<std::span<const std::int32_t>> onfile_dim = std::nullopt,
                     std::optional<std::int32_t> onfile_clen = std::nullopt);

// Attaches data (has_data: handed over to be written, else a read destination), checks its
// size against the shape on file and, for data to be written, chooses sparse storage (for
// fixed-length strings, leaves the choice to settle_storage).
void set_header_data(header_info* hinfo, bool has_data, const data_container_types::data_args& a);
// Counts the values to be written and chooses sparse storage by the count, if set_header_data
// left that to be done: before a version-3 write of the data.
void settle_storage(header_info& hinfo);

// Held as dictionary values.
void dict_value_retain(header_info*& holder, header_info* value);
void dict_value_release(header_info*& holder);

}  // namespace header_info_types

namespace header_index_types {

using m_dict_str_header_info::dict_str_header_info;

struct header_index {
    std::int32_t ref_count = 1;
    std::int32_t headerversion = 1;
    str header_name;
    std::int32_t nsubhead = 0;
    vt_list_str::list_str sestructs;
    std::int64_t pos = 0;
    // Where the header's records end (the next name record, or one past the end of the file) as
    // the walk over the file found it; 0 when the header was not read from its file.
    std::int64_t end_pos = 0;
    std::int64_t max_rec_len = 0;
    // end_pos and max_rec_len come from a walk over the header's records that checked every
    // record's lengths (on this file, or on a file the header's bytes were copied from).
    bool extent_walked = false;
    dict_str_header_info* hinfo_dict = nullptr;
    // Version 3 is needed for a reason other than the number of dimensions (kind, names,
    // the setting "always"): such a header is never written in the old layout.
    bool v3_content = false;
};

void header_index_init(header_index*& hindex);
void header_index_retain(header_index*& hindex_source, header_index* hindex_target);
void header_index_release(header_index*& hindex);
void header_index_copy(const header_index* hindexin, header_index*& hindexout);

// A new generic sub-header "0001", "0002", ... entered in the header's dictionary.
void add_generic_subheader(header_index* hindex, header_info_types::header_info*& hinfo, str& subhead);

// The first friend in list order whose role is role; friend_out null and shead_name empty
// when there is none.
void get_header_friend_by_role(const header_index* hindex, const vt_list_str::list_str& friends_list,
                               std::string_view role, header_info_types::header_info*& friend_out,
                               str& shead_name);

// The sub-header named name, as a counted reference in hinfo (null when absent).
void get_subheader(const header_index* hindex, std::string_view name, header_info_types::header_info*& hinfo);

void dict_value_retain(header_index*& holder, header_index* value);
void dict_value_release(header_index*& holder);

}  // namespace header_index_types

namespace header_records {

// Releases the counted reference held in `ref` when the scope ends, also when a stop unwinds
// the stack; a reference released before (left null) is not released again.
template <class T>
class release_at_end {
public:
    explicit release_at_end(T*& ref) : ref_(ref) {}
    ~release_at_end() {
        using header_index_types::dict_value_release;
        using header_info_types::dict_value_release;
        if (ref_ == nullptr) return;
        if constexpr (std::is_same_v<T, indexing_types::indexer>) indexing_types::indexer_release(ref_);
        else dict_value_release(ref_);
    }
    release_at_end(const release_at_end&) = delete;
    release_at_end& operator=(const release_at_end&) = delete;

private:
    T*& ref_;
};

}  // namespace header_records
