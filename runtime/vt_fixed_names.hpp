// A read-only view of names kept at one fixed width, one after the other (positions from 1):
// the compact form in which the element store holds its names.
#pragma once

#include <cstdint>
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

}  // namespace vt
