// Set, element and index names, the location part of READ, WRITE and DISPLAY, and quantifiers.
#include "extrastatements/statement_parts.hpp"

#include <algorithm>

#include "extrastatements/kdsdec.hpp"
#include "extrastatements/statement_reader.hpp"
#include "manualrefs/vtmanref.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vt_words.hpp"
#include "sets/subset_relation.hpp"
#include "tokens/token_records.hpp"

namespace t = kdkxcom1;

namespace {

constexpr std::size_t index_name_width = 12;
constexpr std::int32_t max_one_element_names = 99999;

std::string cut_pad(std::string_view s, std::size_t width) { return vt::pad(s.substr(0, std::min(s.size(), width)), width); }

bool same_word(std::string_view a, std::string_view b, std::string& errmes) {
    bool same = false;
    iccheq(a, b, same, errmes);
    return same;
}

std::string trimmed_set_name(std::int32_t s) { return std::string(vt::trim_right(t::stnam(s))); }

void internal_stop(std::string_view routine, std::string errmes) {
    termination::error_stop(routine, errmes, termination::prog_err_id);
}

// Short name of element record recno of the element file.
std::string element_short_name(std::int32_t recno, std::string& errmes) {
    std::string rec(element_name_width, ' ');
    kdgtrc(kdunits::eltun, recno, rec, errmes);
    return rec;
}

// Whether the element (compared in 12 characters, ignoring case) is among the fixed elements of
// set s; its position when it is.
bool find_element(std::int32_t s, std::string_view eltnam, std::int32_t& k, std::string& errmes) {
    const std::string want = cut_pad(eltnam, element_name_width);
    for (std::int32_t e = 1; e <= t::stszub(s); ++e) {
        if (same_word(element_short_name(t::stadd(s) + e - 1, errmes), want, errmes)) {
            k = e;
            return true;
        }
    }
    return false;
}

bool passed_over_for_postsim(std::int32_t s, std::string& errmes) {
    if (kdsdec::currentpostsim != 'n') return false;
    char psim = 'n';
    kdsstp(s, psim, errmes);
    return psim == 'y';
}

bool set_name_in_use(std::string_view name, std::int32_t below, std::string& errmes) {
    bool found = false;
    std::int32_t pos = 0;
    gicfd(name, static_cast<std::int32_t>(t::stnam.size()), t::stnam, 1, below - 1, found, pos, errmes);
    return found;
}

// The name of a new one-element set s: "S@" and the element, else S@xxxx1, S@xxxx2, ...
std::string one_element_set_name(std::string_view eltnam, std::int32_t s, std::string& errmes) {
    std::string name = cut_pad("S@" + std::string(vt::trim_right(eltnam)), element_name_width);
    if (!set_name_in_use(name, s, errmes)) return name;
    for (std::int32_t k = 1; k <= max_one_element_names; ++k) {
        const std::string digits = std::to_string(k);
        name = cut_pad("S@" + std::string(5 - digits.size(), 'x') + digits, element_name_width);
        if (!set_name_in_use(name, s, errmes)) return name;
    }
    term_line(" Too many elements of run-time sets used in KELDO Input file");
    errmes = "E - Element set names exhausted";
    termination::error_stop("KDSCEN", errmes, termination::user_err_id);
    return name;
}

// Declares set s a subset of exsetn: subset row and its "ss" instruction group.
void add_one_element_subset(std::int32_t s, std::int32_t exsetn, std::string& errmes) {
    incpar(t::numss + 1, t::mmnss, "MMNSS", errmes);
    incpar(t::numig + 1, t::mmnig, "MMNIG", errmes);
    const std::int32_t r = ++t::numss;
    t::ssltsn(r) = s;
    t::ssbgsn(r) = exsetn;
    t::sstp(r) = 'e';
    t::ssenhd(r) = std::string(header_width, ' ');
    t::ssenfn(r) = 0;
    t::sspostsim(r) = kdsdec::currentpostsim;
    const std::int32_t g = ++t::numig;
    t::igtp(g) = "ss";
    t::igtbn(g) = r;
}

}  // namespace

