// The command loop of the interactive choice with answers typed at a scripted terminal: the
// variables and big list of the command-file choice tests (x all, y 1 and 3, z, w 2 and 4).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "closure/choose_menu.hpp"
#include "closure/command_loop.hpp"
#include "runtime/vtrcon.hpp"
#include "sets/checks_fixture.hpp"
#include "support/death_helpers.hpp"
#include "support/bad_input.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"
#include "support/scripted_terminal.hpp"

namespace {

using sets_test::ChecksFixture;

// run hands a list of typed answers to chssl, which reads them as commands until f or q. The tests
// then look at the lists returned and at the text captured from the terminal.
class menu_command_loop : public ChecksFixture {
protected:
    void SetUp() override {
        ChecksFixture::SetUp();
        vtrun::reset();
        vtrun::apply_defaults(0);
        e.clear();
        // In recovery mode a wrong answer gets a message and another question; a test that wants
        // it to stop the run turns the mode off itself.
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
    // The set numbers follow the order in make_sets above. FIVE is the third set here, so w has 3,
    // and a set put in front of it would have to change this list too.
    const ivec1 vcnind{2, 1, 0, 1}, vcstn{1, 2, 1, 3};
    ivec1 scomp{ivec1(4, -1)}, slist{ivec1(30, -1)}, vord{ivec1(4, 0)};
    std::string bset = std::string(15, ' '), sset = std::string(15, ' ');
    // The counts start at -1 and quit at true, values that a session ended with f has to replace,
    // so results left unset do not pass for real ones.
    std::int32_t tslist = -1, nchosn = -1, nvch = -1;
    bool quit = true;

    // Replaces whatever answers were left over and plays one session. The answers must cover each
    // question asked, including those that follow a refused command.
    void run(std::initializer_list<std::string> answers) {
        terminal.lines.assign(answers);
        chssl(4, vectle, var, bcomp, 4, blist, 15, 1, bset, "endogenous", "cumulatively-retained endogenous", quit,
              nchosn, scomp, 30, "DSLIST", slist, tslist, 15, 1, sset, 80, true, vcnind, vcstn, true, vord, nvch, true,
              e);
    }
    std::vector<std::int32_t> counts() const { return {scomp(1), scomp(2), scomp(3), scomp(4)}; }
};

// "s y" asks two more questions: how many components (1) and which (3). "all x" is no command, so
// the "n" after it declines the list of commands. The result is 6 of x and 1 of y, 7 in all, with
// the single entry 3, because x is held whole and adds no entries.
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

// A set in parentheses chooses the variables with just that argument, here y with its components 1
// and 3. In "a v w" the unknown v is reported and w is still chosen. The four entries are those of
// y and then w; z is chosen whole and adds none.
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
    // The first q is taken back with n and the second is confirmed, in capitals, which are
    // accepted too. Quitting does not clear the count: the six components of x are still reported,
    // so a caller has to look at quit first.
    run({"a x", "q", "n", "Q", "Y"});
    EXPECT_TRUE(quit);
    EXPECT_EQ(nchosn, 6);
    // An "a" without a list chooses nothing. The count of 0 also shows that a session starts from
    // an empty choice, since the one before it had chosen six components.
    run({"a", " w", "n", "w x", "n", "f"});
    EXPECT_NE(cap.text().find("  No variables specified. (No change made.)"), std::string::npos);
    EXPECT_EQ(nchosn, 0);
    // Outside recovery mode q is not followed by a question, so one answer is enough.
    vtsrec(false, e);
    run({"q"});
    EXPECT_TRUE(quit);
}

// Each session ends at its bad answer, so no further answers are given. In the last one the first
// command is accepted, and the stop comes from reading 1 as the name of a variable: the a command
// takes names, not component numbers.
TEST_F(menu_command_loop, BadInputStopsOutsideRecoveryMode) {
    vtsrec(false, e);
    VT_EXPECT_STOP(run({"all x"}), 1, "This is not one of the expected commands\\.(.|\n)*CHSSL");
    VT_EXPECT_STOP(run({"a x v"}), 1, "'v' is not one of the variables\\.(.|\n)*CAI1V2");
    VT_EXPECT_STOP(run({"a x", "a x 1"}), 1, "'1' is not one of the variables");
}

// ---- the menu ----

class menu_choice : public menu_command_loop {
protected:
    // newcom and newlis take the choice in compact form. totnew counts the entries of newlis and
    // totalc the components, which differ as soon as a variable is chosen whole: for the full list
    // they are 4 and 11.
    ivec1 newcom{ivec1(4, -1)}, newlis{ivec1(30, -1)};
    std::int32_t totnew = -1, totalc = -1;
    // globan names the entries the menu offers. With a single letter such as "a" or "f" that entry
    // is taken at once and the menu's own question is not asked.
    void menu(std::string_view globan, std::initializer_list<std::string> answers) {
        terminal.lines.assign(answers);
        chss("endogenous", "cumulatively-retained endogenous", globan, 4, var, vectle, 30, "MMLIST", bcomp, 4, blist,
             newcom, totnew, newlis, totalc, 80, 15, bset, 15, sset, true, vcnind, vcstn, true, vord, nvch, true, e);
    }
    std::vector<std::int32_t> chosen() const { return {newcom(1), newcom(2), newcom(3), newcom(4)}; }
    // Valid only after a menu call has returned, since nvch starts at -1 and would give an invalid
    // range; the same holds for totnew in entries.
    std::vector<std::int32_t> order() const { return std::vector<std::int32_t>(vord.data(), vord.data() + nvch); }
    std::vector<std::int32_t> entries() const { return std::vector<std::int32_t>(newlis.data(), newlis.data() + totnew); }
};

struct menu_case {
    const char* what;
    const char* globan;
    // An initializer_list only refers to its strings, which here live as long as the array of
    // cases. A menu_case copied out of the test, or cases kept in a std::vector, would refer to
    // strings already gone.
    std::initializer_list<std::string> answers;
    std::vector<std::int32_t> counts, entries, order;
    const char* shown;  // a piece of what was written
};

// Entries follow the order of the variables, while order keeps the order of choosing: for w and
// then y the entries are 1, 3, 2, 4 but the order is 4, 2. In the case with s, x gets n; y gets w,
// which shows its components and asks again, and then s with one component, 3; z gets a and the
// last variable n.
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
        // Answers are taken off as they are read. One left over means that a question expected by
        // the case was never asked.
        EXPECT_TRUE(terminal.lines.empty());
    }
}

