// The header writer: name record, then the version-1 or version-3 records and data blocks.
#include "headerarray/har_data_write.hpp"

#include <cstdlib>
#include <limits>
#include <vector>

#include "headerarray/ha_char_codecs.hpp"
#include "headerarray/ha_codecs.hpp"
#include "headerarray/ha_codecs_v1.hpp"
#include "headerarray/ha_record_checks.hpp"
#include "headerarray/ha_records.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/header_records.hpp"
#include "headerarray/putheaders_v1.hpp"
#include "platform/record_io.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_text.hpp"

namespace har_data_write {

namespace {

using header_index_types::header_index;
using header_info_types::header_info;

// Appends one header to a file in either layout. write_header_to_file fetches the index entry,
// settles the version and runs check_writable before the first byte goes out, then hands over to
// the version's writer. Version 3 writes the sub-headers one after another with their descriptions
// and friends; version 1 writes the DATA sub-header and folds in the names and sets found through
// its friends. Along the way positions, sizes and types are stored back in the shared index entry,
// so the order of position queries and writes matters.
void stop(std::string_view caller, std::string_view errmes) {
    termination::error_stop(caller, errmes, termination::prog_err_id);
    std::exit(termination::exit_internal);
}

// Returns null when the dictionary has no such name, so callers test for it. A pointer obtained
// here is released by the caller.
header_info* subheader(const header_index* h, const str& name) {
    header_info* s = nullptr;
    h->hinfo_dict->get(name, s);
    return s;
}

// Character data has no string objects, so its first c_len characters serve as the first string.
// Other kinds or empty data give an empty text, which the version-1 writer treats like a missing
// name.
std::string first_string(const header_info* s) {
    const auto& d = s->in_data;
    if (d.thisdata == 's' && d.str_dat.size >= 1) return d.str_dat(1).chars();
    if (d.thisdata == 'c' && d.c_dat.base != nullptr) return std::string(d.c_dat.base, static_cast<std::size_t>(d.c_len));
    return {};
}

void write_subheader_data_v3(std::int32_t unit, header_info& s) {
    auto& d = s.in_data;
    const char f = s.data_type, m = d.thisdata;
    // Kind 'v' has no data record, and returning here also avoids touching its index.
    if (f == 'v') return;
    indexing_types::indexer* ix = d.index;
    const std::int64_t nz = d.nnon_zero;
    const bool sp = s.issparse;
    // Here the memory kind comes first in the function name and the file kind second, the reverse
    // of the readers: write_header_i_d stores integers as 8-byte reals. Integers may widen to
    // reals, and the two real kinds convert both ways, but reals are not stored as integers.
    if (f == 'c' && m == 'c') har_data_write_c_c::write_header_c_c(unit, d.c_dat, *ix, nz, sp);
    else if (f == 'c' && m == 's') har_data_write_s_c::write_header_s_c(unit, d.str_dat, *ix, nz, sp, d.c_len);
    else if (f == 'd' && m == 'i') har_data_write_i_d::write_header_i_d(unit, d.i_dat, *ix, nz, sp);
    else if (f == 'd' && m == 'r') har_data_write_r_d::write_header_r_d(unit, d.r_dat, *ix, nz, sp);
    else if (f == 'd' && m == 'd') har_data_write_d_d::write_header_d_d(unit, d.d_dat, *ix, nz, sp);
    else if (f == 'i' && m == 'i') har_data_write_i_i::write_header_i_i(unit, d.i_dat, *ix, nz, sp);
    else if (f == 'r' && m == 'i') har_data_write_i_r::write_header_i_r(unit, d.i_dat, *ix, nz, sp);
    else if (f == 'r' && m == 'r') har_data_write_r_r::write_header_r_r(unit, d.r_dat, *ix, nz, sp);
    else if (f == 'r' && m == 'd') har_data_write_d_r::write_header_d_r(unit, d.d_dat, *ix, nz, sp);
    else stop("write_subheader_data_v3", std::string("Bad combination '") + f + "' '" + m + "'");
}

void write_header_v3(std::int32_t unit, header_index& h) {
    ha_records::write_v3_marker_record(unit, "write_header_v3", 1);
    h.hinfo_dict->for_each_in_order([&](const auto* e) {
        header_info& s = *e->val;
        // Must precede the meta record, because both that record and the data codec take full or
        // sparse from s.
        header_info_types::settle_storage(s);
        // Taken before the name record, so pos marks the start of the whole sub-header, while
        // data_pos, set further down, marks its data.
        s.pos = vtio::stream_position(unit);
        ha_records::write_subheader_name_record(unit, e->key.chars(), "write_header_v3", 2);
        ha_records::subheader_meta_record meta;
        meta.kind = s.data_type;
        meta.transfer = s.transfer_type;
        meta.storage = s.issparse ? "SPSE" : "FULL";
        meta.role = s.role.chars();
        meta.clen = s.in_data.c_len;
        if (s.in_data.data_dim) meta.dims = *s.in_data.data_dim;
        ha_records::write_subheader_meta_record(unit, meta, "write_subheader_v3", 3);
        std::vector<std::string> friends;
        for (std::int32_t i = 1; i <= vt_list_str::list_str_size(s.friends_list); ++i)
            friends.push_back(vt_list_str::list_str_get(s.friends_list, i).chars());
        ha_records::write_friends_record(unit, friends, "write_subheader_v3", 4);
        // Has to stand directly before the data is written, since it records the unit's current
        // position as the start of the data.
        set_hinfo_data_onfile(unit, s);
        write_subheader_data_v3(unit, s);
    });
    ha_records::write_end_record(unit, "write_header_v3", 5);
}

// Turns the set description into one entry per argument, writes the record, then writes the
// element names of the distinct sets. A null setel still gives a record with the coefficient name,
// with the sets left unmarked as known.
void write_se_records_v1(std::int32_t unit, header_index& h, const std::string& coeff, const header_info* setel,
                         const std::vector<std::int32_t>& dims) {
    ha_records::se_record rec;
    rec.coeff_name = coeff;
    std::vector<std::pair<str, str>> distinct;  // set name, ElementSet sub-header
    if (setel != nullptr) {
        std::vector<str> pairs;
        for (std::int64_t k = 1; k <= setel->in_data.str_dat.size; ++k) pairs.push_back(setel->in_data.str_dat(k));
        rec.sets_known = true;
        // The strings come in pairs, a set name and the sub-header describing it, so four strings
        // make two arguments. A leftover single string is ignored.
        for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
            const str& set = pairs[i];
            const str& link = pairs[i + 1];
            header_info* l = subheader(&h, link);
            const header_records::release_at_end<header_info> held_l(l);
            if (l == nullptr) stop("write_SE_records_v1", "E-Set description names a missing sub-header");
            char status = ' ';
            std::int32_t address = 0;
            // The role of the linked sub-header decides the status: 'k' for a set whose element
            // names follow, 'u' for an integer set and 'e' for a single element. Another role
            // leaves it blank.
            if (m_str::equals_str_char(l->role, "ElementSet")) {
                status = 'k';
                // A set used for two arguments, as in a REG by REG matrix, is listed once so that
                // its names are written once. That works only if both arguments link to the same
                // sub-header, hence the stop on a different link.
                bool known = false;
                for (const auto& [s, ln] : distinct) {
                    if (!m_str::equals(s, set)) continue;
                    known = true;
                    if (!m_str::equals(ln, link)) stop("write_SE_records_v1", "%%WARNING same set name uses different links");
                }
                if (!known) distinct.emplace_back(set, link);
            } else if (m_str::equals_str_char(l->role, "IntegerSet")) {
                status = 'u';
            } else if (m_str::equals_str_char(l->role, "ElementInd")) {
                status = 'e';
                // Only single-element arguments add a name here, so el_names can be shorter than
                // the other lists and is matched up by order.
                rec.el_names.push_back(vt::pad(first_string(l), ha_records::se_name_width));
                header_info* ad = nullptr;
                const header_records::release_at_end<header_info> held_ad(ad);
                str adname;
                header_index_types::get_header_friend_by_role(&h, l->friends_list, "ElAddress", ad, adname);
                // The address comes from the first integer of the friend with role ElAddress.
                // Without such a friend it stays 0, as it does for whole sets.
                if (ad != nullptr && ad->in_data.thisdata == 'i' && ad->in_data.i_dat.size >= 1) address = ad->in_data.i_dat(1);
                header_info_types::header_info_release(ad);
            }
            header_info_types::header_info_release(l);
            // These three lists grow together, so entry i of each belongs to argument i.
            rec.set_names.push_back(set.chars());
            rec.statuses.push_back(status);
            rec.el_addresses.push_back(address);
        }
    }
    // The arguments stand for the dimensions only when every size beyond them is 1; otherwise
    // a reader would take the header for a smaller one.
    if (setel != nullptr) {
        // With two arguments, sizes 4,3,1,1,1,1,1 keep the dimensions known, while 4,3,2,1,1,1,1
        // do not.
        rec.dims_known = true;
        for (std::size_t i = rec.set_names.size(); i < dims.size(); ++i) rec.dims_known = rec.dims_known && dims[i] == 1;
    }
    // Counts the sets whose names follow, so it must equal the number of passes in the loop below,
    // which writes them in the same order.
    rec.nunique = static_cast<std::int32_t>(distinct.size());
    ha_records::write_se_record(unit, rec, "write_SE_record_v1", 6);
    for (const auto& [set, link] : distinct) {
        header_info* l = subheader(&h, link);
        const header_records::release_at_end<header_info> held_l(l);
        // Set element names go out at the fixed name width, not at the length stored in their own
        // sub-header.
        putheaders_v1::write_header_1c_s(unit, *l, static_cast<std::int32_t>(ha_records::se_name_width));
        header_info_types::header_info_release(l);
    }
}

// Types 1C, 2I and 2R are chosen by name; whatever remains is an RE or RL block, where the memory
// kind selects the codec. Only the 2I and 2R writers are handed max_rec_len.
void write_data_v1(std::int32_t unit, header_index& h, header_info& s, const std::string& type) {
    auto& d = s.in_data;
    const char m = d.thisdata;
    if (type == "1C") {
        if (m == 'c') putheaders_v1::write_header_1c(unit, s);
        else if (m == 's') putheaders_v1::write_header_1c_s(unit, s, d.c_len);
        else stop("write_data_v1", std::string("Bad combination '1C' '") + m + "'");
    } else if (type == "2I") {
        putheaders_v1::write_header_2i(unit, s, h.max_rec_len);
    } else if (type == "2R") {
        putheaders_v1::write_header_2r(unit, s, h.max_rec_len);
    } else if (m == 'i') {
        har_data_write_i_r::write_header_i_r_v1(unit, d.i_dat, *d.index, d.nnon_zero, s.issparse);
    } else if (m == 'r') {
        har_data_write_r_r::write_header_r_r_v1(unit, d.r_dat, *d.index, d.nnon_zero, s.issparse);
    } else if (m == 'd') {
        har_data_write_d_r::write_header_d_r_v1(unit, d.d_dat, *d.index, d.nnon_zero, s.issparse);
    } else {
        stop("write_data_v1", std::string("Bad combination 'r' '") + m + "'");
    }
}

// Writes the meta record, then the set records if needed, then the data. Texts and sets are
// gathered from the friends first because the type code depends on them.
void write_header_v1(std::int32_t unit, header_index& h) {
    header_info* data = subheader(&h, str("DATA"));
    const header_records::release_at_end<header_info> held_data(data);
    if (data == nullptr) stop("write_header_v1", "E-Header has no DATA sub-header");
    std::string lname, coeff;
    header_info* setel = nullptr;
    const header_records::release_at_end<header_info> held_setel(setel);
    for (std::int32_t i = 1; i <= vt_list_str::list_str_size(data->friends_list); ++i) {
        header_info* f = subheader(&h, vt_list_str::list_str_get(data->friends_list, i));
        const header_records::release_at_end<header_info> held_f(f);
        // A friend name without a sub-header in the dictionary is passed over, not treated as an
        // error.
        if (f == nullptr) continue;
        if (m_str::equals_str_char(f->role, "LongName")) lname = first_string(f);
        else if (m_str::equals_str_char(f->role, "SymName")) coeff = first_string(f);
        else if (m_str::equals_str_char(f->role, "SetElStruc")) header_info_types::header_info_retain(setel, f);
        header_info_types::header_info_release(f);
    }
    const char kind = data->data_type;
    // Set records accompany real data only; for character and integer data the coefficient name
    // and sets are not written.
    const bool need_se = kind == 'r' && (vt::len_trim(coeff) > 0 || setel != nullptr);
    ha_records::v1_meta_record meta;
    meta.long_name = lname;
    std::vector<std::int32_t> dims(7, 1);
    // DATA must have its sizes set here, since the pointer is used without a test. Sizes not given
    // stay 1: a 4 by 3 matrix becomes 4,3,1,1,1,1,1.
    const std::vector<std::int32_t>& dd = *data->in_data.data_dim;
    for (std::size_t i = 0; i < dd.size() && i < dims.size(); ++i) dims[i] = dd[i];
    meta.storage = "FULL";
    // Character data is described by the number of strings and their length; without sizes it
    // counts as one string.
    if (kind == 'c' || kind == 's') {
        meta.type_code = "1C";
        meta.dims = {dd.empty() ? 1 : dd[0], data->in_data.c_len};
    } else if (kind == 'i') {
        meta.type_code = "2I";
        meta.dims = {dims[0], dims[1]};
    } else if (kind == 'r' && (dd.size() > 2 || need_se)) {
        meta.type_code = need_se ? "RE" : "RL";
        meta.storage = data->issparse ? "SPSE" : "FULL";
        meta.dims = dims;
    } else if (kind == 'r') {
        meta.type_code = "2R";
        meta.dims = {dims[0], dims[1]};
    } else {
        stop("write_header_v1", std::string("E-No old-layout type for data of kind ") + kind);
    }
    // The other types have no sparse form, so the flag is cleared before the data is written and
    // agrees with the FULL in the meta record.
    if (meta.type_code != "RE" && meta.type_code != "RL") data->issparse = false;
    ha_records::write_v1_meta_record(unit, meta, "write_meta_record_v1", 7);
    data->onfile_storage = meta.storage;
    // read_data_v1 chooses its reader by this code, so it must be the one just written to the
    // file.
    data->onfile_dtype = meta.type_code;
    if (need_se) write_se_records_v1(unit, h, coeff, setel, dims);
    // Comes after the set records; any earlier, data_pos would point at them instead of the data.
    set_hinfo_data_onfile(unit, *data);
    write_data_v1(unit, h, *data, meta.type_code);
    header_info_types::header_info_release(setel);
    header_info_types::header_info_release(data);
}

[[noreturn]] void refuse(const header_index& h, std::string_view what) { refuse_header(h.header_name.chars(), what); }

// Sizes the file's fields cannot hold: any dimension above the 4-byte integers; in the old
// layout, strings longer than a 1C record and real blocks whose counts are 4-byte integers.
void check_writable(header_index& h) {
    constexpr std::int64_t i32max = std::numeric_limits<std::int32_t>::max();
    // Applies to both layouts and to all sub-headers, since set_hinfo_data_onfile later narrows
    // these sizes to 4 bytes.
    h.hinfo_dict->for_each_in_order([&](const auto* e) { check_dimensions(h.header_name.chars(), e->val->in_data.index); });
    if (h.headerversion != 1) return;
    header_info* data = subheader(&h, str("DATA"));
    const header_records::release_at_end<header_info> held_data(data);
    if (data == nullptr) return;
    const auto& d = data->in_data;
    const char kind = data->data_type;
    // The reference is released before refusing, because refuse does not return.
    if ((kind == 'c' || kind == 's') && d.c_len > putheaders_v1::string_record_chars) {
        header_info_types::header_info_release(data);
        refuse(h, "has strings longer than 29996 characters");
    }
    if (kind == 'r' && d.index != nullptr) {
        // Dimensions that fit singly can still be too many together: 50000 by 50000 is 2500000000
        // values, above the limit of 2147483647. If the product overflows even 8 bytes, a value
        // just past the limit stands in for it.
        std::int64_t n = 1;
        for (std::int32_t k = 1; k <= d.index->ndim; ++k)
            if (__builtin_mul_overflow(n, d.index->inds(k).dim_size, &n)) n = i32max + 1;
        if (n > i32max || d.nnon_zero > i32max) {
            header_info_types::header_info_release(data);
            refuse(h, "has more than 2147483647 values for the old layout");
        }
    }
    header_info_types::header_info_release(data);
}

}  // namespace

