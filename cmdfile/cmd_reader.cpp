// The command-file reader: lines, comments, words and statements matched against the
// templates, in a sizing pass that only counts and a storing pass that fills the store.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
#include "runtime/vt_output_lines.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "runtime/vtrcon.hpp"

namespace {

constexpr char ctrl_z = '\x1a';
constexpr char tab = '\t';
constexpr char quote = '"';

// ---- words packed for comparison ----
// A word of up to sixteen characters in lower case, packed into two machine words with zeros
// after its end, and the masks that keep its length of another packed text.
struct packed_word {
    std::uint64_t lo = 0, hi = 0;
    std::uint64_t mlo = 0, mhi = 0;
    std::uint32_t len = 0;
};

constexpr std::size_t packed_max = 16;

#if !defined(__SSE2__)
// Eight characters in lower case at once: 0x20 added to the bytes 'A' to 'Z'.
inline std::uint64_t lower8(std::uint64_t x) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    const std::uint64_t low7 = x & ~highs;
    const std::uint64_t from_a = low7 + (0x80 - 'A') * ones;
    const std::uint64_t past_z = low7 + (0x80 - 'Z' - 1) * ones;
    const std::uint64_t upper = from_a & ~past_z & ~x & highs;
    return x | (upper >> 2);
}
#endif

// The masks that keep the first n (0..16) characters of a packed text.
struct packed_masks {
    std::uint64_t lo = 0, hi = 0;
};

constexpr std::array<packed_masks, packed_max + 1> make_packed_masks() {
    std::array<packed_masks, packed_max + 1> m{};
    const auto low = [](std::size_t n) { return n >= 8 ? ~0ULL : (1ULL << (8 * n)) - 1; };
    for (std::size_t n = 0; n <= packed_max; ++n) m[n] = {low(n), n <= 8 ? 0 : low(n - 8)};
    return m;
}

constexpr std::array<packed_masks, packed_max + 1> packed_mask = make_packed_masks();

// The word at p, whose buffer has at least sixteen readable bytes from p on (len at most 16).
inline packed_word pack_loaded(const char* p, std::size_t len) {
    packed_word w;
    w.len = static_cast<std::uint32_t>(len);
    w.mlo = packed_mask[len].lo;
    w.mhi = packed_mask[len].hi;
#if defined(__SSE2__)
    // All sixteen in lower case at once: 0x20 added to the bytes 'A' to 'Z' (in signed
    // comparisons the bytes from 128 on are negative, below 'A').
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i upper =
        _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('A' - 1)), _mm_cmplt_epi8(x, _mm_set1_epi8('Z' + 1)));
    x = _mm_or_si128(x, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
    w.lo = static_cast<std::uint64_t>(_mm_cvtsi128_si64(x)) & w.mlo;
    w.hi = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(x, x))) & w.mhi;
#else
    std::memcpy(&w.lo, p, 8);
    std::memcpy(&w.hi, p + 8, 8);
    w.lo = lower8(w.lo) & w.mlo;
    w.hi = lower8(w.hi) & w.mhi;
#endif
    return w;
}

// Any word (its first sixteen characters packed).
inline packed_word pack_copy(std::string_view s) {
    char b[2 * packed_max] = {};
    if (!s.empty()) std::memcpy(b, s.data(), std::min(s.size(), packed_max));
    packed_word w = pack_loaded(b, std::min(s.size(), packed_max));
    w.len = static_cast<std::uint32_t>(s.size());
    return w;
}

// The slot of a packed word in an open-addressed table of 2^(64 - shift) slots that hold packed
// words (lo, hi, len; len 0 for an empty slot), or the empty slot where it would go.
template <typename Slot>
std::size_t slot_of(const std::vector<Slot>& slots, unsigned shift, const packed_word& w) {
    // One multiplication once the word is known: most words fit in lo.
    const std::uint64_t h = (w.lo ^ std::rotl(w.hi, 29) ^ w.len) * 0x9E3779B97F4A7C15ULL;
    for (std::size_t i = static_cast<std::size_t>(h >> shift);; i = (i + 1) & (slots.size() - 1)) {
        const Slot& s = slots[i];
        if (s.len == 0 || (s.lo == w.lo && s.hi == w.hi && s.len == w.len)) return i;
    }
}

// The size (a power of 2, at least 8) and shift of a table for n words.
inline std::size_t table_size(std::size_t n, unsigned& shift) {
    std::size_t size = 8;
    while (size < 2 * n) size *= 2;
    shift = 64 - static_cast<unsigned>(std::countr_zero(size));
    return size;
}

// ---- the templates, compiled ----
// A template word: fixed alternatives, "*" or "...".
struct alternative {
    std::string text;  // as the template has it: what is stored
    std::uint64_t lo = 0, hi = 0;  // its first sixteen characters packed in lower case
    std::array<char, packed_max> head{};  // its first sixteen characters, zeros after its end
};

// For a fixed template word, the alternative that each word of up to sixteen characters
// abbreviates: every leading part of each alternative, in lower case, with the alternative, or
// none when it begins more than one.
class alternative_index {
public:
    void build(const std::vector<alternative>& alts) {
        std::size_t count = 0;
        for (const alternative& a : alts) count += std::min(a.text.size(), packed_max);
        slots_.assign(table_size(count, shift_), slot{});
        for (const alternative& a : alts) {
            for (std::size_t len = 1; len <= std::min(a.text.size(), packed_max); ++len) {
                const packed_word p = pack_copy(std::string_view(a.text).substr(0, len));
                slot& s = slots_[slot_of(slots_, shift_, p)];
                if (s.len == 0)
                    s = {p.lo, p.hi, p.len, &a};
                else
                    s.alt = nullptr;
            }
        }
    }
    bool built() const { return !slots_.empty(); }
    // The alternative the word (of at most sixteen characters) abbreviates; nullptr for none or
    // more than one.
    const alternative* find(const packed_word& w) const { return slots_[slot_of(slots_, shift_, w)].alt; }

private:
    struct slot {
        std::uint64_t lo = 0, hi = 0;
        std::uint32_t len = 0;
        const alternative* alt = nullptr;
    };
    std::vector<slot> slots_;
    unsigned shift_ = 61;
};

