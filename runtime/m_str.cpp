// `str` operations. (Minimal first cut; the number forms go through platform/edit_format.)
#include "runtime/m_str.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/edit_format.hpp"
#include "runtime/vt_text.hpp"

namespace m_str {

str str_from_line_char(std::string_view text) { return str(text); }
str str_from_str(const str& s) { return str(s.chars()); }

str str_from_int(std::int32_t value, std::string_view format) {
    return str(vtfmt::format_int(value, format.empty() ? "I0" : format));
}
str str_from_int8(std::int64_t value, std::string_view format) {
    return str(vtfmt::format_int(value, format.empty() ? "I0" : format));
}
str str_from_re(float value, std::string_view format) {
    return str(vtfmt::format_real(value, format.empty() ? "1PG15.7E2" : format));
}
str str_from_re8(double value, std::string_view format) {
    return str(vtfmt::format_real(value, format.empty() ? "1PG15.7E2" : format));
}
str str_from_bool(bool value) { return str(value ? "True" : "False"); }

str concat_str_str(const str& a, const str& b) { return str(a.chars() + b.chars()); }

bool equals(const str& a, const str& b) { return vt::equal_nocase(a.chars(), b.chars()); }
bool equals_str_char(const str& a, std::string_view b) { return vt::equal_nocase(a.chars(), b); }
bool lesser(const str& a, const str& b) {
    return std::string_view(a.chars()).compare(std::string_view(b.chars())) < 0;
}

std::int32_t ilen_trim(const str& s) { return static_cast<std::int32_t>(vt::len_trim(s.chars())); }
str str_trim(const str& s) { return str(vt::trim_right(s.chars())); }
str lower(const str& s) { return str(vt::lower_ascii(s.chars())); }
str upper(const str& s) { return str(vt::upper_ascii(s.chars())); }

std::int64_t joaat_hash_str(const str& s) {
    std::uint32_t h = 0;
    for (char c : s.chars()) {
        h += static_cast<unsigned char>(vt::to_lower_ascii(c));
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return static_cast<std::int64_t>(h);
}

void mstr_error_stop(std::string_view message) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::exit(1);
}

}  // namespace m_str
