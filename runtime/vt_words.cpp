// Words, quotes, case and name checks: case-insensitive comparison and search, splitting a line
// into words, adding and removing double quotes and suffixes, range lists, name rules and the
// duplicate test over a list of names.
#include "runtime/vt_words.hpp"

#include <array>

#include "files/kxdebg.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_dup_table.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"

namespace {
constexpr std::string_view case_table = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char quote = '"';
constexpr std::size_t long_name_field = 1024;

char swap_case(char c) {
    const std::size_t i = case_table.find(c);
    if (i == std::string_view::npos) return c;
    return i < 26 ? case_table[i + 26] : case_table[i - 26];
}

std::size_t last_nonblank_min1(std::string_view s) {
    const std::size_t n = vt::len_trim(s);
    return n == 0 ? 1 : n;
}

bool is_letter(char c) {
    bool a = false;
    std::string e;
    vtislt(c, a, e);
    return a;
}
bool is_digit(char c) {
    bool a = false;
    std::string e;
    vtisdg(c, a, e);
    return a;
}
}  // namespace

void chcs1(char orig, char& final, std::string&) { final = swap_case(orig); }

void chcs(std::string_view orig, std::string& final, std::string&) {
    if (final.size() < orig.size()) final.resize(orig.size(), ' ');
    for (std::size_t i = 0; i < orig.size(); ++i) final[i] = swap_case(orig[i]);
}

void kdtrcs(std::string& string, std::string_view type, std::string&) {
    if (string.empty()) return;
    if (type.empty()) termination::error_stop("KDTRCS", "E - Empty TYPE", termination::user_err_id);
    const std::string_view t = vt::trim_right(type);
    if (t == "UPPER" || t == "upper") {
        for (char& c : string) c = vt::to_upper_ascii(c);
    } else if (t == "LOWER" || t == "lower") {
        for (char& c : string) c = vt::to_lower_ascii(c);
    } else {
        termination::error_stop("KDTRCS", "E - Invalid TYPE of case translation", termination::user_err_id);
    }
}

void iccheq(std::string_view name1, std::string_view name2, bool& answer, std::string&) {
    answer = false;
    if (name1.size() != name2.size()) return;
    for (std::size_t i = 0; i < name1.size(); ++i)
        if (name1[i] != name2[i] && swap_case(name1[i]) != name2[i]) return;
    answer = true;
}

void icceq2(std::string_view name1, std::string_view name2, bool& answer, std::string& errmes) {
    vt_callinfo::scope ci("ICCEQ2");
    const std::size_t l1 = last_nonblank_min1(name1), l2 = last_nonblank_min1(name2);
    if (l1 != l2) {
        answer = false;
        return;
    }
    iccheq(vt::pad(name1, l1), vt::pad(name2, l1), answer, errmes);
}

void vtgnw3(std::string_view line, std::int32_t startp, bool isspch, std::string_view spch, bool quotsp, bool& found,
            std::int32_t& tstart, std::int32_t& tend, std::string& errmes) {
    vt_callinfo::scope ci("VTGNW3", 4);
    found = false;
    const std::size_t start = startp < 1 ? 1 : static_cast<std::size_t>(startp);
    if (start > line.size() || vt::is_blank(line.substr(start - 1))) return;
    std::int32_t tabcode = 0;
    vtbnf1("tab", tabcode, errmes);
    const char tab = static_cast<char>(tabcode);
    const auto is_sep = [&](char c) { return isspch && spch.find(c) != std::string_view::npos; };

    std::size_t i = start;
    for (; i <= line.size(); ++i) {
        const char c = line[i - 1];
        if (is_sep(c)) {
            tstart = tend = static_cast<std::int32_t>(i);
            found = true;
            return;
        }
        if (c == quote && quotsp) {
            const std::size_t j = line.find(quote, i);  // 0-based i is the position after the quote
            if (j != std::string_view::npos) {
                tstart = static_cast<std::int32_t>(i);
                tend = static_cast<std::int32_t>(j + 1);
                found = true;
                return;
            }
            const std::string marker = std::string(i, ' ') + "?";  // "?" in column i+1
            vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, "\\\\n",
                                   std::string(vt::trim_right(line)), "\\\\n",
                                   std::string(vt::trim_right(marker)));
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                                   "\\\\n %% No matching quote for quote in position ",
                                   m_str::str_from_int(static_cast<std::int32_t>(i)), ".");
            return;
        }
        if (c != ' ' && c != tab) {
            tstart = static_cast<std::int32_t>(i);
            found = true;
            break;
        }
    }
    if (!found) return;
    std::size_t k = i;
    while (k <= line.size()) {
        const char c = line[k - 1];
        if (is_sep(c) || c == ' ' || c == tab) break;
        ++k;
    }
    tend = static_cast<std::int32_t>(k - 1);
}

