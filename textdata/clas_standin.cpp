// Stand-in for the argument-list parser: check-only action "w".
#include "textdata/clas_standin.hpp"

#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_text.hpp"

// Splits a parenthesised name list at its commas and looks up each item among the set names,
// giving a positive set number or, where elements are allowed, a negative position whose name is
// in arge. The outputs are reset before parsing, and a syntax failure returns early with narg
// counting the items taken so far.
void clas(char action, std::string_view text, std::int32_t, std::int32_t ndstnm,
          const vt::array1<std::string>& dsstnm, bool elementsok, std::int32_t maxargs, std::int32_t& narg,
          vt::array1<std::int32_t>& arg, vt::array1<std::string>& arge, bool& syntaxok, bool& namesok,
          bool& closefound, std::int32_t& endpos, bool, std::string& errmes) {
    vt_callinfo::scope ci("CLAS");
    if (action != 'w') {
        errmes = "E-Unexpected ACTION";
        termination::error_stop("CLAS", errmes, termination::prog_err_id);
        return;
    }
    narg = 0;
    syntaxok = namesok = true;
    closefound = false;
    endpos = 0;
    const std::size_t close = text.find(')');
    if (text.empty() || text[0] != '(') {
        syntaxok = namesok = false;
        return;
    }
    // An unclosed list leaves both ok flags true; closefound alone reports it.
    if (close == std::string_view::npos) return;
    closefound = true;
    // For "(A,B)" close is 4, endpos is 5 and inner is "A,B".
    endpos = static_cast<std::int32_t>(close + 1);
    std::string_view inner = text.substr(1, close - 1);
    while (true) {
        const std::size_t comma = inner.find(',');
        const std::string_view item = vt::trim(inner.substr(0, comma));
        // "()" and "(A,)" fail here, as does an item beyond maxargs or the size of arg.
        if (item.empty() || narg >= maxargs || narg >= arg.size()) {
            syntaxok = namesok = false;
            return;
        }
        ++narg;
        std::int32_t found = 0;
        for (std::int32_t s = 1; s <= ndstnm && s <= dsstnm.size() && found == 0; ++s)
            if (vt::equal_nocase_trimmed(dsstnm(s), item)) found = s;
        if (found > 0) {
            arg(narg) = found;
        } else if (elementsok) {
            std::string_view name = item;
            if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
            arg(narg) = -narg;
            if (narg <= arge.size()) arge(narg) = std::string(name);
        } else {
            // Parsing goes on after an unknown name, so the remaining syntax is still checked.
            namesok = false;
        }
        if (comma == std::string_view::npos) break;
        inner = inner.substr(comma + 1);
    }
}
