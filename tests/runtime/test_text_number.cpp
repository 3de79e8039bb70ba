// Integers to text, text to numbers, size texts, months, field placement and the integer helpers.
#include <gtest/gtest.h>

#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "tests/support/death_helpers.hpp"

namespace {
// A blank field of the given width; the writers below take their limit from the string's own
// length.
std::string field(std::size_t w) { return std::string(w, ' '); }
}  // namespace

TEST(TextNumber, WritesIntegers) {
    std::string e;
    std::int32_t len = 0;
    std::string f = field(10);
    // Zero still needs one digit, and the rest of the field stays blank.
    vtpitc(0, f, len, e);
    EXPECT_EQ(f, "0         ");
    EXPECT_EQ(len, 1);
    vtpitc(2147483647, f, len, e);
    EXPECT_EQ(f, "2147483647");
    EXPECT_EQ(len, 10);

    struct Case { std::int64_t v; bool comma; const char* text; };
    // A separator appears only between groups of three, so 123456 gets one and none in front. The
    // largest value needs 19 digits and 6 separators, 25 of the 30 characters.
    for (const Case& c : {Case{1234567, true, "1,234,567"}, Case{123, true, "123"}, Case{123456, true, "123,456"},
                          Case{123456, false, "123456"}, Case{0, true, "0"},
                          Case{INT64_MAX, true, "9,223,372,036,854,775,807"}}) {
        std::string g = field(30);
        vtpi8tc(c.v, c.comma, g, len, e);
        EXPECT_EQ(g.substr(0, static_cast<std::size_t>(len)), c.text);
        // Together with the check above this shows that nothing but blanks follows the reported
        // length.
        EXPECT_EQ(vt::len_trim(g), static_cast<std::size_t>(len));
    }
    f = field(5);
    vtaitc(-45, f, len, e);
    EXPECT_EQ(f, "-45  ");
    EXPECT_EQ(len, 3);
    // This writer puts a sign before every number, and zero counts as positive.
    for (auto [v, text] : {std::pair{0, "+0"}, {15, "+15"}, {-7, "-7"}}) {
        f = field(5);
        vtistc(v, f, len, e);
        EXPECT_EQ(f.substr(0, static_cast<std::size_t>(len)), text);
    }
}

TEST(TextNumberDeath, WriterRefusals) {
    std::string e;
    std::int32_t len = 0;
    std::string f = field(9);
    // The value has ten digits and the field nine characters. The word __LINE__ stands in the
    // message literally, since macros are not expanded inside a string literal.
    VT_EXPECT_STOP(vtpitc(2147483647, f, len, e), 4, "E-At line __LINE__: input character string not long enough");
    VT_EXPECT_STOP(vtpitc(-1, f, len, e), 4, "Negative integer not allowed in vtpitc");
    VT_EXPECT_STOP(vtpi8tc(-1, true, f, len, e), 4, "VTPI8TC");
    // The smallest 32-bit integer has no positive counterpart in 32 bits, so this writer refuses
    // it although it accepts -45.
    VT_EXPECT_STOP(vtaitc(INT32_MIN, f, len, e), 4, "Negative integer not allowed");
}

TEST(TextNumber, ReadsIntegerTexts) {
    std::string e;
    struct Case { const char* text; bool isint; std::int32_t v; const char* mess; };
    // Neither the number of digits nor the sign of a wrapped result is enough to detect overflow:
    // 00000000001 has eleven digits and is valid, while 4294967297 would wrap to a
    // harmless-looking 1. Blanks may follow the digits but not precede them.
    for (const Case& c : {Case{"12a", false, -1, "found a which is not a digit"},
                          Case{"2147483647", true, 2147483647, ""},
                          Case{"99999999999", false, -1, "largest integer allowed is 2147483647"},
                          Case{"4294967297", false, -1, "largest integer allowed is 2147483647"},
                          Case{"007", true, 7, ""}, Case{"00000000001", true, 1, ""},
                          Case{"   ", false, -1, "found   which is not a digit"},
                          Case{" 12", false, -1, "found   which is not a digit"},
                          Case{"12  ", true, 12, ""}}) {
        bool all = false, toolarge = false;
        std::int32_t v = 0;
        std::string mess;
        // This call gives the reason for a refusal; vtctip below gives just the verdict for the
        // same text. On refusal the value is -1.
        vtctip2(c.text, all, toolarge, mess, v, e);
        EXPECT_EQ(mess, c.mess) << c.text;
        bool isint = false;
        vtctip(c.text, isint, v, e);
        EXPECT_EQ(isint, c.isint) << c.text;
        EXPECT_EQ(v, c.v) << c.text;
    }
}

