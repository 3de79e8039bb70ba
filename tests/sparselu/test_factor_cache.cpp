// The kept factors' move into the nonzero storage: every element arrives as it stood, whatever
// the length and the alignment, although the pages already copied are given back on the way.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sparselu/factor_cache.hpp"

namespace {

TEST(FactorCache, MoveOutCopiesEveryElementWhileGivingPagesBack) {
    // Lengths around a page and around the copy's 4 MiB steps, from aligned and unaligned starts.
    constexpr std::int64_t step = (std::int64_t{4} << 20) / 4;
    const struct {
        std::int64_t count, offset;
    } cases[] = {{0, 0}, {1, 3}, {1023, 1}, {1024, 0}, {4097, 5}, {step - 1, 0}, {step, 7}, {step + 1, 1},
                 {3 * step + 12345, 3}};
    for (const auto& c : cases) {
        std::vector<std::int32_t> src(static_cast<std::size_t>(c.count + c.offset + 8));
        for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::int32_t>(i) * 7 + 1;
        const std::vector<std::int32_t> before = src;
        std::vector<std::int32_t> dst(static_cast<std::size_t>(c.count), -1);
        lu_factor_cache::move_out(src.data() + c.offset, c.count, dst.data());
        for (std::int64_t i = 0; i < c.count; ++i)
            ASSERT_EQ(dst[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(c.offset + i)])
                << "count " << c.count << " offset " << c.offset << " at " << i;
        // What lies before and after the moved range is the caller's and stays.
        for (std::int64_t i = 0; i < c.offset; ++i)
            EXPECT_EQ(src[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]);
        for (std::size_t i = static_cast<std::size_t>(c.offset + c.count); i < src.size(); ++i)
            EXPECT_EQ(src[i], before[i]);
    }
}

// The kept factors' spare room goes back to the system: the elements stay as they stood, and the
// storage can still be grown, written and given back as any other.
TEST(FactorCache, GivingBackTheSpareRoomKeepsEveryElement) {
    const std::int64_t counts[] = {0, 1, 1023, 1024, 1025, 4096 * 3 + 17, 1 << 20};
    for (const std::int64_t count : counts) {
        std::vector<std::int32_t, lu_factor_cache::uninitialized_allocator<std::int32_t>> a;
        a.resize(static_cast<std::size_t>(count) + (std::size_t{1} << 21));
        for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::int32_t>(i) * 3 + 2;
        a.resize(static_cast<std::size_t>(count));
        lu_factor_cache::give_back_spare(a);
        for (std::int64_t i = 0; i < count; ++i)
            ASSERT_EQ(a[static_cast<std::size_t>(i)], static_cast<std::int32_t>(i) * 3 + 2) << count << " at " << i;
        a.resize(a.capacity());
        for (std::size_t i = static_cast<std::size_t>(count); i < a.size(); ++i) a[i] = 5;
        EXPECT_EQ(a.back(), 5);
    }
}

}  // namespace