void vtgnw2(std::string_view line, std::int32_t startp, bool isspch, std::string_view spch, bool& found,
            std::int32_t& tstart, std::int32_t& tend, std::string& errmes) {
    vt_callinfo::scope ci("VTGNW2");
    vtgnw3(line, startp, isspch, spch, false, found, tstart, tend, errmes);
}

void vtgnwl(std::string_view line, std::int32_t startp, bool& found, std::int32_t& tstart, std::int32_t& tend,
            std::string& errmes) {
    vt_callinfo::scope ci("VTGNWL");
    vtgnw2(line, startp, false, " ", found, tstart, tend, errmes);
}

void vtomq(std::string& string, std::string&) {
    vt_callinfo::scope ci("VTOMQ");
    if (vt::len_trim(string) > long_name_field)
        termination::error_stop("VTOMQ", "E-NEWSTR not long enough", termination::prog_err_id);
    if (string.size() <= 2 || string[0] != quote) return;
    const std::string_view rest = std::string_view(string).substr(1);
    const std::size_t q = rest.find(quote);
    if (q == std::string_view::npos || q == 0 || !vt::is_blank(rest.substr(q + 1))) return;
    string = vt::pad(rest.substr(0, q), string.size());
}

void vtadqn(std::string_view inputstring, std::string& outputstring, std::string&) {
    vt_callinfo::scope ci("VTADQN");
    const std::size_t n = last_nonblank_min1(inputstring);
    const std::string text = vt::pad(inputstring, n);
    const std::string quoted = (text.front() == quote && text.back() == quote) ? text : quote + text + quote;
    if (outputstring.size() < quoted.size())
        termination::error_stop("VTADQN", "E-OutputString too short", termination::prog_err_id);
    outputstring = vt::pad(quoted, outputstring.size());
}

void vtomsf(std::string& str1, std::string_view suffix, std::string& errmes) {
    vt_callinfo::scope ci("VTOMSF");
    vtomq(str1, errmes);
    const std::size_t l1 = vt::len_trim(str1);
    const std::size_t ls = last_nonblank_min1(suffix);
    if (l1 <= 1) return;
    if (l1 > long_name_field) termination::error_stop("VTOMSF", "E-STR2 too short", termination::prog_err_id);
    if (ls >= l1) return;
    bool same = false;
    iccheq(std::string_view(str1).substr(l1 - ls, ls), vt::pad(suffix, ls), same, errmes);
    if (same) str1.replace(l1 - ls, ls, ls, ' ');
}

void vtlspr(std::int32_t lunit, std::string& line, std::int32_t actwid, std::int32_t& curend, std::int32_t rngst,
            std::int32_t rngend, bool mustpr, std::string& errmes) {
    vt_callinfo::scope ci("VTLSPR");
    std::string item(80, ' ');
    std::int32_t len = 0;
    vtpitc(rngst, item, len, errmes);
    std::string text = item.substr(0, static_cast<std::size_t>(len));
    if (rngend > rngst) {
        vtpitc(rngend, item, len, errmes);
        text += "-" + item.substr(0, static_cast<std::size_t>(len));
    }
    const auto put = [&](std::size_t at, const std::string& piece) {
        if (line.size() < at + piece.size()) line.resize(at + piece.size(), ' ');
        line.replace(at, piece.size(), piece);
    };
    const auto write_line = [&](const std::string& tail) {
        const std::string out = line.substr(0, static_cast<std::size_t>(curend)) + tail;
        vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, lunit,
                               str(std::string(vt::trim_right(out))));
    };
    const auto n = static_cast<std::int32_t>(text.size());
    if (curend + n + 2 < actwid) {
        const std::string piece = (curend == 0 ? " " : ", ") + text;
        put(static_cast<std::size_t>(curend), piece);
        curend += static_cast<std::int32_t>(piece.size());
    } else {
        write_line(",");
        line.assign(line.size(), ' ');
        put(0, text);
        curend = n;
    }
    if (mustpr) {
        write_line("");
        curend = 0;
    }
}

