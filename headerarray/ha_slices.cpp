// Copy and write checks, contiguous dimensions and slab computation.
#include "headerarray/ha_slices.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "runtime/termination.hpp"

namespace har_data_write_methods {

namespace {

// Validates copy and write requests, counts the leading dimensions that form one contiguous run,
// and cuts an array into slabs of bounded size. The two test functions share dims_of for the list
// lengths and check_input for the ranges, and a failed check ends the run through copy_stop, so
// returning means the request passed. determine_mem_cont_dim just ends its count at the first
// unsuitable dimension. The slab computation has its own limits and refusal, and no state is kept
// between calls.
constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();

// The exit call keeps the noreturn promise should error_stop come back. Failures of
// test_write_input are reported under this same routine name.
[[noreturn]] void copy_stop(const char* errmes) {
    termination::error_stop("copy_Header_r_r", errmes, termination::prog_err_id);
    std::exit(termination::exit_internal);
}

// Product of sizes; an overflow counts as too large for any output.
std::int64_t product(std::span<const std::int64_t> v, std::size_t n) {
    // Starting at 1 gives an empty dimension list, a scalar, the size 1.
    std::int64_t p = 1;
    for (std::size_t j = 0; j < n; ++j)
        if (__builtin_mul_overflow(p, v[j], &p)) return huge;
    return p;
}

// A negative acdim counts as no dimensions. Lists may be longer than n but not shorter, which is
// what lets the callers index entries 0 to n-1 without further tests.
std::size_t dims_of(std::int32_t acdim, std::initializer_list<std::size_t> sizes) {
    const auto n = static_cast<std::size_t>(std::max(acdim, 0));
    for (std::size_t s : sizes)
        if (s < n) copy_stop("E-Request shorter than its dimension count");
    return n;
}

void check_input(std::size_t n, std::span<const std::int32_t> nssmap, std::span<const std::int64_t> stposarray,
                 std::span<const std::int64_t> dimarray, std::span<const std::int64_t> numtousearray) {
    for (std::size_t j = 0; j < n; ++j)
        if (nssmap[j] > 0 && stposarray[j] != 1) copy_stop("no mapping allowed with CStPos/=1");
    // Start plus count minus 1 is the last position used: start 3 with count 4 ends at 6 and is
    // refused for an extent of 5.
    for (std::size_t j = 0; j < n; ++j)
        if (stposarray[j] + numtousearray[j] - 1 > dimarray[j]) copy_stop("Out of Range input Carray");
}

}  // namespace

void test_copy_input(std::int32_t acdim, bool copywithgaps, std::span<const std::int32_t> nssmap,
                     std::span<const std::int64_t> stposarray, std::span<const std::int64_t> dimarray,
                     std::span<const std::int64_t> numtousearray, std::span<const std::int64_t> dimoutarray,
                     std::int64_t stposoutarray, std::int64_t sizeoutarray) {
    const std::size_t n = dims_of(acdim, {nssmap.size(), stposarray.size(), dimarray.size(), numtousearray.size()});
    if (copywithgaps && dimoutarray.size() < n) copy_stop("E-Request shorter than its dimension count");
    check_input(n, nssmap, stposarray, dimarray, numtousearray);
    const std::int64_t copysize = product(numtousearray, n);
    // Without gaps the values are packed, so the room needed is the count copied. With gaps the
    // output keeps its own extents, and their full product is needed instead.
    std::int64_t needed = copysize;
    if (copywithgaps) {
        for (std::size_t j = 0; j < n; ++j)
            if (numtousearray[j] > dimoutarray[j]) copy_stop("Out of range COutarray");
        // A dimension with a count of 0 or 1 is exempt from this comparison of extents.
        for (std::size_t j = 0; j < n; ++j)
            if (numtousearray[j] >= 2 && dimoutarray[j] > dimarray[j]) copy_stop("OutArray larger than CInArray in 'gaps'");
        needed = product(dimoutarray, n);
    }
    // An empty copy needs no room. Otherwise the last position written is compared: start 5 with 6
    // values ends at 10, so sizeoutarray must be at least 10.
    if (copysize > 0) {
        std::int64_t last;
        if (needed == huge || __builtin_add_overflow(stposoutarray, needed - 1, &last) || last > sizeoutarray)
            copy_stop("OutArray to small for Ccopy");
    }
}

void test_write_input(std::span<const std::int64_t> stposarray, std::span<const std::int64_t> numtousearray,
                      std::span<const std::int64_t> dimarray, std::span<const std::int32_t> nssmap,
                      std::int32_t acdim) {
    const std::size_t n = dims_of(acdim, {nssmap.size(), stposarray.size(), dimarray.size(), numtousearray.size()});
    check_input(n, nssmap, stposarray, dimarray, numtousearray);
}

std::int32_t determine_mem_cont_dim(std::int32_t acdim, std::span<const std::int64_t> numtousearray,
                                    std::span<const std::int64_t> dimarray, std::span<const std::int32_t> nssmap,
                                    std::span<const std::int64_t> stposarray) {
    // Counting ends at the first dimension that fails, since whole dimensions after a partial one
    // no longer adjoin in memory. Counts 4,5,3 in extents 4,5,6, plain and from 1, give 2.
    std::int32_t k = 0;
    for (std::int32_t j = 0; j < acdim; ++j) {
        const auto u = static_cast<std::size_t>(j);
        if (u >= numtousearray.size() || u >= dimarray.size() || u >= nssmap.size() || u >= stposarray.size()) break;
        if (numtousearray[u] != dimarray[u] || nssmap[u] != 0 || stposarray[u] != 1) break;
        ++k;
    }
    return k;
}

std::int32_t compute_appropriate_slice(std::int32_t acdim, std::span<const std::int64_t> numtousearray,
                                       std::int64_t maxwrt, vt::array1<slab_bounds>& st_end_pos,
                                       vt::array1<std::int64_t>& nwrites) {
    auto refuse = [] {
        termination::error_stop("compute_appropriate_slice", "E-Slab request out of range", termination::prog_err_id);
        std::exit(termination::exit_internal);
    };
    if (acdim < 1 || acdim > max_slab_dims || numtousearray.size() < static_cast<std::size_t>(acdim)) refuse();
    const auto n = static_cast<std::size_t>(acdim);
    // P(j), j = 1..acdim at [j-1]; S(j) the stride of dimension j within the part.
    std::array<std::int64_t, max_slab_dims> P{}, S{};
    // Counts 4,3,2 give strides S = 1,4,12 and running products P = 4,12,24.
    for (std::size_t j = 0; j < n; ++j) {
        if (numtousearray[j] < 1) refuse();
        S[j] = (j == 0) ? 1 : P[j - 1];
        if (__builtin_mul_overflow(S[j], numtousearray[j], &P[j])) refuse();
    }
    // Keeping maxwrt within the total guarantees that the search for k below ends inside the
    // array.
    if (maxwrt < 1 || maxwrt > P[n - 1]) refuse();

    // Dimension k is the one that gets cut; those before it stay whole and those after it are held
    // at one index per slab. With counts 4,3,2 and maxwrt 10, k is the second dimension, istep is
    // 2, ncyc is 2 and nhigh is 2, giving 4 slabs.
    std::size_t k = 0;
    while (P[k] < maxwrt) ++k;
    const std::int64_t istep = maxwrt / S[k];
    const std::int64_t ncyc = (numtousearray[k] + istep - 1) / istep;
    const std::int64_t nhigh = P[n - 1] / P[k];
    const std::int64_t nrec = ncyc * nhigh;
    if (nrec > std::numeric_limits<std::int32_t>::max()) refuse();

    nwrites.assign(nrec, 0);
    st_end_pos.assign(nrec, slab_bounds{});
    std::int64_t e = 0;  // values before the slab
    for (std::int64_t r = 1; r <= nrec; ++r) {
        const std::int64_t m = (r - 1) % ncyc + 1;
        // The last slab of a cycle takes the remainder of dimension k, so the example yields
        // 8,4,8,4 values, 24 in total.
        nwrites(r) = (m < ncyc) ? istep * S[k] : (numtousearray[k] - (ncyc - 1) * istep) * S[k];
        slab_bounds& b = st_end_pos(r);
        b.fill(1);
        for (std::size_t j = 0; j < n; ++j) {
            // The offsets of the slab's first and last value are turned into indices. Slab 2 of
            // the example covers offsets 8 to 11, giving bounds 1-4, 3-3 and 1-1.
            b[2 * j] = (e % P[j]) / S[j] + 1;
            b[2 * j + 1] = ((e + nwrites(r) - 1) % P[j]) / S[j] + 1;
        }
        e += nwrites(r);
    }
    return static_cast<std::int32_t>(nrec);
}

}  // namespace har_data_write_methods
