// Pointer lists and their display: flag arrays to lists and back, complements, macro parts,
// damaged lists, and the compressed number lines of the listings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "closure/component_text.hpp"
#include "closure/pointer_lists.hpp"
#include "runtime/vt_output.hpp"
#include "support/death_helpers.hpp"

namespace {

// Copies n values from the start of the storage, so n has to lie between 0 and the size of a.
// Passing the total a routine returned leaves places beyond the filled part out of the comparison.
std::vector<std::int32_t> first_n(const ivec1& a, std::int32_t n) {
    return std::vector<std::int32_t>(a.data(), a.data() + n);
}
// Shifts a 0-based vector to the 1-based array, so v[0] becomes a(1); an empty vector gives an
// array without places.
ivec1 iv(std::vector<std::int32_t> v) {
    ivec1 a(static_cast<std::int64_t>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<std::int64_t>(i + 1)) = v[i];
    return a;
}

// One pointer list in both forms. Entries are component numbers within their own variable, and a
// variable listed in full has a count but no entries. In the mixed case, counts 1, 0, 3, 1, 4 need
// just 1 + 3 = 4 entries, because the last two variables are complete.
struct flags_case {
    const char* what;
    std::vector<std::int32_t> vectle, counts, entries;
    std::string flags;  // ssltc with 'y' and 'n'
};

TEST(PointerLists, FlagArraysAndBack) {
    const flags_case cases[] = {
        {"y n y", {3}, {2}, {1, 3}, "yny"},
        {"all listed", {3}, {3}, {}, "yyy"},
        {"none listed", {3}, {0}, {}, "nnn"},
        {"mixed variables, a variable without components",
         {2, 0, 5, 1, 4},
         {1, 0, 3, 1, 4},
         {2, 1, 2, 5},
         "nyyynny" "y" "yyyy"},
        {"no variables", {}, {}, {}, ""},
    };
    for (const flags_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string e;
        const auto nvar = static_cast<std::int32_t>(c.vectle.size());
        const ivec1 vectle = iv(c.vectle), counts = iv(c.counts);
        ivec1 list = iv(c.entries);
        list.resize(10);
        const std::int64_t ncol = total_components("T", nvar, vectle, e);
        // Two dots stand before the first flag. Writing starts at position 3, so a wrong offset
        // would overwrite a dot or leave one at the end.
        std::string chlst(static_cast<std::size_t>(ncol) + 2, '.');
        ssltc('y', 'n', counts, list, vectle, ncol, nvar, 10, ncol + 2, 3, chlst, e);
        EXPECT_EQ(chlst, ".." + c.flags);
        // The value -7 is no component number, so a place that ssctl should leave alone can be
        // told from one it filled.
        ivec1 back(12, -7);
        std::int32_t tslist = -1;
        ssctl('y', ncol + 2, 3, chlst, nvar, vectle, nvar, 0, counts, 12, "DSLIST", 2, back, tslist, e);
        // The returned total leaves out the 2 skipped places, so the new entries are back(3) to
        // back(2 + tslist).
        EXPECT_EQ(tslist, static_cast<std::int32_t>(c.entries.size()));
        EXPECT_EQ(std::vector<std::int32_t>(back.data() + 2, back.data() + 2 + tslist), c.entries);
        EXPECT_EQ(back(1), -7);  // the skipped entries stay the caller's
    }
}

TEST(PointerLists, ThirdFlagCountsAsNotListed) {
    std::string e;
    ivec1 slist(4);
    std::int32_t ts = -1;
    // The flag 't' is neither listed nor 'n'. Counting it as listed would give one entry and
    // disagree with the count 0 passed in.
    ssctl('y', 3, 1, "ntn", 1, iv({3}), 1, 0, iv({0}), 4, "DSLIST", 0, slist, ts, e);
    EXPECT_EQ(ts, 0);
    ssctl('x', 5, 1, "xnxnx", 1, iv({5}), 1, 0, iv({3}), 4, "DSLIST", 0, slist, ts, e);
    EXPECT_EQ(first_n(slist, ts), (std::vector<std::int32_t>{1, 3, 5}));
}

// A list (orignu, origli) and its expected complement (finaln, finall). Full and empty swap
// without entries: 4 of 4 becomes count 0, and 0 of 3 becomes count 3. With 3, 1 and 4 components,
// listing 2, all, and 1, 2, 4 leaves 1, 3, then nothing, then 3.
struct complement_case {
    const char* what;
    std::vector<std::int32_t> maxnum, orignu, origli, finaln, finall;
};

TEST(PointerLists, Complement) {
    const complement_case cases[] = {
        {"2 and 4 of 5", {5}, {2}, {2, 4}, {3}, {1, 3, 5}},
        {"full and empty", {4, 3}, {4, 0}, {}, {0, 3}, {}},
        {"two partly listed", {3, 1, 4}, {1, 1, 3}, {2, 1, 2, 4}, {2, 0, 1}, {1, 3, 3}},
        {"no variables", {}, {}, {}, {}, {}},
    };
    for (const complement_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string e;
        const auto n = static_cast<std::int32_t>(c.maxnum.size());
        // The work array needs room for the components of one variable, not of all together: 6
        // places serve the case with 3 + 1 + 4 = 8 components.
        ivec1 finaln(n), finall(8), work(6);
        std::int32_t totinf = -1;
        opptr(n, iv(c.maxnum), iv(c.orignu), 0, iv(c.origli), 8, 6, finaln, totinf, finall, work, e);
        EXPECT_EQ(first_n(finaln, n), c.finaln);
        EXPECT_EQ(first_n(finall, totinf), c.finall);
    }
}

TEST(PointerLists, CopyEmptyAndMacros) {
    std::string e;
    ivec1 newnum(3, 9), newlis(4, 9);
    std::int32_t totnew = -1, navmac = -1;
    eqptr(3, iv({2, 1, 0}), 4, 2, iv({1, 3, 0, 0}), newnum, totnew, newlis, e);
    EXPECT_EQ(first_n(newnum, 3), (std::vector<std::int32_t>{2, 1, 0}));
    EXPECT_EQ(first_n(newlis, totnew), (std::vector<std::int32_t>{1, 3}));
    // With no variables the one list entry is still copied, as the entry count is an argument of
    // its own and is not summed from the counts.
    eqptr(0, ivec1(), 4, 1, iv({5}), newnum, totnew, newlis, e);
    EXPECT_EQ(totnew, 1);
    EXPECT_EQ(newlis(1), 5);
    zroptr(3, newnum, totnew, e);
    EXPECT_EQ(first_n(newnum, 3), (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_EQ(totnew, 0);
    // Counts of one-component variables are kept and others become 0, so 2, 1, 0 turns into 0, 1,
    // 0. A listed single component is a complete variable, which is why the new list has no
    // entries.
    mcptr(3, iv({3, 1, 1}), iv({2, 1, 0}), newnum, totnew, navmac, e);
    EXPECT_EQ(first_n(newnum, 3), (std::vector<std::int32_t>{0, 1, 0}));
    EXPECT_EQ(navmac, 1);
    EXPECT_EQ(totnew, 0);
}

// Lists also come from files: entries and counts that cannot be positions stop the run.
TEST(PointerListsDeath, DamagedListsStop) {
    std::string e;
    std::string fl(5, ' ');
    ivec1 work(5), fn(1), fa(5), sl(2);
    std::int32_t t = 0;
    // The duplicate 2 leaves components 1 and 3 unlisted, two of them, while 3 components less a
    // count of 2 allows one.
    VT_EXPECT_STOP(opptr(1, iv({3}), iv({2}), 2, iv({2, 2}), 5, 5, fn, t, fa, work, e), 1,
                   "E-addition check failed");
    VT_EXPECT_STOP(opptr(1, iv({3}), iv({2}), 2, iv({2, 4}), 5, 5, fn, t, fa, work, e), 4,
                   "Entry 2 of list ORIGLI \\(variable 1\\) is 4, outside 1 to 3");
    // Both entries are valid for 9 components; the stop comes from the work array, which has 5
    // places.
    VT_EXPECT_STOP(opptr(1, iv({9}), iv({2}), 2, iv({2, 4}), 5, 5, fn, t, fa, work, e), 4,
                   "List WORKIN needs 9 entries but holds 5");
    VT_EXPECT_STOP(opptr(1, iv({3}), iv({4}), 4, iv({1, 2, 3, 3}), 5, 5, fn, t, fa, work, e), 4,
                   "Count 4 of list ORIGNU for variable 1 is outside 0 to 3");
    VT_EXPECT_STOP(ssltc('y', 'n', iv({2}), iv({1, 6}), iv({5}), 5, 1, 2, 5, 1, fl, e), 4,
                   "Entry 2 of list LIST \\(variable 1\\) is 6");
    VT_EXPECT_STOP(ssltc('y', 'n', iv({3}), iv({1, 2}), iv({5}), 5, 1, 2, 5, 1, fl, e), 4,
                   "List LIST needs 3 entries but holds 2");
    // The string holds 5 flags but its length is given as 4, so the stop depends on the stated
    // length.
    VT_EXPECT_STOP(ssltc('y', 'n', iv({1}), iv({1}), iv({5}), 5, 1, 1, 4, 1, fl, e), 4, "POSITION: 110");
    // One 'y' is found where the count promises 2.
    VT_EXPECT_STOP(ssctl('y', 5, 1, "ynnnn", 1, iv({5}), 1, 0, iv({2}), 2, "SL", 0, sl, t, e), 4,
                   "E-Count mismatch");
    // Flags and count agree on 3 entries, but the list has 2 places; the message carries the list
    // name given by the caller.
    VT_EXPECT_STOP(ssctl('y', 5, 1, "ynyny", 1, iv({5}), 1, 0, iv({3}), 2, "DSLNAM", 0, sl, t, e), 4,
                   "DSLNAM");
    // Each count fits 32 bits, but the sum 4000000000 is above 2147483647.
    VT_EXPECT_STOP(total_components("T", 2, iv({2000000000, 2000000000}), e), 1, "E-Too many components");
}

// ---- display ----

class ListText : public ::testing::Test {
protected:
    // Collects output until clear() is called, so successive calls in one test add up in its text.
    vt_output::terminal_capture cap;
    std::string e;
    std::string lines_of(const std::vector<std::int32_t>& v, std::int32_t width) {
        cap.clear();
        // The leading -1 is the one place prcmp is told to skip; it would show in the text if the
        // offset were ignored.
        prcmp(0, static_cast<std::int32_t>(v.size()) + 1, iv([&] {
                  std::vector<std::int32_t> w{-1};
                  w.insert(w.end(), v.begin(), v.end());
                  return w;
              }()),
              static_cast<std::int32_t>(v.size()), 1, width, e);
        return cap.text();
    }
};

// A null text means that the result is compared with the one for width 200 instead of a literal.
struct line_case {
    const char* what;
    std::vector<std::int32_t> numbers;
    std::int32_t width;
    const char* text;
};

TEST_F(ListText, NumberLines) {
    const line_case cases[] = {
        {"runs of three become ranges", {1, 2, 3, 5, 6, 9, 10, 11, 12}, 80, "  1 - 3, 5, 6, 9 - 12\n"},
        {"a nine-digit number fits width 10", {123456789}, 10, "  123456789\n"},
        {"full lines end with a comma, a range is not split",
         {1, 2, 3, 5, 6, 9, 10, 11, 12},
         10,
         "  1 - 3, 5,\n  6, 9 - 12\n"},
        {"order kept", {9, 3, 4}, 80, "  9, 3, 4\n"},
        {"width above 200 is 200", std::vector<std::int32_t>(120, 7), 300, nullptr},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string got = lines_of(c.numbers, c.width);
        if (c.text) {
            EXPECT_EQ(got, c.text);
        } else {
            EXPECT_EQ(got, lines_of(c.numbers, 200));
            // Each 7 takes two columns with its comma, and blanks separate them: 67 numbers fill
            // 67 * 2 + 66 = 200 columns. Equal neighbours do not form a range.
            EXPECT_EQ(got.find('\n'), 2 + 200u);  // two leading blanks and 200 columns
        }
    }
}

TEST_F(ListText, WhichcAndChwchWriteDifferentRanges) {
    const svec1 names{"X", "Y", "MAC"};
    whichc(0, 3, names, iv({12, 4, 1}), iv({5, 4, 0}), 5, 5, iv({8, 9, 10, 11, 12}), "endogenous", 80, e);
    EXPECT_EQ(cap.text(),
              " \n   TOTAL NUMBER OF endogenous VARIABLES IS 9.\n     THEY ARE AS FOLLOWS:\n  \n"
              "  Just 5 of the 12 components of 'X' -- namely components:\n  8 - 12\n"
              "  All 4 components of 'Y'\n");
    cap.clear();
    // Two skipped places, then 12 flags for X, 4 for Y and 1 for MAC make the 19 passed below. X
    // has seven 'n' first, hence components 8 to 12.
    std::string sset = "..nnnnnnnyyyyy" "yyyy" "n";
    chwch(0, 3, names, iv({12, 4, 1}), iv({5, 4, 0}), 19, 2, sset, "shocked", 'y', 80, e);
    EXPECT_EQ(cap.text(),
              " \n   TOTAL NUMBER OF shocked VARIABLES (SO FAR) IS 9.\n     THEY ARE AS FOLLOWS:\n  \n"
              "  Just 5 of the 12 components of 'X' -- namely components:\n  8-12\n"
              "  All 4 components of 'Y'\n");
    cap.clear();
    // With nothing listed the heading is still written, and no variable gets a line.
    whichc(0, 3, names, iv({12, 4, 1}), iv({0, 0, 0}), 5, 0, iv({0}), "endogenous", 80, e);
    EXPECT_EQ(cap.text(), " \n   TOTAL NUMBER OF endogenous VARIABLES IS 0.\n     THEY ARE AS FOLLOWS:\n  \n");
}

TEST_F(ListText, Avlc) {
    const svec1 names{"X", "Y"};
    // The 2 before the width is the number of list entries that belong to X, ahead of those of Y;
    // the call for X itself passes 0.
    avlc("original", 2, 2, names, iv({5, 3}), iv({2, 3}), 2, 2, iv({2, 4}), 2, 80, e);
    avlc("exogenous", 2, 2, names, iv({5, 3}), iv({2, 3}), 2, 2, iv({2, 4}), 2, 80, e);
    avlc("exogenous", 2, 1, names, iv({5, 3}), iv({2, 3}), 2, 2, iv({2, 4}), 0, 80, e);
    EXPECT_EQ(cap.text(),
              " \n  Variable 'Y' has 3 components.\n \n"
              " \n  All 3 components of variable 'Y' are\n      exogenous.\n \n"
              " \n  Just 2 of the 5 components of variable 'X' are\n    exogenous. These are components numbered:\n"
              "  2, 4\n \n");
}

TEST(ListTextDeath, NoRoomForTheFirstItem) {
    std::string e;
    // An item needs a column for a comma as well: ten digits do not fit width 10, though nine do.
    VT_EXPECT_STOP(prcmp(0, 1, iv({1234567890}), 1, 0, 10, e), 1, "E-No room to write next part");
    // The range "10 - 12" takes 7 columns, so width 7 is one short.
    VT_EXPECT_STOP(prcmp(0, 3, iv({10, 11, 12}), 3, 0, 7, e), 1, "E-No room to write next part");
}

}  // namespace
