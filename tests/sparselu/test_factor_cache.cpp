// The kept factors' move into the nonzero storage: every element arrives as it stood, whatever
// the length and the alignment, although the pages already copied are given back on the way.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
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

// Work space handed back: the elements on pages wholly inside the range read as zero afterwards,
// those of its partial first and last pages and everything outside it stay as they stood, and
// the storage can be written again.
TEST(FactorCache, GivingBackWorkSpaceKeepsWhatLiesAroundIt) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto per_page = static_cast<std::int64_t>(page / 4);
    const struct {
        std::int64_t offset, count;
    } cases[] = {{0, 0}, {5, 100}, {0, per_page}, {1, per_page}, {3, 5 * per_page + 17}, {per_page, 3 * per_page}};
    for (const auto& c : cases) {
        std::vector<std::int32_t, lu_factor_cache::uninitialized_allocator<std::int32_t>> a;
        a.resize(static_cast<std::size_t>(8 * per_page + 64));
        for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::int32_t>(i) * 5 + 1;
        std::int32_t* const from = a.data() + c.offset;
        lu_factor_cache::give_back(from, c.count);
        for (std::size_t i = 0; i < a.size(); ++i) {
            const std::int32_t* p = a.data() + i;
            const bool inside = p >= from && p < from + c.count;
            const auto at = reinterpret_cast<std::uintptr_t>(p);
            const bool whole_page = inside && (at & ~(page - 1)) >= reinterpret_cast<std::uintptr_t>(from) &&
                                    (at | (page - 1)) < reinterpret_cast<std::uintptr_t>(from + c.count);
            const std::int32_t expected = whole_page ? 0 : static_cast<std::int32_t>(i) * 5 + 1;
            ASSERT_EQ(a[i], expected) << c.offset << "+" << c.count << " at " << i << (inside ? " inside" : "");
        }
        for (std::int64_t i = 0; i < c.count; ++i) from[i] = 7;
        for (std::int64_t i = 0; i < c.count; ++i) ASSERT_EQ(from[i], 7);
    }
}

// Leaves a heap block of this many bytes dirty and gives it back: the next request of its size
// may get it again.
void dirty_heap_block(std::size_t bytes) {
    void* dirty = std::malloc(bytes);
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xab, bytes);
    std::free(dirty);
}

// The trial's factor storage is taken without setting its elements, but a position the trial
// keeps as working space and never writes must not carry what the heap held before: the factors'
// row numbers go to the LU file whole, and two runs of one model must write the same file. A
// heap block left dirty by an earlier owner is handed out again, at each size, reading zero.
TEST(FactorCache, FactorStorageNeverCarriesWhatTheHeapHeldBefore) {
    for (const std::size_t n : {std::size_t(3), std::size_t(1000), std::size_t(1) << 15}) {
        SCOPED_TRACE(n);
        dirty_heap_block(n * sizeof(std::int32_t));
        std::vector<std::int32_t, lu_factor_cache::uninitialized_allocator<std::int32_t>> irnf;
        irnf.resize(n);
        std::vector<float, lu_factor_cache::uninitialized_allocator<float>> fact;
        fact.resize(n);
        std::size_t nonzero = 0;
        for (std::size_t i = 0; i < n; ++i) nonzero += (irnf[i] != 0) + (fact[i] != 0.0f);
        EXPECT_EQ(nonzero, 0u);
    }
}

