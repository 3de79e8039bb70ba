// Number-formatting engine: edit descriptors parsed once, then a few writers that share one
// padding and overflow step. Digits come from std::to_chars, which gives the exact decimal
// expansion of the binary value rounded to nearest, ties to even.
#include "platform/edit_format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/ascii_case.hpp"

namespace vtfmt {

namespace {

// ---------------------------------------------------------------------------------------------
// Descriptor parsing

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits at s[i]; false when there is none or it is too large.
bool read_count(std::string_view s, std::size_t& i, int& v) {
    if (i >= s.size() || !is_digit(s[i])) return false;
    v = 0;
    while (i < s.size() && is_digit(s[i])) {
        v = v * 10 + (s[i++] - '0');
        if (v > max_descriptor_number) return false;
    }
    return true;
}

// Scale factors beyond this are refused (they would only shift digits out of any field).
constexpr int max_scale = 100;

bool parse_compact(std::string_view s, EditDescriptor& r) {
    std::size_t i = 0;
    // Scale factor "kP", optionally followed by a comma.
    {
        std::size_t j = i;
        bool neg = false;
        if (j < s.size() && (s[j] == '-' || s[j] == '+')) neg = s[j++] == '-';
        int k = 0;
        std::size_t after = j;
        if (read_count(s, after, k) && after < s.size() && s[after] == 'P') {
            r.scale = neg ? -k : k;
            i = after + 1;
            if (i < s.size() && s[i] == ',') ++i;
        }
    }
    if (i >= s.size()) return false;
    switch (s[i++]) {
        case 'I': r.kind = EditKind::i; break;
        case 'F': r.kind = EditKind::f; break;
        case 'D': r.kind = EditKind::d; break;
        case 'G': r.kind = EditKind::g; break;
        case 'L': r.kind = EditKind::l; break;
        case 'E':
            r.kind = EditKind::e;
            if (i < s.size() && s[i] == 'S') r.kind = EditKind::es, ++i;
            else if (i < s.size() && s[i] == 'N') r.kind = EditKind::en, ++i;
            break;
        default: return false;
    }
    if (!read_count(s, i, r.w)) return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (!read_count(s, i, r.d)) return false;
    }
    if (i < s.size() && s[i] == 'E') {
        ++i;
        if (!read_count(s, i, r.e) || r.e == 0) return false;
    }
    if (i != s.size()) return false;
    if (r.scale < -max_scale || r.scale > max_scale) return false;

