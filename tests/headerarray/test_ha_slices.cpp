// Copy checks, contiguous leading dimensions and the slabs of old-layout records.
#include <gtest/gtest.h>

#include <vector>

#include "headerarray/ha_slices.hpp"
#include "ha_test_util.hpp"
#include "tests/support/death_helpers.hpp"

using namespace har_data_write_methods;
using V = std::vector<std::int64_t>;
using I = std::vector<std::int32_t>;

namespace {

// One table serves both copy tests: rows without a stop text must return, the others must end the
// process.
struct CopyCase {
    const char* what;
    bool gaps;
    I nssmap;
    // One entry per dimension, with starts counted from 1. Start 3 and count 4 take values 3 to 6,
    // so an input of size 6 passes and one of size 5 stops.
    V stpos, dims, num, dimout;
    // In the packed rows 2x3 = 6 values written from position 5 end at 10, so an output of size 9
    // is one short.
    std::int64_t stposout, sizeout;
    const char* stop;  // nullptr: passes
};

// With gaps the whole output layout counts, not just the values written: a 3x3 output from
// position 2 needs 2+9-1 = 10 places, so size 9 stops although the last value lands at 9. An
// output dimension may exceed the input's (5 against 4) only where a single layer is taken. The
// huge row has 2^40 * 2^30 = 2^70 places, more than 64 bits hold, so the check must not let the
// product wrap.
const CopyCase copy_cases[] = {
    {"mapped with start 2", false, {1}, {2}, {5}, {3}, {5}, 1, 10, "no mapping allowed with CStPos/=1"},
    {"shifted with start 2", false, {-1}, {2}, {5}, {3}, {5}, 1, 10, nullptr},
    {"inside the input", false, {0}, {3}, {6}, {4}, {4}, 1, 10, nullptr},
    {"beyond the input", false, {0}, {3}, {5}, {4}, {4}, 1, 10, "Out of Range input Carray"},
    {"packed, fits", false, {0, 0}, {1, 1}, {2, 3}, {2, 3}, {2, 3}, 5, 10, nullptr},
    {"packed, one short", false, {0, 0}, {1, 1}, {2, 3}, {2, 3}, {2, 3}, 5, 9, "OutArray to small for Ccopy"},
    {"gaps, output too small", true, {0, 0}, {1, 1}, {2, 3}, {2, 3}, {2, 2}, 1, 100, "Out of range COutarray"},
    {"gaps, output larger", true, {0, 0}, {1, 1}, {4, 3}, {2, 3}, {5, 3}, 1, 100,
     "OutArray larger than CInArray in 'gaps'"},
    {"gaps, single layer may be larger", true, {0, 0}, {1, 1}, {4, 3}, {1, 3}, {5, 3}, 1, 100, nullptr},
    {"gaps, space of the output counts", true, {0, 0}, {1, 1}, {4, 3}, {2, 3}, {3, 3}, 2, 9,
     "OutArray to small for Ccopy"},
    {"count 0 skips the size check", false, {0, 0}, {1, 1}, {2, 3}, {2, 0}, {2, 3}, 50, 1, nullptr},
    {"huge output sizes", true, {0, 0}, {1, 1}, {V::value_type{1} << 40, 1 << 30}, {2, 2},
     {V::value_type{1} << 40, 1 << 30}, 1, INT64_MAX, "OutArray to small for Ccopy"},
};

TEST(CopyChecks, PassingRequestsReturn) {
    // There is nothing to compare: a failed check ends the process, so coming back from the call
    // is the result.
    for (const CopyCase& c : copy_cases) {
        if (c.stop != nullptr) continue;
        test_copy_input(static_cast<std::int32_t>(c.dims.size()), c.gaps, c.nssmap, c.stpos, c.dims, c.num, c.dimout,
                        c.stposout, c.sizeout);
    }
    test_write_input(V{3}, V{4}, V{6}, I{0}, 1);
}

TEST(CopyChecksDeathTest, FailingRequestsStopWithTheirMessage) {
    for (const CopyCase& c : copy_cases) {
        if (c.stop == nullptr) continue;
        // The stop text is used as a regular expression, cut to its first 20 characters. The
        // question mark before copy_Header_r_r belongs to the expression too and makes the blank
        // before it optional.
        EXPECT_EXIT((vt_test::terminal_to_stderr(),
                     test_copy_input(static_cast<std::int32_t>(c.dims.size()), c.gaps, c.nssmap, c.stpos, c.dims,
                                     c.num, c.dimout, c.stposout, c.sizeout)),
                    ::testing::ExitedWithCode(4), std::string("ERROR RETURN FROM ROUTINE: ?copy_Header_r_r.*\n.*") + "\\(?" +
                                                       std::string(c.stop).substr(0, 20))
            << c.what;
    }
    // Values 3 to 6 are asked for again, now from an input of size 5 instead of the 6 that passes
    // above.
    EXPECT_EXIT((vt_test::terminal_to_stderr(), test_write_input(V{3}, V{4}, V{5}, I{0}, 1)),
                ::testing::ExitedWithCode(4), "Out of Range input Carray");
}

TEST(MemContDim, LeadingWholeDimensions) {
    // The count stops at the first dimension that is not taken whole, from position 1 and
    // unmapped. With {4,2,2} the second is partial, so the answer is 1 even though the third is
    // whole.
    V dims{4, 3, 2}, st{1, 1, 1};
    EXPECT_EQ(determine_mem_cont_dim(3, V{4, 3, 1}, dims, I{0, 0, 0}, st), 2);
    EXPECT_EQ(determine_mem_cont_dim(3, V{4, 2, 2}, dims, I{0, 0, 0}, st), 1);
    EXPECT_EQ(determine_mem_cont_dim(3, V{4, 3, 2}, dims, I{1, 0, 0}, st), 0);
    EXPECT_EQ(determine_mem_cont_dim(3, V{4, 3, 2}, dims, I{0, 0, 0}, st), 3);
    EXPECT_EQ(determine_mem_cont_dim(3, V{4, 3, 2}, dims, I{0, 0, 0}, V{2, 1, 1}), 0);
    EXPECT_EQ(determine_mem_cont_dim(0, V{}, V{}, I{}, V{}), 0);
}

struct SlabCase {
    V num;
    // The largest number of values one slab may hold.
    std::int64_t maxwrt;
    V nwrites;
    std::vector<V> first_bounds;  // bounds of the first slabs, rows 1..2*acdim
};

// A slab takes whole leading dimensions and cuts the next one. For 100x200 with a limit of 7996,
// 79 columns fit (7900 values), so 200 columns split into 79, 79 and 42, the last with 4200
// values. For 3x4x5 with a limit of 10, three columns make 9 values and the fourth makes a slab of
// 3, because a slab does not run on into the next layer.
const SlabCase slab_cases[] = {
    {{10000}, 7996, {7996, 2004}, {{1, 7996}, {7997, 10000}}},
    {{100, 200}, 7996, {7900, 7900, 4200}, {{1, 100, 1, 79}, {1, 100, 80, 158}, {1, 100, 159, 200}}},
    {{3, 4, 5}, 10, {9, 3, 9, 3, 9, 3, 9, 3, 9, 3}, {{1, 3, 1, 3, 1, 1}, {1, 3, 4, 4, 1, 1}, {1, 3, 1, 3, 2, 2}}},
    {{3, 4, 5}, 60, {60}, {{1, 3, 1, 4, 1, 5}}},
    {{7, 1, 1, 1, 1, 1, 2}, 3, {3, 3, 1, 3, 3, 1}, {{1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}},
};

TEST(Slabs, ExamplesAndCoverage) {
    for (const SlabCase& c : slab_cases) {
        vt::array1<slab_bounds> bounds;
        vt::array1<std::int64_t> nwrites;
        const auto acdim = static_cast<std::int32_t>(c.num.size());
        std::int32_t nrec = compute_appropriate_slice(acdim, c.num, c.maxwrt, bounds, nwrites);
        ASSERT_EQ(nrec, static_cast<std::int32_t>(c.nwrites.size()));
        EXPECT_EQ(nwrites.vec(), c.nwrites);
        for (std::size_t r = 0; r < c.first_bounds.size(); ++r) {
            V got(bounds(static_cast<std::int64_t>(r) + 1).begin(),
                  bounds(static_cast<std::int64_t>(r) + 1).begin() + 2 * acdim);
            EXPECT_EQ(got, c.first_bounds[r]) << "slab " << r + 1;
            // The rows beyond the dimensions in use must hold 1, so that unused dimensions count
            // as size 1.
            for (std::size_t row = 2 * acdim; row < slab_rows; ++row) EXPECT_EQ(bounds(r + 1)[row], 1);
        }
        // Every value of the part lies in exactly one slab, in column-major order.
        std::int64_t total = 1;
        for (std::int64_t n : c.num) total *= n;
        // The number of values covered so far, which is also the zero-based offset where the next
        // slab must start. For 3x4x5 the second slab starts at column 4, offset (4-1)*3 = 9, just
        // after the 9 values of the first. Equal offsets rule out both gaps and overlaps.
        std::int64_t next = 0;
        for (std::int32_t r = 1; r <= nrec; ++r) {
            std::int64_t count = 1, first = 0, stride = 1;
            for (std::int32_t j = 0; j < acdim; ++j) {
                count *= bounds(r)[2 * j + 1] - bounds(r)[2 * j] + 1;
                first += (bounds(r)[2 * j] - 1) * stride;
                stride *= c.num[static_cast<std::size_t>(j)];
            }
            EXPECT_EQ(count, nwrites(r));
            EXPECT_EQ(first, next);
            next += count;
        }
        EXPECT_EQ(next, total);
    }
}

TEST(SlabsDeathTest, RequestsOutsideTheLimitsStop) {
    vt::array1<slab_bounds> b;
    vt::array1<std::int64_t> n;
    // V(8, 1) with round brackets is eight ones. Eight dimensions stop, while the last row of the
    // table above passes with seven.
    EXPECT_EXIT((vt_test::terminal_to_stderr(), compute_appropriate_slice(8, V(8, 1), 1, b, n)),
                ::testing::ExitedWithCode(4), "Slab request out of range");
    EXPECT_EXIT((vt_test::terminal_to_stderr(), compute_appropriate_slice(2, V{3, 0}, 1, b, n)),
                ::testing::ExitedWithCode(4), "Slab request out of range");
    // A limit above the 3 values there are stops; a limit equal to the total is allowed, as in the
    // 3x4x5 row with 60.
    EXPECT_EXIT((vt_test::terminal_to_stderr(), compute_appropriate_slice(1, V{3}, 4, b, n)),
                ::testing::ExitedWithCode(4), "Slab request out of range");
}

}  // namespace
