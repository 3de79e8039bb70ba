// The FILE and POSTSIM statement parsers over extra statements of the command file.
#include <string>

#include "extra_fixture.hpp"
#include "extrastatements/extra_driver.hpp"
#include "extrastatements/extra_parsers.hpp"

namespace {

namespace t = kdkxcom1;

// Checks the FILE and POSTSIM parsers on one statement at a time: the text is stored as statement
// 1, the reader is placed on it, and kxpefl or kdsps is called without the driver's walk. The file
// tests look at the row filled in or, for a refused text, at the error counters and the reported
// line; the postsim tests look at the state kept in dfpostsim. Counters, flags and captured output
// are shared globals, so the loops clear them between cases.
class FileTest : public ExtraTest {
protected:
    // Runs the FILE driver over "xfile <text>"; the model already has the file "iodata".
    void parse(const std::string& text) {
        // The count goes back to 1 on every call, so the statement under test works on row 2
        // however many were parsed before it. The name in row 1 is there for the duplicate check.
        t::numfl = 1;
        t::fllnam(1) = "iodata";
        store({"xfile " + text});
        open_information_file();
        place_reader(1);
        std::string e;
        kxpefl(vtcm::mmcm, vtcm::cmst, vtcm::cmen, 1, vtcm::mmcmch, vtcm::cmch, vtcm::cmen(1), true, e);
    }
};

TEST_F(FileTest, AcceptedStatementsFillTheirRow) {
    // With no qualifier a file is "old" and 'h'. A new text file gets "row" order unless another
    // is given, while an old text file has none. SPREADSHEET is stored as "sso" with ',' as its
    // default separator, and the word "TAB" becomes a tab character. flstat is 'a' when an actual
    // name was given and 'u' when not. The last name has exactly 40 characters, the most that is
    // accepted.
    const struct {
        const char* text;
        const char* fltyp;
        char flfm;
        const char* fltoo;
        char flspsp;
        const char* flanam;
        char flstat;
    } cases[] = {
        {"f ;", "old", 'h', "", ' ', "", 'u'},
        {"(new, text) f \"out.csv\" ;", "new", 't', "row", ' ', "out.csv", 'a'},
        {"(NEW,Gams) f ;", "new", 'g', "", ' ', "", 'u'},
        {"(new, text, sse, separator = \"TAB\") f ;", "new", 't', "sse", '\t', "", 'u'},
        {"(new, text, spreadsheet, separator = \";\") f ;", "new", 't', "sso", ';', "", 'u'},
        {"(new, text, spreadsheet) f ;", "new", 't', "sso", ',', "", 'u'},
        {"(text, new, col_order) f #Results# \"r.txt\" ;", "new", 't', "col", ' ', "r.txt", 'a'},
        {"(text) f ;", "old", 't', "", ' ', "", 'u'},
        {"f2 \"" "0123456789012345678901234567890123456789" "\" ;", "old", 'h', "", ' ',
         "0123456789012345678901234567890123456789", 'a'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        kdsdec::reset();
        kdpflags::reset();
        parse(c.text);
        ASSERT_EQ(t::numfl, 2) << out.text();
        EXPECT_EQ(t::fltyp(2), c.fltyp);
        EXPECT_EQ(t::flfm(2), c.flfm);
        EXPECT_EQ(t::fltoo(2), c.fltoo);
        EXPECT_EQ(t::flspsp(2), c.flspsp);
        EXPECT_EQ(t::flanam(2), c.flanam);
        EXPECT_EQ(t::flstat(2), c.flstat);
        EXPECT_TRUE(t::flsm(2));
        EXPECT_EQ(t::fludst(2), 'n');
        EXPECT_TRUE(kdpflags::semok);
    }
    // The last case's row is still in the table after the loop, and it is the one that used a
    // different logical name.
    EXPECT_EQ(t::fllnam(2), "f2");
}

TEST_F(FileTest, RefusedStatementsAreReportedAndNotAdded) {
    // Each text gives one error, counted in just one of the two counters. Qualifiers are judged in
    // the order they are read: "(gams, new)" is refused because the file is not yet new when GAMS
    // is met, while "(NEW,Gams)" is accepted above. "IoData" clashes with "iodata" because case is
    // ignored, and 41 characters is one over the limit for an actual name.
    const struct {
        std::string text;
        std::int32_t nsyer, nsmer;
        const char* line;
    } cases[] = {
        {"(gams, new) f ;", 0, 1, " This is only valid for a NEW file."},
        {"(new, text, separator = \",\") f ;", 0, 1,
         " This is only valid for a NEW, TEXT file with SPREADSHEET or SSE order."},
        {"(new, text, sse, separator = \"ab\") f ;", 0, 1, " Expecting \"<ch>\" - SEPARATOR character."},
        {"(for_updates) f ;", 0, 1, " File qualifier FOR_UPDATES is not allowed in \"extra\" statements."},
        {"(old, new) f ;", 0, 1, " File origin [OLD/NEW] has already been specified."},
        {"(text, header) f ;", 0, 1, " File form [HEADER/TEXT/GAMS] has already been specified."},
        {"(col_order) f ;", 0, 1, " This is only valid for a NEW, TEXT file."},
        {"(new, text, sse, row_order) f ;", 0, 1,
         "Text file output order [COL_ORDER/ROW_ORDER/SPREADSHEET/SSE] has already been specified."},
        {"(new, text, sse, separator = \"x\", separator = \"y\") f ;", 0, 1,
         "Spreadsheet output separator character has already been specified."},
        {"IoData ;", 0, 1, " This has already been used as a logical file name."},
        {"f \"" + std::string(41, 'a') + "\" ;", 1, 0, " Actual file names are restricted to 40 characters."},
        {"f \"a\" \"b\" ;", 1, 0, " More than one actual file name given. All but the first are ignored."},
        {"f #a# #b# ;", 1, 0, " More than one lot of information given.  All but the first are ignored."},
        {"(new) (text) f ;", 1, 0, " ( is reserved as an operator. It cannot be used as the name of a FILE."},
        {"f x ;", 1, 0, " Expected actual file name, information or ';'."},
        {"f \"a\" x ;", 1, 0, " Expected information or ';'."},
        {"f #a# x ;", 1, 0, " Expected actual file name or ';'."},
        {"f #a# \"b\" x ;", 1, 0, " Expected ';'."},
        {"\"a\" ;", 1, 0, " Expected logical file name or '('."},
        {"(new) \"a\" ;", 1, 0, " Expected logical file name."},
        {"(xyz) f ;", 1, 0,
         " Expected file qualifier [OLD/NEW], [HEADER/TEXT/GAMS],\n   [COL_ORDER/ROW_ORDER/SPREADSHEET/SSE] or "
         "'SEPARATOR'."},
        {"(new, text, sse f ;", 1, 0, " Expected ',' or ')'."},
        {"(new, text, sse, separator = \"x\" f ;", 1, 0, " Expected ')'."},
        {"(new, text, sse, separator \"x\") f ;", 1, 0, " Expected '=' following 'SEPARATOR'."},
        {"(new, text, sse, separator = x) f ;", 1, 0, " Expecting \"<ch>\" - SEPARATOR character."},
        {"f \"a ;", 1, 0, " Expected '\"'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        kdsdec::reset();
        kdpflags::reset();
        out.clear();
        parse(c.text);
        // Only the "iodata" row may be counted after a refusal.
        EXPECT_EQ(t::numfl, 1);
        EXPECT_EQ(kdsdec::nsyer, c.nsyer);
        EXPECT_EQ(kdsdec::nsmer, c.nsmer);
        EXPECT_FALSE(kdpflags::semok);
        // The newline is part of the search, so the report line has to end where the expected text
        // ends.
        EXPECT_NE(out.text().find(std::string(" ") + c.line + "\n"), std::string::npos) << out.text();
    }
}

TEST_F(FileTest, ErrorsThatLetTheParseGoOn) {
    // The first origin stays; the rest of the statement is still read.
    parse("(old, new) f \"a.har\" ;");
    // Row 2 lies beyond the count here: a refused statement is not added, but the fields it filled
    // can still be read. "old" shows that the second origin did not replace the first.
    EXPECT_EQ(t::fltyp(2), "old");
    EXPECT_EQ(t::flanam(2), "a.har");
    // A name of digits only is refused by the naming rules; the actual name is still read.
    kdsdec::reset();
    out.clear();
    parse("123 \"x.har\" ;");
    EXPECT_EQ(kdsdec::nsyer, 1);
    EXPECT_EQ(t::flanam(2), "x.har");
    EXPECT_EQ(t::numfl, 1);
    // Too long an actual name is stored cut.
    kdsdec::reset();
    // The name has 40 + 2 = 42 characters; the closing "bc" is dropped.
    parse("f \"" + std::string(40, 'a') + "bc\" ;");
    EXPECT_EQ(t::flanam(2), std::string(40, 'a'));
}

TEST_F(FileTest, ExactReportOfARefusedOperator) {
    parse(";");
    // The manual reference follows.
    EXPECT_EQ(out.text().substr(0, out.text().find("  ; is reserved") + 73),
              " \n"
              "  xfile ;\n"
              "        ?\n"
              "  %% Semantic error in Command file statement number 1 near\n"
              "       character number 7.\n"
              "  ; is reserved as an operator. It cannot be used as the name of a FILE.\n");
    EXPECT_NE(out.text().find("[TopicID:vtd2.4.2.1]"), std::string::npos) << out.text();
    EXPECT_EQ(t::numfl, 1);
}

TEST_F(FileTest, TextEndingBeforeItsSemicolonStops) {
    // The store always ends a statement with ";"; a statement cut short is an internal fault.
    VT_EXPECT_STOP(parse("f \"a\""), 4, "Expected information or ';'.*EOF error");
}

// Calls kdsps directly, without a driver around it. parse() does not set dfpostsim itself, so a
// test can choose the state the statement starts from.
class PostsimTest : public ExtraTest {
protected:
    void parse(const std::string& text) {
        store({"xpostsim " + text});
        open_information_file();
        place_reader(1);
        std::string e;
        bool eof = false;
        kdsps(eof, vtcm::mmcm, vtcm::cmst, vtcm::cmen, 1, vtcm::mmcmch, vtcm::cmch, vtcm::cmen(1), true, e);
    }
};

TEST_F(PostsimTest, StatesAndTheirLines) {
    // The state switches as soon as BEGIN or END has been read, and a later error does not undo
    // it: "(begin ;" and "(begin) x ;" are reported but still leave 'y'. "begin ;" fails at the
    // missing bracket, before the word counts, and leaves 'n'. Repeating the current state, as in
    // the second and fourth cases, is no error.
    const struct {
        const char* text;
        char before, after;
        const char* line;
    } cases[] = {
        {"(begin) ;", 'n', 'y', nullptr},
        {"(Begin) ;", 'y', 'y', nullptr},
        {"(END) ;", 'y', 'n', nullptr},
        {"(end) ;", 'n', 'n', nullptr},
        {"begin ;", 'n', 'n', " Expected '('."},
        {"(begin ;", 'n', 'y', " Expected ')'."},
        {"(start) ;", 'n', 'n', " Expected \"BEGIN\" or \"END\"."},
        {"(begin) x ;", 'n', 'y', " Expected ';'."},
        {"(!) ;", 'n', 'n', " Expected \"BEGIN\" or \"END\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        kdsdec::reset();
        kdpflags::reset();
        out.clear();
        // The starting state is set after the reset and just before the parse, so it is the one
        // the statement sees.
        kdsdec::dfpostsim = c.before;
        parse(c.text);
        EXPECT_EQ(kdsdec::dfpostsim, c.after);
        EXPECT_EQ(kdsdec::nsyer, c.line ? 1 : 0);
        if (c.line) {
            EXPECT_NE(out.text().find(std::string(" ") + c.line + "\n"), std::string::npos) << out.text();
        } else {
            // An accepted statement writes nothing at all, not even an echo.
            EXPECT_EQ(out.text(), "");
        }
    }
}

}  // namespace
