// Registration of headers in the per-unit index: the sub-headers of a header (data, names, set
// and element information), its layout version, and rebuilding sub-headers from a file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "headerarray/data_container.hpp"
#include "headerarray/header_records.hpp"
#include "headerarray/vtbas2.hpp"

namespace create_header_methods {

using header_index_types::header_index;

// Registers the data sub-header of a header to be written (the header is created when new).
// data holds one array with its indexer or data_dim; data_type is the kind on file.
void set_header_data_obj(std::int32_t unitnr, std::string_view header, char data_type,
                         const data_container_types::data_args& data,
                         std::optional<std::string_view> role = std::nullopt);

// Long name and coefficient name sub-headers; subhead returns the generic name.
void set_header_lname_via_hname(std::int32_t unitnr, std::string_view header, std::string_view lname, str& subhead);
void set_header_lname_via_hindex(header_index* hindex, std::string_view lname, str& subhead);
void set_header_sname_via_hname(std::int32_t unitnr, std::string_view header, std::string_view sname, str& subhead);
void set_header_sname_via_hindex(header_index* hindex, std::string_view sname, str& subhead);

// Set and element information of a header of n = setnames.size() arguments. elements holds
// names of lenelements characters one after another; elemaddr(i) is the first name (from 1)
// of argument i, arraydims(i) the names of a 'k' argument, elementnums(i) the element number
// of an 'e' argument. elements_owner, when given, is the buffer that elements lies in: a set's
// names that are already packed at the width of their longest are kept by sharing it, not copied.
// longest_noted: what the writer of that buffer noted of its names' lengths; a note that fits
// an argument's names (their first name and count, and lenelements) spares the scan for their
// longest; one that does not fit, or a longest above lenelements, is not used. names, when
// given, stands for elements, elements_owner and longest_noted: a header's packed names, read
// only when a name must come from them (a set without a note that gives the block its names lie
// in, or an argument of one element), so that names the writer left unwritten stay so.
struct setel_args {
    std::span<const std::string> setnames;
    std::string_view argstatus;
    std::string_view elements;
    std::int32_t lenelements = 12;
    std::span<const std::int32_t> elemaddr;
    std::span<const std::int32_t> arraydims;
    std::span<const std::int32_t> elementnums;
    std::shared_ptr<const std::vector<char>> elements_owner;
    std::span<const vtbas2::longest_of_names> longest_noted;
    const vtbas2::shared_names* names = nullptr;
};
void set_header_setel_info_via_hname(std::int32_t unitnr, std::string_view header, const setel_args& a, str& subhead);
void set_header_setel_info_via_hindex(header_index* hindex, const setel_args& a, str& subhead);

// Appends friend to the friends of parent (both sub-headers of the header).
void add_header_friend(std::int32_t unitnr, std::string_view header, const str& parent, const str& friend_name);

// Attaches the caller's array as the destination of a read of the sub-header.
void register_header_data_obj(std::int32_t unitnr, std::string_view header,
                              const data_container_types::data_args& data,
                              std::optional<std::string_view> subheader = std::nullopt);

// Reads the data of one sub-header into storage the sub-header owns.
void store_data_from_file(std::int32_t unitnr, header_index* hindex, std::string_view subhead);

// Reads a version-3 sub-header's meta and friends records (the unit stands at the meta
// record) and enters the sub-header; ipos is the position of its name record.
void replicate_header_from_file(std::int32_t unitnr, header_index* hindex, std::string_view subhead,
                                std::int64_t ipos);

}  // namespace create_header_methods
