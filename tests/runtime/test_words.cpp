// Case, words, quotes, suffixes, range lists, name rules, duplicates and searches.
#include <gtest/gtest.h>

#include "files/kxdebg.hpp"
#include "runtime/vt_dup_table.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "tests/support/death_helpers.hpp"

// Both comparisons ignore case and differ over trailing blanks: icceq2 ignores them, so three
// blanks equal an empty text, while iccheq refuses "abc " against "abc".
TEST(Words, CaseAndEquality) {
    std::string e;
    bool a = false;
    icceq2("Abc", "aBC   ", a, e);
    EXPECT_TRUE(a);
    iccheq("Abc", "aBC   ", a, e);
    EXPECT_FALSE(a);
    iccheq("abc ", "abc", a, e);
    EXPECT_FALSE(a);
    iccheq("a1-B", "A1-b", a, e);
    EXPECT_TRUE(a);
    icceq2("   ", "", a, e);
    EXPECT_TRUE(a);
    icceq2("ab", "abc", a, e);
    EXPECT_FALSE(a);

    std::string s = "a1-b";
    // The type may be all small or all capital letters and may have trailing blanks; a mixed form
    // such as Upper stops the run.
    kdtrcs(s, "upper", e);
    EXPECT_EQ(s, "A1-B");
    kdtrcs(s, "LOWER  ", e);
    EXPECT_EQ(s, "a1-b");
    std::string f;
    chcs("aB1", f, e);
    EXPECT_EQ(f, "Ab1");
    char c = 0;
    chcs1('z', c, e);
    EXPECT_EQ(c, 'Z');
    std::string empty;
    kdtrcs(empty, "", e);  // nothing to do, whatever the type
}

TEST(WordsDeath, CaseRefusals) {
    // The text must hold something here, because an empty one returns before the type is checked.
    std::string e, s = "ab";
    VT_EXPECT_STOP(kdtrcs(s, "Upper", e), 1, "E - Invalid TYPE of case translation");
    VT_EXPECT_STOP(kdtrcs(s, "", e), 1, "E - Empty TYPE");
}

TEST(Words, NextWord) {
    const std::string line = "a, \"b c\"  d";
    struct Case { std::int32_t start; bool quotes; bool found; std::int32_t ts, te; };
    // Positions count from 1: the comma is at 2, the quoted text runs from 4 to 8 and d is at 11.
    // From 3 the word is 4 to 8 when quotes are respected, but ends at 5, before the inner blank,
    // when they are not. A start of 12 lies past the end and finds nothing.
    for (const Case& c : {Case{1, true, true, 1, 1}, Case{2, true, true, 2, 2}, Case{3, true, true, 4, 8},
                          Case{9, true, true, 11, 11}, Case{3, false, true, 4, 5}, Case{12, true, false, 0, 0}}) {
        std::string e;
        // Preset to the wrong answer, so a call that leaves it alone fails.
        bool found = !c.found;
        std::int32_t ts = 0, te = 0;
        vtgnw3(line, c.start, true, ",", c.quotes, found, ts, te, e);
        EXPECT_EQ(found, c.found) << c.start;
        if (c.found) {
            EXPECT_EQ(ts, c.ts) << c.start;
            EXPECT_EQ(te, c.te) << c.start;
        }
    }
    std::string e;
    bool found = true;
    std::int32_t ts = 0, te = 0;
    vtgnwl("     ", 1, found, ts, te, e);
    EXPECT_FALSE(found);
    vtgnwl("\tab\tcd", 1, found, ts, te, e);
    EXPECT_TRUE(found);
    EXPECT_EQ(ts, 2);
    EXPECT_EQ(te, 3);
    vtgnwl("x\"y z", 1, found, ts, te, e);  // a quote inside a word does not end it
    EXPECT_EQ(te, 3);
}