TEST(TextNumber, TooLargeByWrapReportsNotADigitOnTheWay) {
    std::string e;
    bool all = false, toolarge = false;
    std::int32_t v = 0;
    std::string mess;
    // The conversion echoes its error on standard output, which is captured here so that the
    // routine name in it can be checked.
    testing::internal::CaptureStdout();
    vtctip2("2147483648", all, toolarge, mess, v, e);
    const std::string out = testing::internal::GetCapturedStdout();
    // Both flags are set: the text consists of digits, but its value is one above the largest
    // integer. The error text in e comes from the inner conversion and differs from the message in
    // mess.
    EXPECT_TRUE(all);
    EXPECT_TRUE(toolarge);
    EXPECT_EQ(mess, "largest integer allowed is 2147483647");
    EXPECT_EQ(e, "E-Character is not a digit");
    EXPECT_NE(out.find("(ERROR RETURN FROM ROUTINE: VTCHTI)"), std::string::npos);
}

TEST(TextNumber, SignedAndWideIntegers) {
    std::string e;
    bool ok = false;
    std::int32_t v = 99;
    vtctai("-12", ok, v, e);
    EXPECT_TRUE(ok);
    EXPECT_EQ(v, -12);
    vtctai("-0", ok, v, e);
    EXPECT_TRUE(ok);
    EXPECT_EQ(v, 0);
    v = 99;
    // A lone minus sign is no number, and the caller's value is left as it was; the 99 set before
    // the call shows this.
    vtctai("-", ok, v, e);
    EXPECT_FALSE(ok);
    EXPECT_EQ(v, 99);
    vtctai(" -1", ok, v, e);
    EXPECT_FALSE(ok);

    std::int64_t w = 5;
    vtcti8p("9223372036854775807", ok, w, e);
    EXPECT_TRUE(ok);
    EXPECT_EQ(w, INT64_MAX);
    testing::internal::CaptureStdout();
    // Unlike vtctai on a lone minus, this refusal overwrites the value: w goes from the largest
    // integer to 0.
    vtcti8p("9223372036854775808", ok, w, e);  // beyond the 8-byte range: no integer
    // The captured text is dropped, but the capture has to be ended, as googletest allows one
    // capture of standard output at a time.
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_EQ(w, 0);
    vtcti8p("12x", ok, w, e);
    EXPECT_FALSE(ok);
}

TEST(TextNumber, NonDigitTextIsNeverAValidNumber) {
    // These readers take digits alone, so even -5 is refused. The last text has 23 digits, too
    // many for 64 bits as well.
    for (const char* text : {"abc", "   ", ",", "-5", "99999999999999999999999"}) {
        std::string e;
        std::int32_t v = 0;
        std::int64_t w = 0;
        testing::internal::CaptureStdout();
        vtchti(text, v, e);
        vtchti8(text, w, e);
        testing::internal::GetCapturedStdout();
        // A valid result cannot be negative, so a caller can recognise a failure by the value
        // without looking at e.
        EXPECT_LT(v, 0) << text;
        EXPECT_LT(w, 0) << text;
        EXPECT_EQ(e, "E-Character is not a digit");
    }
    std::string e;
    std::int32_t v = 0;
    vtchti("42", v, e);
    EXPECT_EQ(v, 42);
    EXPECT_EQ(e, "");
}

