// Views of test vectors and strings as the header-array layer's array views.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "headerarray/ha_view.hpp"

template <class T>
ha_view<T> view(std::vector<T>& v) { return ha_view<T>(v.data(), static_cast<std::int64_t>(v.size())); }
template <class T>
ha_view<const T> cview(const std::vector<T>& v) {
    return ha_view<const T>(v.data(), static_cast<std::int64_t>(v.size()));
}
inline ha_view<char> view(std::string& s) { return {s.data(), static_cast<std::int64_t>(s.size())}; }
inline ha_view<const char> cview(const std::string& s) { return {s.data(), static_cast<std::int64_t>(s.size())}; }