// The quote at position 5 has no partner, so the call reports it and finds no word, but the run
// goes on. The five blanks before the question mark are the terminal's own leading blank and the
// four characters before the quote.
TEST(Words, UnmatchedQuoteIsReportedAndNoWord) {
    vt_output::terminal_capture cap;
    std::string e;
    bool found = true;
    std::int32_t ts = 0, te = 0;
    vtgnw3("abc \"def", 4, true, ",", true, found, ts, te, e);
    EXPECT_FALSE(found);
    EXPECT_NE(cap.text().find("abc \"def\n"), std::string::npos);
    EXPECT_NE(cap.text().find("     ?\n"), std::string::npos);
    EXPECT_NE(cap.text().find(" %% No matching quote for quote in position 5."), std::string::npos);
}

TEST(Words, QuotesAndSuffixes) {
    std::string e;
    struct Case { const char* in; const char* out; };
    // The quotes go only when they enclose the whole text, trailing blanks aside, with something
    // between them and no further quote inside. The length stays the same: 13 characters become 11
    // and two blanks.
    for (const Case& c : {Case{"\"my file.har\"", "my file.har  "}, Case{"\"\"", "\"\""},
                          Case{"\"a\"b\"", "\"a\"b\""}, Case{"\"abc", "\"abc"}, Case{"\"x\"  ", "x    "},
                          Case{"plain", "plain"}}) {
        std::string s = c.in;
        vtomq(s, e);
        EXPECT_EQ(s, c.out) << c.in;
    }
    // The length of out is the room available: seven characters and two quotes just fit into nine,
    // while eight stop the run in QuoteRefusals. Text that already has its quotes, or is a lone
    // quote, is copied without new ones.
    std::string out(9, ' ');
    vtadqn("my file", out, e);
    EXPECT_EQ(out, "\"my file\"");
    out = std::string(12, ' ');
    vtadqn("\"quoted\"  ", out, e);
    EXPECT_EQ(out, "\"quoted\"    ");
    out = std::string(3, ' ');
    vtadqn("\"", out, e);
    EXPECT_EQ(out, "\"  ");

    std::string name = "\"Model.CVL\"";
    // The suffix is matched without regard to case and the enclosing quotes go with it. A name
    // that is nothing but the suffix is kept, so the result is not empty.
    vtomsf(name, ".cvl", e);
    EXPECT_EQ(vt::trim_right(name), "Model");
    name = ".cvl";
    vtomsf(name, ".cvl", e);
    EXPECT_EQ(name, ".cvl");
}

TEST(WordsDeath, QuoteRefusals) {
    std::string e, out(8, ' ');
    VT_EXPECT_STOP(vtadqn("my file", out, e), 4, "E-OutputString too short");
    std::string big(1025, 'a');
    VT_EXPECT_STOP(vtomq(big, e), 4, "E-NEWSTR not long enough");
}

TEST(Words, RangeLists) {
    vt_output::terminal_capture cap;
    std::string e, line(80, ' ');
    bool islast = false;
    std::int32_t last = 0, rngst = 0, curend = 0;
    // Each call with true adds a number and the call with false prints what is left. The caller
    // holds the state between calls, and neighbouring numbers join into one range, such as 9-11.
    for (std::int32_t n : {1, 2, 3, 4, 5, 7, 9, 10, 11}) vtlstc(0, 80, line, true, n, islast, last, rngst, curend, e);
    vtlstc(0, 80, line, false, 0, islast, last, rngst, curend, e);
    EXPECT_EQ(cap.text(), "  1-5, 7, 9-11\n");
    EXPECT_FALSE(islast);

    cap.clear();
    // The buffer's length sets the line width, although 80 is still passed. A leading blank and
    // "1, 3, 5, 7," fill the 12 characters exactly, so 9 moves to the next line. The state
    // variables are reused as the closing call left them.
    std::string narrow(12, ' ');
    for (std::int32_t n : {1, 3, 5, 7, 9}) vtlstc(0, 80, narrow, true, n, islast, last, rngst, curend, e);
    vtlstc(0, 80, narrow, false, 0, islast, last, rngst, curend, e);
    EXPECT_EQ(cap.text(), "  1, 3, 5, 7,\n 9\n");
}

