// Ranking sorts and block copies.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "runtime/vt_sort.hpp"
#include "tests/support/death_helpers.hpp"

namespace {
// The order holds positions counted from 1 in the unsorted keys: sorted[k] equals keys[order[k] -
// 1]. For {3, 1, 2} ascending it is {2, 3, 1}, because the smallest key stood at position 2.
struct SortCase {
    std::vector<float> keys;
    bool down;
    std::vector<float> sorted;
    std::vector<std::int32_t> order;
};
}  // namespace

// The expected orders also fix how ties fall. In the ten-key case the two 3s stand at positions 2
// and 6; ascending lists 6 before 2, descending 2 before 6. A sort that orders equal keys
// otherwise fails here even if its keys come out right.
TEST(Sort, ExactPermutations) {
    for (const SortCase& c : {
             SortCase{{3, 1, 2}, false, {1, 2, 3}, {2, 3, 1}},
             SortCase{{3, 1, 2}, true, {3, 2, 1}, {1, 3, 2}},
             SortCase{{7, 6, 5, 4, 3, 2, 1}, false, {1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1}},
             SortCase{{5, 3, 9, 1, 7, 3, 8, 2, 6, 4}, false, {1, 2, 3, 3, 4, 5, 6, 7, 8, 9},
                      {4, 8, 6, 2, 10, 1, 9, 5, 7, 3}},
             SortCase{{5, 3, 9, 1, 7, 3, 8, 2, 6, 4}, true, {9, 8, 7, 6, 5, 4, 3, 3, 2, 1},
                      {3, 7, 5, 9, 1, 10, 2, 6, 8, 4}},
             SortCase{{4}, true, {4}, {1}},
         }) {
        vt::array1<float> list(static_cast<std::int64_t>(c.keys.size()));
        list.vec() = c.keys;
        // The order starts as zeros, so the sort itself has to number the positions.
        vt::array1<std::int32_t> order(list.size(), 0);
        vtqsort(static_cast<std::int32_t>(list.size()), c.down, list, order);
        EXPECT_EQ(list.vec(), c.sorted);
        EXPECT_EQ(order.vec(), c.order);
    }
    vt::array1<float> none{2, 1};
    vt::array1<std::int32_t> o{9, 9};
    // A count of zero leaves the keys alone, whatever the arrays hold.
    vtqsort(0, false, none, o);
    EXPECT_EQ(none.vec(), (std::vector<float>{2, 1}));
}

TEST(Sort, NotANumberSortsAfterEveryNumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    vt::array1<float> list{nan, 3, nan, 1, 2, 9, nan, 0, 5, 4};
    vt::array1<std::int32_t> order(10);
    vtqsort(10, false, list, order);
    // Three of the ten keys are not numbers, so the seven numbers fill places 1 to 7, from 0 up to
    // 9.
    for (std::int64_t i = 1; i <= 7; ++i) EXPECT_FALSE(std::isnan(list(i)));
    for (std::int64_t i = 8; i <= 10; ++i) EXPECT_TRUE(std::isnan(list(i)));
    EXPECT_EQ(list(1), 0.0f);
    EXPECT_EQ(list(7), 9.0f);
    vt::array1<float> all(50, nan);
    vt::array1<std::int32_t> o(50);
    // Every comparison with such a key is false, so a scan that waits for a comparison to turn
    // true would find no stop here.
    vtqsort(50, true, all, o);  // must end, every key in place
    std::vector<std::int32_t> seen(o.vec());
    // Sorted, the order must read 1 to 50, which proves that no position is lost or given twice.
    std::sort(seen.begin(), seen.end());
    for (std::int32_t i = 0; i < 50; ++i) EXPECT_EQ(seen[static_cast<std::size_t>(i)], i + 1);
}

