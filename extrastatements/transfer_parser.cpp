// The TRANSFER statement parser and the check that a transfer or write puts no header twice on
// one file.
#include "extrastatements/kdsdec.hpp"
#include "extrastatements/set_parser.hpp"
#include "extrastatements/statement_parts.hpp"
#include "extrastatements/statement_reader.hpp"
#include "extrastatements/transfer_parser.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"

namespace t = kdkxcom1;

namespace {

constexpr std::string_view all_unread = " % r";
constexpr std::string_view all_unwritten = " % w";

std::string lname(std::int32_t f) {
    if (f < 1 || f > t::numfl) return "";
    return std::string(vt::trim_right(t::fllnam(f)));
}

bool same_header(std::string_view a, std::string_view b) {
    return vt::equal_nocase(vt::pad(a, header_width), vt::pad(b, header_width));
}

}  // namespace

void kdswtr(std::int32_t wrflno, std::string_view wrhead, char wrfltp, std::int32_t sttok,
            const statement_context& ctx, bool& notok, std::string& errmes) {
    vt_callinfo::scope ci("KDSWTR");
    notok = false;
    const std::string head = vt::pad(wrhead, header_width);
    if (wrflno < 1 || vt::trim_right(head).empty()) {
        errmes = "E-Unexpected WRFLNO/WRHEAD";
        termination::error_stop("KDSWTR", errmes, termination::prog_err_id);
        return;
    }
    if (wrfltp != 'w' && wrfltp != 'u') {
        errmes = "E-Unexpected WRFLTP";
        termination::error_stop("KDSWTR", errmes, termination::prog_err_id);
        return;
    }
    auto conflict = [&](const std::string& line) {
        ctx.semantic_error(sttok, line, errmes);
        notok = true;
    };
    const std::int32_t from = t::trfln1(t::numtr + 1);
    const std::string f = lname(from), g = lname(wrflno), h(vt::trim_right(head));
    const bool group = head == all_unread || head == all_unwritten;
    auto is_group = [](std::string_view hd) { return hd == all_unread || hd == all_unwritten; };
    if (wrfltp == 'w' && group) {
        for (std::int32_t i = 1; i <= t::numtr; ++i) {
            const std::string hd = vt::pad(t::trhd(i), header_width);
            if (!is_group(hd) || t::trfln1(i) != from || t::trfln2(i) != wrflno) continue;
            if (hd == head) {
                conflict(" A previous TRANSFER statement already does this.");
            } else if (head == all_unread) {
                conflict(" This transfers all unread from file \"" + f + "\" to file \"" + g +
                         "\".\\\\n A previous TRANSFER statement transfers all unwritten\\\\n  between the same files. "
                         "\\\\n Together these will produce duplicate headers on the new file.");
            } else {
                conflict(" This transfers all unwritten from file \"" + f + "\" to file \"" + g +
                         "\".\\\\n A previous TRANSFER statement transfers all unread\\\\n  between the same files. "
                         "\\\\n Together these will produce duplicate headers on the new file.");
            }
            return;
        }
        return;
    }
    if (wrfltp == 'w') {
        for (std::int32_t i = 1; i <= t::numwr; ++i) {
            if (t::wrfln(i) > 0 && t::wrfln(i) == wrflno && same_header(t::wrhd(i), head)) {
                conflict(" A previous WRITE statement writes to the\\\\n  same header \"" + h + "\" on this file '" + g +
                         "'.");
                break;
            }
        }
        for (std::int32_t i = 1; i <= t::numtr; ++i) {
            if (t::trfln2(i) > 0 && t::trfln2(i) == wrflno && same_header(t::trhd(i), head)) {
                conflict(" A previous TRANSFER statement writes to the\\\\n  same header \"" + h + "\" on this file '" +
                         g + "'.");
                break;
            }
        }
        return;
    }
    if (head == all_unread) {
        for (std::int32_t i = 1; i <= t::numtr; ++i) {
            if (vt::pad(t::trhd(i), header_width) == all_unread && t::trfln1(i) == wrflno &&
                t::trfln2(i) == -t::trfln1(i)) {
                conflict(" A previous TRANSFER statement already does this.");
                break;
            }
        }
        return;
    }
    if (head == all_unwritten) return;
    for (std::int32_t i = 1; i <= t::numrd; ++i) {
        if (t::rdfln(i) > 0 && t::rdfln(i) == wrflno && same_header(t::rdhd(i), head)) {
            conflict(" A previous READ statement means is a write to the\\\\n  same header \"" + h +
                     "\" on updated file '" + g + "'.");
            break;
        }
    }
    for (std::int32_t i = 1; i <= t::numtr; ++i) {
        if (t::trfln2(i) < 0 && -t::trfln2(i) == wrflno && same_header(t::trhd(i), head)) {
            conflict(" A previous TRANSFER statement writes to the\\\\n  same header \"" + h + "\" on updated file '" +
                     g + "'.");
            break;
        }
    }
}