// Reports under the user error class, unlike stop, because the cause is the size of the data and
// not the program. The exit call covers a return from error_stop.
void refuse_header(std::string_view header, std::string_view what) {
    termination::error_stop("write_header_to_file",
                            "E-Header \"" + std::string(vt::trim_right(header)) + "\" " + std::string(what),
                            termination::user_err_id);
    std::exit(termination::exit_error);
}

void check_dimensions(std::string_view header, const indexing_types::indexer* ix) {
    // Without an index there are no sizes to test, so such a sub-header passes.
    if (ix == nullptr) return;
    for (std::int32_t k = 1; k <= ix->ndim; ++k)
        if (ix->inds(k).dim_size > std::numeric_limits<std::int32_t>::max())
            refuse_header(header, "has a dimension above 2147483647");
}

// The unit must already stand where the data will begin. A missing index leaves an empty list of
// sizes, not an absent one.
void set_hinfo_data_onfile(std::int32_t unitnr, header_info& hdata) {
    hdata.data_pos = vtio::stream_position(unitnr);
    hdata.onfile_clen = hdata.in_data.c_len;
    std::vector<std::int32_t> dims;
    if (const indexing_types::indexer* ix = hdata.in_data.index) {
        // For 'c' data the first index dimension runs over the characters of a string, and that
        // length is already in onfile_clen. An index of 12 by 5 thus gives length 12 and the
        // single size 5.
        const std::int32_t from = hdata.in_data.thisdata == 'c' ? 2 : 1;
        for (std::int32_t k = from; k <= ix->ndim; ++k) dims.push_back(static_cast<std::int32_t>(ix->inds(k).dim_size));
    }
    hdata.onfile_dim = dims;
}

