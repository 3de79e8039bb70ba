// `str` operations: constructors, assignments, concatenation, comparison, search and hash.
#include "runtime/m_str.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/edit_format.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace m_str {

namespace {

constexpr std::array<std::int32_t, 256> make_map(int from, int to, int shift) {
    std::array<std::int32_t, 256> m{};
    for (int i = 0; i < 256; ++i) m[i] = (i >= from && i <= to) ? i + shift : i;
    return m;
}

inline unsigned char byte_at(const std::string& s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// A new value holding text; a failed allocation is the group's own error.
str make_str(std::string_view text) {
    try {
        return str(text);
    } catch (const std::bad_alloc&) {
        mstr_error_stop("ERROR creating string type for");
    }
}

// Number of decimal digits of a magnitude.
std::string magnitude_digits(std::int32_t value) {
    std::uint32_t mag = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, mag);
    return std::string(buf, r.ptr);
}

// Reads a run of decimal digits at pos; 0 when the run is empty.
int digit_run(std::string_view f, std::size_t& pos) {
    int v = 0;
    while (pos < f.size() && f[pos] >= '0' && f[pos] <= '9') {
        if (v < 100000) v = v * 10 + (f[pos] - '0');
        ++pos;
    }
    return v;
}

// The descriptor of a formatted number: the format cut or padded to 20 characters.
std::string descriptor_of(std::optional<std::string_view> format, std::string_view dflt,
                          std::optional<std::u32string_view> wformat) {
    if (!format && wformat) mstr_error_stop("NYI");
    if (!format) return std::string(dflt);
    return std::string(vt::trim_right(vt::pad(*format, 20)));
}

// The written 20-character field without its leading and trailing blanks.
str field_text(const std::string& written) { return make_str(vt::trim(written)); }

}  // namespace

const std::array<std::int32_t, 256> lower_map = make_map('A', 'Z', 32);
const std::array<std::int32_t, 256> upper_map = make_map('a', 'z', -32);

// ---- constructors ----

str str_from_line_char(std::string_view text) { return make_str(text); }
str str_from_str(const str& s) { return make_str(s.chars()); }

str str_from_int(std::int32_t value, std::optional<std::string_view> format,
                 std::optional<std::u32string_view> wformat) {
    int w = 0;
    int m = 0;
    if (!format && wformat) mstr_error_stop("NYI");
    if (format) {
        std::string_view f = *format;
        if (f.empty()) mstr_error_stop("Bad format");
        if (f[0] != 'I' && f[0] != 'i') mstr_error_stop("format needs integer str_from_int");
        if (f.size() > 1) {
            std::size_t pos = 1;
            w = digit_run(f, pos);
            if (pos < f.size()) {
                ++pos;  // the separator, whatever it is
                m = digit_run(f, pos);
            }
            if (pos < f.size()) mstr_error_stop("Bad format");
            if (w > 0 && m > w) mstr_error_stop("BAD format");
        }
    }
    // Work field of 30 characters; callers keep w and m within it.
    constexpr int field = 30;
    w = std::min(w, field);
    m = std::min(m, field);
    std::string digits = magnitude_digits(value);
    int k = std::max(static_cast<int>(digits.size()), m);
    if (w > 0 && k > w) mstr_error_stop("too short for int");
    std::string body(static_cast<std::size_t>(k - static_cast<int>(digits.size())), '0');
    body += digits;
    if (value < 0) body.insert(body.begin(), '-');
    if (w > 0 && static_cast<int>(body.size()) < w) body.insert(0, static_cast<std::size_t>(w) - body.size(), ' ');
    return make_str(body);
}

str str_from_int8(std::int64_t value, std::optional<std::string_view> format,
                  std::optional<std::u32string_view> wformat) {
    return field_text(vtfmt::format_int(value, descriptor_of(format, "I0", wformat)));
}

