// The statement reader over command-file statements: tokens, kinds, positions and lexical errors.
#include <string>
#include <vector>

#include "extra_fixture.hpp"
#include "extrastatements/parser_errors.hpp"
#include "extrastatements/statement_reader.hpp"

namespace {

// One token as kdsnt2 hands it back: its kind letter, its text and the absolute character position
// where it starts.
struct Tok {
    char type;
    std::string text;
    std::int32_t sttok;
};

class ReaderTest : public ExtraTest {
protected:
    // Tokens of "xx <text>" up to the first 'f' or 'e' (included).
    std::vector<Tok> tokens(const std::string& text, std::size_t width = 255) {
        // The prefix "xx " takes three characters, so the first character of text is character 4
        // of the statement; the error positions expected further down count from there. The
        // Information file has to be open before reading, because lexical errors are written to it
        // too.
        store({"xx " + text});
        open_information_file();
        place_reader(1);
        std::vector<Tok> got;
        std::string e;
        // The bound of 100 tokens ends the loop even if the reader never returns 'f' or 'e', so a
        // fault shows up as a failed comparison and not as a hang.
        for (int guard = 0; guard < 100; ++guard) {
            char type = ' ';
            std::int32_t sttok = 0, ltoken = 0;
            std::string token;
            kdsnt2(true, type, sttok, token, ltoken, vtcm::mmcm, vtcm::cmst, vtcm::cmen, 1, vtcm::mmcmch,
                   vtcm::cmch, vtcm::cmen(1), true, e, width);
            // An empty token, such as the one for "" or for the end of the statement, reports
            // length 1 and not 0, so ltoken cannot tell an empty text from a single character.
            EXPECT_EQ(ltoken, token.empty() ? 1 : static_cast<std::int32_t>(token.size()));
            got.push_back({type, token, sttok});
            if (type == 'f' || type == 'e') break;
        }
        return got;
    }
    static std::string kinds(const std::vector<Tok>& ts) {
        std::string s;
        for (const Tok& t : ts) s += std::string(1, t.type) + ":" + t.text + " ";
        return s;
    }
};

TEST_F(ReaderTest, TokensAndKinds) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a<=b ;", "n:a o:LE n:b o:; f: "},
        {"a< =b ;", "n:a o:LT o:= n:b o:; f: "},
        {"a<>b>c>=d ;", "n:a o:NE n:b o:GT n:c o:GE n:d o:; f: "},
        {"x.5 ;", "n:x r:.5 o:; f: "},
        {"12. 7 3.25 ;", "r:12. d:7 r:3.25 o:; f: "},
        {"and Sum prod sums Maxs if of ;", "o:AND o:SUM o:PROD n:sums o:MAXS o:IF n:of o:; f: "},
        {"a++b-+c-d ;", "n:a o:++ n:b o:-+ n:c o:- n:d o:; f: "},
        {"\"my file.har\" #Some info# \"\" ;", "q:my file.har i:Some info q: o:; f: "},
        {"$pos $Pos ;", "$:$POS $:$POS o:; f: "},
        {"x_1 @y 2abc\t(b) ;", "n:x_1 n:@y n:2abc o:( n:b o:) o:; f: "},
    };
    for (const auto& c : cases) EXPECT_EQ(kinds(tokens(c.text)), c.expected) << c.text;
    // The loop does not reset the error count, so one check here covers all the texts above.
    EXPECT_EQ(kdsdec::nsyer, 0);
    EXPECT_TRUE(kdpflags::semok);
}

TEST_F(ReaderTest, PositionsAreAbsoluteAndTheEndRepeats) {
    store({"method = euler ;", "xx a<=b ;"});
    open_information_file();
    place_reader(2);
    std::string e;
    std::vector<std::int32_t> starts;
    std::string types;
    for (int k = 0; k < 7; ++k) {
        char type = ' ';
        std::int32_t sttok = 0, ltoken = 0;
        std::string token;
        kdsnt2(true, type, sttok, token, ltoken, vtcm::mmcm, vtcm::cmst, vtcm::cmen, 2, vtcm::mmcmch, vtcm::cmch,
               vtcm::cmen(2), true, e);
        starts.push_back(sttok);
        types += type;
    }
    // Statement 2 starts at 17: "a" at 20, "<=" at 21, "b" at 23, ";" at 25.
    EXPECT_EQ(types, "nono" "fff");
    EXPECT_EQ(starts, (std::vector<std::int32_t>{20, 21, 23, 25, 25, 25, 25}));
}

