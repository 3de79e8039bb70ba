// Scans of the command-file store that the main program makes before it sizes its tables: the
// extra statements by kind, whether a closure and shocks are given, and the subtotals. None of
// them leaves a statement marked as found.
#include <algorithm>

#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/run_options.hpp"
#include "modeltables/kxbas1.hpp"
#include "runtime/m_str.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {

// Counts statements by keyword and answers whether a closure and shocks are given, reading the
// store through the start positions in cmst, where a negative value is the found mark. kxcexs and
// kxcsbt look just at statements with a positive start and flip no mark themselves. kxclos
// searches with cmgnck, which marks what it finds, so it takes the marks off with probe or
// unmark_first_words before it returns. Results are reset on entry, so repeated calls do not add
// up.
constexpr std::int32_t debug_counts = 81;  // debug switch: echo the counts

std::string_view first_word(std::string_view s) { return s.substr(0, std::min(s.find(' '), s.size())); }

// Both the declared length and the real size must reach 81 before debg(81) is read; a shorter
// switch array means no echo.
bool debug_on(std::int32_t mmdebg, const vt::array1<std::int32_t>& debg) {
    return mmdebg >= debug_counts && debg.size() >= debug_counts && debg(debug_counts) != 0;
}

// Takes the found mark off every statement whose first word is one of the words.
void unmark_first_words(std::initializer_list<std::string_view> words, const vt::array1<char>& cmch,
                        vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen, std::int32_t ncm) {
    // A negative start is turned positive whoever set it, so for these words a mark that stood
    // before the call is lost too.
    for (std::int32_t k = 1; k <= ncm; ++k) {
        if (cmst(k) >= 0) continue;
        const std::string_view w = first_word(statement_view(k, cmch, cmst, cmen));
        // The words must differ from one another: a repeated one would match twice and flip the
        // start back to negative.
        for (const std::string_view x : words)
            if (w == x) cmst(k) = -cmst(k);
    }
}

// An upper bound on the subsets that the set expression of an xset statement implies: an
// expression of UNIONs or of INTERSECTs implies one for each set it names (repeats included).
// Every run of name characters after the first "=" is counted as a set.
std::int32_t expression_subsets(std::string_view statement) {
    const std::size_t eq = statement.find('=');
    if (eq == std::string_view::npos) return 0;
    std::int32_t names = 0;
    bool in_name = false;
    for (const char c : statement.substr(eq + 1)) {
        const bool name_char = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '_' || c == '@' || c == '$';
        // A set is counted where a run begins, so operators count as well: "= a union b ;" gives 3
        // (a, union, b), which keeps the result an upper bound.
        if (name_char && !in_name) ++names;
        in_name = name_char;
    }
    return names;
}

}  // namespace

void kxcexs(bool iscmdf, std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t mmcm,
            vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen, std::int32_t ncm,
            extra_statement_counts& n, std::int32_t mmdebg, const vt::array1<std::int32_t>& debg,
            std::string& errmes) {
    vt_callinfo::scope ci("KXCEXS");
    n = extra_statement_counts{};
    if (!iscmdf) return;
    for (std::int32_t k = 1; k <= ncm; ++k) {
        if (cmst(k) <= 0) continue;
        const std::string_view w = first_word(statement_view(k, cmch, cmst, cmen));
        if (w == "xfile") {
            ++n.nexfl;
        } else if (w == "xsubset") {
            ++n.nexss;
        } else if (w == "xwrite") {
            ++n.nexwr;
        } else if (w == "xdisplay") {
            ++n.nexds;
        } else if (w == "xtransfer") {
            ++n.nextr;
        } else if (w == "xset") {
            ++n.nexst;
            // Subsets that the set statement implies.
            for (std::int32_t skip = 1;; ++skip) {
                std::string word;
                std::int32_t next = 0;
                cmgnwc(word, k, 1, next, skip, mmcmch, cmch, mmcm, cmst, cmen, errmes);
                const std::string low = vt::lower_ascii(word);
                // Tested before "-", so a word holding both, such as "s=a-b", adds 2 subsets and
                // not 1.
                if (word.find('=') != std::string::npos) {
                    n.nexss += 2;
                    // The 2 above already cover two names, so just the surplus goes here: "xset s
                    // = a union b union c ;" has 5 runs and adds 3, while a single name would give
                    // -1 and is held at 0.
                    n.nexssexp += std::max(0, expression_subsets(statement_view(k, cmch, cmst, cmen)) - 2);
                    break;
                }
                if (word.find('-') != std::string::npos) {
                    n.nexss += 1;
                    break;
                }
                if (low.rfind("union", 0) == 0 || low.rfind("intersect", 0) == 0) {
                    n.nexss += 2;
                    break;
                }
                if (word == ";") break;
            }
        }
    }
    n.nexig = ncm > 0 ? n.nexfl + n.nexst + n.nexss + n.nexwr + n.nexds + n.nextr : 0;
    if (debug_on(mmdebg, debg)) {
        using m_str::str_from_int;
        vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, " NEXFL=", str_from_int(n.nexfl),
                               ", NEXIG=", str_from_int(n.nexig));
        vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, " NEXST=", str_from_int(n.nexst),
                               ", NEXSS=", str_from_int(n.nexss));
        vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, " NEXWR=", str_from_int(n.nexwr),
                               ", NEXDS=", str_from_int(n.nexds));
        vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, " NEXTR=", str_from_int(n.nextr));
    }
}