TEST(Words, NameChecks) {
    struct Case { const char* kind; const char* name; bool full; bool ok; const char* message; };
    // The third value asks for the stricter character check: a-b passes without it and fails with
    // it. The kind's first letter matters for elements: "Set element" limits the name to 12
    // characters, while "set element" accepts all 28 of the long one.
    for (const Case& c : {
             Case{"coefficient", "1abc", false, false, "Coefficient names must begin with a letter."},
             Case{"coefficient", "abcdefghijklm", false, false, "Coefficient names are restricted to 12 characters."},
             Case{"variable", "a-b", true, false, "Variable names can contain only letters, digits, \"_\" or \"@\"."},
             Case{"variable", "a-b", false, true, ""},
             Case{"Variable", "a_b@2", true, true, ""},
             Case{"Set element", "ab[1]", false, false,
                  "Set element names must contain only printable characters and must not contain quote \" or "
                  "exclamation mark ! or square brackets [ or ]."},
             Case{"Set element", "a\"b", false, false,
                  "Set element names must contain only printable characters and must not contain quote \" or "
                  "exclamation mark ! or square brackets [ or ]."},
             Case{"set element", "averyveryverylongelementname", false, true, ""},
             Case{"Set element", "averyveryverylongelementname", false, false,
                  "Set element names are restricted to 12 characters."},
             Case{"logical file", "x", true, true, ""},
             Case{"equation", "   ", false, false, "Equation names must begin with a letter."},
         }) {
        std::string e, message;
        bool ok = !c.ok;
        vtchname(c.kind, c.name, c.full, ok, message, e);
        EXPECT_EQ(ok, c.ok) << c.kind << " " << c.name;
        if (!c.ok) {
            EXPECT_EQ(message, c.message);
        }
    }
    std::string e, message;
    bool ok = false;
    vtchname2("set", "abcdef", false, 4, ok, message, e);
    EXPECT_EQ(message, "Set names are restricted to 4 characters.");
    // The given limit of 4 is not applied to this spelling of the kind, so 17 characters pass.
    vtchname2("set element", "abcdefghijklmnopq", false, 4, ok, message, e);
    EXPECT_TRUE(ok);
}

TEST(WordsDeath, NameKindRefusals) {
    std::string e, m;
    bool ok = false;
    VT_EXPECT_STOP(vtchname("SET ELEMENT", "a", false, ok, m, e), 4, "E-Unexpected TypeString: SET ELEMENT");
    VT_EXPECT_STOP(vtchname2("a kind of twentyone c", "a", false, 3, ok, m, e), 4, "E-MaxLenTypeString is too small");
}

// The hash table, the saved state of vtcda and the debug switches outlive a call, so each test
// must start by resetting them.
class Duplicates : public testing::Test {
protected:
    void SetUp() override {
        vtdup1::reset();
        vtcda_saved::reset();
        kxdebg::reset();
    }
};

TEST_F(Duplicates, FirstDuplicatePairWithAndWithoutCase) {
    std::string e;
    vt::array1<std::string> names{"a", "b", "A"};
    bool dup = false;
    std::int32_t p1 = -1, p2 = -1;
    vtcda("first", 3, names, 12, true, dup, p1, p2, e);
    EXPECT_TRUE(dup);
    EXPECT_EQ(p1, 1);
    EXPECT_EQ(p2, 3);
    EXPECT_EQ(vtdup1::lenhashtable, 0);
    vtcda("first", 3, names, 12, false, dup, p1, p2, e);
    EXPECT_FALSE(dup);
    vtcda("first", 0, names, 12, false, dup, p1, p2, e);
    EXPECT_FALSE(dup);
    EXPECT_EQ(p1, 0);
}

TEST_F(Duplicates, AllDuplicatesInTurnAndTheSkipLine) {
    std::string e;
    vt::array1<std::string> names{"x", "y", "X", "z", "Y", "longname_ab", "LONGNAME_AC"};
    bool dup = false;
    std::int32_t p1 = 0, p2 = 0;
    // The table stays in place between these calls so that allcontinue can go on to the next pair.
    // It has 21 slots for seven names and remains until dallhst releases it, whereas action first
    // leaves none behind.
    vtcda("allfirst", 7, names, 8, true, dup, p1, p2, e);
    EXPECT_EQ(std::pair(p1, p2), std::pair(1, 3));
    vtcda("allcontinue", 7, names, 8, true, dup, p1, p2, e);
    EXPECT_EQ(std::pair(p1, p2), std::pair(2, 5));
    kxdebg::debg(185) = 1;
    vt_output::terminal_capture cap;
    vtcda("allcontinue", 7, names, 8, true, dup, p1, p2, e);  // equal in their first 8 characters
    EXPECT_EQ(std::pair(p1, p2), std::pair(6, 7));
    EXPECT_NE(cap.text().find(" [VTCDA. SKIPS="), std::string::npos);
    EXPECT_EQ(vtdup1::lenhashtable, 21);
    vtdup1::dallhst(e);
    EXPECT_EQ(vtdup1::lenhashtable, 0);
    vtdup1::dallhst(e);  // allowed without a table
}