struct template_word {
    enum kind_t : unsigned char { fixed, star, dots } kind = fixed;
    // A fixed word of one character that is not a letter ("=", ";"): only that character
    // abbreviates it. 0 for any other word.
    char single = 0;
    std::vector<alternative> alts;
    alternative_index index;  // built by the reader, once the templates lie where they stay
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
            alternative a;
            a.text = w.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from);
            const packed_word p = pack_copy(a.text);
            a.lo = p.lo;
            a.hi = p.hi;
            std::memcpy(a.head.data(), a.text.data(), std::min(a.text.size(), packed_max));
            t.alts.push_back(std::move(a));
            if (bar == std::string_view::npos) break;
            from = bar + 1;
        }
        if (t.alts.size() == 1 && t.alts[0].text.size() == 1) {
            const char c = t.alts[0].text[0];
            if (vt::to_lower_ascii(c) == c && vt::to_upper_ascii(c) == c) t.single = c;
        }
    }
    return t;
}

// Whether the word abbreviates the alternative: no longer than it, and its leading characters
// in either case.
inline bool abbreviates(const packed_word& w, std::string_view word, const alternative& a) {
    if (a.text.size() < w.len || (a.lo & w.mlo) != w.lo || (a.hi & w.mhi) != w.hi) return false;
    return w.len <= packed_max ||
           vt::equal_nocase(word.substr(packed_max), std::string_view(a.text).substr(packed_max, w.len - packed_max));
}

// The matching rule of cmmat on a fixed template word: the alternative abbreviated by the
// word, nullptr when none or more than one.
inline const alternative* match_fixed(const packed_word& w, std::string_view word, const template_word& t) {
    if (w.len <= packed_max && t.index.built()) return t.index.find(w);
    const alternative* hit = nullptr;
    for (const alternative& a : t.alts) {
        if (!abbreviates(w, word, a)) continue;
        if (hit != nullptr) return nullptr;  // ambiguous
        hit = &a;
    }
    return hit;
}

struct keyword_match {
    std::int32_t row = 0;  // template row; 0 none, -1 ambiguous
    const alternative* alt = nullptr;
    bool any = false;
};

// What a keyword of the index selects: all that the start of its statement needs, in one place.
struct keyword_answer {
    std::uint64_t lo = 0, hi = 0;  // the keyword, packed
    std::uint32_t len = 0;          // its length; 0 for an empty slot
    std::int32_t row = 0;           // the template selected; 0 none, -1 more than one
    const char* text = nullptr;     // what is stored for it (sixteen characters readable when no longer)
    std::uint32_t size = 0;
    bool verbal = false;
    const template_word* next = nullptr;  // the template's second word
    const template_word* end = nullptr;   // after its last word
};

// The answer for every keyword of up to sixteen characters, worked out from the templates'
// first words (which are all fixed): each of their leading parts, in lower case, with the
// template it selects (a template whose first word it abbreviates in exactly one way), none or
// more than one.
class keyword_index {
public:
    void build(const std::vector<parsed_template>& templates) {
        std::size_t count = 0;
        for (const parsed_template& t : templates)
            for (const alternative& a : t.words[0].alts) count += std::min(a.text.size(), packed_max);
        const std::size_t size = table_size(std::max<std::size_t>(count, 32), shift_);
        slots_.assign(size, slot{});
        std::vector<selection> sel(size);
        for (std::size_t r = 0; r < templates.size(); ++r) {
            const template_word& w0 = templates[r].words[0];
            for (const alternative& a : w0.alts) {
                for (std::size_t len = 1; len <= std::min(a.text.size(), packed_max); ++len) {
                    const packed_word p = pack_copy(std::string_view(a.text).substr(0, len));
                    const std::size_t i = slot_of(slots_, shift_, p);
                    if (slots_[i].len == 0) {
                        slots_[i].lo = p.lo;
                        slots_[i].hi = p.hi;
                        slots_[i].len = p.len;
                    }
                    sel[i].add(static_cast<std::int32_t>(r + 1), &a);
                }
            }
        }
        for (std::size_t i = 0; i < size; ++i) {
            if (slots_[i].len == 0) continue;
            selection& c = sel[i];
            c.close_row();
            slot& s = slots_[i];
            s.row = c.selected > 1 ? -1 : c.row;
            if (s.row <= 0) continue;
            const parsed_template& t = templates[static_cast<std::size_t>(s.row - 1)];
            s.size = static_cast<std::uint32_t>(c.alt->text.size());
            s.text = s.size <= packed_max ? c.alt->head.data() : c.alt->text.data();
            s.verbal = t.verbal;
            s.next = t.words.data() + 1;
            s.end = t.words.data() + t.words.size();
        }
    }

    // The answer for the word; nullptr when no template begins with it.
    const keyword_answer* find(const packed_word& w) const {
        const slot& s = slots_[slot_of(slots_, shift_, w)];
        return s.len == 0 ? nullptr : &s;
    }

private:
    // One cache line each.
    struct alignas(64) slot : keyword_answer {};

    // Which templates a keyword selects: templates are added in list order, each with all its
    // alternatives that the keyword abbreviates.
    struct selection {
        std::int32_t row = 0;  // the template selected (when selected is 1) and its alternative
        const alternative* alt = nullptr;
        std::int32_t open_row = 0;  // the template being added, its alternative and their number
        const alternative* open_alt = nullptr;
        std::int32_t open_count = 0;
        std::int32_t selected = 0;

        void add(std::int32_t r, const alternative* a) {
            if (open_row != r) {
                close_row();
                open_row = r;
                open_count = 0;
                open_alt = a;
            }
            ++open_count;
        }
        void close_row() {
            if (open_count == 1) {
                if (++selected == 1) {
                    row = open_row;
                    alt = open_alt;
                }
            }
            open_count = 0;
        }
    };

    std::vector<slot> slots_;
    unsigned shift_ = 58;
};

