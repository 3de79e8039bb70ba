// Number lists: repeat counts, commas, the echo with its "?" marker, recovery at the terminal
// and on a unit, and the stop outside recovery mode.
#include <vector>

#include "support/death_helpers.hpp"
#include "textdata/number_lists.hpp"
#include "textdata_fixture.hpp"

using NumberLists = TextTest;

namespace {
// Reads number reals into a buffer filled with -1 and returns the buffer. It has one element more
// than number * jump, so there is always one left over to show whether the read went past the
// list, even when number is 0.
std::vector<float> read_reals(std::int32_t unit, std::int64_t number, bool& ok, std::int64_t jump = 1) {
    std::vector<float> a(static_cast<std::size_t>(number * jump + 1), -1.0f);
    std::string e;
    vtinrdia(unit, "vt", true, a, false, {}, false, {}, 1, number, jump, ok, e);
    return a;
}
}  // namespace

TEST_F(NumberLists, ValuesRepeatsAndCommas) {
    recovery(true);
    struct Case {
        const char* text;
        std::int64_t number;
        std::vector<float> want;
    };
    // The rows show that a repeat count of 0 gives no value, so "0*9 5" yields just 5, and that a
    // comma may follow the last number. A list may run on to the next line, a "!" ends the useful
    // part of a line, and an exponent may be written with d. Asking for no numbers succeeds even
    // on an empty file.
    const Case cases[] = {
        {"3*1.5\n", 3, {1.5f, 1.5f, 1.5f}},
        {"2*7 4\n", 3, {7, 7, 4}},
        {"1,2 , 3,\n", 3, {1, 2, 3}},
        {"0*9 5\n", 1, {5}},
        {"1 2 ! two values\n3\n", 3, {1, 2, 3}},
        {"\n! comment only\n  -1.5e2\t2d0\n", 2, {-150, 2}},
        {"", 0, {}},
    };
    for (const auto& c : cases) {
        const std::int32_t u = open_text("v.txt", c.text);
        bool ok = false;
        const auto got = read_reals(u, c.number, ok);
        EXPECT_TRUE(ok) << c.text;
        for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(got[i], c.want[i]) << c.text << " at " << i;
        EXPECT_EQ(got[c.want.size()], -1.0f) << c.text << ": nothing beyond the list";
        close(u);
    }
}

TEST_F(NumberLists, BadWordsAreEchoedWithTheirPosition) {
    recovery(true);
    struct Case {
        const char* text;
        std::int64_t number;
        bool integer;
        const char* shown;
    };
    // The echo is indented by two blanks, and so is the "?" line. The mark stands under the
    // character where reading failed, which need not be the start of the word: in "1 4*" it is
    // under the star. A tab in the line is repeated before the mark so that the two stay aligned.
    // "5*2" is refused because five values don't fit in three, and integers take neither a leading
    // plus nor a decimal point.
    const Case cases[] = {
        {"5*2\n", 3, false, " \n  5*2\n    ?\n  Expecting 3 numbers but found (at least) 5.\n"},
        {"1 2 3\n", 2, false, " \n  1 2 3\n      ?\n  Expecting 2 numbers but found (at least) 3.\n"},
        {",1\n", 1, false, " \n  ,1\n  ?\n  Expecting one or more single precision real numbers.\n"},
        {"1,,2\n", 2, false, " \n  1,,2\n    ?\n  Expecting one or more single precision real numbers.\n"},
        {"*4\n", 1, false, " \n  *4\n  ?\n  Expecting one or more single precision real numbers.\n"},
        {"1 4*\n", 2, false, " \n  1 4*\n     ?\n  Expecting one or more single precision real numbers.\n"},
        {"x*4\n", 1, false, " \n  x*4\n  ?\n  Expecting one or more single precision real numbers.\n"},
        {"+12\n", 1, true, " \n  +12\n  ?\n  Expecting one or more integers.\n"},
        {"1.0\n", 1, true, " \n  1.0\n  ?\n  Expecting one or more integers.\n"},
        {"\t2*1e3\n", 1, true, " \n  \t2*1e3\n  \t  ?\n  Expecting one or more integers.\n"},
        {"1/2\n", 1, false, " \n  1/2\n  ?\n  Expecting one or more single precision real numbers.\n"},
    };
    for (const auto& c : cases) {
        const std::int32_t u = open_text("v.txt", c.text);
        out.clear();
        // Starts true, so the refusal has to set it to false.
        bool ok = true;
        std::string e;
        std::vector<float> f(8);
        std::vector<std::int32_t> i(8);
        if (c.integer) vtini3(u, "vt", i, 1, c.number, 1, ok, e);
        else vtinrdia(u, "vt", true, f, false, {}, false, {}, 1, c.number, 1, ok, e);
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(out.text(), c.shown) << c.text;
        close(u);
    }
}