// Positions follow from the "xx " prefix. In "1.2.3" the digit 1 is character 4, so the second dot
// is character 7. In the unclosed "abc the error falls on the final ';', character 9. For 256
// letters w it falls on the last of them, 4 + 255 = 259.
TEST_F(ReaderTest, LexicalErrorsAreReportedAgainstTheStatement) {
    const struct {
        std::string text;
        char last_type;
        std::int32_t position;  // character number in the statement
        const char* line;
    } cases[] = {
        {"1.2.3 ;", 'e', 7, " Two decimal points."},
        {". ;", 'r', 4, " Not a real number. (No digit before or after dot.)"},
        {"a ! b ;", 'e', 6, " KELDO-like comments are not allowed in \"extra\" statements."},
        {"\"abc ;", 'e', 9, " Expected '\"'."},
        {"#abc ;", 'e', 9, " Expected '#'."},
        {"a % b ;", 'e', 6, " Unexpected character '%'.\n   [ICHAR value is 37.]"},
        {"$del_newton ;", 'e', 4, " Unexpected word."},
        {std::string(256, 'w') + " ;", 'e', 259, " Word or number longer than 255 characters."},
        {std::string(255, 'w') + " ;", 'o', 0, nullptr},
        {"\"" + std::string(256, 'q') + "\" ;", 'e', 259, " Expected '\"'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        // The error count, the flags and the captured output outlast a case, and the checks below
        // expect exactly one error, so all three are cleared first.
        kdsdec::reset();
        kdpflags::reset();
        out.clear();
        std::vector<Tok> ts = tokens(c.text);
        // A null line marks the accepted case: a word of exactly 255 characters passes whole, one
        // more is refused.
        if (c.line == nullptr) {
            EXPECT_EQ(ts.back().type, 'f');
            EXPECT_EQ(ts.front().text.size(), 255u);
            EXPECT_EQ(kdsdec::nsyer, 0);
            continue;
        }
        // A lone dot is reported but still comes back as a real number and reading goes on, so its
        // token is the first one. The other errors end the list.
        const Tok& last = c.last_type == 'e' ? ts.back() : ts.front();
        EXPECT_EQ(last.type, c.last_type);
        EXPECT_EQ(kdsdec::nsyer, 1);
        EXPECT_FALSE(kdsdec::vtok);
        EXPECT_FALSE(kdsdec::vtsyok);
        EXPECT_FALSE(kdpflags::semok);
        EXPECT_NE(out.text().find("%% Semantic error in Command file statement number 1 near\n       character number " +
                                  std::to_string(c.position) + "."),
                  std::string::npos)
            << out.text();
        std::string expected = c.line;
        std::string with_blanks;  // terminal lines carry one leading blank
        // Rebuilds the message as the terminal shows it, one line at a time. The '%' message has
        // two lines, and each gets its own extra blank. Setting p to q + 1 ends the loop once q
        // has reached the end of the text.
        for (std::size_t p = 0, q; p <= expected.size(); p = q + 1) {
            q = expected.find('\n', p);
            if (q == std::string::npos) q = expected.size();
            with_blanks += " " + expected.substr(p, q - p) + "\n";
        }
        EXPECT_NE(out.text().find(with_blanks), std::string::npos) << out.text();
        // The explanation went to the Information file as well.
        std::string msg;
        // Without the flush the text could still be in the unit's buffer when the file is read
        // back below.
        vtio::flush_unit(kdunits::infun, msg);
        EXPECT_NE(slurp(dir / "info.txt").find(expected.substr(0, expected.find('\n'))), std::string::npos);
    }
}

TEST_F(ReaderTest, SavedPositionIsRestoredOnce) {
    store({"xx a b ;"});
    place_reader(1);
    std::string e;
    kdsdec::rdcpos = 4;
    kdssrp(e);
    kdsdec::rdcpos = 6;
    kdsrrp(e);
    EXPECT_EQ(kdsdec::rdcpos, 4);
    // The first restore used up the saved position, so a second one without a new save stops the
    // program.
    VT_EXPECT_STOP(kdsrrp(e), 4, "values not stored");
}

TEST_F(ReaderTest, ExpectedKeyword) {
    store({"xx begin end ;"});
    open_information_file();
    std::string e;
    bool syer = true;
    // The flag starts as true to show that a match clears it. The comparison ignores case, as
    // "BEGIN" satisfies "begin".
    kdsxw("BEGIN", 'n', 0, 4, "begin", kdunits::infun, syer, vtcm::mmcm, vtcm::cmst, vtcm::cmen, 1, vtcm::mmcmch,
          vtcm::cmch, true, e);
    EXPECT_FALSE(syer);
    // Here "end" starts at character 10 of the statement. The expected word carries trailing
    // blanks, which must not appear between the quotes of the message.
    kdsxw("end", 'n', 0, 10, "begin   ", kdunits::infun, syer, vtcm::mmcm, vtcm::cmst, vtcm::cmen, 1, vtcm::mmcmch,
          vtcm::cmch, true, e);
    EXPECT_TRUE(syer);
    EXPECT_NE(out.text().find(" Expecting 'begin'.\n"), std::string::npos);
    EXPECT_EQ(kdsdec::nsyer, 1);
}

TEST_F(ReaderTest, ReportsFailWhereTheyMustNot) {
    store({"xx a ;"});
    std::string e;
    // With semantic checking off, a call to the error reporter is itself a program fault, so it
    // stops instead of reporting.
    kdpflags::semchk = false;
    VT_EXPECT_STOP(kdsme2(0, 4, vtcm::mmcm, vtcm::cmst, vtcm::cmen, 1, vtcm::mmcmch, vtcm::cmch, true, e), 4,
                   "Cannot be semantic error if SEMCHK is FALSE");
    bool eof = false;
    std::int32_t length = 0;
    std::string line;
    VT_EXPECT_STOP(kdsgnl(kdsdec::rdlno, false, eof, line, length, e), 4,
                   "Subroutine 'KDSGNL' should not be called in this setting");
}

}  // namespace
