// The strided iterator: visiting order with and without maps, contiguous blocks, restarts,
// reference counting and the subset-map translation.
#include <gtest/gtest.h>

#include <vector>

#include "headerarray/indexer.hpp"
#include "ha_test_util.hpp"
#include "tests/support/death_helpers.hpp"

using namespace indexing_types;
using V = std::vector<std::int64_t>;

namespace {

// Each offset is recorded before stepping, so the first entry is the starting element. A walk that
// begins with at_end set (count 0) returns an empty vector. The indexer is left at its end, so it
// must be restarted before another walk.
V walk_elements(indexer* d) {
    V out;
    while (!d->at_end) {
        out.push_back(d->offset);
        d->inds(1).do_increment();
    }
    return out;
}

// Block mode: the starts of the blocks; each block is checked to be nmemcontel long.
V walk_blocks(indexer* d) {
    V out;
    // Dimensions 1 to k are taken whole, so one step at level k + 1 jumps over a full block. When
    // the whole array is selected, k equals ndim and the step is made at level ndim + 1, which
    // must exist and end the walk.
    const std::int32_t k = d->nmemcontdim;
    while (!d->at_end) {
        out.push_back(d->offset);
        d->inds(k + 1).do_increment();
    }
    return out;
}

// Block walk expanded to elements: must equal the element walk.
V expand_blocks(indexer* d) {
    V out;
    for (std::int64_t start : walk_blocks(d))
        for (std::int64_t i = 0; i < d->nmemcontel; ++i) out.push_back(start + i);
    return out;
}

struct Case {
    const char* what;
    // Starts in offset are 1-based and ntodo holds counts. For dims {4, 3}, offset {2, 1}, ntodo
    // {2, 3}, the first element is 1 + (2 - 1) + (1 - 1) * 4 = 2; the walk gives 2, 3, then adds 4
    // per column: 6, 7, 10, 11.
    V dims, offset, ntodo;
    std::vector<std::optional<V>> maps;  // empty: no maps
    // Lists dimensions fastest first: {2, 1} on a 2 x 3 array runs along the second dimension,
    // giving 1, 3, 5 and then 2, 4, 6.
    std::vector<std::int32_t> loop_order;
    // Takes the place of the usual base of 1: with 101 and a start of 2 in the first dimension,
    // the first offset is 101 + (2 - 1) = 102.
    std::optional<std::int64_t> vec_offset;
    V visits;
    // Counts leading dimensions taken whole. In the second case elements 5 to 12 are adjacent, yet
    // the value is 1, because the second dimension is partial and does not count.
    std::int32_t nmemcontdim;
    std::int64_t nmemcontel;
};

const Case cases[] = {
    {"partial first dimension", {4, 3}, {2, 1}, {2, 3}, {}, {}, {}, {2, 3, 6, 7, 10, 11}, 0, 1},
    {"partial second dimension", {4, 3, 2}, {1, 2, 1}, {4, 2, 2}, {}, {}, {},
     {5, 6, 7, 8, 9, 10, 11, 12, 17, 18, 19, 20, 21, 22, 23, 24}, 1, 4},
    {"whole array", {2, 3}, {1, 1}, {2, 3}, {}, {}, {}, {1, 2, 3, 4, 5, 6}, 2, 6},
    {"loop order 2, 1", {2, 3}, {1, 1}, {2, 3}, {}, {2, 1}, {}, {1, 3, 5, 2, 4, 6}, 0, 1},
    {"one mapped dimension", {5}, {1}, {3}, {V{2, 5, 3}}, {}, {}, {2, 5, 3}, 0, 1},
    {"map on the second dimension", {3, 4}, {1, 1}, {3, 2}, {std::nullopt, V{4, 2}}, {}, {},
     {10, 11, 12, 4, 5, 6}, 1, 3},
    {"count 0", {4, 3}, {1, 1}, {4, 0}, {}, {}, {}, {}, 1, 4},
    {"no dimensions", {}, {}, {}, {}, {}, {}, {1}, 0, 1},
    {"vector offset", {4, 3}, {2, 1}, {2, 3}, {}, {}, 101, {102, 103, 106, 107, 110, 111}, 0, 1},
    {"three dimensions, last partial", {2, 2, 3}, {1, 1, 2}, {2, 2, 2}, {}, {}, {}, {5, 6, 7, 8, 9, 10, 11, 12}, 2, 4},
};

// The caller owns the reference returned and must release it. The maps vector dies on return while
// the tests go on reading it_map, so the indexer must not depend on it.
indexer* make(const Case& c) {
    std::vector<mappings> maps;
    for (const auto& m : c.maps) maps.push_back(mappings{m});
    indexer* d = nullptr;
    indexer_init(d, std::span<const std::int64_t>(c.dims), std::span<const std::int64_t>(c.offset),
                 std::span<const std::int64_t>(c.ntodo), maps, c.loop_order, c.vec_offset);
    return d;
}

TEST(Indexer, TableOfWalks) {
    for (const Case& c : cases) {
        indexer* d = make(c);
        ASSERT_NE(d, nullptr);
        // nitertot counts elements, not blocks, and is 0 as soon as one dimension has count 0.
        EXPECT_EQ(d->nitertot, static_cast<std::int64_t>(c.visits.size())) << c.what;
        EXPECT_EQ(d->nmemcontdim, c.nmemcontdim) << c.what;
        EXPECT_EQ(d->nmemcontel, c.nmemcontel) << c.what;
        EXPECT_EQ(walk_elements(d), c.visits) << c.what;
        // After the walk: back on the first element, every level at 2.
        EXPECT_TRUE(d->at_end) << c.what;
        EXPECT_EQ(d->offset, d->initial_offset) << c.what;
        for (std::int32_t i = 1; i <= d->ndim; ++i) EXPECT_EQ(d->inds(i).pos, 2) << c.what;
        // min_element and max_element return the end iterator on an empty list, which must not be
        // dereferenced, so the count 0 case skips the range checks.
        if (!c.visits.empty()) {
            EXPECT_EQ(d->min_offset, *std::min_element(c.visits.begin(), c.visits.end())) << c.what;
            EXPECT_EQ(d->max_offset, *std::max_element(c.visits.begin(), c.visits.end())) << c.what;
        }
        // The block walk gives exactly the same elements in the same order.
        indexer_restart(d);
        // Restarting does not make an empty selection walkable: with count 0, at_end stays set.
        EXPECT_EQ(d->at_end, c.visits.empty()) << c.what;
        // With no whole leading dimension, the block walk would step level 1 and simply repeat the
        // element walk.
        if (d->nmemcontdim > 0) {
            EXPECT_EQ(expand_blocks(d), c.visits) << c.what;
        }
        indexer_restart(d);
        EXPECT_EQ(walk_elements(d), c.visits) << c.what;
        indexer_release(d);
        EXPECT_EQ(d, nullptr);
    }
}

TEST(Indexer, BlockStartsAndMapDetails) {
    indexer* d = make(cases[1]);
    // Blocks of 4 start at 5 and 9; the third dimension then adds 4 * 3 = 12, giving 17 and 21.
    EXPECT_EQ(walk_blocks(d), (V{5, 9, 17, 21}));
    EXPECT_EQ(d->initial_offset, 5);
    indexer_release(d);

    d = make(cases[4]);
    // The map {2, 5, 3} is kept as steps between successive positions: 0 for the first, then 5 - 2
    // = 3 and 3 - 5 = -2. full_decrement is last minus first, 3 - 2 = 1, the amount that takes the
    // offset back to the start.
    EXPECT_EQ(d->inds(1).it_map, (V{0, 3, -2}));
    EXPECT_EQ(d->inds(1).full_decrement, 1);
    EXPECT_EQ(d->initial_offset, 2);
    indexer_release(d);

    d = make(cases[2]);  // whole array: one block, then the end
    EXPECT_EQ(walk_blocks(d), (V{1}));
    indexer_release(d);
}

TEST(Indexer, RowWalkMatchesElementWalk) {
    indexer* d = make(cases[0]);
    V rows;
    while (!d->at_end) {
        // dim_size is the number of elements selected (2), not the extent of the dimension (4).
        // Level 1 is never stepped here, so offset stays on the start of the row until level 2
        // moves it.
        for (std::int64_t i = 0; i < d->inds(1).dim_size; ++i) rows.push_back(d->offset + i);
        d->inds(2).do_increment();
    }
    EXPECT_EQ(rows, cases[0].visits);
    indexer_release(d);
}

TEST(Indexer, CountedReferences) {
    indexer* a = make(cases[0]);
    indexer* b = nullptr;
    indexer_retain(b, a);
    EXPECT_EQ(a->ref_count, 2);
    indexer_retain(b, a);  // same indexer: no change
    EXPECT_EQ(a->ref_count, 2);
    // Releasing through b clears b and lowers the count; the indexer lives on through a, as the
    // walk below shows.
    indexer_release(b);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(a->ref_count, 1);
    EXPECT_EQ(walk_elements(a), cases[0].visits);
    indexer_retain(b, nullptr);
    EXPECT_EQ(b, nullptr);
    indexer_release(a);
    indexer_release(a);  // null: nothing
}

TEST(Indexer, FourByteArgumentsAndFifteenDimensions) {
    std::vector<std::int32_t> dims(15, 2), off(15, 1), todo(15, 2);
    // The last dimension takes its second element alone, so the 14 whole dimensions before it form
    // one block of 2^14 = 16384 elements starting at 16384 + 1.
    todo[14] = 1;
    off[14] = 2;
    indexer* d = nullptr;
    indexer_init(d, std::span<const std::int32_t>(dims), off, todo);
    EXPECT_EQ(d->nitertot, 1 << 14);
    EXPECT_EQ(d->nmemcontdim, 14);
    EXPECT_EQ(d->initial_offset, (1 << 14) + 1);
    EXPECT_EQ(walk_blocks(d), (V{(1 << 14) + 1}));
    indexer_release(d);
}

TEST(IndexerDeathTest, MisuseStops) {
    indexer* d = make(cases[0]);
    V dims{4};
    // The comma expression redirects messages before the failing call, so that the pattern can be
    // matched on stderr. The exit happens in a child process; d is still valid here and is
    // released at the end.
    EXPECT_EXIT((vt_test::terminal_to_stderr(), indexer_init(d, std::span<const std::int64_t>(dims), dims, dims)), ::testing::ExitedWithCode(4),
                "not empty");
    indexer* e = nullptr;
    // Two map entries against a count of 3: a map needs one entry per element to visit.
    std::vector<mappings> maps{mappings{V{1, 2}}};
    V todo{3};
    EXPECT_EXIT((vt_test::terminal_to_stderr(), indexer_init(e, std::span<const std::int64_t>(dims), dims, todo, maps)), ::testing::ExitedWithCode(4),
                "Map length");
    indexer_release(d);
}

TEST(ProcessMapping, MapsShiftsAndPlainDimensions) {
    // Subset 7 maps its k-th element to superset position 10 + 2k; subsets 3 and 4 shift by 5 and 1.
    std::vector<std::int32_t> nssmap{1, -2, 0}, ssdecn{7, 3, 4};
    V ssmp(40, 0), ssmpst(8, 0), ssios(8, 0);
    ssmpst[6] = 11;  // subset 7 starts at ssmp(11)
    // ssmp is addressed from 1, so element k of subset 7 lies at 11 + k - 1, which is index 11 + k
    // - 2 in the vector. For k = 1, index 10 receives 12.
    for (int k = 1; k <= 10; ++k) ssmp[static_cast<std::size_t>(11 + k - 2)] = 10 + 2 * k;
    ssios[2] = 5;
    ssios[3] = 1;
    V stpos{1, 2, 5}, num{3, 4, 2};
    std::vector<mappings> mapping;
    V offset;
    process_mapping(3, nssmap, ssdecn, ssmp, ssmpst, ssios, stpos, num, mapping, offset);
    ASSERT_EQ(mapping.size(), 3u);
    ASSERT_TRUE(mapping[0].map.has_value());
    EXPECT_EQ(*mapping[0].map, (V{12, 14, 16}));
    EXPECT_FALSE(mapping[1].map.has_value());
    EXPECT_FALSE(mapping[2].map.has_value());
    // A mapped dimension gets offset 1, since its map already holds full positions. The second
    // takes two entries of ssdecn (3 and 4), adding both shifts to its start of 2; the third keeps
    // its start of 5.
    EXPECT_EQ(offset, (V{1, 2 + 5 + 1, 5}));
}

TEST(ProcessMapping, ChainOfTwoSubsets) {
    // Subset 1 maps k to k + 1 within subset 2, which maps k to 3k in the superset.
    std::vector<std::int32_t> nssmap{2}, ssdecn{1, 2};
    // Subset 1 holds {2, 3, 4} from position 1 and subset 2 holds {3, 6, 9, 12} from position 4.
    // Elements 2 and 3 map to 3 and 4, and those map on to 9 and 12.
    V ssmp{2, 3, 4, 3, 6, 9, 12}, ssmpst{1, 4}, ssios{0, 0};
    V stpos{2}, num{2}, offset;
    std::vector<mappings> mapping;
    process_mapping(1, nssmap, ssdecn, ssmp, ssmpst, ssios, stpos, num, mapping, offset);
    EXPECT_EQ(*mapping[0].map, (V{9, 12}));
}

TEST(ProcessMappingDeathTest, PositionOutsideTheStoreStops) {
    std::vector<std::int32_t> nssmap{1}, ssdecn{1};
    // Three elements from position 1 need ssmp(3), but the store holds two values.
    V ssmp{1, 2}, ssmpst{1}, ssios{0}, stpos{1}, num{3}, offset;
    std::vector<mappings> mapping;
    EXPECT_EXIT((vt_test::terminal_to_stderr(),
                 process_mapping(1, nssmap, ssdecn, ssmp, ssmpst, ssios, stpos, num, mapping, offset)),
                ::testing::ExitedWithCode(4), "Subset map out of range");
}

}  // namespace
