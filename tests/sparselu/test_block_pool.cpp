// The pool of the analysis lists: size classes, reuse of freed blocks, and a restart and a
// release that leave blocks in use alone. The allocator of the analysis's large arrays.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "sparselu/block_pool.hpp"

namespace {

using sparselu::block_pool;

TEST(BlockPool, ClassesHoldTheirSizesWithLittleWaste) {
    struct row {
        std::size_t bytes, block;
    } const table[] = {{1, 16},
                       {16, 16},
                       {17, 24},
                       {24, 24},
                       {25, 32},
                       {33, 48},
                       {48, 48},
                       {49, 64},
                       {12 * 1024, 12 * 1024},
                       {12 * 1024 + 1, 16 * 1024},
                       {(std::size_t{3} << 30) + 1, std::size_t{4} << 30}};
    for (const auto& r : table)
        EXPECT_EQ(block_pool::class_size(block_pool::class_of(r.bytes)), r.block) << r.bytes;
    // Every size up to 64 KiB fits its block, which wastes at most a third of it.
    for (std::size_t b = 1; b <= 65536; ++b) {
        const std::size_t got = block_pool::class_size(block_pool::class_of(b));
        ASSERT_GE(got, b);
        ASSERT_LE(got, std::max<std::size_t>(16, b + b / 2)) << b;
    }
}

TEST(BlockPool, BlocksDoNotOverlapAndFreedOnesAreReused) {
    block_pool pool;
    std::vector<std::pair<unsigned char*, std::size_t>> blocks;
    const std::size_t sizes[] = {16, 40, 100, 3000, 9u << 20, 24, 64 * 1024};
    for (int round = 0; round < 3; ++round)
        for (std::size_t s : sizes) {
            auto* p = static_cast<unsigned char*>(pool.allocate(s));
            std::memset(p, static_cast<int>(blocks.size() & 0xff), s);
            blocks.emplace_back(p, s);
        }
    for (std::size_t k = 0; k < blocks.size(); ++k)
        for (std::size_t t = 0; t < blocks[k].second; t += 97) ASSERT_EQ(blocks[k].first[t], k & 0xff) << k;
    EXPECT_EQ(pool.live_blocks(), blocks.size());
    // A freed block serves the next request of its class, not one of another class.
    pool.deallocate(blocks[2].first, 100);
    EXPECT_NE(pool.allocate(3000), blocks[2].first);
    EXPECT_EQ(pool.allocate(110), blocks[2].first);
    // No restart while blocks are in use; after all are freed the same storage is carved again.
    const std::size_t reserved = pool.reserved_bytes();
    pool.reset();
    EXPECT_NE(pool.allocate(16), blocks[0].first);
    block_pool fresh;
    std::vector<void*> first;
    for (std::size_t s : sizes) first.push_back(fresh.allocate(s));
    for (std::size_t k = 0; k < first.size(); ++k) fresh.deallocate(first[k], sizes[k]);
    fresh.reset();
    const std::size_t kept = fresh.reserved_bytes();
    for (std::size_t k = 0; k < first.size(); ++k) EXPECT_EQ(fresh.allocate(sizes[k]), first[k]) << k;
    EXPECT_EQ(fresh.reserved_bytes(), kept);
    EXPECT_GE(reserved, std::size_t{9} << 20);
}

TEST(BlockPool, ReleaseGivesTheChunksBackOnlyWhenNoBlockIsInUse) {
    block_pool pool;
    void* p = pool.allocate(5000);
    void* q = pool.allocate(10u << 20);
    const std::size_t reserved = pool.reserved_bytes();
    ASSERT_GE(reserved, std::size_t{10} << 20);
    pool.deallocate(q, 10u << 20);
    pool.release();
    EXPECT_EQ(pool.reserved_bytes(), reserved);
    EXPECT_EQ(pool.allocate(10u << 20), q);
    pool.deallocate(q, 10u << 20);
    pool.deallocate(p, 5000);
    pool.release();
    EXPECT_EQ(pool.reserved_bytes(), 0u);
    EXPECT_EQ(pool.live_blocks(), 0u);
    // The pool serves again afterwards, from new storage.
    auto* r = static_cast<unsigned char*>(pool.allocate(300));
    std::memset(r, 7, 300);
    EXPECT_GT(pool.reserved_bytes(), 0u);
    pool.deallocate(r, 300);
}

// Arrays growing and shrinking across the large-page size keep their values; storage of a
// large page or more starts on a large-page boundary.
TEST(BlockPool, LargeArraysKeepTheirValuesAcrossTheLargePageSize) {
    constexpr std::size_t page = vtkern::large_page_bytes;
    constexpr std::size_t ints = page / sizeof(std::int32_t);
    const std::size_t steps[] = {1, ints - 1, ints, ints + 1, 3 * ints + 5, ints - 1, 7, 2 * ints};
    sparselu::large_vector<std::int32_t> v;
    const auto expect_values = [&](std::size_t n) {
        ASSERT_EQ(v.size(), n);
        for (std::size_t k = 0; k < n; k += (k < 64 || n - k < 64) ? 1 : 4093)
            ASSERT_EQ(v[k], static_cast<std::int32_t>(k * 2654435761u)) << n << " " << k;
    };
    for (const std::size_t n : steps) {
        const std::size_t old = v.size();
        v.resize(n);
        for (std::size_t k = old; k < n; ++k) v[k] = static_cast<std::int32_t>(k * 2654435761u);
        v.shrink_to_fit();
        expect_values(n);
        if (v.capacity() >= ints) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % page, 0u) << n;
        }
    }
    // Elements of other sizes: the boundary counts in bytes, not elements.
    sparselu::large_vector<double> d(page / sizeof(double), 1.5);
    d.push_back(2.5);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(d.data()) % page, 0u);
    EXPECT_EQ(d.front(), 1.5);
    EXPECT_EQ(d.back(), 2.5);
    sparselu::large_vector<char> c(page - 1, 'x');
    EXPECT_EQ(c.back(), 'x');
}

}  // namespace
