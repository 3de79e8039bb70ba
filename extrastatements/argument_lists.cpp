// Argument lists of READ, WRITE and DISPLAY statements: lists of sets and elements, the argument
// list of a coefficient or variable with its tokens, and the intertemporal check of one argument.
#include <algorithm>

#include "extrastatements/kdsdec.hpp"
#include "extrastatements/rwd_parser.hpp"
#include "extrastatements/statement_reader.hpp"
#include "manualrefs/vtmanref.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "sets/set_store.hpp"
#include "sets/subset_relation.hpp"

namespace t = kdkxcom1;

namespace {

std::string nm(std::int32_t s) { return std::string(vt::trim_right(t::stnam(s))); }
std::string quoted(std::string_view s) { return "\"" + std::string(vt::trim_right(s)) + "\""; }

void internal_stop(std::string_view routine, std::string text, std::string& errmes) {
    errmes = std::move(text);
    termination::error_stop(routine, errmes, termination::prog_err_id);
}

bool is_subset(std::int32_t small, std::int32_t big, std::string& errmes) {
    bool answer = false;
    std::int32_t level = 0;
    vt::array1<std::int32_t> ssdecn(subset_search_depth);
    kdsmis(small, big, kdsdec::currentpostsim == 'n', t::mmnss, t::numss, t::ssltsn, t::ssbgsn, answer, level,
           subset_search_depth, "DSSDEC declared locally in KDSGA", 0, ssdecn, errmes);
    return answer;
}

}  // namespace

void kdsitch(std::int32_t setno, std::int32_t exsetn, char indexexptype, std::string_view thisindexname,
             std::int32_t sttok, const statement_context& ctx, std::string& errmes) {
    vt_callinfo::scope ci("KDSITCH");
    std::string label;
    switch (indexexptype) {
        case 'i': label = "index " + quoted(thisindexname); break;
        case 'e': label = "index expression"; break;
        case 'E': label = "first argument of $POS"; break;
        default:
            return internal_stop("KDSITCH", std::string("E-Unexpected IndexExpType: ") + indexexptype, errmes);
    }
    if (setno <= 0 || exsetn <= 0) return;
    const bool it_s = t::sttp(setno) == 'i', it_e = t::sttp(exsetn) == 'i';
    auto breach = [&](std::initializer_list<std::string> lines) {
        ctx.semantic_error(sttok, errmes);
        for (const std::string& l : lines) info_line(l);
    };
    if (it_s && !it_e) {
        return breach({" Expected " + label + " to range over non-intertemporal set",
                       "    (either " + quoted(t::stnam(exsetn)) + " or a subset of " + quoted(t::stnam(exsetn)) +
                           ")\\\\n    but it is ranging over intertemporal set " + quoted(t::stnam(setno)) + "."});
    }
    if (!it_s && it_e) {
        return breach({" Expected " + label + " to range over intertemporal set",
                       "    (either " + quoted(t::stnam(exsetn)) + " or a subset of " + quoted(t::stnam(exsetn)) +
                           ")\\\\n    but it is ranging over non-intertemporal set " + quoted(t::stnam(setno)) + "."});
    }
    if (!it_s) return;
    auto fixed_breach = [&]() {
        breach({" Expected " + label,
                "  to range over " + quoted(t::stnam(exsetn)) + " or a subset of " + quoted(t::stnam(exsetn)),
                "   since set " + quoted(t::stnam(exsetn)) + " has fixed elements."});
        vtmanref::manreftt("vtd2.7.4", "[See section 7.4 of VTD-2.]", errmes);
    };
    const char es = t::stelst(setno), ee = t::stelst(exsetn);
    if (es == 'i' && ee == 'i' && vt::pad(t::stistm(setno), 6) != vt::pad(t::stistm(exsetn), 6)) {
        breach({" Expected " + label + " to range over a set with intertemporal element",
                "  stem " + quoted(t::stistm(exsetn)) + " (the intertemporal element stem for set " +
                    quoted(t::stnam(exsetn)) + ")",
                "   but it is ranging over the set " + quoted(t::stnam(setno)) + " with intertemporal element stem " +
                    quoted(t::stistm(setno)) + "."});
        vtmanref::manreftt("vtd2.7.4", "[See section 7.4 of VTD-2.]", errmes);
    } else if (es == 'i' && ee == 'f') {
        fixed_breach();
    } else if (es == 'f' && ee == 'f' && !is_subset(setno, exsetn, errmes)) {
        fixed_breach();
    }
}

