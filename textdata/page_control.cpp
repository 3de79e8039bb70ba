// Page control, paragraph lines and the terminal pause of the display file.
#include "textdata/page_control.hpp"

#include <algorithm>
#include <cstdlib>

#include "files/prompted_input.hpp"
#include "platform/edit_format.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace textdata {

namespace {

constexpr std::int32_t max_levels = 4;   // nesting levels of aligned segments
constexpr std::int32_t max_par = 10;     // parameters of the page control
// Passed as numpar, so a header line's %6 fails the range check in parameter() and is printed as
// written.
constexpr std::int32_t used_par = 5;     // of which it fills these

// Leaves the message in errmes for the caller's side of the run; the abort keeps the noreturn
// promise even if error_stop were to come back.
[[noreturn]] void stop(const char* rout, std::string text, std::string& errmes) {
    errmes = std::move(text);
    termination::error_stop(rout, errmes, termination::prog_err_id);
    std::abort();
}

// The output of one nesting level of a paragraph line.
struct level_out {
    std::string text;   // laid-out characters, blank-filled
    // Advanced only by plain(); centred and right-aligned text is written into the buffer without
    // moving it.
    std::int32_t p = 0;  // characters laid out
    // Starts at the line length and drops with each right-aligned segment, so later plain text
    // stops before that segment.
    std::int32_t we = 0;  // right limit
    explicit level_out(std::int32_t linlen) : text(static_cast<std::size_t>(linlen), ' '), we(linlen) {}
};

// Lays out one paragraph line. segment() scans the text, writes plain parts and parameter values
// straight into its level_out, and gives each aligned part a buffer of its own through recursion,
// which place() then copies into the outer one. The members are mostly references to the caller's
// arrays, so an object must not outlive the call that made it.
struct paragraph {
    const vt::array1<std::string>& pars;
    std::int32_t numpar;
    const vt::array1<std::int32_t>& lenpar;
    std::int32_t linlen;
    std::string& errmes;

    // Plain text at position p+1, cut at the level's limit.
    static void plain(level_out& o, std::string_view s) {
        for (char c : s) {
            // Text beyond the limit is dropped without an error; the second test keeps the index
            // inside the buffer, which never grows.
            if (o.p >= o.we || o.p >= static_cast<std::int32_t>(o.text.size())) break;
            o.text[static_cast<std::size_t>(o.p++)] = c;
        }
    }
    // Plain text that runs to the end of its segment; at the end of the input line only its
    // non-blank part counts (at least one character).
    static void plain_tail(level_out& o, std::string_view s, bool line_end) {
        // Nested segments pass line_end false, so blanks before their closing code count: "ab  "
        // inside %C( %C) is centred as four characters.
        if (line_end) s = s.substr(0, std::max<std::size_t>(1, vt::len_trim(s)));
        plain(o, s);
    }

    // A parameter number: optional sign and digits.
    bool parameter(std::string_view digits, std::int32_t& n) const {
        if (digits.empty()) return false;
        std::int32_t v = 0;
        if (vtfmt::read_value_int(digits, v) != 0) return false;
        // Rejects whatever else the number reader may have accepted, so only signs and digits can
        // name a parameter; n is left untouched on every failure.
        for (char c : digits)
            if (!(c == '+' || c == '-' || (c >= '0' && c <= '9'))) return false;
        if (v < 1 || v > numpar || v > pars.size()) return false;
        n = v;
        return true;
    }

