// The line reader: sources of answers, comments, control characters, the length cap, and the
// continuation of an incomplete Stored-input file at the terminal.
#include "files/prompted_input.hpp"
#include "input_fixture.hpp"
#include "tests/support/death_helpers.hpp"

using InputReading = InputTest;

namespace {

// Reads one answer with vtincs into a fresh string, so nothing from an earlier answer can show
// through. Errors come back through the argument.
std::string answer(std::string& errmes) {
    std::string s;
    vtincs(s, errmes);
    return s;
}

}  // namespace

TEST_F(InputReading, CommentsBlankLinesAndEcho) {
    // A single exclamation mark starts a comment, and the blank before it stays in the answer,
    // hence "3 ". A doubled one stands for the character itself. The echo shows the lines as
    // typed, including the comment line that is skipped as an answer.
    type({"3 ! the count", "! a note", "", "a!!b"});
    std::string e;
    EXPECT_EQ(answer(e), "3 ");
    EXPECT_EQ(vt::trim_right(answer(e)), "");  // the comment line is skipped, the empty line is an answer
    EXPECT_EQ(answer(e), "a!b");
    EXPECT_EQ(out.text(), " 3 ! the count\n ! a note\n \n a!!b\n");
}

TEST_F(InputReading, TabsBecomeBlanksAndControlZEndsALine) {
    type({"a\tb", std::string("yes") + '\x1a', "", "more"});
    std::string e;
    EXPECT_EQ(answer(e), "a b");
    EXPECT_EQ(answer(e), "yes ");  // the Control-Z is dropped
    EXPECT_EQ(vt::trim_right(answer(e)), "");
    VT_EXPECT_STOP(answer(e), 1,
                   "Found a Control-Z character in the terminal data \\(or input file\\)\n    at character position "
                   "4 in line 2\\.\n    Please remove.*E-Control character in Stored-input file/terminal input");
}

TEST_F(InputReading, ControlCharacterReportNamesSourceLineAndCode) {
    std::string content;
    for (int i = 1; i <= 11; ++i) content += "line\n";
    content += std::string("abc") + '\x07' + "def\n";
    use_stored_input("codes.sti", content, "u");
    std::string e;
    for (int i = 1; i <= 11; ++i) EXPECT_EQ(answer(e), "line");
    VT_EXPECT_STOP(answer(e), 1,
                   "Found a Control Character in the Stored-input file\n    at character position 4 in line 12\n"
                   " abc def\n    Please remove this character and try again\\.\n.*"
                   "\\[The offending character has ICHAR value 7\\.\\]");
}

TEST_F(InputReading, ControlZInsideALineIsRefused) {
    // Text after the Control-Z on the same line makes it an error at once, without waiting for a
    // later line.
    type({std::string("ab") + '\x1a' + "cd"});
    std::string e;
    VT_EXPECT_STOP(answer(e), 1,
                   "at character position 3 in line 1 \n ab cd\n.*will  confuse some compilers and editors\\.\\]");
}

TEST_F(InputReading, AnswerLongerThan500IsRefusedButFileLinesAreNot) {
    const std::string longline(501, 'x');
    const std::int32_t u = open_text("long.txt", longline + " ! comment\n");
    std::string e;
    std::string line;
    bool doneok = false;
    // Reading from a file unit has no such cap: all 501 characters come back, with the blank
    // before the comment.
    vtinc2(u, line, doneok, e);
    EXPECT_TRUE(doneok);
    EXPECT_EQ(line, longline + " ");
    EXPECT_EQ(out.text(), "");  // file lines are not echoed

    // The cap counts what is left once the comment is removed. This line has 506 characters in all
    // but 500 that count, so it is accepted.
    std::string fits(500, 'y');
    fits.append("! fits");
    type({fits, longline});
    EXPECT_EQ(vt::trim_right(answer(e)), std::string(500, 'y'));
    VT_EXPECT_STOP(answer(e), 1,
                   "Maximum number of characters accepted is 500 but\n    input line has at least 501 "
                   "non-comment characters\\.");
}

TEST_F(InputReading, FailedFileReadReturnsInRecoveryModeAndStopsOtherwise) {
    const std::int32_t u = open_text("empty.txt", "");
    std::string e;
    std::string line;
    bool doneok = true;
    vtinc2(u, line, doneok, e);
    EXPECT_FALSE(doneok);
    EXPECT_EQ(out.text(), " \n  Error reading from file.\n");
    // With recovery off, the same failed read no longer returns with doneok false but stops the
    // program.
    vtsrec(false, e);
    VT_EXPECT_STOP(vtinc2(u, line, doneok, e), 1, "Error reading from file.*Unexpected input in non-recovery mode");
}

TEST_F(InputReading, EndOfInputStops) {
    std::string e;
    VT_EXPECT_STOP(answer(e), 1, "end of file reached during\n     a read statement from default input unit \\*\\.");
    // A Stored-input file opened with "u" stops when it runs out. The next test opens one with
    // "a", and there reading goes on at the terminal.
    use_stored_input("two.sti", "1\n2\n", "u");
    EXPECT_EQ(answer(e), "1");
    EXPECT_EQ(answer(e), "2");
    VT_EXPECT_STOP(answer(e), 1, "E--END OF FILE DURING READ");
}

TEST_F(InputReading, IncompleteStoredInputGoesOnAtTheTerminalAndKeepsTheAnswers) {
    const std::int32_t u = use_stored_input("part.sti", "first\nsecond ! why\n", "a");
    type({"third"});
    std::string e;
    EXPECT_EQ(answer(e), "first");
    EXPECT_EQ(answer(e), "second ");
    // The file has two lines, so this call meets its end, prints the notice and takes the typed
    // line as the answer to the same prompt.
    EXPECT_EQ(answer(e), "third");
    EXPECT_NE(out.text().find(" (Finished reading incomplete Stored-input file\n   '" + path("part.sti") + "'.)"),
              std::string::npos)
        << out.text();
    EXPECT_NE(out.text().find("   Please respond to the previous prompt and to all that follow.\n"
                              "   Your answers will be added to this Stored-input file.\n third\n"),
              std::string::npos)
        << out.text();
    char src = '?';
    std::int32_t un = 0;
    vtsti(src, un, e);
    // The source has changed for good: the reader no longer counts as taking Stored input.
    EXPECT_EQ(src, 'n');
    std::string msg;
    // Closed first so that the added answer is in the file. The two original lines must still be
    // there, the comment included, with the new answer after them.
    vtio::close_unit(u, false, msg);
    EXPECT_EQ(read_back("part.sti"), "first\nsecond ! why\nthird\n");
}