void kdsmst(std::string_view token, std::int32_t sttok, bool adinsk, index_stack* insk, std::int32_t& setno,
            const statement_context& ctx, std::string& errmes) {
    vt_callinfo::scope ci("KDSMST");
    bool found = false;
    std::int32_t s = 0;
    gicfd(vt::trim_right(token), static_cast<std::int32_t>(t::stnam.size()), t::stnam, 1, t::numst, found, s, errmes);
    if (!found) {
        ctx.semantic_error(sttok, " Unknown set.", errmes);
        if (adinsk && insk != nullptr) insk->stnisk(insk->tpinsk) = -1;
        setno = 0;
        return;
    }
    setno = s;
    if (adinsk && insk != nullptr) insk->stnisk(insk->tpinsk) = s;
    if (kdsdec::currentpostsim == 'n') {
        char psim = 'n';
        kdsstp(s, psim, errmes);
        if (psim == 'y')
            ctx.semantic_error(sttok,
                               " This set \"" + trimmed_set_name(s) +
                                   "\" is a Postsim one, so is  only allowed in Postsim statements.",
                               errmes);
    } else if (kdsdec::currentpostsim != 'y') {
        errmes = std::string("E-Unexpected value of CurrentPostsim:") + kdsdec::currentpostsim;
        internal_stop("KDSMST", errmes);
    }
}

void kdscen(std::string_view eltnam, std::int32_t exsetn, std::int32_t& eltno, std::int32_t& elstno,
            std::int32_t sttok, std::int32_t& tpstel, const statement_context& ctx, std::string& errmes) {
    vt_callinfo::scope ci("KDSCEN");
    eltno = 0;
    elstno = 0;
    const std::string_view name = vt::trim_right(eltnam);
    {
        bool isok = true;
        std::string message(256, ' ');
        vtchname("Set element", name, true, isok, message, errmes);
        if (!isok) {
            ctx.syntax_error(sttok, " " + std::string(vt::trim_right(message.substr(0, 256))), errmes);
            return;
        }
    }
    const char status = t::stelst(exsetn);
    switch (status) {
        case 'f': {
            std::int32_t k = 0;
            if (find_element(exsetn, name, k, errmes)) {
                eltno = k;
                elstno = exsetn;
            } else {
                ctx.semantic_error(sttok, " Expected an element of the set '" + trimmed_set_name(exsetn) + "'.",
                                   errmes);
            }
            return;
        }
        case 'i':
            ctx.semantic_error(sttok, " Intertemporal elements of intertemporal sets are not\\\\n  allowed as arguments.",
                               errmes);
            vtmanref::manreftt("vtd2.4.2.4", "[See Section 4.2.4 of VTD-2.]", errmes);
            return;
        case 'u':
            ctx.semantic_error(sttok, " No elements of the set '" + trimmed_set_name(exsetn) + "' have been declared.",
                               errmes);
            return;
        case '=':
        case 'E':
        case 'F':
        case 'R':
        case 'p':
        case 'r':
            break;
        default:
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "EXSETN=", std::to_string(exsetn),
                                   ", stnam(exsetn)=\"", trimmed_set_name(exsetn), "\"");
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n %% STELST(EXSETN)=",
                                   std::string(vt::trim_right(std::string(1, status))));
            errmes = "E-Unexpected STELST";
            internal_stop("KDSCEN", errmes);
            return;
    }

    // An element of a set settled at run time: its one-element set, declared a subset of exsetn.
    auto one_element_set_holding = [&](std::int32_t s) {
        std::int32_t k = 0;
        return t::stelst(s) == 'f' && t::stszub(s) == 1 && find_element(s, name, k, errmes);
    };
    vt::array1<std::int32_t> ssdecn(subset_search_depth);
    for (std::int32_t s = 1; s <= t::numst; ++s) {
        if (passed_over_for_postsim(s, errmes) || t::stelst(s) != 'f' || t::stszub(s) != 1) continue;
        bool answer = false;
        std::int32_t level = 0;
        kdsmis(s, exsetn, kdsdec::currentpostsim == 'n', t::mmnss, t::numss, t::ssltsn, t::ssbgsn, answer, level,
               subset_search_depth, "MSSDEC declared locally in KDSCEN", 0, ssdecn, errmes);
        if (answer && one_element_set_holding(s)) {
            eltno = 1;
            elstno = s;
            return;
        }
    }
    std::int32_t s = 0;
    for (std::int32_t c = 1; c <= t::numst && s == 0; ++c)
        if (!passed_over_for_postsim(c, errmes) && one_element_set_holding(c)) s = c;
    if (s == 0) {
        incpar(t::numst + 1, t::mmnst, "MMNST", errmes);
        incpar(t::numig + 1, t::mmnig, "MMNIG", errmes);
        if (kdunits::eltun != 0) {
            kdptrc(kdunits::eltun, tpstel + 1,
                   cut_pad(name, element_name_width) + cut_pad(name, long_element_width), errmes);
        } else {
            errmes = "E-Expect ELTUN nonzero";
            internal_stop("KDSCEN", errmes);
            return;
        }
        ++tpstel;
        s = ++t::numst;
        const std::int32_t g = ++t::numig;
        t::stelst(s) = 'f';
        t::stszub(s) = 1;
        t::sttp(s) = t::sttp(exsetn);
        t::stadd(s) = tpstel;
        t::stelfn(s) = 0;
        t::stelhd(s) = std::string(header_width, ' ');
        t::stiscn(s) = -1;
        t::stiecn(s) = -1;
        t::stisin(s) = 0;
        t::stiein(s) = 0;
        t::stistm(s) = std::string(6, ' ');
        t::stpostsim(s) = kdsdec::currentpostsim;
        t::stszcn(s) = 0;
        t::stszst(s) = 'f';
        t::stnam(s) = one_element_set_name(name, s, errmes);
        t::stlb(s) = cut_pad("Set with one element " + std::string(name) + ", a subset of " +
                                 cut_pad(t::stnam(exsetn), element_name_width),
                             80);
        t::igtp(g) = "st";
        t::igtbn(g) = s;
        if (!ctx.extras) t::stnamedby(s) = 's';
    }
    add_one_element_subset(s, exsetn, errmes);
    eltno = 1;
    elstno = s;
}