    switch (r.kind) {
        case EditKind::i: return r.e < 0;
        case EditKind::l: return r.w > 0 && r.d < 0 && r.e < 0;
        case EditKind::f: return r.d >= 0 && r.e < 0;
        case EditKind::d: return r.w > 0 && r.d >= 0 && r.e < 0;
        case EditKind::e:
        case EditKind::es:
        case EditKind::en:
        case EditKind::g: return r.w > 0 && r.d >= 0;
        case EditKind::bad: return false;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// The shared padding and overflow step

// Appends `body` right-aligned in a field of `w` characters, or w asterisks when it does not
// fit. When `zero_optional` the body starts with a "0" (after any sign) in front of the decimal
// point, which is dropped when the field is too narrow for it or the width is free (w = 0).
void put_field(std::string& out, const char* body, std::size_t n, int w, bool zero_optional = false) {
    const std::size_t width = static_cast<std::size_t>(w);
    const bool drop = zero_optional && (w == 0 || n > width);
    const std::size_t len = drop ? n - 1 : n;
    if (w > 0 && len > width) {
        out.append(width, '*');
        return;
    }
    if (w > 0) out.append(width - len, ' ');
    if (!drop) {
        out.append(body, n);
    } else {
        const std::size_t z = body[0] == '-' ? 1 : 0;
        out.append(body, z);
        out.append(body + z + 1, n - z - 1);
    }
}

// ---------------------------------------------------------------------------------------------
// Integers

bool write_int(std::string& out, std::int64_t value, const EditDescriptor& desc) {
    if (desc.kind != EditKind::i) return false;
    char digits[24];
    std::uint64_t mag = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char* end = std::to_chars(digits, digits + sizeof digits, mag).ptr;
    std::size_t nd = static_cast<std::size_t>(end - digits);
    std::size_t m = desc.d < 0 ? 1 : static_cast<std::size_t>(desc.d);
    if (value == 0 && m == 0) nd = 0;  // Iw.0 writes no digit for zero
    std::size_t ndig = nd > m ? nd : m;
    std::size_t n = ndig + (value < 0 ? 1 : 0);
    if (desc.w == 0 && n == 0) {
        out.push_back(' ');  // I0.0 of zero: one blank
        return true;
    }
    if (desc.w > 0 && n > static_cast<std::size_t>(desc.w)) {
        out.append(static_cast<std::size_t>(desc.w), '*');
        return true;
    }
    if (desc.w > 0) out.append(static_cast<std::size_t>(desc.w) - n, ' ');
    if (value < 0) out.push_back('-');
    out.append(ndig - nd, '0');
    out.append(digits, nd);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reals

// Room for the longest body: 1000 decimals or digits, 309 integer digits, sign and exponent.
constexpr std::size_t body_room = 2 * max_descriptor_number + 400;

// Infinity and NaN in a field of width w.
void write_infnan(std::string& out, bool is_nan, bool neg, int w) {
    if (w == 0) w = is_nan ? 3 : (neg ? 4 : 3);
    if (w < 3 || (!is_nan && neg && w == 3)) {
        out.append(static_cast<std::size_t>(w), '*');
        return;
    }
    std::string_view t;
    if (is_nan) t = "NaN";
    else if (neg) t = w >= 9 ? "-Infinity" : "-Inf";
    else t = w >= 8 ? "Infinity" : "Inf";
    out.append(static_cast<std::size_t>(w) - t.size(), ' ');
    out.append(t);
}

// Significant digits of m > 0 (finite), rounded to `ndig` digits: writes them to `dig` and
// returns the decimal exponent X of the rounded value d1.d2d3... * 10^X.
template <typename T>
int sci_digits(T m, int ndig, char* dig) {
    char buf[body_room];
    auto r = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::scientific, ndig - 1);
    int k = 0;
    const char* p = buf;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.') dig[k++] = *p;
    int x = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, x);
    return x;
}

// Appends the exponent part; false when it does not fit its digits.
bool put_exponent(char* b, std::size_t& n, int x, int e, char letter) {
    int ax = x < 0 ? -x : x;
    char sign = x < 0 ? '-' : '+';
    int ndig;
    if (e < 0) {
        if (ax <= 99) {
            b[n++] = letter;
            ndig = 2;
        } else if (ax <= 999) {
            ndig = 3;
        } else {
            return false;
        }
    } else {
        int lim = 1;
        for (int i = 0; i < e && lim <= 100000000; ++i) lim *= 10;
        if (e <= 9 && ax >= lim) return false;
        b[n++] = letter;
        ndig = e;
    }
    b[n++] = sign;
    char tmp[16];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, ax);
    int nd = static_cast<int>(r.ptr - tmp);
    for (int i = nd; i < ndig; ++i) b[n++] = '0';
    std::memcpy(b + n, tmp, static_cast<std::size_t>(nd));
    n += static_cast<std::size_t>(nd);
    return true;
}

// E and D editing with scale factor k (also the exponent form of G).
// A scale factor that leaves no significant digit is refused (false).
template <typename T>
bool write_e(std::string& out, T m, bool neg, int w, int d, int k, int e, char letter) {
    if ((k <= 0 && d + k <= 0) || (k > 0 && k >= d + 2)) return false;
    int ndig = k <= 0 ? d + k : d + 1;
    char dig[body_room];
    int x;
    if (m == 0) {
        std::memset(dig, '0', static_cast<std::size_t>(ndig));
        x = k - 1;  // the printed exponent of zero is 0
    } else {
        x = sci_digits(m, ndig, dig);
    }
    char b[body_room];
    std::size_t n = 0;
    if (neg) b[n++] = '-';
    bool zero_optional = false;
    if (k <= 0) {
        zero_optional = true;
        b[n++] = '0';
        b[n++] = '.';
        for (int i = 0; i < -k; ++i) b[n++] = '0';
        std::memcpy(b + n, dig, static_cast<std::size_t>(ndig));
        n += static_cast<std::size_t>(ndig);
    } else {
        std::memcpy(b + n, dig, static_cast<std::size_t>(k));
        n += static_cast<std::size_t>(k);
        b[n++] = '.';
        std::memcpy(b + n, dig + k, static_cast<std::size_t>(ndig - k));
        n += static_cast<std::size_t>(ndig - k);
    }
    if (put_exponent(b, n, x + 1 - k, e, letter)) put_field(out, b, n, w, zero_optional);
    else out.append(static_cast<std::size_t>(w), '*');
    return true;
}

// 10^d in the value's own precision, by repeated multiplication as the classic run time does.
template <typename T>
T power_of_ten(int d) {
    T r = 1;
    for (int i = 0; i < (d >= 0 ? d : -d); ++i) r *= 10;
    return d >= 0 ? r : T(1) / r;
}

// EN editing: exponent a multiple of 3, one to three digits before the point. The digit count
// is chosen from the exponent before rounding; when rounding moves the exponent, the digits are
// cut or padded with zeros rather than rounded again, as the classic run time does.
template <typename T>
void write_en(std::string& out, T m, bool neg, int w, int d, int e) {
    char dig[body_room];
    int x = 0;
    int nbefore = 1;
    int have = d + 1;
    if (m == 0) {
        std::memset(dig, '0', static_cast<std::size_t>(d + 1));
    } else {
        // Exponent of the value rounded to one digit, lowered when that rounding carried past
        // a power of ten (the test is made in the value's own precision).
        int x0 = sci_digits(m, 1, dig);
        if (m * power_of_ten<T>(-x0) < T(1)) --x0;
        nbefore = ((x0 % 3) + 3) % 3 + 1;
        have = d + nbefore;
        x = sci_digits(m, have, dig);
        nbefore = ((x % 3) + 3) % 3 + 1;
    }
    char b[body_room];
    std::size_t n = 0;
    if (neg) b[n++] = '-';
    for (int i = 0; i < nbefore; ++i) b[n++] = i < have ? dig[i] : '0';
    b[n++] = '.';
    for (int i = nbefore; i < nbefore + d; ++i) b[n++] = i < have ? dig[i] : '0';
    if (!put_exponent(b, n, x - (nbefore - 1), e, 'E')) {
        out.append(static_cast<std::size_t>(w), '*');
        return;
    }
    put_field(out, b, n, w);
}

// F editing of m >= 0 with d decimals and scale factor k (the value shows times 10^k), in w
// characters followed by `trail` blanks (G editing's fixed form).
template <typename T>
void write_f(std::string& out, T m, bool neg, int w, int d, int k, int trail = 0) {
    // Digits of m rounded at 10^-(d+k), then the point moved k places right.
    int p = d + k;
    char buf[body_room];
    char* digits = buf + 400;  // room to prepend zeros
    std::size_t nd;
    int point;  // number of digits before the decimal point
    if (p >= 0) {
        auto r = std::to_chars(digits, buf + sizeof buf, m, std::chars_format::fixed, p);
        nd = 0;
        point = -1;
        for (char* q = digits; q < r.ptr; ++q) {
            if (*q == '.') point = static_cast<int>(nd);
            else digits[nd++] = *q;
        }
        if (point < 0) point = static_cast<int>(nd);
    } else {
        // Rounding left of the point: round half away from zero on the exact value.
        std::string full(std::size_t(1500), '\0');  // 309 integer digits and the 1100 decimals
        auto r = std::to_chars(full.data(), full.data() + full.size(), m, std::chars_format::fixed, 1100);
        std::size_t ip = static_cast<std::size_t>(std::find(full.data(), r.ptr, '.') - full.data());
        int keep = static_cast<int>(ip) + p;
        nd = 0;
        if (keep >= 0) {
            std::memcpy(digits, full.data(), static_cast<std::size_t>(keep));
            nd = static_cast<std::size_t>(keep);
            bool up = static_cast<std::size_t>(keep) < ip && full[keep] >= '5';
            if (up) {
                std::size_t i = nd;
                while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
                if (i == 0) {
                    --digits;
                    digits[0] = '1';
                    ++nd;
                } else {
                    ++digits[i - 1];
                }
            }
        }
        for (int i = 0; i < -p; ++i) digits[nd++] = '0';
        point = static_cast<int>(nd);
    }
    point += k;
    // Now `digits` (nd of them) with `point` of them before the decimal point.
    while (point < 1) {
        --digits;
        digits[0] = '0';
        ++nd;
        ++point;
    }
    // Strip leading zeros of the integer part, leaving one.
    std::size_t lead = 0;
    while (static_cast<int>(lead) < point - 1 && digits[lead] == '0') ++lead;
    char b[body_room];
    std::size_t n = 0;
    if (neg) b[n++] = '-';
    int nint = point - static_cast<int>(lead);
    std::memcpy(b + n, digits + lead, static_cast<std::size_t>(nint));
    n += static_cast<std::size_t>(nint);
    b[n++] = '.';
    std::memcpy(b + n, digits + point, static_cast<std::size_t>(d));
    n += static_cast<std::size_t>(d);
    bool zero_optional = nint == 1 && digits[lead] == '0' && d > 0;
    std::size_t before = out.size();
    put_field(out, b, n, w, zero_optional);
    if (trail > 0) {
        if (out[before] == '*') out.append(static_cast<std::size_t>(trail), '*');
        else out.append(static_cast<std::size_t>(trail), ' ');
    }
}

// G editing: fixed form when the value rounded to d digits lies in [0.1, 10^d), else E form.
// The bounds are worked out in the value's own precision. No significant digit is refused.
template <typename T>
bool write_g(std::string& out, T m, bool neg, const EditDescriptor& desc) {
    const int w = desc.w, d = desc.d, e = desc.e;
    if (d == 0) return false;
    const T r = T(0.5);
    const T exp_d = power_of_ten<T>(d);
    const T r_sc = T(1) - r / exp_d;
    const T low = static_cast<T>(0.1 * r_sc);
    if (m > 0 && (m < low || r >= exp_d - m)) return write_e(out, m, neg, w, d, desc.scale, e, 'E');
    // Number of digits s before the point of the rounded value.
    int mid = 0, lo = 0, hi = d + 1, lbound = 0, ubound = d + 1;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        T temp = power_of_ten<T>(mid - 1) * r_sc;
        if (m < temp) {
            ubound = mid;
            if (ubound == lbound + 1) break;
            hi = mid - 1;
        } else if (m > temp) {
            lbound = mid;
            if (ubound == lbound + 1) {
                ++mid;
                break;
            }
            lo = mid + 1;
        } else {
            ++mid;
            break;
        }
    }
    int npad = e <= 0 ? 4 : e + 2;
    if (npad >= w) npad = w - 1;
    int fd = m == 0 ? d - 1 : d - mid + 1;
    write_f(out, m, neg, w - npad, fd, 0, npad);
    return true;
}

