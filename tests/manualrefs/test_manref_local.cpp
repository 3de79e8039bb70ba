// Reading the local manual's topic block and choosing section numbers and notes from it.
#include <gtest/gtest.h>

#include "tests/support/death_helpers.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "files/unit_pool.hpp"
#include "runtime/vtbas1_variables.hpp"

#include "manualrefs/vtmanref.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "tests/runtime/end_fixture.hpp"

namespace {

// The columns match the widths 20 and 12 in the header lines used below, so the title starts at
// character 33 counting from 0 as 32. It is not padded, which leaves cutting or filling it to the
// reader under test.
std::string topic_line(std::string_view id, std::string_view sec, std::string_view title) {
    return vt::pad(id, 20) + vt::pad(sec, 12) + std::string(title);
}

// The return value and the terminal text are kept together because a refused block must show both
// a false result and a warning.
struct BlockResult {
    bool ok = false;
    std::string out;
};

// The reset comes before the read, not after it, so the tables filled here remain for the caller
// to inspect.
BlockResult read_block(const std::vector<std::string>& lines) {
    vtmanref::reset();
    std::size_t next = 0;
    // The line source returns 0 with a line, -1 at the end of the file and, in a later test, a
    // positive code for a read error.
    auto source = [&](std::string& line) {
        if (next >= lines.size()) return -1;
        line = lines[next++];
        return 0;
    };
    vt_output::terminal_capture capture;
    BlockResult r;
    r.ok = vtmanref::read_topic_block(source);
    r.out = capture.text();
    return r;
}

// The fields are the number of topic lines, the date of the manual and the widths of identifier,
// section number and title.
const std::string header1 = "   2  20180927  20  12  70";

}  // namespace

TEST(ManrefLocal, BlockFixtures) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        bool ok;
    };
    const std::string t1 = topic_line("vtd3.2", "20", "Command (CMF) files");
    const std::string t2 = topic_line("cmfparm", "20.9", "Replaceable parameters in CMF files");
    // A topic line needs more than 20 + 12 = 32 characters, so the one of 32 is refused, while a
    // one-letter title, 33 characters, is accepted in the next test. The count may be 0 and must
    // not exceed 2000, and the end marker has to follow directly after the counted lines.
    const std::vector<Case> cases = {
        {"good, marker inside a comment", {"<html>", "<!-- BeginHelpIDs -->", header1, t1, t2, "EndHelpIDs"}, true},
        {"CRLF already dropped; extra text after the end marker", {"BeginHelpIDs", header1, t1, t2, "x EndHelpIDs x", "junk"}, true},
        {"no begin marker", {"<html>", "nothing here"}, false},
        {"count too big", {"BeginHelpIDs", "2001  20180927  20  12  70"}, false},
        {"count 2000 accepted, file too short for it", {"BeginHelpIDs", "2000  20180927  20  12  70", t1, "short"}, false},
        {"short topic line (32 characters)", {"BeginHelpIDs", header1, t1, std::string(32, 'a')}, false},
        {"more topic lines than counted", {"BeginHelpIDs", header1, t1, t2, t2, "EndHelpIDs"}, false},
        {"count 0", {"BeginHelpIDs", "   0  20180927  20  12  70", "EndHelpIDs"}, true},
    };
    for (const Case& c : cases) {
        BlockResult r = read_block(c.lines);
        EXPECT_EQ(r.ok, c.ok) << c.what;
        const bool warned = r.out.find("%%WARNING. Corrupt VTMANUAL.HTM file.") != std::string::npos;
        // A warning must appear exactly when the block is refused, so a good block that warns
        // fails as well.
        EXPECT_EQ(warned, !c.ok) << c.what;
    }
}

TEST(ManrefLocal, RowsAndSearch) {
    const std::string longline = topic_line("vtd3.7.5", "26.5", std::string(130, 't'));
    BlockResult r = read_block({"BeginHelpIDs", header1, longline, topic_line("x", "1", "T"), "EndHelpIDs"});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(vtmanref::htm_nmanref, 2);
    EXPECT_EQ(vtmanref::htm_manref_creation_date, 20180927);
    EXPECT_EQ(vtmanref::htm_manref_text_fwidth, 70);
    // The title of 130 characters is cut to the header's width of 70, and the single letter in row
    // 2 is filled up to it.
    EXPECT_EQ(vtmanref::htm_manref_text(1), std::string(70, 't'));
    EXPECT_EQ(vtmanref::htm_manref_text(2), vt::pad("T", 70));
    bool found = false;
    std::int32_t at = 0;
    std::string errmes;
    vtmanref::vtfindhtmmanrefid("vtd3.7.5", found, at, errmes);
    EXPECT_TRUE(found);
    // Rows count from 1, which leaves 0 free to mean that nothing was found.
    EXPECT_EQ(at, 1);
    // The local table is searched with respect to case too.
    vtmanref::vtfindhtmmanrefid("VTD3.7.5", found, at, errmes);
    EXPECT_FALSE(found);
    EXPECT_EQ(at, 0);
}

