// The text value `str`: number texts, comparison, hash, slicing, search and the fatal stop.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/m_str.hpp"
#include "runtime/vt_callinfo.hpp"
#include "tests/support/death_helpers.hpp"

using namespace m_str;

TEST(MStr, IntegerTexts) {
    struct Case {
        std::int32_t v;
        const char* fmt;
        const char* want;
    };
    const Case cases[] = {
        {0, nullptr, "0"},      {-2147483648, nullptr, "-2147483648"}, {42, "I5", "   42"}, {7, "I4.4", "0007"},
        {-5, "I3", " -5"},      {-5, "I1", "-5"},                      {12, "i3", " 12"},   {5, "I0", "5"},
        {5, "I", "5"},          {5, "I.", "5"},                        {-7, "I4.3", "-007"}, {123, "I10", "       123"},
        {-42, "I2", "-42"},
    };
    for (const Case& c : cases) {
        str s = c.fmt ? str_from_int(c.v, c.fmt) : str_from_int(c.v);
        EXPECT_EQ(s2c(s), c.want) << c.v << " " << (c.fmt ? c.fmt : "");
    }
}

TEST(MStr, IntegerFormatErrors) {
    struct Case {
        std::int32_t v;
        const char* fmt;
        const char* text;
    };
    const Case cases[] = {
        {123, "I2", "too short for int"},
        {1, "I2.3", "BAD format"},
        {1, "X5", "format needs integer str_from_int"},
        {1, "", "Bad format"},
        {1, "I5.3x", "Bad format"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                vt_test::terminal_to_stderr();
                str_from_int(c.v, c.fmt);
            },
            testing::ExitedWithCode(1), std::string("%%INTERNAL ERROR FROM m_str%%\n ") + c.text)
            << c.fmt;
    }
    EXPECT_EXIT(
        {
            vt_test::terminal_to_stderr();
            str_from_int(1, std::nullopt, U"I5");
        },
        testing::ExitedWithCode(1), "NYI");
}

TEST(MStr, RealTexts) {
    struct Case {
        float v;
        const char* want;
    };
    const Case cases[] = {
        {1.0f, "1.000000"},       {0.0f, "0.000000"},
        {0.5f, "0.5000000"},      {12345.678f, "12345.68"},
        {1.0e8f, "1.0000000E+08"}, {-0.00390625f, "-3.9062500E-03"},
    };
    for (const Case& c : cases) EXPECT_EQ(s2c(str_from_re(c.v)), c.want) << c.v;
    EXPECT_EQ(s2c(str_from_re8(2.5, "F12.3")), "2.500");
    EXPECT_EQ(s2c(str_from_int8(-1234567890123LL)), "-1234567890123");
    EXPECT_EQ(s2c(str_from_bool(true)), "True");
    EXPECT_EQ(s2c(str_from_bool(false)), "False");
}

TEST(MStr, EqualityOrderingAndHash) {
    EXPECT_TRUE(equals(str("ABC"), str("abc")));
    EXPECT_FALSE(equals(str("abc"), str("abc ")));
    EXPECT_FALSE(equals_str_char(str("abc"), "abc  "));
    EXPECT_TRUE(equals_char_str("aBc", str("AbC")));
    EXPECT_FALSE(equals(str("\xC4"), str("\xE4")));  // only ASCII letters fold
    EXPECT_TRUE(lesser(str("A"), str("a")));
    EXPECT_TRUE(lesser(str("ab"), str("abc")));
    EXPECT_TRUE(lesser_eq(str("abc"), str("abc")));
    EXPECT_FALSE(lesser(str("abc"), str("abc")));
    EXPECT_TRUE(greater(str("\xff"), str("a")));  // unsigned bytes
    EXPECT_TRUE(greater_eq(str("b"), str("b")));
    EXPECT_EQ(joaat_hash_str(str("ABC")), joaat_hash_str(str("abc")));
    EXPECT_EQ(joaat_hash_str(str("")), 0);
    EXPECT_EQ(joaat_hash_str(str("a")), 0xCA2E9442LL);  // one-at-a-time of byte 97
}

TEST(MStr, Transformations) {
    EXPECT_EQ(ilen(str_trim(str("   "))), 0);
    EXPECT_EQ(s2c(str_trim(str("ab \t "))), "ab \t");
    EXPECT_EQ(s2c(slice(str("abcdef"), 2, 4)), "bcd");
    EXPECT_EQ(s2c(slice(str("abc"), 2, 5)), "bc  ");
    EXPECT_EQ(s2c(slice(str("abcdef"), 1, 6, 2)), "ace");
    EXPECT_EQ(s2c(repeat_str_int(str("ab"), 3)), "ababab");
    EXPECT_EQ(ilen(repeat_int_str(0, str("ab"))), 0);
    EXPECT_EQ(s2c(lower(str("AbC1"))), "abc1");
    EXPECT_EQ(s2c(upper(str("AbC1"))), "ABC1");
    EXPECT_EQ(ilen_trim(str("ab  ")), 2);
    EXPECT_EQ(s2c(adj_l(str("abc"))), "   ");
    std::vector<str> v{str("ab"), str("c")};
    EXPECT_EQ(ilen_str_vec(v), 3);
    str t;
    str_vec_to_str(t, v);
    EXPECT_EQ(s2c(t), "abc");
    char_vec_to_str(t, std::vector<std::string>{"a", "bc"}, 2);
    EXPECT_EQ(s2c(t), "a bc");
    std::string field;
    str_to_char(field, 5, str("abcdefg"));
    EXPECT_EQ(field, "abcde");
    str_to_char(field, 4, str("ab"));
    EXPECT_EQ(field, "ab  ");
    char chars[3];
    str_to_char_vec(chars, str("x"));
    EXPECT_EQ(std::string(chars, 3), "x  ");
}

