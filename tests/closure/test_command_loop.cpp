// The command loop of the interactive choice with answers typed at a scripted terminal: the
// variables and big list of the command-file choice tests (x all, y 1 and 3, z, w 2 and 4).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "closure/choose_menu.hpp"
#include "closure/command_loop.hpp"
#include "runtime/vtrcon.hpp"
#include "sets/checks_fixture.hpp"
#include "support/death_helpers.hpp"
#include "support/scripted_terminal.hpp"

namespace {

using sets_test::ChecksFixture;

class menu_command_loop : public ChecksFixture {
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

TEST_F(menu_command_loop, ASessionOfCommands) {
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

TEST_F(menu_command_loop, SetsMacrosAndRefusedWords) {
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

TEST_F(menu_command_loop, FinishAtOnceAndQuit) {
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

TEST_F(menu_command_loop, BadInputStopsOutsideRecoveryMode) {
    vtsrec(false, e);
    VT_EXPECT_STOP(run({"all x"}), 1, "This is not one of the expected commands\\.(.|\n)*CHSSL");
    VT_EXPECT_STOP(run({"a x v"}), 1, "'v' is not one of the variables\\.(.|\n)*CAI1V2");
    VT_EXPECT_STOP(run({"a x", "a x 1"}), 1, "'1' is not one of the variables");
}

// ---- the menu ----

class menu_choice : public menu_command_loop {
protected:
    ivec1 newcom{ivec1(4, -1)}, newlis{ivec1(30, -1)};
    std::int32_t totnew = -1, totalc = -1;
    void menu(std::string_view globan, std::initializer_list<std::string> answers) {
        terminal.lines.assign(answers);
        chss("endogenous", "cumulatively-retained endogenous", globan, 4, var, vectle, 30, "MMLIST", bcomp, 4, blist,
             newcom, totnew, newlis, totalc, 80, 15, bset, 15, sset, true, vcnind, vcstn, true, vord, nvch, true, e);
    }
    std::vector<std::int32_t> chosen() const { return {newcom(1), newcom(2), newcom(3), newcom(4)}; }
    std::vector<std::int32_t> order() const { return std::vector<std::int32_t>(vord.data(), vord.data() + nvch); }
    std::vector<std::int32_t> entries() const { return std::vector<std::int32_t>(newlis.data(), newlis.data() + totnew); }
};

struct menu_case {
    const char* what;
    const char* globan;
    std::initializer_list<std::string> answers;
    std::vector<std::int32_t> counts, entries, order;
    const char* shown;  // a piece of what was written
};

TEST_F(menu_choice, EntriesOfTheMenu) {
    const menu_case cases[] = {
        {"a forced", "a", {}, {6, 2, 1, 2}, {1, 3, 2, 4}, {1, 2, 3, 4}, " \n"},
        {"w then 1", "am1fsLw", {"w", "1", "X"}, {6, 0, 0, 0}, {}, {1},
         "  You will now be asked again to choose the\n       endogenous variables."},
        {"f: two names", "am1fsLw", {"f", "2", "w", "y"}, {0, 2, 0, 2}, {1, 3, 2, 4}, {4, 2},
         "  Enter the NAME of the first vector to be cumulatively-retained endogenous.\n w\n  (The following"},
        {"empty answer is L", "am1fsLw", {"", "a x", "f"}, {6, 0, 0, 0}, {}, {1}, "  > Next command"},
        {"s: some of each", "am1fsLw", {"s", "n", "w", "s", "1", "3", "a", "n"}, {0, 1, 1, 0}, {3}, {2, 3},
         "  Just 2 of the 3 components of variable 'y' are\n    endogenous. These are components numbered:\n  1, 3"},
        {"m: the macros", "am1fsLw", {"m"}, {0, 0, 1, 0}, {}, {3}, "  L     LISTS of variables"},
        {"a repetition asks again", "am1fsLw", {"f", "2", "x", "x", "a"}, {6, 2, 1, 2}, {1, 3, 2, 4}, {1, 2, 3, 4},
         "    This is a repetition since vector 'x' has\n     already been chosen to be"},
        {"an empty result is refused", "am1fsLw", {"L", "f", "1", "z"}, {0, 0, 1, 0}, {}, {3},
         " This is not a valid choice since there must be at least one.\n    Please choose again."},
    };
    for (const menu_case& c : cases) {
        SCOPED_TRACE(c.what);
        cap.clear();
        menu(c.globan, c.answers);
        EXPECT_EQ(chosen(), c.counts);
        EXPECT_EQ(entries(), c.entries);
        EXPECT_EQ(order(), c.order);
        EXPECT_NE(cap.text().find(c.shown), std::string::npos) << cap.text();
        EXPECT_TRUE(terminal.lines.empty());
    }
}

TEST_F(menu_choice, BriefMenuAndForcedEntries) {
    vtsfpr(false, e);
    menu("am1fsLw", {"A"});
    EXPECT_NE(cap.text().find("   L(ists - the default) A(ll) M(acros) 1(one) F(ew) S(ome) W(hich)\n"), std::string::npos)
        << cap.text();
    cap.clear();
    menu("f", {"1", "z"});
    EXPECT_EQ(chosen(), (std::vector<std::int32_t>{0, 0, 1, 0}));
    EXPECT_NE(cap.text().find("CHOICE OF WHICH endogenous VARIABLES YOU WANT"), std::string::npos);
    VT_EXPECT_STOP(menu("w", {}), 1, "You will now be asked again(.|\n)*E-Forced choice cannot be repeated");
    VT_EXPECT_STOP(menu("ab", {}), 1, "E--UNEXPECTED CHOICE IN GLOBANSCHOICE");
    vtsrec(false, e);
    VT_EXPECT_STOP(menu("am1fsLw", {"1", "v"}), 1, "'v' is not one of the variables\\.");
}

}  // namespace