// ---- lines and words ----
// Where the lines come from: the raw lines of the store, or a text file on a unit.
class line_source {
public:
    explicit line_source(std::int32_t unit) : unit_(unit) {}
    // The next line, at most 512 characters; false at the end of the input. The view lasts
    // until the next call.
    bool next(std::string_view& line) {
        if (unit_ == 0) {
            if (next_ > vtcm::numcmflines) return false;
            const std::string_view raw = vtcm::cmflines.line(next_++);
            in_place_ = raw.size() <= static_cast<std::size_t>(vtcm::rdwid);
            line = raw.substr(0, std::min<std::size_t>(raw.size(), vtcm::rdwid));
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

    // Whether the last line is whole in the raw lines of the store, where a NUL character and
    // the store's padding follow it.
    bool in_place() const { return in_place_; }

private:
    std::int32_t unit_;
    std::int32_t next_ = 1;
    bool in_place_ = false;
    std::string buffer_;
};

// What a character is to the word scan. A line as read may hold characters that need cleaning
// first (tabulators, other control characters, comment marks): the scan of such a line stops at
// the first one. A cleaned line holds none but may keep a "!" of a doubled mark.
enum char_kind : unsigned char {
    k_word,     // begins a word and goes on in it
    k_blank,    // between words
    k_mark,     // "=" or ";": a word of its own
    k_quote,    // begins a quoted word; inside a word it is an ordinary character
    k_stop,     // the end of the line (the NUL after it), or a character that needs cleaning
};

struct char_table {
    std::array<char_kind, 256> kind{};
    std::array<bool, 256> in_word{};  // goes on in an unquoted word
};

constexpr char_table make_table(bool cleaned) {
    char_table t{};
    for (int c = 0; c < 256; ++c) {
        t.kind[static_cast<std::size_t>(c)] = k_word;
        t.in_word[static_cast<std::size_t>(c)] = true;
    }
    auto set = [&t](int c, char_kind k) {
        t.kind[static_cast<std::size_t>(c)] = k;
        t.in_word[static_cast<std::size_t>(c)] = k == k_word || k == k_quote;
    };
    if (!cleaned) {
        for (int c = 1; c < 32; ++c) set(c, k_stop);
        set(127, k_stop);
        set('!', k_stop);
    }
    set(0, k_stop);
    set(' ', k_blank);
    set('=', k_mark);
    set(';', k_mark);
    set('"', k_quote);
    return t;
}

constexpr char_table raw_chars = make_table(false);
constexpr char_table cleaned_chars = make_table(true);

// Room for the widest line, the NUL after it and the loads of eight and sixteen characters at
// a time that begin in it. The raw lines of the store have as much after each line.
constexpr std::size_t line_room = vtcm::rdwid + 1 + 2 * packed_max;
static_assert(vtcm::raw_lines::padding >= 2 * packed_max);

// The line into buf followed by a NUL, eight characters at a time.
inline void copy_line(char* buf, std::string_view line) {
    const std::size_t n = line.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) std::memcpy(buf + i, line.data() + i, 8);
    for (; i < n; ++i) buf[i] = line[i];
    buf[n] = '\0';
}

// The position of the lowest or the highest bit set in x, which is not 0: the processor's count
// alone (std::countr_zero and std::countl_zero test for 0 first where the build may not assume the
// counting instructions that give 64 for it).
inline unsigned lowest_bit(std::uint64_t x) { return static_cast<unsigned>(__builtin_ctzll(x)); }
inline unsigned highest_bit(std::uint64_t x) { return 63U - static_cast<unsigned>(__builtin_clzll(x)); }

// The words of one line: positions in the line buffer.
struct word_pos {
    std::uint16_t start, len;
};

// The positions 0..to of a line of at most 64 characters.
inline std::uint64_t up_to(unsigned to) { return (2ULL << to) - 1; }

// The words of a line of at most 64 characters: the k-th word begins at the k-th bit of starts
// and ends at the k-th bit of ends; blanks and marks ("=" and ";") where the line has them.
struct word_bits {
    static constexpr bool runs = true;
    std::uint64_t starts = 0, ends = 0;
    std::uint64_t blanks = 0, marks = 0;

    bool more() const { return starts != 0; }
    word_pos take() {
        const unsigned from = lowest_bit(starts), to = lowest_bit(ends);
        starts &= starts - 1;
        ends &= ends - 1;
        return {static_cast<std::uint16_t>(from), static_cast<std::uint16_t>(to - from + 1)};
    }
    word_pos last() const {
        const unsigned from = highest_bit(starts), to = highest_bit(ends);
        return {static_cast<std::uint16_t>(from), static_cast<std::uint16_t>(to - from + 1)};
    }
    // The words from `first` (just taken) on, up to the first ";" among them or else the line's
    // last word, when one blank and no more follows each but the last: then they read in the
    // line as they are to be stored, and are taken. `to` is the run's last position, and
    // `semicolon` whether it ends with ";". Otherwise nothing is taken.
    bool take_run(const char* b, word_pos first, unsigned& to, bool& semicolon) {
        const unsigned first_end = first.start + first.len - 1U;
        to = first_end;
        semicolon = false;
        if (starts != 0) {
            to = highest_bit(ends);
            for (std::uint64_t m = marks & starts; m != 0; m &= m - 1)
                if (b[lowest_bit(m)] == ';') {
                    to = lowest_bit(m);
                    semicolon = true;
                    break;
                }
        }
        const std::uint64_t span = up_to(to) & ~((1ULL << first.start) - 1);
        const std::uint64_t gaps = ((1ULL << first_end) | (ends & up_to(to))) & ~(1ULL << to);
        if ((blanks & span) != gaps << 1) return false;
        starts &= ~up_to(to);
        ends &= ~up_to(to);
        return true;
    }
};

// The words of any line, in a list.
struct word_list {
    static constexpr bool runs = false;
    const word_pos* at;
    const word_pos* end;

