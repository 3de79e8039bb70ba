// Header lookup on header-array ("ha") and tagged sequential ("4b") files: is a header there
// and how many values it holds, its kind and sizes, the list of headers, and the report line of
// one header read or written.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "headerarray/vtbas2.hpp"
#include "runtime/vt_array1.hpp"

// Whether the header is on the file (read style "ha" or "4b") and its number of values (-1
// when absent). A required header that is absent stops the run.
void rhmdv2(std::int32_t thisunit, std::string_view readstyle, std::string_view header, bool headermustexist,
            bool& found, std::int32_t& ndata, std::string& errmes);
// rhmdv2 in the file's own read style; the header must exist.
void rhmd1h(std::int32_t unit, std::string_view header, std::int32_t& ndata, std::string& errmes);
// The first record of the counted array at the current position: its number of values. Unless
// noskip the whole array is passed over; with noskip the unit stays before the record.
void rhmd1v2(std::int32_t unit, bool isblnk, bool noskip, std::int32_t& ndata, std::string& errmes);
void rhmd1(std::int32_t unit, bool isblnk, std::int32_t& ndata, std::string& errmes);

// Kind, sizes and total of a header of a header-array file. With knowtp the kind found must be
// compatible with exdatatp1 (r and d pass for each other).
void hahmdv3(std::int32_t thisunit, std::string_view header, bool findheaderfirst, bool backspaceatend, bool knowtp,
             char exdatatp1, char& founddatatp1, std::int32_t& numdim,
             std::array<std::int64_t, vtbas2::max_ha_args>& dimsz, std::int64_t& totalhere,
             vtbas2::tphabasicinfo& thishabasicinfo, std::int32_t& lenstrings, std::string& errmes);
// The 4-byte form; a double-precision header is reported as r.
void hahmd7(std::int32_t thisunit, std::string_view header, bool findheaderfirst, bool backspaceatend, bool knowtp,
            char exdatatp1, char& founddatatp1, std::int32_t& numdim,
            std::array<std::int32_t, vtbas2::max_ha_args>& dimsz, std::int32_t& totalhere, std::string& errmes);
void hahmd1(std::int32_t unit, std::string_view header, std::int32_t& ndata, std::string& errmes);
void hahmd0(std::int32_t thisunit, std::string_view thisheader, std::int32_t& ndata, std::string& errmes);

// Counts the headers of the file and, unless counto, lists their names in head(1..nhead),
// each of headwidth (at least 40) characters. The unit is rewound at the end.
void lsthd2(std::int32_t unit, bool counto, bool ishafile, std::int32_t mmhead, std::string_view dname,
            vt::array1<std::string>& head, std::size_t headwidth, std::int32_t& nhead, std::string& errmes);

// Positions a 4b file just after the record that begins with chr; the header must exist.
void posfil(std::int32_t unit, std::string_view chr, std::string& tempch, std::string& errmes);
// The search behind posfil: from the current position, once round the file.
void psfils(std::int32_t unit, std::string_view chr, std::string& tempch, bool& succes, std::string& errmes);

// The report line of one header read (act 'r') or written ('w').
void rprwhsv3(std::string_view act, std::string_view type, std::int32_t nsize,
              const std::array<std::int64_t, vtbas2::max_ha_args>& size, std::int32_t stringlength, bool rphead,
              std::string_view header, std::int32_t linwid, std::string& errmes);
void rprwhs(std::string_view act, std::string_view type, std::int32_t nsize, const std::int32_t* size, bool rphead,
            std::string_view header, std::int32_t linwid, std::string& errmes);
