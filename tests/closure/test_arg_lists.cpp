// Argument lists (clas, clcmpa, vtparg) and component numbers in text (clcmp2 and its append
// steps), over a small set store: COM (c1..c3), REG (r1, r2), AGRIC (c2, c3) and SUB (c3, c1)
// subsets of COM.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "closure/arg_lists.hpp"
#include "closure/component_numbers.hpp"
#include "runtime/vtrcon.hpp"
#include "sets/checks_fixture.hpp"
#include "support/death_helpers.hpp"

namespace {

using sets_test::ChecksFixture;

// `from` counts places from the start of the storage, whereas a(i) counts from 1: head(a, 1, 2)
// gives a(2) and a(3). There is no range check, so from + n must stay within the array; n = 0
// gives an empty list.
std::vector<std::int32_t> head(const ivec1& a, std::int32_t from, std::int32_t n) {
    return std::vector<std::int32_t>(a.data() + from, a.data() + from + n);
}

// The tests name sets by number, in the order SetUp makes them: COM 1, REG 2, AGRIC 3, SUB 4.
// Adding or moving a set changes the numbers expected in the tables below.
class ChoiceText : public ChecksFixture {
protected:
    void SetUp() override {
        ChecksFixture::SetUp();
        // A list may be read over several calls (s, then c), so what the readers hold between
        // calls is cleared before each test.
        clas_state::reset();
        clcmp_state::reset();
        make_sets({{"COM", {"c1", "c2", "c3"}}, {"REG", {"r1", "r2"}}, {"AGRIC", {"c2", "c3"}}, {"SUB", {"c3", "c1"}}});
        // Each entry gives the subset's number, the larger set's number and the positions of its
        // elements there: SUB (c3, c1) is {3, 1} in COM. SUB runs backwards on purpose, to give a
        // component list that is not ascending.
        make_subsets({{3, 1, {2, 3}}, {4, 1, {3, 1}}});
        make_coefficients({});  // registers the callbacks the subset test asks
        vtsrec(false, e);
        // The names stand in the order of the set numbers, since the place of a name here is the
        // number clas returns for it.
        stnam = vt::array1<std::string>{"COM", "REG", "AGRIC", "SUB"};
    }
    void TearDown() override {
        // One test turns recovery mode on and leaves it so; it is turned off here, before the base
        // class clears up.
        vtsrec(false, e);
        ChecksFixture::TearDown();
    }

    // clas over the four sets with room for mmarg arguments.
    struct parsed {
        // The starting values are ones a good parse would not leave: an argument that is refused
        // keeps its 99, which the row "(xyz,reg)" checks.
        std::int32_t narg = -1, endpos = 0;
        ivec1 arg{ivec1(15, 99)};
        vt::array1<std::string> arge{vt::array1<std::string>(15)};
        bool syntok = false, argok = false, fndend = false;
    };
    parsed parse(char action, std::string_view text, bool argeok, bool cfchk = false, std::int32_t mmarg = 7) {
        return parse_on(parsed(), action, text, argeok, cfchk, mmarg);
    }
    // Takes the outcome of an earlier call by value and hands it to clas again, so that action c
    // finds the narg and arg the previous piece left. The caller must keep the returned copy for
    // the next piece.
    parsed parse_on(parsed p, char action, std::string_view text, bool argeok, bool cfchk = false,
                    std::int32_t mmarg = 7) {
        clas(action, text, 4, 4, stnam, argeok, mmarg, p.narg, p.arg, p.arge, p.syntok, p.argok, p.fndend, p.endpos,
             cfchk, e);
        return p;
    }

    // clcmpa for variable x over (COM, REG) and y over (REG).
    std::vector<std::int32_t> components(const std::vector<std::int32_t>& args,
                                         const std::vector<std::string>& elements, bool& argok, bool& isinc) {
        // An argument of 0 means that the element name at the same index counts. `elements` must
        // therefore be at least as long as `args`, and there is room for 7 of them.
        ivec1 arg(7, 0);
        vt::array1<std::string> arge(7);
        for (std::size_t i = 0; i < args.size(); ++i) {
            arg(static_cast<std::int64_t>(i + 1)) = args[i];
            arge(static_cast<std::int64_t>(i + 1)) = elements[i];
        }
        const vt::array1<std::string> vcnam{"x", "y"};
        ivec1 comps(20, -1);
        std::int32_t ncmp = 0;
        // {2, 1} are the argument counts of x and y, and {1, 2, 2} their sets one after the other:
        // COM, REG for x, then REG for y.
        clcmpa("X", 7, static_cast<std::int32_t>(args.size()), arg, arge, 2, vcnam, ivec1{2, 1}, ivec1{1, 2, 2}, 20,
               "MMCOMP", 1, comps, ncmp, false, vcnam, argok, isinc, e);
        // The components start at the second place of comps. If clcmpa refuses the arguments and
        // leaves ncmp at 0, the list is empty.
        return head(comps, 1, ncmp);
    }

