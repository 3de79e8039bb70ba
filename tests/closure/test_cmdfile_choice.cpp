// Choosing components of one variable against a big list, and lists chosen by command-file
// statements. Variables x(COM,REG) (6 components), y(COM) (3), z (a macro) and w(FIVE) (5);
// the old list holds all of x, components 1 and 3 of y, z, and components 2 and 4 of w.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "closure/arg_lists.hpp"
#include "closure/cmdfile_choice.hpp"
#include "closure/component_numbers.hpp"
#include "closure/one_variable.hpp"
#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/vtcm.hpp"
#include "programs/program_blocks.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"
#include "sets/checks_fixture.hpp"
#include "support/death_helpers.hpp"

namespace {

using sets_test::ChecksFixture;
using sets_test::literal;

// Copies the first n elements. The caller must keep n between 0 and the size of a; a count still
// at its starting value of -1 would give an invalid range.
std::vector<std::int32_t> head(const ivec1& a, std::int32_t n) { return std::vector<std::int32_t>(a.data(), a.data() + n); }

// A test loads statements into the command-file store with load, then runs cmchss over them
// through choose and checks the counts, the entries and the text written. The OneVariable tests
// reuse the same variables one level lower.
class ChoiceFromStatements : public ChecksFixture {
protected:
    void SetUp() override {
        ChecksFixture::SetUp();
        // The states reset here are global, so without this a test would begin with the sets,
        // statements or choices of the one before it.
        clas_state::reset();
        clcmp_state::reset();
        sh0x::reset();
        vtcm::reset();
        make_sets({{"COM", {"c1", "c2", "c3"}},
                   {"REG", {"r1", "r2"}},
                   {"AGRIC", {"c2", "c3"}},
                   {"SUB", {"c3", "c1"}},
                   {"FIVE", {"f1", "f2", "f3", "f4", "f5"}}});
        // Each subset gives its own set number, the number of the larger set and the positions in
        // it. So {4, 1, {3, 1}} is SUB in COM, with c3 and c1 at positions 3 and 1; the order of
        // SUB is kept.
        make_subsets({{3, 1, {2, 3}}, {4, 1, {3, 1}}});
        make_coefficients({});
        // With recovery mode off a bad statement stops the run, which the tests of bad statements
        // rely on. Reading from statements also starts off; load turns it on.
        vtsrec(false, e);
        vtscmf(false, e);
    }
    void TearDown() override {
        // A test may have turned recovery mode on, so it is turned off again before the base class
        // cleans up.
        vtsrec(false, e);
        vtcm::reset();
        ChecksFixture::TearDown();
    }

    // The statements, one per line, become the command-file store.
    static void load(const std::vector<std::string>& lines) {
        std::string e;
        // The store is sized for all the lines first, then the count goes back to 0 and grows by
        // one with each line, so lines are filled from index 1.
        vtcm::vtalcmfl(static_cast<std::int32_t>(lines.size()), e);
        vtcm::numcmflines = 0;
        for (const std::string& l : lines) vtcm::cmflines(++vtcm::numcmflines) = l;
        // The statements are read in two passes. The first works with arrays of the least size and
        // leaves ncm and cmst(1), which size the arrays for the second pass; swapping the steps
        // would allocate from counts not yet made.
        vtcm::vtalcm("p", 1, 1, e);
        kxrcmf(true, e);
        vtcm::vtalcm("d", vtcm::ncm, vtcm::cmst(1), e);
        kxrcmf(false, e);
        bool on = true;
        vtscmf(on, e);
    }