TEST(MStr, UnquoteAndValueSemantics) {
    struct Case {
        const char* in;
        bool has_store;
        const char* out;
    };
    const Case cases[] = {
        {"\"abc\"", true, "abc"}, {"'x'", true, "x"}, {"\"", true, ""},  {"''", true, ""},
        {"plain", true, "plain"}, {"", true, ""},     {"\"abc'", false, ""},
    };
    for (const Case& c : cases) {
        str out("junk");
        unquote_string(str(c.in), out);
        EXPECT_EQ(out.initialized(), c.has_store) << c.in;
        EXPECT_EQ(s2c(out), c.out) << c.in;
    }
    str a("abc");
    str b;
    str_to_str(b, a);
    a.mutable_chars()[0] = 'X';
    EXPECT_EQ(s2c(b), "abc");
    str_to_str(b, b);
    EXPECT_EQ(s2c(b), "abc");
}

TEST(MStr, Search) {
    str s("abcabc");
    EXPECT_EQ(lindex_str(s, str("bc")), 2);
    EXPECT_EQ(lindex_str(s, str("bc"), 3), 5);
    EXPECT_EQ(lindex_str(s, str("bd")), -1);
    EXPECT_EQ(lindex_str(s, str("abc"), 5), -1);
    EXPECT_EQ(lindex_str(s, str(""), 0), 1);
    EXPECT_EQ(rindex_str(s, str("bc")), 5);
    EXPECT_EQ(rindex_str(s, str("bc"), 4), 2);
    EXPECT_EQ(rindex_str(str("ab"), str("abc")), -1);
    EXPECT_EQ(rindex_str(s, str("ab")), 4);
    EXPECT_EQ(lindex_char(s, "BC"), -1);  // exact bytes even with the flag
    EXPECT_EQ(lindex_char(s, "BC", 1, true), -1);
    EXPECT_EQ(rindex_char(str("xaaay"), "aa"), 3);
    EXPECT_EQ(lindex_char(str("xaaay"), "aa"), 2);
}

TEST(MStr, Replace) {
    str s("a.b.c.d");
    EXPECT_EQ(s2c(replace_char_char(s, ".", "--")), "a--b.c.d");
    EXPECT_EQ(s2c(replace_char_char(s, ".", "", 10)), "abcd");
    EXPECT_EQ(s2c(replace_char_char(s, ".", "+", 2, true)), "a.b+c+d");
    EXPECT_EQ(s2c(replace_char_char(s, ".", "..", 3)), "a..b..c..d");
    EXPECT_EQ(s2c(replace_char_char(s, "x", "y", 3)), "a.b.c.d");
}

TEST(MStr, ConcatenationNeedsInitializedValues) {
    str empty("");
    EXPECT_EQ(s2c(concat_str_str(empty, str("x"))), "x");
    EXPECT_EQ(s2c(str("a") + "b" + std::string("c")), "abc");
    EXPECT_EXIT(
        {
            vt_test::terminal_to_stderr();
            str declared;
            concat_str_str(declared, str("x"));
        },
        testing::ExitedWithCode(1), "first entry on string concatination not initialized");
    EXPECT_EXIT(
        {
            vt_test::terminal_to_stderr();
            str declared;
            concat_str_str(str("x"), declared);
        },
        testing::ExitedWithCode(1), "second entry on string concatination not initialized");
}

TEST(MStr, FatalStopShowsActiveCalls) {
    EXPECT_EXIT(
        {
            vt_test::terminal_to_stderr();
            vt_callinfo::init_callinfo(0.05f, false, 55);
            vt_callinfo::scope outer("KXPROG");
            vt_callinfo::scope inner("VTSTRT");
            str_from_int(1, "Q");
        },
        testing::ExitedWithCode(1),
        "\n %%INTERNAL ERROR FROM m_str%%\n format needs integer str_from_int\n \n Backtrace for this error\n"
        "  called from VTSTRT\n  called from KXPROG\n \n Please contact the Vortane support team and report this error.\n$");
}

TEST(MStr, SharedHandles) {
    str* a = new str("x");
    str* h = nullptr;
    str_retain(h, a);
    EXPECT_EQ(a->ref_count, 2);
    str_release(h);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(a->ref_count, 1);
    str_release(a);  // last holder frees it
    EXPECT_EQ(a, nullptr);
    str_release(a);  // empty handle: nothing
}
