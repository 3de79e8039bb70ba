// Control characters and character replacement.
#include <gtest/gtest.h>

#include "runtime/vt_control_chars.hpp"
#include "tests/support/death_helpers.hpp"

TEST(ControlChars, FindAndReplace) {
    std::string e;
    struct Case { std::string in, sp, ig; char rep; std::string out; bool any; std::int32_t first, count; };
    // Positions count from 1: in the second row the control characters are at 3 and 8, giving
    // first 3 and count 2. Characters in sp become blanks and those in ig are copied, neither
    // being counted. The literal is split after \x01 because the letters d, e and f would extend
    // the hex escape.
    for (const Case& c : {
             Case{"abcd\tef", "\t", "", '#', "abcd ef", false, 0, 0},
             Case{std::string("ab\x01") + "defg\x1b", "", "", '#', "ab#defg#", true, 3, 2},
             Case{"a\x7f\xc8", "", "", '#', "a#\xc8", true, 2, 1},
             Case{"a\tb\x01", "", "\t", '?', "a\tb?", true, 4, 1},
             Case{"", "", "", '#', "", false, 0, 0},
         }) {
        // Two extra characters filled with x prove the blank padding, and the inverted flag proves
        // that any is really set.
        std::string out(c.in.size() + 2, 'x');
        bool any = !c.any;
        std::int32_t first = -1, count = -1;
        vtrmcc2(c.in, c.sp, c.ig, c.rep, true, out, any, first, count, e);
        EXPECT_EQ(out, c.out + "  ");
        EXPECT_EQ(any, c.any);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(count, c.count);
    }
    std::string none;  // no copy asked: outstr is never examined
    bool any = false;
    std::int32_t first = 0, count = 0;
    vtrmcc2("x\x01y", "", "", ' ', false, none, any, first, count, e);
    EXPECT_TRUE(any);
    EXPECT_TRUE(none.empty());
    std::string out(8, ' ');
    vtrmcc(std::string("ab\x01") + "defg\x1b", "", "", out, any, first, e);
    EXPECT_EQ(out, "ab defg ");
    EXPECT_EQ(first, 3);
}

TEST(ControlChars, ReplaceInsideTheText) {
    // Trailing blanks stay as they are; only those inside the text are replaced.
    std::string e, s = "a b c   ";
    vtrcst(s, " ", "_", e);
    EXPECT_EQ(s, "a_b_c   ");
    // The explicit length keeps the embedded null character, which would otherwise end the string.
    s = std::string("x\0y", 3);
    vtrcst(s, std::string_view("\0", 1), " ", e);
    EXPECT_EQ(s, "x y");
}

TEST(ControlCharsDeath, Refusals) {
    // Two characters can't hold the three of "abc".
    std::string e, s = "abc", out(2, ' ');
    bool any = false;
    std::int32_t first = 0, count = 0;
    VT_EXPECT_STOP(vtrmcc2("abc", "", "", ' ', true, out, any, first, count, e), 4, "E-OUTSTR not long enough");
    VT_EXPECT_STOP(vtrcst(s, "ab", "_", e), 1, "E-Expect InChar and OutChar to be single characters");
}