    const svec1 var{"x", "y", "z", "w"};
    // The old list in compact form: oldcom counts the components held of each variable, and oldlis
    // names them only where some are left out. So x (6 of 6) and z (1 of 1) add no entries, and
    // oldlis is 1, 3 for y followed by 2, 4 for w.
    const ivec1 vectle{6, 3, 1, 5}, oldcom{6, 2, 1, 2}, oldlis{1, 3, 2, 4};
    // vcnind gives the number of set arguments of each variable and vcstn their set numbers, one
    // variable after another: 1, 2 for x, 1 for y, nothing for z and 5 for w, in all 2 + 1 + 0 + 1
    // = 4 entries.
    const ivec1 vcnind{2, 1, 0, 1}, vcstn{1, 2, 1, 5};
    // The inner parentheses matter: ivec1{4, -1} would be the two elements 4 and -1, not four
    // elements of -1. The -1 shows up in a check if cmchss leaves a result unset.
    ivec1 newcom{ivec1(4, -1)}, newlis{ivec1(20, -1)}, comps{ivec1(20, 0)};
    // The two flag strings have one character for each of the 6 + 3 + 1 + 5 = 15 components. The
    // description has 20, which is also the longest that a subtotal statement may give.
    std::string bset = std::string(15, ' '), sset = std::string(15, ' '), sbtdes = std::string(20, ' ');
    std::int32_t nnewls = -1, totalc = -1;