template <typename T>
bool write_real(std::string& out, T value, const EditDescriptor& desc) {
    switch (desc.kind) {
        case EditKind::f:
        case EditKind::e:
        case EditKind::es:
        case EditKind::en:
        case EditKind::d:
        case EditKind::g: break;
        default: return false;
    }
    const bool neg = std::signbit(value);
    if (!std::isfinite(value)) {
        write_infnan(out, std::isnan(value), neg, desc.w);
        return true;
    }
    const T m = neg ? -value : value;
    const int w = desc.w, d = desc.d, e = desc.e;
    switch (desc.kind) {
        case EditKind::e: return write_e(out, m, neg, w, d, desc.scale, e, 'E');
        case EditKind::d: return write_e(out, m, neg, w, d, desc.scale, e, 'D');
        case EditKind::es: return write_e(out, m, neg, w, d, 1, e, 'E');
        case EditKind::g: return write_g(out, m, neg, desc);
        case EditKind::en: write_en(out, m, neg, w, d, e); return true;
        default: write_f(out, m, neg, w, d, desc.scale); return true;
    }
}

}  // namespace

bool parse_descriptor(std::string_view text, EditDescriptor& out) {
    out = EditDescriptor{};
    char s[64];
    std::size_t n = 0;
    for (char c : text) {
        if (c == ' ') continue;
        if (n == sizeof s) return false;
        s[n++] = vt::to_upper_ascii(c);
    }
    std::string_view v(s, n);
    if (v.size() >= 2 && v.front() == '(' && v.back() == ')') v = v.substr(1, v.size() - 2);
    if (!parse_compact(v, out)) {
        out = EditDescriptor{};
        return false;
    }
    return true;
}