void kdsmix(std::string_view token, std::int32_t ltoken, std::int32_t sttok, std::int32_t& indno, index_names& names,
            index_stack& insk, const statement_context& ctx, std::string& errmes) {
    vt_callinfo::scope ci("KDSMIX");
    bool letter = false;
    if (!token.empty()) vtislt(token[0], letter, errmes);
    if (!letter) ctx.syntax_error(sttok, " Index names must begin with a letter.", errmes);
    if (ltoken > static_cast<std::int32_t>(index_name_width)) {
        ctx.syntax_error(sttok, errmes);
        vt_output::vt_to_out_3(vt_output::out_mode::both, kdunits::infun, str(" Indices are limited to "),
                               str("12"), str(" characters."));
    }
    if (!kdpflags::semchk) {
        insk.innisk(insk.tpinsk) = indno;
        return;
    }
    const std::string name(vt::trim_right(token.substr(0, std::min(token.size(), index_name_width))));
    bool found = false;
    std::int32_t pos = 0;
    gicfd(name, insk.mminsk, insk.inisk, 1, insk.tpinsk, found, pos, errmes);
    if (found) ctx.semantic_error(sttok, " Index is already active.", errmes);
    bool isloop = false;
    std::int32_t loopindex = 0, loopset = 0;
    t::indexisloopindex(name, names.mmnin, names.innam, isloop, loopindex, loopset, errmes);
    if (isloop) ctx.semantic_error(sttok, " Index is already used as loop index", errmes);
    incpar(insk.tpinsk + 1, insk.mminsk, "MMINSK", errmes);
    ++insk.tpinsk;
    insk.inisk(insk.tpinsk) = name;
    gicfd(name, static_cast<std::int32_t>(names.innam.size()), names.innam, 1, names.numin, found, pos, errmes);
    if (found) {
        indno = pos;
    } else {
        ++names.numin;
        incpar(names.numin, names.mmnin, ctx.extras ? "MMNIN declared locally in KXPEAC" : "MMNIN", errmes);
        names.innam(names.numin) = name;
        indno = names.numin;
    }
    insk.innisk(insk.tpinsk) = indno;
}