    vt::array1<std::string> stnam;
};

struct clas_case {
    const char* text;
    // argeok admits quoted element names; with cfchk such a name must also be followed by ':' and
    // its set.
    bool argeok, cfchk;
    std::int32_t narg;
    // The leading places of arg: a set's number, 0 for an element name alone, or minus the set's
    // number for an element with its set, so "e1":reg gives -2. It may be shorter than narg where
    // a refused argument left its place undecided.
    std::vector<std::int32_t> arg;
    const char* element2;  // arge(2), or arge(1) for one argument
    // The three results vary independently: an unknown set name clears argok only and reading goes
    // on to the ')', while a missing comma clears syntok and leaves argok true.
    bool syntok, argok, fndend;
    const char* output;  // the refusal lines written, "" for none
};

TEST_F(ChoiceText, ArgumentListsWholeInOnePiece) {
    // In the expected output the text is echoed after one blank and the '?' stands under the place
    // of the refusal: for "(com reg)" under the r of reg. Names of 12 and 13 characters test both
    // sides of the length limit.
    const clas_case cases[] = {
        {"(com,reg)", false, false, 2, {1, 2}, "", true, true, true, ""},
        {"( com , reg )", false, false, 2, {1, 2}, "", true, true, true, ""},
        {"(com,\"e1\")", true, false, 2, {1, 0}, "e1", true, true, true, ""},
        {"(com,  \"abcdefghijkl\")", true, false, 2, {1, 0}, "abcdefghijkl", true, true, true, ""},
        {"(com,\"abcdefghijklm\")", true, false, 2, {1}, "", false, false, false,
         " (com,\"abcdefghijklm\")\n      ?\n Element names are restricted to 12 characters.\n"
         " (com,\"abcdefghijklm\")\n                     ?\n Expecting a set name\n"},
        {"(com,\"e1\")", false, false, 2, {1}, "", false, false, false,
         " (com,\"e1\")\n      ?\n Element names not allowed here\n (com,\"e1\")\n          ?\n Expecting a set name\n"},
        {"(xyz,reg)", false, false, 2, {99, 2}, "", true, false, true,
         " (xyz,reg)\n  ?\n Unknown set name 'xyz'.\n"},
        {"(com reg)", false, false, 1, {1}, "", false, true, false, " (com reg)\n      ?\n Expected ',' or ')'.\n"},
        {"(com,", false, false, 1, {1}, "", false, true, false,
         " (com,\n     ?\n Expecting set followed by ')' to end arguments\n"},
        {"(com,", true, false, 1, {1}, "", false, true, false,
         " (com,\n     ?\n Expecting set/element followed by ')' to end arguments\n"},
        {"com)", false, false, 0, {}, "", false, true, false, " com)\n ?\n Expecting '('.\n"},
        {"(\"e1\":reg)", true, true, 1, {-2}, "e1", true, true, true, ""},
        {"(\"e1\",reg)", true, true, 1, {0}, "e1", false, true, false,
         " (\"e1\",reg)\n      ?\n Expected ':' and setname.\n"},
        {"(\"e 1\":reg)", true, true, 0, {}, "", false, false, false,
         " (\"e 1\":reg)\n  ?\n Element name must begin and end with \" and contain no spaces.\n"},
    };
    for (const clas_case& c : cases) {
        SCOPED_TRACE(c.text);
        cap.clear();
        const parsed p = parse('w', c.text, c.argeok, c.cfchk);
        EXPECT_EQ(p.narg, c.narg);
        // Only as many places as the row lists are compared.
        EXPECT_EQ(head(p.arg, 0, static_cast<std::int32_t>(c.arg.size())), c.arg);
        EXPECT_EQ(p.arge(p.narg >= 2 ? 2 : 1), c.element2);
        EXPECT_EQ(p.syntok, c.syntok);
        EXPECT_EQ(p.argok, c.argok);
        EXPECT_EQ(p.fndend, c.fndend);
        EXPECT_EQ(cap.text(), c.output);
    }
    // endpos is the position, from 1, of the closing ')'; blanks count, and text after it does not
    // move it.
    EXPECT_EQ(parse('w', "(com,reg)", false).endpos, 9);
    EXPECT_EQ(parse('w', "( com , reg ) x", false).endpos, 13);
}

TEST_F(ChoiceText, ArgumentListsInPiecesAndTheirLimit) {
    parsed p = parse('s', "(com,", false);
    EXPECT_FALSE(p.fndend);
    EXPECT_TRUE(p.syntok);
    // endpos counts within the latest piece, so the ')' of "reg)" is at 4, while narg covers both
    // pieces.
    p = parse_on(p, 'c', "reg)", false);
    EXPECT_TRUE(p.fndend);
    EXPECT_EQ(p.narg, 2);
    EXPECT_EQ(p.endpos, 4);
    EXPECT_EQ(head(p.arg, 0, 2), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(cap.text(), "");
    // With room for 2 arguments the third is refused, yet the closing ')' is still found.
    p = parse('w', "(com,reg,com)", false, false, 2);
    EXPECT_FALSE(p.argok);
    EXPECT_TRUE(p.fndend);
    EXPECT_EQ(cap.text(), " (com,reg,com)\n          ?\n Too many arguments. At most 2 are allowed.\n");
}

struct components_case {
    const char* what;
    std::vector<std::int32_t> args;
    std::vector<std::string> elements;
    std::vector<std::int32_t> comps;
    bool isinc;
};

TEST_F(ChoiceText, ComponentsNamedByArguments) {
    // The first argument runs fastest: component = c + 3 * (r - 1) for element c of COM and r of
    // REG. So x("c2",reg) is 2 and 2 + 3 = 5, and SUB's order 3, 1 gives 3, 1, 6, 4.
    const components_case cases[] = {
        {"x(com,reg)", {1, 2}, {"", ""}, {1, 2, 3, 4, 5, 6}, true},
        {"x(com,\"r2\")", {1, 0}, {"", "R2"}, {4, 5, 6}, true},
        {"x(\"c2\",reg)", {0, 2}, {"c2", ""}, {2, 5}, true},
        {"x(agric,reg)", {3, 2}, {"", ""}, {2, 3, 5, 6}, true},
        {"x(sub,reg): a map out of order", {4, 2}, {"", ""}, {3, 1, 6, 4}, false},
    };
    for (const components_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both flags start at the opposite of what is expected, so a call that leaves one unset
        // fails the test.
        bool argok = false, isinc = !c.isinc;
        EXPECT_EQ(components(c.args, c.elements, argok, isinc), c.comps);
        EXPECT_TRUE(argok);
        EXPECT_EQ(isinc, c.isinc);
    }
    // Position of (2, 3) in a 3 by 4 array: with the first argument fastest 2 + 3 * (3 - 1) = 8,
    // with the last fastest 3 + 4 * (2 - 1) = 7. No arguments at all give position 1.
    EXPECT_EQ(vtparg('f', 15, 2, ivec1{3, 4}, ivec1{2, 3}, e), 8);
    EXPECT_EQ(vtparg('l', 15, 2, ivec1{3, 4}, ivec1{2, 3}, e), 7);
    EXPECT_EQ(vtparg('f', 15, 0, ivec1{}, ivec1{}, e), 1);
}

struct bad_args_case {
    const char* what;
    std::vector<std::int32_t> args;
    std::vector<std::string> elements;
    const char* message;
};

// Both tests below use these rows, since the refusal has the same wording whether the call returns
// or stops.
const bad_args_case bad_args[] = {
    {"wrong count", {1}, {""}, " \n  Expected 2 arguments for variable 'X', but found 1.\n"},
    {"not an element", {1, 0}, {"", "r9"},
     " \n  Argument number 2 of variable 'X' is '\"r9\"'.\n   This is not an element of the required set 'REG'.\n"},
    {"not a subset", {2, 2}, {"", ""},
     " \n  Argument number 1 of variable 'X' is 'REG'.\n   This is not a subset of the required set 'COM'.\n"},
};

TEST_F(ChoiceText, BadArgumentsAskAgainInRecoveryMode) {
    vtsrec(true, e);
    for (const bad_args_case& c : bad_args) {
        SCOPED_TRACE(c.what);
        cap.clear();
        bool argok = true, isinc = false;
        components(c.args, c.elements, argok, isinc);
        EXPECT_FALSE(argok);
        EXPECT_EQ(cap.text(), c.message);
    }
}

TEST_F(ChoiceText, BadArgumentsStopOutsideRecoveryMode) {
    for (const bad_args_case& c : bad_args) {
        SCOPED_TRACE(c.what);
        bool argok = true, isinc = false;
        // Adding 3 skips the blank first line and one of the two blanks that begin the message.
        VT_EXPECT_STOP(components(c.args, c.elements, argok, isinc), 1, sets_test::literal(c.message + 3));
    }
}

// ---- component numbers ----

struct numbers_case {
    const char* text;
    char end;  // 'n' a word that is no number ends the list, ';' a semicolon, 'd' duplicates allowed
    // What the list holds after the call, also on a refusal: "2 1-3" has stored the whole range
    // when the duplicate 2 is reported.
    std::vector<std::int32_t> list;
    bool ok, isinc;
    std::int32_t endpos;  // 0 when the end was not found
    const char* output;
};

TEST_F(ChoiceText, ComponentNumbersWholeInOnePiece) {
    // endpos differs by kind of ending: in "1 2 x" it is 5, the place of the x itself, but in "1 2
    // ;" it is 6, one past the semicolon.
    const numbers_case cases[] = {
        {"3 5-9, 12", 'n', {3, 5, 6, 7, 8, 9, 12}, true, true, 0, ""},
        {"9 3", 'n', {9, 3}, true, false, 0, ""},
        {"3,,4", 'n', {3}, false, true, 0, " 3,,4\n   ?\n  Expecting an integer.\n"},
        {"1-3,,4", 'n', {1, 2, 3}, false, true, 0, " 1-3,,4\n     ?\n  Expecting an integer.\n"},
        {"1-3, 4", 'n', {1, 2, 3, 4}, true, true, 0, ""},
        {"1-3 4", 'n', {1, 2, 3, 4}, true, true, 0, ""},
        {", 4", 'n', {}, false, true, 0, " , 4\n ?\n  Expecting an integer.\n"},
        {"1-3 ,, 4", 'n', {1, 2, 3}, false, true, 0, " 1-3 ,, 4\n      ?\n  Expecting an integer.\n"},
        {"5-3", 'n', {}, false, true, 0,
         " 5-3\n   ?\n  Input of the form M - N is only accepted if M is less than or equal to N. Expecting ',' or "
         "an integer.\n"},
        {"5-5", 'n', {5}, true, true, 0, ""},
        {"2 4 2", 'n', {2, 4, 2}, false, false, 0, " 2 4 2\n     ?\n  Number 2 is duplicated.\n"},
        {"2 4 2 7", 'n', {2, 4, 2}, false, false, 0, " 2 4 2 7\n       ?\n  Number 2 is duplicated.\n"},
        {"2 4 2", 'd', {2, 4, 2}, true, false, 0, ""},
        {"1 2 x", 'n', {1, 2}, true, true, 5, ""},
        {"1 - x", 'n', {}, false, true, 5, " 1 - x\n     ?\n  Expecting an integer.\n"},
        {"1 2 ;", ';', {1, 2}, true, true, 6, ""},
        {"1 - ;", ';', {}, false, true, 0, " 1 - ;\n     ?\n  Expecting an integer.\n"},
        {"4 1-3", 'n', {4, 1, 2, 3}, true, false, 0, ""},
        {"2 1-3", 'n', {2, 1, 2, 3}, false, false, 0, " 2 1-3\n     ?\n  Number 2 is duplicated.\n"},
    };
    for (const numbers_case& c : cases) {
        SCOPED_TRACE(c.text);
        cap.clear();
        ivec1 comp(12, -1);
        std::int32_t nsofar = -1, endpos = 0;
        bool ok = false, isinc = !c.isinc, fndend = false;
        // The 1 after comp skips its first entry, and the 0 asks for no fixed count, so the list
        // ends at the end of the text, at a word or at a semicolon.
        clcmp('w', c.text, 12, "MMCOMP", comp, 1, 0, nsofar, ok, isinc, fndend, endpos, c.end != ';', c.end == ';',
              c.end == 'd', e);
        EXPECT_EQ(head(comp, 1, static_cast<std::int32_t>(c.list.size())), c.list);
        if (c.ok) {
            EXPECT_EQ(nsofar, static_cast<std::int32_t>(c.list.size()));
        }
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(isinc, c.isinc);
        EXPECT_EQ(comp(1), -1);  // the skipped entry stays the caller's
        if (c.endpos > 0) {
            EXPECT_EQ(endpos, c.endpos);
        }
        EXPECT_EQ(cap.text(), c.output);
    }
}

struct pieces_case {
    const char* what;
    std::vector<std::string> pieces;  // the first read with s, the others with c
    // The number of integers wanted. Further ones are counted for the message but not stored:
    // "1-10" keeps 1, 2, 3 and reports 10.
    std::int32_t ntot;
    std::vector<std::int32_t> list;
    bool ok, fndend;
    const char* output;
};

TEST_F(ChoiceText, ComponentNumbersCountedAndInPieces) {
    const pieces_case cases[] = {
        {"three in one piece", {"1 2 3"}, 3, {1, 2, 3}, true, true, ""},
        {"three in two pieces", {"1 2", "3"}, 3, {1, 2, 3}, true, true, ""},
        {"one too many", {"1 2 3 4"}, 3, {1, 2, 3}, false, true, " \n  Expected 3 integers but found 4.\n"},
        {"a range too long", {"1-10"}, 3, {1, 2, 3}, false, true, " \n  Expected 3 integers but found 10.\n"},
        {"a range over two pieces", {"4 -", "6"}, 3, {4, 5, 6}, true, false, ""},
        {"a blank piece adds nothing", {"4", "  ", "5 6"}, 3, {4, 5, 6}, true, true, ""},
    };
    for (const pieces_case& c : cases) {
        SCOPED_TRACE(c.what);
        cap.clear();
        ivec1 comp(10, -1);
        // These live across the pieces of a case, because each call with c goes on from what the
        // call before it left.
        std::int32_t nsofar = 0, endpos = 0;
        bool ok = false, isinc = false, fndend = false;
        char action = 's';
        for (const std::string& piece : c.pieces) {
            // Both end flags are false here because the count decides the end; a count together
            // with an ending word is refused, as the overflow test checks.
            clcmp(action, piece, 10, "MMCOMP", comp, 0, c.ntot, nsofar, ok, isinc, fndend, endpos, false, false,
                  false, e);
            action = 'c';
        }
        EXPECT_EQ(head(comp, 0, static_cast<std::int32_t>(c.list.size())), c.list);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(fndend, c.fndend);
        EXPECT_EQ(cap.text(), c.output);
    }
}

// A range whose last position lies beyond the largest 4-byte integer is an overflow, never a
// write past the list.
TEST_F(ChoiceText, ComponentNumbersOverflowStops) {
    ivec1 comp(10, 0);
    std::int32_t nsofar = 0, endpos = 0;
    bool ok = false, isinc = false, fndend = false;
    // With 3 entries skipped the range would end at 3 + 2147483647 = 2147483650, beyond a 4-byte
    // integer, and the message must show that sum unwrapped.
    VT_EXPECT_STOP(clcmp2('w', "1-2147483647", true, "x", 5, 10, "MMCOMP", comp, 3, 0, nsofar, ok, isinc, fndend,
                          endpos, true, false, false, e),
                   1, "You have specified at least 2147483650 components of\n.*variable 'x' but this only has 5 "
                      "components\\.(.|\n)*E-Too many components specified");
    // Here the 3 already read takes one place, so the range would end at 2147483648, one past the
    // largest 4-byte integer.
    VT_EXPECT_STOP(clcmp('w', "3 1-2147483647", 10, "MMCOMP", comp, 0, 0, nsofar, ok, isinc, fndend, endpos, true,
                         false, false, e),
                   4, "Parameter problem with 'MMCOMP'");
    VT_EXPECT_STOP(clcmp('x', "1", 10, "MMCOMP", comp, 0, 0, nsofar, ok, isinc, fndend, endpos, true, false, false, e),
                   4, "E-Unexpected ACTION");
    VT_EXPECT_STOP(clcmp('w', "1", 10, "MMCOMP", comp, 0, 2, nsofar, ok, isinc, fndend, endpos, true, false, false, e),
                   4, "E-NTOT,ENDNI,ENDSCO problem");
}

}  // namespace
