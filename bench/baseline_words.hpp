// What the hand-written baselines of bench_models share: their command-line words, their error
// message and the sums themselves.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace baseline_words {

// A whole decimal number, nothing after it.
inline bool to_int(std::string_view s, std::int64_t& v) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Writes "<program>: <what>" on the error stream; returns the exit code 1.
inline int fail(const char* program, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", program, what.c_str());
    return 1;
}

// WGT2 column by column (n1 rows): one pass over k, one double accumulator per cell, each sum
// rounded to single at the end; a k mapped outside the sets adds nothing.
inline std::vector<float> cell_sums(std::int64_t n1, std::int64_t n2, const std::vector<std::int32_t>& map1,
                                    const std::vector<std::int32_t>& map2, const std::vector<float>& c3) {
    std::vector<double> sum(static_cast<std::size_t>(n1 * n2), 0.0);
    for (std::size_t k = 0; k < c3.size(); ++k) {
        const std::int64_t j = map1[k], i = map2[k];
        if (j < 1 || j > n1 || i < 1 || i > n2) continue;
        sum[static_cast<std::size_t>((j - 1) + (i - 1) * n1)] += static_cast<double>(c3[k]);
    }
    std::vector<float> wgt2(sum.size());
    for (std::size_t c = 0; c < sum.size(); ++c) wgt2[c] = static_cast<float>(sum[c]);
    return wgt2;
}

}  // namespace baseline_words
