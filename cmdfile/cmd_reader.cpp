// The command-file reader: lines, comments, words and statements matched against the
// templates, in a sizing pass that only counts and a storing pass that fills the store.
#include <array>
#include <unordered_map>
#include <cstring>
#include <vector>

#include "cmdfile/cmd_statements.hpp"
#include "files/close_position.hpp"
#include "files/file_names.hpp"
#include "files/prompted_input.hpp"
#include "platform/record_io.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_control_chars.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "runtime/vtrcon.hpp"

namespace {

constexpr char ctrl_z = '\x1a';
constexpr char tab = '\t';
constexpr char quote = '"';


// The next word of a command-file line at or after position p (1-based), as vtgnw3 gives it
// with "=" and ";" as words of their own and quoted words; the line holds no tabulators.
// An unmatched quote is left to vtgnw3, which reports it.
void next_word(std::string_view line, std::int32_t p, bool& found, std::int32_t& ts, std::int32_t& te) {
    found = false;
    std::size_t i = static_cast<std::size_t>(p < 1 ? 1 : p) - 1;
    const std::size_t n = line.size();
    while (i < n && line[i] == ' ') ++i;
    if (i >= n) return;
    const char c = line[i];
    if (c == '=' || c == ';') {
        ts = te = static_cast<std::int32_t>(i + 1);
        found = true;
        return;
    }
    if (c == quote) {
        const std::size_t j = line.find(quote, i + 1);
        if (j == std::string_view::npos) {
            std::string errmes;
            vtgnw3(line, static_cast<std::int32_t>(i + 1), true, "=;", true, found, ts, te, errmes);
            return;
        }
        ts = static_cast<std::int32_t>(i + 1);
        te = static_cast<std::int32_t>(j + 1);
        found = true;
        return;
    }
    static constexpr auto ends_word = [] {
        std::array<bool, 256> t{};
        t[' '] = t['='] = t[';'] = true;
        return t;
    }();
    std::size_t k = i;
    while (k < n && !ends_word[static_cast<unsigned char>(line[k])]) ++k;
    ts = static_cast<std::int32_t>(i + 1);
    te = static_cast<std::int32_t>(k);
    found = true;
}

// A template word: fixed alternatives, "*" or "...".
struct template_word {
    enum kind_t { fixed, star, dots } kind = fixed;
    std::vector<std::string> alts;
};

struct parsed_template {
    std::vector<template_word> words;
    bool verbal = false;
};

template_word parse_template_word(std::string_view w) {
    template_word t;
    if (w == "*") {
        t.kind = template_word::star;
    } else if (w == "...") {
        t.kind = template_word::dots;
    } else {
        std::size_t from = 0;
        for (;;) {
            const std::size_t bar = w.find('|', from);
            t.alts.emplace_back(w.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
            if (bar == std::string_view::npos) break;
            from = bar + 1;
        }
    }
    return t;
}

// The matching rule of cmmat on a parsed template word: the alternative abbreviated by the
// word, nullptr when none or more than one; `any` is set for "*" and "...".
const std::string* match_alternative(std::string_view word, const template_word& t, bool& any) {
    any = t.kind != template_word::fixed;
    if (any) return nullptr;
    const std::string* hit = nullptr;
    for (const std::string& alt : t.alts) {
        if (alt.size() < word.size()) continue;
        if (!vt::equal_nocase(word, std::string_view(alt).substr(0, word.size()))) continue;
        if (hit != nullptr) return nullptr;  // ambiguous
        hit = &alt;
    }
    return hit;
}

// Where the lines come from: the raw lines of the store, or a text file on a unit.
class line_source {
public:
    explicit line_source(std::int32_t unit) : unit_(unit) {}
    // The next line, at most 512 characters; false at the end of the input. The view lasts
    // until the next call.
    bool next(std::string_view& line) {
        if (unit_ == 0) {
            if (next_ > vtcm::numcmflines) return false;
            const std::string& raw = vtcm::cmflines(next_++);
            line = std::string_view(raw).substr(0, std::min<std::size_t>(raw.size(), vtcm::rdwid));
            return true;
        }
        std::string msg;
        const int st = vtio::read_line(unit_, buffer_, msg);
        if (st == -1) return false;
        if (st != 0) {
            std::string errmes = "E-Error reading the Command file";
            termination::error_stop("CMRDF", errmes, termination::read_err_id, st, unit_);
            return false;
        }
        line = std::string_view(buffer_).substr(0, std::min<std::size_t>(buffer_.size(), vtcm::rdwid));
        return true;
    }

private:
    std::int32_t unit_;
    std::int32_t next_ = 1;
    std::string buffer_;
};

// Whether the text holds a control character other than the tabulator. Eight characters are
// tested at a time; a group that may hold one is looked at character by character.
bool has_other_control(std::string_view s) {
    auto exact = [](std::string_view part) {
        for (const char ch : part) {
            const auto c = static_cast<unsigned char>(ch);
            if ((c < 32 && c != 9) || c == 127) return true;
        }
        return false;
    };
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t x;
        std::memcpy(&x, s.data() + i, 8);
        const std::uint64_t below32 = (x - 0x20 * ones) & ~x & highs;
        const std::uint64_t y = x ^ (0x7f * ones);
        const std::uint64_t is127 = (y - ones) & ~y & highs;
        if ((below32 | is127) != 0 && exact(s.substr(i, 8))) return true;
    }
    return exact(s.substr(i));
}

struct keyword_match {
    std::int32_t row = 0;  // template row; 0 none, -1 ambiguous
    const std::string* alt = nullptr;
    bool any = false;
};

class reader {
public:
    reader(std::int32_t nscmd, const vt::array1<std::string>& scmd, bool prelim, std::string& errmes)
        : prelim_(prelim), errmes_(errmes) {
        templates_.resize(static_cast<std::size_t>(nscmd));
        for (std::int32_t i = 1; i <= nscmd; ++i) {
            parsed_template& t = templates_[static_cast<std::size_t>(i - 1)];
            std::int32_t p = 1, ts = 0, te = 0;
            bool found = false;
            const std::string& row = scmd(i);
            for (;;) {
                vtgnwl(row, p, found, ts, te, errmes);
                if (!found) break;
                t.words.push_back(parse_template_word(std::string_view(row).substr(ts - 1, te - ts + 1)));
                p = te + 1;
            }
            if (t.words.empty()) {
                errmes = "E-first word of a prototype command not found";
                termination::error_stop("CMRDF", errmes, termination::prog_err_id);
                return;
            }
            t.verbal = t.words[0].kind == template_word::fixed && t.words[0].alts.size() == 1 &&
                       t.words[0].alts[0] == "verbal";
            // Keyword candidates by the first letter of each first-word alternative, in list order.
            const template_word& w0 = t.words[0];
            if (w0.kind != template_word::fixed) {
                for (auto& b : by_letter_) b.push_back(i - 1);
            } else {
                for (const std::string& alt : w0.alts) {
                    if (alt.empty()) continue;
                    auto& b = by_letter_[static_cast<unsigned char>(vt::to_lower_ascii(alt[0]))];
                    if (b.empty() || b.back() != i - 1) b.push_back(i - 1);
                }
            }
        }
    }

