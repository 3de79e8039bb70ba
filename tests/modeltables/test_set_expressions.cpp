// Set-expression tables: operator codes, allocation and growth, the stacks.
#include <gtest/gtest.h>

#include "modeltables/kxbas1.hpp"
#include "runtime/vtrcon.hpp"
#include "support/death_helpers.hpp"

namespace {

namespace kb = kxbas1;

// The tests drive operator codes, growable tables and stacks that are kept at namespace level, so
// SetUp disarms any injected allocation failure and both SetUp and TearDown reset the tables.
// Without that, a size or entry left by one test would decide whether the next allocation stops.
struct SetExpressions : ::testing::Test {
    void SetUp() override {
        vtrun::apply_defaults(1);
        vt_alloc_seam::fail_allocation(0);
        kb::reset();
    }
    void TearDown() override { kb::reset(); }
    std::string e = "E-caller text";
};

TEST_F(SetExpressions, OperatorCodes) {
    const std::pair<const char*, std::int32_t> ops[] = {{"(", -1}, {")", -2}, {"u", -3}, {"i", -4},
                                                        {"+", -5}, {"-", -6}, {"\\", -7}};
    // The code must survive both directions: "u" gives -3 and -3 gives back 'u'.
    for (const auto& [ch, code] : ops) {
        EXPECT_EQ(kb::kxsetopasint(ch, e), code) << ch;
        EXPECT_EQ(kb::kxsetopaschar(code, e), ch[0]) << ch;
    }
    char c = 'x';
    // A false answer also blanks the character, so the earlier 'x' does not survive.
    EXPECT_FALSE(kb::kxintissetop(-20, c, e));
    EXPECT_EQ(c, ' ');
    EXPECT_FALSE(kb::kxintissetop(0, c, e));
    EXPECT_TRUE(kb::kxintissetop(-7, c, e));
    EXPECT_EQ(c, '\\');
    // Letters are matched by case: "u" is accepted above, "U" stops.
    VT_EXPECT_STOP(kb::kxsetopasint("U", e), 4, "E-Unexpected ThisOp:U");
    VT_EXPECT_STOP(kb::kxintissetop(-8, c, e), 4, "KXSetOpAsChar.*E-Unexpected ThisOpInt");
}

TEST_F(SetExpressions, GrowthKeepsEntriesAndZeroesNewCounts) {
    kb::kxantermnsing(3, e);
    kb::ntermssetexp(1) = 7;
    kb::ntermssetexp(3) = 2;
    kb::kxrantermssetexp(5, e);
    EXPECT_EQ(kb::dimntermssetexp, 5);
    EXPECT_EQ(kb::ntermssetexp(1), 7);
    EXPECT_EQ(kb::ntermssetexp(3), 2);
    EXPECT_EQ(kb::ntermssetexp(4), 0);
    EXPECT_EQ(kb::ntermssetexp(5), 0);
    // The table already has 5 entries, and an equal size does not count as growth.
    VT_EXPECT_STOP(kb::kxrantermssetexp(5, e), 4, "KXRANTermsSetExp.*E-Expect to be increasing size");
    VT_EXPECT_STOP(kb::kxrasetexparray(5, e), 4, "E-Expect SetExpArray to be allocated");
    VT_EXPECT_STOP(kb::kxantermssetexp(4, e), 1, "KXANTermsSetEx");

    kb::kxasetexpstack(true, e);
    // The true argument gives stacks of 2, small enough to fill and outgrow here; false gives
    // 20000 and 100 below.
    EXPECT_EQ(kb::dimsetexpopstack, 2);
    kb::setexpopstack(1) = 'B';
    kb::setexpopstack(2) = '(';
    kb::kxrasetexpopstack(3, e);
    EXPECT_EQ(kb::setexpopstack(1), 'B');
    EXPECT_EQ(kb::setexpopstack(2), '(');
    VT_EXPECT_STOP(kb::kxrasetexpopstack(3, e), 4, "KXRASetExpOpStack.*E-Expect to be increasing size");
    kb::reset();
    kb::kxasetexpstack(false, e);
    EXPECT_EQ(kb::dimsetexpeltstack, 20000);
    EXPECT_EQ(kb::dimsetexpstack, 100);
}

}  // namespace
