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


// Characters that end a word that is not quoted.
constexpr auto ends_word = [] {
    std::array<bool, 256> t{};
    t[' '] = t['='] = t[';'] = true;
    return t;
}();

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

// What a line holds that needs more than the plain word scan: tabulators, other control
// characters, comment marks. Eight characters are tested at a time; a group that may hold one of
// them is looked at character by character.
enum line_flag : unsigned { has_tab = 1, has_control = 2, has_bang = 4 };

constexpr auto line_class = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 32; ++c) t[static_cast<std::size_t>(c)] = has_control;
    t[127] = has_control;
    t[static_cast<unsigned char>(tab)] = has_tab;
    t['!'] = has_bang;
    return t;
}();

unsigned line_flags(std::string_view s) {
    auto exact = [](std::string_view part) {
        unsigned f = 0;
        for (const char ch : part) f |= line_class[static_cast<unsigned char>(ch)];
        return f;
    };
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    unsigned flags = 0;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t x;
        std::memcpy(&x, s.data() + i, 8);
        const std::uint64_t below32 = (x - 0x20 * ones) & ~x & highs;
        const std::uint64_t y127 = x ^ (0x7f * ones);
        const std::uint64_t is127 = (y127 - ones) & ~y127 & highs;
        const std::uint64_t ybang = x ^ (0x21 * ones);
        const std::uint64_t isbang = (ybang - ones) & ~ybang & highs;
        if ((below32 | is127 | isbang) != 0) flags |= exact(s.substr(i, 8));
    }
    return flags | exact(s.substr(i));
}

struct keyword_match {
    std::int32_t row = 0;  // template row; 0 none, -1 ambiguous
    const std::string* alt = nullptr;
    bool any = false;
};

// The answers for keywords already seen, by the keyword in lower case. Keywords of up to 16
// characters (nearly all) are packed into two words and found in an open-addressed table;
// longer ones go to a map.
class keyword_table {
public:
    bool find(std::string_view word, keyword_match& m) const {
        if (word.size() > packed_max) {
            const auto it = long_.find(lowered(word));
            if (it == long_.end()) return false;
            m = it->second;
            return true;
        }
        const packed k = pack(word);
        for (std::size_t i = slot_of(k);; i = (i + 1) & (slots_.size() - 1)) {
            const slot& s = slots_[i];
            if (!s.used) return false;
            if (s.key == k) {
                m = s.m;
                return true;
            }
        }
    }

    void add(std::string_view word, const keyword_match& m) {
        if (word.size() > packed_max) {
            long_.emplace(lowered(word), m);
            return;
        }
        if (2 * (count_ + 1) > slots_.size()) grow();
        insert(pack(word), m);
    }

private:
    static constexpr std::size_t packed_max = 16;
    struct packed {
        std::uint64_t lo = 0, hi = 0, len = 0;
        bool operator==(const packed&) const = default;
    };
    struct slot {
        packed key;
        keyword_match m;
        bool used = false;
    };

    // Eight characters in lower case at once: 0x20 added to the bytes 'A' to 'Z'.
    static std::uint64_t lower8(std::uint64_t x) {
        constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
        const std::uint64_t low7 = x & ~highs;
        const std::uint64_t from_a = low7 + (0x80 - 'A') * ones;
        const std::uint64_t past_z = low7 + (0x80 - 'Z' - 1) * ones;
        const std::uint64_t upper = from_a & ~past_z & ~x & highs;
        return x | (upper >> 2);
    }
    static packed pack(std::string_view w) {
        char b[packed_max] = {};
        std::memcpy(b, w.data(), w.size());
        packed k;
        std::memcpy(&k.lo, b, 8);
        std::memcpy(&k.hi, b + 8, 8);
        k.lo = lower8(k.lo);
        k.hi = lower8(k.hi);
        k.len = w.size();
        return k;
    }
    static std::string lowered(std::string_view w) { return vt::lower_ascii(w); }
    std::size_t slot_of(const packed& k) const {
        const std::uint64_t h = (k.lo ^ (k.hi * 0x9E3779B97F4A7C15ULL) ^ k.len) * 0xBF58476D1CE4E5B9ULL;
        return static_cast<std::size_t>(h >> 40) & (slots_.size() - 1);
    }
    void insert(const packed& k, const keyword_match& m) {
        std::size_t i = slot_of(k);
        while (slots_[i].used && !(slots_[i].key == k)) i = (i + 1) & (slots_.size() - 1);
        if (!slots_[i].used) ++count_;
        slots_[i] = {k, m, true};
    }
    void grow() {
        std::vector<slot> old(slots_.size() * 2);
        old.swap(slots_);
        count_ = 0;
        for (const slot& s : old)
            if (s.used) insert(s.key, s.m);
    }