TEST(ManrefLocal, DamagedBlocksWarnAndGoOn) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int read_error_at = -1;  // line index that gives a read error instead
    };
    // The date cases have count 0 and a proper end marker, so the date is all that can be refused
    // in them.
    const std::vector<Case> cases = {
        {"end of file right after the start marker", {"BeginHelpIDs"}},
        {"end of file inside the topic lines", {"BeginHelpIDs", header1, topic_line("a", "1", "T")}},
        {"end of file before the end marker", {"BeginHelpIDs", "   0  20180927  20  12  70"}},
        {"letter in the count", {"BeginHelpIDs", "  1x  20180927  20  12  70"}},
        {"month 13", {"BeginHelpIDs", "   0  20181327  20  12  70", "EndHelpIDs"}},
        {"month 00", {"BeginHelpIDs", "   0  20180027  20  12  70", "EndHelpIDs"}},
        {"seven-digit date", {"BeginHelpIDs", "   0   2018092  20  12  70", "EndHelpIDs"}},
        {"negative date", {"BeginHelpIDs", "   0  -2018092  20  12  70", "EndHelpIDs"}},
        {"read error before the marker", {"<html>", "BeginHelpIDs"}, 0},
        {"read error in the header", {"BeginHelpIDs", header1}, 1},
    };
    for (const Case& c : cases) {
        vtmanref::reset();
        std::size_t next = 0;
        auto source = [&](std::string& line) {
            if (next >= c.lines.size()) return -1;
            // The position does not advance on an error, so reading again gives the same error.
            // The default of -1 matches no position.
            if (static_cast<int>(next) == c.read_error_at) return 5;
            line = c.lines[next++];
            return 0;
        };
        vt_output::terminal_capture capture;
        // The reader has to refuse a bad date itself: the routine that turns a date into text
        // stops the run on month 13 or on seven digits.
        EXPECT_FALSE(vtmanref::read_topic_block(source)) << c.what;
        EXPECT_NE(capture.text().find("%%WARNING. Corrupt VTMANUAL.HTM file."), std::string::npos) << c.what;
    }
}