// Small blocks' trials run one after another at the free end of the kept factors' pool: each
// room reads as zero whatever the trials before wrote past their factors (a failed trial, a
// spare room given back before a large block's trial, the pool grown past several large pages),
// the factors kept before stay as they stood until taken, each block taken copies out exactly
// what it kept, and once the last one is taken the next trial starts at the pool's beginning.
TEST(FactorCache, PooledTrialRoomsReadAsZeroAndKeptFactorsStayAsTheyStood) {
    lu_factor_cache::release();
    const struct {
        std::int64_t room, used;  // used 0: the trial failed and keeps nothing
        bool trim_before;
    } trials[] = {{100, 60, false},       {5000, 1200, false},          {1200, 0, false},
                  {700000, 400000, false}, {3000, 3000, true},          {std::int64_t{1} << 21, 1500000, false},
                  {17, 5, false},          {900000, 10, true},          {40000, 0, false}};
    constexpr std::size_t nt = std::size(trials);
    auto& kept = lu_factor_cache::blocks();
    kept.resize(nt);
    auto value = [](std::size_t b, std::int64_t i) { return static_cast<std::int32_t>(b * 1000003 + i * 7 + 1); };
    for (std::size_t b = 0; b < nt; ++b) {
        SCOPED_TRACE(b);
        if (trials[b].trim_before) lu_factor_cache::pool_trim();
        float* fact = nullptr;
        std::int32_t* irnf = nullptr;
        ASSERT_TRUE(lu_factor_cache::pool_room(trials[b].room, fact, irnf));
        std::int64_t nonzero = 0;
        for (std::int64_t i = 0; i < trials[b].room; ++i) nonzero += (fact[i] != 0.0f) + (irnf[i] != 0);
        EXPECT_EQ(nonzero, 0);
        // The trial writes the whole room, its factors first.
        std::fill(fact, fact + trials[b].room, -1.5f);
        std::fill(irnf, irnf + trials[b].room, -7);
        for (std::int64_t i = 0; i < trials[b].used; ++i) {
            fact[i] = static_cast<float>(value(b, i));
            irnf[i] = value(b, i);
        }
        if (trials[b].used == 0) continue;
        kept[b].used = trials[b].used;
        lu_factor_cache::keep_in_pool(kept[b], trials[b].used);
        kept[b].valid = true;
    }
    const float* first = kept[0].fact.data();
    for (std::size_t b = 0; b < nt; ++b) {
        SCOPED_TRACE(b);
        const std::int64_t used = trials[b].used;
        if (used == 0) continue;
        ASSERT_EQ(static_cast<std::int64_t>(kept[b].fact.size()), used);
        std::vector<float> fact(static_cast<std::size_t>(used) + 1, 9.0f);
        std::vector<std::int32_t> irnf(static_cast<std::size_t>(used) + 1, 9);
        // In two parts, as the driver takes a block whose storage grows in between.
        lu_factor_cache::take(kept[b], 0, used / 3, fact.data(), irnf.data());
        lu_factor_cache::take(kept[b], used / 3, used - used / 3, fact.data() + used / 3, irnf.data() + used / 3);
        std::int64_t wrong = 0;
        for (std::int64_t i = 0; i < used; ++i)
            wrong += (fact[i] != static_cast<float>(value(b, i))) + (irnf[i] != value(b, i));
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(fact[used], 9.0f);
        EXPECT_EQ(irnf[used], 9);
        lu_factor_cache::release(static_cast<std::int32_t>(b));
    }
    float* fact = nullptr;
    std::int32_t* irnf = nullptr;
    ASSERT_TRUE(lu_factor_cache::pool_room(1 << 16, fact, irnf));
    EXPECT_EQ(fact, first);
    std::int64_t nonzero = 0;
    for (std::int64_t i = 0; i < (1 << 16); ++i) nonzero += (fact[i] != 0.0f) + (irnf[i] != 0);
    EXPECT_EQ(nonzero, 0);
    lu_factor_cache::release();
}

// A large block's trial room: it reads as zero even where the heap held a dirty block of that
// size before (the heap raises its own bound for mapping as large blocks are given back), and
// after the trial its spare room goes back where it stands: the factors are not copied to
// storage of their size (which would hold them twice), and they stay as the trial wrote them.
TEST(FactorCache, LargeTrialRoomReadsZeroAndGivesItsSpareBackInPlace) {
    for (const std::size_t n : {std::size_t(1) << 18, (std::size_t(1) << 18) + 1000, std::size_t(3) << 20}) {
        SCOPED_TRACE(n);
        dirty_heap_block(n * sizeof(std::int32_t));
        std::vector<std::int32_t, lu_factor_cache::uninitialized_allocator<std::int32_t>> irnf;
        irnf.resize(n);
        std::size_t nonzero = 0;
        for (std::size_t i = 0; i < n; ++i) nonzero += irnf[i] != 0;
        EXPECT_EQ(nonzero, 0u);
        for (std::size_t i = 0; i < n; ++i) irnf[i] = static_cast<std::int32_t>(i) * 3 + 1;
        const std::int32_t* const at = irnf.data();
        const std::size_t used = n / 3 + 5;
        irnf.resize(used);
        lu_factor_cache::give_back_spare(irnf);
        EXPECT_EQ(irnf.data(), at);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < used; ++i) wrong += irnf[i] != static_cast<std::int32_t>(i) * 3 + 1;
        EXPECT_EQ(wrong, 0u);
    }
}

// The process's virtual size in bytes (VmSize).
std::size_t virtual_size() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0;
    char line[256];
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::sscanf(line, "VmSize: %llu kB", &kb) == 1) break;
    std::fclose(f);
    return static_cast<std::size_t>(kb) * 1024;
}

// Under a limit on the address space both arrays of the small blocks' pool get their room, and
// together they reserve a quarter of what the process had left at most: the rest is the run's.
// (A range of the whole size for the values left too little for the rows, which then went
// without, and held the values' reservation for good.)
TEST(FactorCache, PoolReservesAShareOfALimitedAddressSpace) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(30);
        const std::size_t before = virtual_size();
        const std::size_t limit = before + (std::size_t{6} << 30);
        const struct rlimit as{limit, limit};
        if (before == 0 || ::setrlimit(RLIMIT_AS, &as) != 0) ::_exit(10);
        {
            lu_factor_cache::pool_array<float> values;
            lu_factor_cache::pool_array<std::int32_t> rows(std::size_t{33} * 64);
            if (!values.reserve(100000)) ::_exit(1);
            if (!rows.reserve(100000)) ::_exit(2);
            values.data()[99999] = 1.0f;
            rows.data()[99999] = 7;
            const std::size_t grown = virtual_size() - before;
            if (grown > (limit - before) / 4 + (std::size_t{16} << 20)) ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no room for the values, 2: none for the rows, 3: more than a quarter";
}

}  // namespace
