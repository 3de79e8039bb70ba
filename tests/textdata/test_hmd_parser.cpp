// The how-much-data parser: accepted lines and what they say, each refusal with its message,
// recovery mode and the stop outside it.
#include "support/death_helpers.hpp"
#include "textdata/hmd_parser.hpp"
#include "runtime/vt_text.hpp"
#include "textdata_fixture.hpp"

namespace {

// Gathers the arguments that txhmdf and txhmdf2 fill in, so a test can look at them after the
// call. numdim, lengthstrings and the flags start at values that an accepted line has to change.
// dattp starts as 'r', so a row that expects 'r' can't tell a default set by the parser from a
// value it left alone.
struct parsed {
    vt::array1<std::int32_t> dimsz{vt::array1<std::int32_t>(15, 0)};
    std::int32_t numdim = -1, lengthstrings = -1;
    char dattp = 'r';
    std::string dftopt = "   ";
    bool imeof = false, isok = false, hdfnd = false, lnfnd = false, cffnd = false;
    std::string header = std::string(4, ' '), lname = std::string(70, ' '), csname;
};

class HmdParser : public TextTest {
protected:
    // Writes the text to a file, runs txhmdf on it once and hands back what it filled in. Each
    // call starts from a fresh parsed, but the captured output is not cleared here, so a test that
    // compares out must clear it first. Pass knowtp and tp when the caller already knows the data
    // type and the line has to agree with it.
    parsed parse(const std::string& text, bool knowtp = false, char tp = 'r') {
        const std::int32_t u = open_text("h.txt", text);
        parsed p;
        p.dattp = tp;
        vt::array1<std::int32_t> arg(15, 0);
        vt::array1<std::string> arge(15);
        const vt::array1<std::string> nosets;
        std::string e;
        // The false before p.cffnd leaves the coefficient check off, which is why the counts can
        // be 0 and the set list empty.
        txhmdf(u, p.dimsz, p.numdim, knowtp, p.dattp, p.dftopt, p.imeof, p.isok, p.lengthstrings, p.hdfnd, p.header,
               p.lnfnd, p.lname, false, p.cffnd, 0, 0, nosets, p.csname, arg, arge, e);
        close(u);
        return p;
    }
};

}  // namespace

TEST_F(HmdParser, AcceptedLines) {
    struct Case {
        const char* text;
        std::int32_t numdim, d1, d2;
        char dattp;
        const char* order;
    };
    // Besides plain lines, the rows show that commas, tabs and line ends separate words, that
    // leading blank and comment lines are skipped, and that text after the ";" is not taken as
    // sizes. A line with one size still gives 1 for the second dimension, though dimsz starts at
    // 0. Twelve sizes is the most accepted, and a size of 0 is allowed.
    const Case cases[] = {
        {"4 3 real ;\n", 2, 4, 3, 'r', "row"},
        {"4,3,real;\n", 2, 4, 3, 'r', "row"},
        {"4 3 REAL\n ;\n", 2, 4, 3, 'r', "row"},
        {"! lead\n\n4 3 ; 1 2 3\n", 2, 4, 3, 'r', "row"},
        {"5 ;\n", 1, 5, 1, 'r', "row"},
        {"2 3\tinteger spreadsheet ;\n", 2, 2, 3, 'i', "sso"},
        {"3\n4\nreal\ncol_order\n;\n", 2, 3, 4, 'r', "col"},
        {"1 2 3 4 5 6 7 8 9 10 11 12 ;\n", 12, 1, 2, 'r', "row"},
        {"0 ;\n", 1, 0, 1, 'r', "row"},
    };
    for (const auto& c : cases) {
        const parsed p = parse(c.text);
        EXPECT_TRUE(p.isok) << c.text;
        EXPECT_FALSE(p.imeof) << c.text;
        EXPECT_EQ(p.numdim, c.numdim) << c.text;
        EXPECT_EQ(p.dimsz(1), c.d1) << c.text;
        EXPECT_EQ(p.dimsz(2), c.d2) << c.text;
        EXPECT_EQ(p.dattp, c.dattp) << c.text;
        EXPECT_EQ(p.dftopt, c.order) << c.text;
    }
    // Nothing in the loop clears out, so this one check covers the output of all the rows.
    EXPECT_EQ(out.text(), "");
}

