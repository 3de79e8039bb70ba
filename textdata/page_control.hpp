// Pages of the display file: the page control of the table printer (chknpg), paragraph lines with
// parameters and aligned segments (wrparl) and the pause for one answer at the terminal (vtpaus).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/vt_array1.hpp"

namespace textdata {

// The three line groups of a display page: page header, page footer and matrix header, each an
// array of fixed-length lines (positions from 1) of which the first n are in use.
struct page_blocks {
    std::int32_t mphead = 5, mpfoot = 4, mmhead = 8;  // declared sizes
    std::int32_t nphead = 0, npfoot = 0, nmhead = 0;  // lines in use
    std::size_t linewidth = 200;                      // length of every line
    vt::array1<std::string> phead, pfoot, mhead;
    page_blocks();
    page_blocks(std::int32_t mph, std::int32_t mpf, std::int32_t mmh, std::size_t width);
};

// Paging state shared by the table printer and chknpg.
struct paging_state {
    std::int32_t pgenum = 0;   // page number
    std::int32_t curlin = 0;   // lines used on the page
    std::int32_t chkpft = 0;   // 1: a page is open and owes its footer
    std::int32_t newpge = 0;   // 0 none, 1 new page requested, 2 finish the page only
    bool lfpfm = true;         // the next matrix-header block shows all its lines
    bool intflg = false;       // interactive paging at the terminal
    char intres = 'c';         // the answer: c continue, f finish, n no more pauses
};

// The column page being printed and the two-line column-header layouts of its table.
struct column_page {
    std::int32_t conten = 1;            // content code 1..5
    std::int32_t lastcl = 0;            // 1 on the last column page that carries the row totals
    std::int32_t sloop = 0;             // 1 on a page that shows only totals
    std::int64_t rowoff = 0, coloff = 0;
    std::int64_t firstc = 1, lastc = 1;  // columns of the page
    std::int32_t ncleft = 0;            // columns of the last page when it is not full
    std::int32_t maxnc = 1;             // columns of a full page
    std::int32_t valwid = 9, lsp = 3, rsp = 2;  // value width and the blanks around a column number
};

// Page check before row `row` of a table whose rows are s1..e1. pgelen is the content length
// (page length less header, footer and 2); chhead the line of column element names, blank when
// there is none; ffch the form-feed text.
void chknpg(std::int32_t luout, std::int64_t row, std::int64_t s1, std::int64_t e1, std::int32_t pgelen,
            std::int32_t pgewid, std::int32_t minlin, std::string_view ffch, page_blocks& blocks,
            const column_page& cp, std::string_view chhead, std::int32_t nemhst, paging_state& pg,
            std::string& errmes);

// Whether chknpg would begin a new page before row `row` (the page decision alone).
bool page_due(std::int64_t row, std::int64_t s1, std::int64_t e1, std::int32_t pgelen, std::int32_t minlin,
              const page_blocks& blocks, std::string_view chhead, std::int32_t nemhst, const paging_state& pg);

// Writes lines stlin..numlin of parlin (positions from 1) on luout, each laid out within linlen
// characters: %n is replaced by the first lenpar(n) characters of pars(n) (n = 1..numpar), and
// %L( %L), %C( %C), %R( %R) enclose left-aligned, centred and right-aligned segments, nested up
// to four levels.
void wrparl(std::int32_t luout, std::int32_t dparl, const vt::array1<std::string>& parlin, std::int32_t stlin,
            std::int32_t numlin, const vt::array1<std::string>& pars, std::int32_t numpar,
            const vt::array1<std::int32_t>& lenpar, std::int32_t linlen, std::string& errmes);

// The one output line that wrparl makes of one paragraph line.
std::string wrparl_line(std::string_view line, const vt::array1<std::string>& pars, std::int32_t numpar,
                        const vt::array1<std::int32_t>& lenpar, std::int32_t linlen, std::string& errmes);

// Reads one answer line at the terminal (or from the Stored-input file) into ans.
void vtpaus(char& ans, std::string& errmes);

// The two column-header lines of the page described by cp (without trailing blanks).
void column_header_lines(const column_page& cp, std::string& line1, std::string& line2, std::string& errmes);

}  // namespace textdata
