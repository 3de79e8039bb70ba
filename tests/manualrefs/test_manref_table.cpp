// The built-in topic table and the date text.
#include <gtest/gtest.h>

#include "tests/support/death_helpers.hpp"

#include "manualrefs/vtmanref.hpp"
#include "runtime/vt_text.hpp"

// Checks the built-in topic table, which is copied out through one fill routine per column, and
// the routine that turns an eight-digit date into text. The number of topics must be fetched
// first, since the fill routines take it as an argument. Identifiers, section numbers and titles
// share a row number counted from 1 and are blank-filled to 20, 12 and 70 characters.
TEST(ManrefTable, CountDateAndFills) {
    std::int32_t n = 0, d = 0;
    getnhelpid(n);
    gethelpdate(d);
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 2000);
    EXPECT_EQ(d, 20180927);

    // Filling with zero bytes, not blanks, lets a row that was never written be told from a
    // blank-filled one.
    vt::array1<std::string> ids(2000, std::string(20, '\0')), secs(2000, std::string(12, '\0')),
        titles(2000, std::string(70, '\0'));
    setmanref_id(ids, n);
    setmanref_sectionno(secs, n);
    setmanref_text(titles, n);
    EXPECT_EQ(ids(1), vt::pad("vtd1.1", 20));
    EXPECT_EQ(secs(1), vt::pad("1", 12));
    EXPECT_EQ(titles(1), vt::pad("Introduction", 70));
    EXPECT_EQ(ids(n), vt::pad("docend", 20));
    EXPECT_EQ(secs(n), vt::pad("85", 12));
    EXPECT_EQ(titles(n), vt::pad("End of document", 70));
    EXPECT_EQ(ids(n + 1)[0], '\0');  // rows after the table keep what they held

    bool seen_dash = false;
    for (std::int32_t i = 1; i <= n; ++i) {
        EXPECT_EQ(ids(i).size(), 20u);
        EXPECT_NE(ids(i)[0], ' ');
        EXPECT_EQ(vt::lower_ascii(ids(i)), ids(i)) << "identifiers are lower case";
        if (vt::trim_right(ids(i)) == "vtd6.7.7") {
            // The length counts bytes, so the character \x96 adds one to the 40.
            EXPECT_EQ(vt::len_trim(titles(i)), 40u);
            EXPECT_NE(titles(i).find('\x96'), std::string::npos);
            seen_dash = true;
        }
        if (vt::trim_right(ids(i)) == "vtd2.3.9.1") {
            // Titles keep their HTML entities as stored; "&amp;" is not turned into "&".
            EXPECT_EQ(vt::trim_right(titles(i)), "FORMULA &amp; EQUATION");
        }
    }
    // Without this, a table lacking that row would pass, as the checks inside the loop would never
    // run.
    EXPECT_TRUE(seen_dash);
}

TEST(ManrefTable, RowsStandInSectionOrder) {
    std::int32_t n = 0;
    getnhelpid(n);
    vt::array1<std::string> secs(2000, std::string(12, '\0'));
    setmanref_sectionno(secs, n);
    // Turns "26.7.1" into 26, 7, 1, so that 3.9 sorts before 3.10, which a text comparison would
    // reverse. The filling blanks must be trimmed first, or they would be counted as digits.
    auto levels = [](std::string_view s) {
        std::vector<int> v;
        int cur = 0;
        for (char c : vt::trim_right(s)) {
            if (c == '.') { v.push_back(cur); cur = 0; } else { cur = cur * 10 + (c - '0'); }
        }
        v.push_back(cur);
        return v;
    };
    // A chapter such as 3 sorts before 3.1 because the shorter list is smaller. The strict
    // comparison also rules out duplicate section numbers.
    for (std::int32_t i = 2; i <= n; ++i) EXPECT_LT(levels(secs(i - 1)), levels(secs(i))) << secs(i);
}

TEST(ManrefDate, TextAndRefusals) {
    vtmanref::reset();
    std::string p, errmes;
    std::int32_t len = 0;
    vtmanref::vtmrcdps(20180927, p, len, errmes);
    EXPECT_EQ(p, "27 September 2018");
    EXPECT_EQ(len, 17);
    vtmanref::vtmrcdps(20110101, p, len, errmes);
    EXPECT_EQ(p.substr(0, static_cast<std::size_t>(len)), "01 January 2011");
    // Day 00 passes and appears as it is; the refusals tested below concern the number of digits
    // and the month.
    vtmanref::vtmrcdps(20110100, p, len, errmes);
    EXPECT_EQ(p.substr(0, 3), "00 ");
    VT_EXPECT_STOP(vtmanref::vtmrcdps(2018092, p, len, errmes), 4,
                "E-DateInt must be exactly 8 digits");
    VT_EXPECT_STOP(vtmanref::vtmrcdps(20181327, p, len, errmes), 4,
                "E-Month identifier must be one of 01,...,12");
}