bool append_int(std::string& out, std::int64_t value, const EditDescriptor& desc) {
    return write_int(out, value, desc);
}

bool append_real(std::string& out, double value, const EditDescriptor& desc) {
    return write_real(out, value, desc);
}

bool append_real(std::string& out, float value, const EditDescriptor& desc) {
    return write_real(out, value, desc);
}

bool append_logical(std::string& out, bool value, const EditDescriptor& desc) {
    if (desc.kind != EditKind::l) return false;
    out.append(static_cast<std::size_t>(desc.w) - 1, ' ');
    out.push_back(value ? 'T' : 'F');
    return true;
}

namespace {
template <typename V>
std::string format_one(V value, std::string_view descriptor,
                       bool (*write)(std::string&, V, const EditDescriptor&)) {
    std::string r;
    EditDescriptor d;
    if (parse_descriptor(descriptor, d)) write(r, value, d);
    return r;
}
}  // namespace

std::string format_int(std::int64_t value, std::string_view descriptor) {
    return format_one<std::int64_t>(value, descriptor, append_int);
}
std::string format_real(double value, std::string_view descriptor) {
    return format_one<double>(value, descriptor, append_real);
}
std::string format_real(float value, std::string_view descriptor) {
    return format_one<float>(value, descriptor, append_real);
}
std::string format_logical(bool value, std::string_view descriptor) {
    return format_one<bool>(value, descriptor, append_logical);
}

