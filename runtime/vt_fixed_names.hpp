// Read-only views of names by position from 1: names kept at one fixed width one after the other
// (the compact form in which the element store holds its names), and a run of string names.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vt {

struct fixed_names_view {
    const char* data = nullptr;
    std::int64_t count = 0;
    std::int32_t width = 0;

    std::int64_t size() const { return count; }
    // Name at position i, blank-padded to the width.
    std::string_view operator()(std::int64_t i) const {
        return std::string_view(data + (i - 1) * width, static_cast<std::size_t>(width));
    }
};

// A run of names held as strings, read by position from 1 like the other name views.
struct string_run_view {
    std::span<const std::string> names;

    std::int64_t size() const { return static_cast<std::int64_t>(names.size()); }
    std::string_view operator()(std::int64_t i) const { return names[static_cast<std::size_t>(i - 1)]; }
};

}  // namespace vt
