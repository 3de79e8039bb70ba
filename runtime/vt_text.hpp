// Fixed-width text helpers: padding, cutting and trimming of blank-padded fields.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/ascii_case.hpp"  // to_lower_ascii, to_upper_ascii, equal_nocase

namespace vt {

// Length without trailing blanks (only the space character counts). Eight characters at a
// time: the last one that is not a blank is found without a branch per character (names are
// often kept in fields much wider than they are, millions at a time).
inline std::size_t len_trim(std::string_view s) {
    static_assert(std::endian::native == std::endian::little);
    constexpr std::uint64_t blanks8 = 0x2020202020202020ULL;
    std::size_t n = s.size();
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + n - 8, 8);
        w ^= blanks8;  // a byte that is not a blank stays nonzero; the last one is the highest
        if (w != 0) return n - static_cast<std::size_t>(std::countl_zero(w)) / 8;
        n -= 8;
    }
    while (n > 0 && s[n - 1] == ' ') --n;
    return n;
}

// Text without trailing blanks.
inline std::string_view trim_right(std::string_view s) { return s.substr(0, len_trim(s)); }

// Text without leading blanks.
inline std::string_view trim_left(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

// Text without leading and trailing blanks.
inline std::string_view trim(std::string_view s) { return trim_left(trim_right(s)); }

// A name as messages show it: in double quotes, without its trailing blanks.
inline std::string quoted_trim(std::string_view s) { return "\"" + std::string(trim_right(s)) + "\""; }

// Exactly `width` characters: cut, or padded on the right with blanks. This is the
// assignment of a text to a fixed-length field; callers that must not lose characters
// check fits() first.
inline std::string pad(std::string_view s, std::size_t width) {
    std::string r(s.substr(0, width < s.size() ? width : s.size()));
    r.resize(width, ' ');
    return r;
}

// True when the text without trailing blanks fits a field of `width` characters.
inline bool fits(std::string_view s, std::size_t width) { return len_trim(s) <= width; }

// Exactly `width` characters, padded on the left with blanks (right-justified).
inline std::string pad_left(std::string_view s, std::size_t width) {
    if (s.size() >= width) return std::string(s.substr(s.size() - width));
    return std::string(width - s.size(), ' ') + std::string(s);
}

// Whether the text is empty or all blanks.
inline bool is_blank(std::string_view s) { return len_trim(s) == 0; }

inline std::string lower_ascii(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = to_lower_ascii(c);
    return r;
}
inline std::string upper_ascii(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = to_upper_ascii(c);
    return r;
}

// Case-insensitive equality ignoring trailing blanks on both sides.
inline bool equal_nocase_trimmed(std::string_view a, std::string_view b) {
    return equal_nocase(trim_right(a), trim_right(b));
}

}  // namespace vt