void kdsloc(char& loctp, std::int32_t& subst, std::string_view token, char tktp, std::int32_t sttok, bool hdreq,
            std::int32_t& fileno, std::string& header, std::string& lname, bool& done, bool& syer, bool& tkproc,
            const statement_context& ctx, std::string& errmes) {
    vt_callinfo::scope ci("KDSLOC");
    const char passed = loctp;
    if (loctp == 'S') loctp = 'w';
    if (loctp != 'r' && loctp != 'w' && loctp != 'W') {
        errmes = "E-Unexpected type";
        internal_stop("KDSLOC", errmes);
        return;
    }
    done = false;
    syer = true;
    tkproc = true;
    const bool semchk = kdpflags::semchk;
    auto keyword = [&](std::string_view word) {
        kdsxw(token, tktp, kdsdec::rdlno, sttok, word, kdunits::infun, syer, ctx.mmcm, ctx.cmst, ctx.cmen, ctx.cmdnum,
              ctx.mmcmch, ctx.cmch, ctx.extras, errmes);
        return !syer;
    };
    auto expecting = [&](std::string_view what) {
        ctx.syntax_error(sttok, " Expecting " + std::string(what) + ".", errmes);
        syer = true;
        done = false;
    };
    auto is_hdr_file = [&]() { return t::flfm(fileno) == 'h'; };
    switch (subst) {
        case 1:
            header = std::string(header_width, ' ');
            lname = std::string(long_name_width, ' ');
            fileno = 0;
            if (!keyword(loctp == 'r' ? "FROM" : "TO")) return;
            subst = 2;
            break;
        case 2:
            if (tktp == 'n' && same_word(token, "FILE", errmes)) {
                syer = false;
                subst = 3;
            } else if (tktp == 'n' && same_word(token, "TERMINAL", errmes)) {
                syer = false;
                fileno = -1;
                done = true;
                if (hdreq) {
                    ctx.syntax_error(sttok, " Header Array file required here.", errmes);
                    ctx.syntax_error(sttok, " Expecting 'FILE' or 'TERMINAL'.", errmes);
                    syer = true;
                    return;
                }
            } else {
                return expecting("'FILE' or 'TERMINAL'");
            }
            break;
        case 3:
            if (tktp != 'n') return expecting("a logical file name");
            if (semchk) {
                bool found = false;
                std::int32_t pos = 0;
                if (token.size() <= 20)
                    gicfd(token, static_cast<std::int32_t>(t::fllnam.size()), t::fllnam, 1, t::numfl, found, pos,
                          errmes);
                if (!found) {
                    fileno = 0;
                    ctx.semantic_error(sttok, " Unknown logical file.", errmes);
                } else {
                    fileno = pos;
                    const std::string typ(vt::trim_right(t::fltyp(pos)));
                    if (loctp == 'r' && typ != "old")
                        ctx.semantic_error(sttok, " Wrong file type to read from.", errmes);
                    else if (loctp == 'W' && typ != "old" && typ != "wuv")
                        ctx.semantic_error(sttok, " Wrong file type to write updated values to.", errmes);
                    else if (loctp == 'w' && typ != "new")
                        ctx.semantic_error(sttok, " Wrong file type to write to.", errmes);
                    if (hdreq && !is_hdr_file()) ctx.semantic_error(sttok, " Header Array file expected.", errmes);
                }
            }
            syer = false;
            subst = 4;
            break;
        case 4:
            syer = false;
            tkproc = false;
            if (passed == 'S') break;
            if (tktp == 'n' && same_word(token, "HEADER", errmes)) {
                subst = 5;
                tkproc = true;
                if (semchk && fileno > 0 && !is_hdr_file())
                    ctx.semantic_error(sttok, " Header specified but file is not Header Array file.", errmes);
            } else if (semchk && fileno > 0 && is_hdr_file()) {
                ctx.semantic_error(sttok, " Header not specified but file is Header Array file.", errmes);
            }
            break;
        case 5:
            if (tktp != 'q') return expecting("a header");
            if (semchk) {
                if (token.size() > header_width)
                    ctx.semantic_error(sttok, " Headers must not have more than 4 characters.", errmes);
                else if (vt::trim_right(token).empty())
                    ctx.semantic_error(sttok, " Headers must contain an nonblank character.", errmes);
                else if (token.size() >= 2 && same_word(token.substr(0, 2), "XX", errmes))
                    ctx.semantic_error(sttok, " Headers beginning with XX are reserved for system use.", errmes);
            }
            header = cut_pad(token, header_width);
            syer = false;
            if (loctp == 'r') done = true;
            else subst = 6;
            break;
        case 6:
            syer = false;
            tkproc = false;
            if (tktp == 'n' && same_word(token, "LONGNAME", errmes)) {
                subst = 7;
                tkproc = true;
                if (semchk && fileno > 0 && !is_hdr_file())
                    ctx.semantic_error(sttok, " Longname specified but file is not Header Array file.", errmes);
            }
            break;
        case 7:
            if (tktp != 'q') return expecting("a long name");
            if (semchk && token.size() > long_name_width)
                ctx.semantic_error(sttok, " Long names must not have more than 70 characters.", errmes);
            lname = cut_pad(token, long_name_width);
            if (loctp == 'w' && vt::trim_right(lname).empty()) lname = cut_pad(" % Blank long name %", long_name_width);
            syer = false;
            done = true;
            break;
        case 11:
            if (!keyword("UPDATED")) return;
            subst = 12;
            break;
        case 12:
            if (!keyword("VALUE")) return;
            subst = 1;
            break;
        default:
            errmes = "E-Unexpected substate";
            internal_stop("KDSLOC", errmes);
            return;
    }
    if (!tkproc) done = true;
}