TEST_F(menu_choice, BriefMenuAndForcedEntries) {
    vtsfpr(false, e);
    menu("am1fsLw", {"A"});
    EXPECT_NE(cap.text().find("   L(ists - the default) A(ll) M(acros) 1(one) F(ew) S(ome) W(hich)\n"), std::string::npos)
        << cap.text();
    cap.clear();
    // The forced f goes straight to the number of names, so "1" is that number and not an entry of
    // the menu.
    menu("f", {"1", "z"});
    EXPECT_EQ(chosen(), (std::vector<std::int32_t>{0, 0, 1, 0}));
    EXPECT_NE(cap.text().find("CHOICE OF WHICH endogenous VARIABLES YOU WANT"), std::string::npos);
    // A forced w would only list the variables and then have to ask again, but there is no other
    // entry to fall back on, so the run stops.
    VT_EXPECT_STOP(menu("w", {}), 1, "You will now be asked again(.|\n)*E-Forced choice cannot be repeated");
    // Two letters are neither a single forced entry nor the full menu, and are refused before an
    // answer is read.
    VT_EXPECT_STOP(menu("ab", {}), 1, "E--UNEXPECTED CHOICE IN GLOBANSCHOICE");
    vtsrec(false, e);
    VT_EXPECT_STOP(menu("am1fsLw", {"1", "v"}), 1, "'v' is not one of the variables\\.");
}

// ---- the menu in a program, typed on a pipe or read from a Stored-input file ----

class menu_program : public testing::Test {
protected:
    void SetUp() override {
        dir = vt_test::scratch_dir("vtmenu_");
        // A directory left by a run that was broken off is emptied first, so that no old menu.sti
        // can be read.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    vt_test::run_result typed(const std::string& answers, const std::vector<std::string>& words = {}) const {
        vt_test::run_options o;
        o.typed = answers;
        o.pipe = true;
        return vt_test::run_program(VT_MENU_DRIVER, dir, words, o);
    }
    vt_test::run_result stored(const std::string& answers) const {
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before the program starts to read it. Binary mode keeps the line ends as they
        // are in answers.
        std::ofstream(dir / "menu.sti", std::ios::binary) << answers;
        return vt_test::run_program(VT_MENU_DRIVER, dir, {"-sti", "menu.sti"});
    }
    // From the menu's heading to the order of the variables chosen.
    static std::string transcript(const std::string& out) {
        // Starts at the beginning of the line with the heading and ends after the line break of
        // the ORDER line. If either mark is absent the whole output is returned, so that a failed
        // comparison shows what the program did write.
        const std::size_t a = out.find("    CHOICE OF WHICH");
        const std::size_t b = out.find("ORDER:");
        if (a == std::string::npos || b == std::string::npos) return out;
        // If the heading is on the very first line, rfind returns npos, and adding 1 wraps it to
        // 0, the start of the text.
        const std::size_t from = out.rfind('\n', a) + 1;
        return out.substr(from, out.find('\n', b) + 1 - from);
    }
    // The list chosen, as the program lists it.
    static std::string chosen(const std::string& out) {
        // Unlike transcript this leaves out the questions and echoed answers, which may differ
        // between typed and stored input, and also the line break at the end.
        const std::size_t a = out.find("CHOSEN:");
        return a == std::string::npos ? out : out.substr(a, out.find('\n', out.find("ORDER:")) - a);
    }

