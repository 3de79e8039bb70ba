// The text value of the library: `str`, its constructors, assignments, concatenation,
// comparison, case maps, slicing, search, the dictionary hash and shared handles.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace m_str {

// A text value that owns its characters (bytes 0..255, no encoding). A declared `str` has no
// store and is "not initialized"; every constructor and assignment gives it one.
class str {
public:
    str() = default;
    str(const char* text) : chars_(text), has_store_(true) {}
    str(std::string_view text) : chars_(text), has_store_(true) {}
    str(const std::string& text) : chars_(text), has_store_(true) {}
    str(std::string&& text) : chars_(std::move(text)), has_store_(true) {}

    // Copies keep the state of the source; assignment always leaves a store and ref_count 1.
    str(const str& o) : chars_(o.chars_), has_store_(o.has_store_) {}
    str(str&& o) noexcept : chars_(std::move(o.chars_)), has_store_(o.has_store_) {}
    str& operator=(const str& o) {
        if (this != &o) chars_ = o.chars_;
        has_store_ = true;
        ref_count = 1;
        return *this;
    }
    str& operator=(str&& o) noexcept {
        if (this != &o) chars_ = std::move(o.chars_);
        has_store_ = true;
        ref_count = 1;
        return *this;
    }

    std::int32_t length() const { return static_cast<std::int32_t>(chars_.size()); }
    bool initialized() const { return has_store_; }
    const std::string& chars() const { return chars_; }
    std::string& mutable_chars() { has_store_ = true; return chars_; }
    void destroy() { std::string().swap(chars_); has_store_ = false; }

    std::int32_t ref_count = 1;  // used only by the shared-handle operations

private:
    std::string chars_;
    bool has_store_ = false;
};

// Case maps over all 256 byte values; only the 26 ASCII letters change.
extern const std::array<std::int32_t, 256> lower_map;
extern const std::array<std::int32_t, 256> upper_map;

// Constructors. A format that is given must be valid; the wide format is not supported.
str str_from_line_char(std::string_view text);
str str_from_str(const str& s);
str str_from_int(std::int32_t value, std::optional<std::string_view> format = std::nullopt,
                 std::optional<std::u32string_view> wformat = std::nullopt);
str str_from_int8(std::int64_t value, std::optional<std::string_view> format = std::nullopt,
                  std::optional<std::u32string_view> wformat = std::nullopt);
str str_from_re(float value, std::optional<std::string_view> format = std::nullopt,
                std::optional<std::u32string_view> wformat = std::nullopt);
str str_from_re8(double value, std::optional<std::string_view> format = std::nullopt,
                 std::optional<std::u32string_view> wformat = std::nullopt);
str str_from_bool(bool value);

// Assignments (target first). Fixed-length texts carry their width explicitly.
void char_to_str(str& target, std::string_view text);
void str_to_str(str& target, const str& source);
void str_vec_to_str(str& target, std::span<const str> v);
// Each element is taken as a text of exactly elem_len characters (cut or blank-padded).
void char_vec_to_str(str& target, std::span<const std::string> v, std::size_t elem_len);
// The variable becomes exactly var_len characters: the first characters of s, then blanks.
void str_to_char(std::string& var, std::size_t var_len, const str& s);
void str_to_char_vec(std::span<char> v, const str& s);
void str_to_str_vec(std::span<str> v, const str& s);
void char_to_str_vec(std::span<str> v, std::string_view text);

// Concatenation
str concat_str_str(const str& a, const str& b);
str concat_str_char(const str& a, std::string_view b);
str concat_char_str(std::string_view a, const str& b);
inline str operator+(const str& a, const str& b) { return concat_str_str(a, b); }
inline str operator+(const str& a, const char* b) { return concat_str_char(a, b); }
inline str operator+(const char* a, const str& b) { return concat_char_str(a, b); }
inline str operator+(const str& a, std::string_view b) { return concat_str_char(a, b); }
inline str operator+(std::string_view a, const str& b) { return concat_char_str(a, b); }
inline str operator+(const str& a, const std::string& b) { return concat_str_char(a, b); }
inline str operator+(const std::string& a, const str& b) { return concat_char_str(a, b); }