    bool run(std::int32_t unit) {
        if (!prelim_) vt_output::vt_to_out_1('t', 0, str("\\\\n --> Reading the Command file.\\\\n"));
        if (unit != 0) vtrew(unit, errmes_);
        vtcm::ncm = 0;
        line_source src(unit);
        std::string clean;
        std::string_view raw;
        while (src.next(raw)) {
            ++line_number_;
            // The line up to its last non-blank, at least one character.
            raw = vt::trim_right(raw);
            const std::int32_t len = std::max<std::int32_t>(1, static_cast<std::int32_t>(raw.size()));
            if (ctrlz_seen_ && !raw.empty()) control_z_report(ctrlz_pos_, ctrlz_line_);
            clean.assign(raw);
            clean.resize(static_cast<std::size_t>(len), ' ');
            // Tabulators and other control characters become blanks. Lines without control
            // characters other than tabulators (nearly all) skip the general scan.
            if (clean.find(tab) != std::string::npos)
                for (char& c : clean)
                    if (c == tab) c = ' ';
            if (has_other_control(raw)) {
                bool anycc = false;
                std::int32_t fstpos = 0;
                vtrmcc(raw, "\t", "", clean, anycc, fstpos, errmes_);
                const char c = raw[static_cast<std::size_t>(fstpos - 1)];
                if (c != ctrl_z) control_character_report(fstpos, line_number_, c);
                if (fstpos != len) control_z_report(fstpos, line_number_);
                ctrlz_seen_ = true;
                ctrlz_pos_ = fstpos;
                ctrlz_line_ = line_number_;
            }
            if (!prelim_) vt_output::vt_to_out_1('t', 0, str(vt::trim_right(clean)));
            std::int32_t newlen = static_cast<std::int32_t>(clean.size());
            if (clean.find('!') != std::string::npos) vtisex(clean, newlen, errmes_);
            if (newlen == 0) continue;
            if (!prelim_ && newlen > vtcm::mwidok) line_too_long(clean, newlen);
            const std::string_view text = std::string_view(clean).substr(0, static_cast<std::size_t>(newlen));
            if (twn_ > 3 && verbal_) {
                verbal_line(text);
                continue;
            }
            std::int32_t p = 1, ts = 0, te = 0, last_ts = 0, last_te = 0;
            bool found = false;
            for (;;) {
                next_word(text, p, found, ts, te);
                if (!found) break;
                handle_word(text.substr(static_cast<std::size_t>(ts - 1), static_cast<std::size_t>(te - ts + 1)));
                last_ts = ts;
                last_te = te;
                p = te + 1;
            }
            if (last_ts > 0)
                last_word_.assign(text.substr(static_cast<std::size_t>(last_ts - 1),
                                              static_cast<std::size_t>(last_te - last_ts + 1)));
        }
        if (!start_) word_error("Last command not complete", last_word_, false);
        if (!prelim_) {
            vt_output::vt_to_out_1('t', 0, str("\\\\n (Finished reading the command file.)"));
            if (unit != 0) clseq(unit, "keep", errmes_);
        } else if (vtcm::cmst.size() >= 1) {
            vtcm::cmst(1) = nextpos_ - 1;
        }
        return doneok_;
    }

private:
    void handle_word(std::string_view word) {
        if (resync_) {
            if (word == ";") {
                resync_ = false;
                start_ = true;
            }
            return;
        }
        if (start_) {
            start_statement(word);
            return;
        }
        const parsed_template& t = templates_[static_cast<std::size_t>(tno_ - 1)];
        if (twn_ < 1 || static_cast<std::size_t>(twn_) > t.words.size()) {
            errmes_ = "E-Word not found in prototype command";
            termination::error_stop("CMRDF", errmes_, termination::prog_err_id);
            return;
        }
        const template_word& tw = t.words[static_cast<std::size_t>(twn_ - 1)];
        bool any = false;
        const std::string* alt = match_alternative(word, tw, any);
        if (!any && alt == nullptr) {
            word_error("Unexpected input", word, true);
            start_ = false;
            return;
        }
        if (word == ";") end_ = true;
        store(any ? word : std::string_view(*alt), true);
        after_store(tw);
    }