TEST_F(HmdParser, HeaderLongNameStringsAndCoefficient) {
    // Inside the quotes a ";" does not end the line and "!!" stands for one "!". The header comes
    // back padded with blanks to its four characters.
    parsed p = parse("3 4 real col_order header \"AB\" longname \"Two words; (x,y) !!bang\" ;\n");
    EXPECT_TRUE(p.isok);
    EXPECT_EQ(p.header, "AB  ");
    EXPECT_TRUE(p.hdfnd && p.lnfnd);
    EXPECT_EQ(vt::trim_right(p.lname), "Two words; (x,y) !bang");
    // The type is given as known here, and "strings" agrees with 'c', so the line is accepted and
    // dattp stays 'c'.
    p = parse("2 strings length 8 header \"SNAM\" longname \"Two names\" ;\n", true, 'c');
    EXPECT_TRUE(p.isok);
    EXPECT_EQ(p.lengthstrings, 8);
    EXPECT_EQ(p.dattp, 'c');
    // The echo of the coefficient is compared as the whole output below, so earlier text must go
    // first.
    out.clear();
    p = parse("2 3 coefficient X(A,B) ;\n");
    EXPECT_TRUE(p.isok && p.cffnd);
    EXPECT_EQ(p.csname, "X");
    EXPECT_EQ(out.text(), " \n  Coefficient = X (A,B).\n");
    // Text beyond column 500 is refused only when it is more than blanks or a comment.
    p = parse("3 ;" + std::string(600, ' ') + "\n");
    EXPECT_TRUE(p.isok);
    // "3 ;" and 497 blanks fill exactly 500 columns, which puts the "!" in column 501, the first
    // one past the limit.
    p = parse("3 ;" + std::string(497, ' ') + "! " + std::string(30, 'x') + "\n");
    EXPECT_TRUE(p.isok);
}

// With the coefficient check, each word after the coefficient name has the argument list found so
// far checked against the sets; a word standing where no list was found is refused, where
// without the check it is passed over.
TEST_F(HmdParser, CoefficientCheckAfterEveryWordOfTheName) {
    // The last row is refused, and outside recovery mode a refusal would stop the program instead
    // of returning isok false.
    recovery(true);
    const vt::array1<std::string> sets{std::string("A"), std::string("B")};
    const vt::array1<std::int64_t> sizes{2, 3};
    struct Case {
        const char* text;
        bool ok;
        std::int32_t narg;
        const char* said;  // a line of the output, or empty
    };
    const Case cases[] = {
        {"2 3 coefficient X(A,B) ;\n", true, 2, ""},
        {"2 3 coefficient X(A,B) extra ;\n", true, 2, ""},
        {"2 coefficient X extra ;\n", false, 0, " Error in syntax for coefficient information"},
    };
    for (const Case& c : cases) {
        out.clear();
        const std::int32_t u = open_text("c.txt", c.text);
        parsed p;
        vt::array1<std::int32_t> arg(15, 0);
        vt::array1<std::string> arge(15);
        bool argfound = false, argok = false;
        std::int32_t narg = -1;
        std::string argstring(256, ' '), e;
        txhmdf2(u, p.dimsz, p.numdim, false, p.dattp, p.dftopt, p.imeof, p.isok, p.lengthstrings, p.hdfnd,
                p.header, p.lnfnd, p.lname, true, p.cffnd, 2, 2, sets, sizes, p.csname, argfound, argok, narg, arg,
                arge, argstring, e);
        close(u);
        EXPECT_EQ(p.isok, c.ok) << c.text << out.text();
        EXPECT_EQ(narg, c.narg) << c.text;
        if (c.narg == 2) {
            // arg holds the position of each argument in sets: A is 1 and B is 2.
            EXPECT_EQ(arg(1), 1) << c.text;
            EXPECT_EQ(arg(2), 2) << c.text;
        }
        // An empty said means the output is not checked, not that it must be empty.
        if (*c.said != '\0') {
            EXPECT_NE(out.text().find(c.said), std::string::npos) << c.text << out.text();
        }
    }
    // without the check the word after the name is passed over
    out.clear();
    // parse leaves the check off, so the text refused in the last row above is accepted here.
    EXPECT_TRUE(parse("2 coefficient X extra ;\n").isok);
}