    bool more() const { return at != end; }
    word_pos take() { return *at++; }
};

// Where the reading is: the next free position of the store (the sizing pass only counts it),
// and the template word that the next word of the statement is matched with.
struct cursor {
    std::int32_t next = 1;
    std::int32_t twn = 0;  // the template word's number
    const template_word* word = nullptr;
    const template_word* end = nullptr;  // after the template's last word
    bool start = true;   // the next word begins a statement
    bool resync = false;  // after an error: words are passed over up to the next ";"
};

class reader {
public:
    reader(std::int32_t nscmd, const vt::array1<std::string>& scmd, bool prelim, std::string& errmes)
        : prelim_(prelim), errmes_(errmes) {
        templates_.resize(static_cast<std::size_t>(nscmd));
        bool fixed_keywords = true;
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
            const template_word& w0 = t.words[0];
            t.verbal = w0.kind == template_word::fixed && w0.alts.size() == 1 && w0.alts[0].text == "verbal";
            // Keyword candidates by the first letter of each first-word alternative, in list order.
            if (w0.kind != template_word::fixed) {
                fixed_keywords = false;
                for (auto& b : by_letter_) b.push_back(i - 1);
            } else {
                for (const alternative& alt : w0.alts) {
                    if (alt.text.empty()) continue;
                    auto& b = by_letter_[static_cast<unsigned char>(vt::to_lower_ascii(alt.text[0]))];
                    if (b.empty() || b.back() != i - 1) b.push_back(i - 1);
                }
            }
        }
        for (parsed_template& t : templates_)
            for (template_word& w : t.words)
                if (w.kind == template_word::fixed && w.single == 0) w.index.build(w.alts);
        // A template beginning with "*" or "..." takes any keyword: then every keyword is matched
        // against every template.
        if (fixed_keywords) keywords_.build(templates_);
        use_index_ = fixed_keywords;
    }

    bool run(std::int32_t unit) { return prelim_ ? run_pass<false>(unit) : run_pass<true>(unit); }

private:
    // One pass over the lines; each pass is compiled on its own.
    template <bool storing>
    bool run_pass(std::int32_t unit) {
        if (storing)
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                   str("\\\\n --> Reading the Command file.\\\\n"));
        if (unit != 0) vtrew(unit, errmes_);
        vtcm::ncm = 0;
        line_source src(unit);
        // The reading position, in registers across the lines: at_ holds it around whatever is
        // not inlined.
        cursor c = at_;
        std::string_view raw;
        while (src.next(raw)) {
            ++line_number_;
            // A line of the store is scanned where it lies, up to the NUL after it. Any other
            // goes into the buffer that does not hold the last word so far, followed by a NUL;
            // so does a line being cleaned.
            const int in = last_in_ == 0 ? 1 : 0;
            const char* b = raw.data();
            if (!src.in_place()) {
                copy_line(lines_[in].data(), raw);
                b = lines_[in].data();
            }
            // Nearly every line is used as it stands; one with tabulators, control characters or
            // doubled comment marks is cleaned first. n: the line up to its last non-blank.
            std::size_t n = 0;
            word_bits line_words;
            const bool as_it_stands = split_raw<storing>(b, raw.size(), n, line_words);
            if (ctrlz_seen_ && n > 0) control_z_report(ctrlz_pos_, ctrlz_line_);
            std::string_view text;
            if (as_it_stands) {
                if constexpr (storing) {
                    if (plain_)
                        echo_.add_plain(std::string_view(b, n));
                    else
                        echo_.add(std::string_view(b, n));
                }
                if (comment_at_ == 0) continue;
                text = comment_at_ > 0 ? std::string_view(b, static_cast<std::size_t>(comment_at_))
                       : n > 0         ? std::string_view(b, n)
                                       : std::string_view(" ");
            } else {
                char* const cleaned = lines_[in].data();
                const std::size_t len = clean_line(raw.substr(0, n), cleaned);
                if (len == 0) continue;
                split_words(cleaned, len, cleaned_chars);
                text = std::string_view(cleaned, len);
            }
            if (storing && text.size() > static_cast<std::size_t>(vtcm::mwidok)) line_too_long(text);
            if (c.twn > 3 && verbal_) {
                at_ = c;
                verbal_line(text);
                c = at_;
                continue;
            }
            // The last word so far is shown only by the storing pass.
            if (by_bits_) {
                if (line_words.more()) {
                    take_words<storing>(text.data(), line_words, c);
                    if constexpr (storing) {
                        last_in_ = in;
                        const word_pos w = line_words.last();
                        last_word_ = text.substr(w.start, w.len);
                    }
                }
            } else if (nwords_ > 0) {
                take_words<storing>(text.data(), word_list{words_.data(), words_.data() + nwords_}, c);
                if constexpr (storing) {
                    last_in_ = in;
                    const word_pos& w = words_[nwords_ - 1];
                    last_word_ = text.substr(w.start, w.len);
                }
            }
            if (quote_at_ != 0) {
                // Reports the quote without its match; the rest of the line is left.
                bool found = false;
                std::int32_t ts = 0, te = 0;
                vtgnw3(text, quote_at_, true, "=;", true, found, ts, te, errmes_);
            }
        }
        at_ = c;
        if (!at_.start) word_error(at_, "Last command not complete", last_word_, false);
        if constexpr (storing) {
            echo_.flush();
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                   str("\\\\n (Finished reading the command file.)"));
            if (unit != 0) clseq(unit, "keep", errmes_);
        } else if (vtcm::cmst.size() >= 1) {
            vtcm::cmst(1) = at_.next - 1;
        }
#if defined(VT_BOUNDS_CHECK)
        // The store is allocated unset: every position a reader can reach must have been written.
        if (storing) {
            if (const std::int64_t p = vtcm::first_unset_position(); p != 0) {
                std::fprintf(stderr, "cmrdf: store position %lld left unwritten\n", static_cast<long long>(p));
                std::abort();
            }
        }