    // The template whose first word the word matches: its row, 0 for none, -1 when two match.
    keyword_match find_keyword(std::string_view word) {
        const auto& cands = by_letter_[static_cast<unsigned char>(vt::to_lower_ascii(word[0]))];
        keyword_match m;
        for (std::int32_t c : cands) {
            bool any = false;
            const std::string* alt = match_alternative(word, templates_[static_cast<std::size_t>(c)].words[0], any);
            if (!any && alt == nullptr) continue;
            if (m.row != 0) return {-1, nullptr, false};
            m = {c + 1, alt, any};
        }
        return m;
    }

    void start_statement(std::string_view word) {
        // Keywords repeat: the answer for a word (case ignored) is kept, except when the match
        // is a "*" or "..." word, whose stored text is the word as typed.
        keyword_match m;
        std::string key = vt::lower_ascii(word);
        if (const auto it = keyword_cache_.find(key); it != keyword_cache_.end()) {
            m = it->second;
        } else {
            m = find_keyword(word);
            if (!m.any) keyword_cache_.emplace(std::move(key), m);
        }
        if (m.row < 0) {
            word_error("Ambiguous keyword", word, true);
            return;
        }
        if (m.row == 0) {
            word_error("Unknown keyword", word, true);
            return;
        }
        const std::int32_t hit = m.row;
        const std::string* hit_alt = m.alt;
        const bool hit_any = m.any;
        tno_ = hit;
        const parsed_template& t = templates_[static_cast<std::size_t>(hit - 1)];
        verbal_ = t.verbal;
        ++vtcm::ncm;
        if (!prelim_) {
            if (vtcm::ncm > vtcm::mmcm) incpar(vtcm::ncm, vtcm::mmcm, "MMCM", errmes_);
            vtcm::cmst(vtcm::ncm) = nextpos_;
        }
        end_ = false;
        start_ = false;
        twn_ = 1;
        store(hit_any ? word : std::string_view(*hit_alt), false);
        after_store(t.words[0]);
    }

