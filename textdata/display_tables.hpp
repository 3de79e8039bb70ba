// Printing arrays on the display file: an array of up to 15 dimensions as a series of labelled,
// paged two-dimensional tables (wrrimt), one table (wr2dmt), its row labels (wr2drs) and its value
// lines (wr2d1r).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"
#include "textdata/page_control.hpp"
#include "textdata/text_tables.hpp"

namespace textdata {

// Width of a row label.
inline constexpr std::int32_t lrowlb = 17;
// Most value columns of one page.
inline constexpr std::int32_t mmnc = 100;

// The settings of a display (positions from 1): outfmt (1), pgefmt (6: page length, page width,
// page number, page-break mode 0..3, current line, minimum lines), cntfmt (4: content code,
// first row number, first column number, 1), valfmt (5: value width, decimals, style,
// identical-row threshold, flag).
struct display_formats {
    vt::array1<std::int32_t> outfmt{1}, pgefmt{6}, cntfmt{4}, valfmt{5};
    display_formats() : outfmt(1, 1), pgefmt(6, 0), cntfmt(4, 1), valfmt(5, 0) {}
};

// One two-dimensional table: the array named by dtype ("r", "d" or "i") in column-major order with
// declared dimensions d1 x d2 (the other two arrays unused).
struct table_array {
    char dtype = 'r';
    std::span<const float> rarray;
    std::span<const double> doublearray;
    std::span<const std::int32_t> iarray;
    std::int64_t d1 = 1, d2 = 1;
};

// Prints rows s1..s1+n1-1 and columns s2..s2+n2-1 of the table. The settings are normalised in
// place; pgefmt(3) and pgefmt(5) come back with the page number and line reached.
void wr2dmt(const table_array& t, std::int64_t n1, std::int64_t n2, std::int64_t s1, std::int64_t s2,
            display_formats& fmt, page_blocks& blocks, std::int32_t lout, std::string& result, bool& intflg,
            char& intres, bool fpfm, std::int32_t nemhst, bool usesei, std::int32_t stn1, std::int32_t stn2,
            std::int64_t eln1, std::int64_t eln2, const txsets& sets, std::string& errmes);

// The 17-character label of row number rowint.
void wr2drs(std::string& rowst, std::int64_t rowint, std::int32_t stn1, std::int64_t eln1, bool usesei,
            const txsets& sets, std::string& errmes);

// One value line: rowst, then the values (single, double or integer by dtype), each in valwid
// characters and one blank. Integers given as 64-bit values (totals) are written in 11 positions.
void wr2d1r(char dtype, std::int32_t lout, std::int32_t ndec, std::int32_t valwid, std::string_view rowst,
            std::span<const float> rval, std::span<const std::int64_t> ival, std::span<const double> dval,
            std::string& errmes);

// Prints the part of an array given by stposarray and hmtowritearray (15 entries each, with
// dimarray the extents) as one table per combination of the further real dimensions. The header
// counts of blocks come back as they were given.
void wrrimt(std::int32_t adim, const vt::array1<std::int64_t>& dimarray, const vt::array1<std::int64_t>& stposarray,
            const txarrays& arrays, const vt::array1<std::int64_t>& hmtowritearray, display_formats& fmt,
            page_blocks& blocks, std::int32_t lout, std::string& result, bool& intflg, char& intres, bool fpfm,
            std::int32_t nemhst, bool usesei, std::string_view cname, const vt::array1<std::int32_t>& setnoarray,
            const vt::array1<std::int64_t>& eltnoarray, const txsets& sets, bool d1drow, std::string& errmes);

}  // namespace textdata