    void place(char code, const level_out& in, level_out& o) {
        // Only the first p characters of the inner buffer are copied; the blank fill after them is
        // not part of the segment.
        const std::string_view t(in.text.data(), static_cast<std::size_t>(std::max(in.p, 0)));
        const auto len = static_cast<std::int32_t>(t.size());
        const auto width = static_cast<std::int32_t>(o.text.size());
        switch (code) {
        case 'L': plain(o, t); break;
        case 'C': {
            // Centred on the whole line, whatever p and we are: 5 characters in a line of 20 start
            // at index 7. Existing characters there are overwritten.
            const std::int32_t start = std::max(0, (linlen - len) / 2);
            for (std::int32_t i = 0; i < len && start + i < width; ++i) o.text[static_cast<std::size_t>(start + i)] = t[static_cast<std::size_t>(i)];
            break;
        }
        case 'R': {
            // The text ends at the current right limit unless that would overlap plain text
            // already laid out. With we 20, p 0 and 5 characters it fills positions 16 to 20 and
            // we becomes 15; a further 3 characters then fill 13 to 15.
            const std::int32_t start = std::max(o.p + 1, o.we - len + 1);  // 1-based
            if (start < o.we) {
                for (std::int32_t pos = start, i = 0; pos <= o.we && i < len && pos <= width; ++pos, ++i)
                    o.text[static_cast<std::size_t>(pos - 1)] = t[static_cast<std::size_t>(i)];
                o.we = start - 1;
            }
            break;
        }
        default: {
            vt_callinfo::scope ci("WRPARL");
            stop("WRPARL", "E - Invalid format at nested level", errmes);
        }
        }
    }

    // Lays out one segment at nesting level `level` (1 = the whole line).
    void segment(std::string_view seg, bool line_end, std::int32_t level, level_out& o) {
        std::size_t b = 0;
        // Each pass must move b forward, or the loop would not end. It also ends once plain text
        // reaches the right limit, and the rest of the segment is then ignored.
        while (b < seg.size() && o.p < o.we) {
            const std::string_view rest = seg.substr(b);
            char letter = 0;
            std::size_t pos = std::string_view::npos;
            // The kind decides before the position does: %L( anywhere in the rest is taken ahead
            // of an earlier %C( or %R(, and the text in front of the chosen code is copied as it
            // stands.
            for (char l : {'L', 'C', 'R'}) {
                const char open[] = {'%', l, '('};
                pos = rest.find(std::string_view(open, 3));
                if (pos != std::string_view::npos) {
                    letter = l;
                    break;
                }
            }
            if (letter != 0) {
                // The whole line is level 1, so segments can be laid out three deep; an opening
                // code found at level 4 is printed as text and scanning goes on behind it.
                if (level >= max_levels) {
                    plain(o, rest.substr(0, pos + 3));
                    b += pos + 3;
                    continue;
                }
                // An opening and a closing code need six characters together, so a shorter
                // remainder such as "%C(ab" cannot hold a segment and is printed as it is.
                if (rest.size() - pos < 6) {
                    plain_tail(o, rest, line_end);
                    b = seg.size();
                    continue;
                }
                const char close_code[] = {'%', letter, ')'};
                // The first closing code of the same letter ends the segment, so a segment cannot
                // contain another of its own kind.
                const std::size_t close = rest.find(std::string_view(close_code, 3), pos + 3);
                // Without a closing code only the three opening characters are copied; what
                // follows is still scanned for parameters and other codes.
                if (close == std::string_view::npos) {
                    plain(o, rest.substr(0, pos + 3));
                    b += pos + 3;
                    continue;
                }
                plain(o, rest.substr(0, pos));
                // In "ab%C(xy%C)" pos is 2 and close is 7, so inner is the 2 characters from index
                // 5, "xy", and b moves on by 10.
                const std::string_view inner = rest.substr(pos + 3, close - pos - 3);
                if (!inner.empty()) {
                    // The inner text is laid out from the first column of a full-width buffer,
                    // independent of how much the outer level has already used.
                    level_out in(linlen);
                    segment(inner, false, level + 1, in);
                    place(letter, in, o);
                }
                b += close + 3;
                continue;
            }
            pos = rest.find('%');
            if (pos == std::string_view::npos) {
                plain_tail(o, rest, line_end);
                b = seg.size();
                continue;
            }
            // A percent sign at the end or before a blank is ordinary text and is copied together
            // with that blank.
            if (pos + 1 >= rest.size() || rest[pos + 1] == ' ') {
                const std::size_t n = std::min(rest.size(), pos + 2);
                if (n == rest.size()) plain_tail(o, rest.substr(0, n), line_end);
                else plain(o, rest.substr(0, n));
                b += n;
                continue;
            }
            // A parameter reference runs to the next blank or the end of the segment. In "%2 of"
            // the digits are "2" and the blank stays in the output; "%1," is no reference, because
            // the comma belongs to the word.
            const std::size_t blank = rest.find(' ', pos + 1);
            const std::size_t end = blank == std::string_view::npos ? rest.size() : blank;
            std::int32_t n = 0;
            if (parameter(rest.substr(pos + 1, end - pos - 1), n)) {
                plain(o, rest.substr(0, pos));
                // A parameter with no length entry, or with length 0, vanishes from the line along
                // with its reference.
                const std::int32_t l = n <= lenpar.size() ? lenpar(n) : 0;
                if (l > 0) plain(o, std::string_view(pars(n)).substr(0, static_cast<std::size_t>(l)));
                b += end;
            } else {
                // Only the text up to and including the percent sign is consumed, so the word
                // behind it is scanned again as ordinary text.
                plain(o, rest.substr(0, pos + 1));
                b += pos + 1;
            }
        }
    }
};

}  // namespace