str str_from_re(float value, std::optional<std::string_view> format,
                std::optional<std::u32string_view> wformat) {
    return field_text(vtfmt::format_real(value, descriptor_of(format, "1PG15.7E2", wformat)));
}

str str_from_re8(double value, std::optional<std::string_view> format,
                 std::optional<std::u32string_view> wformat) {
    return field_text(vtfmt::format_real(value, descriptor_of(format, "1PG15.7E2", wformat)));
}

str str_from_bool(bool value) { return make_str(value ? "True" : "False"); }

// ---- assignments ----

void char_to_str(str& target, std::string_view text) { target = make_str(text); }

void str_to_str(str& target, const str& source) {
    if (&target == &source) {
        target.mutable_chars();
        target.ref_count = 1;
        return;
    }
    target = make_str(source.chars());
}

void str_vec_to_str(str& target, std::span<const str> v) {
    std::string joined;
    try {
        joined.reserve(static_cast<std::size_t>(ilen_str_vec(v)));
        for (const str& e : v) joined += e.chars();
    } catch (const std::bad_alloc&) {
        mstr_error_stop("ERROR creating string type for");
    }
    target = str(std::move(joined));
}

void char_vec_to_str(str& target, std::span<const std::string> v, std::size_t elem_len) {
    std::string joined;
    try {
        joined.reserve(v.size() * elem_len);
        for (const std::string& e : v) joined += vt::pad(e, elem_len);
    } catch (const std::bad_alloc&) {
        mstr_error_stop("ERROR creating string type for");
    }
    target = str(std::move(joined));
}

void str_to_char(std::string& var, std::size_t var_len, const str& s) { var = vt::pad(s.chars(), var_len); }

void str_to_char_vec(std::span<char> v, const str& s) {
    std::fill(v.begin(), v.end(), ' ');
    std::size_t n = std::min(v.size(), s.chars().size());
    std::memcpy(v.data(), s.chars().data(), n);
}

void str_to_str_vec(std::span<str> v, const str& s) {
    for (str& e : v) e = str();
    if (v.size() == 1) v[0] = make_str(s.chars());
}

void char_to_str_vec(std::span<str> v, std::string_view text) {
    for (str& e : v) e = str();
    if (v.size() == 1) v[0] = make_str(text);
}

// ---- concatenation ----

namespace {
str concat_texts(std::string_view a, std::string_view b) {
    std::string r;
    try {
        r.reserve(a.size() + b.size());
        r.append(a);
        r.append(b);
    } catch (const std::bad_alloc&) {
        mstr_error_stop("Problem allocating str in concatination");
    }
    return str(std::move(r));
}
}  // namespace

str concat_str_str(const str& a, const str& b) {
    if (!a.initialized()) mstr_error_stop("first entry on string concatination not initialized");
    if (!b.initialized()) mstr_error_stop("second entry on string concatination not initialized");
    return concat_texts(a.chars(), b.chars());
}

str concat_str_char(const str& a, std::string_view b) {
    if (!a.initialized()) mstr_error_stop("first entry on string concatination not initialized");
    return concat_texts(a.chars(), b);
}

str concat_char_str(std::string_view a, const str& b) {
    if (!b.initialized()) mstr_error_stop("second entry on string concatination not initialized");
    return concat_texts(a, b.chars());
}

// ---- comparison ----

namespace {
bool equal_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x != y && lower_map[x] != lower_map[y]) return false;
    }
    return true;
}

// -1, 0 or 1 over unsigned bytes up to the shorter length, then by length.
int compare_bytes(const std::string& a, const std::string& b, bool& same_prefix) {
    std::size_t n = std::min(a.size(), b.size());
    int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    same_prefix = (c == 0);
    return c;
}
}  // namespace

bool equals(const str& a, const str& b) { return equal_folded(a.chars(), b.chars()); }
bool equals_str_char(const str& a, std::string_view b) { return equal_folded(a.chars(), b); }

