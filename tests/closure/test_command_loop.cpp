// The command loop of the interactive choice with answers typed at a scripted terminal: the
// variables and big list of the command-file choice tests (x all, y 1 and 3, z, w 2 and 4).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "closure/command_loop.hpp"
#include "runtime/vtrcon.hpp"
#include "sets/checks_fixture.hpp"
#include "support/death_helpers.hpp"
#include "support/scripted_terminal.hpp"

namespace {

using sets_test::ChecksFixture;

class CommandLoopMenu : public ChecksFixture {
protected:
    void SetUp() override {
        ChecksFixture::SetUp();
        vtrun::reset();
        vtrun::apply_defaults(0);
        e.clear();
        vtsrec(true, e);
        vtscmf(false, e);
        make_sets({{"COM", {"c1", "c2", "c3"}}, {"REG", {"r1", "r2"}}, {"FIVE", {"f1", "f2", "f3", "f4", "f5"}}});
        make_coefficients({});
    }
    void TearDown() override {
        vtrun::reset();
        vtrun::apply_defaults(0);  // later tests write messages
        ChecksFixture::TearDown();
    }

    vt_test::scripted_terminal terminal;
    const svec1 var{"x", "y", "z", "w"};
    const ivec1 vectle{6, 3, 1, 5}, bcomp{6, 2, 1, 2}, blist{1, 3, 2, 4};
    const ivec1 vcnind{2, 1, 0, 1}, vcstn{1, 2, 1, 3};
    ivec1 scomp{ivec1(4, -1)}, slist{ivec1(30, -1)}, vord{ivec1(4, 0)};
    std::string bset = std::string(15, ' '), sset = std::string(15, ' ');
    std::int32_t tslist = -1, nchosn = -1, nvch = -1;
    bool quit = true;

    void run(std::initializer_list<std::string> answers) {
        terminal.lines.assign(answers);
        chssl(4, vectle, var, bcomp, 4, blist, 15, 1, bset, "endogenous", "cumulatively-retained endogenous", quit,
              nchosn, scomp, 30, "DSLIST", slist, tslist, 15, 1, sset, 80, true, vcnind, vcstn, true, vord, nvch, true,
              e);
    }
    std::vector<std::int32_t> counts() const { return {scomp(1), scomp(2), scomp(3), scomp(4)}; }
};

TEST_F(CommandLoopMenu, ASessionOfCommands) {
    run({"?", "? a s", "A x", "s y", "1", "3", "all x", "n", "w", "c", "f"});
    EXPECT_FALSE(quit);
    EXPECT_EQ(counts(), (std::vector<std::int32_t>{6, 1, 0, 0}));
    EXPECT_EQ(tslist, 1);
    EXPECT_EQ(slist(1), 3);
    EXPECT_EQ(nchosn, 7);
    EXPECT_EQ(nvch, 2);
    EXPECT_EQ(vord(1), 1);
    EXPECT_EQ(vord(2), 2);
    const std::string& t = cap.text();
    for (const char* piece :
         {" The commands are:\n COMMAND          MEANING\n a <list>         All  endogenous components of",
          "  TO CHOOSE ALL endogenous COMPONENTS OF A VARIABLE\n \n  Command:  a <list>",
          "  TO CHOOSE SOME endogenous COMPONENTS OF A VARIABLE",
          "  (All components of 'x' chosen to be cumulatively-retained endogenous.)",
          "  Type in the NUMBER of components of 'y' you wish to set cumulatively-retained endogenous.",
          "  This is not one of the expected commands.\n  Do you want a list of the legal commands?   [Y/n]",
          "   TOTAL NUMBER OF endogenous VARIABLES IS 11.",
          "   TOTAL NUMBER OF cumulatively-retained endogenous VARIABLES (SO FAR) IS 7.",
          "  Just 1 of the 3 components of 'y' -- namely components:\n  3\n"}) {
        EXPECT_NE(t.find(piece), std::string::npos) << piece << "\n---\n" << t;
    }
}

TEST_F(CommandLoopMenu, SetsMacrosAndRefusedWords) {
    run({"a (COM)", "m", "a v w", "? z", "? ?", "f"});
    EXPECT_EQ(counts(), (std::vector<std::int32_t>{0, 2, 1, 2}));
    EXPECT_EQ(tslist, 4);
    EXPECT_EQ(std::vector<std::int32_t>(slist.data(), slist.data() + 4), (std::vector<std::int32_t>{1, 3, 2, 4}));
    EXPECT_NE(cap.text().find("  'v' is not one of the variables.\n  (The following components of 'w'"),
              std::string::npos)
        << cap.text();
    EXPECT_NE(cap.text().find("  There is no command called 'z'.\n \n  > Next command (or ? for help)"),
              std::string::npos)
        << cap.text();
}

TEST_F(CommandLoopMenu, FinishAtOnceAndQuit) {
    run({"f"});
    EXPECT_EQ(counts(), (std::vector<std::int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(tslist, 0);
    EXPECT_EQ(nchosn, 0);
    run({"a x", "q", "n", "Q", "Y"});
    EXPECT_TRUE(quit);
    EXPECT_EQ(nchosn, 6);
    run({"a", " w", "n", "w x", "n", "f"});
    EXPECT_NE(cap.text().find("  No variables specified. (No change made.)"), std::string::npos);
    EXPECT_EQ(nchosn, 0);
    vtsrec(false, e);
    run({"q"});
    EXPECT_TRUE(quit);
}

TEST_F(CommandLoopMenu, BadInputStopsOutsideRecoveryMode) {
    vtsrec(false, e);
    VT_EXPECT_STOP(run({"all x"}), 1, "This is not one of the expected commands\\.(.|\n)*CHSSL");
    VT_EXPECT_STOP(run({"a x v"}), 1, "'v' is not one of the variables\\.(.|\n)*CAI1V2");
    VT_EXPECT_STOP(run({"a x", "a x 1"}), 1, "'1' is not one of the variables");
}

}  // namespace