void kdsgsea(bool allowelements, std::int32_t& sttok, std::int32_t& numargfound, std::int32_t dimarrays,
             vt::array1<std::int32_t>& argsetnumbers, vt::array1<std::string>& argelementnames, bool& syer,
             bool& eof, const statement_context& ctx, std::string& errmes) {
    vt_callinfo::scope ci("KDSGSEA");
    numargfound = 0;
    syer = eof = false;
    for (std::int32_t k = 1; k <= dimarrays; ++k) {
        argsetnumbers(k) = -100;
        argelementnames(k).clear();
    }
    int state = 61;
    char type = ' ';
    std::int32_t ltoken = 1;
    std::string token;
    auto syntax = [&]() {
        static constexpr std::string_view lines[] = {" Expecting \"(\" as start of list of sets and elements.",
                                                     " Expecting set or element name.", " Expecting \",\" or \")\"."};
        ctx.syntax_error(sttok, lines[state - 61], errmes);
        syer = true;
    };
    for (;;) {
        ctx.next_token(true, type, sttok, token, ltoken, errmes);
        if (type == 'f') {
            eof = true;
            return syntax();
        }
        if (type == 'e') return;
        switch (state) {
            case 61:
                if (type != 'o' || token != "(") return syntax();
                state = 62;
                break;
            case 62:
                if (type == 'n') {
                    if (kdpflags::semchk) {
                        bool found = false;
                        std::int32_t s = 0;
                        gicfd(token, static_cast<std::int32_t>(t::stnam.size()), t::stnam, 1, t::numst, found, s,
                              errmes);
                        if (!found) {
                            ctx.semantic_error(sttok, "Unknown set name.", errmes);
                        } else if (++numargfound <= dimarrays) {
                            argsetnumbers(numargfound) = s;
                        }
                    }
                } else if (type == 'q' && allowelements) {
                    if (++numargfound <= dimarrays) {
                        argelementnames(numargfound) = token;
                        argsetnumbers(numargfound) = 0;
                    }
                } else {
                    return syntax();
                }
                if (numargfound > dimarrays) {
                    ctx.semantic_error(sttok, errmes);
                    vt_output::vt_to_out_3('b', kdunits::infun, str("At most "), m_str::str_from_int(dimarrays),
                                           str(" arguments are allowed here."));
                    return;
                }
                state = 63;
                break;
            case 63:
                if (type == 'o' && token == ")") return;
                if (type == 'o' && token == ",") {
                    state = 62;
                    break;
                }
                return syntax();
        }
    }
}

void kdtio(std::int32_t unit, const std::int32_t& dim, std::string_view dname, tkstore& array, std::int32_t stpos,
           bool ispt, std::int32_t tkint, std::int32_t tkos, std::int32_t& nrec, std::string& errmes) {
    vt_callinfo::scope ci("KDTIO");
    if (tkos == 0) {
        kdttk(unit, dim, dname, array, stpos, ispt ? "i*" : "in", tkint, "", nrec, errmes);
        return;
    }
    std::int32_t n1 = 0, n2 = 0;
    kdttk(unit, dim, dname, array, stpos, ispt ? "j*" : "jn", tkint, "", n1, errmes);
    kdttk(unit, dim, dname, array, stpos + n1, "os", tkos, "", n2, errmes);
    nrec = n1 + n2;
}

