// The text value of the library: `str`, its constructors, concatenation, comparison and search.
#pragma once

#include <cstdint>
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

    std::int32_t length() const { return static_cast<std::int32_t>(chars_.size()); }
    bool initialized() const { return has_store_; }
    const std::string& chars() const { return chars_; }
    std::string& mutable_chars() { has_store_ = true; return chars_; }
    void destroy() { chars_.clear(); has_store_ = false; }

    std::int32_t ref_count = 1;  // used only by the shared-handle operations

private:
    std::string chars_;
    bool has_store_ = false;
};

// Constructors
str str_from_line_char(std::string_view text);
str str_from_str(const str& s);
str str_from_int(std::int32_t value, std::string_view format = {});
str str_from_int8(std::int64_t value, std::string_view format = {});
str str_from_re(float value, std::string_view format = {});
str str_from_re8(double value, std::string_view format = {});
str str_from_bool(bool value);

// Concatenation
str concat_str_str(const str& a, const str& b);
inline str operator+(const str& a, const str& b) { return concat_str_str(a, b); }
inline str operator+(const str& a, const char* b) { return concat_str_str(a, str(b)); }
inline str operator+(const char* a, const str& b) { return concat_str_str(str(a), b); }
inline str operator+(const str& a, std::string_view b) { return concat_str_str(a, str(b)); }
inline str operator+(std::string_view a, const str& b) { return concat_str_str(str(a), b); }

// Comparison: equality ignores the case of the 26 ASCII letters; ordering is by unsigned bytes.
bool equals(const str& a, const str& b);
inline bool nequals(const str& a, const str& b) { return !equals(a, b); }
bool equals_str_char(const str& a, std::string_view b);
inline bool operator==(const str& a, const str& b) { return equals(a, b); }
bool lesser(const str& a, const str& b);

// Queries
inline std::int32_t ilen(const str& s) { return s.length(); }
std::int32_t ilen_trim(const str& s);
inline std::string s2c(const str& s) { return s.chars(); }

// Transformations
str str_trim(const str& s);
str lower(const str& s);
str upper(const str& s);

// Hash of every string-keyed dictionary: Jenkins one-at-a-time over lower-cased bytes.
std::int64_t joaat_hash_str(const str& s);

// The string group's own fatal stop.
[[noreturn]] void mstr_error_stop(std::string_view message);

}  // namespace m_str

using m_str::str;