TEST(TextNumber, ReadsReals) {
    std::string e;
    // The flag starts as true, so the first refusal has to come from the call itself.
    bool ok = true;
    float r = 0;
    vtchtr("   ", ok, r, e);
    EXPECT_FALSE(ok);
    vtchtr(",", ok, r, e);
    EXPECT_FALSE(ok);
    vtchtr("1", ok, r, e);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r, 1.0f);
    vtchtr("2", ok, r, e);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r, 2.0f);
    double d = 0;
    vtchtdbl("-2.5e3", ok, d, e);
    EXPECT_TRUE(ok);
    EXPECT_EQ(d, -2500.0);
    vtchtdbl("x", ok, d, e);
    EXPECT_FALSE(ok);
}

TEST(TextNumber, DigitsLettersAndLists) {
    std::string e;
    bool a = false;
    vtalldg("0123  ", a, e);
    EXPECT_TRUE(a);
    // Trailing blanks are ignored, but a text of blanks alone holds no digit and does not pass.
    vtalldg("   ", a, e);
    EXPECT_FALSE(a);
    vtisdg('7', a, e);
    EXPECT_TRUE(a);
    // This character is negative where char is signed, and it must not be taken for a letter.
    vtislt('\xe9', a, e);
    EXPECT_FALSE(a);
    vtislt('Q', a, e);
    EXPECT_TRUE(a);

    struct Case { const char* text; std::int32_t n; bool ok; std::vector<std::int32_t> values; };
    // Reading stops at the first bad item. In "3,,2" the empty item is not counted, so n is 1; in
    // "3, 2" and "3,2," the failing last item is counted and its value is -1.
    for (const Case& c : {Case{"3,1,2", 3, true, {3, 1, 2}}, Case{"3,,2", 1, false, {3}},
                          Case{"3, 2", 2, false, {3, -1}}, Case{"3,2,", 3, false, {3, 2, -1}},
                          Case{",5", 0, false, {}}, Case{"17", 1, true, {17}}}) {
        vt::array1<std::int32_t> values(5, 0);
        std::int32_t n = 0;
        bool ok = true;
        vtpli(c.text, 5, n, values, ok, e);
        EXPECT_EQ(n, c.n) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
        // The elements after the listed values are not compared, so the cases promise nothing
        // about them.
        for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(values(static_cast<std::int64_t>(i + 1)), c.values[i]);
    }
}

TEST(TextNumberDeath, ListAndRangeRefusals) {
    std::string e;
    vt::array1<std::int32_t> values(2, 0);
    std::int32_t n = 0, v = 0;
    bool ok = false;
    // Three values meet room for two, which stops the program instead of dropping the third.
    VT_EXPECT_STOP(vtpli("1,2,3", 2, n, values, ok, e), 4, "E-MaxNumValues is not large enough");
    VT_EXPECT_STOP(vtpli(std::string(129, '1'), 2, n, values, ok, e), 4, "E-TempString is not long enough");
    VT_EXPECT_STOP(vti8toi4(2147483648LL, v, e), 4, "E-IntI8 is too large");
    // This value would fit in 32 bits and is still refused as too small, so the accepted range
    // ends above it.
    VT_EXPECT_STOP(vti8toi4(-2147483648LL, v, e), 4, "E-IntI8 is too small");
    vti8toi4(2147483647, v, e);
    EXPECT_EQ(v, 2147483647);
}

