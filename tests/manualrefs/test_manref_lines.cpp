// Wrapping of the reference lines and the entry points without a local manual.
#include <gtest/gtest.h>

#include "tests/support/death_helpers.hpp"

#include <cstdlib>

#include "manualrefs/vtmanref.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {

// Both lines are cut to the lengths the formatter reports, so a trailing blank counted in a length
// shows up in the comparison. The flag two is stored as returned.
struct Lines {
    std::string l1, l2;
    bool two = false;
};

Lines format(std::string_view id, std::string_view sec, std::string_view title, bool writeid, int m, int lh1,
             int lh2) {
    Lines r;
    // The buffers start as 99 blanks, more than the largest line length accepted (79), so the
    // later cuts by n1 and n2 stay inside them.
    std::string b1(99, ' '), b2(99, ' '), errmes;
    std::int32_t n1 = 0, n2 = 0;
    vtmanref::vtfmtmrtts(id, sec, title, writeid, m, lh1, b1, n1, lh2, b2, n2, r.two, errmes);
    r.l1 = b1.substr(0, static_cast<std::size_t>(n1));
    r.l2 = b2.substr(0, static_cast<std::size_t>(n2));
    return r;
}

}  // namespace

TEST(ManrefLines, WorkedExamples) {
    // Title fits on line 1; only the identifier moves to line 2 under the first margin.
    Lines a = format("vtd3.2", "20", "Command (CMF) files", true, 79, 2, 3);
    EXPECT_EQ(a.l1, "  [See Chapter 20 of the Vortane Manual, \"Command (CMF) files\".]");
    EXPECT_EQ(a.l1.size(), 64u);
    EXPECT_EQ(a.l2, "  [TopicID:vtd3.2]");

    const std::string t = "Saving solutions or updated data after each multi-step calculation";
    Lines b = format("vtd3.7.7.1", "26.7.1", t, true, 79, 2, 3);
    // The next word would need a blank and five letters, 78 + 6 = 84, so the title breaks before
    // "after".
    EXPECT_EQ(b.l1, "  [See Section 26.7.1 of the Vortane Manual, \"Saving solutions or updated data");
    EXPECT_EQ(b.l1.size(), 78u);
    EXPECT_EQ(b.l2, "   after each multi-step calculation\".][TopicID:vtd3.7.7.1]");
    // 3 blanks, 33 characters of title, 3 to close the reference and 20 for the identifier make
    // 59.
    EXPECT_EQ(b.l2.size(), 59u);

    // Help-screen form: the rest of the title does not fit even without the identifier.
    Lines c = format("vtd3.7.7.1", "26.7.1", t, true, 67, 11, 12);
    EXPECT_EQ(c.l1, std::string(11, ' ') + "[See Section 26.7.1 of the Vortane Manual, \"Saving");
    EXPECT_EQ(c.l1.size(), 61u);
    // The rest of the title has 59 characters, and 12 + 59 + 3 = 74 exceeds 67. It is cut to 48,
    // which ends with the blank after "multi-step", and the dots are added: 12 + 48 + 3 + 3 = 66.
    // The identifier is dropped.
    EXPECT_EQ(c.l2, std::string(12, ' ') + t.substr(7, 48) + "...\".]");
    EXPECT_EQ(c.l2.size(), 66u);

    Lines d = format("vtd3.2", "20", "Command (CMF) files", true, 67, 11, 12);
    EXPECT_EQ(d.l1, std::string(11, ' ') + "[See Chapter 20 of the Vortane Manual, \"Command (CMF)");
    EXPECT_EQ(d.l1.size(), 64u);
    EXPECT_EQ(d.l2, std::string(12, ' ') + "files\".][TopicID:vtd3.2]");
    EXPECT_EQ(d.l2.size(), 36u);
}

