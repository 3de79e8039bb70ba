// Header and sub-header records: life cycle, attaching data, generic names, friends by role.
#include "headerarray/header_records.hpp"

#include <new>

#include "headerarray/ha_codecs.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace header_info_types {

namespace {

// Shape as text for the mismatch message: {3, 4} gives "3 x 4", and a shape without dimensions
// gives an empty string.
std::string join_dims(const std::vector<std::int32_t>& d) {
    std::string s;
    for (std::size_t i = 0; i < d.size(); ++i) {
        if (i > 0) s += " x ";
        s += std::to_string(d[i]);
    }
    return s;
}

// Number of values in a shape, counted in 64 bits so that 100000 x 100000 does not overflow. A
// shape without dimensions gives 1 and so matches a shape of one value.
std::int64_t product(const std::vector<std::int32_t>& d) {
    std::int64_t n = 1;
    for (std::int32_t v : d) n *= v;
    return n;
}

}  // namespace

// The new record starts with a count of 1, which belongs to hinfo. On entry hinfo must be null or
// hold a counted reference, because an uninitialised pointer would be followed by the release.
void header_info_init(header_info*& hinfo) {
    header_info_release(hinfo);
    hinfo = new header_info;
    hinfo->friends_list = vt_list_str::create_list_str(4, "FriendsList");
    hinfo->role = str("");
}

void header_info_retain(header_info*& hinfo_source, header_info* hinfo_target) {
    // Without this test, a holder with the last reference to the same record would free it before
    // the count is raised again.
    if (hinfo_source == hinfo_target) return;
    header_info_release(hinfo_source);
    hinfo_source = hinfo_target;
    if (hinfo_target != nullptr) ++hinfo_target->ref_count;
}

void header_info_release(header_info*& hinfo) {
    if (hinfo == nullptr) return;
    // The friends list and the data go only with the last reference; while others still hold the
    // record, only this holder is cleared.
    if (--hinfo->ref_count == 0) {
        vt_list_str::list_str_destroy(hinfo->friends_list);
        data_container_types::data_container_destroy(hinfo->in_data);
        delete hinfo;
    }
    hinfo = nullptr;
}

// File positions, transfer type, on-file shape and string length are not carried over: they keep
// their initial values, so the copy can still be given a shape of its own.
void header_info_copy(const header_info* hinfoin, header_info*& hinfoout) {
    header_info_init(hinfoout);
    hinfoout->data_type = hinfoin->data_type;
    hinfoout->issparse = hinfoin->issparse;
    hinfoout->storage_unsettled = hinfoin->storage_unsettled;
    hinfoout->onfile_storage = hinfoin->onfile_storage;
    hinfoout->onfile_dtype = hinfoin->onfile_dtype;
    hinfoout->role = hinfoin->role;
    for (std::int32_t i = 1; i <= vt_list_str::list_str_size(hinfoin->friends_list); ++i)
        vt_list_str::list_str_append(hinfoout->friends_list, vt_list_str::list_str_get(hinfoin->friends_list, i));
    data_container_types::copy_data_if_possible(hinfoin->in_data, hinfoout->in_data);
}

void set_header_info(header_info*& hinfo, std::optional<std::string_view> data_type,
                     std::optional<std::string_view> role, std::optional<std::string_view> transfer,
                     std::optional<std::span<const std::int32_t>> onfile_dim,
                     std::optional<std::int32_t> onfile_clen) {
    if (hinfo == nullptr) header_info_init(hinfo);
    // Only the first character is kept; an empty string is stored as a blank.
    if (data_type) hinfo->data_type = data_type->empty() ? ' ' : (*data_type)[0];
    if (transfer) hinfo->transfer_type = transfer->empty() ? ' ' : (*transfer)[0];
    if (role) hinfo->role = str(vt::trim_right(*role));
    if (onfile_clen) hinfo->onfile_clen = *onfile_clen;
    if (onfile_dim) {
        // A shape can be set only once. set_header_data also fills it when it is absent, so giving
        // the shape after attaching data stops here.
        if (hinfo->onfile_dim)
            termination::error_stop("set_header_info", "E-Sub-header has its dimensions already",
                                    termination::prog_err_id);
        hinfo->onfile_dim.emplace(onfile_dim->begin(), onfile_dim->end());
    }
}

void set_header_data(header_info* hinfo, bool has_data, const data_container_types::data_args& a) {
    // The data is attached first because the dimensions compared below are read back from the
    // container.
    data_container_types::set_data(hinfo->in_data, a);
    const std::vector<std::int32_t>& dd = *hinfo->in_data.data_dim;
    if (hinfo->onfile_dim) {
        // Only the totals are compared: 2 x 6 on file accepts 3 x 4 from the user, as both hold 12
        // values, while 2 x 5 stops the run.
        if (product(*hinfo->onfile_dim) != product(dd)) {
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                   str("   Mismatch in Header Size on File and specified by user"));
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                   str("   Dimensions on File: " + join_dims(*hinfo->onfile_dim)));
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                   str("   Dimensions by User: " + join_dims(dd) + "\\\\n"));
            termination::error_stop("set_header_data", "Mismatch between on file dim and data dim",
                                    termination::user_err_id);
        }
    } else {
        // With no shape known yet, the user's shape becomes the on-file shape, and data attached
        // later is checked against it.
        hinfo->onfile_dim = dd;
    }
    if (!has_data) return;
    // The flag must be up before settle_storage is called, which otherwise returns at once. For
    // kind 'c' it stays up and issparse stays false until a later call settles it.
    hinfo->storage_unsettled = true;
    hinfo->issparse = false;
    if (hinfo->in_data.thisdata != 'c') settle_storage(*hinfo);
}