TEST_F(Duplicates, HashAndProbing) {
    std::string e;
    std::int32_t h = 0;
    // Slots count from 1: 1121 mod 100 is 21, which gives slot 22. Trailing blanks do not change
    // the result, and a blank name gets slot 1.
    vtdup1::vtelfhsh("AB", 100, h, e);
    EXPECT_EQ(h, 22);
    vtdup1::vtelfhsh("AB   ", 100, h, e);
    EXPECT_EQ(h, 22);
    vtdup1::vtelfhsh("    ", 100, h, e);
    EXPECT_EQ(h, 1);

    // Names whose slot and the following are taken: the probe wraps from the last slot to 1.
    vt::array1<std::string> set{"p", "q", "AB"};
    vt::array1<std::int32_t> table{2, -1, -1, 1};
    std::int32_t pos = 0, stat = 0, skips = 0;
    vtdup1::vtelfhsh("AB", 4, h, e);
    EXPECT_EQ(h, 2);  // 1121 mod 4 = 1
    // A slot holds -1 when free, otherwise the index of a name. AB starts at slot 2, passes p and
    // q and takes slot 4 after two skips; with slot 4 taken as well, it goes round to slot 1 after
    // three.
    table = vt::array1<std::int32_t>{-1, 1, 2, -1};
    vtdup1::vthashpr("AB", set, 3, 12, 12, false, table, 4, pos, stat, skips, e);
    EXPECT_EQ(stat, 0);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(skips, 2);
    table = vt::array1<std::int32_t>{-1, 1, 2, 1};
    skips = 0;
    vtdup1::vthashpr("AB", set, 3, 12, 12, false, table, 4, pos, stat, skips, e);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(skips, 3);
    // The meaning of pos depends on stat: with 0 it is the free slot, with 1 the index of the
    // matching name. Here the match sits in slot 2, but pos is 3 because AB is the third name.
    table = vt::array1<std::int32_t>{-1, 3, -1, -1};
    vtdup1::vthashpr("ab", set, 3, 12, 12, true, table, 4, pos, stat, skips, e);
    EXPECT_EQ(stat, 1);
    EXPECT_EQ(pos, 3);
}

TEST_F(Duplicates, TableLifecycle) {
    std::string e = "E-caller text";
    // Action p needs a table that does not exist yet and d one that does; Refusals shows both
    // stops. A size of 0 still gives one slot, and for the strings d keeps the old contents.
    vtdup1::allhst("p", 0, e);
    EXPECT_EQ(vtdup1::lenhashtable, 1);
    vtdup1::allhst("d", 5, e);
    EXPECT_EQ(vtdup1::lenhashtable, 5);
    EXPECT_EQ(vtdup1::hashtable(5), -1);
    vtdup1::alldup1("p", 2, e);
    vtdup1::dupteststrings(1) = "keep";
    vtdup1::alldup1("d", 4, e);
    EXPECT_EQ(vtdup1::dupteststrings.size(), 4);
    EXPECT_EQ(vtdup1::dupteststrings(1), "keep");
    vtdup1::vtedp1(e);
    EXPECT_EQ(vtdup1::lenhashtable, 0);
    EXPECT_FALSE(vtdup1::dupteststrings_allocated);
}