#endif
        return doneok_;
    }

    // The line b[0..size) up to its last non-blank (n), and split_words(b, n, raw_chars); for a
    // line of at most 64 characters sixteen characters at a time: each class of character
    // becomes one bit for each position, and the words are read off where the runs of word
    // characters begin and end. A longer line takes the scan of one character at a time. The
    // storing pass also learns whether the line holds no control character and no backslash
    // (plain_): its echo needs no checks. The words of a short line go to `words` (by_bits_),
    // of any other to words_.
    template <bool storing>
    bool split_raw(const char* b, std::size_t size, std::size_t& n, word_bits& words) {
        plain_ = false;
#if defined(__SSE2__)
        if (size > line_bits_max) {
            n = vt::len_trim(std::string_view(b, size));
            return split_words(b, n, raw_chars);
        }
        const line_bits c = classify<storing>(b, size);
        if constexpr (storing) plain_ = (c.control | c.backslash) == 0;
        const std::uint64_t shown = c.in & ~c.blank;
        n = shown == 0 ? 0 : highest_bit(shown) + 1;
        // Past n there are only blanks.
        comment_at_ = -1;
        quote_at_ = 0;
        if (c.control != 0) {
            // Cleaned first, unless a quote comes before the first character that the scan
            // stops at (a comment mark or a control character).
            const std::uint64_t before = (1ULL << lowest_bit(c.control | c.bang)) - 1;
            if ((c.quote & before) != 0) return split_words(b, n, raw_chars);
            return false;
        }
        // "=" and ";" are words of their own; a run of other characters that are not blanks is a
        // word, and so is a quote that begins a word up to the next quote. Taken in turn from
        // the positions not yet passed (rest): the words before the first comment mark or the
        // first quoted word.
        std::uint64_t rest = c.in;
        for (;;) {
            const std::uint64_t chars = rest & ~c.blank & ~c.mark;
            const std::uint64_t quoted = (chars & ~(chars << 1)) & c.quote;
            const std::uint64_t bangs = c.bang & rest;
            const std::uint64_t first_quoted = quoted & -quoted;
            if (bangs != 0 && (first_quoted == 0 || (bangs & (first_quoted - 1)) != 0)) {
                // A comment mark; a doubled one needs cleaning.
                const std::size_t at = lowest_bit(bangs);
                if (((c.bang >> at) & 3) == 3) return false;
                comment_at_ = static_cast<std::int32_t>(at);
                bit_words(rest & ((1ULL << at) - 1), c, words);
                break;
            }
            if (first_quoted == 0) {
                bit_words(rest, c, words);
                break;
            }
            const unsigned from = lowest_bit(first_quoted);
            bit_words(rest & (first_quoted - 1), c, words);
            const std::uint64_t after = ~((2ULL << from) - 1);
            const std::uint64_t closing = c.quote & after;
            if (closing == 0) {
                // A quote without its match ends the words, unless a comment mark follows it
                // (cleaned first).
                if ((c.bang & after) != 0) return false;
                quote_at_ = static_cast<std::int32_t>(from + 1);
                break;
            }
            const unsigned to = lowest_bit(closing);
            // A comment mark inside the quotes needs cleaning.
            if ((c.bang & after & ((1ULL << to) - 1)) != 0) return false;
            words.starts |= first_quoted;
            words.ends |= 1ULL << to;
            rest &= ~((2ULL << to) - 1);
        }
        words.blanks = c.blank;
        words.marks = c.mark;
        by_bits_ = true;
        return true;
#else
        (void)words;
        n = vt::len_trim(std::string_view(b, size));
        return split_words(b, n, raw_chars);
#endif
    }

#if defined(__SSE2__)
    static constexpr std::size_t line_bits_max = 64;
    struct line_bits;
    // The words of the positions in `take` (no word among them begins with a quote) added to
    // `words`: "=" and ";" alone, runs of other characters that are not blanks. They lie after
    // the words there already.
    static void bit_words(std::uint64_t take, const line_bits& c, word_bits& words) {
        const std::uint64_t marks = c.mark & take;
        const std::uint64_t chars = take & ~c.blank & ~c.mark;
        words.starts |= (chars & ~(chars << 1)) | marks;
        words.ends |= (chars & ~(chars >> 1)) | marks;
    }

    // For positions 0..size-1 of a line (size at most 64; the line's buffer readable fifteen
    // characters past it): blanks, "=" and ";", quotes, control characters and DEL, and "!";
    // backslashes when asked for.
    struct line_bits {
        std::uint64_t in = 0;  // the positions of the line
        std::uint64_t blank = 0, mark = 0, quote = 0, control = 0, bang = 0, backslash = 0;
    };
    template <bool with_backslash>
    static line_bits classify(const char* b, std::size_t size) {
        const __m128i blank = _mm_set1_epi8(' '), equals = _mm_set1_epi8('='), semi = _mm_set1_epi8(';');
        const __m128i quotes = _mm_set1_epi8(quote), bang = _mm_set1_epi8('!'), del = _mm_set1_epi8(127);
        const __m128i last_control = _mm_set1_epi8(31);
        line_bits r;
        for (std::size_t i = 0; i < size; i += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            const auto bits = [i](__m128i m) {
                return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(m))) << i;
            };
            r.blank |= bits(_mm_cmpeq_epi8(x, blank));
            r.mark |= bits(_mm_or_si128(_mm_cmpeq_epi8(x, equals), _mm_cmpeq_epi8(x, semi)));
            r.quote |= bits(_mm_cmpeq_epi8(x, quotes));
            r.control |= bits(_mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(x, last_control), x), _mm_cmpeq_epi8(x, del)));
            r.bang |= bits(_mm_cmpeq_epi8(x, bang));
            if constexpr (with_backslash) r.backslash |= bits(_mm_cmpeq_epi8(x, _mm_set1_epi8('\\')));
        }
        r.in = size == line_bits_max ? ~0ULL : (1ULL << size) - 1;
        r.blank &= r.in;
        r.mark &= r.in;
        r.quote &= r.in;
        r.control &= r.in;
        r.bang &= r.in;
        r.backslash &= r.in;
        return r;
    }
