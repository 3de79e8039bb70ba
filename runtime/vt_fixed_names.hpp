// Read-only views of names by position from 1: names kept at one fixed width one after the other
// (the compact form in which the element store holds its names), and a run of string names.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <span>
#include <string>
#include <string_view>

#include "runtime/vt_text.hpp"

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

// The length without trailing blanks of the longest of count names of width characters side by
// side at p (0 when every one is blank). The block is read as a run of periods of
// lcm(width, 32) bytes, in each of which every byte lies in the same column of its name: one
// pass ORs the periods together (each byte XOR a blank, so that a byte other than a blank
// leaves a mark), eight bytes at a time in a loop the compiler vectorises, and the columns
// marked give the answer. Names wider than 64 are trimmed one by one.
inline std::size_t longest_name(const char* p, std::int64_t count, std::size_t width) {
    if (count <= 0 || width == 0) return 0;
    if (width > 64) {
        std::size_t m = 0;
        for (std::int64_t k = 0; k < count; ++k) m = std::max(m, vt::len_trim(std::string_view(p + k * width, width)));
        return m;
    }
    static_assert(std::endian::native == std::endian::little);
    constexpr std::uint64_t blanks8 = 0x2020202020202020ULL;
    constexpr std::size_t most_words = 63 * 32 / 8;  // lcm(63, 32), the longest period, in words
    const std::size_t period = std::lcm(width, std::size_t{32});
    const std::size_t words = period / 8;
    std::array<std::uint64_t, most_words> marks;
    std::fill_n(marks.begin(), words, std::uint64_t{0});
    const std::size_t bytes = static_cast<std::size_t>(count) * width;
    const std::size_t whole = bytes / period;
    const char* q = p;
    for (std::size_t c = 0; c < whole; ++c, q += period)
        for (std::size_t j = 0; j < words; ++j) {
            std::uint64_t w;
            std::memcpy(&w, q + 8 * j, 8);
            marks[j] |= w ^ blanks8;
        }
    // What is left, less than a period from its start: whole words, then the last bytes with
    // blanks after them.
    const std::size_t rest = bytes - whole * period;
    std::size_t j = 0;
    for (; 8 * j + 8 <= rest; ++j) {
        std::uint64_t w;
        std::memcpy(&w, q + 8 * j, 8);
        marks[j] |= w ^ blanks8;
    }
    if (8 * j < rest) {
        std::uint64_t w = blanks8;
        std::memcpy(&w, q + 8 * j, rest - 8 * j);
        marks[j] |= w ^ blanks8;
    }
    std::size_t longest = 0;
    for (std::size_t b = 0; b < period; ++b)
        if (((marks[b / 8] >> (8 * (b % 8))) & 0xffU) != 0) longest = std::max(longest, b % width + 1);
    return longest;
}

}  // namespace vt