TEST_F(Duplicates, Refusals) {
    std::string e = "E-caller text";
    vtdup1::allhst("p", 3, e);
    VT_EXPECT_STOP(vtdup1::allhst("p", 3, e), 1, "IOSTAT value is 5014");
    vtdup1::dallhst(e);
    VT_EXPECT_STOP(vtdup1::allhst("d", 3, e), 1, "ROUTINE:ALLHST");
    VT_EXPECT_STOP(vtdup1::allhst("x", 3, e), 4, "E-Unexpected ACTION");
    vt::array1<std::string> set{"p", "q"};
    // Both slots are taken by other names, so the probe must stop the run instead of circling for
    // ever.
    vt::array1<std::int32_t> full{1, 2};
    std::int32_t pos = 0, stat = 0, skips = 0;
    VT_EXPECT_STOP(vtdup1::vthashpr("r", set, 2, 12, 12, false, full, 2, pos, stat, skips, e), 4, "E-Hash table full");
    bool dup = false;
    std::int32_t p1 = 0, p2 = 0;
    // The fixture has cleared the saved action, and allcontinue is refused unless a search was
    // begun before it.
    VT_EXPECT_STOP(vtcda("allcontinue", 2, set, 12, false, dup, p1, p2, e), 4, "E-PreviousAction problem");
    VT_EXPECT_STOP(vtcda("all", 2, set, 12, false, dup, p1, p2, e), 4, "E-Unexpected Action: all");
}

TEST(Words, Searches) {
    std::string e;
    vt::array1<std::string> arr{"abcd", "ab", "ABC", "   ", "abc"};
    bool found = false;
    std::int32_t pos = -7;
    // The whole name must match, without regard to case, so abcd and ab are passed over and ABC at
    // 3 wins over the later abc.
    gicfd("abc", 5, arr, 1, 5, found, pos, e);
    EXPECT_TRUE(found);
    EXPECT_EQ(pos, 3);
    gicfd("abc", 5, arr, 1, 2, found, pos, e);
    EXPECT_FALSE(found);
    EXPECT_EQ(pos, 3);  // left alone
    gicfd("", 5, arr, 1, 5, found, pos, e);
    EXPECT_EQ(pos, 4);
    vt::array1<std::string> twelve{"abcdefghijkl"};
    gicfd("abcdefghijklm", 1, twelve, 1, 1, found, pos, e);
    EXPECT_FALSE(found);

    std::int64_t p8 = 9;
    gicfdi8("ABCD", 5, arr, 1, 5, found, p8, e);
    EXPECT_EQ(p8, 1);
    // Unlike gicfd, this search finds no match for a blank name, and it sets the position to 0
    // when it fails.
    gicfdi8("  ", 5, arr, 1, 5, found, p8, e);
    EXPECT_FALSE(found);
    EXPECT_EQ(p8, 0);

    vt::array1<std::int32_t> ints{4, 5, 6, 5};
    // The search starts at element 3 and covers two, so the 5 at place 2 is not seen. The result
    // counts from the start of the array, not of the range.
    iarfd(5, 4, ints, 3, 2, found, pos, e);
    EXPECT_TRUE(found);
    EXPECT_EQ(pos, 4);
    iarfd(5, 4, ints, 1, 0, found, pos, e);
    EXPECT_FALSE(found);
    EXPECT_EQ(pos, 0);
}

TEST(WordsDeath, SearchRefusals) {
    std::string e;
    vt::array1<std::string> arr{"a", "b"};
    bool found = false;
    std::int32_t pos = 0;
    std::int64_t p8 = 0;
    VT_EXPECT_STOP(gicfd("a", 2, arr, 0, 1, found, pos, e), 1, "STPOS < 1");
    // Two elements from place 2 would end at 3, beyond the two in the array. The same overrun ends
    // with code 1 here and with 4 in gicfdi8.
    VT_EXPECT_STOP(gicfd("a", 2, arr, 2, 2, found, pos, e), 1, "ARRDIM < STPOS\\+NUMBER-1");
    VT_EXPECT_STOP(gicfd(std::string(201, 'x'), 2, arr, 1, 2, found, pos, e), 4, "MMLEN");
    VT_EXPECT_STOP(gicfdi8("a", 2, arr, 2, 2, found, p8, e), 4, "E-Unexpected STPOS/ARRDIM");
    vt::array1<std::int32_t> ints{1};
    VT_EXPECT_STOP(iarfd(1, 1, ints, 1, 2, found, pos, e), 4, "E-END too large");
}