    // deflt decides what happens when no statement with the keyword is found: 'a' takes the whole
    // old list, 'n' nothing, 'd' the default counts {0, 0, 1, 0}, that is z alone, and '?' stops
    // the run.
    void choose(std::string_view keyword, char deflt, bool ssinav = true) {
        cmchss("endogenous", keyword, deflt, 4, var, vectle, 20, "MMLIST", oldcom, 4, oldlis, ivec1{0, 0, 1, 0}, 0,
               ivec1{0}, newcom, nnewls, newlis, totalc, 80, 15, bset, 15, sset, 20, "MMCOMP", comps, true, vcnind,
               vcstn, sbtdes, ssinav, false, var, e);
    }
};

// counts holds the components chosen of each variable, and entries the component numbers of the
// partly chosen ones, in the same compact form as oldcom and oldlis.
struct statements_case {
    std::vector<std::string> lines;
    std::vector<std::int32_t> counts, entries;
};

// Components of x are numbered with COM running fastest, so x(com,"r2") is 4, 5, 6 and
// x("c1","r1") is 1. Entries come out in rising order whatever the order typed. %none drops what
// was chosen before it, so after %ALL %none only z, from %Scalar, and the two old components of y,
// from (com), are left.
TEST_F(ChoiceFromStatements, ItemsOfTheStatements) {
    const statements_case cases[] = {
        {{"XAC-retained x 1-3 y ;"}, {3, 2, 0, 0}, {1, 2, 3, 1, 3}},
        {{"XAC-retained x 1 - 3 ;"}, {3, 0, 0, 0}, {1, 2, 3}},
        {{"XAC-retained x 3 1 , 2 ;"}, {3, 0, 0, 0}, {1, 2, 3}},
        {{"XAC-retained x(com,reg) ;"}, {6, 0, 0, 0}, {}},
        {{"XAC-retained x (com,reg) ;"}, {6, 0, 0, 0}, {}},
        {{"XAC-retained x(com, reg) w(\"f4\") ;"}, {6, 0, 0, 1}, {4}},
        {{"XAC-retained x(com,\"r2\") x(\"c1\",\"r1\") ;"}, {4, 0, 0, 0}, {1, 4, 5, 6}},
        {{"XAC-retained x(agric,\"r1\") ;"}, {2, 0, 0, 0}, {2, 3}},
        {{"XAC-retained y %all ;"}, {6, 2, 1, 2}, {1, 3, 2, 4}},
        {{"XAC-retained %ALL %none %Scalar (com) ;"}, {0, 2, 1, 0}, {1, 3}},
        {{"XAC-retained x 1 ;", "xac-retained x 2 ;"}, {2, 0, 0, 0}, {1, 2}},
    };
    for (const statements_case& c : cases) {
        SCOPED_TRACE(c.lines[0]);
        // The store of the previous case must go first, or its statements would be counted along
        // with the new ones.
        vtcm::reset();
        load(c.lines);
        choose("XAC-retained", '?');
        EXPECT_EQ(head(newcom, 4), c.counts);
        EXPECT_EQ(head(newlis, nnewls), c.entries);
        std::int32_t total = 0;
        for (std::int32_t n : c.counts) total += n;
        EXPECT_EQ(totalc, total);
        // A statement that has been used has its start in cmst made negative, so a positive one
        // would be a statement passed over.
        for (std::int32_t k = 1; k <= vtcm::ncm; ++k) EXPECT_LT(vtcm::cmst(k), 0);  // every statement used
    }
}

// One subtotal call takes one statement, unlike the retained choices, which gather all statements
// with their keyword. The later calls find no statement with their own keyword and so fall back on
// the default given.
TEST_F(ChoiceFromStatements, DefaultsAndSubtotals) {
    load({"subtotal x = My effect ;", "subtotal y = Second ;"});
    choose("subtotal", '?');
    // The description fills a field of fixed width, so its trailing blanks are cut before
    // comparing.
    EXPECT_EQ(vt::trim_right(sbtdes), "My effect");
    EXPECT_EQ(head(newcom, 4), (std::vector<std::int32_t>{6, 0, 0, 0}));
    EXPECT_GT(vtcm::cmst(2), 0);  // the next subtotal is left for the next call
    EXPECT_NE(cap.text().find("summed over is 6."), std::string::npos) << cap.text();
    choose("subtotal", '?');
    EXPECT_EQ(vt::trim_right(sbtdes), "Second");

    choose("cumulatively-retained endogenous", 'a');
    EXPECT_EQ(head(newcom, 4), head(oldcom, 4));
    EXPECT_EQ(head(newlis, nnewls), head(oldlis, 4));
    choose("cumulatively-retained endogenous", 'n');
    EXPECT_EQ(totalc, 0);
    choose("cumulatively-retained endogenous", 'd');
    EXPECT_EQ(head(newcom, 4), (std::vector<std::int32_t>{0, 0, 1, 0}));
    EXPECT_EQ(totalc, 1);
}

struct stop_case {
    std::vector<std::string> lines;
    const char* regex;
};

// Repeats are refused in one direction only: "%all y" names y again after it was chosen and stops,
// while "y %all" merely adds the rest. In "w 1" the number is within the 5 components, but only 2
// and 4 are in the old list; in "x 7" the number is beyond the 6 there are.
TEST_F(ChoiceFromStatements, BadStatementsStop) {
    const stop_case cases[] = {
        {{}, "The XAC-retained variables have not been specified\\.(.|\n)*E-set not specified"},
        {{"XAC-retained x 1 ;", "XAC-retained x 1 2 ;"},
         "Some components of 'x' have been specified more than once\\.(.|\n)*E-NOTNEW > 0 after CHAI1V called\\."},
        {{"XAC-retained %all y ;"}, "E-NOTNEW > 0 after CHAI1V called\\."},
        {{"XAC-retained x(com,reg) x(agric,reg) ;"}, "E-NOTNEW > 0 after CLCMPA called\\."},
        {{"XAC-retained %al ;"}, "Unknown % command '%al',\\.(.|\n)*E-Unknown % command"},
        {{"XAC-retained %everything ;"}, "E-Unknown % command"},
        {{"XAC-retained v ;"}, "'v' is not one of the variables\\.(.|\n)*E-Unknown variable"},
        {{"XAC-retained x 7 ;"}, "Component number 7 chosen is out of range\\."},
        {{"XAC-retained w 1 ;"}, "XAC-retained w 1 ;\n.*             \\?\n.*Semantic error(.|\n)*w\\(f1\\) \\[this is component number 1\\] is "
                                        "not endogenous\n.*and so it cannot be chosen to be XAC-retained\\."},
        {{"XAC-retained x 1,,2 ;"}, "Expecting an integer\\.(.|\n)*E- can not find components\\."},
        {{"XAC-retained (xyz) ;"}, "Unknown set name 'xyz'\\.(.|\n)*E-Error reading set arguments"},
        {{"XAC-retained (reg) ;"}, "There are no variables of the form\n.* '\\(REG\\)'(.|\n)*\n \\(E-None chosen from set specification\\)\n"},
        {{"XAC-retained x(com,\"zz\") ;"}, "This is not an element of the required set 'REG'"},
    };
    // The case without statements loads a single comment line, so the store is filled but holds
    // nothing for the keyword, and the default '?' has to stop the run.
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.regex);
        VT_EXPECT_STOP(
            {
                load(c.lines.empty() ? std::vector<std::string>{"! no statement"} : c.lines);
                choose("XAC-retained", '?');
            },
            1, c.regex);
    }
    // The description has 32 characters, against the 20 that sbtdes can hold.
    VT_EXPECT_STOP(
        {
            load({"subtotal x = a description longer than twenty ;"});
            choose("subtotal", '?');
        },
        1, "Subtotal description is too long\\.\n.*\\(Subtotal descriptions cannot exceed 20 characters\\.\\)");
    // The same statement is accepted when ssinav is true; without the set information its
    // arguments cannot be turned into component numbers.
    VT_EXPECT_STOP(
        {
            load({"XAC-retained x(com,reg) ;"});
            choose("XAC-retained", '?', false);
        },
        1, "Set,subset and/or variable argument info is not available\\.");
}