// Comparison: equality ignores the case of the 26 ASCII letters; ordering is by unsigned
// bytes and case-sensitive.
bool equals(const str& a, const str& b);
inline bool nequals(const str& a, const str& b) { return !equals(a, b); }
bool equals_str_char(const str& a, std::string_view b);
inline bool equals_char_str(std::string_view a, const str& b) { return equals_str_char(b, a); }
inline bool nequals_str_char(const str& a, std::string_view b) { return !equals_str_char(a, b); }
inline bool nequals_char_str(std::string_view a, const str& b) { return !equals_str_char(b, a); }
bool lesser(const str& a, const str& b);
bool lesser_eq(const str& a, const str& b);
inline bool greater(const str& a, const str& b) { return !lesser_eq(a, b); }
inline bool greater_eq(const str& a, const str& b) { return !lesser(a, b); }
inline bool operator==(const str& a, const str& b) { return equals(a, b); }
inline bool operator==(const str& a, std::string_view b) { return equals_str_char(a, b); }
inline bool operator==(const str& a, const char* b) { return equals_str_char(a, b); }
inline bool operator<(const str& a, const str& b) { return lesser(a, b); }
inline bool operator<=(const str& a, const str& b) { return lesser_eq(a, b); }
inline bool operator>(const str& a, const str& b) { return greater(a, b); }
inline bool operator>=(const str& a, const str& b) { return greater_eq(a, b); }

// Queries
inline std::int32_t ilen(const str& s) { return s.length(); }
std::int32_t ilen_trim(const str& s);
std::int32_t ilen_str_vec(std::span<const str> v);
inline std::string s2c(const str& s) { return s.chars(); }

// Transformations
str str_trim(const str& s);
str lower(const str& s);
str upper(const str& s);
// Positions first, first+step, ... not beyond last; positions beyond the length give blanks.
str slice(const str& s, std::int32_t first, std::optional<std::int32_t> last = std::nullopt,
          std::int32_t step = 1);
str repeat_str_int(const str& s, std::int32_t n);
inline str repeat_int_str(std::int32_t n, const str& s) { return repeat_str_int(s, n); }
void unquote_string(const str& in, str& out);
// A value of the operand's length, all blanks.
str adj_l(const str& s);

// Search (positions from 1, -1 when not found). The ignore-case flag is accepted and ignored:
// the search compares bytes exactly.
std::int32_t lindex_str(const str& s, const str& pattern, std::optional<std::int32_t> start = std::nullopt,
                        bool ignore_case = false);
std::int32_t rindex_str(const str& s, const str& pattern, std::optional<std::int32_t> start = std::nullopt,
                        bool ignore_case = false);
inline std::int32_t lindex_char(const str& s, std::string_view pattern,
                                std::optional<std::int32_t> start = std::nullopt, bool ignore_case = false) {
    return lindex_str(s, str(pattern), start, ignore_case);
}
inline std::int32_t rindex_char(const str& s, std::string_view pattern,
                                std::optional<std::int32_t> start = std::nullopt, bool ignore_case = false) {
    return rindex_str(s, str(pattern), start, ignore_case);
}

// Replaces up to `most` occurrences of pattern by substitute, searching forward from start
// (default 1) or, when reversed, backward from start (default the length).
str replace_str_str(const str& s, const str& pattern, const str& substitute, std::int32_t most = 1,
                    bool reverse = false, std::optional<std::int32_t> start = std::nullopt,
                    bool ignore_case = false);
inline str replace_str_char(const str& s, const str& pattern, std::string_view substitute,
                            std::int32_t most = 1, bool reverse = false,
                            std::optional<std::int32_t> start = std::nullopt, bool ignore_case = false) {
    return replace_str_str(s, pattern, str(substitute), most, reverse, start, ignore_case);
}
inline str replace_char_str(const str& s, std::string_view pattern, const str& substitute,
                            std::int32_t most = 1, bool reverse = false,
                            std::optional<std::int32_t> start = std::nullopt, bool ignore_case = false) {
    return replace_str_str(s, str(pattern), substitute, most, reverse, start, ignore_case);
}
inline str replace_char_char(const str& s, std::string_view pattern, std::string_view substitute,
                             std::int32_t most = 1, bool reverse = false,
                             std::optional<std::int32_t> start = std::nullopt, bool ignore_case = false) {
    return replace_str_str(s, str(pattern), str(substitute), most, reverse, start, ignore_case);
}

// Hash of every string-keyed dictionary: Jenkins one-at-a-time over lower-cased bytes.
std::int64_t joaat_hash_str(const str& s);

// Lifetime. A shared handle is a pointer to a `str` on the heap.
inline void str_destroy(str& s) { s.destroy(); }
void str_retain(str*& target, str* source);
void str_release(str*& handle);

// The string group's own fatal stop: the notice on standard output, the active calls on the
// error stream, exit code 1.
[[noreturn]] void mstr_error_stop(std::string_view message);

}  // namespace m_str

using m_str::str;
