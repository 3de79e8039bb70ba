// Floating-point sticky flags.
#include <gtest/gtest.h>

#include <limits>

#include "platform/fp_flags.hpp"

TEST(FpFlags, RaisedByArithmeticAndCleared) {
    volatile float big = std::numeric_limits<float>::max();
    volatile float zero = 0.0f;
    volatile float one = 1.0f;
    struct Case {
        const char* what;
        float (*op)(float, float, float);
        bool overflow, divide_by_zero, invalid;
    } cases[] = {
        {"overflow", [](float b, float, float) { return b * b; }, true, false, false},
        {"divide", [](float, float z, float o) { return o / z; }, false, true, false},
        {"invalid", [](float, float z, float) { return z / z; }, false, false, true},
        {"none", [](float, float, float o) { return o + o; }, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vtfp::clear_flags();
        EXPECT_FALSE(vtfp::test_flags().any());
        volatile float r = c.op(big, zero, one);
        (void)r;
        vtfp::Flags f = vtfp::test_flags();
        EXPECT_EQ(vtfp::any_raised(), f.any());
        EXPECT_EQ(f.overflow, c.overflow);
        EXPECT_EQ(f.divide_by_zero, c.divide_by_zero);
        EXPECT_EQ(f.invalid, c.invalid);
        EXPECT_EQ(vtfp::take_flags().any(), f.any());
        EXPECT_FALSE(vtfp::test_flags().any());
    }
}

// The quick test sees what the full test sees, whichever unit of the processor raised the flag
// (a long double operation raises it in the x87 status word, not in the SSE register).
TEST(FpFlags, TheQuickTestSeesEveryRaisedFlag) {
    volatile long double zero = 0.0L;
    vtfp::clear_flags();
    EXPECT_FALSE(vtfp::any_raised());
    volatile long double r = 1.0L / zero;
    (void)r;
    EXPECT_TRUE(vtfp::test_flags().divide_by_zero);
    EXPECT_TRUE(vtfp::any_raised());
    vtfp::clear_flags();
    EXPECT_FALSE(vtfp::any_raised());
}
