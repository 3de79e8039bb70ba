// Display-file pages of a DISPLAY statement: the display settings of the run (kxdspi, kxdspl),
// the page header, footer and matrix heading of one display (kxdsp) and the display of a part
// over subsets (kxdspss).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"
#include "textdata/rwrictx.hpp"
#include "textdata/text_tables.hpp"

// Display page settings: width, length and decimals from the run options, and the current page
// and line of the display file.
namespace kxdspi {
inline std::int32_t dsppw = 132, dsppl = 58, dspdec = 6, dspcpn = 1, dspcln = 15;
inline void reset() {
    dsppw = 132;
    dsppl = 58;
    dspdec = 6;
    dspcpn = 1;
    dspcln = 15;
}
}  // namespace kxdspi

// Display switches: every display on a new page with its own numbering, identical-row messages
// left out, a one-dimensional array shown as a row.
namespace kxdspl {
inline bool dspanp = true, dspoim = false, d1drow = true;
inline void reset() {
    dspanp = true;
    dspoim = false;
    d1drow = true;
}
}  // namespace kxdspl

// The item to display: cdim dimensions; dimarray the extents in memory, stposarray and
// hmtowritearray the part shown; bigsetnoarray the item's sets, smallsetnoarray the shown sets,
// eltnoarray fixed elements (0 for a whole set); all 15 entries. Exactly one array in use.
struct display_item {
    std::string_view cname;
    std::int32_t cdim = 0;
    vt::array1<std::int64_t> dimarray, stposarray, hmtowritearray;
    vt::array1<std::int32_t> bigsetnoarray, smallsetnoarray;
    vt::array1<std::int64_t> eltnoarray;
    textdata::txarrays arrays;
    display_item();
};

// One display on unit dspun. caller "kx" (model program) or "gz" (header-array display program).
// label: nlabel labelling lines. dspcpn, dspcln: page and line, carried on in continuing mode;
// ndec is clamped to 0..10.
void kxdsp(std::string_view caller, std::int32_t dspun, const display_item& item, const textdata::txsets& sets,
           std::int32_t nlabel, const vt::array1<std::string>& label, bool dspanp, bool dspoim, bool d1drow,
           std::int32_t& dspcpn, std::int32_t& dspcln, std::int32_t dspwid, std::int32_t dsplpg, std::int32_t& ndec,
           std::string& errmes);

// The same for a part shown over subsets: the shown values are first copied out through the
// subset maps.
void kxdspss(std::string_view caller, std::int32_t dspun, const display_item& item, const textdata::txsets& sets,
             std::int32_t nlabel, const vt::array1<std::string>& label, bool dspanp, bool dspoim, bool d1drow,
             std::int32_t& dspcpn, std::int32_t& dspcln, std::int32_t dspwid, std::int32_t dsplpg,
             std::int32_t& ndec, const txsubsets& subsets, std::string& errmes);