void kdsga(std::string_view igtype, std::int32_t cvno, char which, bool ckastp, bool ckallp, bool islhs,
           argument_results& res, bool echinf, const found_arguments& found, std::int32_t& tpstel,
           index_names& names, const std::int32_t& mmrec, std::int32_t& tprec, tkstore& rec, index_stack& insk,
           const statement_context& ctx, std::string& errmes) {
    constexpr std::string_view routine = "KDSGA";
    vt_callinfo::scope ci(routine);
    // 1. the kind of statement and of list
    std::string statementdesc;
    bool iscvd = false, isrwd = false;
    if (igtype == "cs") statementdesc = "Coefficient declaration", iscvd = true;
    else if (igtype == "vr") statementdesc = "Variable declaration", iscvd = true;
    else if (igtype == "rd") statementdesc = "Read statement", isrwd = true;
    else if (igtype == "wr") statementdesc = "Write statement", isrwd = true;
    else if (igtype == "ds") statementdesc = "Display statement", isrwd = true;
    else
        return internal_stop(routine, "E-Unexpected IGTYPE: " + std::string(igtype), errmes);
    std::int32_t maxarg = 0;
    switch (which) {
        case 'c':
        case 'v':
        case ' ': maxarg = max_arguments; break;
        case 'I': maxarg = 1; break;
        default: return internal_stop(routine, "E-Unexpected WHICH", errmes);
    }
    const bool semchk = kdpflags::semchk;
    if (semchk && cvno > 0 && which != 'I' && which != 'c' && which != 'v')
        return internal_stop(routine, "E-Unexpected value of WHICH", errmes);
    kdieos::reset();
    res = argument_results{};
    res.isinel.fill(' ');
    if (semchk && ckastp) res.astp = 's';
    bool fullas = true;
    const bool havefound = found.havefoundarguments;

    char type = ' ';
    std::int32_t sttok = havefound ? found.osttok : 0, ltoken = 1;
    std::string token;
    // The expected set of argument k.
    auto expected_set = [&](std::int32_t k) -> std::int32_t {
        if (!semchk || !isrwd || cvno <= 0) return 0;
        if (which == 'c' && k <= t::csnind(cvno)) {
            const std::int64_t p = std::int64_t{t::csstnp(cvno)} + k - 1;
            return p >= 1 && p <= qrinc1::csstn.size() ? qrinc1::csstn(p) : 0;
        }
        if (which == 'v' && k <= t::vcnind(cvno)) {
            const std::int64_t p = std::int64_t{t::vcstnp(cvno)} + k - 1;
            return p >= 1 && p <= qrinc1::vcstn.size() ? qrinc1::vcstn(p) : 0;
        }
        return 0;
    };
    // The next token: from the reader, or made from the caller's arguments.
    int state = 1;
    auto next = [&]() {
        if (!havefound) return ctx.next_token(echinf, type, sttok, token, ltoken, errmes);
        if (state == 1) {
            type = 'o';
            token = "(";
        } else if (state == 2) {
            if (res.narg > found.numargfound) return internal_stop(routine, "E-NARG too large, HaveFoundArguments case", errmes);
            if (res.narg > found.dimarrays) {
                type = 'o';
                token = ")";
            } else if ((*found.argsetnumbers)(res.narg) != 0) {
                type = 'n';
                token = nm((*found.argsetnumbers)(res.narg));
            } else {
                type = 'q';
                token = (*found.argelementnames)(res.narg);
            }
        } else if (state == 3) {
            type = 'o';
            token = res.narg < found.numargfound ? "," : ")";
        } else {
            return internal_stop(routine, "E-Unexpected STATE when HaveFoundArguments is true", errmes);
        }
        ltoken = static_cast<std::int32_t>(std::max<std::size_t>(token.size(), 1));
    };
    auto peek_offset = [&]() {
        kdssrp(errmes);
        char t2 = ' ';
        std::int32_t s2 = 0, l2 = 1;
        std::string tok2;
        ctx.next_token(false, t2, s2, tok2, l2, errmes);
        kdsrrp(errmes);
        return t2 == 'o' && (tok2 == "+" || tok2 == "-");
    };

    // 2. opening
    bool list = true;
    if (!havefound) {
        kdssrp(errmes);
        ctx.next_token(false, type, sttok, token, ltoken, errmes);
        if (type == 'e') {
            res.syer = true;
            list = false;
        } else {
            kdsrrp(errmes);
            list = type == 'o' && token == "(";
        }
    }

    // 3. the arguments
    bool too_many_reported = false;
    std::int32_t elstno = 0, exsetn = 0, argset = 0;
    while (list) {
        next();
        if (type == 'f' || type == 'e') {
            if (type == 'f') {
                res.eof = true;
                ctx.syntax_error(sttok, errmes);
            }
            info_line(state == 3 ? " Expecting ',' or ')' to end an argument."
                                 : iscvd ? " Expecting an index." : " Expecting a set mapping, index or element name.");
            res.syer = true;
            return;
        }
        if (state == 1) {
            if (type != 'o' || token != "(") return internal_stop(routine, "E-Expected (", errmes);
            res.narg = 1;
            state = 2;
            continue;
        }
        if (state == 3) {
            if (type != 'o' || (token != "," && token != ")")) {
                ctx.syntax_error(sttok, " Expecting ',' or ')' to end an argument.", errmes);
                res.syer = true;
                return;
            }
            const std::int32_t k = res.narg;
            if (kdpflags::semok && k <= maxarg) {
                std::int32_t nrec = 0;
                if (isrwd) kdsrwd1::seteltisin[static_cast<std::size_t>(k)] = 0;
                if (res.isinel[static_cast<std::size_t>(k)] == 'e') {
                    kdttk1(kdunits::recun, mmrec, "MMREC", rec, tprec + 1, "el", res.ieint[static_cast<std::size_t>(k)],
                           "", nrec, errmes);
                    tprec += nrec;
                    if (exsetn > 0 && elstno > 0) {
                        kdttk1(kdunits::recun, mmrec, "MMREC", rec, tprec + 1, "st", elstno, "", nrec, errmes);
                        tprec += nrec;
                        if (isrwd) kdsrwd1::seteltisin[static_cast<std::size_t>(k)] = elstno;
                    }
                } else if (!iscvd) {
                    kdtio(kdunits::recun, mmrec, "MMREC", rec, tprec + 1, false, res.ieint[static_cast<std::size_t>(k)],
                          0, nrec, errmes);
                    tprec += nrec;
                }
            }
            if (token == ")") break;
            ++res.narg;
            state = 2;
            continue;
        }
        // state 2: one argument
        const std::int32_t k = res.narg;
        const bool stored = k <= maxarg;
        exsetn = expected_set(k);
        argset = 0;
        elstno = 0;
        auto count = [&]() {
            if (!semchk) return;
            if (!stored && !too_many_reported) {
                too_many_reported = true;
                ctx.semantic_error(sttok, " Number of arguments must not exceed " + std::to_string(maxarg) + ".",
                                   errmes);
            }
        };
        if (type == 'n') {
            std::int32_t indexnumber = 0;
            bool reported = false;
            std::string indexname = token;
            if (havefound) {
                argset = (*found.argsetnumbers)(k);
                indexnumber = 9999;
            } else {
                bool f = false;
                std::int32_t pos = 0;
                gicfd(token, insk.mminsk, insk.inisk, 1, insk.tpinsk, f, pos, errmes);
                if (f) {
                    argset = insk.stnisk(pos);
                    indexnumber = insk.innisk(pos);
                } else {
                    bool isloop = false;
                    std::int32_t loopno = 0, loopset = 0;
                    t::indexisloopindex(token, names.mmnin, names.innam, isloop, loopno, loopset, errmes);
                    if (isloop) {
                        argset = loopset;
                        indexnumber = loopno;
                    } else {
                        bool cf = false;
                        char w = ' ', psim = ' ';
                        std::int32_t p = 0;
                        kdsmcv(token, cf, w, p, t::mmncs, t::numcs, t::csnam, t::mmnvc, t::numvc, t::vcnam, psim,
                               errmes);
                        if (cf) {
                            ctx.syntax_error(sttok, " Set Mappings not allowed in " + statementdesc + ".", errmes);
                            res.syer = true;
                            return;
                        }
                        ctx.semantic_error(sttok, " Index is not active (or unknown set mapping).", errmes);
                        reported = true;
                    }
                }
            }
            count();
            if (semchk && stored) {
                res.isinel[static_cast<std::size_t>(k)] = 'i';
                res.ieint[static_cast<std::size_t>(k)] = indexnumber;
                if (!havefound && (isrwd || iscvd) && k > 1 && indexnumber > 0) {
                    for (std::int32_t j = 1; j < k; ++j) {
                        if (res.isinel[static_cast<std::size_t>(j)] == 'i' &&
                            res.ieint[static_cast<std::size_t>(j)] == indexnumber) {
                            ctx.semantic_error(sttok, " Repeated indices not allowed here.", errmes);
                            fullas = false;
                            break;
                        }
                    }
                }
                (void)reported;
                if (kdsdec::vtok && !iscvd && argset > 0) {
                    const std::string name = havefound ? nm(argset)
                                             : indexnumber > 0 && indexnumber <= names.numin
                                                 ? std::string(vt::trim_right(names.innam(indexnumber)))
                                                 : indexname;
                    kdsitch(argset, exsetn, 'i', name, sttok, ctx, errmes);
                }
            }
            if (!havefound && peek_offset()) {
                ctx.syntax_error(sttok, " Index offsets not allowed in " + statementdesc + ".", errmes);
                res.syer = true;
                return;
            }
            if (semchk && isrwd && cvno > 0 && argset > 0 && exsetn > 0 && stored) {
                if (!is_subset(argset, exsetn, errmes)) {
                    if (havefound)
                        ctx.semantic_error(sttok,
                                           " Expected set " + quoted(t::stnam(argset)) + " to be a subset of " +
                                               quoted(t::stnam(exsetn)) + ".",
                                           errmes);
                    else
                        ctx.semantic_error(sttok,
                                           " Expected index " + quoted(names.innam(res.ieint[static_cast<std::size_t>(k)])) +
                                               " to range over (a subset of) " + quoted(t::stnam(exsetn)) + ".",
                                           errmes);
                } else if (ckastp && kdsdec::vtok && fullas) {
                    fullas = is_subset(exsetn, argset, errmes);
                }
            }
            state = 3;
            continue;
        }
        if (type == 'q') {
            count();
            if (semchk && stored) {
                res.isinel[static_cast<std::size_t>(k)] = 'e';
                res.ieint[static_cast<std::size_t>(k)] = 0;
            }
            if (semchk && vt::trim_right(token).empty())
                ctx.semantic_error(sttok, " Expected an element name between the quotes \"\".", errmes);
            if (!havefound && peek_offset()) {
                ctx.syntax_error(sttok, " Integer offset not allowed after set element.", errmes);
                res.syer = true;
                return;
            }
            if (iscvd) {
                // declarations are the model compiler's; no statement here declares anything
                return internal_stop(routine, "E-Unexpected element in a declaration", errmes);
            }
            if (semchk) {
                if (ckastp) fullas = false;
                if (cvno > 0 && exsetn > 0) {
                    std::int32_t eltno = 0;
                    kdscen(token, exsetn, eltno, elstno, sttok, tpstel, ctx, errmes);
                    if (stored) res.ieint[static_cast<std::size_t>(k)] = eltno;
                }
            }
            state = 3;
            continue;
        }
        ctx.syntax_error(sttok,
                         iscvd ? " Expecting an index." : " Expecting a set mapping, index or element name.", errmes);
        res.syer = true;
        return;
    }

    // 4. end of the list
    if (semchk && cvno > 0 && isrwd) {
        std::int32_t expected = 0;
        if (which == 'c') expected = t::csnind(cvno);
        else if (which == 'v') expected = t::vcnind(cvno);
        else if (which == 'I') expected = 1;
        else return internal_stop(routine, std::string("E-Unexpected WHICH=") + which + " here", errmes);
        if (res.narg != expected && res.narg != 0)
            ctx.semantic_error(kdsdec::rdcpos,
                               " Expected " + std::to_string(expected) + " argument(s), but found " +
                                   std::to_string(res.narg) + ".",
                               errmes);
    }
    if (ckastp) {
        if (islhs && insk.tpinsk < res.narg) res.astp = 's';
        else res.astp = kdsdec::vtok && fullas ? 'a' : 's';
    }
    if (ckallp && res.narg <= maxarg) {
        for (std::int32_t q = 1; q <= insk.tpinsk; ++q) {
            bool present = false;
            for (std::int32_t j = 1; j <= res.narg; ++j)
                present = present || (res.isinel[static_cast<std::size_t>(j)] == 'i' &&
                                      res.ieint[static_cast<std::size_t>(j)] == insk.innisk(q));
            if (!present) {
                const std::int32_t in = insk.innisk(q);
                const std::string iname =
                    in >= 1 && in <= names.numin ? std::string(vt::trim_right(names.innam(in))) : std::string();
                ctx.semantic_error(kdsdec::rdcpos, " ALL index '" + iname + "' expected in one argument.", errmes);
            }
        }
    }
}