void write_header_to_file(std::int32_t unitnr, std::string_view header, std::optional<std::int32_t> forced_hversion) {
    header_index* h = nullptr;
    har_files::get_header_index(unitnr, header, h, false);
    const header_records::release_at_end<header_index> held_h(h);
    // A forced version replaces the one in the index entry and stays there after the call.
    if (forced_hversion) h->headerversion = *forced_hversion;
    const std::int64_t s = vtio::file_size(unitnr);
    const std::string name = vt::pad(h->header_name.chars(), ha_records::header_name_width);
    read_write_error_handler::set_error_info(unitnr, name);
    // Positions count from 1, so the header starts one past the current size, at 1 in an empty
    // file.
    h->pos = s + 1;
    std::string msg;
    // Reads nothing; it moves the unit to the end of the file, where the name record is to go.
    vtio::stream_read(unitnr, s + 1, nullptr, 0, msg);
    // Integers of 3 to 7 dimensions go to the old layout as reals, unless something else
    // (a long name, the kind, a forced or "always" version 3) needs version 3.
    header_info* data = subheader(h, str("DATA"));
    const header_records::release_at_end<header_info> held_data(data);
    // An absent forced version counts as 1 here and does not hold back the change. It has to
    // happen before check_writable, whose limits for real blocks depend on both the version and
    // the kind set here.
    if (data != nullptr && data->in_data.thisdata == 'i' && data->in_data.data_dim &&
        data->in_data.data_dim->size() >= 3 && data->in_data.data_dim->size() <= 7 && !h->v3_content &&
        forced_hversion.value_or(1) != 3) {
        h->headerversion = 1;
        data->data_type = 'r';
    }
    header_info_types::header_info_release(data);
    // Nothing goes to the file unless all of it can: a refused header leaves the file as it was.
    check_writable(*h);
    ha_records::write_name_record(unitnr, name, "write_header_to_file", 1);
    if (h->headerversion == 1) write_header_v1(unitnr, *h);
    else if (h->headerversion == 3) write_header_v3(unitnr, *h);
    else stop("write_header_to_file", "Bad Header version");
    // Taken after the last record, this is one past the header's final byte: a file grown to 500
    // bytes gives 501, where the next appended header would start.
    h->end_pos = vtio::file_size(unitnr) + 1;
    h->extent_walked = false;
    header_index_types::header_index_release(h);
}

}  // namespace har_data_write