    void after_store(const template_word& tw) {
        if (end_) {
            complete();
        } else if (tw.kind != template_word::dots) {
            ++twn_;
        }
    }

    void complete() {
        if (!prelim_) vtcm::cmen(vtcm::ncm) = nextpos_ - 1;
        start_ = true;
        verbal_ = false;
    }

    void store(std::string_view text, bool blank_before) {
        if (blank_before) {
            if (!prelim_) {
                if (nextpos_ > vtcm::mmcmch) incpar(nextpos_, vtcm::mmcmch, "MMCMCH", errmes_);
                vtcm::cmch(nextpos_) = ' ';
            }
            ++nextpos_;
        }
        if (!prelim_) vtcsca(text, vtcm::mmcmch, "MMCMCH", vtcm::cmch, nextpos_ - 1, errmes_);
        nextpos_ += static_cast<std::int32_t>(text.size());
    }

    // A whole line of the verbal description, broken into pieces of at most 79 characters.
    void verbal_line(std::string_view text) {
        std::string v(vt::trim_right(text));
        if (v.empty()) v = " ";
        last_word_ = v;
        std::size_t ps = 0;
        while (v.size() - ps > static_cast<std::size_t>(lvbdsc)) {
            bool broke = false;
            for (std::size_t q = ps + lvbdsc; q >= ps + 50; --q) {
                if (v[q - 1] == ' ') {
                    v[q - 1] = npch;
                    ps = q;
                    broke = true;
                    break;
                }
            }
            if (!broke) {
                // No blank to break at: the break character goes in before position ps + 49.
                v.insert(ps + 48, 1, npch);
                ps += 49;
            }
        }
        store(v, false);
        if (v.back() == ';') {
            complete();
        } else {
            const char brk[1] = {npch};
            store(std::string_view(brk, 1), false);
        }
    }

    void word_error(std::string_view what, std::string_view word, bool resync) {
        doneok_ = false;
        if (!prelim_)
            vt_output::vt_to_out_5('t', 0, " %% ", std::string(what), " '", std::string(word), "'");
        if (resync) resync_ = true;
    }

    void control_character_report(std::int32_t pos, std::int32_t line, char c) {
        vt_output::vt_to_out_5('t', 0, "\\\\n %% Found a Control Character in the Command file\\\\n   at character position ",
                               m_str::str_from_int(pos), " of line number ", m_str::str_from_int(line),
                               ".\\\\n   Please remove this character and try again.\\\\n");
        vt_output::vt_to_out_3('t', 0, "   [The offending character has ICHAR value ",
                               m_str::str_from_int(static_cast<unsigned char>(c)), ".]\\\\n");
        errmes_ = "E-Control character in Command file";
        termination::error_stop("CMRDF", errmes_, termination::user_err_id);
    }

    void control_z_report(std::int32_t pos, std::int32_t line) {
        vt_output::vt_to_out_5('t', 0, "\\\\n %% Found a Control-Z character in the Command file\\\\n   at character position ",
                               m_str::str_from_int(pos), " of line number ", m_str::str_from_int(line),
                               ".\\\\n   Please remove this character and try again.\\\\n");
        vt_output::vt_to_out_1('t', 0,
                               str("[Having such a character before the end of the file will  confuse some compilers "
                                   "and editors.]\\\\n"));
        errmes_ = "E-Control character in Command file";
        termination::error_stop("CMRDF", errmes_, termination::user_err_id);
    }

    void line_too_long(const std::string& clean, std::int32_t newlen) {
        const std::string_view t = vt::trim_right(std::string_view(clean).substr(0, static_cast<std::size_t>(newlen)));
        const std::string_view last = t.size() > 41 ? t.substr(t.size() - 41) : t;
        vt_output::vt_to_out_5('t', 0, "\\\\n %% This line of the Command file is too long.\\\\n  At most ",
                               m_str::str_from_int(vtcm::mwidok),
                               " characters are allowed in each line.\\\\n The line in question ends with \\\\n  '",
                               std::string(last), "'.");
        errmes_ = "E-Line too long";
        termination::error_stop("CMRDF", errmes_, termination::user_err_id);
    }