// ---------------------------------------------------------------------------------------------
// List-directed reads

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool ends_value(char c) { return is_blank(c) || c == ',' || c == '/' || c == ';'; }

// Finds the one value of the record. Returns 0 with `token` set (empty for a null value),
// or the end-of-file status when there is nothing but blanks, or the bad-value status.
// A leading sign is taken off the token into `neg`.
int list_token(std::string_view text, std::string_view& token, bool& neg) {
    neg = false;
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i == text.size()) return read_status_end_of_file;
    token = {};
    if (text[i] == ',' || text[i] == '/') return 0;
    std::size_t j = i;
    while (j < text.size() && !ends_value(text[j])) ++j;
    token = text.substr(i, j - i);
    // Repeat count "r*c": one value c, or a null value when c is empty.
    std::size_t star = token.find('*');
    if (star != std::string_view::npos) {
        if (star == 0) return read_status_bad_value;
        for (std::size_t k = 0; k < star; ++k)
            if (!is_digit(token[k])) return read_status_bad_value;
        bool all_zero = true;
        for (std::size_t k = 0; k < star; ++k) all_zero = all_zero && token[k] == '0';
        if (all_zero) return read_status_bad_value;
        token = token.substr(star + 1);
        if (token.empty()) return 0;
    }
    if (token[0] == '+' || token[0] == '-') {
        neg = token[0] == '-';
        token = token.substr(1);
        if (token.empty()) return read_status_bad_value;
    }
    return 0;
}

