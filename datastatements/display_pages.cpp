// Display-file pages: titles, size lines, page header, footer and matrix heading of a display.
#include "datastatements/display_pages.hpp"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "datastatements/kxtricss.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_labels.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "textdata/display_tables.hpp"
#include "textdata/page_control.hpp"

namespace {

using textdata::max_dims;

// Equals the largest page width kxdsp accepts (200). Each header, footer and heading line is cut
// or padded to this length before it is stored.
constexpr std::size_t line_width = 200;
// Capacities of the three line groups and of the parameter list. The label check in kxdsp relies
// on mphead and mmhead, so a line added to the page header or matrix heading there must be counted
// in that check too.
constexpr std::int32_t mphead = 5, mpfoot = 4, mmhead = 8, maxpar = 10;
constexpr std::int32_t value_width = 9, min_lines = 9, max_decimals = 10;

// Leaves the text in errmes before ending the run. The abort keeps the [[noreturn]] promise even
// if error_stop were to come back, so callers need no code after a stop.
[[noreturn]] void stop(const char* rout, std::string text, std::int32_t cls, std::string& errmes) {
    errmes = std::move(text);
    termination::error_stop(rout, errmes, cls);
    std::abort();
}

std::string cut(std::string s) {
    if (s.size() > line_width) s.resize(line_width);
    return s;
}

}  // namespace

// The defaults describe a single whole element: every extent, start and count is 1, and no set or
// fixed element is given. A caller fills in just the first cdim entries and the array in use.
display_item::display_item()
    : dimarray(max_dims, 1), stposarray(max_dims, 1), hmtowritearray(max_dims, 1), bigsetnoarray(max_dims, 0),
      smallsetnoarray(max_dims, 0), eltnoarray(max_dims, 0) {}