    std::filesystem::path dir;
};

// As "a (COM)" comes after component 3 of y was chosen, it adds component 1 and reports 1 as
// already chosen. The choice is then 6 + 2 = 8 components. "all x" needs the "n" that follows only
// when the answers are typed.
const char* const session = "L\n?\n? a s\nA x\ns y\n1\n3\na (COM)\nall x\nn\nw\nc\nf\n";

TEST_F(menu_program, TypedSessionTranscript) {
    const vt_test::run_result r = typed(session);
    ASSERT_EQ(r.code, 0) << r.out;
    // The comparison is exact. The text begins right after the opening parenthesis, answers are
    // echoed with a blank before them, and some lines end in a blank or consist of blanks only; an
    // editor that trims trailing blanks would make the test fail.
    const std::string golden = R"GOLDEN(    CHOICE OF WHICH endogenous VARIABLES YOU WANT
                 TO BE cumulatively-retained endogenous.
  Make ONE of the following choices:
   L     LISTS of variables, all or some of whose
          components are to be cumulatively-retained endogenous.
   a     ALL components of ALL endogenous 
          variables to be cumulatively-retained endogenous.
   m     All endogenous MACRO
            variables to be cumulatively-retained endogenous.
   1     All components of ONE endogenous 
          variable to be cumulatively-retained endogenous.
   f     All components of a FEW endogenous 
          variables to be cumulatively-retained endogenous.
   s     SOME components of SOME endogenous 
          variables to be cumulatively-retained endogenous.
   w     WHICH are the endogenous variables.
  Enter your choice now. ('L' is the default.)
 L
 
  > Next command (or ? for help)
 ?
 
 The commands are:
 COMMAND          MEANING
 a <list>         All  endogenous components of                 the variables in the list.
 s <list>         Some endogenous components of                 the variables in the list.
 m                Choose all endogenous MACRO variables.
 w                Which are the endogenous variables?
 c                Which are the cumulatively-retained endogenous variables (so far)?
 f                Finish.
 q                Quit. (Give up this attempt
                  to choose a set of variables.)
 ?                Help.
 ? <list>         Detailed help for the specified commands.
 
  > Next command (or ? for help)
 ? a s
 
  TO CHOOSE ALL endogenous COMPONENTS OF A VARIABLE
 
  Command:  a <list>     (for 'choosing ALL components')
 
   <list>  is the variables which are to have all components selected.
 
  TO CHOOSE SOME endogenous COMPONENTS OF A VARIABLE
 
  Command:  s <list>     (for 'choosing SOME components')
 
   <list>  is the variables which are to have some components selected.
 
  > Next command (or ? for help)
 A x
  (All components of 'x' chosen to be cumulatively-retained endogenous.)
 
  > Next command (or ? for help)
 s y
 
  Type in the NUMBER of components of 'y' you wish to set cumulatively-retained endogenous.
 1
 
  Type in the 1 ACTUAL COMPONENT(S) of 'y' you wish to set cumulatively-retained endogenous.
 3
  (The following components of 'y' have been chosen to be cumulatively-retained endogenous :
  3
 
  > Next command (or ? for help)
 a (COM)
  (The following components of 'y' have been chosen to be cumulatively-retained endogenous :
  1, 3
 
  (1 of these components were already cumulatively-retained endogenous.)
 
  > Next command (or ? for help)
 all x
 
  This is not one of the expected commands.
  Do you want a list of the legal commands?   [Y/n]
 n
 
  > Next command (or ? for help)
 w
 
   TOTAL NUMBER OF endogenous VARIABLES IS 11.
     THEY ARE AS FOLLOWS:
  
  All 6 components of 'x'
  Just 2 of the 3 components of 'y' -- namely components:
  1, 3
  All 1 components of 'z'
  Just 2 of the 5 components of 'w' -- namely components:
  2, 4
 
  > Next command (or ? for help)
 c
 
   TOTAL NUMBER OF cumulatively-retained endogenous VARIABLES (SO FAR) IS 8.
     THEY ARE AS FOLLOWS:
  
  All 6 components of 'x'
  Just 2 of the 3 components of 'y' -- namely components:
  1, 3
 
  > Next command (or ? for help)
 f
 
   Total number (of components) chosen to
    be cumulatively-retained endogenous is 8.
 
 CHOSEN:
 
   TOTAL NUMBER OF cumulatively-retained endogenous VARIABLES IS 8.
     THEY ARE AS FOLLOWS:
  
  All 6 components of 'x'
  Just 2 of the 3 components of 'y' -- namely components:
  1, 3
 ORDER: x y
)GOLDEN";
    EXPECT_EQ(transcript(r.out), golden);
}

TEST_F(menu_program, TypedEntriesOfTheMenu) {
    // shown lists pieces of the output that must appear in this order, and order the last line
    // with its line break, so that "ORDER: x" is not satisfied by "ORDER: x y".
    struct entry_case {
        const char* answers;
        std::vector<std::string> shown;  // in this order
        const char* order;
    };
    const std::vector<entry_case> cases{
        {"1\nx\n", {"  Enter the NAME of the vector to be cumulatively-retained endogenous.\n x\n"}, "ORDER: x\n"},
        {"f\n2\nw\ny\n",
         {"   Type in the 2 NAMES of the vectors you want", "  Enter the NAME of the last vector"}, "ORDER: w y\n"},
        {"s\nn\nw\ns\n1\n3\na\nn\n",
         {"  In each case type:     a, s or n     and RETURN", "  Now enter a response  (a/s/n)  for variable 'y'.",
          "  Just 1 of the 3 components of 'y' -- namely components:\n  3\n  All 1 components of 'z'"},
         "ORDER: y z\n"},
        {"m\n", {"  All 1 components of 'z'\n"}, "ORDER: z\n"},
        {"n\nm\n", {"  Your choice 'n' is not one of those expected.", "   a  m  1  f  s  L  w\n"}, "ORDER: z\n"},
        {"w\n1\nX\n",
         {"   TOTAL NUMBER OF endogenous VARIABLES IS 11.", "  You will now be asked again to choose the",
          "  Enter your choice now. ('L' is the default.)\n 1\n"},
         "ORDER: x\n"},
        {"L\na x\nq\ny\nm\n", {" Are you sure [y/n] ?", " Please make your choice again."}, "ORDER: z\n"},
    };
    // With a stride above 1 only some of the cases are run, so no case may depend on the one
    // before it; each starts the program afresh.
    for (std::size_t k = 0; k < cases.size(); k += vt_test::sweep_stride) {
        const entry_case& c = cases[k];
        const vt_test::run_result r = typed(c.answers);
        EXPECT_EQ(r.code, 0) << c.answers << r.out;
        // The search for a piece begins where the last one was found, not behind it, so two pieces
        // may overlap. After a miss the position stays, and the later pieces are still looked for.
        std::size_t at = 0;
        for (const std::string& piece : c.shown) {
            const std::size_t p = r.out.find(piece, at);
            EXPECT_NE(p, std::string::npos) << c.answers << piece << "\n" << r.out;
            if (p != std::string::npos) at = p;
        }
        EXPECT_NE(r.out.find(c.order), std::string::npos) << c.answers << r.out;
    }
    // The word brief makes the driver show the one-line menu. The answer A is taken like a, and
    // all 11 components are chosen.
    const vt_test::run_result brief = typed("A\n", {"brief"});
    EXPECT_EQ(brief.code, 0) << brief.out;
    EXPECT_NE(brief.out.find("   L(ists - the default) A(ll) M(acros) 1(one) F(ew) S(ome) W(hich)\n A\n"),
              std::string::npos)
        << brief.out;
    EXPECT_EQ(brief.out.find("Make ONE of the following choices:\n   L     LISTS"), std::string::npos) << brief.out;
    EXPECT_NE(brief.out.find("IS 11."), std::string::npos) << brief.out;
}

TEST_F(menu_program, StoredInputGivesTheSameList) {
    const vt_test::run_result from_pipe = typed(session);
    std::string answers = session;
    // Takes out the refused command with its answer, 6 + 2 = 8 characters counting the line ends.
    // Stored input runs outside recovery mode, where that command would stop the program.
    answers.erase(answers.find("all x\nn\n"), 8);
    const vt_test::run_result r = stored(answers);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(chosen(r.out), chosen(from_pipe.out));
    // A command that is none of the commands stops the run outside recovery mode.
    const vt_test::run_result refused = stored(session);
    EXPECT_EQ(refused.code, 1) << refused.out;
    EXPECT_NE(refused.out.find("This is not one of the expected commands."), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find("E-Unexpected input in non-recovery mode"), std::string::npos) << refused.out;
    EXPECT_EQ(refused.out.find("Do you want a list of the legal commands?"), std::string::npos) << refused.out;
    // q quits without asking; the menu then cannot ask again.
    const vt_test::run_result quit = stored("L\na x\nq\n");
    EXPECT_EQ(quit.code, 1) << quit.out;
    EXPECT_EQ(quit.out.find("Are you sure"), std::string::npos) << quit.out;
    EXPECT_NE(quit.out.find(" q\n \n  Please make your choice again."), std::string::npos) << quit.out;
    EXPECT_NE(quit.out.find("E-Unexpected input in non-recovery mode"), std::string::npos) << quit.out;
}

}  // namespace