#endif

    // The words of the line b[0..n), which blanks and a NUL follow, into words_ in one pass over
    // its characters: runs of word characters, "=" and ";" on their own, and quoted words. A
    // quote without its match ends the words (quote_at_ its position). A comment mark that is not
    // doubled ends them too (comment_at_ its position from 0) when no control character follows.
    // False when the line holds another character that the table stops at: it needs cleaning
    // first.
    bool split_words(const char* b, std::size_t n, const char_table& t) {
        by_bits_ = false;
        nwords_ = 0;
        quote_at_ = 0;
        comment_at_ = -1;
        std::size_t i = 0;
        for (;;) {
            const unsigned char c = static_cast<unsigned char>(b[i]);
            std::size_t e = i + 1;
            switch (t.kind[c]) {
                case k_blank: ++i; continue;
                case k_mark: break;
                case k_word:
                    while (t.in_word[static_cast<unsigned char>(b[e])]) ++e;
                    words_[nwords_++] = {static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(e - i)};
                    // Nearly every word is followed by one blank: passed over at once.
                    i = e + (b[e] == ' ' ? 1 : 0);
                    continue;
                case k_quote:
                    for (;; ++e) {
                        const unsigned char q = static_cast<unsigned char>(b[e]);
                        if (q == quote) break;
                        if (t.kind[q] == k_stop) {
                            if (e < n) return false;
                            quote_at_ = static_cast<std::int32_t>(i + 1);
                            return true;
                        }
                    }
                    ++e;
                    break;
                case k_stop:
                    if (i >= n) return true;
                    if (b[i] != '!' || b[i + 1] == '!' || !without_controls(b + i + 1, n - i - 1)) return false;
                    comment_at_ = static_cast<std::int32_t>(i);
                    return true;
            }
            words_[nwords_++] = {static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(e - i)};
            i = e;
        }
    }

    // Whether s[0..n) holds no control character (below 32, or 127): eight characters at a time.
    static bool without_controls(const char* s, std::size_t n) {
        constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t x;
            std::memcpy(&x, s + i, 8);
            // A byte below 32 (high bit clear) or equal to 127 sets its high bit.
            const std::uint64_t below = (x - 32 * ones) & ~x;
            const std::uint64_t del = x ^ (127 * ones);
            if (((below | ((del - ones) & ~del)) & highs) != 0) return false;
        }
        for (; i < n; ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c < 32 || c == 127) return false;
        }
        return true;
    }

    // A line that holds tabulators, control characters or comment marks: the control
    // characters reported, the line echoed, the comment taken off. The cleaned text goes to b;
    // its length (before any comment), 0 when nothing is left.
    std::size_t clean_line(std::string_view raw, char* b) {
        unsigned has = 0;  // 1 tabulator, 2 other control character
        for (const char ch : raw) {
            const auto c = static_cast<unsigned char>(ch);
            if (c == static_cast<unsigned char>(tab)) has |= 1;
            else if (c < 32 || c == 127) has |= 2;
        }
        const std::int32_t len = std::max<std::int32_t>(1, static_cast<std::int32_t>(raw.size()));
        clean_.assign(raw);
        clean_.resize(static_cast<std::size_t>(len), ' ');
        // Tabulators and other control characters become blanks.
        if (has & 1)
            for (char& c : clean_)
                if (c == tab) c = ' ';
        if (has & 2) {
            bool anycc = false;
            std::int32_t fstpos = 0;
            vtrmcc(raw, "\t", "", clean_, anycc, fstpos, errmes_);
            const char c = raw[static_cast<std::size_t>(fstpos - 1)];
            if (c != ctrl_z) control_character_report(fstpos, line_number_, c);
            if (fstpos != len) control_z_report(fstpos, line_number_);
            ctrlz_seen_ = true;
            ctrlz_pos_ = fstpos;
            ctrlz_line_ = line_number_;
        }
        if (!prelim_) {
            echo_.add(clean_);
        }
        std::int32_t newlen = static_cast<std::int32_t>(clean_.size());
        if (clean_.find('!') != std::string::npos) vtisex(clean_, newlen, errmes_);
        const auto n = static_cast<std::size_t>(newlen);
        std::memcpy(b, clean_.data(), n);
        b[n] = '\0';
        return n;
    }

    // A word of the line, packed.
    static packed_word pack_at(const char* w, std::size_t len) {
        packed_word pw = pack_loaded(w, std::min(len, packed_max));
        pw.len = static_cast<std::uint32_t>(len);
        return pw;
    }

    // The words of the line in turn, against the statement's template, from the reading position
    // c (the pass's local: what goes into the store cannot change it). It is put into at_ around
    // whatever is not inlined (reports, the rare ways of storing, a keyword that the index does
    // not answer).
    template <bool storing, typename Words>
    void take_words(const char* b, Words words, cursor& c) {
        char* const store_chars = storing ? vtcm::cmch.data() : nullptr;
        // Words and alternatives of up to sixteen characters are copied sixteen at a time up to
        // this position (from 1) of their blank; longer words as typed (and runs of them) too, to
        // end by it (the line has sixteen readable characters after any of its words).
        const std::int64_t copy_to =
            storing ? std::min<std::int64_t>(vtcm::mmcmch, vtcm::cmch.size()) - static_cast<std::int64_t>(packed_max)
                    : 0;
        // A word (or the alternative it stands for) into the store after a blank.
        const auto put = [&](const char* text, std::size_t size, bool typed) {
            if constexpr (storing) {
                if (c.next <= copy_to && size <= packed_max) {
                    store_chars[c.next - 1] = ' ';
                    std::memcpy(store_chars + c.next, text, packed_max);
                    c.next += static_cast<std::int32_t>(size) + 1;
                } else if (typed && c.next + static_cast<std::int64_t>(size) <= copy_to) {
                    store_chars[c.next - 1] = ' ';
                    for (std::size_t i = 0; i < size; i += packed_max)
                        std::memcpy(store_chars + c.next + i, text + i, packed_max);
                    c.next += static_cast<std::int32_t>(size) + 1;
                } else {
                    at_ = c;
                    store(at_, std::string_view(text, size), true);
                    c = at_;
                }
            } else {
                (void)typed;
                c.next += static_cast<std::int32_t>(size) + 1;
            }
        };
        const auto complete_here = [&] {
            if (storing) vtcm::cmen(vtcm::ncm) = c.next - 1;
            c.start = true;
            verbal_ = false;
        };
        while (words.more()) {
            word_pos p = words.take();
            const char* w = b + p.start;
            bool semicolon = p.len == 1 && w[0] == ';';
            if (c.resync) {
                if (semicolon) {
                    c.resync = false;
                    c.start = true;
                }
                continue;
            }
            const std::string_view word(w, p.len);
            if (c.start) {
                start_statement<storing>(c, word, pack_at(w, p.len));
                continue;
            }
            if (c.word == c.end) {
                errmes_ = "E-Word not found in prototype command";
                termination::error_stop("CMRDF", errmes_, termination::prog_err_id);
                continue;
            }
            const template_word& tw = *c.word;
            if (tw.kind == template_word::dots) {
                // The words of the line up to the ";" that ends the statement, as typed: at once
                // when they stand one blank apart.
                if constexpr (Words::runs) {
                    unsigned to = 0;
                    bool ends_statement = false;
                    if (!semicolon && words.take_run(b, p, to, ends_statement)) {
                        put(w, to - p.start + 1U, true);
                        if (ends_statement) complete_here();
                        continue;
                    }
                }
                for (;;) {
                    put(w, p.len, true);
                    if (semicolon) {
                        complete_here();
                        break;
                    }
                    if (!words.more()) break;
                    p = words.take();
                    w = b + p.start;
                    semicolon = p.len == 1 && w[0] == ';';
                }
                continue;
            }
            const char* text = w;
            std::size_t size = p.len;
            if (tw.kind == template_word::fixed) {
                const alternative* alt = tw.single != 0 ? (p.len == 1 && w[0] == tw.single ? tw.alts.data() : nullptr)
                                                        : match_fixed(pack_at(w, p.len), word, tw);
                if (alt == nullptr) {
                    at_ = c;
                    word_error(at_, "Unexpected input", word, true);
                    at_.start = false;
                    c = at_;
                    continue;
                }
                size = alt->text.size();
                text = size <= packed_max ? alt->head.data() : alt->text.data();
            }
            put(text, size, tw.kind != template_word::fixed);
            if (semicolon) {
                complete_here();
            } else {
                ++c.twn;
                ++c.word;
            }
        }
    }

    // The template whose first word the word matches, for a keyword the index does not answer:
    // its row, 0 for none, -1 when two match.
    keyword_match find_keyword(std::string_view word, const packed_word& packed) {
        const auto& cands = by_letter_[static_cast<unsigned char>(vt::to_lower_ascii(word[0]))];
        keyword_match m;
        for (std::int32_t c : cands) {
            const template_word& w0 = templates_[static_cast<std::size_t>(c)].words[0];
            const bool any = w0.kind != template_word::fixed;
            const alternative* alt = any ? nullptr : match_fixed(packed, word, w0);
            if (!any && alt == nullptr) continue;
            if (m.row != 0) return {-1, nullptr, false};
            m = {c + 1, alt, any};
        }
        return m;
    }

    // The first word of a statement: its template found, the statement opened and the word
    // stored. A keyword of the index is answered here; any other goes through the templates.
    template <bool storing>
    [[gnu::always_inline]] void start_statement(cursor& c, std::string_view word, const packed_word& packed) {
        if (use_index_ && word.size() <= packed_max) {
            const keyword_answer* a = keywords_.find(packed);
            const std::int32_t row = a == nullptr ? 0 : a->row;
            if (row <= 0) [[unlikely]] {
                at_ = c;
                word_error(at_, row < 0 ? "Ambiguous keyword" : "Unknown keyword", word, true);
                c = at_;
                return;
            }
            open_statement<storing>(c, a->verbal, a->next, a->end, 2);
            store_first<storing>(c, a->text, a->size);
            return;
        }
        at_ = c;
        start_by_templates<storing>(at_, word, packed);
        c = at_;
    }

    template <bool storing>
    [[gnu::noinline]] void start_by_templates(cursor& c, std::string_view word, const packed_word& packed) {
        const keyword_match m = find_keyword(word, packed);
        if (m.row < 0) {
            word_error(c, "Ambiguous keyword", word, true);
            return;
        }
        if (m.row == 0) {
            word_error(c, "Unknown keyword", word, true);
            return;
        }
        const parsed_template& t = templates_[static_cast<std::size_t>(m.row - 1)];
        // A first word "..." takes the words after it too.
        const bool dots = t.words[0].kind == template_word::dots;
        open_statement<storing>(c, t.verbal, t.words.data() + (dots ? 0 : 1), t.words.data() + t.words.size(),
                                dots ? 1 : 2);
        // Words that accept any input keep the word as typed (in the line buffer, with sixteen
        // characters readable from it).
        if (m.any)
            store_first<storing>(c, word.data(), word.size());
        else
            store_first<storing>(c,
                                 m.alt->text.size() <= packed_max ? m.alt->head.data() : m.alt->text.data(),
                                 m.alt->text.size());
    }

    // A new statement, whose next word is matched with template word `word` (number twn).
    template <bool storing>
    [[gnu::always_inline]] void open_statement(cursor& c, bool verbal, const template_word* word,
                                               const template_word* end, std::int32_t twn) {
        verbal_ = verbal;
        ++vtcm::ncm;
        if constexpr (storing) {
            if (vtcm::ncm > vtcm::mmcm) [[unlikely]] incpar(vtcm::ncm, vtcm::mmcm, "MMCM", errmes_);
            vtcm::cmst(vtcm::ncm) = c.next;
        }
        c.start = false;
        c.twn = twn;
        c.word = word;
        c.end = end;
    }

    void complete(cursor& c) {
        if (!prelim_) vtcm::cmen(vtcm::ncm) = c.next - 1;
        c.start = true;
        verbal_ = false;
    }

    // The first word of a statement, from text with sixteen characters readable from it when it
    // is no longer: copied sixteen at a time while the store has room for that.
    template <bool storing>
    [[gnu::always_inline]] void store_first(cursor& c, const char* text, std::size_t size) {
        if constexpr (!storing) {
            c.next += static_cast<std::int32_t>(size);
            return;
        }
        if (size <= packed_max &&
            c.next - 1 + static_cast<std::int64_t>(packed_max) <=
                std::min<std::int64_t>(vtcm::mmcmch, vtcm::cmch.size())) {
            std::memcpy(vtcm::cmch.data() + (c.next - 1), text, packed_max);
            c.next += static_cast<std::int32_t>(size);
            return;
        }
        at_ = c;
        store(at_, std::string_view(text, size), false);
        c = at_;
    }

    [[gnu::noinline]] void store(cursor& c, std::string_view text, bool blank_before) {
        const auto size = static_cast<std::int32_t>(text.size());
        if (prelim_) {
            c.next += size + (blank_before ? 1 : 0);
            return;
        }
        if (blank_before) {
            if (c.next > vtcm::mmcmch) incpar(c.next, vtcm::mmcmch, "MMCMCH", errmes_);
            vtcm::cmch(c.next) = ' ';
            ++c.next;
        }
        const std::int32_t skip = c.next - 1;
        if (skip + size > vtcm::mmcmch || skip + size > vtcm::cmch.size()) {
            // Reports the store that is too small.
            vtcsca(text, vtcm::mmcmch, "MMCMCH", vtcm::cmch, skip, errmes_);
        } else if (size > 0) {
            std::memcpy(vtcm::cmch.data() + skip, text.data(), text.size());
        }
        c.next += size;
    }

    // A whole line of the verbal description, broken into pieces of at most 79 characters.
    void verbal_line(std::string_view text) {
        verbal_last_.assign(vt::trim_right(text));
        if (verbal_last_.empty()) verbal_last_ = " ";
        last_word_ = verbal_last_;
        std::string& v = verbal_text_;
        v = verbal_last_;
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
        store(at_, v, false);
        if (v.back() == ';') {
            complete(at_);
        } else {
            const char brk[1] = {npch};
            store(at_, std::string_view(brk, 1), false);
        }
    }

    [[gnu::noinline]] void word_error(cursor& c, std::string_view what, std::string_view word, bool resync) {
        doneok_ = false;
        if (!prelim_)
            vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, " %% ", std::string(what), " '",
                                   std::string(word), "'");
        if (resync) c.resync = true;
    }

    void control_character_report(std::int32_t pos, std::int32_t line, char c) {
        vt_output::vt_to_out_5(
            vt_output::out_mode::terminal, 0,
            "\\\\n %% Found a Control Character in the Command file\\\\n   at character position ",
            m_str::str_from_int(pos), " of line number ", m_str::str_from_int(line),
            ".\\\\n   Please remove this character and try again.\\\\n");
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                               "   [The offending character has ICHAR value ",
                               m_str::str_from_int(static_cast<unsigned char>(c)), ".]\\\\n");
        errmes_ = "E-Control character in Command file";
        termination::error_stop("CMRDF", errmes_, termination::user_err_id);
    }

    void control_z_report(std::int32_t pos, std::int32_t line) {
        vt_output::vt_to_out_5(
            vt_output::out_mode::terminal, 0,
            "\\\\n %% Found a Control-Z character in the Command file\\\\n   at character position ",
            m_str::str_from_int(pos), " of line number ", m_str::str_from_int(line),
            ".\\\\n   Please remove this character and try again.\\\\n");
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               str("[Having such a character before the end of the file will  confuse some compilers "
                                   "and editors.]\\\\n"));
        errmes_ = "E-Control character in Command file";
        termination::error_stop("CMRDF", errmes_, termination::user_err_id);
    }

    void line_too_long(std::string_view text) {
        const std::string_view t = vt::trim_right(text);
        const std::string_view last = t.size() > 41 ? t.substr(t.size() - 41) : t;
        vt_output::vt_to_out_5(
            vt_output::out_mode::terminal, 0,
            "\\\\n %% This line of the Command file is too long.\\\\n  At most ",
            m_str::str_from_int(vtcm::mwidok),
            " characters are allowed in each line.\\\\n The line in question ends with \\\\n  '",
            std::string(last), "'.");
        errmes_ = "E-Line too long";
        termination::error_stop("CMRDF", errmes_, termination::user_err_id);
    }

    std::vector<parsed_template> templates_;
    std::array<std::vector<std::int32_t>, 256> by_letter_;
    keyword_index keywords_;
    bool use_index_ = false;
    bool prelim_;
    std::string& errmes_;
    // The echo of the lines (storing pass); any other message writes it first.
    vt_output::terminal_lines echo_;
    // The line being read, in one of two buffers: the other keeps the last word so far.
    std::array<std::array<char, line_room>, 2> lines_{};
    int last_in_ = 0;
    std::array<word_pos, vtcm::rdwid + 1> words_{};
    std::size_t nwords_ = 0;
    bool by_bits_ = false;       // the line's words were split by its bits, not into words_
    std::int32_t quote_at_ = 0;  // a quote without its match (from 1), 0 none
    std::int32_t comment_at_ = -1;  // where a comment begins (from 0), -1 none
    std::string clean_;          // a line being cleaned
    std::string_view last_word_;  // for the report of an incomplete last statement
    std::string verbal_last_;
    std::string verbal_text_;
    std::int32_t line_number_ = 0;
    cursor at_;
    bool verbal_ = false;
    bool plain_ = false;  // the line's echo needs no checks (see split_raw)
    bool ctrlz_seen_ = false;
    std::int32_t ctrlz_pos_ = 0;
    std::int32_t ctrlz_line_ = 0;
    bool doneok_ = true;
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
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               str("\\\\n There is at least one error in your Command file."));
        char logch = 'n';
        std::int32_t logun = 0;
        vtlog(logch, logun, errmes);
        if (logch != 'n') {
            vtiefn(0, logun, "To see the error(s), look at the LOG file", errmes);
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                   str("(Search for %% in this LOG file.)"));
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
    const template_word t = parse_template_word(vt::trim_right(target));
    if (t.kind != template_word::fixed) {
        ismat = true;
        match.assign(word);
    } else if (const alternative* alt = match_fixed(pack_copy(word), word, t)) {
        ismat = true;
        match = alt->text;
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