page_blocks::page_blocks() : page_blocks(5, 4, 8, 200) {}

// The arrays are sized from the arguments, not from the members, so their set-up does not depend
// on the order in which the members are declared.
page_blocks::page_blocks(std::int32_t mph, std::int32_t mpf, std::int32_t mmh, std::size_t width)
    : mphead(mph), mpfoot(mpf), mmhead(mmh), linewidth(width), phead(mph, std::string(width, ' ')),
      pfoot(mpf, std::string(width, ' ')), mhead(mmh, std::string(width, ' ')) {}

std::string wrparl_line(std::string_view line, const vt::array1<std::string>& pars, std::int32_t numpar,
                        const vt::array1<std::int32_t>& lenpar, std::int32_t linlen, std::string& errmes) {
    // Keeps the buffer at one character or more; a negative length would turn into a huge size in
    // level_out.
    const std::int32_t width = std::max(linlen, 1);
    paragraph par{pars, numpar, lenpar, width, errmes};
    level_out top(width);
    par.segment(line, true, 1, top);
    std::string out = top.text.substr(0, std::max<std::size_t>(1, vt::len_trim(top.text)));
    // The result has at most linlen - 1 characters: with linlen 80 it is cut to 79.
    if (static_cast<std::int32_t>(out.size()) > width - 1) out.resize(static_cast<std::size_t>(std::max(width - 1, 0)));
    return std::string(vt::trim_right(out));
}

void wrparl(std::int32_t luout, std::int32_t dparl, const vt::array1<std::string>& parlin, std::int32_t stlin,
            std::int32_t numlin, const vt::array1<std::string>& pars, std::int32_t numpar,
            const vt::array1<std::int32_t>& lenpar, std::int32_t linlen, std::string& errmes) {
    // numlin is the number of the last line, not a count from stlin; it is capped by both the
    // declared and the actual array size. A start beyond it prints nothing.
    const std::int32_t last = std::min({numlin, dparl, static_cast<std::int32_t>(parlin.size())});
    for (std::int32_t l = std::max(stlin, 1); l <= last; ++l)
        vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, luout,
                               wrparl_line(parlin(l), pars, numpar, lenpar, linlen, errmes));
}

void vtpaus(char& ans, std::string& errmes) {
    std::string line;
    vtincs(line, errmes, 1);
    // An empty answer becomes a blank, which chknpg takes as "go on".
    ans = line.empty() ? ' ' : line[0];
}