bool lesser(const str& a, const str& b) {
    bool same = false;
    int c = compare_bytes(a.chars(), b.chars(), same);
    return same ? a.chars().size() < b.chars().size() : c < 0;
}

bool lesser_eq(const str& a, const str& b) {
    bool same = false;
    int c = compare_bytes(a.chars(), b.chars(), same);
    return same ? a.chars().size() <= b.chars().size() : c < 0;
}

// ---- queries and transformations ----

std::int32_t ilen_trim(const str& s) { return static_cast<std::int32_t>(vt::len_trim(s.chars())); }

std::int32_t ilen_str_vec(std::span<const str> v) {
    std::int64_t n = 0;
    for (const str& e : v) n += e.length();
    return static_cast<std::int32_t>(n);
}

str str_trim(const str& s) { return make_str(vt::trim_right(s.chars())); }

str lower(const str& s) {
    str r = make_str(s.chars());
    for (char& c : r.mutable_chars()) c = static_cast<char>(lower_map[static_cast<unsigned char>(c)]);
    return r;
}

str upper(const str& s) {
    str r = make_str(s.chars());
    for (char& c : r.mutable_chars()) c = static_cast<char>(upper_map[static_cast<unsigned char>(c)]);
    return r;
}

str slice(const str& s, std::int32_t first, std::optional<std::int32_t> last, std::int32_t step) {
    const std::string& c = s.chars();
    std::int64_t lst = last ? *last : s.length();
    std::int64_t f = std::max<std::int32_t>(first, 1);
    std::string r;
    if (step == 0) return make_str(r);
    auto at = [&](std::int64_t p) { return (p >= 1 && p <= static_cast<std::int64_t>(c.size())) ? c[p - 1] : ' '; };
    if (step > 0) {
        for (std::int64_t p = f; p <= lst; p += step) r += at(p);
    } else {
        for (std::int64_t p = f; p >= lst && p >= 1; p += step) r += at(p);
    }
    return make_str(r);
}

str repeat_str_int(const str& s, std::int32_t n) {
    std::string r;
    if (n > 0) {
        try {
            r.reserve(s.chars().size() * static_cast<std::size_t>(n));
            for (std::int32_t i = 0; i < n; ++i) r += s.chars();
        } catch (const std::bad_alloc&) {
            mstr_error_stop("ERROR creating string type for");
        }
    }
    return str(std::move(r));
}

void unquote_string(const str& in, str& out) {
    out.destroy();
    out.ref_count = 1;
    const std::string& c = in.chars();
    if (c.empty()) {
        out = make_str("");
        return;
    }
    if (c[0] != '"' && c[0] != '\'') {
        out = make_str(c);
        return;
    }
    if (c.back() == c[0]) {
        out = make_str(c.size() <= 2 ? std::string_view() : std::string_view(c).substr(1, c.size() - 2));
    }
    // An unmatched quote leaves the output without a store.
}

str adj_l(const str& s) { return make_str(std::string(s.chars().size(), ' ')); }

// ---- search ----

std::int32_t lindex_str(const str& s, const str& pattern, std::optional<std::int32_t> start, bool) {
    const std::string& t = s.chars();
    const std::string& p = pattern.chars();
    const std::int64_t n = static_cast<std::int64_t>(t.size());
    const std::int64_t m = static_cast<std::int64_t>(p.size());
    std::int64_t st = start ? *start : 1;
    if (m == 0) return static_cast<std::int32_t>(std::max<std::int64_t>(st, 1));
    if (n < st + m - 1) return -1;
    std::array<std::int64_t, 256> shift;
    shift.fill(m);
    for (std::int64_t i = 1; i <= m - 1; ++i) shift[byte_at(p, i - 1)] = m - i;
    std::int64_t e = std::max(st + m - 1, m);
    while (e <= n) {
        std::int64_t k = 0;
        while (k < m && t[e - 1 - k] == p[m - 1 - k]) ++k;
        if (k == m) return static_cast<std::int32_t>(e - m + 1);
        e += shift[byte_at(t, e - 1)];
    }
    return -1;
}