TEST(TextNumber, SizeTexts) {
    std::string e;
    std::int32_t l = 0, acdim = -1;
    std::string f = field(20);
    // With -1 the number of dimensions is worked out: trailing ones are dropped, inner ones are
    // kept. 4, 1, 3, 1, 1, 1, 1 gives 4x1x3, and 3 is returned in acdim.
    vtcxsz2(acdim, 4, 1, 3, 1, 1, 1, 1, f, l, e);
    EXPECT_EQ(f.substr(0, static_cast<std::size_t>(l)), "4x1x3");
    EXPECT_EQ(acdim, 3);
    // The call before replaced the -1 with its count, so it has to be set again before each call
    // that should count.
    acdim = -1;
    // When all sizes are 1, one of them remains, so the text is not empty.
    vtcxsz2(acdim, 1, 1, 1, 1, 1, 1, 1, f, l, e);
    EXPECT_EQ(f, vt::pad("1", 20));
    EXPECT_EQ(acdim, 1);
    acdim = 0;
    vtcxsz2(acdim, 5, 5, 5, 5, 5, 5, 5, f, l, e);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(acdim, 1);
    acdim = -1;
    // A size of 0 is not a trailing one and stays in the text.
    vtcxsz2(acdim, 2, 0, 1, 1, 1, 1, 1, f, l, e);
    EXPECT_EQ(f.substr(0, static_cast<std::size_t>(l)), "2x0");
    // Here the caller gives the number of dimensions, and the sizes beyond it, the 9s, are left
    // out.
    vtcxsz(3, 3, 4, 5, 9, 9, 9, 9, f, l, e);
    EXPECT_EQ(f.substr(0, static_cast<std::size_t>(l)), "3x4x5");
    f = field(5);
    vtcxsz(3, 3, 4, 5, 9, 9, 9, 9, f, l, e);
    EXPECT_EQ(f, "3x4x5");
    vt::array1<std::int64_t> d15(15, 1);
    // This size does not fit in 32 bits. The 7 in place 12 is the last size other than 1, so
    // twelve sizes are written and the three ones after it are dropped.
    d15(1) = 10000000000LL;
    d15(12) = 7;
    acdim = -1;
    f = field(40);
    vtcxsz2i8(acdim, d15, f, l, e);
    EXPECT_EQ(f.substr(0, static_cast<std::size_t>(l)), "10000000000x1x1x1x1x1x1x1x1x1x1x7");
    EXPECT_EQ(acdim, 12);
}

TEST(TextNumberDeath, SizeTextRefusals) {
    std::string e;
    std::int32_t l = 0, acdim = 8;
    std::string f = field(4);
    VT_EXPECT_STOP(vtcxsz2(acdim, 1, 1, 1, 1, 1, 1, 1, f, l, e), 4, "E-Cannot handle ACDIM>7. Use VTCXSZ3 instead\\?");
    VT_EXPECT_STOP(vtcxsz(-1, 1, 1, 1, 1, 1, 1, 1, f, l, e), 4, "E-ACDIM is out of range");
    // The text 3x4x5 needs five characters. Four end after the second separator and three before
    // it, and the two shortages are reported as different cases.
    VT_EXPECT_STOP(vtcxsz(3, 3, 4, 5, 1, 1, 1, 1, f, l, e), 4, "E-CHAR is not long enough \\(case 2\\)");
    f = field(3);
    VT_EXPECT_STOP(vtcxsz(3, 3, 4, 5, 1, 1, 1, 1, f, l, e), 4, "E-CHAR is not long enough \\(case 1\\)");
    vt::array1<std::int32_t> sizes{2, 3};
    acdim = 3;
    VT_EXPECT_STOP(vtcxsz3(acdim, 3, sizes, f, l, e), 4, "E-ACDIM is out of range");
}

TEST(TextNumber, Months) {
    std::string e;
    std::int32_t m = 0;
    bool ok = false;
    vtcmn("MAR", m, ok, e);
    EXPECT_TRUE(ok);
    EXPECT_EQ(m, 3);
    m = 77;
    // Month names are matched in capitals only, and a failed match leaves the number alone, as the
    // 77 shows.
    vtcmn("Mar", m, ok, e);
    EXPECT_FALSE(ok);
    EXPECT_EQ(m, 77);
}

