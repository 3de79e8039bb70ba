// Component numbers in text: clcmp2, clcmp, pone, prange, rdcmp.
#include "closure/component_numbers.hpp"

#include <algorithm>
#include <limits>

#include "closure/refused_text.hpp"
#include "files/prompted_input.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vt_words.hpp"

using m_str::str_from_int;
using m_str::str_from_int8;
using vt_output::vt_to_out_n;

namespace {

constexpr std::int32_t widest_line = 200;  // rdcmp reads at most this much of a line

void internal_stop(std::string_view routine, std::string_view text, std::string& errmes) {
    errmes = text;
    termination::error_stop(routine, errmes, termination::prog_err_id);
}

std::int32_t clamp4(std::int64_t v) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(v, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

void pone(std::int32_t dcomp, std::string_view, ivec1& comp, std::int32_t skip, std::int32_t number,
          std::int32_t& nsofar, bool& isinc, std::int32_t& ernum, std::int64_t& erval, std::string&) {
    ernum = clcmp_append::appended;
    erval = 0;
    ++nsofar;
    const std::int64_t p = std::int64_t{skip} + nsofar;
    if (p > dcomp) {
        ernum = clcmp_append::no_room;
        erval = p;
        return;
    }
    comp(p) = number;
    if (nsofar == 1 || (isinc && comp(p - 1) < number)) return;
    isinc = false;
    for (std::int64_t q = skip + 1; q < p; ++q) {
        if (comp(q) == number) {
            ernum = clcmp_append::duplicate;
            erval = number;
            return;
        }
    }
}

void prange(std::int32_t dcomp, std::string_view, ivec1& comp, std::int32_t skip, std::int32_t int1,
            std::int32_t int2, std::int32_t& nsofar, bool& isinc, std::int32_t& ernum, std::int64_t& erval,
            std::string&) {
    ernum = clcmp_append::appended;
    erval = 0;
    if (int2 < int1) {
        ernum = clcmp_append::backwards;
        return;
    }
    // The last position in 64 bits: a range such as 1-2147483647 cannot pass the capacity unseen.
    const std::int64_t count = std::int64_t{int2} - int1 + 1;
    const std::int64_t last = std::int64_t{skip} + nsofar + count;
    if (last > dcomp) {
        ernum = clcmp_append::no_room;
        erval = last;
        return;
    }
    const std::int64_t first = std::int64_t{skip} + nsofar + 1;
    for (std::int64_t i = 0; i < count; ++i) comp(first + i) = static_cast<std::int32_t>(int1 + i);
    if (nsofar > 0 && (comp(first - 1) >= int1 || !isinc)) {
        isinc = false;
        for (std::int64_t q = skip + 1; q < first; ++q) {
            if (comp(q) >= int1 && comp(q) <= int2) {
                ernum = clcmp_append::duplicate;
                erval = comp(q);
                break;
            }
        }
    }
    nsofar += static_cast<std::int32_t>(count);
}

void clcmp2(char action, std::string_view line, bool knvcsz, std::string_view vcname, std::int32_t vcsize,
            std::int32_t dcomp, std::string_view dname, ivec1& comp, std::int32_t skip, std::int32_t ntot,
            std::int32_t& nsofar, bool& ok, bool& isinc, bool& fndend, std::int32_t& endpos, bool endni, bool endsco,
            bool dupok, std::string& errmes) {
    using namespace clcmp_state;
    if (action != 'c' && action != 'e' && action != 's' && action != 'w')
        return internal_stop("CLCMP2", "E-Unexpected ACTION", errmes);
    if ((ntot > 0 ? 1 : 0) + (endni ? 1 : 0) + (endsco ? 1 : 0) != 1)
        return internal_stop("CLCMP2", "E-NTOT,ENDNI,ENDSCO problem", errmes);
    const bool starts = action == 's' || action == 'w';
    if (starts) {
        state = 1;
        comok = false;
        nsofar = 0;
        isinc = true;
        tstlei(0, skip, "E 1 110", errmes);
        tstlei(skip, dcomp, "E 1 120", errmes);
        if (ntot > 0) incpar(clamp4(std::int64_t{skip} + ntot), dcomp, dname, errmes);
    }
    if (dcomp > comp.size()) return internal_stop("CLCMP2", "E-DCOMP larger than COMP", errmes);
    ok = true;
    fndend = false;
    std::int32_t ernum = clcmp_append::appended;
    std::int64_t erval = 0;
    std::int32_t pos = 1, ts = 0, te = 0, lastts = 0;

    // A refusal: the text, the marker under the last word read, the explanation.
    auto refuse = [&](std::string_view why) {
        ok = false;
        refused_text::report(line, lastts, refused_text::clcmp_columns, why, errmes);
    };
    auto refuse_by_state = [&]() {
        refuse(state == 1 && comok ? " Expecting ',' or an integer." : " Expecting an integer.");
    };
    // After an append step: false when the text is refused; an overflow stops the run.
    auto appended_ok = [&]() {
        if (ernum == clcmp_append::no_room) {
            if (knvcsz && erval > vcsize) {
                vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n You have specified at least ",
                            str_from_int8(erval), " components of\\\\n variable '", vt::trim_right(vcname),
                            "' but this only has ", str_from_int(vcsize), " components.");
                errmes = "E-Too many components specified";
                termination::error_stop("CLCMP2", errmes, termination::user_err_id);
            }
            incpar(clamp4(erval), dcomp, dname, errmes);
            return false;
        }
        if (ernum == clcmp_append::duplicate && !dupok) {
            refuse(" Number " + std::string(str_from_int8(erval).chars()) + " is duplicated.");
            return false;
        }
        if (ernum == clcmp_append::backwards) {
            refuse(" Input of the form M - N is only accepted if M is less than or equal to N. Expecting ',' or an "
                   "integer.");
            return false;
        }
        return true;
    };
    // The pending number or range at the end of the list.
    auto settle = [&]() {
        if (state == 2) {
            pone(dcomp, dname, comp, skip, int1, nsofar, isinc, ernum, erval, errmes);
            if (appended_ok()) state = 1;
        } else if (state == 3) {
            refuse_by_state();
        }
    };
    auto count_check = [&]() {
        if (ok && nsofar != ntot) {
            vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Expected ", str_from_int(ntot),
                        " integers but found ", str_from_int(nsofar), ".");
            ok = false;
        }
    };

