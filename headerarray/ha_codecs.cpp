// The named members of the numeric codec family: one line each over the generic template.
#include "headerarray/ha_codecs.hpp"

#include "headerarray/ha_codec.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace ha_codec {

// Two letters, capacity key and call-site numbers of each member.
template <> struct member<kind_r, kind_r> {
    // Explicit specialisations must be declared before any use that would instantiate member for
    // the same pair, so these stay above the HA_MEMBER lines. Each HA_MEMBER line has its own
    // entry here. The ten numbers are matched by position, so their order matters.
    static constexpr member_info info{"r_r", "mmrlr", {418, 406, 429, 360, 344, 371, 159, 146, 104, 83}};
};
template <> struct member<kind_r, kind_d> {
    static constexpr member_info info{"r_d", "mmrlr", {412, 400, 423, 354, 338, 365, 153, 140, 98, 77}};
};
template <> struct member<kind_r, kind_i> {
    // The capacity key follows the second kind of the pair, not the first: r_i, d_i, i_i, l_l and
    // q_q carry "mmrli", while the pairs ending in r or d carry "mmrlr".
    static constexpr member_info info{"r_i", "mmrli", {415, 403, 426, 357, 341, 368, 156, 143, 101, 80}};
};
template <> struct member<kind_d, kind_d> {
    static constexpr member_info info{"d_d", "mmrlr", {418, 406, 429, 360, 344, 371, 159, 146, 104, 83}};
};
template <> struct member<kind_d, kind_r> {
    static constexpr member_info info{"d_r", "mmrlr", {412, 400, 423, 354, 338, 365, 153, 140, 98, 77}};
};
template <> struct member<kind_d, kind_i> {
    static constexpr member_info info{"d_i", "mmrli", {415, 403, 426, 357, 341, 368, 156, 143, 101, 80}};
};
template <> struct member<kind_i, kind_i> {
    static constexpr member_info info{"i_i", "mmrli", {412, 400, 423, 354, 338, 365, 153, 140, 98, 77}};
};
template <> struct member<kind_i, kind_r> {
    static constexpr member_info info{"i_r", "mmrlr", {412, 400, 423, 354, 338, 365, 153, 140, 98, 77}};
};
template <> struct member<kind_i, kind_d> {
    static constexpr member_info info{"i_d", "mmrlr", {409, 397, 420, 351, 335, 362, 150, 137, 95, 74}};
};
template <> struct member<kind_l, kind_l> {
    static constexpr member_info info{"l_l", "mmrli", {412, 400, 423, 354, 338, 365, 153, 140, 98, 77}};
};
template <> struct member<kind_q, kind_q> {
    static constexpr member_info info{"q_q", "mmrli", {412, 400, 423, 354, 338, 365, 153, 140, 98, 77}};
};

}  // namespace ha_codec

namespace {

using namespace ha_codec;

// Gathers thirteen of the fifteen copy arguments into one copy_args; the source and destination
// views travel separately because their element types differ per member. Seven of the spans share
// one type, so two swapped arguments would still compile: keep this order in step with
// HA_COPY_ARGS.
ha_codec::copy_args make_copy_args(std::int32_t acdim, std::string_view copystyle, std::span<const std::int32_t> nssmap,
                                   std::span<const std::int32_t> ssdecn, std::span<const std::int64_t> ssmp,
                                   std::span<const std::int64_t> ssmpst, std::span<const std::int64_t> ssios,
                                   std::span<const std::int64_t> numtousearray, std::span<const std::int64_t> dimarray,
                                   std::span<const std::int64_t> stposarray, std::span<const std::int64_t> dimoutarray,
                                   std::int64_t sizeoutarray, std::int64_t stposoutarray) {
    ha_codec::copy_args c;
    c.acdim = acdim;
    c.copystyle = copystyle;
    c.nssmap = nssmap;
    c.ssdecn = ssdecn;
    c.ssmp = ssmp;
    c.ssmpst = ssmpst;
    c.ssios = ssios;
    c.numtousearray = numtousearray;
    c.dimarray = dimarray;
    c.stposarray = stposarray;
    c.dimoutarray = dimoutarray;
    c.sizeoutarray = sizeoutarray;
    c.stposoutarray = stposoutarray;
    return c;
}

}  // namespace

// Names the copier's parameters directly, so it expands only inside a function that uses exactly
// these names, including the ten that HA_COPY_PARAMS declares.
#define HA_COPY_ARGS                                                                                          \
    make_copy_args(acdim, copystyle, nssmap, ssdecn, ssmp, ssmpst, ssios, numtousearray, dimarray, stposarray, \
                   dimoutarray, sizeoutarray, stposoutarray)

// One module per pair of kind letters: x_y writes memory x as file y, reads file x into memory y.
#define HA_MEMBER(X, Y, KX, KY, MX, MY)                                                                        \
    namespace har_data_write_##X##_##Y {                                                                       \
    void write_header_##X##_##Y(std::int32_t unitnr, ha_view<const MX> array, indexing_types::indexer& index,  \
                                std::int64_t nnon_zero, bool issparse) {                                       \
        write_header<KX, KY>(unitnr, array, index, nnon_zero, issparse);                                       \
    }                                                                                                          \
    void read_header_##X##_##Y(std::int32_t unitnr, ha_view<MY> array, indexing_types::indexer& index,         \
                               bool issparse) {                                                                \
        read_header<KX, KY>(unitnr, array, index, issparse);                                                   \
    }                                                                                                          \
    void copy_header_##X##_##Y(HA_COPY_PARAMS, ha_view<const MX> array, std::span<const std::int64_t> dimoutarray, \
                               std::int64_t sizeoutarray, std::int64_t stposoutarray, ha_view<MY> outarray) {  \
        copy_header<KX, KY>(HA_COPY_ARGS, array, outarray);                                                    \
    }                                                                                                          \
    }