TEST_F(NumberLists, IntegersAndDoubles) {
    recovery(true);
    // The three integers use up the first line, so the second call on the same unit starts at 0.1.
    // 2147483647 is the largest 32-bit integer.
    const std::int32_t u = open_text("v.txt", "-12 2*2147483647\n0.1 2.5\n");
    std::vector<std::int32_t> i(3);
    std::vector<double> d(4);
    bool ok = false;
    std::string e;
    vtini3(u, "vt", i, 1, 3, 1, ok, e);
    EXPECT_TRUE(ok);
    EXPECT_EQ(i, (std::vector<std::int32_t>{-12, 2147483647, 2147483647}));
    // Starting at 1 with a jump of 2, the two values go to d[0] and d[2]. Reading 0.1 through
    // single precision would give about 0.1000000015 and fail the exact comparison.
    vtinrda(u, "vt", false, {}, true, d, 1, 2, 2, ok, e);
    EXPECT_TRUE(ok);
    EXPECT_EQ(d[0], 0.1);  // exact double, strided
    EXPECT_EQ(d[2], 2.5);
    close(u);
}

TEST_F(NumberLists, LongLinesAreRefused) {
    recovery(true);
    // 501 is the shortest length past the limit. The digit in the last column keeps the line from
    // ending in blanks only.
    for (std::size_t n : {501u, 700u}) {
        std::string line(n, ' ');
        line[n - 1] = '1';
        line[0] = '2';
        const std::int32_t u = open_text("v.txt", line + "\n");
        bool ok = true;
        read_reals(u, 2, ok);
        EXPECT_FALSE(ok) << n;
        EXPECT_NE(out.text().find("Line is too long. Line length should not exceed 500."), std::string::npos);
        close(u);
    }
}

TEST_F(NumberLists, TerminalAsksTheWholeListAgain) {
    recovery(true);
    // The "x" spoils the list after two good numbers. 1 and 2 are then dropped, and the three
    // values come from "4 5" and "6".
    type({"1 2", "x", "4 5", "6"});
    std::vector<float> a(3, 0);
    bool ok = false;
    std::string e;
    vtinrdia(0, "vt", true, a, false, {}, false, {}, 1, 3, 1, ok, e);
    EXPECT_TRUE(ok);
    EXPECT_EQ(a, (std::vector<float>{4, 5, 6}));
    EXPECT_NE(out.text().find(" Please input the 3 numbers again."), std::string::npos);
}

TEST_F(NumberLists, StringsKeepLeadingBlanksAndTakeTheWantedLength) {
    recovery(true);
    const std::string longtext(600, 'q');
    // The second string has 600 characters and is still accepted, so the limit of 500 for lines of
    // numbers does not hold here.
    const std::int32_t u = open_text("s.txt", "  ab ! note\n" + longtext + "\n");
    // Two slots of 700 characters, filled with dots so that untouched places can be seen.
    std::vector<char> s(2 * 700, '.');
    bool ok = false;
    std::string e;
    // The strings start 700 apart and 650 characters of each are wanted. The second is therefore
    // padded with blanks from 600 to 649, and the dot at 650 must survive.
    vtinca(u, "vt", 2, 1, 2, 1, 700, 1, 650, ok, e, s);
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::string(s.data(), 6), "  ab  ");
    EXPECT_EQ(std::string(s.data() + 700, 600), longtext);
    EXPECT_EQ(s[700 + 600], ' ');
    EXPECT_EQ(s[700 + 650], '.');
    close(u);
}

TEST_F(NumberLists, BadDataOutsideRecoveryStops) {
    recovery(false);
    // The 1 is read without trouble, so it is the x that brings the message and then the stop.
    const std::int32_t u = open_text("v.txt", "1 x\n");
    VT_EXPECT_STOP(
        {
            bool ok;
            read_reals(u, 2, ok);
        },
        1, "Expecting one or more single precision real numbers(.|\n)*E-Unexpected input in non-recovery mode");
}

TEST_F(NumberLists, ArgumentChecks) {
    std::vector<float> a(3);
    bool ok;
    std::string e;
    // Single and double precision are both asked for, and the call accepts only one of them.
    VT_EXPECT_STOP(vtinrdia(0, "vt", true, a, true, {}, false, {}, 1, 1, 1, ok, e), 4, "E-Problem with logicals");
    VT_EXPECT_STOP(vtinrdia(0, "xx", true, a, false, {}, false, {}, 1, 1, 1, ok, e), 4, "E-Unexpected STYLE");
    VT_EXPECT_STOP(vtinrdia(0, "ft", true, a, false, {}, false, {}, 1, 1, 1, ok, e), 4, "E-Bad terminal STYLE");
    // The values would go to elements 2 and 2 + 2 = 4, but the array has only 3.
    VT_EXPECT_STOP(vtinrdia(0, "vt", true, a, false, {}, false, {}, 2, 2, 2, ok, e), 4,
                   "ST=2, NUMBER=2(.|\n)*DimSingleArray=3, JUMP=2(.|\n)*E-DimSingleArray problem");
}