// The number of a token without its sign: the whole of t must be the value.
template <typename I>
int token_int(std::string_view t, bool neg, I& value) {
    if (t.empty()) return read_status_bad_value;
    using U = std::make_unsigned_t<I>;
    const U limit = static_cast<U>(std::numeric_limits<I>::max()) + (neg ? 1u : 0u);
    U v = 0;
    for (char c : t) {
        if (!is_digit(c)) return read_status_bad_value;
        U dgt = static_cast<U>(c - '0');
        if (v > (limit - dgt) / 10) return read_status_bad_value;
        v = v * 10 + dgt;
    }
    value = neg ? static_cast<I>(0 - v) : static_cast<I>(v);
    return 0;
}

template <typename T>
int token_real(std::string_view t, bool neg, T& value);

template <typename T>
int read_real(std::string_view text, T& value) {
    std::string_view t;
    bool neg;
    int st = list_token(text, t, neg);
    if (st != 0 || t.empty()) return st;
    return token_real(t, neg, value);
}

template <typename T>
int token_real(std::string_view t, bool neg, T& value) {
    if (t.empty()) return read_status_bad_value;
    // The common spelling (digits, one point, an E exponent) goes to from_chars as it stands.
    if (is_digit(t[0]) || (t[0] == '.' && t.size() > 1 && is_digit(t[1]))) {
        T v{};
        const auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
        if (r.ec == std::errc() && r.ptr == t.data() + t.size()) {
            value = neg ? -v : v;
            return 0;
        }
    }
    std::string_view body = t;
    std::size_t i = 0;
    // Infinity and NaN, any case; NaN may carry a parenthesised payload.
    if (vt::equal_nocase(body, "inf") || vt::equal_nocase(body, "infinity")) {
        value = neg ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return 0;
    }
    if (body.size() >= 3 && vt::equal_nocase(body.substr(0, 3), "nan")) {
        std::string_view rest = body.substr(3);
        if (rest.empty() || (rest.front() == '(' && rest.back() == ')' && rest.size() >= 2)) {
            value = neg ? -std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::quiet_NaN();
            return 0;
        }
        return read_status_bad_value;
    }
    // Mantissa: digits with at most one point, at least one digit.
    // The number is copied in the form from_chars takes (sign, digits, point, "e", exponent); it
    // is at most three characters longer than the token (sign, "e+" for "1+5", terminator).
    char small[128];
    std::string large;
    char* buf = small;
    if (t.size() + 4 > sizeof small) {
        large.resize(t.size() + 4);
        buf = large.data();
    }
    std::size_t n = 0;
    auto put = [&](char c) { buf[n++] = c; };
    if (neg) put('-');
    std::size_t ndig = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (is_digit(c)) {
            ++ndig;
            put(c);
        } else if (c == '.' && !point) {
            point = true;
            put(c);
        } else {
            break;
        }
    }
    if (ndig == 0) return read_status_bad_value;
    // Exponent: a letter E, D or Q with an optional sign, or a sign alone, then digits.
    if (i < t.size()) {
        char c = vt::to_upper_ascii(t[i]);
        if (c == 'E' || c == 'D' || c == 'Q') ++i;
        else if (c != '+' && c != '-') return read_status_bad_value;
        put('e');
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) put(t[i++]);
        if (i == t.size()) return read_status_bad_value;
        for (; i < t.size(); ++i) {
            if (!is_digit(t[i])) return read_status_bad_value;
            put(t[i]);
        }
    }
    T v{};
    auto r = std::from_chars(buf, buf + n, v, std::chars_format::scientific | std::chars_format::fixed);
    if (r.ptr != buf + n) return read_status_bad_value;
    if (r.ec == std::errc::result_out_of_range) {
        // Too small gives zero or a subnormal; too large is refused rather than read as an
        // infinity.
        buf[n] = '\0';
        if constexpr (std::is_same_v<T, float>) v = std::strtof(buf, nullptr);
        else v = std::strtod(buf, nullptr);
        if (std::isinf(v)) return read_status_bad_value;
    }
    value = v;
    return 0;
}

