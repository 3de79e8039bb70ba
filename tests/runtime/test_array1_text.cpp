// The 1-based array and the fixed-width text helpers.
#include <gtest/gtest.h>

#include "runtime/vt_array1.hpp"
#include "runtime/vt_text.hpp"

TEST(Array1, OneBasedAndGrowsKeepingContents) {
    vt::array1<int> a(3, 7);
    a(1) = 1;
    a(3) = 3;
    a.resize(5, 9);
    EXPECT_EQ(a.size(), 5);
    EXPECT_EQ(a(1), 1);
    EXPECT_EQ(a(2), 7);
    EXPECT_EQ(a(3), 3);
    EXPECT_EQ(a(5), 9);
    EXPECT_EQ(a.data()[0], 1);
}

TEST(Text, PadCutTrim) {
    EXPECT_EQ(vt::pad("abc", 5), "abc  ");
    EXPECT_EQ(vt::pad("abcdef", 4), "abcd");
    EXPECT_EQ(vt::pad_left("12", 4), "  12");
    EXPECT_EQ(vt::trim_right("ab  "), "ab");
    EXPECT_EQ(vt::trim("  ab  "), "ab");
    EXPECT_TRUE(vt::fits("abc   ", 3));
    EXPECT_FALSE(vt::fits("abcd", 3));
    EXPECT_TRUE(vt::equal_nocase("Hello", "hELLO"));
    EXPECT_FALSE(vt::equal_nocase("Hello", "Hello "));
    EXPECT_TRUE(vt::equal_nocase_trimmed("Hello", "hello  "));
}

// The trailing blanks of every field up to 40 characters, whatever stands before them: only the
// space is a blank (tab, NUL and bytes above 127 are not), wherever the last other character is.
TEST(Text, LengthWithoutTrailingBlanksAtEveryPlace) {
    for (std::size_t width = 0; width <= 40; ++width)
        for (std::size_t last = 0; last <= width; ++last)  // characters up to the last other one
            for (char c : {'x', '\t', '\0', static_cast<char>(0xa0)}) {
                std::string f(width, ' ');
                for (std::size_t i = 0; i < last; i += 3) f[i] = 'a';
                if (last > 0) f[last - 1] = c;
                EXPECT_EQ(vt::len_trim(f), last) << width << " " << last << " " << int(c);
            }
}