// The writer takes MX, the reader fills MY and the copier uses both: the r, d line below gives a
// writer taking floats and a reader filling doubles. The types must match the header's
// declarations, since a differing one would define a new overload and leave the declared function
// without a definition.
HA_MEMBER(r, r, kind_r, kind_r, float, float)
HA_MEMBER(r, d, kind_r, kind_d, float, double)
HA_MEMBER(r, i, kind_r, kind_i, float, std::int32_t)
HA_MEMBER(d, d, kind_d, kind_d, double, double)
HA_MEMBER(d, r, kind_d, kind_r, double, float)
HA_MEMBER(d, i, kind_d, kind_i, double, std::int32_t)
HA_MEMBER(i, i, kind_i, kind_i, std::int32_t, std::int32_t)
HA_MEMBER(i, r, kind_i, kind_r, std::int32_t, float)
HA_MEMBER(i, d, kind_i, kind_d, std::int32_t, double)
HA_MEMBER(l, l, kind_l, kind_l, bool, bool)
HA_MEMBER(q, q, kind_q, kind_q, std::int64_t, std::int64_t)

#undef HA_MEMBER
#undef HA_COPY_ARGS

// The counters of the kinds that keep their own.
namespace har_data_write_r_r {
// Overwrites nnon_zero rather than adding to it. With the default for enough, the largest 64-bit
// value, the limit does not cut the count short in practice; a value from ha_full_from lets it
// stop once the block is known to be full.
void compute_sparsity_r(ha_view<const float> array, indexing_types::indexer& index, std::int64_t& nnon_zero,
                        std::int64_t enough) {
    nnon_zero = count_stored<kind_r>(array, index, enough);
}
}  // namespace har_data_write_r_r
namespace har_data_write_d_d {
void compute_sparsity_d(ha_view<const double> array, indexing_types::indexer& index, std::int64_t& nnon_zero,
                        std::int64_t enough) {
    nnon_zero = count_stored<kind_d>(array, index, enough);
}
}  // namespace har_data_write_d_d
namespace har_data_write_i_i {
void compute_sparsity_i(ha_view<const std::int32_t> array, indexing_types::indexer& index, std::int64_t& nnon_zero,
                        std::int64_t enough) {
    nnon_zero = count_stored<kind_i>(array, index, enough);
}
}  // namespace har_data_write_i_i
namespace har_data_write_l_l {
void compute_sparsity_l(ha_view<const bool> array, indexing_types::indexer& index, std::int64_t& nnon_zero,
                        std::int64_t enough) {
    nnon_zero = count_stored<kind_l>(array, index, enough);
}
}  // namespace har_data_write_l_l
namespace har_data_write_q_q {
// Counting depends on the memory kind alone, so the template takes one kind here, not a pair.
void compute_sparsity_q(ha_view<const std::int64_t> array, indexing_types::indexer& index, std::int64_t& nnon_zero,
                        std::int64_t enough) {
    nnon_zero = count_stored<kind_q>(array, index, enough);
}
}  // namespace har_data_write_q_q

float ha_sparsity(std::int64_t nnon_zero, std::int64_t nelements) {
    // Without this, an empty array would divide 0 by 0 and yield NaN.
    if (nelements == 0) return 0.0f;
    // 25 stored of 100 gives 0.75. Counts above 2^24 may be rounded on conversion to float, so a
    // very large array with a few values left out can give exactly 0.
    return 1.0f - static_cast<float>(nnon_zero) / static_cast<float>(nelements);
}

// The comparison is strict: with a limit of 0.5, a share of exactly 0.5 is written full. Both
// settings are read at each call, so a limit taken from ha_full_from holds only while they stay
// unchanged.
bool ha_choose_sparse(float sparsity) {
    return vtbas1_variables::writesparseha && sparsity > vtbas1_variables::sparsehamaxfraction;
}

// Searches with the same two functions that make the real choice, so rounding near the limit
// cannot make the two disagree. With writesparseha off, every count is full and the result is 0.
std::int64_t ha_full_from(std::int64_t nelements) {
    // The choice only turns from sparse to full as the count grows (every step of the share is
    // monotone), so the first full count is found by halving.
    auto full = [&](std::int64_t c) { return !ha_choose_sparse(ha_sparsity(c, nelements)); };
    // Even a block with every value stored, whose share is 0, would be sparse; that takes a limit
    // below 0. The result is then a count that cannot be reached, and the search below may rely on
    // full(hi).
    if (!full(nelements)) return nelements + 1;
    std::int64_t lo = 0, hi = nelements;  // full(hi); the answer lies in [lo, hi]
    // For 10 elements and a limit of 0.5: mid 5 is full, so hi = 5; mid 2 is sparse, so lo = 3;
    // mid 4 is sparse, so lo = 5, and 5 is returned.
    while (lo < hi) {
        // Rounds down, so mid stays below hi and setting hi = mid always shrinks the range; the
        // subtraction form also avoids overflow in lo + hi.
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (full(mid)) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}