void kxclos(bool& doclos, bool& doshck, bool& isfnlv, std::int32_t mmcmch, const vt::array1<char>& cmch,
            std::int32_t mmcm, vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen, std::int32_t ncm,
            std::string& errmes) {
    vt_callinfo::scope ci("KXCLOS");
    // The first statement found by one of the keywords, unmarked again; 0 when none.
    auto probe = [&](std::initializer_list<std::string_view> keys) {
        for (const std::string_view key : keys) {
            std::int32_t k = 0;
            cmgnck(key, k, mmcmch, cmch, mmcm, cmst, cmen, ncm, errmes);
            if (k != 0) {
                cmst(k) = -cmst(k);
                return k;
            }
        }
        return 0;
    };
    isfnlv = false;
    doclos = doshck = false;
    // The scan is a lambda called at once, so that its early returns still lead to the homogeneity
    // test after it.
    [&] {
        if (probe({"exogenous", "endogenous", "modify", "rest", "swap", "use", "take"}) == 0) return;
        doclos = true;
        if (probe({"final_level", "tfinal_level", "change", "achange", "tchange", "percent_change", "apercent_change",
                   "tpercent_change"}) != 0) {
            // Setting isfnlv here also skips the search for coefficient shocks below, whose loop
            // runs only while it is false.
            isfnlv = true;
            doshck = true;
        } else {
            // Rate shocks: "rate%" anywhere after the keyword of a shock statement.
            for (;;) {
                // A statement found keeps its mark, which makes the next search move on; unmarking
                // it inside the loop would find the same one again.
                std::int32_t k = 0;
                cmgnck("shock", k, mmcmch, cmch, mmcm, cmst, cmen, ncm, errmes);
                if (k == 0) break;
                const std::string_view s = statement_view(k, cmch, cmst, cmen);
                // The index starts at 4 so that i - 4 cannot wrap below zero. In "shock x = rate%
                // 5 ;" the "%" is at 14 and characters 10 to 13 are "rate".
                for (std::size_t i = 4; i < s.size(); ++i)
                    if (s[i] == '%' && vt::equal_nocase(s.substr(i - 4, 4), "rate")) isfnlv = true;
                if (isfnlv) break;
            }
            // The marks must go before the probe, which would otherwise pass over the statements
            // just searched and could report no shocks.
            unmark_first_words({"shock"}, cmch, cmst, cmen, ncm);
            if (probe({"shock", "ashock", "tshock"}) == 0) return;
            doshck = true;
        }
        // Shocks whose values come from a coefficient.
        for (const std::string_view key : {"shock", "ashock", "tshock"}) {
            while (!isfnlv) {
                std::int32_t k = 0;
                cmgnck(key, k, mmcmch, cmch, mmcm, cmst, cmen, ncm, errmes);
                if (k == 0) break;
                for (std::int32_t skip = 0;; ++skip) {
                    std::string word;
                    std::int32_t next = 0;
                    cmgnwc(word, k, 1, next, skip, mmcmch, cmch, mmcm, cmst, cmen, errmes);
                    if (word == ";") break;
                    if (word != "=") continue;
                    std::string after;
                    // skip is the number of words passed, and just the first "=" is examined. In
                    // "shock x = select from coefficient ..." the "=" has skip 2, "select" 3 and
                    // "coefficient" 5, hence skip + 3 below; the word between them is not checked.
                    cmgnwc(after, k, 1, next, skip + 1, mmcmch, cmch, mmcm, cmst, cmen, errmes);
                    if (vt::equal_nocase(after, "coefficient")) {
                        isfnlv = true;
                    } else if (vt::equal_nocase(after, "select")) {
                        std::string third;
                        cmgnwc(third, k, 1, next, skip + 3, mmcmch, cmch, mmcm, cmst, cmen, errmes);
                        if (vt::equal_nocase(third, "coefficient")) isfnlv = true;
                    }
                    break;
                }
            }
        }
        unmark_first_words({"shock", "ashock", "tshock"}, cmch, cmst, cmen, ncm);
    }();
    // An automated homogeneity simulation overrides the scan: any code but a blank sets all three
    // answers, whatever the statements say.
    if (kxbas1::autohomosimtodo != ' ') doclos = doshck = isfnlv = true;
}

void kxcsbt(bool iscmdf, bool pgdsim, std::int32_t, const vt::array1<char>& cmch, std::int32_t,
            const vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen, std::int32_t ncm,
            std::int32_t& nsubto, std::int32_t mmdebg, const vt::array1<std::int32_t>& debg, std::string&) {
    vt_callinfo::scope ci("KXCSBT");
    nsubto = 0;
    // Without a Command file or a simulation the answer is 0, even if subtotal statements are
    // present.
    if (!iscmdf || !pgdsim) return;
    for (std::int32_t k = 1; k <= ncm; ++k)
        if (cmst(k) > 0 && first_word(statement_view(k, cmch, cmst, cmen)) == "subtotal") ++nsubto;
    if (debug_on(mmdebg, debg))
        vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, " NSUBTO=", m_str::str_from_int(nsubto));
}