// Builds the title, size line and labels once, then places them by mode: in the page header when
// each display has its own pages (dspanp), otherwise in a heading above the matrix on a running
// page. An empty part is written here directly; anything else goes to wrrimt. errmes is set and
// the run stopped on bad input.
void kxdsp(std::string_view caller, std::int32_t dspun, const display_item& item, const textdata::txsets& sets,
           std::int32_t nlabel, const vt::array1<std::string>& label, bool dspanp, bool dspoim, bool d1drow,
           std::int32_t& dspcpn, std::int32_t& dspcln, std::int32_t dspwid, std::int32_t dsplpg, std::int32_t& ndec,
           std::string& errmes) {
    vt_callinfo::scope ci("KXDSP");
    const char* me = "KXDSP";
    // 1. Limits.
    if (dspwid < 70 || dspwid > 200 || dsplpg < 20)
        stop(me, "E-DSPWID or DSPLPG not as expected", termination::prog_err_id, errmes);
    // ndec is a reference, so the caller sees the clamped value: 12 comes back as 10 and -1 as 0.
    ndec = std::clamp(ndec, 0, max_decimals);
    if (caller != "kx" && caller != "gz") stop(me, "E-Unexpected CALLER", termination::prog_err_id, errmes);
    const textdata::txarrays& a = item.arrays;
    if (!a.usesinglearray && !a.usedoublearray && !a.useintarray) stop(me, "E-Should not get here", termination::prog_err_id, errmes);
    const std::int32_t cdim = std::clamp(item.cdim, 0, max_dims);

    // 2. Formats.
    textdata::display_formats fmt;
    fmt.outfmt(1) = 1;
    fmt.pgefmt(1) = dsplpg;
    fmt.pgefmt(2) = dspwid;
    // In continuing mode the caller's page and line go in here and in entry 5, and are read back
    // from the same entries after wrrimt. With dspanp both start at 0, whatever the caller holds.
    fmt.pgefmt(3) = dspanp ? 0 : dspcpn;
    fmt.pgefmt(4) = dspanp ? 3 : 0;
    fmt.pgefmt(5) = dspanp ? 0 : dspcln;
    fmt.pgefmt(6) = min_lines;
    for (std::int32_t i = 1; i <= 4; ++i) fmt.cntfmt(i) = 1;
    fmt.valfmt(1) = value_width;
    fmt.valfmt(2) = ndec;
    fmt.valfmt(3) = 1;
    // The sense is reversed: dspoim true means the identical-row messages are left out, hence 0.
    fmt.valfmt(4) = dspoim ? 0 : 1;
    fmt.valfmt(5) = 1;

    // 3. Whole or part.
    bool whole = true;
    // One failing dimension makes it a part. With an extent of 10, showing 10 from position 1
    // counts as whole, but 4 from position 1, or one fixed element, does not. Differing set
    // numbers count as well, even when the extents agree, which kxdspss depends on after it has
    // shrunk the extents.
    for (std::int32_t m = 1; m <= cdim; ++m)
        if (item.stposarray(m) != 1 || item.eltnoarray(m) != 0 || item.hmtowritearray(m) < item.dimarray(m) ||
            item.bigsetnoarray(m) != item.smallsetnoarray(m))
            whole = false;

    // 4. Set texts.
    auto set_text = [&](const vt::array1<std::int32_t>& s, const vt::array1<std::int64_t>& e) {
        // A scalar has no sets to name, so its title carries the bare name.
        if (cdim == 0) return std::string();
        std::string sech(line_width, ' ');
        std::int32_t lsech = 0;
        vtses3i8(cdim, ",", max_dims, s, e, sets.mmnst, sets.names(), sets.states(), sets.starts(), sets.mmel,
                 sets.elements(), sech, lsech, errmes);
        // The returned length is clamped to the buffer, so a length outside 0..200 cannot make
        // substr throw or read past the text.
        return sech.substr(0, static_cast<std::size_t>(std::clamp<std::int32_t>(lsech, 0, static_cast<std::int32_t>(sech.size()))));
    };
    const std::string name(vt::trim_right(item.cname).empty() ? std::string(" ") : std::string(vt::trim_right(item.cname)));
    // All-zero element numbers mean no fixed element, so this text names the item's full sets; the
    // shown sets below may include fixed elements.
    const std::string bigsets = set_text(item.bigsetnoarray, vt::array1<std::int64_t>(max_dims, 0));
    const std::string shownsets = whole ? std::string() : set_text(item.smallsetnoarray, item.eltnoarray);

    // 5, 6. Title and size line.
    const std::string page = dspanp ? "Page %1 of " : "";
    // For a part, the title ends in "part of" and the size line goes on with the quoted name, so
    // the two must stay adjacent and in this order. %1 is a place for the page number, which is
    // not known yet.
    const std::string title = cut(whole ? page + "Display of (all of) '" + name + bigsets + "'."
                                        : page + "Display of the " + name + shownsets + " part of");
    std::string size = "1";
    if (cdim > 0) {
        std::string chr(line_width, ' ');
        std::int32_t lchar = 0, d = cdim;
        vtcxsz2i8(d, item.hmtowritearray, chr, lchar, errmes);
        size = chr.substr(0, static_cast<std::size_t>(std::clamp<std::int32_t>(lchar, 0, static_cast<std::int32_t>(chr.size()))));
    }
    const char* kind = a.usesinglearray ? "real (single)" : a.usedoublearray ? "real (double)" : "integer";
    const std::string sizeline = cut((whole ? std::string(" This coefficient is of size ")
                                            : " '" + name + bigsets + "'." + " This part is of size ") +
                                     size + ". " + kind + " data.");

    // 7, 8. Header lines and the three line groups.
    std::vector<std::string> lines{title, sizeline};
    // Blank labels are dropped and take no room in the header. The loop also stops at the end of
    // label if nlabel is larger.
    for (std::int32_t l = 1; l <= nlabel && l <= label.size(); ++l)
        if (!vt::is_blank(label(l))) lines.push_back(cut(label(l)));
    const std::size_t nlab = lines.size() - 2;
    // The page header holds the lines plus a divider, so 5 places allow title, size line and 2
    // labels. The matrix heading adds a row of plus signs and a blank line, so 8 places allow 4
    // labels. Without this stop, put would write past the end of a group.
    if ((dspanp && lines.size() + 1 > static_cast<std::size_t>(mphead)) ||
        (!dspanp && lines.size() + 2 > static_cast<std::size_t>(mmhead)))
        stop(me, "E-Too many label lines for the display (" + std::to_string(nlab) + ")", termination::prog_err_id, errmes);
    textdata::page_blocks blk(mphead, mpfoot, mmhead, line_width);
    const std::string divider(static_cast<std::size_t>(dspwid - 4), '-');
    std::int32_t nemhst = 0;
    auto put = [&](vt::array1<std::string>& group, std::int32_t& n, const std::string& s) {
        // The count is raised first because the groups are indexed from 1; n then equals the
        // number of lines stored.
        group(++n) = vt::pad(s, line_width);
    };
    if (dspanp) {
        for (const auto& l : lines) put(blk.phead, blk.nphead, l);
        put(blk.phead, blk.nphead, divider);
        put(blk.pfoot, blk.npfoot, divider);
        put(blk.pfoot, blk.npfoot, title);
    } else {
        put(blk.mhead, blk.nmhead, std::string(line_width, '+'));
        for (const auto& l : lines) put(blk.mhead, blk.nmhead, l);
        put(blk.mhead, blk.nmhead, "");
        // Taken after the last heading line is in, so wrrimt receives the full heading length; it
        // stays 0 with dspanp, where there is no matrix heading.
        nemhst = blk.nmhead;
        put(blk.phead, blk.nphead, caller == "kx" ? "Page %1 of this Display file" : "Page %1 of this GLANZO output");
        put(blk.phead, blk.nphead, divider);
    }

    // 9. An empty part gets a page of its own.
    bool empty = false;
    // A scalar never counts as empty, since the loop does not run for cdim 0.
    for (std::int32_t m = 1; m <= cdim; ++m)
        if (item.hmtowritearray(m) == 0) empty = true;
    if (empty) {
        vt::array1<std::string> pars(maxpar, std::string());
        vt::array1<std::int32_t> lenpar(maxpar, 0);
        auto page_par = [&](std::int32_t pg) {
            pars(1) = std::to_string(pg);
            lenpar(1) = static_cast<std::int32_t>(pars(1).size());
        };
        if (dspanp) {
            std::int32_t ff = 12;
            vtbnf1("ff", ff, errmes);
            vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, dspun,
                                   std::string(1, static_cast<char>(ff)));
            // The form feed has begun a new page, so numbering restarts here and the lines are
            // counted from 0.
            dspcpn = 1;
            dspcln = 0;
            page_par(dspcpn);
            textdata::wrparl(dspun, mphead, blk.phead, 1, blk.nphead, pars, 1, lenpar, dspwid, errmes);
            dspcln += blk.nphead;
        } else {
            page_par(dspcpn);
            vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, dspun, "\\\\n\\\\n\\\\n ");
            textdata::wrparl(dspun, mmhead, blk.mhead, 1, blk.nmhead, pars, 1, lenpar, dspwid, errmes);
            dspcln += blk.nmhead + 3;
        }
        vt_output::vt_to_out_1(
            vt_output::out_mode::file_if_unit, dspun,
            "\\\\n\\\\n  (There is no data to show since one of the sets is empty.)\\\\n\\\\n");
        dspcln += 5;
        if (dspanp && dspun != 0) {
            // Blank lines push the footer towards the page bottom. With 58 lines a page and no
            // labels, dspcln is 3 + 5 = 8 and 58 - 8 - 3 = 47 blanks follow; when the difference
            // is zero or negative, none are written.
            for (std::int32_t i = 0; i < dsplpg - dspcln - 3; ++i)
                vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, dspun, " ");
            textdata::wrparl(dspun, mpfoot, blk.pfoot, 1, blk.npfoot, pars, 1, lenpar, dspwid, errmes);
        }
        return;
    }

    // 10. The tables.
    std::string result;
    bool intflg = false;
    char intres = 'c';
    textdata::wrrimt(cdim, item.dimarray, item.stposarray, a, item.hmtowritearray, fmt, blk, dspun, result, intflg,
                     intres, true, nemhst, true, name, item.smallsetnoarray, item.eltnoarray, sets, d1drow, errmes);
    // wrrimt reports failure through a non-blank result. Its first character is replaced by E to
    // give the usual message prefix, and the stop is classed as a user error, unlike the program
    // errors above.
    if (!vt::is_blank(result)) {
        std::string text(vt::trim_right(result));
        text[0] = 'E';
        stop(me, text, termination::user_err_id, errmes);
    }
    // 11. Continuing mode carries the page and line on.
    if (!dspanp) {
        dspcpn = fmt.pgefmt(3);
        dspcln = fmt.pgefmt(5);
    }
}