TEST(TextNumber, PlacesTextsWithEllipsis) {
    std::string e;
    // The first letter places a text that fits; the third field says where the two dots go when
    // the text is too long for the field.
    struct Case { const char* pos; const char* text; const char* ell; const char* before; const char* after; };
    for (const Case& c : {
             // Centring 3 characters in 10 leaves 7 blanks; the odd one goes to the right, giving
             // 3 before and 4 after. With d the extension is kept: mydi, two dots and .har fill
             // the ten. When the extension itself is too long the cut moves to the left end, and
             // where d finds no three-letter extension to keep, or the letter is a capital R, the
             // field is left untouched.
             Case{"c", "abc", "r", "xxxxxxxxxx", "   abc    "},
             Case{"l", "abc", "r", "xxxxxxxxxx", "abc       "},
             Case{"r", "abc", "r", "xxxxxxxxxx", "       abc"},
             Case{"r ", "abcdefghij", "r", "xxxxxxxxxx", "abcdefghij"},
             Case{"l", "abcdefghijklmnop", "l", "xxxxxxxxxx", "..ijklmnop"},
             Case{"l", "abcdefghijklmnop", "r", "xxxxxxxxxx", "abcdefgh.."},
             Case{"l", "abcdefghijklmnop", "c", "xxxxxxxxxx", "abcd..mnop"},
             Case{"l", "abcdefghijklmno", "c", "xxxxxxxxxx", "abcd..lmno"},
             Case{"l", "mydirectory.har", "d", "xxxxxxxxxx", "mydi...har"},
             Case{"l", "mydirectory.ha", "d", "xxxxxxxxxx", "xxxxxxxxxx"},
             Case{"l", "mydirectoryha", "d", "xxxxxxxxxx", "xxxxxxxxxx"},
             Case{"l", "a.bcdefghijklm", "d", "xxxxxxxxxx", "..fghijklm"},
             Case{"l", "abcdefghijklmnop", "R", "xxxxxxxxxx", "xxxxxxxxxx"},
             Case{"Q", "abcdefghijklmnop", "r", "xxxxxxxxxx", "abcdefgh.."},
         }) {
        std::string out = c.before;
        vtptcs2(c.pos, c.text, out, c.ell, e);
        EXPECT_EQ(out.substr(0, 10), std::string(c.after).substr(0, 10)) << c.text << " " << c.ell;
    }
    std::string out = "xxxxxxxxxx";
    // Without an ellipsis letter the result is the same as with r: the dots stand at the right.
    vtptcs("l", "abcdefghijklmnop", out, e);
    EXPECT_EQ(out, "abcdefgh..");
}

TEST(TextNumberDeath, PlacementRefusals) {
    std::string e;
    std::string out = "xx";
    // A field of two characters is refused even though the one-letter text would fit.
    VT_EXPECT_STOP(vtptcs2("l", "a", out, "r", e), 4, "E-WIDTH too small");
    out = "xxxxx";
    // The position letter matters when the text fits, as here. A text that is too long ignores it,
    // which is why Q passes in the test above.
    VT_EXPECT_STOP(vtptcs2("L", "a", out, "r", e), 4, "E-Unexpected POSCH");
}

TEST(TextNumber, RankAndIntegerHelpers) {
    std::string e;
    vt::array1<float> values{3.0f, 1.0f, 2.0f};
    vt::array1<float> ranked(3);
    vt::array1<std::int32_t> order(3);
    // Unlike vtqsort, which sorts its list in place, this call leaves the input alone and writes
    // the sorted values to a second array.
    vtrank(3, true, values, ranked, order, e);
    EXPECT_EQ(ranked.vec(), (std::vector<float>{3, 2, 1}));
    EXPECT_EQ(order.vec(), (std::vector<std::int32_t>{1, 3, 2}));
    EXPECT_EQ(values.vec(), (std::vector<float>{3, 1, 2}));

    std::string f = "abc";
    initch(f, "*", e);
    EXPECT_EQ(f, "***");
    vt::array1<std::int32_t> ints{2, 3, 4};
    std::int32_t r = 0;
    // The product of no numbers is 1, whereas the sum of none below is 0.
    intprod(0, ints, r, e);
    EXPECT_EQ(r, 1);
    intprod(3, ints, r, e);
    EXPECT_EQ(r, 24);
    inttot(3, 0, ints, r, e);
    EXPECT_EQ(r, 0);
    // The first argument is the array's size and the second the number of elements to add: 2 + 3 =
    // 5, and the 4 is left out.
    inttot(3, 2, ints, r, e);
    EXPECT_EQ(r, 5);
}

TEST(TextNumberDeath, HelperRefusals) {
    std::string e;
    std::string f = "abc";
    // The fill text must be exactly one character long. This refusal is expected with 1, not with
    // the 4 of the others.
    VT_EXPECT_STOP(initch(f, "ab", e), 1, "E-LEN\\(CH\\) not 1");
    vt::array1<std::int32_t> ints{2};
    std::int32_t r = 0;
    VT_EXPECT_STOP(inttot(1, -1, ints, r, e), 4, "E--TYPE: 1  POSITION: 110");
}