// ---- one variable ----

class OneVariable : public ChoiceFromStatements {
protected:
    // One flag for each component, the variables laid end to end: six for x, three for y, one for
    // z, five for w. big marks the components that may be chosen and small those chosen so far.
    std::string big = "yyyyyy" "yny" "y" "nynyn", small = std::string(15, 'n');
    // colbf is the number of flags before each variable, so component k of w is at position 10 +
    // k, counting from 1: component 2 is the 12th flag.
    ivec1 colbf{0, 6, 9, 10}, sscomp{ivec1(4, 0)};
    std::string ssdesc = "cumulatively-retained endogenous";
    // The state is built anew for each call, yet the choices add up, because small and sscomp are
    // changed in the fixture through it. Both must therefore outlive the object returned.
    choice_state state() {
        return choice_state{4, vectle, var, colbf, "endogenous", ssdesc, big, 0, small, 0, true, 'y', oldcom,
                            sscomp, 80};
    }
    std::int32_t vnum = 0, nadd = -1, notnew = -1;
    bool doneok = false;
    // Runs cai1v2 on one named variable; which is 'a' for all components or 's' for those in
    // numbers. At most 10 numbers fit in the array passed.
    void apply(std::string_view name, char which, std::vector<std::int32_t> numbers = {}, char newval = 'y',
               char tmpval = 't') {
        ivec1 c(10, 0);
        for (std::size_t i = 0; i < numbers.size(); ++i) c(static_cast<std::int64_t>(i + 1)) = numbers[i];
        cai1v2(state(), name, which, newval, tmpval, vnum, 10, 0, static_cast<std::int32_t>(numbers.size()), c, nadd,
               notnew, false, 0, 0, doneok, e);
    }
};

// The name is matched without regard to case and written as stored. Choosing x again succeeds but
// adds 0, so sscomp(1) stays at 6. For w only components 2 and 4 can be chosen, so they are listed
// by number instead of being reported as all.
TEST_F(OneVariable, AllOrSomeComponents) {
    apply("X", 'a');
    EXPECT_TRUE(doneok);
    EXPECT_EQ(vnum, 1);
    EXPECT_EQ(nadd, 6);
    EXPECT_EQ(cap.text(), "  (All components of 'x' chosen to be cumulatively-retained endogenous.)\n");
    cap.clear();
    apply("x", 'a');
    EXPECT_EQ(nadd, 0);
    EXPECT_EQ(sscomp(1), 6);
    EXPECT_EQ(cap.text(), "  (All components of 'x' chosen to be cumulatively-retained endogenous.)\n \n"
                          "  (6 of these components were already cumulatively-retained endogenous.)\n");
    cap.clear();
    apply("w", 'a');
    EXPECT_EQ(nadd, 2);
    EXPECT_EQ(small.substr(10, 5), "nynyn");
    EXPECT_EQ(cap.text(), "  (The following components of 'w' have been chosen to be cumulatively-retained endogenous :\n"
                          "  2, 4\n");
    cap.clear();
    apply("y", 's', {});
    EXPECT_TRUE(doneok);
    EXPECT_EQ(cap.text(), "  (Zero components of 'y' have been chosen to be cumulatively-retained endogenous.)\n");
}