std::int32_t rindex_str(const str& s, const str& pattern, std::optional<std::int32_t> start, bool) {
    const std::string& t = s.chars();
    const std::string& p = pattern.chars();
    const std::int64_t n = static_cast<std::int64_t>(t.size());
    const std::int64_t m = static_cast<std::int64_t>(p.size());
    std::int64_t st = start ? *start : n;
    if (st < m) return -1;
    std::array<std::int64_t, 256> shift;
    shift.fill(m);
    for (std::int64_t j = m; j >= 2; --j) shift[byte_at(p, j - 1)] = j - 1;
    std::int64_t sp = std::min(st, n - m + 1);
    while (sp > 0) {
        if (std::memcmp(t.data() + sp - 1, p.data(), static_cast<std::size_t>(m)) == 0)
            return static_cast<std::int32_t>(sp);
        sp -= shift[byte_at(t, sp - 1)];
    }
    return -1;
}

str replace_str_str(const str& s, const str& pattern, const str& substitute, std::int32_t most, bool reverse,
                    std::optional<std::int32_t> start, bool ignore_case) {
    std::string work = s.chars();
    const std::int32_t m = pattern.length();
    if (m == 0 || most <= 0) return make_str(work);
    if (!reverse) {
        std::int32_t pos = start ? *start : 1;
        for (std::int32_t done = 0; done < most; ++done) {
            std::int32_t at = lindex_str(str(work), pattern, pos, ignore_case);
            if (at < 1) break;
            work.replace(static_cast<std::size_t>(at - 1), static_cast<std::size_t>(m), substitute.chars());
            pos = at + substitute.length();
        }
    } else {
        std::int32_t pos = start ? *start : s.length();
        for (std::int32_t done = 0; done < most; ++done) {
            std::int32_t at = rindex_str(str(work), pattern, pos, ignore_case);
            if (at < 1) break;
            work.replace(static_cast<std::size_t>(at - 1), static_cast<std::size_t>(m), substitute.chars());
            pos = at - m;
        }
    }
    return make_str(work);
}

// ---- hash ----

std::int64_t joaat_hash_str(const str& s) {
    std::uint32_t h = 0;
    for (char c : s.chars()) {
        h += static_cast<std::uint32_t>(lower_map[static_cast<unsigned char>(c)]);
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return static_cast<std::int64_t>(h);
}

// ---- shared handles ----

void str_retain(str*& target, str* source) {
    ++source->ref_count;
    str_release(target);
    target = source;
}

void str_release(str*& handle) {
    if (handle == nullptr) return;
    if (handle->ref_count-- == 1) delete handle;
    handle = nullptr;
}

// ---- fatal stop ----

void mstr_error_stop(std::string_view message) {
    vt_output::write_terminal_line(" ");
    vt_output::write_terminal_line(" %%INTERNAL ERROR FROM m_str%%");
    vt_output::write_terminal_line(" " + std::string(message));
    vt_output::write_terminal_line(" ");
    vt_output::write_terminal_line(" Backtrace for this error");
    std::fflush(stdout);
    // The active calls, innermost first.
    const auto& ci = vt_callinfo::cinfo;
    for (std::int32_t d = std::min<std::int32_t>(ci.stack_ptr, static_cast<std::int32_t>(ci.stack_name.size())); d >= 1; --d) {
        const std::string_view name = vt::trim_right(ci.stack_name[static_cast<std::size_t>(d - 1)]);
        std::fprintf(stderr, "  called from %.*s\n", static_cast<int>(name.size()), name.data());
    }
    std::fflush(stderr);
    vt_output::write_terminal_line(" ");
    vt_output::write_terminal_line(" Please contact the Vortane support team and report this error.");
    std::fflush(stdout);
    std::_Exit(1);
}

}  // namespace m_str