void vtlstc(std::int32_t lunit, std::int32_t llwid, std::string& line, bool isnew, std::int32_t newnum, bool& islast,
            std::int32_t& last, std::int32_t& rngst, std::int32_t& curend, std::string& errmes) {
    vt_callinfo::scope ci("VTLSTC");
    const auto width = static_cast<std::int32_t>(static_cast<std::int64_t>(line.size()) < llwid ? line.size() : llwid);
    if (isnew) {
        if (!islast) {
            islast = true;
            rngst = last = newnum;
            curend = 0;
        } else if (newnum == last + 1) {
            last = newnum;
        } else {
            vtlspr(lunit, line, width, curend, rngst, last, false, errmes);
            rngst = last = newnum;
        }
    } else if (islast) {
        vtlspr(lunit, line, width, curend, rngst, last, true, errmes);
        islast = false;
    }
}

namespace {
struct NameKind {
    std::string_view kind;
    std::int32_t longest;
};
constexpr std::array<NameKind, 8> name_kinds{{{"coefficient", 12}, {"variable", 15}, {"linear variable", 15},
                                              {"levels variable", 12}, {"equation", 20}, {"complementarity", 10},
                                              {"set", 12}, {"logical file", 20}}};
constexpr std::int32_t max_kind_len = 20;

// Longest length of a kind from the table; stops on an unknown kind.
std::int32_t kind_longest(std::string_view rout, std::string_view kind) {
    if (kind.size() > static_cast<std::size_t>(max_kind_len))
        termination::error_stop(rout, "E-MaxLenTypeString is too small", termination::prog_err_id);
    if (kind == "set element") return 0;
    if (kind == "Set element") return 12;
    const std::string low = vt::lower_ascii(kind);
    for (const NameKind& k : name_kinds)
        if (low == k.kind) return k.longest;
    termination::error_stop(rout, "E-Unexpected TypeString: " + std::string(kind), termination::prog_err_id);
    return 0;
}

void check_name(std::string_view kind, std::string_view name, bool checkall, std::int32_t longest, bool& isok,
                std::string& message) {
    isok = false;
    const std::size_t l = last_nonblank_min1(name);
    const std::string n = vt::pad(name, l);
    std::string t(kind);
    if (!t.empty()) t[0] = vt::to_upper_ascii(t[0]);
    const bool element_kind = kind == "set element" || kind == "Set element";
    if (!is_letter(n[0])) {
        message = t + " names must begin with a letter.";
        return;
    }
    if (longest > 0 && l > static_cast<std::size_t>(longest)) {
        message = t + " names are restricted to " + m_str::str_from_int(longest).chars() + " characters.";
        return;
    }
    if (element_kind) {
        for (std::size_t i = 1; i < l; ++i) {
            const auto c = static_cast<unsigned char>(n[i]);
            if (c < 32 || c > 126 || c == '"' || c == '!' || c == '[' || c == ']') {
                message = t + " names must contain only printable characters and must not contain quote \" or "
                              "exclamation mark ! or square brackets [ or ].";
                return;
            }
        }
    } else if (checkall) {
        for (std::size_t i = 1; i < l; ++i) {
            const char c = n[i];
            if (!is_letter(c) && !is_digit(c) && c != '_' && c != '@') {
                message = t + " names can contain only letters, digits, \"_\" or \"@\".";
                return;
            }
        }
    }
    isok = true;
}
}  // namespace

void vtchname(std::string_view typestring, std::string_view nametocheck, bool checkallcharasexpected, bool& isok,
              std::string& message, std::string&) {
    const std::string_view kind = vt::trim_right(typestring);
    const std::int32_t longest = kind_longest("VTCHNAME", kind);
    check_name(kind, nametocheck, checkallcharasexpected, longest, isok, message);
}

void vtchname2(std::string_view typestring, std::string_view nametocheck, bool checkallcharasexpected,
               std::int32_t allowedmaxlength, bool& isok, std::string& message, std::string&) {
    const std::string_view kind = vt::trim_right(typestring);
    kind_longest("VTCHNAME2", kind);
    const std::int32_t longest = kind == "set element" ? 0 : allowedmaxlength;
    check_name(kind, nametocheck, checkallcharasexpected, longest, isok, message);
}