// Recovery mode makes a refusal return with doneok false instead of stopping. The whole request is
// checked before a flag changes: in {2, 3} component 2 could be chosen, but 3 cannot, so neither
// is.
TEST_F(OneVariable, RefusalsChangeNothing) {
    vtsrec(true, e);
    struct refusal {
        const char* name;
        char which;
        std::vector<std::int32_t> numbers;
        const char* text;
    };
    const refusal cases[] = {
        {"w", 's', {2, 3}, " \n  Component number 3 of variable 'w' is not endogenous\n   and so it cannot be chosen to be "
                          "cumulatively-retained endogenous.\n  (No change made to components of 'w'.)\n"},
        {"w", 's', {2, 9}, " \n  Component number 9 chosen is out of range.\n  (No change made to components of 'w'.)\n"},
        {"w", 's', {1, 2, 3, 4, 5, 6},
         " \n  The number of components nominated (6) is out of range.\n  Variable 'w' only has 5 components.\n"
         "  (No change made to components of 'w'.)\n"},
        {"Q", 'a', {}, "  'Q' is not one of the variables.\n"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.text);
        cap.clear();
        apply(c.name, c.which, c.numbers);
        EXPECT_FALSE(doneok);
        EXPECT_EQ(cap.text(), c.text);
        EXPECT_EQ(small, std::string(15, 'n'));
        EXPECT_EQ(head(sscomp, 4), (std::vector<std::int32_t>{0, 0, 0, 0}));
    }
}

TEST_F(OneVariable, NoCandidatesSummedOverAndShockMode) {
    big = std::string(15, 'n');
    const ivec1 none{0, 0, 0, 0};
    // A lambda rather than a fixed object, so that each call is made with the description in
    // ssdesc at that moment.
    auto s = [&]() {
        return choice_state{4, vectle, var, colbf, "endogenous", ssdesc, big, 0, small, 0, true, 'y', none, sscomp, 80};
    };
    ivec1 c(1, 0);
    VT_EXPECT_STOP(cai1v2(s(), "x", 'a', 'y', 't', vnum, 1, 0, 0, c, nadd, notnew, false, 0, 0, doneok, e), 1,
                   "No components of 'x' are endogenous\\.\n.*Hence none can be chosen to be cumulatively-retained");
    // The same empty choice that stopped the run before is accepted for this description, with a
    // message of zero components.
    ssdesc = "summed over";
    cai1v2(s(), "x", 'a', 'y', 't', vnum, 1, 0, 0, c, nadd, notnew, false, 0, 0, doneok, e);
    EXPECT_TRUE(doneok);
    EXPECT_EQ(cap.text(), "  (Zero components of 'x' have been chosen to be summed over.)\n");
    // Shock mode: flags are shock kinds; a choice marks new ones N and repeated ones A or T.
    ssdesc = "shocked";
    big = std::string(15, 'y');
    // Component 2 of x already has kind 'a'. Choosing all six turns it into 'A' and the other five
    // into 'N', so notnew is 1 and only the 5 new ones are added to sscomp(1), which was still 0.
    small = "nannnn" + std::string(9, 'n');
    const ivec1 all{6, 3, 1, 5};
    cai1v2(choice_state{4, vectle, var, colbf, "exogenous", ssdesc, big, 0, small, 0, true, 'y', all, sscomp, 80},
           "x", 'a', 'a', '?', vnum, 1, 0, 0, c, nadd, notnew, false, 0, 0, doneok, e);
    EXPECT_TRUE(doneok);
    EXPECT_EQ(small.substr(0, 6), "NANNNN");
    EXPECT_EQ(notnew, 1);
    EXPECT_EQ(sscomp(1), 5);
}

}  // namespace