    bool ended = false;
    // A word that is no part of the list ends it (endni); otherwise it is refused.
    auto end_at_word = [&]() {
        if (!endni) {
            refuse_by_state();
            return false;
        }
        fndend = true;
        endpos = ts;
        ended = true;
        return true;
    };
    while (!ended) {
        bool found = false;
        vtgnw2(line, pos, true, "-,;", found, ts, te, errmes);
        if (!found) break;
        const std::string_view word = line.substr(static_cast<std::size_t>(ts - 1), static_cast<std::size_t>(te - ts + 1));
        lastts = ts;
        pos = te + 1;
        bool isint = false;
        std::int32_t value = 0;
        vtctip(word, isint, value, errmes);
        bool again = true;
        while (again && !ended) {
            again = false;
            if (word == ";" && endsco) {
                if (state == 3) return refuse_by_state();
                fndend = true;
                endpos = te + 1;
                ended = true;
                break;
            }
            switch (state) {
                case 1:
                    if (word == ",") {
                        if (!comok) return refuse_by_state();
                        comok = false;
                    } else if (isint) {
                        int1 = value;
                        state = 2;
                    } else if (!end_at_word()) {
                        return;
                    }
                    break;
                case 2:
                    if (word == "-") {
                        state = 3;
                        break;
                    }
                    pone(dcomp, dname, comp, skip, int1, nsofar, isinc, ernum, erval, errmes);
                    if (!appended_ok()) return;
                    state = 1;
                    again = word != ",";
                    break;
                default:  // 3
                    if (isint) {
                        int2 = value;
                        prange(dcomp, dname, comp, skip, int1, int2, nsofar, isinc, ernum, erval, errmes);
                        if (!appended_ok()) return;
                        state = 1;
                        comok = true;
                    } else if (!end_at_word()) {
                        return;
                    }
                    break;
            }
        }
    }

    // The end step.
    const bool goes_on = action == 's' || action == 'c';
    if (ntot > 0) {
        if (nsofar > ntot) {
            fndend = true;
        } else if (nsofar == ntot && (state == 2 || state == 3)) {
            nsofar = ntot + 1;
            fndend = true;
        } else if (nsofar == ntot - 1 && state == 2) {
            fndend = true;
            settle();
        } else if (goes_on) {
            return;
        } else {
            settle();
        }
        count_check();
        return;
    }
    if (goes_on && !fndend) return;
    settle();
}

void clcmp(char action, std::string_view line, std::int32_t dcomp, std::string_view dname, ivec1& comp,
           std::int32_t skip, std::int32_t ntot, std::int32_t& nsofar, bool& ok, bool& isinc, bool& fndend,
           std::int32_t& endpos, bool endni, bool endsco, bool dupok, std::string& errmes) {
    clcmp2(action, line, false, "", 0, dcomp, dname, comp, skip, ntot, nsofar, ok, isinc, fndend, endpos, endni,
           endsco, dupok, errmes);
}

void rdcmp(std::int32_t dcomp, std::string_view dname, ivec1& comp, std::int32_t ntot, std::int32_t skip,
           std::int32_t llinew, std::string& reply, std::string& errmes) {
    tstlei(1, llinew, "E 1 105", errmes);
    std::int32_t width = llinew;
    if (llinew > widest_line) {
        vt_to_out_n(vt_output::out_mode::terminal, 0,
                    "\\\\n %%WARNING from routine 'RDCMP'.\\\\n Only the first ", str_from_int(widest_line),
                    " characters per line will be read.\\\\n");
        termination::vtwrn("in", 1);
        errmes = "W-INPUT LINE SHORTENED IN RDCMP";
        width = widest_line;
    }
    std::int32_t nsofar = 0, endpos = 0;
    bool ok = true, isinc = true, fndend = false;
    char action = 's';
    do {
        std::string line;
        vtincs(line, errmes, static_cast<std::size_t>(width));
        const std::size_t len = std::max<std::size_t>(vt::len_trim(line), 1);
        line.resize(len, ' ');
        clcmp(action, line, dcomp, dname, comp, skip, ntot, nsofar, ok, isinc, fndend, endpos, false, false, false,
              errmes);
        if (!ok) {
            reply = "no";
            return;
        }
        action = 'c';
    } while (nsofar != ntot);
    reply = "ok";
}
