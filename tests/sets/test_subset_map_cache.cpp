// The subset-map cache: maps along SUBSET chains, the first result kept, chains of mappings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks_fixture.hpp"
#include "sets/ss_info.hpp"
#include "support/death_helpers.hpp"

namespace {

using sets_test::ChecksFixture;
using ss_info_types::ss_info_type;

std::vector<std::int32_t> as_vector(const vt::array1<std::int32_t>& a) { return a.vec(); }

class SubsetMapCache : public ChecksFixture {
protected:
    // 1 A in 2 B in 3 C; 4 D unrelated; 5 T1 in 6 T2 in 7 T3 intertemporal; 8 R the codomain of
    // a mapping from C; 9 E empty, in A.
    void SetUp() override {
        ChecksFixture::SetUp();
        make_sets({{"A", {"a1", "a2"}},
                   {"B", {"b1", "a1", "b2", "a2"}},
                   {"C", {"c0", "b1", "a1", "b2", "a2", "c9"}},
                   {"D", {"d1"}},
                   {"T1", {}, 2, 'i'},
                   {"T2", {}, 4, 'i'},
                   {"T3", {}, 7, 'i'},
                   {"R", {"r1", "r2", "r3"}},
                   {"E", {}, 0}});
        make_subsets({{1, 2, {2, 4}}, {2, 3, {2, 3, 4, 5}}, {5, 6, {}, 1}, {6, 7, {}, 2}, {9, 1, {}}});
        make_coefficients({{"CTOR", {3}, 3, 8, "o "}});
        values()[1] = {1, 1, 2, 3, 3, 2};
    }
    std::vector<std::int32_t> map_of(std::int32_t d, std::int32_t c, std::int32_t nss = 5) {
        ss_info_type* info = nullptr;
        ss_info::compute_subset_map(d, c, 'n', nss, info);
        std::vector<std::int32_t> m = info->map;
        EXPECT_TRUE(info->is_ss);
        ss_info_types::ss_info_type_release(info);
        return m;
    }
    std::vector<std::int32_t> from_to(std::int32_t d, std::int32_t c, std::int32_t off,
                                      std::vector<std::int32_t> maps = {}, std::vector<std::int32_t> shifts = {}) {
        vt::array1<std::int32_t> idx;
        ss_info::get_map_from_to(d, c, off, maps, shifts, 'n', 5, idx);
        return as_vector(idx);
    }
    void check_only(std::int32_t d, std::int32_t c, std::int32_t off, std::vector<std::int32_t> maps = {},
                    std::vector<std::int32_t> shifts = {}) {
        ss_info::check_map_from_to(d, c, off, maps, shifts, 'n', 5);
    }
};

TEST_F(SubsetMapCache, MapsFollowTheSubsetChain) {
    EXPECT_EQ(map_of(2, 2), (std::vector<std::int32_t>{1, 2, 3, 4}));  // the same set, no statement
    EXPECT_EQ(map_of(1, 2), (std::vector<std::int32_t>{2, 4}));
    EXPECT_EQ(map_of(1, 3), (std::vector<std::int32_t>{3, 5}));        // both maps in chain order
    EXPECT_EQ(map_of(5, 7), (std::vector<std::int32_t>{4, 5}));        // k + both offsets
    EXPECT_EQ(map_of(9, 3), (std::vector<std::int32_t>{}));
    ss_info_type* info = nullptr;
    ss_info::compute_subset_map(3, 1, 'n', 5, info, false);
    EXPECT_FALSE(info->is_ss);
    EXPECT_TRUE(info->map.empty());
    ss_info_types::ss_info_type_release(info);
    EXPECT_EQ(info, nullptr);
}

TEST_F(SubsetMapCache, ThePositionsReachedThroughMappingsAndShifts) {
    EXPECT_EQ(from_to(1, 3, 0), (std::vector<std::int32_t>{3, 5}));
    EXPECT_EQ(from_to(1, 3, 1), (std::vector<std::int32_t>{4, 6}));    // shift after the subset map
    EXPECT_EQ(from_to(9, 3, 0), (std::vector<std::int32_t>{}));        // empty domain: no range test
    EXPECT_EQ(from_to(9, 3, -50), (std::vector<std::int32_t>{}));
    // A -> C, through CTOR into R: positions 3 and 5 of C give r2 and r3; then a shift of -1.
    EXPECT_EQ(from_to(1, 8, 0, {1}, {0}), (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(from_to(1, 8, 0, {1}, {-1}), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(from_to(3, 8, 0, {1}, {0}), (std::vector<std::int32_t>{1, 1, 2, 3, 3, 2}));
    // A set in itself needs no map: none is kept for 8TO8 and 3TO3.
    EXPECT_EQ(from_to(2, 2, 0), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(ss_info::subset_dict->dict_size, 2);  // 1TO3, 9TO3
}

TEST_F(SubsetMapCache, TheFirstResultForAPairIsKept) {
    bool is = false;
    ss_info::a_subset_b(1, 3, 'n', 5, is);
    EXPECT_TRUE(is);
    ss_info::a_subset_b(1, 3, 'n', 0, is);  // fewer SUBSET statements: still the first answer
    EXPECT_TRUE(is);
    ss_info::a_subset_b(3, 1, 'n', 5, is);
    EXPECT_FALSE(is);
    ss_info::a_subset_b(2, 3, 'n', 1, is);  // statement 2 not usable on the first request
    EXPECT_FALSE(is);
    ss_info::a_subset_b(2, 3, 'n', 5, is);
    EXPECT_FALSE(is);
    EXPECT_EQ(cap.text(), "");
}

// The checks alone pass what the positions pass (the positions are not kept).
TEST_F(SubsetMapCache, TheChecksAlonePassWhatThePositionsPass) {
    struct row {
        std::int32_t d, c, off;
        std::vector<std::int32_t> maps, shifts;
    };
    const row rows[] = {{1, 3, 0, {}, {}}, {1, 3, 1, {}, {}},  {9, 3, -50, {}, {}},
                        {1, 8, 0, {1}, {0}}, {1, 8, 0, {1}, {-1}}, {3, 8, 0, {1}, {0}}, {2, 2, 0, {}, {}}};
    for (const row& r : rows) check_only(r.d, r.c, r.off, r.maps, r.shifts);
    EXPECT_EQ(cap.text(), "");
}

class SubsetMapCacheDeathTest : public SubsetMapCache {};

// The checks alone end the run where the positions do, with the same report.
TEST_F(SubsetMapCacheDeathTest, TheChecksAloneRefuseWhatThePositionsRefuse) {
    VT_EXPECT_STOP(check_only(4, 3, 0), 4, " %% D not subset of C\n.*compute_subset_map.*E-Not a subset \\[2\\]");
    VT_EXPECT_STOP(check_only(1, 3, 2), 1, "get_map_from_to.*E-Argument out of range");
    VT_EXPECT_STOP(check_only(1, 3, -3), 1, "E-Argument out of range");
    VT_EXPECT_STOP(check_only(2, 2, 1), 1, "E-Argument out of range");
    VT_EXPECT_STOP(check_only(1, 8, 0, {1}, {1}), 1, "E-Argument out of range");
    // Out of range only through the mapping: the first step passes, the second refuses.
    values()[1] = {1, 1, 2, 3, 0, 2};
    VT_EXPECT_STOP(check_only(1, 8, 0, {1}, {0}), 1, "get_map_from_to.*E-Argument out of range");
    values()[1] = {1, 1, 4, 3, 3, 2};
    VT_EXPECT_STOP(check_only(1, 8, 0, {1}, {0}), 1, "get_map_from_to.*E-Argument out of range");
}

TEST_F(SubsetMapCacheDeathTest, RefusedPairsAndPositionsEndTheRun) {
    // A pair cached as no subset is refused when a chain of mappings meets it.
    bool is = true;
    ss_info::a_subset_b(4, 3, 'n', 5, is);
    EXPECT_FALSE(is);
    VT_EXPECT_STOP(from_to(4, 3, 0), 4, " %% D not subset of C\n.*compute_subset_map.*E-Not a subset \\[2\\]");
    VT_EXPECT_STOP(map_of(3, 1), 4, " %% C not subset of A\n.*E-Not a subset \\[2\\]");
    VT_EXPECT_STOP(from_to(1, 3, 2), 1, "get_map_from_to.*E-Argument out of range");
    VT_EXPECT_STOP(from_to(1, 3, -3), 1, "E-Argument out of range");
    VT_EXPECT_STOP(from_to(2, 2, 1), 1, "E-Argument out of range");  // a set in itself, shifted
    VT_EXPECT_STOP(from_to(2, 2, -1), 1, "E-Argument out of range");
    VT_EXPECT_STOP(from_to(1, 8, 0, {1}, {1}), 1, "E-Argument out of range");
    values()[1] = {1, 1, 4, 3, 0, 2};  // values outside R
    VT_EXPECT_STOP(from_to(1, 8, 0, {1}, {0}), 1, "E-Argument out of range");
    // Maps need the set sizes.
    kdkxcom1::ssz.reset();
    VT_EXPECT_STOP(map_of(1, 3), 4, "E-Set sizes not known yet");
}

}  // namespace