TEST(ManrefLocal, NoteSetsFromLocalTable) {
    struct Case {
        const char* what;
        std::string date;
        std::vector<std::string> topics;
        std::string want_sec;
        std::string want_note;  // text in the notes, empty for none
    };
    // The built-in table dates from 20180927 and gives section 26.5 for this topic. A local manual
    // of another date supplies the section number if its title agrees apart from case; otherwise
    // 26.5 stays and a note explains.
    const std::vector<Case> cases = {
        {"other date, topic missing", "20200101", {topic_line("vtd3.2", "20", "Command (CMF) files")}, "26.5",
         "does not contain the reference given above."},
        {"other date, same title in other case", "20200101",
         {topic_line("vtd3.7.5", "27.1", "NEWTON'S METHOD FOR LEVELS MODELS")}, "27.1", ""},
        {"other date, changed title", "20200101", {topic_line("vtd3.7.5", "27.1", "Newton revisited")}, "26.5",
         "may be significantly different at the"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = {"BeginHelpIDs", "   1  " + c.date + "  20  12  70"};
        lines.insert(lines.end(), c.topics.begin(), c.topics.end());
        lines.push_back("EndHelpIDs");
        ASSERT_TRUE(read_block(lines).ok) << c.what;
        std::string errmes;
        // This must come after read_block, whose reset would empty the built-in table again.
        vtmanref::vtimanrefs(errmes);  // fills the built-in table; no file in VTDIR
        // No file was found, so the flag and the date text below are set by hand, as if the block
        // had come from a real manual.
        vtmanref::havehtmmanrefs = true;
        vtmanref::vtmrcdps(std::stoi(c.date), vtmanref::htm_mr_cd_pstring, vtmanref::len_htm_mr_cd_pstring, errmes);
        // vtimanrefs cleared nothing of the local table: it only reads when a file is found.
        std::string sec, title;
        bool extra = false;
        vt::array1<std::string> notes(10, std::string(80, ' '));
        vtmanref::vtwhichmanref("vtd3.7.5", sec, title, extra, 10, notes, errmes);
        EXPECT_EQ(vt::trim_right(sec), c.want_sec) << c.what;
        // The title is the built-in one in all three cases, even where the local manual has it in
        // capitals.
        EXPECT_EQ(vt::trim_right(title), "Newton's method for levels models") << c.what;
        EXPECT_EQ(extra, !c.want_note.empty()) << c.what;
        if (!c.want_note.empty()) {
            EXPECT_NE(notes(4).find(c.want_note), std::string::npos) << c.what;
        }
    }
}

TEST(ManrefLocal, ManualFileInThePackageDirectory) {
    namespace fs = std::filesystem;
    // The process number in the name keeps test runs going on at the same time out of each other's
    // directory.
    const fs::path dir = fs::temp_directory_path() / ("vtmanref_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // Binary mode writes the CR and LF bytes as given on any platform. The enclosing block
        // closes the file before it is read.
        std::ofstream f(dir / "vtmanual.htm", std::ios::binary);
        f << "<html>\r\n<!-- BeginHelpIDs -->\r\n   1  20200101  20  12  70\r\n"
          << topic_line("vtd3.2", "21", "Command (CMF) files") << "\r\nEndHelpIDs\r\n</html>\r\n";
    }
    // VTDIR is honoured although no one has looked up the package directory yet.
    vtmanref::reset();
    // Clears the package directory kept from earlier tests, so that the new VTDIR is looked up.
    vtbas1_variables::reset();
    const char* was = std::getenv("VTDIR");
    // The value is copied because the pointer from getenv may no longer be valid after setenv;
    // later the pointer is just compared with null.
    const std::string saved = was != nullptr ? was : "";
    ::setenv("VTDIR", dir.c_str(), 1);
    std::string errmes;
    std::int32_t first = 0;
    // Taking a unit and giving it back shows which number the pool hands out next. Getting the
    // same number after the manual was read proves that its unit was released.
    vtunit("new", first, errmes);
    vtunit("end", first, errmes);
    vtmanref::vtimanrefs(errmes);
    EXPECT_TRUE(vtmanref::havehtmmanrefs);
    EXPECT_EQ(vtmanref::fullnamevthtmmanfile, (dir / "vtmanual.htm").string());
    EXPECT_EQ(vtmanref::htm_manref_text(1), vt::pad("Command (CMF) files", 70));  // CR dropped
    // This constructor takes 15 characters from position 0, the length of "01 January 2020".
    EXPECT_EQ(std::string(vtmanref::htm_mr_cd_pstring, 0, 15), "01 January 2020");
    std::int32_t again = 0;
    vtunit("new", again, errmes);  // the manual's unit went back to the pool
    EXPECT_EQ(again, first);
    vtunit("end", again, errmes);

    // Same topic, same title, other date: the local section number, no notes.
    std::string sec, title;
    // Starting from true makes the check below prove that the call itself sets the flag to false.
    bool extra = true;
    vt::array1<std::string> notes(10, std::string(80, ' '));
    vtmanref::vtwhichmanref("vtd3.2", sec, title, extra, 10, notes, errmes);
    EXPECT_EQ(vt::trim_right(sec), "21");
    EXPECT_FALSE(extra);
    if (was != nullptr) ::setenv("VTDIR", saved.c_str(), 1);
    else ::unsetenv("VTDIR");
    // Without this second reset, later tests could go on using the directory that is about to be
    // removed.
    vtbas1_variables::reset();
    fs::remove_all(dir);
}

// A damaged manual in VTDIR gives the corrupt-file warning naming it, the reference comes from
// the built-in table, and the run ends normally.
TEST(ManrefLocal, DamagedManualDoesNotEndTheRun) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::string block;
    };
    // The last case carries section 21 for the topic, yet Chapter 20 is expected: a row from a
    // refused block must not be used.
    const Case cases[] = {
        {"ends after the start marker", "<!-- BeginHelpIDs -->\n"},
        {"count does not read", "BeginHelpIDs\n  1x  20200101  20  12  70\n"},
        {"month 13", "BeginHelpIDs\n   1  20201301  20  12  70\n" + topic_line("vtd3.2", "21", "Command (CMF) files") +
                         "\nEndHelpIDs\n"},
    };
    const fs::path dir = fs::temp_directory_path() / ("vtmanref_bad_" + std::to_string(::getpid()));
    const std::string manual = (dir / "vtmanual.htm").string();
    for (const Case& c : cases) {
        fs::create_directories(dir);
        // The stream is a temporary, so the file is closed at the end of this statement, before
        // the child process opens it.
        std::ofstream(manual, std::ios::binary) << "<html>\n" << c.block;
        // The block runs in a child process, so its VTDIR and loaded tables do not reach this one.
        // The pattern is matched against standard error, hence the redirection of the terminal,
        // and it requires the warning before the reference.
        EXPECT_EXIT(
            {
                vt_test::terminal_to_stderr();
                ::setenv("VTDIR", dir.c_str(), 1);
                vt_test::start_run();
                vtmanref::reset();
                std::string errmes;
                vtmanref::manreftt("vtd3.2", "", errmes);
                termination::vtstop("");
            },
            ::testing::ExitedWithCode(0),
            "Corrupt VTMANUAL.HTM file.*" + manual +
                ".*See Chapter 20 of the Vortane Manual, \"Command \\(CMF\\) files\"")
            << c.what;
        fs::remove_all(dir);
    }
}