    std::vector<slot> slots_ = std::vector<slot>(256);
    std::size_t count_ = 0;
    std::unordered_map<std::string, keyword_match> long_;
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
            if (ctrlz_seen_ && !raw.empty()) control_z_report(ctrlz_pos_, ctrlz_line_);
            // Nearly every line is used as it stands; one with tabulators, control characters or
            // a comment is cleaned in a copy first.
            const unsigned flags = line_flags(raw);
            std::string_view line = raw.empty() ? std::string_view(" ") : raw;
            if (flags != 0) {
                const std::int32_t len = std::max<std::int32_t>(1, static_cast<std::int32_t>(raw.size()));
                clean.assign(raw);
                clean.resize(static_cast<std::size_t>(len), ' ');
                // Tabulators and other control characters become blanks.
                if (flags & has_tab)
                    for (char& c : clean)
                        if (c == tab) c = ' ';
                if (flags & has_control) {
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
                line = clean;
            }
            if (!prelim_) {
                echo_.mutable_chars().assign(vt::trim_right(line));
                vt_output::vt_to_out_1('t', 0, echo_);
            }
            std::int32_t newlen = static_cast<std::int32_t>(line.size());
            if (flags != 0 && clean.find('!') != std::string::npos) {
                vtisex(clean, newlen, errmes_);
                line = clean;
            }
            if (newlen == 0) continue;
            if (!prelim_ && newlen > vtcm::mwidok) line_too_long(line, newlen);
            const std::string_view text = line.substr(0, static_cast<std::size_t>(newlen));
            if (twn_ > 3 && verbal_) {
                verbal_line(text);
                continue;
            }
            scan_words(text);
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
    // The words of a line, each handed on in turn; the last one is kept for the end report.
    void scan_words(std::string_view text) {
        const char* const b = text.data();
        const std::size_t n = text.size();
        std::size_t i = 0, last_s = 0, last_e = 0;
        bool any = false;
        for (;;) {
            while (i < n && b[i] == ' ') ++i;
            if (i >= n) break;
            std::size_t e = i + 1;
            const char c = b[i];
            if (c == quote) {
                // Quoted words, and the report of an unmatched quote, as the general scan has them.
                bool found = false;
                std::int32_t ts = 0, te = 0;
                next_word(text, static_cast<std::int32_t>(i + 1), found, ts, te);
                if (!found) break;
                i = static_cast<std::size_t>(ts - 1);
                e = static_cast<std::size_t>(te);
            } else if (c != '=' && c != ';') {
                while (e < n && !ends_word[static_cast<unsigned char>(b[e])]) ++e;
            }
            handle_word(text.substr(i, e - i));
            last_s = i;
            last_e = e;
            any = true;
            i = e;
        }
        if (any) last_word_.assign(text.substr(last_s, last_e - last_s));
    }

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
        if (!keyword_cache_.find(word, m)) {
            m = find_keyword(word);
            if (!m.any) keyword_cache_.add(word, m);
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
        const auto size = static_cast<std::int32_t>(text.size());
        if (prelim_) {
            nextpos_ += size + (blank_before ? 1 : 0);
            return;
        }
        if (blank_before) {
            if (nextpos_ > vtcm::mmcmch) incpar(nextpos_, vtcm::mmcmch, "MMCMCH", errmes_);
            vtcm::cmch(nextpos_) = ' ';
            ++nextpos_;
        }
        const std::int32_t skip = nextpos_ - 1;
        if (skip + size > vtcm::mmcmch || skip + size > vtcm::cmch.size()) {
            // Reports the store that is too small.
            vtcsca(text, vtcm::mmcmch, "MMCMCH", vtcm::cmch, skip, errmes_);
        } else if (size > 0) {
            std::memcpy(vtcm::cmch.data() + skip, text.data(), text.size());
        }
        nextpos_ += size;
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

    void line_too_long(std::string_view line, std::int32_t newlen) {
        const std::string_view t = vt::trim_right(line.substr(0, static_cast<std::size_t>(newlen)));
        const std::string_view last = t.size() > 41 ? t.substr(t.size() - 41) : t;
        vt_output::vt_to_out_5('t', 0, "\\\\n %% This line of the Command file is too long.\\\\n  At most ",
                               m_str::str_from_int(vtcm::mwidok),
                               " characters are allowed in each line.\\\\n The line in question ends with \\\\n  '",
                               std::string(last), "'.");
        errmes_ = "E-Line too long";
        termination::error_stop("CMRDF", errmes_, termination::user_err_id);
    }

    std::vector<parsed_template> templates_;
    keyword_table keyword_cache_;
    str echo_;         // the echo of the line, its store kept from line to line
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