namespace {

const vt::array1<std::string>& hash_view(const vt::array1<std::string>& a) { return a; }
vt::fixed_names_view hash_view(vt::fixed_names_view a) { return a; }
std::span<const std::string> hash_view(vt::string_run_view a) { return a.names; }

template <typename Names>
void vtcda_impl(std::string_view action, std::int32_t numstrings, const Names& chararray,
           std::int32_t lenstringstocheck, bool ignorecase, bool& isdup, std::int32_t& duppos1,
           std::int32_t& duppos2, std::string& errmes) {
    const std::string_view act = vt::trim_right(action);
    const bool first = act == "first", allfirst = act == "allfirst", allcontinue = act == "allcontinue";
    if (!first && !allfirst && !allcontinue)
        termination::error_stop("VTCDA", "E-Unexpected Action: " + std::string(act), termination::prog_err_id);
    if (allcontinue && vtcda_saved::previous_action != "allfirst" && vtcda_saved::previous_action != "allcontinue")
        termination::error_stop("VTCDA", "E-PreviousAction problem", termination::prog_err_id);
    isdup = false;
    duppos1 = duppos2 = 0;
    std::int32_t skips = 0;
    if (numstrings > 0) {
        if (numstrings > chararray.size())
            termination::error_stop("VTCDA", "E-NUMSTRINGS larger than the array", termination::prog_err_id);
        const std::int32_t count = numstrings;
        std::int32_t start = 1;
        if (allcontinue) {
            skips = vtcda_saved::skips;
            start = vtcda_saved::end_position + 1;
        } else {
            const std::int64_t slots = 3 * static_cast<std::int64_t>(count);
            vtdup1::allhst("p", static_cast<std::int32_t>(slots < INT32_MAX ? slots : INT32_MAX), errmes);
        }
        for (std::int32_t k = start; k <= count; ++k) {
            std::int32_t pos = 0, stat = 0;
            vtdup1::vthashpr(chararray(k), hash_view(chararray), count, lenstringstocheck, lenstringstocheck, ignorecase,
                             vtdup1::hashtable, vtdup1::lenhashtable, pos, stat, skips, errmes);
            if (stat == 1) {
                isdup = true;
                duppos1 = pos;
                duppos2 = k;
                break;
            }
            vtdup1::hashtable(pos) = k;
        }
        if (kxdebg::debg(185) != 0)
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                                   " [VTCDA. SKIPS=", m_str::str_from_int(skips), "]");
    }
    if (first) vtdup1::dallhst(errmes);
    vtcda_saved::previous_action = std::string(act);
    if (allfirst || allcontinue) {
        vtcda_saved::skips = isdup ? skips : 0;
        vtcda_saved::end_position = isdup ? duppos2 : 0;
    }
}

template <typename Names>
void gicfd_impl(std::string_view name, std::int32_t arrdim, const Names& array, std::int32_t stpos,
           std::int32_t number, bool& found, std::int32_t& pos, std::string& errmes) {
    vt_callinfo::scope ci("GICFD", 3);
    if (stpos < 1) termination::error_stop("GICFD", "STPOS < 1", termination::user_err_id);
    if (static_cast<std::int64_t>(arrdim) < static_cast<std::int64_t>(stpos) + number - 1 ||
        (number > 0 && array.size() < static_cast<std::int64_t>(stpos) + number - 1))
        termination::error_stop("GICFD", "ARRDIM < STPOS+NUMBER-1", termination::user_err_id);
    found = false;
    if (number <= 0) return;
    const std::size_t l = vt::len_trim(name);
    const std::int64_t end = static_cast<std::int64_t>(stpos) + number - 1;
    if (l == 0) {
        for (std::int64_t i = stpos; i <= end; ++i)
            if (vt::is_blank(array(i))) {
                found = true;
                pos = static_cast<std::int32_t>(i);
                return;
            }
        return;
    }
    constexpr std::int32_t mmlen = 200;
    if (l > static_cast<std::size_t>(mmlen)) {
        vt_output::vt_to_out_1(
            vt_output::out_mode::terminal, 0,
            str("\\\\n Must increase parameter MMLEN declared locally in subroutine 'GICFD'."));
        incpar(static_cast<std::int32_t>(l), mmlen, "MMLEN", errmes);
    }
    const char last_lower = vt::to_lower_ascii(name[l - 1]);
    for (std::int64_t i = stpos; i <= end; ++i) {
        const std::string_view el = array(i);
        // Cheap test first: the character at the name's last position.
        if (el.size() < l || el[l - 1] == ' ' || vt::to_lower_ascii(el[l - 1]) != last_lower) continue;
        if (!vt::equal_nocase(el.substr(0, l), name.substr(0, l))) continue;
        if (!vt::is_blank(el.substr(l))) continue;
        found = true;
        pos = static_cast<std::int32_t>(i);
        return;
    }
}

}  // namespace

