// Sizes in words and numbers with a chosen notation.
#include <gtest/gtest.h>

#include "runtime/vt_report_numbers.hpp"
#include "runtime/vt_text.hpp"
#include "tests/support/death_helpers.hpp"

TEST(ReportNumbers, SizesInWords) {
    struct Case { float v; std::size_t width; const char* text; };
    // Fractions are cut, not rounded: 9999.9 gives 9999. Thousands start at 10000 and millions at
    // 10000000. Floats near 3.0e15 lie 268435456 apart, so the nearest one prints as 3000000028
    // million.
    for (const Case& c : {Case{0.0f, 10, "0"}, Case{9999.9f, 10, "9999"}, Case{10000.0f, 12, "10 thousand"},
                          Case{12345.0f, 11, "12 thousand"},
                          Case{9999999.0f, 14, "9999 thousand"}, Case{10000000.0f, 12, "10 million"},
                          Case{25000000.0f, 12, "25 million"}, Case{3.0e15f, 20, "3000000028 million"}}) {
        // Filling with x shows whether the call blanks the rest of the field, since trim_right
        // takes away blanks but no x.
        std::string e, out(c.width, 'x');
        vtrpsize(c.v, out, e);
        EXPECT_EQ(vt::trim_right(out), c.text) << c.v;
        EXPECT_EQ(out.size(), c.width);
    }
}

TEST(ReportNumbersDeath, SizeRefusals) {
    std::string e, two(2, ' '), four(4, ' '), ten(10, ' ');
    VT_EXPECT_STOP(vtrpsize(12345.0f, two, e), 4, "E-OutputString too short");
    VT_EXPECT_STOP(vtrpsize(12345.0f, ten, e), 4, "E-OutputString too short");  // "12 thousand" has 11
    // Four digits are refused in a field of exactly four, while "12 thousand" is accepted above in
    // exactly 11.
    VT_EXPECT_STOP(vtrpsize(1234.0f, four, e), 4, "E-OutputString too short");
    VT_EXPECT_STOP(vtrpsize(-1.0f, four, e), 4, "E-Expect InputReal to be positive");
}

TEST(ReportNumbers, ChosenNotation) {
    std::string e;
    std::string out(12, ' ');
    std::int32_t len = 0;
    // Width 8, 2 decimals and no exponent digits: the text starts at the left of the string, and
    // len counts its 4 characters without padding.
    kxr2dnc(3.14159f, "F", 8, 2, 0, out, len, e);
    EXPECT_EQ(out, "3.14        ");
    EXPECT_EQ(len, 4);
    kxr2dnc(-1234.5f, "F ", 10, 1, 0, out, len, e);
    EXPECT_EQ(vt::trim_right(out), "-1234.5");
    // ES puts a nonzero digit before the point, giving 1.2345E+04, whereas E below gives
    // 0.500E+00.
    kxr2dnc(12345.0f, "ES", 12, 4, 2, out, len, e);
    EXPECT_EQ(vt::trim_right(out), "1.2345E+04");
    kxr2dnc(0.5f, "E", 11, 3, 0, out, len, e);
    EXPECT_EQ(vt::trim_right(out), "0.500E+00");
}

TEST(ReportNumbersDeath, NotationRefusals) {
    std::string e, out(12, ' ');
    std::int32_t len = 0;
    // The expected message is a regular expression, so its plus signs are escaped.
    VT_EXPECT_STOP(kxr2dnc(1.0f, "F", 5, 3, 0, out, len, e), 4, "E-ndecimal\\+nexponents too big");
    VT_EXPECT_STOP(kxr2dnc(1.0f, "X", 8, 2, 0, out, len, e), 4, "E-illegal formattype");
    VT_EXPECT_STOP(kxr2dnc(1.0f, "FE", 8, 2, 0, out, len, e), 4, "E-illegal formattype");
    VT_EXPECT_STOP(kxr2dnc(1.0f, "F", 13, 2, 0, out, len, e), 4, "E-char string too small for field width");
}
