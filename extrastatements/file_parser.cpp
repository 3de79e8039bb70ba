// The FILE statement: qualifiers, logical name, actual name and information of a new logical
// file, checked and entered as the next row of the file table.
#include <string_view>

#include "extrastatements/extra_parsers.hpp"
#include "extrastatements/kdsdec.hpp"
#include "extrastatements/parser_errors.hpp"
#include "extrastatements/statement_reader.hpp"
#include "manualrefs/vtmanref.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"

namespace {

constexpr std::size_t logical_name_width = 20;
constexpr std::size_t actual_name_width = 40;


std::string cut(std::string_view s, std::size_t width) { return std::string(s.substr(0, std::min(s.size(), width))); }

}  // namespace

void kdsfl(bool& eof, std::int32_t& tbn, std::string& fllab, std::int32_t mmcm, const vt::array1<std::int32_t>& cmst,
           const vt::array1<std::int32_t>& cmen, std::int32_t cmdnum, std::int32_t mmcmch,
           const vt::array1<char>& cmch, std::int32_t cmchen, bool extras, std::string& errmes) {
    namespace t = kdkxcom1;
    vt_callinfo::scope ci("KDSFL");
    eof = false;
    const std::int32_t row = t::numfl + 1;
    t::fltyp(row) = "und";
    t::flfm(row) = 'u';
    t::fltoo(row) = "";
    t::flspsp(row) = ' ';
    t::flanam(row) = "";
    fllab = std::string(fllab.size(), ' ');

    int state = 1;
    bool qlrec = false, actual_read = false, info_read = false;
    bool origin_given = false, form_given = false, order_given = false, separator_given = false;
    std::int32_t nqual = 0;

    char type = ' ';
    std::int32_t sttok = 0, ltoken = 1;
    std::string token;
    auto syntax_error = [&]() {
        kdsse2(kdsdec::rdlno, sttok, mmcm, cmst, cmen, cmdnum, mmcmch, cmch, extras, errmes);
    };
    auto semantic_error = [&](std::string_view line) {
        kdsme2(kdsdec::rdlno, sttok, mmcm, cmst, cmen, cmdnum, mmcmch, cmch, extras, errmes);
        vt_output::say_both(kdunits::infun, line);
    };
    auto is_word = [&](std::string_view w) {
        bool same = false;
        iccheq(token, w, same, errmes);
        return same;
    };
    auto state_line = [&]() {
        switch (state) {
            case 1: vt_output::say_both(kdunits::infun, qlrec ? " Expected logical file name." : " Expected logical file name or '('."); break;
            case 2:
                if (actual_read && info_read) vt_output::say_both(kdunits::infun, " Expected ';'.");
                else if (actual_read) vt_output::say_both(kdunits::infun, " Expected information or ';'.");
                else if (info_read) vt_output::say_both(kdunits::infun, " Expected actual file name or ';'.");
                else vt_output::say_both(kdunits::infun, " Expected actual file name, information or ';'.");
                break;
            case 3:
                vt_output::say_both(kdunits::infun, " Expected file qualifier [OLD/NEW], [HEADER/TEXT/GAMS],\\\\n  "
                    "[COL_ORDER/ROW_ORDER/SPREADSHEET/SSE] or 'SEPARATOR'.");
                break;
            case 4: vt_output::say_both(kdunits::infun, nqual > 3 ? " Expected ')'." : " Expected ',' or ')'."); break;
            case 8: vt_output::say_both(kdunits::infun, " Expected '=' following 'SEPARATOR'."); break;
            case 9: vt_output::say_both(kdunits::infun, " Expecting \"<ch>\" - SEPARATOR character."); break;
        }
    };

    auto logical_name = [&]() {
        if (!origin_given) t::fltyp(row) = "old";
        if (!form_given) t::flfm(row) = 'h';
        if (t::fltyp(row) == "new" && t::flfm(row) == 't' && !order_given) t::fltoo(row) = "row";
        bool isok = true;
        std::string message(256, ' ');
        vtchname("logical file", token, false, isok, message, errmes);
        if (!isok) {
            syntax_error();
            vt_output::say_both(kdunits::infun, " " + std::string(vt::trim_right(message)));
        }
        // A name longer than the column cannot be among the names already there.
        if (token.size() <= logical_name_width) {
            bool found = false;
            std::int32_t pos = 0;
            gicfd(token, static_cast<std::int32_t>(t::fllnam.size()), t::fllnam, 1, t::numfl, found, pos, errmes);
            if (found) semantic_error(" This has already been used as a logical file name.");
        }
        t::fllnam(row) = cut(token, logical_name_width);
        t::flstat(row) = 'u';
        actual_read = false;
        info_read = false;
    };

    // Returns false when the name is no qualifier.
    auto qualifier = [&]() {
        static constexpr std::string_view origins[] = {"OLD", "NEW", "FOR_UPDATES"};
        static constexpr std::string_view origin_codes[] = {"old", "new", "wuv"};
        static constexpr std::string_view forms[] = {"HEADER", "TEXT", "GAMS"};
        static constexpr char form_codes[] = {'h', 't', 'g'};
        static constexpr std::string_view orders[] = {"COL_ORDER", "ROW_ORDER", "SPREADSHEET", "SSE"};
        static constexpr std::string_view order_codes[] = {"col", "row", "sso", "sse"};
        for (int k = 0; k < 3; ++k) {
            if (!is_word(origins[k])) continue;
            if (origin_given) {
                semantic_error(" File origin [OLD/NEW] has already been specified.");
            } else {
                t::fltyp(row) = std::string(origin_codes[k]);
                origin_given = true;
                if (k == 2 && extras) semantic_error(" File qualifier FOR_UPDATES is not allowed in \"extra\" statements.");
            }
            ++nqual;
            state = 4;
            return true;
        }
        for (int k = 0; k < 3; ++k) {
            if (!is_word(forms[k])) continue;
            if (form_given) {
                semantic_error(" File form [HEADER/TEXT/GAMS] has already been specified.");
            } else {
                t::flfm(row) = form_codes[k];
                form_given = true;
                if (k == 2 && t::fltyp(row) != "new") semantic_error(" This is only valid for a NEW file.");
            }
            ++nqual;
            state = 4;
            return true;
        }
        for (int k = 0; k < 4; ++k) {
            if (!is_word(orders[k])) continue;
            if (t::flfm(row) != 't' || t::fltyp(row) != "new") {
                semantic_error(" This is only valid for a NEW, TEXT file.");
            } else if (order_given) {
                semantic_error("Text file output order [COL_ORDER/ROW_ORDER/SPREADSHEET/SSE] has already been specified.");
            } else {
                t::fltoo(row) = std::string(order_codes[k]);
                order_given = true;
                if (k >= 2) t::flspsp(row) = ',';
            }
            ++nqual;
            state = 4;
            return true;
        }
        if (is_word("SEPARATOR")) {
            if (t::fltoo(row) != "sso" && t::fltoo(row) != "sse")
                semantic_error(" This is only valid for a NEW, TEXT file with SPREADSHEET or SSE order.");
            else if (separator_given)
                semantic_error("Spreadsheet output separator character has already been specified.");
            state = 8;
            return true;
        }
        return false;
    };

    for (;;) {
        kdsnt2(true, type, sttok, token, ltoken, mmcm, cmst, cmen, cmdnum, mmcmch, cmch, cmchen, extras, errmes);
        if (type == kdstoken::finished) {
            eof = true;
            syntax_error();
            return state_line();
        }
        if (type == kdstoken::error) return state_line();
        const bool is_op = type == kdstoken::op;
        bool ok = true;
        switch (state) {
            case 1:
                if (is_op && token == "(" && !qlrec) {
                    state = 3;
                } else if (type == kdstoken::name || type == kdstoken::integer) {
                    logical_name();
                    state = 2;
                } else if (is_op) {
                    syntax_error();
                    vt_output::say_both(kdunits::infun, " " + std::string(vt::trim_right(token)) +
                        " is reserved as an operator. It cannot be used as the name of a FILE.");
                    vtmanref::manreftt("vtd2.4.2.1", "[See Section 4.2.1 of VTD-2.]", errmes);
                    return;
                } else {
                    ok = false;
                }
                break;
            case 2:
                if (type == kdstoken::quoted) {
                    if (actual_read) {
                        syntax_error();
                        vt_output::say_both(kdunits::infun, " More than one actual file name given. All but the first are ignored.");
                    } else {
                        if (token.size() > actual_name_width) {
                            syntax_error();
                            vt_output::vt_to_out_3(
                                vt_output::out_mode::both, kdunits::infun,
                                str(" Actual file names are restricted to "),
                                m_str::str_from_int(static_cast<std::int32_t>(actual_name_width)),
                                str(" characters."));
                        }
                        t::flanam(row) = cut(token, actual_name_width);
                        t::flstat(row) = 'a';
                        actual_read = true;
                    }
                } else if (type == kdstoken::information) {
                    if (info_read) {
                        syntax_error();
                        vt_output::say_both(kdunits::infun, " More than one lot of information given.  All but the first are ignored.");
                    } else {
                        fllab = vt::pad(cut(token, fllab.size()), fllab.size());
                        info_read = true;
                    }
                } else if (is_op && token == ";") {
                    if (kdsdec::vtok) {
                        ++t::numfl;
                        tbn = t::numfl;
                    }
                    return;
                } else {
                    ok = false;
                }
                break;
            case 3: ok = type == kdstoken::name && qualifier(); break;
            case 4:
                if (is_op && token == ")") {
                    qlrec = true;
                    state = 1;
                } else if (is_op && token == ",") {
                    state = 3;
                } else {
                    ok = false;
                }
                break;
            case 8:
                if (is_op && token == "=") state = 9;
                else ok = false;
                break;
            case 9:
                if (type == kdstoken::quoted) {
                    bool is_tab = false;
                    iccheq(token, "TAB", is_tab, errmes);
                    if (token.size() == 1) {
                        t::flspsp(row) = token[0];
                    } else if (is_tab) {
                        std::int32_t tabcode = 9;
                        vtbnf1("tab", tabcode, errmes);
                        t::flspsp(row) = static_cast<char>(tabcode);
                    } else {
                        semantic_error(" Expecting \"<ch>\" - SEPARATOR character.");
                    }
                    separator_given = true;
                    ++nqual;
                    state = 4;
                } else {
                    ok = false;
                }
                break;
            default:
                errmes = "E-Unexpected state";
                termination::error_stop("KDSFL", errmes, termination::prog_err_id);
                return;
        }
        if (!ok) {
            syntax_error();
            return state_line();
        }
    }
}