    std::vector<parsed_template> templates_;
    std::unordered_map<std::string, keyword_match> keyword_cache_;
    std::array<std::vector<std::int32_t>, 256> by_letter_;
    bool prelim_;
    std::string& errmes_;
    std::int32_t line_number_ = 0;
    std::int32_t nextpos_ = 1;
    bool start_ = true;
    std::int32_t tno_ = 0;
    std::int32_t twn_ = 0;
    bool end_ = false;
    bool verbal_ = false;
    bool resync_ = false;
    bool ctrlz_seen_ = false;
    std::int32_t ctrlz_pos_ = 0;
    std::int32_t ctrlz_line_ = 0;
    bool doneok_ = true;
    std::string last_word_;
};

}  // namespace

void cmrdf(std::int32_t unit, std::int32_t nscmd, const vt::array1<std::string>& scmd, bool prelim, bool& doneok,
           std::string& errmes) {
    vt_callinfo::scope ci("CMRDF");
    reader r(nscmd, scmd, prelim, errmes);
    doneok = r.run(unit);
}

void kxrcmf(bool prelim, std::string& errmes) {
    vt_callinfo::scope ci("KXRCMF");
    vt::array1<std::string> scmd;
    std::int32_t nscmd = 0;
    input_options(scmd, nscmd, errmes);
    bool doneok = true;
    cmrdf(0, nscmd, scmd, prelim, doneok, errmes);
    if (prelim) return;
    if (!doneok) {
        vt_output::vt_to_out_1('t', 0, str("\\\\n There is at least one error in your Command file."));
        char logch = 'n';
        std::int32_t logun = 0;
        vtlog(logch, logun, errmes);
        if (logch != 'n') {
            vtiefn(0, logun, "To see the error(s), look at the LOG file", errmes);
            vt_output::vt_to_out_1('t', 0, str("(Search for %% in this LOG file.)"));
        }
        errmes = "E-Error in command file input";
        termination::error_stop("KXRCMF", errmes, termination::user_err_id);
        return;
    }
    vtcm::release_cmflines("KXRCMF", errmes);
}

void cmmat(std::string_view word, std::string_view target, bool& ismat, std::string& match, std::int32_t& endm,
           std::string&) {
    vt_callinfo::scope ci("CMMAT", 3);
    ismat = false;
    match.clear();
    endm = 1;
    bool any = false;
    const template_word t = parse_template_word(vt::trim_right(target));
    const std::string* alt = match_alternative(word, t, any);
    if (any) {
        ismat = true;
        match.assign(word);
    } else if (alt != nullptr) {
        ismat = true;
        match = *alt;
    }
    if (ismat) endm = static_cast<std::int32_t>(match.size());
}

void cmsubw(std::string_view text, std::int32_t nword, bool& found, std::int32_t& stpos, std::int32_t& endpos,
            std::string& errmes) {
    vt_callinfo::scope ci("CMSUBW", 3);
    found = false;
    if (nword < 1) {
        tstlei(1, nword, "E 1 110", errmes);
        termination::error_stop("CMSUBW", errmes, termination::user_err_id);
        return;
    }
    std::int32_t count = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] == ' ' || (i > 0 && text[i - 1] != ' ')) continue;
        if (++count < nword) continue;
        std::size_t j = i;
        while (j < n && text[j] != ' ') ++j;
        found = true;
        stpos = static_cast<std::int32_t>(i + 1);
        endpos = static_cast<std::int32_t>(j);
        return;
    }
}

void vtcsca(std::string_view string, std::int32_t dim, std::string_view dimnam, vt::array1<char>& array,
            std::int32_t skip, std::string& errmes) {
    if (skip < 0) {
        tstlei(0, skip, "E 1 110", errmes);
        termination::error_stop("VTCSCA", errmes, termination::prog_err_id);
        return;
    }
    const std::int32_t need = skip + static_cast<std::int32_t>(string.size());
    incpar(need, dim, dimnam, errmes);
    if (need > array.size()) {
        incpar(need, static_cast<std::int32_t>(array.size()), dimnam, errmes);
        return;
    }
    if (!string.empty()) std::copy(string.begin(), string.end(), array.data() + skip);
}