template <typename I>
int read_int(std::string_view text, I& value) {
    std::string_view t;
    bool neg;
    int st = list_token(text, t, neg);
    if (st != 0 || t.empty()) return st;
    return token_int(t, neg, value);
}

// A whole token as one value: an optional sign, then the value and nothing else.
template <typename T>
int read_token(std::string_view t, T& value) {
    bool neg = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        neg = t[0] == '-';
        t = t.substr(1);
    }
    if constexpr (std::is_integral_v<T>) return token_int(t, neg, value);
    else return token_real(t, neg, value);
}

// Values of one record of a list read over several records. Blanks and commas separate values,
// "r*c" repeats c; null values, slashes and values beyond the last one wanted are refused.
template <typename T>
int read_record_values(std::string_view rec, T* out, std::size_t stride, std::size_t count, ListState& st) {
    std::size_t i = 0;
    const std::size_t n = rec.size();
    while (i < n) {
        const char c = rec[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == ',') {
            if (!st.value_since_comma) return read_status_bad_value;  // null value
            st.value_since_comma = false;
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && rec[j] != ' ' && rec[j] != '\t' && rec[j] != ',' && rec[j] != '\r') ++j;
        std::string_view tok = rec.substr(i, j - i);
        i = j;
        if (st.done >= count) return read_status_bad_value;  // more values than wanted
        std::size_t repeat = 1;
        const std::size_t star = tok.find('*');
        if (star != std::string_view::npos) {
            std::size_t r = 0;
            if (token_int(tok.substr(0, star), false, r) != 0 || r == 0) return read_status_bad_value;
            repeat = r;
            tok = tok.substr(star + 1);
        }
        T v{};
        if (tok.empty() || read_token(tok, v) != 0) return read_status_bad_value;
        if (repeat > count - st.done) return read_status_bad_value;
        for (std::size_t k = 0; k < repeat; ++k) out[(st.done + k) * stride] = v;
        st.done += repeat;
        st.value_since_comma = true;
    }
    return 0;
}

}  // namespace

int read_value_int(std::string_view token, std::int32_t& value) { return read_token(token, value); }
int read_value_real(std::string_view token, float& value) { return read_token(token, value); }
int read_value_double(std::string_view token, double& value) { return read_token(token, value); }

int read_list_record(std::string_view record, float* out, std::size_t stride, std::size_t count, ListState& state) {
    return read_record_values(record, out, stride, count, state);
}
int read_list_record(std::string_view record, double* out, std::size_t stride, std::size_t count,
                     ListState& state) {
    return read_record_values(record, out, stride, count, state);
}
int read_list_record(std::string_view record, std::int32_t* out, std::size_t stride, std::size_t count,
                     ListState& state) {
    return read_record_values(record, out, stride, count, state);
}

int read_list_int(std::string_view text, std::int32_t& value) { return read_int(text, value); }
int read_list_int8(std::string_view text, std::int64_t& value) { return read_int(text, value); }
int read_list_real(std::string_view text, float& value) { return read_real(text, value); }
int read_list_double(std::string_view text, double& value) { return read_real(text, value); }

}  // namespace vtfmt