TEST(ManrefLines, TitleWithoutBlankMovesWhole) {
    const std::string title(40, 'x');
    Lines with = format("abcd", "1.2", title, true, 79, 2, 3);
    EXPECT_TRUE(with.two);
    // Trimming first lets the check hold whether or not the line ends in blanks after the comma.
    EXPECT_EQ(vt::trim_right(with.l1).substr(vt::len_trim(with.l1) - 7), "Manual,");
    EXPECT_EQ(with.l2, "   \"" + title + "\".][TopicID:abcd]");
    Lines without = format("abcd", "1.2", title, false, 60, 2, 3);
    EXPECT_EQ(without.l1.substr(without.l1.size() - 6), "Manual");
    // This line takes 3 + 1 + 40 + 3 = 47 characters. The 14 of the identifier would make 61, one
    // over 60, which is why the same call with writeid set gives the same text.
    EXPECT_EQ(without.l2, "   \"" + title + "\".]");
    // No room for the identifier after the whole title: it is left out.
    EXPECT_EQ(format("abcd", "1.2", title, true, 60, 2, 3).l2, "   \"" + title + "\".]");
    // Fits on one line: line 2 blank, length 1.
    Lines one = format("abcd", "3", "Short", true, 79, 2, 3);
    EXPECT_FALSE(one.two);
    // A section number without a dot is announced as "Chapter", one with a dot, such as 1.2, as
    // "Section".
    EXPECT_EQ(one.l1, "  [See Chapter 3 of the Vortane Manual, \"Short\".][TopicID:abcd]");
    EXPECT_EQ(one.l2, " ");
}

TEST(ManrefLines, LineLengthLimits) {
    // Zero lies outside the accepted range but is allowed: it gives the same first line as 79.
    EXPECT_EQ(format("a", "1", "T", true, 0, 2, 3).l1, format("a", "1", "T", true, 79, 2, 3).l1);
    // 48 is the smallest length accepted; 47 and 80 below are the nearest values refused on either
    // side.
    format("a", "1", "T", true, 48, 2, 3);
    VT_EXPECT_STOP(format("a", "1", "T", true, 47, 2, 3), 4, "E-ReqMaxLL out of allowed range");
    VT_EXPECT_STOP(format("a", "1", "T", true, 80, 2, 3), 4, "E-ReqMaxLL out of allowed range");
}

class ManrefNoLocal : public testing::Test {
protected:
    void SetUp() override {
        // The tables and switches live at namespace level, so without the reset an earlier test's
        // loaded manual would decide the output here.
        vtmanref::reset();
        ::setenv("VTDIR", "/nonexistent-vt-dir", 1);
    }
};

TEST_F(ManrefNoLocal, ManrefttWritesReferenceAndNotesA) {
    vt_output::terminal_capture capture;
    std::string errmes;
    // With the tables on, the old-style text passed here does not appear in the output; chapter
    // and title come from the built-in table.
    vtmanref::manreftt("vtd3.2", "[See Section 2 of VTD-3.]", errmes);
    const std::string out = capture.text();
    const std::string expected =
        "   [See Chapter 20 of the Vortane Manual, \"Command (CMF) files\".]\n"
        "   [TopicID:vtd3.2]\n"
        "   The reference given above is for the version of VTMANUAL.HTM dated\n"
        "   27 September 2018. A local copy of VTMANUAL.HTM was not found. Download\n"
        "   the appropriate version at:\n"
        "     " + vtmanref::vtmanwebaddress + ".\n";
    EXPECT_EQ(out, expected);
}

TEST_F(ManrefNoLocal, UnknownIdentifierStops) {
    std::string errmes;
    // The built-in identifiers are lower case and the search respects case, so the capitals alone
    // make this one unknown.
    VT_EXPECT_STOP(vtmanref::manreftt("VTD3.2", "", errmes), 4,
                "E-ManRef identifier not found:VTD3.2");
}

TEST_F(ManrefNoLocal, OldStyleWhenTablesOff) {
    // This has to follow the reset in SetUp, and it makes both entry points below print the
    // caller's own text.
    vtmanref::use_vtmanref = false;
    std::string errmes;
    {
        vt_output::terminal_capture out;
        vtmanref::manreftt("vtd3.2", "[See Section 2 of VTD-3.]", errmes);
        EXPECT_EQ(out.text(), "   [See Section 2 of VTD-3.]\n");
    }
    std::string b1(79, ' '), b2(79, ' ');
    std::int32_t n1 = 0, n2 = 0;
    vtmanref::manrefr2l("vtd3.2", "[old]", 67, 11, b1, n1, 12, b2, n2, errmes);
    EXPECT_EQ(b1.substr(0, static_cast<std::size_t>(n1)), std::string(11, ' ') + "[old]");
    EXPECT_EQ(n2, 0);
    // With the switch off, neither call has loaded the tables.
    EXPECT_FALSE(vtmanref::vtrefinitialised);
    // The 70 characters exceed the limit of 67 even before the margin of 11 is added.
    VT_EXPECT_STOP(vtmanref::manrefr2l("x", std::string(70, 'o'), 67, 11, b1, n1, 12, b2, n2, errmes), 4,
                   "E-Old manual ref string longer than defaultMaxLL");
}