void kdsiq(std::int32_t nmchrq, bool& syer, bool& answer, const statement_context& ctx, std::string& errmes) {
    vt_callinfo::scope ci("KDSIQ");
    if (nmchrq < 1 || nmchrq > 3) {
        errmes = "E-Unexpected value of NMCHRQ";
        internal_stop("KDSIQ", errmes);
        return;
    }
    answer = false;
    syer = false;
    char type = ' ';
    std::int32_t sttok = 0, ltoken = 1;
    std::string token;
    for (std::int32_t item = 1; item <= nmchrq; ++item) {
        ctx.next_token(false, type, sttok, token, ltoken, errmes);
        if (type == 'f') return;
        if (type == 'e') {
            syer = true;
            return;
        }
        const bool match = item == 2 ? type == 'n' && same_word(token, "ALL", errmes)
                                     : type == 'o' && token == (item == 1 ? "(" : ",");
        if (!match) return;
    }
    answer = true;
}

void kdsgq(std::string_view igtype, bool& eof, bool& syer, bool counto, std::string& index, std::int32_t& lindex,
           std::int32_t& indno, std::string& set, std::int32_t& lset, std::int32_t& setno, bool& iscond, bool echinf,
           const std::int32_t& mmrec, std::int32_t& tprec, tkstore& rec, index_names& names, index_stack& insk,
           const statement_context& ctx, std::string& errmes) {
    vt_callinfo::scope ci("KDSGQ");
    eof = false;
    syer = false;
    iscond = false;
    auto kind_in = [&](std::initializer_list<std::string_view> kinds) {
        return std::find(kinds.begin(), kinds.end(), igtype) != kinds.end();
    };
    char type = ' ';
    std::int32_t sttok = 0, ltoken = 1;
    std::string token;
    for (int state = 1; state <= 7; ++state) {
        ctx.next_token(echinf, type, sttok, token, ltoken, errmes);
        bool ok = false;
        if (type == 'f') {
            eof = true;
        } else if (type != 'e') {
            switch (state) {
                case 1: ok = type == 'o' && token == "("; break;
                case 2: ok = type == 'n' && same_word(token, "ALL", errmes); break;
                case 3:
                case 5: ok = type == 'o' && token == ","; break;
                case 4:
                    ok = type == 'n';
                    if (!ok) break;
                    index = token.substr(0, std::min<std::size_t>(token.size(), kdsdec::line_width));
                    lindex = ltoken;
                    if (kdpflags::semchk) kdsmix(token, ltoken, sttok, indno, names, insk, ctx, errmes);
                    break;
                case 6:
                    ok = type == 'n';
                    if (!ok) break;
                    set = token.substr(0, std::min<std::size_t>(token.size(), kdsdec::line_width));
                    lset = ltoken;
                    setno = 0;
                    if (kdpflags::semchk) kdsmst(token, sttok, true, &insk, setno, ctx, errmes);
                    break;
                case 7:
                    ok = type == 'o' && (token == ")" || token == ":");
                    if (!ok) break;
                    if (token == ":" && !counto && kind_in({"cs", "vr", "rd", "wr", "ds"}))
                        ctx.semantic_error(sttok, " Conditionals not allowed here.", errmes);
                    if (kdpflags::semchk && kdpflags::semok && kind_in({"fm", "eq", "rd", "wr", "ud", "ds"})) {
                        std::int32_t nrec = 0;
                        kdttk1(kdunits::recun, mmrec, "MMREC", rec, tprec + 1, "op", 0, "ALL", nrec, errmes);
                        tprec += nrec;
                        kdttk1(kdunits::recun, mmrec, "MMREC", rec, tprec + 1, "in", indno, "", nrec, errmes);
                        tprec += nrec;
                        kdttk1(kdunits::recun, mmrec, "MMREC", rec, tprec + 1, "st", setno, "", nrec, errmes);
                        tprec += nrec;
                    }
                    if (token == ":") iscond = true;
                    break;
            }
        }
        if (ok) continue;
        if (!counto) {
            static constexpr std::string_view lines[] = {
                " Expecting '(' as part of a quantifier.",         " Expecting 'ALL' as part of a quantifier.",
                " Expecting ',' as part of a quantifier.",         " Expecting 'index name' as part of a quantifier.",
                " Expecting ',' as part of a quantifier.",         " Expecting 'set name' as part of a quantifier.",
                " Expecting ')' as part of a quantifier."};
            if (type != 'e') ctx.syntax_error(sttok, errmes);
            info_line(lines[state - 1]);
        }
        syer = true;
        return;
    }
}
