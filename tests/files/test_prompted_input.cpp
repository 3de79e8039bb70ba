// Prompted input: choices, integers within bounds, and "!" comments.
#include "files/prompted_input.hpp"
#include "input_fixture.hpp"
#include "tests/support/death_helpers.hpp"

using PromptedInput = InputTest;

// A single "!" starts a comment and "!!" stands for one literal "!". The line keeps its original
// length, filled up with blanks, and newlen counts what lies before the comment. "p!!q!!r ! z"
// becomes "p!q!r" and a blank, so newlen is 6 in a line of 11.
TEST(CommentCut, Table) {
    struct Case { const char* line; const char* kept; int newlen; };
    const Case cases[] = {
        {"abc ! note", "abc       ", 4}, {"a!!b", "a!b ", 3},   {"x!", "x ", 1},
        {"a!!", "a! ", 2},             {"no comment", "no comment", 10}, {"!all", "    ", 0},
        {"p!!q!!r ! z", "p!q!r      ", 6},
    };
    for (const auto& c : cases) {
        std::string line = c.line, e;
        std::int32_t n = -1;
        vtisex(line, n, e);
        EXPECT_EQ(line, c.kept) << c.line;
        EXPECT_EQ(n, c.newlen) << c.line;
    }
}

// Capitals are accepted but the answer comes back in the case of the choice list, so callers need
// to compare with small letters only.
TEST_F(PromptedInput, ChoiceAcceptsEitherCaseAndAsksAgain) {
    type({"y", "n", "Y", "N", "x", "y"});
    std::string e;
    char c = ' ';
    for (char want : {'y', 'n', 'y', 'n'}) {
        ansck(c, "yn", e);
        EXPECT_EQ(c, want);
    }
    out.clear();
    ansck(c, "yn", e);
    EXPECT_EQ(c, 'y');
    // The whole text is compared, because the answers are echoed too: " x" before the complaint
    // and " y" after the new question.
    EXPECT_EQ(out.text(),
              " x\n  Your choice 'x' is not one of those expected.\n  Your choice must be one of the following:\n"
              "   y  n\n Please enter your choice again.\n y\n");
}

// With 21 choices the list is left out of the complaint. Without recovery there is no second
// question: the first wrong answer stops the run.
TEST_F(PromptedInput, LongChoiceListIsNotShownAndBatchStops) {
    type({"?", "a"});
    std::string e;
    char c = ' ';
    ansck(c, "abcdefghijklmnopqrstu", e);
    EXPECT_EQ(c, 'a');
    EXPECT_EQ(out.text().find("must be one of"), std::string::npos);
    vtsrec(false, e);
    type({"x"});
    VT_EXPECT_STOP(ansck(c, "yn", e), 1, "not one of those expected.*E-Unexpected choice in batch");
}

// Both bounds belong to the range: 0 and 6 are refused and asked for again, 5 is taken. vtinim has
// a lower bound only, and 2 meets it exactly.
TEST_F(PromptedInput, IntegersWithinBounds) {
    type({"0", "6", "5", "2"});
    std::string e;
    std::int32_t v = -1;
    vtbet(1, 5, v, e);
    EXPECT_EQ(v, 5);
    EXPECT_NE(out.text().find(" Your input 0 is lower than expected.\n   It must be at least 1."), std::string::npos);
    EXPECT_NE(out.text().find(" Your input 6 is larger than expected.\n   It must not be more than 5."),
              std::string::npos);
    EXPECT_NE(out.text().find(" Please input the integer again.\n   (It must be between 1 and 5.)"),
              std::string::npos);
    vtinim(v, 2, e);
    EXPECT_EQ(v, 2);
}

TEST_F(PromptedInput, OutOfRangeOutsideRecoveryStops) {
    std::string e;
    vtsrec(false, e);
    std::int32_t v = 0;
    VT_EXPECT_STOP({ type({"0"}); vtbet(1, 5, v, e); }, 1, "lower than expected.*E-INVALID INPUT IN NON-RECOVERY MODE");
    VT_EXPECT_STOP({ type({"0"}); vtinim(v, 1, e); }, 1, "Your response must be greater than or equal to 1\\.");
    // Bounds in the wrong order are an error of the caller, found before anything is read. No
    // answer is typed here, and the code is 4 instead of 1.
    VT_EXPECT_STOP(vtbet(5, 1, v, e), 4, "should not have been greater than");
    VT_EXPECT_STOP({ type({"abc"}); vtinnt(v, e); }, 1,
                   "Expecting one or more integers\\.(.|\n)*E-Unexpected input in non-recovery mode");
}