// Sends the item straight to kxdsp when no shown dimension has a subset map. Otherwise it gathers
// the selected values into a compact work array and displays that as if it were the item, keeping
// the original name and sets for the titles.
void kxdspss(std::string_view caller, std::int32_t dspun, const display_item& item, const textdata::txsets& sets,
             std::int32_t nlabel, const vt::array1<std::string>& label, bool dspanp, bool dspoim, bool d1drow,
             std::int32_t& dspcpn, std::int32_t& dspcln, std::int32_t dspwid, std::int32_t dsplpg,
             std::int32_t& ndec, const txsubsets& subsets, std::string& errmes) {
    vt_callinfo::scope ci("KXDSPSS");
    const std::int32_t cdim = std::clamp(item.cdim, 0, max_dims);
    bool maps = false;
    // nssmap counts from 0 while dimensions count from 1, hence m - 1. Dimensions beyond its end
    // are taken as having no map.
    for (std::int32_t m = 1; m <= cdim && m <= static_cast<std::int32_t>(subsets.nssmap.size()); ++m)
        if (subsets.nssmap[static_cast<std::size_t>(m - 1)] != 0) maps = true;
    if (!maps) {
        kxdsp(caller, dspun, item, sets, nlabel, label, dspanp, dspoim, d1drow, dspcpn, dspcln, dspwid, dsplpg, ndec,
              errmes);
        return;
    }
    // The shown values, copied out through the subset maps.
    std::int64_t n = 1;
    for (std::int32_t m = 1; m <= cdim; ++m) n *= std::max<std::int64_t>(item.hmtowritearray(m), 0);
    // At least one element is allocated, so a part with a zero extent still has a work array
    // before kxdsp reports it as empty.
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(n, 1));
    std::vector<float> wr;
    std::vector<double> wd;
    std::vector<std::int32_t> wi;
    try {
        // Just the vector of the item's own type is sized; the other two stay empty.
        if (item.arrays.useintarray) wi.assign(count, 0);
        else if (item.arrays.usedoublearray) wd.assign(count, 0.0);
        else wr.assign(count, 0.0f);
    } catch (const std::bad_alloc&) {
        errmes = "E-Allocation of the display work array failed";
        termination::error_stop("KXDSPSS", errmes, termination::alloc_err_id, 5014);
    }
    kxtricss_small small;
    small.svect = wr;
    small.dname = "DWA";
    small.usesdvect = item.arrays.usedoublearray;
    small.sdvect = wd;
    small.ddname = "DWA";
    small.sivect = wi;
    small.diname = "DIWA";
    small.dcname = "OneI8";
    textdata::txarrays big = item.arrays;
    // Must run before kxdsp, as the work array holds zeros until the values are copied in.
    kxtricss('f', cdim, small, item.hmtowritearray, big, item.dimarray, item.stposarray, subsets.dssmp, subsets.ssmp,
             subsets.nssmap, subsets.mxmpsk, subsets.ssmpsk, subsets.mmnss, subsets.ssios, errmes);
    display_item part = item;
    // The work array holds nothing but the shown values, so its extents are the shown counts and
    // it starts at 1 in every dimension. Showing 3 of 10 elements gives an extent of 3.
    part.dimarray = item.hmtowritearray;
    part.stposarray = vt::array1<std::int64_t>(max_dims, 1);
    part.arrays = textdata::txarrays{};
    if (item.arrays.useintarray) {
        part.arrays.useintarray = true;
        part.arrays.intarray = wi;
    } else if (item.arrays.usedoublearray) {
        part.arrays.usedoublearray = true;
        part.arrays.doublearray = wd;
    } else {
        part.arrays.usesinglearray = true;
        part.arrays.singlearray = wr;
    }
    kxdsp(caller, dspun, part, sets, nlabel, label, dspanp, dspoim, d1drow, dspcpn, dspcln, dspwid, dsplpg, ndec,
          errmes);
}
