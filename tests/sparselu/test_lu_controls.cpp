// ma48i defaults and the column sort mc20a.
#include <gtest/gtest.h>

#include <vector>

#include "files/kxdebg.hpp"
#include "sparselu/lu_controls.hpp"
#include "tests/runtime/end_fixture.hpp"
#include "tests/support/death_helpers.hpp"

namespace {

TEST(LuControls, Ma48iDefaultsAndSwitch207) {
    kxdebg::reset();
    float cntl[5];
    std::int32_t icntl[9];
    ma48i(cntl, icntl);
    EXPECT_EQ(std::vector<float>(cntl, cntl + 5), (std::vector<float>{0.4f, 0.1f, 0.0f, 0.0f, 0.5f}));
    EXPECT_EQ(std::vector<std::int32_t>(icntl, icntl + 9), (std::vector<std::int32_t>{0, 0, 0, 3, 128, 1, 1, 0, 10}));
    // Switch 207 raises only the first control checked here, from 0.4 to 0.5; the second stays
    // 0.1. The switches outlive a call, hence the reset at both ends of the test.
    kxdebg::debg(207) = 1;
    ma48i(cntl, icntl);
    EXPECT_EQ(cntl[0], 0.5f);
    EXPECT_EQ(cntl[1], 0.1f);
    kxdebg::reset();
}

TEST(LuControls, Mc20aSortsByColumnsInCycleOrder) {
    // Columns 2, 1, 1: column 1 gets the entry from position 3 first, then position 2.
    std::vector<float> a = {10, 20, 30};
    std::vector<std::int32_t> inum = {1, 2, 3}, jnum = {2, 1, 1}, jptr(2);
    mc20a(2, 3, a.data(), inum.data(), jptr.data(), jnum.data(), 0);
    EXPECT_EQ(a, (std::vector<float>{30, 20, 10}));
    EXPECT_EQ(inum, (std::vector<std::int32_t>{3, 2, 1}));
    // Column 1 holds two entries, so column 2 starts at 1 + 2 = 3. There is one start per column
    // and no closing end pointer.
    EXPECT_EQ(jptr, (std::vector<std::int32_t>{1, 3}));
    // The column numbers do not survive the sort: each comes back as minus the offset, 0 here and
    // -5 in the next case.
    EXPECT_EQ(jnum, (std::vector<std::int32_t>{0, 0, 0}));

    // Already sorted, with an empty column and an offset: nothing moves.
    a = {1, 2, 3, 4};
    inum = {4, 3, 2, 1};
    jnum = {-4, -4, -2, -2};  // columns 1, 1, 3, 3 with jdisp 5
    // The filler -9 cannot pass for a start, so the check below proves that all four were written.
    jptr.assign(4, -9);
    mc20a(4, 4, a.data(), inum.data(), jptr.data(), jnum.data(), 5);
    EXPECT_EQ(a, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(inum, (std::vector<std::int32_t>{4, 3, 2, 1}));
    // Column 2 is empty and shares start 3 with column 3; column 4, also empty, starts one past
    // the last entry.
    EXPECT_EQ(jptr, (std::vector<std::int32_t>{1, 3, 3, 5}));
    EXPECT_EQ(jnum, (std::vector<std::int32_t>{-5, -5, -5, -5}));

    // No entries: every start is 1.
    jptr.assign(3, 7);
    mc20a(3, 0, a.data(), inum.data(), jptr.data(), jnum.data(), 0);
    EXPECT_EQ(jptr, (std::vector<std::int32_t>{1, 1, 1}));
}

TEST(LuControlsDeath, Mc20aRefusesColumnOutOfRange) {
    std::vector<float> a = {1, 2};
    // Column 1 is valid; 3 exceeds the two columns passed, and jptr has no slot for it.
    std::vector<std::int32_t> inum = {1, 1}, jnum = {1, 3}, jptr(2);
    VT_EXPECT_STOP(
        {
            vt_test::start_run();
            mc20a(2, 2, a.data(), inum.data(), jptr.data(), jnum.data(), 0);
        },
        4, "E-Column number out of range in MC20A");
}

}  // namespace