// Builds the two header lines for one of three layouts: column numbers only, column numbers
// followed by row totals, or totals only. Combinations that fit none of them end the run.
void column_header_lines(const column_page& cp, std::string& line1, std::string& line2, std::string& errmes) {
    const std::string lsp(static_cast<std::size_t>(std::max(cp.lsp, 0)), ' ');
    const std::string rsp(static_cast<std::size_t>(std::max(cp.rsp, 0)), ' ');
    auto columns = [&](std::string& l) {
        // The prefix is 17 characters wide, as is "  ROW" with its 12 blanks, so the two header
        // lines start their columns at the same place.
        l = "  COLUMN" + std::string(9, ' ');
        for (std::int64_t c = cp.firstc; c <= cp.lastc; ++c)
            l += lsp + vtfmt::format_int(cp.coloff + c, "I4") + rsp;
    };
    auto totals_only = [&]() {
        line1 = std::string(17, ' ') + lsp + "ROW";
        line2 = "  ROW" + std::string(12, ' ') + lsp + "TOTALS";
    };
    const std::int64_t k = cp.lastc - cp.firstc + 1;
    if (cp.conten == 3 || cp.lastcl == 1) {
        // Column numbers and totals share a page only when this is the last column page and it
        // still has matrix columns to show; conten 3 alone always falls through to the sloop test.
        if (cp.lastcl == 1 && cp.ncleft >= 1 && (cp.conten == 1 || cp.conten == 5)) {
            columns(line1);
            line1 += lsp + "ROW";
            // One value width plus one blank is skipped per column: 3 columns with valwid 9 give
            // 30 blanks before "TOTALS". The maximum guards against a negative count when the page
            // has no columns.
            line2 = "  ROW" + std::string(12, ' ') +
                    std::string(static_cast<std::size_t>(std::max<std::int64_t>(k, 0) * (cp.valwid + 1)), ' ') + lsp +
                    "TOTALS";
        } else if (cp.sloop == 1) {
            totals_only();
        } else {
            vt_callinfo::scope ci("CHKNPG");
            stop("CHKNPG", "E-Invalid format mix with last column", errmes);
        }
    } else if (cp.sloop == 1) {
        totals_only();
    } else if (cp.sloop == 0) {
        columns(line1);
        // The second line belongs to a page of full width only.
        line2 = k == cp.maxnc ? "  ROW" : "";
    } else {
        vt_callinfo::scope ci("CHKNPG");
        stop("CHKNPG", "E-Invalid format mix", errmes);
    }
    line1 = std::string(vt::trim_right(line1));
    line2 = std::string(vt::trim_right(line2));
}

// Decides without changing any state. The first row asks whether the header block still fits;
// later rows compare the rows left after this one with the free lines.
bool page_due(std::int64_t row, std::int64_t s1, std::int64_t e1, std::int32_t pgelen, std::int32_t minlin,
              const page_blocks& blocks, std::string_view chhead, std::int32_t nemhst, const paging_state& pg) {
    const std::int64_t L = pgelen;
    const std::int64_t nmhdsk = pg.lfpfm ? 0 : nemhst;
    if (row == s1) {
        // Adds the header lines still to be printed to the lines used. With pgelen 60, minlin 5,
        // curlin 40, 3 matrix-header lines, none skipped, and no element names, need is 44, below
        // 55, so the page goes on; at curlin 52 it is 56 and a page is due.
        const std::int64_t need = (vt::is_blank(chhead) ? 0 : 1) + blocks.nmhead + pg.curlin - nmhdsk + 1;
        return !(need < L - minlin);
    }
    const std::int64_t R = e1 - row, F = L - pg.curlin;
    if (R < F) return false;
    if (pg.curlin >= L) return true;
    // Breaks early when the next page would otherwise get fewer than minlin rows. With pgelen 60,
    // minlin 5 and curlin 56, 6 remaining rows leave 2 over, so the page ends now; 20 remaining
    // rows leave 16, so it is filled first.
    return pg.curlin >= L - minlin && R - F < minlin;
}