TEST(Sort, LargeInputsSortWithConsistentPermutation) {
    // The fixed seed gives the same keys in each run. With 200000 keys and at most 1000 values
    // there are many ties, so the check below follows the order back to the original keys instead
    // of expecting one exact permutation.
    std::mt19937_64 gen(7);
    const std::int32_t n = 200000;
    std::vector<std::int64_t> keys(static_cast<std::size_t>(n));
    for (auto& k : keys) k = static_cast<std::int64_t>(gen() % 1000);
    std::vector<std::int64_t> list = keys;
    std::vector<std::int32_t> order(static_cast<std::size_t>(n));
    vtqsorti8(n, false, list.data(), order.data());
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    for (std::int32_t k = 0; k < n; ++k)
        EXPECT_EQ(list[static_cast<std::size_t>(k)], keys[static_cast<std::size_t>(order[static_cast<std::size_t>(k)] - 1)]);
    // Already sorted and all-equal inputs stay shallow.
    std::vector<std::int64_t> same(static_cast<std::size_t>(n), 3);
    vtqsorti8(n, true, same.data(), order.data());
    vtqsorti8(n, false, list.data(), order.data());
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
}

TEST(BlockCopy, CopiesExactlyTheBlock) {
    // 3 x 4 x 2 array, block rows 2..3, columns 2..4, layer 2.
    std::vector<float> a(24), b(24, -1.0f);
    // The source values are all different and the target is all -1, so a misplaced element shows
    // as well as a missing one.
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<float>(i + 1);
    std::string e;
    // The numbers come in groups of seven, one for each dimension: array sizes before the arrays,
    // then the block's first indices, then its extents. First index 2 with extent 3 means columns
    // 2 to 4.
    vteqar(3, 4, 2, 1, 1, 1, 1, a, b, 2, 2, 2, 1, 1, 1, 1, 2, 3, 1, 1, 1, 1, 1, e);
    for (int i3 = 1; i3 <= 2; ++i3)
        for (int i2 = 1; i2 <= 4; ++i2)
            for (int i1 = 1; i1 <= 3; ++i1) {
                // The first index runs fastest. Row 2, column 2, layer 2 is at 1 + 3 + 12 = 16,
                // where a holds 17.
                const std::size_t at = static_cast<std::size_t>((i1 - 1) + (i2 - 1) * 3 + (i3 - 1) * 12);
                const bool inside = i1 >= 2 && i2 >= 2 && i3 == 2;
                EXPECT_EQ(b[at], inside ? a[at] : -1.0f);
            }
    std::vector<float> c(6, 0.0f), d(6);
    for (std::size_t i = 0; i < 6; ++i) d[i] = static_cast<float>(10 + i);
    vteqr7(2, 3, 1, 1, 1, 1, 1, d, c, e);
    EXPECT_EQ(c, d);
    std::vector<double> x{1, 2, 3}, y{0, 0, 0};
    // An extent of 0 is a valid empty block: nothing is copied and y stays zero.
    vteqardbl(3, 1, 1, 1, 1, 1, 1, x, y, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, e);
    EXPECT_EQ(y, (std::vector<double>{0, 0, 0}));
}

TEST(BlockCopyDeath, ChecksTheBlockFirst) {
    std::vector<float> a(24), b(24);
    std::string e;
    // The third dimension has size 2, but first index 2 with extent 2 would reach index 3.
    VT_EXPECT_STOP(vteqar(3, 4, 2, 1, 1, 1, 1, a, b, 1, 1, 2, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, e), 4,
                   "E--TYPE: 1  POSITION: 330");
    // The first index is checked even when the extent is 0, so an empty block still needs a valid
    // start.
    VT_EXPECT_STOP(vteqar(3, 4, 2, 1, 1, 1, 1, a, b, 0, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, e), 4,
                   "E--TYPE: 1  POSITION: 110");
    VT_EXPECT_STOP(vteqar(3, 4, 2, 1, 1, 1, 1, a, b, 1, 1, 1, 1, 1, 1, 1, 1, -1, 1, 1, 1, 1, 1, e), 4,
                   "E--TYPE: 1  POSITION: 220");
}
