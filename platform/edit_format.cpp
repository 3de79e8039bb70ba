// First cut of the number-formatting engine (integers and the common real forms).
#include "platform/edit_format.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vtfmt {

namespace {
struct Desc {
    int scale = 0;
    char kind = 'G';
    bool es = false;
    int w = 0;
    int d = 0;
    int e = 2;
    int m = -1;
};

Desc parse(std::string_view s) {
    Desc r;
    std::size_t i = 0;
    auto num = [&]() {
        int v = 0;
        bool neg = false;
        if (i < s.size() && s[i] == '-') { neg = true; ++i; }
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) v = v * 10 + (s[i++] - '0');
        return neg ? -v : v;
    };
    if (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '-')) {
        int v = num();
        if (i < s.size() && (s[i] == 'P' || s[i] == 'p')) { r.scale = v; ++i; }
    }
    if (i < s.size()) r.kind = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i++])));
    if (i < s.size() && (s[i] == 'S' || s[i] == 's')) { r.es = true; ++i; }
    r.w = num();
    if (i < s.size() && s[i] == '.') { ++i; r.d = num(); r.m = r.d; }
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) { ++i; r.e = num(); }
    return r;
}

std::string fit(std::string t, int w) {
    if (w <= 0) return t;
    if (static_cast<int>(t.size()) > w) return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - t.size(), ' ') + t;
}
}  // namespace

std::string format_int(std::int64_t value, std::string_view descriptor) {
    Desc d = parse(descriptor);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
    return fit(buf, d.w);
}

std::string format_real(double value, std::string_view descriptor) {
    Desc d = parse(descriptor);
    char buf[128];
    if (d.kind == 'F') {
        std::snprintf(buf, sizeof buf, "%.*f", d.d, value);
    } else {
        std::snprintf(buf, sizeof buf, "%.*E", d.scale > 0 ? d.d - 1 : d.d, value);
    }
    return fit(buf, d.w);
}

std::string format_real(float value, std::string_view descriptor) {
    return format_real(static_cast<double>(value), descriptor);
}

namespace {
template <typename T, typename Parse>
int read_one(std::string_view text, T& value, Parse parse_fn) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size()) return -1;
    if (text[i] == ',' || text[i] == '/') return 0;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != ',' && text[j] != '/' && text[j] != '\t') ++j;
    std::string tok(text.substr(i, j - i));
    T v{};
    if (!parse_fn(tok, v)) return 1;
    value = v;
    return 0;
}
}  // namespace

int read_list_int(std::string_view text, std::int32_t& value) {
    return read_one(text, value, [](const std::string& t, std::int32_t& v) {
        auto r = std::from_chars(t.data() + (t[0] == '+' ? 1 : 0), t.data() + t.size(), v);
        return r.ec == std::errc() && r.ptr == t.data() + t.size();
    });
}
int read_list_int8(std::string_view text, std::int64_t& value) {
    return read_one(text, value, [](const std::string& t, std::int64_t& v) {
        auto r = std::from_chars(t.data() + (t[0] == '+' ? 1 : 0), t.data() + t.size(), v);
        return r.ec == std::errc() && r.ptr == t.data() + t.size();
    });
}
int read_list_double(std::string_view text, double& value) {
    return read_one(text, value, [](const std::string& t, double& v) {
        char* end = nullptr;
        v = std::strtod(t.c_str(), &end);
        return end == t.c_str() + t.size();
    });
}
int read_list_real(std::string_view text, float& value) {
    double d = value;
    int st = read_list_double(text, d);
    if (st == 0) value = static_cast<float>(d);
    return st;
}

}  // namespace vtfmt