// Called before a row is printed. A newpge of 1 forces a page, 2 only closes the current one, and
// other values leave the choice to page_due(). newpge is not cleared on return, so a 1 still there
// at the next call starts another page. The caller must also look at intres, since 'f' returns
// before any header is written.
void chknpg(std::int32_t luout, std::int64_t row, std::int64_t s1, std::int64_t e1, std::int32_t pgelen,
            std::int32_t pgewid, std::int32_t minlin, std::string_view ffch, page_blocks& blocks,
            const column_page& cp, std::string_view chhead, std::int32_t nemhst, paging_state& pg,
            std::string& errmes) {
    vt_callinfo::scope ci("CHKNPG");
    // 1. What the header lines can refer to.
    const std::int32_t nmhdsk = pg.lfpfm ? 0 : nemhst;
    pg.intres = 'c';
    vt::array1<std::string> pars(max_par, std::string());
    vt::array1<std::int32_t> lenpar(max_par, 0);
    auto set_par = [&](std::int32_t i, std::int64_t v) {
        pars(i) = std::to_string(v);
        lenpar(i) = static_cast<std::int32_t>(pars(i).size());
    };
    set_par(1, pg.pgenum);
    // Parameter 3 is not filled: its length stays 0, so %3 in a header line prints nothing.
    set_par(2, row + cp.rowoff);
    set_par(4, cp.coloff + cp.firstc);
    set_par(5, cp.coloff + cp.lastc);
    auto header_lines = [&](const vt::array1<std::string>& lines, std::int32_t from, std::int32_t to, std::int32_t size) {
        wrparl(luout, size, lines, from, to, pars, used_par, lenpar, pgewid, errmes);
    };

    // 2. Page decision.
    if (pg.newpge != 1 && pg.newpge != 2) {
        pg.newpge = 0;
        if (page_due(row, s1, e1, pgelen, minlin, blocks, chhead, nemhst, pg)) pg.newpge = 1;
    }
    // The first row needs its headers even when it continues on a page already begun; a new page
    // sets this later for other rows.
    bool block_due = row == s1;
    if (pg.newpge != 0) {
        // 3. Footer of the page that ends.
        if (pg.chkpft == 1 && blocks.npfoot > 0) {
            if (luout != 0) {
                // Blank lines bring the footer to the same line however full the page is: with
                // pgelen 60 and curlin 57 four are written here and one more below.
                for (std::int32_t i = 0; i < pgelen - pg.curlin + 1; ++i)
                    vt_output::vt_to_out_1(vt_output::out_mode::file, luout, "");
                vt_output::vt_to_out_1(vt_output::out_mode::file, luout, "");
            } else {
                vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, "");
            }
            // Must come before the page number is raised, so that the footer shows the number of
            // the page it closes.
            header_lines(blocks.pfoot, 1, blocks.npfoot, blocks.mpfoot);
        }
        if (pg.newpge == 2) {
            // Marks the page as full, so a later row that is not the first finds a new page due.
            pg.curlin = pgelen;
            return;
        }
        // 4. New page.
        ++pg.pgenum;
        set_par(1, pg.pgenum);
        if (luout != 0) {
            vt_output::vt_to_out_1(vt_output::out_mode::file, luout, ffch);
        } else if (pg.intflg) {
            char ans = ' ';
            vtpaus(ans, errmes);
            if (ans == 'F' || ans == 'f') {
                // The page number has already gone up, but curlin and chkpft still describe the
                // old page.
                pg.intres = 'f';
                return;
            }
            if (ans == 'N' || ans == 'n') {
                pg.intres = 'n';
                // Later pages are separated by a blank line without a pause, and the footer is
                // dropped from the caller's blocks for good.
                pg.intflg = false;
                blocks.npfoot = 0;
            }
        } else {
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, "");
        }
        // Set only once a page has really begun, so the footer step has a page to close.
        pg.chkpft = 1;
        // 5. Header.
        header_lines(blocks.phead, 1, blocks.nphead, blocks.mphead);
        // Counting restarts with the page header; the form feed line is not counted.
        pg.curlin = blocks.nphead;
        block_due = true;
    }
    if (!block_due) return;
    // 6. Matrix-header block.
    if (nmhdsk < blocks.nmhead) {
        vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, luout, "");
        header_lines(blocks.mhead, nmhdsk + 1, blocks.nmhead, blocks.mmhead);
        // Counts the blank line too: 3 header lines with 1 skipped add 3.
        pg.curlin += blocks.nmhead - nmhdsk + 1;
        // nmhdsk was fixed at the top, so this affects later calls only: from then on the first
        // nemhst header lines are left out.
        pg.lfpfm = false;
    }
    vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, luout, "");
    pg.curlin += 1;
    // 7. Column header.
    std::string l1, l2;
    column_header_lines(cp, l1, l2, errmes);
    vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, luout, l1);
    vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, luout, l2);
    // Both lines are written even when the second is empty, so the count is always two.
    pg.curlin += 2;
    // 8. Column element names.
    if (!vt::is_blank(chhead)) {
        vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, luout, std::string(vt::trim_right(chhead)));
        pg.curlin += 1;
    }
}

}  // namespace textdata
