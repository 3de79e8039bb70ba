// Statement lookups, typed values, the statement error report and the debug options statement.
#include "cmdfile_fixture.hpp"
#include "support/stored_statements.hpp"

namespace {

using Lookup = CmdFileTest;

// A lookup hands out each statement once: cmgnck marks the one it finds and later calls pass over
// it, giving 0 when no match is left. With two "file" statements loaded, three calls for "FILE"
// give 1, 2 and 0, whatever the case of the keyword.
TEST_F(Lookup, LookupsTakeStatementsInFileOrderOnce) {
    load("file iodata = a.har ;\nfile other = b.har ;\nlog only = x.log ;");
    std::string e;
    std::int32_t k = -1;
    for (std::int32_t want : {1, 2, 0}) {
        cmgnck("FILE", k, e);
        EXPECT_EQ(k, want);
    }
    SetUp();
    load("file iodata = a.har ;\nfile other = b.har ;\nlog only = x.log ;");
    // The longer keyword takes statement 1, so the plain "file" after it gets 2. "log file" gives
    // 0 because both words must match, and statement 3 goes on with "only".
    cmgnck("file iodata", k, e);
    EXPECT_EQ(k, 1);
    cmgnck("file", k, e);
    EXPECT_EQ(k, 2);
    cmgnck("log file", k, e);
    EXPECT_EQ(k, 0);
    cmgnck("", k, e);
    EXPECT_EQ(k, 3);
}

// The word number given to cmpsc counts from the start of the statement, with "=" as a word of its
// own. The value is therefore word 3 after a keyword of one word and word 4 after one of two
// words, even when the keyword passed includes the "=".
TEST_F(Lookup, TypedValues) {
    load("NDS = NO ;\nsubintervals = 0 ;\naccuracy criterion = 2.5 ;\nWriteHAV3 = IfNeeded ;\n"
         "display width = 100 ;");
    std::string e, c;
    std::int32_t i = 0;
    float r = 0;
    bool found = false;
    cmpsc("NDS", "c", 3, found, c, i, r, e);
    EXPECT_TRUE(found);
    EXPECT_EQ(c, "NO");
    // The first call used up the statement, so the same question now finds nothing and i holds -1,
    // not the 0 it began with.
    cmpsc("NDS", "c", 3, found, c, i, r, e);
    EXPECT_FALSE(found);
    EXPECT_EQ(c, "");
    EXPECT_EQ(i, -1);
    // A value of 0 must be told apart from the -1 that i held after the failed lookup.
    cmpsc("subintervals", "i", 3, found, c, i, r, e);
    EXPECT_EQ(i, 0);
    cmpsc("accuracy criterion", "r", 4, found, c, i, r, e);
    EXPECT_FLOAT_EQ(r, 2.5f);
    char v = '?';
    // The answer is one letter of the list passed in, in the list's own case: "IfNeeded" comes
    // back as 'i'.
    cmpsoc("WriteHAV3", 3, "nai", found, v, e);
    EXPECT_EQ(v, 'i');
    cmpsc("display width =", "i", 4, found, c, i, r, e);
    EXPECT_EQ(i, 100);
}

TEST_F(Lookup, YesNoAnswersAndTheirEcho) {
    load("data job low memory = no ;\nNWR = yes ;");
    std::string e;
    bool log = true;
    out.clear();
    // The echo of a "no" is built from the text for "yes": "Using ..." becomes "Not using ..."
    // with its first letter lowered.
    cmpyn("data job low memory", log, "Using low memory for data jobs", "", e);
    EXPECT_FALSE(log);
    EXPECT_NE(out.text().find(" (Not using low memory for data jobs.)\n"), std::string::npos);
    cmpyn("NWR", log, "Not doing writes", "Doing writes", e);
    EXPECT_TRUE(log);
    // The file has no NDS statement. The preset value must survive the call and nothing may be
    // echoed.
    log = false;
    out.clear();
    cmpyn("NDS", log, "x", "y", e);
    EXPECT_FALSE(log);
    EXPECT_EQ(out.text(), "");
}

// One cmpsc call that must stop: the command file to load, the keyword, kind and word number to
// ask for, and a pattern for the messages.
struct value_error {
    const char* input;
    const char* keyword;
    const char* kind;
    std::int32_t word;
    const char* regex;
};

TEST_F(Lookup, ValueErrorsStop) {
    // In the last case a value must be followed directly by ";". The 2 of "steps = 2 4 6 ;" stands
    // at character 9, so the report points at the 4, character 11. An integer may carry no minus
    // sign and may not exceed the 32-bit maximum, and a repeated keyword stops the run instead of
    // giving its first value.
    const value_error cases[] = {
        {"steps = 2 ;\nsteps = 4 ;", "steps", "c", 3, "Found more than one command beginning with(.|\n)*E-Repeated"},
        {"subintervals = 2x ;", "subintervals", "i", 3, "Expected integer after(.|\n)*E-Expected integer in Command"},
        {"subintervals = -2 ;", "subintervals", "i", 3, "E-Expected integer in Command file statement"},
        {"subintervals = 99999999999 ;", "subintervals", "i", 3,
         "After \"subintervals\", largest integer allowed is 2147483647(.|\n)*E-Integer is too large"},
        {"accuracy criterion = abc ;", "accuracy criterion", "r", 4, "E-Expected real number in Command file"},
        {"equations file = ;", "equations file", "c", 4, "Expected word after(.|\n)*E-Expected word in Command"},
        {"steps = 2 4 6 ;", "steps =", "i", 3,
         "Semantic error in Command file statement number 1 near\n *character number 11\\.(.|\n)*"
         " Expected ';' but found '4'\\.(.|\n)*E-Error in Command file statement"},
    };
    for (const auto& c : cases) {
        SetUp();
        load(c.input);
        std::string e, cv;
        std::int32_t i = 0;
        float r = 0;
        bool found = false;
        VT_EXPECT_STOP(cmpsc(c.keyword, c.kind, c.word, found, cv, i, r, e), 1, c.regex) << c.input;
    }
    load("ma48 use_original = few ;");
    std::string e;
    bool found = false;
    char v = ' ';
    VT_EXPECT_STOP(cmpsoc("ma48 use_original", 4, "yn", found, v, e), 1,
                   "Unexpected word number 4 \"few\" in Command file\n *statement beginning \"ma48 use_original\"\\."
                   "(.|\n)*E-Unexpected option few in Command file statement");
    // The text is cut to the 70 characters of errmes. (The reader stores only the template's
    // short words here: the statement is put in the store as it stands.)
    vt_test::store_statements({"ma48 use_original = " + std::string(90, 'w') + " ;"});
    found = false;
    // "E-Unexpected option " takes 20 of the 70 characters, which leaves room for 50 of the 90
    // w's.
    VT_EXPECT_STOP(cmpsoc("ma48 use_original", 4, "yn", found, v, e), 1,
                   "\n \\(E-Unexpected option " + std::string(50, 'w') + "\\)\n");
}

TEST_F(Lookup, WordsOfLongStatements) {
    std::string text = "xwrite";
    // A line break before every 40th word keeps the input lines below the reader's limit of 500
    // characters. The stored text has one blank there, and is 2900 characters long.
    for (int i = 1; i <= 600; ++i) text += (i % 40 == 0 ? "\n" : " ") + std::string("w") + std::to_string(i);
    text += " ;";
    load(text);
    ASSERT_GT(vtcm::statement_text(1).size(), 2048u);
    std::string word, e;
    std::int32_t next = 0;
    // The count starts after "xwrite": w500 is the 501st word of the statement. The list ends at
    // w600, so asking for 700 below stops.
    cmgnwc(word, 1, 1, next, 500, e);
    EXPECT_EQ(word, "w500");
    std::string rest;
    // The second argument is a character position: "xwrite" and its blank fill 1 to 7, so the rest
    // begins with w1 at 8.
    cmrfpc(1, 8, rest, e);
    EXPECT_EQ(rest.substr(0, 6), "w1 w2 ");
    VT_EXPECT_STOP(cmgnwc(word, 1, 1, next, 700, e), 4, "E-Word not found");
}

TEST_F(Lookup, ErrorReportShowsTheStatementAroundThePosition) {
    // A statement of 200 characters: "xwrite" and words of 4 characters.
    std::string text = "xwrite";
    // 6 characters, 48 times 4, and 2 for " ;" make the 200 checked below.
    for (int i = 0; i < 48; ++i) text += " abc";
    load(text + " ;");
    ASSERT_EQ(vtcm::statement_text(1).size(), 200u);
    std::string e;
    out.clear();
    // The report shows a window of 76 characters, here 113 to 188, with 37 before the position.
    // The "?" therefore follows 37 blanks, under character 150.
    cmsep("sm", 1, 150, e);
    const std::string stmt(vtcm::statement_text(1));
    // Every terminal line gets one leading blank.
    const std::string want = " \n  " + std::string(vt::trim_right(stmt.substr(112, 76))) + "\n  " +
                             std::string(37, ' ') +
                             "?\n  %% Semantic error in Command file statement number 1 near\n       character number 150.\n";
    EXPECT_EQ(out.text(), want);
    out.clear();
    load("NDS = NO ;");
    // The statement has 10 characters. Position 11, just past the end, is accepted and reported as
    // 10, under the closing ";"; position 20 is refused.
    cmsep("sy", 1, 11, e);
    EXPECT_NE(out.text().find("  NDS = NO ;\n           ?\n  %% Syntax error"), std::string::npos);
    EXPECT_NE(out.text().find("character number 10."), std::string::npos);
    VT_EXPECT_STOP(cmsep("sy", 1, 20, e), 4, "START=1, END=10(.|\n)*but CMCHPS=20(.|\n)*E-CMCHPS is out of range");
    VT_EXPECT_STOP(cmsep("xx", 1, 2, e), 4, "E-Unexpected TYPE");
    // A statement stored without text (its end 0) has no position to show: the same report as a
    // position outside the statement, for positions inside and just past the end alike.
    vtcm::cmen(1) = 0;
    VT_EXPECT_STOP(cmsep("sy", 1, 2, e), 4, "START=1, END=0(.|\n)*but CMCHPS=2(.|\n)*E-CMCHPS is out of range");
    VT_EXPECT_STOP(cmsep("sm", 1, 1, e), 4, "START=1, END=0(.|\n)*but CMCHPS=1(.|\n)*E-CMCHPS is out of range");
}

TEST_F(Lookup, DebugOptions) {
    load("debug options = 3 17 3 ;");
    std::string e;
    out.clear();
    // The count in the echo is of the numbers listed, not of the switches changed: "3 17 3" sets
    // two switches but reports 3. The 400 is the highest option accepted, so 401 below is refused.
    cmdbop(vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, 400, kxdebg::debg, e);
    EXPECT_EQ(kxdebg::debg(3), 1);
    EXPECT_EQ(kxdebg::debg(17), 1);
    EXPECT_EQ(kxdebg::debg(4), 0);
    EXPECT_NE(out.text().find("(3 debug options set.)"), std::string::npos);
    const std::pair<const char*, const char*> bad[] = {
        {"debug options = 0 ;", "Positive integer debug options expected(.|\n)*E-integer debug options expected"},
        {"debug options = x ;", "E-integer debug options expected"},
        {"debug options = 401 ;", "Debug options cannot exceed 400\\.(.|\n)*E-debug option too large"},
        {"debug options = ;", "No debug options listed\\.(.|\n)*E-No debug options listed"},
        {"debug options = 5 ;\ndebug options = 6 ;",
         "\\(1 debug options set\\.\\)(.|\n)*Only one \"debug options = \\.\\.\\. ;\" statement(.|\n)*"
         "E-Two 'DEBUG OPTIONS =' statements"},
    };
    for (const auto& [input, regex] : bad) {
        SetUp();
        load(input);
        VT_EXPECT_STOP(
            cmdbop(vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, 400, kxdebg::debg, e), 1,
            regex)
            << input;
    }
}

}  // namespace