void vtcda(std::string_view action, std::int32_t numstrings, const vt::array1<std::string>& chararray,
           std::int32_t lenstringstocheck, bool ignorecase, bool& isdup, std::int32_t& duppos1,
           std::int32_t& duppos2, std::string& errmes) {
    vtcda_impl(action, numstrings, chararray, lenstringstocheck, ignorecase, isdup, duppos1, duppos2, errmes);
}

void vtcda(std::string_view action, std::int32_t numstrings, vt::fixed_names_view chararray,
           std::int32_t lenstringstocheck, bool ignorecase, bool& isdup, std::int32_t& duppos1,
           std::int32_t& duppos2, std::string& errmes) {
    vtcda_impl(action, numstrings, chararray, lenstringstocheck, ignorecase, isdup, duppos1, duppos2, errmes);
}

void vtcda(std::string_view action, std::int32_t numstrings, std::span<const std::string> chararray,
           std::int32_t lenstringstocheck, bool ignorecase, bool& isdup, std::int32_t& duppos1,
           std::int32_t& duppos2, std::string& errmes) {
    vtcda_impl(action, numstrings, vt::string_run_view{chararray}, lenstringstocheck, ignorecase, isdup, duppos1,
               duppos2, errmes);
}

void gicfd(std::string_view name, std::int32_t arrdim, const vt::array1<std::string>& array, std::int32_t stpos,
           std::int32_t number, bool& found, std::int32_t& pos, std::string& errmes) {
    gicfd_impl(name, arrdim, array, stpos, number, found, pos, errmes);
}

void gicfd(std::string_view name, std::int32_t arrdim, vt::fixed_names_view array, std::int32_t stpos,
           std::int32_t number, bool& found, std::int32_t& pos, std::string& errmes) {
    gicfd_impl(name, arrdim, array, stpos, number, found, pos, errmes);
}

void gicfdi8(std::string_view name, std::int64_t arrdim, const vt::array1<std::string>& array, std::int64_t stpos,
             std::int64_t number, bool& found, std::int64_t& pos, std::string& errmes) {
    vt_callinfo::scope ci("GICFDI8", 3);
    found = false;
    pos = 0;
    if (stpos < 1) termination::error_stop("GICFD", "E-Unexpected STPOS", termination::prog_err_id);
    if (arrdim < stpos + number - 1 || (number > 0 && array.size() < stpos + number - 1))
        termination::error_stop("GICFD", "E-Unexpected STPOS/ARRDIM", termination::prog_err_id);
    const std::size_t l = vt::len_trim(name);
    if (number <= 0 || l == 0) return;
    constexpr std::int32_t mmlen = 200;
    if (l > static_cast<std::size_t>(mmlen)) {
        vt_output::vt_to_out_1(
            vt_output::out_mode::terminal, 0,
            str("\\\\n Must increase parameter MMLEN declared locally in subroutine 'GICFD'."));
        incpar(static_cast<std::int32_t>(l), mmlen, "MMLEN", errmes);
    }
    for (std::int64_t i = stpos; i <= stpos + number - 1; ++i) {
        const std::string& el = array(i);
        if (el.size() < l || el[l - 1] == ' ') continue;
        if (!vt::equal_nocase(std::string_view(el).substr(0, l), name.substr(0, l))) continue;
        if (!vt::is_blank(std::string_view(el).substr(l))) continue;
        found = true;
        pos = i;
        return;
    }
}

void iarfd(std::int32_t ival, std::int32_t dim, const vt::array1<std::int32_t>& iarray, std::int32_t stpos,
           std::int32_t number, bool& found, std::int32_t& pos, std::string&) {
    const std::int64_t end = static_cast<std::int64_t>(stpos) + number - 1;
    if (dim < end || (number > 0 && iarray.size() < end))
        termination::error_stop("IARFD", "E-END too large", termination::prog_err_id);
    found = false;
    pos = 0;
    for (std::int64_t i = stpos; i <= end; ++i) {
        if (iarray(i) == ival) {
            found = true;
            pos = static_cast<std::int32_t>(i);
            return;
        }
    }
}
