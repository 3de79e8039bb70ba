// The data of the model: the two set mappings and the values over set 3, and the result they
// give.
#include <algorithm>
#include <random>

#include "model_inputs.hpp"

namespace model_inputs {

namespace {

// Bounds of the exact values q / 4: the absolute values of one cell's q add up to less than
// 2^23, so every partial sum of the cell, in any order, is a multiple of 1/4 below 2^21 and
// exact in single precision.
constexpr std::int64_t exact_sum_bound = (std::int64_t{1} << 23) - 1;
constexpr std::int64_t exact_q_bound = 400;
constexpr double random_low = -100.0, random_width = 200.0;

// A number in 0 .. n - 1 from 64 random bits, the same on every platform.
std::int64_t below(std::uint64_t bits, std::int64_t n) {
    return static_cast<std::int64_t>(((bits >> 32) * static_cast<std::uint64_t>(n)) >> 32);
}

bool in_sets(std::int32_t j, std::int32_t i, std::int32_t n1, std::int32_t n2) {
    return j >= 1 && j <= n1 && i >= 1 && i <= n2;
}

std::size_t cell(std::int32_t j, std::int32_t i, std::int32_t n1) {
    return static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(n1);
}

}  // namespace

namespace {
// Variant overflow: the first two entries of set 3 fall on one cell with values whose sum is
// beyond single precision.
model_data with_overflow(model_data d, const options& o) {
    if (o.variant != "overflow" || d.c3.size() < 2) return d;
    d.map1[1] = d.map1[0];
    d.map2[1] = d.map2[0];
    d.c3[0] = d.c3[1] = 3e38f;
    return d;
}
}  // namespace

model_data make_data(const options& o) {
    const std::size_t n3 = static_cast<std::size_t>(o.n3);
    std::mt19937_64 gen(o.seed);
    model_data d;
    d.map1.resize(n3);
    d.map2.resize(n3);
    d.c3.resize(n3);
    for (std::size_t k = 0; k < n3; ++k) {
        d.map1[k] = static_cast<std::int32_t>(1 + below(gen(), o.n1));
        d.map2[k] = static_cast<std::int32_t>(1 + below(gen(), o.n2));
    }
    if (o.variant == "map-range" && n3 > 0) d.map1[n3 / 2] = o.n1 + 1;

    if (o.values == value_kind::random) {
        for (float& v : d.c3)
            v = static_cast<float>(random_low + random_width * static_cast<double>(gen() >> 40) * 0x1p-24);
        return with_overflow(std::move(d), o);
    }
    // Exact values: each entry's bound follows from the number of entries of its cell.
    std::vector<std::int32_t> entries(static_cast<std::size_t>(o.n1) * static_cast<std::size_t>(o.n2), 0);
    for (std::size_t k = 0; k < n3; ++k)
        if (in_sets(d.map1[k], d.map2[k], o.n1, o.n2)) ++entries[cell(d.map1[k], d.map2[k], o.n1)];
    for (std::size_t k = 0; k < n3; ++k) {
        std::int64_t bound = exact_q_bound;
        if (in_sets(d.map1[k], d.map2[k], o.n1, o.n2))
            bound = std::min(bound, exact_sum_bound / entries[cell(d.map1[k], d.map2[k], o.n1)]);
        const std::int64_t q = below(gen(), 2 * bound + 1) - bound;
        d.c3[k] = static_cast<float>(q) * 0.25f;
    }
    return with_overflow(std::move(d), o);
}

std::vector<float> expected_wgt2(std::int32_t n1, std::int32_t n2, const std::vector<std::int32_t>& map1,
                                 const std::vector<std::int32_t>& map2, const std::vector<float>& c3) {
    std::vector<double> sum(
        static_cast<std::size_t>(std::max(n1, 0)) * static_cast<std::size_t>(std::max(n2, 0)), 0.0);
    const std::size_t n3 = std::min({map1.size(), map2.size(), c3.size()});
    for (std::size_t k = 0; k < n3; ++k)
        if (in_sets(map1[k], map2[k], n1, n2)) sum[cell(map1[k], map2[k], n1)] += static_cast<double>(c3[k]);
    std::vector<float> wgt2(sum.size());
    for (std::size_t c = 0; c < sum.size(); ++c) wgt2[c] = static_cast<float>(sum[c]);
    return wgt2;
}

}  // namespace model_inputs
