// What a reader learns about a header before it reads: sizes, kind, layout and long name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "headerarray/vtbas2.hpp"

namespace vt_header_interface {

// Facts of one sub-header ("DATA" unless named) of an indexed header; every result optional.
void get_header_info(std::int32_t unitnr, std::string_view header, std::optional<std::string_view> subheader = {},
                     std::string* lname = nullptr, std::vector<std::int32_t>* dims = nullptr,
                     std::int32_t* c_len = nullptr, char* data_type = nullptr, std::string* dtype = nullptr,
                     std::int32_t* version = nullptr);

// One compiled header: its "DATA" facts, names and set and element information.
struct har_meta_type {
    std::int32_t headerversion = 0;
    std::string headername;
    std::string longname;
    std::string symname;
    char data_type = ' ';
    std::string dtype;
    std::string storage;
    std::vector<std::int64_t> dims;
    std::int32_t max_str_len_data = 0;
    bool has_setel = false;                 // setnames present
    std::vector<std::string> setnames;
    std::vector<std::string> stel;          // element names
    std::vector<char> argstatus;
    std::vector<std::int32_t> argpos;
    std::vector<std::int32_t> startinstel;
    std::int32_t maxsetlen = 0;
    std::int32_t maxellen = 0;
};

void compile_har_meta_data(std::int32_t unitnr, std::string_view header, std::string_view subheader,
                           har_meta_type& meta);
void meta_to_basic(const har_meta_type& meta, vtbas2::tphabasicinfo& basicinfo);
void destroy_meta(har_meta_type& meta);
// Fills whichever record is given from the compiled sub-header ("DATA" unless named).
void translate_header_info(std::int32_t unitnr, std::string_view header, std::optional<std::string_view> subheader,
                           vtbas2::tphabasicinfo* basicinfo, vtbas2::tphasetandeltinfo* setelinfo);

// Reads into memory every sub-header of the header whose data is not there yet.
void read_unread_data(std::int32_t unitnr, std::string_view header);
// Marks the header to be written in the version-3 layout.
void convert_to_v3(std::int32_t unitnr, std::string_view header);
// Gives the index of outunit its own copy of the header's index entry on inunit.
void copy_header_structure(std::string_view header, std::int32_t inunit, std::int32_t outunit);

}  // namespace vt_header_interface