void kdstr(bool& eof, std::int32_t& tbn, const statement_context& ctx, std::string& errmes) {
    vt_callinfo::scope ci("KDSTR");
    eof = false;
    tbn = 0;
    // the row must lie within the table (unchecked it is written past the end)
    incpar(t::numtr + 1, t::mmntr, "MMNTR", errmes);
    const std::int32_t row = t::numtr + 1;
    t::trhd(row) = std::string(header_width, ' ');
    t::trfln1(row) = 0;
    t::trfln2(row) = 0;
    t::trifheaderexists(row) = 'n';
    int state = 1;
    bool qualifier = false;

    char type = ' ';
    std::int32_t sttok = 0, ltoken = 1;
    std::string token;
    auto word = [&](std::string_view w) {
        bool same = false;
        iccheq(token, w, same, errmes);
        return same;
    };
    auto state_line = [&]() {
        switch (state) {
            case 1:
                info_line(qualifier ? " Expecting header."
                                    : " Expecting header or \"UNREAD\" or \"UNWRITTEN\" or \"(IFHEADEREXISTS)\".");
                break;
            case 4: info_line(" Expecting logical name of file original data is on."); break;
            case 7: info_line(" Expecting logical name of file data is to be transferred to."); break;
            case 8: info_line(" Expecting qualifier \"IFHEADEREXISTS\"."); break;
            case 9: info_line(" Expecting ')'."); break;
            case 20: info_line(" Expecting ';'."); break;
            default: break;  // keyword states: the report says enough
        }
    };
    auto file = [&](std::int32_t& column, bool old) {
        bool found = false;
        std::int32_t f = 0;
        if (token.size() <= 20)
            gicfd(token, static_cast<std::int32_t>(t::fllnam.size()), t::fllnam, 1, t::numfl, found, f, errmes);
        if (!found) {
            ctx.semantic_error(sttok, " Unknown logical file.", errmes);
            return;
        }
        column = f;
        if (t::flfm(f) != 'h')
            ctx.semantic_error(sttok,
                               " Transfer statements only apply to Header Array files.\\\\n  Logical file \"" + lname(f) +
                                   "\" is not a Header Array file.",
                               errmes);
        const std::string typ(vt::trim_right(t::fltyp(f)));
        if (old && typ != "old") ctx.semantic_error(sttok, " Old file required here.", errmes);
        if (!old && typ != "new") ctx.semantic_error(sttok, " New file required here.", errmes);
    };
    auto keyword = [&](std::string_view kw) {
        bool syer = false;
        kdsxw(token, type, kdsdec::rdlno, sttok, kw, kdunits::infun, syer, ctx.mmcm, ctx.cmst, ctx.cmen, ctx.cmdnum,
              ctx.mmcmch, ctx.cmch, ctx.extras, errmes);
        return !syer;
    };

    for (;;) {
        ctx.next_token(true, type, sttok, token, ltoken, errmes);
        if (type == 'f') {
            eof = true;
            ctx.syntax_error(sttok, errmes);
            return state_line();
        }
        if (type == 'e') return state_line();
        const bool op = type == 'o';
        bool ok = true;
        switch (state) {
            case 1:
                if (qualifier && type != 'q')
                    ctx.semantic_error(sttok, " Expecting header after qualifier (IFHEADEREXISTS).", errmes);
                if (type == 'n' && word("UNREAD")) {
                    t::trhd(row) = std::string(all_unread);
                    state = 2;
                } else if (type == 'n' && word("UNWRITTEN")) {
                    t::trhd(row) = std::string(all_unwritten);
                    state = 2;
                } else if (type == 'q') {
                    if (token.size() > header_width)
                        ctx.semantic_error(sttok, " Headers are limited to 4 characters.", errmes);
                    t::trhd(row) = vt::pad(token.substr(0, std::min(token.size(), header_width)), header_width);
                    state = 2;
                } else if (op && token == "(" && !qualifier) {
                    state = 8;
                } else {
                    ok = false;
                }
                break;
            case 8:
                if (type != 'n') {
                    ok = false;
                    break;
                }
                if (!keyword("IFHEADEREXISTS")) return;
                t::trifheaderexists(row) = 'y';
                qualifier = true;
                state = 9;
                break;
            case 9:
                if (op && token == ")") state = 1;
                else ok = false;
                break;
            case 2:
                if (!keyword("FROM")) return;
                state = 3;
                break;
            case 3:
                if (!keyword("FILE")) return;
                state = 4;
                break;
            case 4:
                if (type != 'n') {
                    ok = false;
                    break;
                }
                file(t::trfln1(row), true);
                state = 5;
                break;
            case 5:
                if (!keyword("TO")) return;
                state = 6;
                break;
            case 6:
                if (type == 'n' && word("FILE")) {
                    state = 7;
                } else if (type == 'n' && word("UPDATED")) {
                    t::trfln2(row) = -t::trfln1(row);
                    if (vt::pad(t::trhd(row), header_width) == all_unwritten)
                        ctx.semantic_error(sttok,
                                           " \"Transfer Unwritten from File xx to Updated File\" is not allowed.\\\\n  "
                                           "Use \"Transfer Unread (etc)\" instead.",
                                           errmes);
                    state = 11;
                } else {
                    ctx.syntax_error(sttok, " Expecting 'FILE' or 'UPDATED'.", errmes);
                    return;
                }
                break;
            case 7:
                if (type != 'n') {
                    ok = false;
                    break;
                }
                file(t::trfln2(row), false);
                state = 20;
                break;
            case 11:
                if (!keyword("FILE")) return;
                state = 20;
                break;
            case 20:
                if (!(op && token == ";")) {
                    ok = false;
                    break;
                }
                if (kdsdec::vtok) {
                    const bool updated = t::trfln2(row) < 0;
                    const std::int32_t target = updated ? t::trfln1(row) : t::trfln2(row);
                    bool notok = false;
                    if (target >= 1) kdswtr(target, t::trhd(row), updated ? 'u' : 'w', sttok, ctx, notok, errmes);
                }
                if (kdsdec::vtok) {
                    ++t::numtr;
                    tbn = t::numtr;
                }
                return;
            default:
                errmes = "E-Unexpected state";
                termination::error_stop("KDSTR", errmes, termination::prog_err_id);
                return;
        }
        if (!ok) {
            ctx.syntax_error(sttok, errmes);
            return state_line();
        }
    }
}
