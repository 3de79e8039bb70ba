// The command-file store: every statement of the command file, normalised, in one character
// array, with the start and end position of each statement, and the raw lines of the file
// until the storing reading has taken them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/vt_array1.hpp"

namespace vtcm {

inline constexpr std::int32_t rdwid = 512;   // width of a raw line as read
inline constexpr std::int32_t mwidok = 500;  // widest line (before its comment) the reader accepts

// Statement k (1..ncm) is cmch(|cmst(k)|) .. cmch(cmen(k)); cmst(k) < 0 marks it as found.
inline vt::array1<char> cmch;
inline vt::array1<std::int32_t> cmst;
inline vt::array1<std::int32_t> cmen;
inline std::int32_t ncm = 0;
inline std::int32_t mmcm = 0;
inline std::int32_t mmcmch = 0;
inline bool statements_allocated = false;

// The raw lines of the command file (without padding), one after another in one text, so that
// filling, reading and releasing them takes no allocation for each line. cmflines(i) reads line i
// (from 1) and is assigned to; lines are normally set in order, and one set again takes its new
// text at the end. Every line's view is followed in the text by a NUL character and at least
// padding more characters (of the lines after it, or zeros at the end): a reader can scan a line
// where it lies, up to the NUL, with loads of several characters at a time.
class raw_lines {
public:
    // A line to be read or set.
    class line_ref {
    public:
        line_ref(raw_lines& lines, std::int64_t i) : lines_(lines), i_(i) {}
        line_ref& operator=(std::string_view text) {
            lines_.set(i_, text);
            return *this;
        }
        line_ref& operator=(const std::string& text) { return *this = std::string_view(text); }
        line_ref& operator=(const char* text) { return *this = std::string_view(text); }
        operator std::string_view() const { return lines_.line(i_); }
        std::string_view view() const { return lines_.line(i_); }

    private:
        raw_lines& lines_;
        std::int64_t i_;
    };

    static constexpr std::size_t padding = 32;

    // n empty lines.
    void assign(std::int64_t n) {
        text_.assign(1 + padding, '\0');
        at_.assign(static_cast<std::size_t>(n > 0 ? n : 0), place{});
    }
    void clear() {
        text_.assign(1 + padding, '\0');
        at_.clear();
    }
    // Gives the memory back.
    void release() {
        std::string().swap(text_);
        std::vector<place>().swap(at_);
    }
    std::int64_t size() const { return static_cast<std::int64_t>(at_.size()); }

    // Line i (1..size()); the view lasts until a line is set.
    std::string_view line(std::int64_t i) const {
        const place& p = at_[index(i)];
        return std::string_view(text_.data() + p.start, p.size);
    }
    void set(std::int64_t i, std::string_view text) {
        place& p = at_[index(i)];
        // The text begins with the NUL after the lines not set (all at 0, empty), and ends with the
        // padding: the new line goes where the padding begins, followed by its NUL and the padding.
        p.start = text_.size() - padding;
        p.size = text.size();
        text_.resize(p.start);
        text_.append(text);
        text_.append(1 + padding, '\0');
    }
    line_ref operator()(std::int64_t i) { return line_ref(*this, i); }
    std::string_view operator()(std::int64_t i) const { return line(i); }

private:
    struct place {
        std::size_t start = 0, size = 0;
    };
    std::size_t index(std::int64_t i) const {
        if (i < 1 || i > size()) std::abort();  // a line outside the store is a program error
        return static_cast<std::size_t>(i - 1);
    }
    // Empty: the NUL that follows every line not set, and the padding.
    std::string text_ = std::string(1 + padding, '\0');
    std::vector<place> at_;
};

// Raw lines of the command file, 1..numcmflines of dimcmflines.
inline raw_lines cmflines;
inline std::int32_t numcmflines = 0;
inline std::int32_t dimcmflines = 0;
inline bool cmflines_allocated = false;

// action "p": allocate statement and character arrays of the given sizes; "d": release them
// first. The character array is left unset (the storing reading writes every position of its
// statements); a checking build fills it with unset_mark. Stops on a failed or repeated allocation (24200), a missing release (24300) or
// another action (15300); errmes is the caller's text for the stop.
void vtalcm(std::string_view action, std::int32_t nstat, std::int32_t nchar, std::string& errmes);
// (Re)allocates room for nlines raw lines; numcmflines is left for the caller.
void vtalcmfl(std::int32_t nlines, std::string& errmes);
// Releases the raw lines (the storing reading does this); stops with 24300 when there are none.
void release_cmflines(std::string_view caller, std::string& errmes);

// What a checking build fills a new character array with, so that a position of a statement
// that the storing reading leaves unwritten shows. The reading never stores it: a line holding a
// control character is refused.
inline constexpr char unset_mark = '\0';
// The first position of a complete statement (1..ncm, from |cmst| to cmen) holding unset_mark;
// 0 when there is none.
std::int64_t first_unset_position();

// Reading the store (for the settings readers of every subsystem).
// The text of statement k (1..ncm), whether or not it has been found.
std::string_view statement_text(std::int32_t k);
// Whether statement k has been taken by a lookup.
inline bool is_found(std::int32_t k) { return cmst(k) < 0; }
// Takes the found mark off statement k, so a later lookup finds it again (scans that only ask
// whether statements exist do this).
inline void clear_found(std::int32_t k) {
    if (cmst(k) < 0) cmst(k) = -cmst(k);
}

// Empty store (no statements, nothing allocated); start-up and test fixtures call it.
void reset();

}  // namespace vtcm