void settle_storage(header_info& hinfo) {
    // Makes repeated calls harmless: the values are counted once for each time data is attached
    // for writing.
    if (!hinfo.storage_unsettled) return;
    data_container_types::compute_data_sparsity(hinfo.in_data, true);
    hinfo.issparse = ha_choose_sparse(hinfo.in_data.sparsity);
    hinfo.storage_unsettled = false;
}

// The dictionary's hooks for its values: an entry owns one counted reference, apart from those its
// callers hold.
void dict_value_retain(header_info*& holder, header_info* value) { header_info_retain(holder, value); }
void dict_value_release(header_info*& holder) { header_info_release(holder); }

}  // namespace header_info_types

namespace header_index_types {

using header_info_types::header_info;

// The dictionary is created here, and the functions below use hinfo_dict without a null test, so a
// header_index has to come from this function.
void header_index_init(header_index*& hindex) {
    header_index_release(hindex);
    hindex = new header_index;
    hindex->header_name = str("");
    hindex->sestructs = vt_list_str::create_list_str(1, "FriendsList");
    ha_dicts::init(hindex->hinfo_dict, m_dict_str_header_info::volume, m_dict_str_header_info::name, false);
}

void header_index_retain(header_index*& hindex_source, header_index* hindex_target) {
    if (hindex_source == hindex_target) return;
    header_index_release(hindex_source);
    hindex_source = hindex_target;
    if (hindex_target != nullptr) ++hindex_target->ref_count;
}

void header_index_release(header_index*& hindex) {
    if (hindex == nullptr) return;
    if (--hindex->ref_count == 0) {
        ha_dicts::release(hindex->hinfo_dict);
        vt_list_str::list_str_destroy(hindex->sestructs);
        delete hindex;
    }
    hindex = nullptr;
}

// A deep copy: each sub-header is duplicated, so changing one in the copy leaves the source alone.
// The file position and the walked extent are not taken over.
void header_index_copy(const header_index* hindexin, header_index*& hindexout) {
    header_index_init(hindexout);
    hindexout->headerversion = hindexin->headerversion;
    hindexout->header_name = hindexin->header_name;
    // Carrying the counter over lets generic names go on without a clash: after "0003" the copy's
    // next one is "0004".
    hindexout->nsubhead = hindexin->nsubhead;
    for (std::int32_t i = 1; i <= vt_list_str::list_str_size(hindexin->sestructs); ++i)
        vt_list_str::list_str_append(hindexout->sestructs, vt_list_str::list_str_get(hindexin->sestructs, i));
    hindexin->hinfo_dict->for_each_in_order([&](const auto* e) {
        // Must start as null, since header_info_copy releases whatever its target holds.
        header_info* copy = nullptr;
        header_info_types::header_info_copy(e->val, copy);
        hindexout->hinfo_dict->set(e->key, copy);
        // The dictionary has taken its own reference; dropping the local one leaves it the sole
        // owner.
        header_info_types::header_info_release(copy);
    });
}

void add_generic_subheader(header_index* hindex, header_info*& hinfo, str& subhead) {
    header_info_types::header_info_init(hinfo);
    // Raised before the name is made, so the first sub-header is "0001". The I4.4 form pads with
    // zeros to four digits, which is why 9999 is the limit.
    ++hindex->nsubhead;
    if (hindex->nsubhead > 9999)
        termination::error_stop("add_generic_subheader", "E-More than 9999 sub-headers in one header",
                                termination::prog_err_id);
    subhead = m_str::str_from_int(hindex->nsubhead, "I4.4");
    // The dictionary and hinfo now each hold a reference, so the caller still has to release
    // hinfo.
    hindex->hinfo_dict->set(subhead, hinfo);
}

void get_subheader(const header_index* hindex, std::string_view name, header_info*& hinfo) {
    header_info_types::header_info_release(hinfo);
    hindex->hinfo_dict->get(str(name), hinfo);
}

void get_header_friend_by_role(const header_index* hindex, const vt_list_str::list_str& friends_list,
                               std::string_view role, header_info*& friend_out, str& shead_name) {
    header_info_types::header_info_release(friend_out);
    shead_name = str("");
    for (std::int32_t i = 1; i <= vt_list_str::list_str_size(friends_list); ++i) {
        const str name = vt_list_str::list_str_get(friends_list, i);
        header_info* f = nullptr;
        // A friend's name that is not in the dictionary leaves f null and is passed over.
        hindex->hinfo_dict->get(name, f);
        if (f != nullptr && m_str::equals_str_char(f->role, role)) {
            // The reference obtained by the lookup moves to friend_out as it is, so f is not
            // released on this path.
            friend_out = f;
            shead_name = name;
            return;
        }
        header_info_types::header_info_release(f);
    }
}

void dict_value_retain(header_index*& holder, header_index* value) { header_index_retain(holder, value); }
void dict_value_release(header_index*& holder) { header_index_release(holder); }

}  // namespace header_index_types