TEST_F(HmdParser, EndOfFileBeforeTheLine) {
    // When the file ends before any data, imeof and isok are both true. An end after the line has
    // begun, as in "3 real" without its ";", is a refusal instead.
    for (const char* text : {"", "\n  \n! only a comment\n"}) {
        const parsed p = parse(text);
        EXPECT_TRUE(p.imeof && p.isok) << text;
    }
    EXPECT_EQ(out.text(), "");
}

TEST_F(HmdParser, RefusalsInRecoveryMode) {
    recovery(true);
    // The digits run to column 505, so real data lies past column 500. The string needs a name
    // because cases keeps only its c_str() pointer, which must stay valid through the loop.
    const std::string longline = std::string(505, '7') + " ;\n";
    struct Case {
        const char* text;
        const char* said;
        bool knowtp = false;
        char tp = 'r';
    };
    const Case cases[] = {
        {"3 real row_ord ;\n", "encountered unexpected word 'row_ord'"},
        {"real 4 3 ;\n", "found an integer after one of order, type etc was specified"},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 ;\n", "found more than 12 sizes"},
        {"3 real real ;\n", "type was specified twice"},
        {"3 row_order col_order ;\n", "order found specified twice"},
        {"3 strings 12 ;\n", "expecting 'length'"},
        {"3 strings length ;\n", "expecting integer to indicate length of each string"},
        {"strings length 5 ;\n", "no sizes were specified"},
        {"3 header ABCD ;\n", "was expecting \""},
        {"3 header \"ABCD ;\n", "was expecting closing \""},
        {"3 header \"\" ;\n", "did not expect two adjacent \""},
        {"3 header \"ABCDE\" ;\n", "found header name with more than 4 characters"},
        {"3 coefficient ;\n", "no coefficient name was specified"},
        {"3 coefficient X () ;\n", "Did not expect adjacent brackets ()"},
        {"3 real\n", "End of file reached unexpectedly while reading data from a text file."},
        {"3 ;\n", "Expected integer data but found real data on the file.", true, 'i'},
        {longline.c_str(), "has more than 500"},
    };
    for (const auto& c : cases) {
        out.clear();
        const parsed p = parse(c.text, c.knowtp, c.tp);
        EXPECT_FALSE(p.isok) << c.text;
        // A refusal overwrites the order with "xxx" and the type with 'x', so stale values can't
        // pass for parsed ones. The type is not checked when the caller gave it as known.
        EXPECT_EQ(p.dftopt, "xxx") << c.text;
        if (!c.knowtp) { EXPECT_EQ(p.dattp, 'x') << c.text; }
        EXPECT_NE(out.text().find(c.said), std::string::npos) << c.text << "\n" << out.text();
        EXPECT_NE(out.text().find("Line: "), std::string::npos) << c.text;
    }
    out.clear();
    parse("3 real real ;\n");
    EXPECT_NE(out.text().find("a list of 1 to 7 positive integers"), std::string::npos);
    EXPECT_NE(out.text().find("  When reading \"amount of data\" information from a text file,\n   type was specified "
                              "twice.\n"),
              std::string::npos)
        << out.text();
}

TEST_F(HmdParser, ControlCharactersWarnOnly) {
    // The control character touches the 3 and becomes part of that word, so the size is not
    // recognised. In the second text it comes after the ";" and brings only the warning. The blank
    // after \x01 also ends the escape, since a hex escape takes in every hex digit that follows
    // it.
    const parsed p = parse("3\x01 real ;\n");
    EXPECT_FALSE(p.isok) << "the control character makes an unexpected word";
    const parsed q = parse("3 real ; \x02\n");
    EXPECT_TRUE(q.isok);
    EXPECT_NE(out.text().find("contains 1 control characters."), std::string::npos) << out.text();
}

TEST_F(HmdParser, RefusalOutsideRecoveryStops) {
    recovery(false);
    // The pattern requires the echoed line to come before the final error and lets other lines
    // stand between them.
    VT_EXPECT_STOP(parse("3 real real ;\n"), 1, "Line: 3 real real ;(.|\n)*E-Unexpected input in non-recovery mode");
}
