// The expression stacks, the arithmetic-error context, operator precedence and the IN scan.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "modeltables/table_alloc.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtrcon.hpp"
#include "support/death_helpers.hpp"
#include "tokens/aritherror.hpp"
#include "tokens/expr_common.hpp"
#include "tokens/expression_processor.hpp"
#include "tokens/kdstack.hpp"
#include "tokens/statement_render.hpp"
#include "tokens/token_context.hpp"
#include "tokens/token_records.hpp"

namespace {

// Base fixture of most tests here. The stacks, their tops and sizes, and the allocation seam are
// global, so every test must begin from released stacks. The member e receives error text and
// stays empty as long as the called routines report nothing.
struct Stacks : ::testing::Test {
    void SetUp() override {
        // The defaults come first, then both stack groups are released, because a first allocation
        // with action "p" stops the program when its group is already allocated.
        vtrun::apply_defaults(1);
        kdstack::reset();
        kdqrim::reset();
        vt_alloc_seam::fail_allocation(0);
    }
    // Puts the seam back to the value used at set-up, so that an allocation failure armed by one
    // test cannot reach the next.
    void TearDown() override { vt_alloc_seam::fail_allocation(0); }
    std::string e;
};

// A stack group is several parallel arrays with one common size. Growing must resize all of them
// and carry over the kept entries, or entry k would no longer describe the same value in each
// array.
TEST_F(Stacks, GrowingKeepsEveryArrayOfTheGroup) {
    using namespace kdstack;
    kdavtk("p", 3, 3, e);
    ASSERT_EQ(mmvtsk, 3);
    // Each array gets values of its own pattern, so a mix-up between arrays or positions shows.
    // For k = 2 they are 'c', 20, -2, 't' and "E2".
    for (std::int32_t k = 1; k <= 3; ++k) {
        vtsk(k) = static_cast<char>('a' + k);
        velsk(k) = 10 * k;
        nsvesk(k) = -k;
        ecsk(k) = 't';
        eisk(k) = to_fixed<4>("E" + std::to_string(k));
    }
    // The action is passed as "d" with trailing blanks, which must be accepted like a plain "d".
    // The wanted size 7 can be had, so the smaller size 4 is not used.
    kdavtk("d  ", 7, 4, e);
    EXPECT_EQ(mmvtsk, 7);
    // The arrays have different element types. Pointers to their common base let one loop check
    // that none was left released by the growth.
    for (vt_tables::column_base* c : std::initializer_list<vt_tables::column_base*>{&vtsk, &velsk, &nsvesk, &ecsk, &eisk})
        EXPECT_TRUE(c->allocated());
    EXPECT_EQ(vtsk.size(), 7);
    EXPECT_EQ(eisk.size(), 7);
    for (std::int32_t k = 1; k <= 3; ++k) {
        EXPECT_EQ(vtsk(k), static_cast<char>('a' + k));
        EXPECT_EQ(velsk(k), 10 * k);
        EXPECT_EQ(nsvesk(k), -k);
        EXPECT_EQ(ecsk(k), 't');
        EXPECT_EQ(trimmed(eisk(k)), "E" + std::to_string(k));
    }
    // The operator stack is only partly filled before it grows. Entries written at position 1 and
    // at the last old position 2 must both survive.
    kdaopk("p", 2, 2, e);
    opsk(1) = to_fixed<6>("RSUM");
    oelsk(1) = 3;
    rpopsk(2) = 9;
    kdaopk("d", 5, 3, e);
    EXPECT_EQ(mmopsk, 5);
    EXPECT_EQ(trimmed(opsk(1)), "RSUM");
    EXPECT_EQ(oelsk(1), 3);
    EXPECT_EQ(rpopsk(2), 9);
    EXPECT_EQ(opbrsk.size(), 5);
    EXPECT_EQ(lpopsk.size(), 5);
}

TEST_F(Stacks, TheFunctionStackOfTheCallHandlerGrowsTo303) {
    using namespace kdqrim;
    kdafskkdrwof("p", 100, 100, e);
    for (std::int32_t k = 1; k <= 100; ++k) {
        fnskkdrwof(k) = to_fixed<12>("F" + std::to_string(k));
        fnnaskkdrwof(k) = k;
        fnvtskkdrwof(k) = 'r';
    }
    // The new size is computed from the current one: 3 * 100 + 3 = 303. The product is formed in
    // 64 bits and stack_size brings it back to the range of a capacity.
    kdafskkdrwof("d", stack_size(3 * std::int64_t{mmfskkdrwof} + 3), stack_size(3 * std::int64_t{mmfskkdrwof} + 3), e);
    EXPECT_EQ(mmfskkdrwof, 303);
    EXPECT_EQ(fnskkdrwof.size(), 303);
    EXPECT_EQ(fnvtskkdrwof.size(), 303);
    for (std::int32_t k = 1; k <= 100; ++k) {
        EXPECT_EQ(trimmed(fnskkdrwof(k)), "F" + std::to_string(k));
        EXPECT_EQ(fnnaskkdrwof(k), k);
        EXPECT_EQ(fnvtskkdrwof(k), 'r');
    }
}

// Growth takes a wanted size and a least size. When the wanted one cannot be allocated, the least
// one is used and mmvesk must report that smaller size, since callers index by it.
TEST_F(Stacks, MinvalIsTakenWhenDesvalCannotBeHad) {
    using namespace kdstack;
    kdavek("p", 2, 2, e);
    vesk(1) = {'C', '1', ' ', ' '};
    vesk(2) = {'O', '+', ' ', ' '};
    // the save of the kept entries is one allocation, the attempt at desval the next
    vt_alloc_seam::fail_allocation(2);
    // With the second allocation made to fail, the wanted 1000000 entries are refused and 5 are
    // taken. The two old entries must come through the failed attempt unharmed.
    kdavek("d", 1000000, 5, e);
    EXPECT_EQ(mmvesk, 5);
    EXPECT_EQ(vesk.size(), 5);
    EXPECT_EQ(vesk(1)[1], '1');
    EXPECT_EQ(vesk(2)[1], '+');
}

TEST_F(Stacks, EmptyAndNegativeSizes) {
    using namespace kdstack;
    // A size of zero still counts as allocated, so a later "d" may grow the group. The step from 0
    // to 4 shows that having no entries to save is no obstacle.
    kdamok("p", 0, 0, e);
    EXPECT_TRUE(mosk.allocated());
    EXPECT_EQ(mmmosk, 0);
    kdamok("d", 4, 1, e);
    EXPECT_EQ(mmmosk, 4);
    EXPECT_EQ(mosk.size(), 4);
    kdanck("p", -3, -3, e);
    EXPECT_TRUE(ncsk.allocated());
    // The size variable keeps the requested -3 while the array itself has no entries. Code that
    // needs the real number of entries must therefore ask size() and not read mmncsk.
    EXPECT_EQ(mmncsk, -3);
    EXPECT_EQ(ncsk.size(), 0);
}

TEST_F(Stacks, StackSizesAreFormedIn64BitsAndHeldToTheLargestCapacity) {
    // 2 * 2000000000 is 4000000000, beyond the 32-bit limit, so the result is held to 2147483647.
    // The braces around std::int64_t make the multiplication itself 64 bits wide; a 32-bit product
    // would overflow before stack_size saw it.
    EXPECT_EQ(stack_size(2 * std::int64_t{2000000000}), 2147483647);
    EXPECT_EQ(stack_size(606), 606);
}

using StacksDeath = Stacks;

TEST_F(StacksDeath, FirstAllocationTwiceStops) {
    // The first call must succeed and the second must stop, so both stand inside the checked
    // block. The last two arguments are the exit code and a pattern for the output.
    VT_EXPECT_STOP(
        {
            kdstack::kdaink("p", 10, 10, e);
            kdstack::kdaink("p", 10, 10, e);
        },
        1, "KDAINK");
}

TEST_F(StacksDeath, GrowingAGroupNeverAllocatedStops) {
    // SetUp released the group, so "d" finds nothing to grow. Growing does not fall back to a
    // first allocation.
    VT_EXPECT_STOP(kdqrim::kdafsk("d", 10, 10, e), 1, "KDAFSK");
}

TEST_F(StacksDeath, OnlyPAndDAreActions) {
    struct action_case {
        const char* action;
    };
    // "dp" and "dnc" begin with a valid letter, so a routine that looked only at the first
    // character would wrongly accept them.
    for (const char* a : {"x", "dp", "dnc"}) {
        SCOPED_TRACE(a);
        VT_EXPECT_STOP(kdstack::kdavnk(a, 1, 1, e), 4, "E-Unexpected ACTION");
    }
}

// ---- the arithmetic-error context ---------------------------------------------------------

TEST(ArithErrorContext, FieldsHaveTheirWidthsAndStayUntilOverwritten) {
    // The context is global and may hold values from another test, so the blank type checked below
    // is only certain after a reset.
    aritherror::reset();
    EXPECT_EQ(aritherror::currentaction.size(), 120u);
    EXPECT_EQ(aritherror::currentaction2.size(), 120u);
    EXPECT_EQ(aritherror::currentigtp, "  ");
    // The array of index names is numbered from 1, and its upper bound is read from maxactiveind
    // so that the loop follows a change of that limit.
    for (std::int32_t k = 1; k <= aritherror::maxactiveind; ++k) EXPECT_EQ(aritherror::indname(k).size(), 12u);
    EXPECT_EQ(aritherror::errorindval.size(), 11u);
    aritherror::currentigno = 13;
    aritherror::currentigtp = "fm";
    EXPECT_EQ(aritherror::currentigno, 13);
    EXPECT_EQ(aritherror::currentigtp, "fm");
}

// ---- precedence -----------------------------------------------------------------------------

TEST(Precedence, TableOfCodes) {
    struct prec_case {
        const char* op;
        std::int32_t prec;
    };
    // A smaller number binds tighter. RN at 10 comes after ^ at 5, so a minus before B^C negates
    // the whole power; comparisons (72) bind before NOT (74), AND (76) and OR (78). Operator codes
    // are passed padded with blanks to six characters, as they are kept on the operator stack.
    const prec_case cases[] = {
        {"^     ", 5},   {"RN    ", 10},  {"VP    ", 20},  {"*     ", 40},  {"/     ", 40},  {"SM    ", 40},
        {"R-    ", 60},  {"R+    ", 70},  {"-+    ", 70},  {"++    ", 70},  {"LT    ", 72},  {"GE    ", 72},
        {"NOT   ", 74},  {"AND   ", 76},  {"OR    ", 78},  {"ESUM  ", 80},  {"EMINS ", 80},  {"EPROD ", 82},
        {"RPROD ", 88},  {"VSU(  ", 90},  {"BCE   ", 90},  {")     ", 100}, {"(     ", 102}, {"ECOND ", 105},
        {"BCOND ", 106}, {"EFARG ", 111}, {"BFARG ", 112}, {":=    ", 113}, {"EALL  ", 120}, {"ALL   ", 130},
        {"EUD   ", 140}, {"BFM   ", 150},
    };
    for (const prec_case& c : cases) {
        std::string e;
        EXPECT_EQ(kdprec(c.op, e), c.prec) << c.op;
    }
}

TEST(PrecedenceDeath, UnknownCodesAndLengths) {
    std::string e;
    // "EBS" has an acceptable length but no entry in the table. The next two fail earlier, on
    // length: a code filling all six characters and a code of blanks only are both refused, which
    // leaves 1 to 5 characters.
    VT_EXPECT_STOP(kdprec("EBS   ", e), 4, "E-Unknown operator: EBS");
    VT_EXPECT_STOP(kdprec("ABCDEF", e), 4, "E-Length error for 'ABCDEF'");
    VT_EXPECT_STOP(kdprec("      ", e), 4, "E-Length error for '");
}

// ---- the IN scan ----------------------------------------------------------------------------

struct InScan : Stacks {
    // Writes tokens one after the other into vesk from position 1; returns the position of each.
    std::vector<std::int32_t> put(const std::vector<std::pair<std::string, std::string>>& tokens) {
        std::vector<std::int32_t> at;
        std::int32_t pos = 1;
        for (const auto& [tktp, text] : tokens) {
            std::int32_t nrec = 0;
            at.push_back(pos);
            // Operators and logical-value texts are passed to kdttk as text with the number 0. For
            // other types the text is converted with std::stoi, which throws if it is not a
            // number, so such tokens must be given in digits.
            const bool integer = tktp != "op" && tktp != "lg";
            kdttk(0, kdstack::mmvesk, "MMVESK", kdstack::vesk, pos, tktp, integer ? std::stoi(text) : 0,
                  integer ? "" : text, nrec, e);
            // A token may take more than one record, so the next position comes from the count
            // kdttk returns and not from the number of tokens.
            pos += nrec;
        }
        return at;
    }
};

TEST_F(InScan, FindsAnInOperatorOnlyAsAnOperator) {
    // The stack starts with room for 4 records while seven tokens follow, so it has to grow while
    // they are being written.
    kdstack::kdavek("p", 4, 4, e);
    // BCE BCOND i IN S ECOND ... with IN as a name as well
    const auto at = put({{"op", "BCE"}, {"op", "BCOND"}, {"in", "1234"}, {"lg", "IN"}, {"op", "IN"}, {"st", "3"},
                         {"op", "ECOND"}});
    // Starts as true so that the expected false has to be written by kdrwis.
    bool answer = true;
    kdrwis(kdstack::mmvesk, kdstack::vesk, at[0], at[3], answer, e);
    EXPECT_FALSE(answer);  // the IN of a name is no operator
    kdrwis(kdstack::mmvesk, kdstack::vesk, at[0], at[4], answer, e);
    EXPECT_TRUE(answer);  // an IN starting exactly at the last position
    kdrwis(kdstack::mmvesk, kdstack::vesk, at[4], at[4], answer, e);
    EXPECT_TRUE(answer);
    // This range begins just after the operator, so a scan that looked at records before its first
    // position would answer true.
    kdrwis(kdstack::mmvesk, kdstack::vesk, at[5], at[6], answer, e);
    EXPECT_FALSE(answer);
}

TEST_F(InScan, LastBeforeFirstStops) {
    kdstack::kdavek("p", 4, 4, e);
    put({{"op", "IN"}, {"op", "IN"}});
    bool answer = false;
    VT_EXPECT_STOP(kdrwis(kdstack::mmvesk, kdstack::vesk, 2, 1, answer, e), 4, "E-Unexpected BCE,ECO pos");
}

}  // namespace

// ---- statements built token by token ---------------------------------------------------------

namespace {

// A statement store filled token by token with kdttk.
struct statement {
    // Records are numbered from 1. The 400 is repeated as the capacity in the calls to kdttk,
    // kdcndm2, kdnxt3 and kdnxt4, so all of them must change together.
    tkstore rec = tkstore(400, blank_tkrec);
    std::int32_t end = 0;  // last record written
    std::string e;
    std::vector<std::int32_t> at;  // first record of each token
    statement& tk(std::string_view tktp, std::int32_t v) { return put(tktp, v, ""); }
    statement& op(std::string_view o) { return put("op", 0, o); }
    statement& text(std::string_view tktp, std::string_view t) { return put(tktp, 0, t); }
    // The writer behind tk, op and text. It notes where the token starts, writes it after the last
    // used record and moves end by the records taken. Returning the object lets a statement be
    // written as one chain in token order.
    statement& put(std::string_view tktp, std::int32_t v, std::string_view t) {
        std::int32_t nrec = 0;
        // The position is stored before writing, while end still names the previous token's last
        // record. The vector itself counts from 0: at[6] is the first record of the seventh token.
        at.push_back(end + 1);
        kdttk(0, 400, "MMREC", rec, end + 1, tktp, v, t, nrec, e);
        end += nrec;
        return *this;
    }
};

// Names: coefficients Y X A B C D MAP M1 M2 LONGCOEFFICIENTNAME; sets COM IND S T; indices c j i t.
struct tables_fixture {
    vt::array1<std::string> csnam{"Y", "X", "A", "B", "C", "D", "MAP", "M1", "M2", "LONGCOEFFICIENTNAME"};
    // The number of arguments of each coefficient. It decides how many index tokens after an "rv"
    // belong to it: Y takes 1, X takes 2, A to D take none, LONGCOEFFICIENTNAME takes 3.
    vt::array1<std::int32_t> csnind{1, 2, 0, 0, 0, 0, 1, 1, 1, 3};
    vt::array1<char> cstp{'r', 'r', 'r', 'r', 'r', 'r', 'i', 'i', 'i', 'r'};
    vt::array1<std::string> vcnam{"p", "q"};
    // Has one entry more than there are variable names. Variable number 3, one past the two names,
    // is the one rendered as "Zero".
    vt::array1<std::int32_t> vcnind{1, 0, 0};
    vt::array1<std::string> stnam{"COM", "IND", "S", "T"};
    // Element names can be rendered for sets marked 'k'. Set 3, S, is marked 'f', and the stop
    // case for an element of S depends on that.
    vt::array1<char> stelst{'k', 'k', 'f', 'k'};
    vt::array1<std::int32_t> stszub{3, 2, 2, 2};
    // Position of each set's first element in the common element list. With the sizes 3, 2, 2, 2
    // the sets cover 1 to 3, 4 to 5, 6 to 7 and 8 to 9. Element 2 of set 1 is at 1 + 2 - 1 = 2,
    // which is "mfg".
    vt::array1<std::int32_t> stadd{1, 4, 6, 8};
    vt::array1<std::string> innam{"c", "j", "i", "t"};
    statement_tables tb;
    // Positions count from 1 and must lie in 1 to 9, as there is no check here. The returned views
    // stay valid because the names are string literals.
    static std::string_view element(std::int64_t pos) {
        static const char* names[] = {"food", "mfg", "services", "dom", "imp", "s1", "s2", "t1", "t2"};
        return names[pos - 1];
    }
    tables_fixture() {
        // The table structure holds pointers to this object's own arrays. A test can therefore
        // change an array after construction and the routines see it, but a copy of the object
        // would still point into the first one.
        tb.mmncs = 10;
        tb.csnind = &csnind;
        tb.csnam = &csnam;
        tb.cstp = &cstp;
        tb.mmnvc = 2;
        tb.vcnind = &vcnind;
        tb.vcnam = &vcnam;
        tb.mmnst = 4;
        tb.numst = 4;
        tb.stelst = &stelst;
        tb.stszub = &stszub;
        tb.stnam = &stnam;
        tb.stadd = &stadd;
        tb.innam = &innam;
        tb.mmel = 9;
        tb.element = &element;
    }
};

// Coefficient n over the given index arguments.
void coef(statement& s, std::int32_t n, std::initializer_list<std::int32_t> indices) {
    s.tk("rv", n);
    for (std::int32_t i : indices) s.tk("in", i);
}

// What the terminal shows for rendered lines: each message is a blank, the line (five blanks and
// the text) and a line break.
std::string shown_lines(std::initializer_list<std::string> texts) {
    std::string out;
    // An empty text shows two blanks only. Any other line shows the same two blanks and the margin
    // of five, seven in all. Each is followed by a line of two blanks, which is the separate line
    // break message.
    for (const std::string& t : texts) out += (t.empty() ? std::string("  ") : "       " + t) + "\n  \n";
    return out;
}

struct Rendering : Stacks, tables_fixture {
    // Renders records from to to of a statement and returns the terminal text. A negative last
    // record, the default, means the end of the statement, while an explicit smaller one such as 1
    // is passed on as it is.
    std::string render(const statement& s, std::int32_t from = 1, std::int32_t to = -1) {
        std::optional<vt_output::terminal_capture> cap(std::in_place);
        // With NOCAP set in the environment the capture is dropped, so the output is not collected
        // and the function returns an empty string.
        if (getenv("NOCAP")) cap.reset();
        // The error text is local and not returned. A test that needs it has to call kdcndm2
        // itself.
        std::string err;
        kdcndm2("kxqr", 0, 400, s.rec, from, to < 0 ? s.end : to, "TER", 0, tb, err);
        return cap ? cap->text() : "";
    }
};

}  // namespace

TEST_F(Rendering, TheFormulaOfTheExample) {
    statement s;
    // The begin and end markers BFM and EFM print nothing. RSUM with its index and set prints
    // "SUM(j,IND," and the closing ESUM prints the final bracket.
    s.op("BFM");
    coef(s, 1, {1});
    s.op(":=").op("RSUM").tk("in", 2).tk("st", 2);
    coef(s, 2, {1, 2});
    s.op("ESUM").op("EFM");
    EXPECT_EQ(render(s), shown_lines({"Y(c) = SUM(j,IND,X(c,j))"}));
}

TEST_F(Rendering, PiecesOfOneLine) {
    struct render_case {
        const char* what;
        std::function<void(statement&)> build;
        const char* text;
    };
    // Bracket shapes follow the depth: the first level is {}, the second [], the third () and the
    // fourth {} again. Blanks around words and operators are part of the expected text, so "OR" is
    // followed by two blanks before B.
    const render_case cases[] = {
        {"brackets cycle", [](statement& s) { for (int k = 0; k < 4; ++k) s.op("("); for (int k = 0; k < 4; ++k) s.op(")"); },
         "{[({})]}"},
        {"logical words", [](statement& s) { s.tk("rv", 3).op("OR").tk("rv", 4).op("AND").op("NOT").tk("rv", 5); },
         "A OR  B AND  NOT C"},
        {"comparisons and signs", [](statement& s) { s.tk("rv", 3).op("LE").op("RN").tk("rv", 4).op("^").tk("rv", 5).op("/").tk("rv", 6).op("RP"); },
         "A LE -B^C / D"},
        {"all unconditional", [](statement& s) { s.op("ALL").tk("in", 1).tk("st", 1).tk("rv", 3); }, "(ALL,c,COM) A"},
        {"all conditional", [](statement& s) { s.op("ALL").tk("in", 1).tk("st", 1).op("BCOND").tk("rv", 3).op("ECOND"); },
         "(ALL,c,COM:  A )"},
        {"sum over an index pointer", [](statement& s) { s.op("RPROD").tk("i*", 3).tk("st", 3).tk("rv", 3).op("EPROD"); },
         "SUM(*03,S,A)"},
        {"conditional maximum", [](statement& s) { s.op("IMAXS").tk("in", 2).tk("st", 2).op("BCOND").tk("rv", 3).op("ECOND").tk("rv", 4).op("EMAXS"); },
         "MAXS(j,IND: A , B)"},
        {"conditional expression with IN", [](statement& s) { s.op("BICE").op("BCOND").tk("in", 1).op("IN").tk("st", 1).op("ECOND").tk("rv", 3).op("ECE"); },
         " IF( c IN COM  , A)"},
        {"real constant keeps its blanks", [](statement& s) { s.text("rc", "1.25").op("*").text("rc", "2.0"); },
         "1.25   * 2.0"},
        {"zero variable", [](statement& s) { s.tk("vv", 3).op("V+").tk("vv", 2); }, "Zero + q"},
        {"function", [](statement& s) { s.text("fn", "SQRT").op("(").op("BFARG").tk("rv", 3).op("EFARG").op(")"); },
         "SQRT{A}"},
        {"separators", [](statement& s) { s.tk("rv", 3).op(",").tk("rv", 4).op(";;").tk("rv", 5).op("!!"); },
         "A , B ; C !"},
    };
    for (const render_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new statement for each case, because tokens are always appended after the last record.
        statement s;
        c.build(s);
        EXPECT_EQ(render(s), shown_lines({c.text}));
    }
}

TEST_F(Rendering, ArgumentsWithMappingsOffsetsElementsAndPos) {
    statement s;
    // X(M2(M1(c)+1),j-1) $POS(t , T ) "mfg" c
    s.tk("rv", 2).tk("mp", 9).tk("np", 8);
    // The types np and jn stand where mp and in could stand, but are followed by an offset token.
    // Here np 8, os 1, in 1 gives M1(c)+1, and jn 2, os -1 gives j-1.
    s.tk("os", 1);
    s.tk("in", 1).tk("jn", 2);
    s.tk("os", -1);
    s.tk("$p", 0).tk("in", 4).tk("st", 4);
    // An element argument takes two tokens, the element's number within its set and the set.
    // Element 2 of set 1 prints as "mfg" in quotes.
    s.tk("el", 2).tk("st", 1);
    s.tk("in", 1);
    EXPECT_EQ(render(s), shown_lines({"X(M2(M1(c)+1),j-1)$POS(t , T )\"mfg\" c"}));
}

TEST_F(Rendering, LongArgumentsStartANewLine) {
    statement s;
    // LONGCOEFFICIENTNAME(c,j,i) then a run of sums that passes column 75
    s.tk("rv", 10).tk("in", 1).tk("in", 2).tk("in", 3);
    for (int k = 0; k < 12; ++k) s.op("R+").tk("rv", 3);
    // The line breaks after an operator, never before one here: 26 characters for the coefficient,
    // ten times " + A" and a last " +" make 68, and the remaining two terms go to the second line.
    const std::string text = render(s);
    EXPECT_EQ(text, shown_lines({"LONGCOEFFICIENTNAME(c,j,i) + A + A + A + A + A + A + A + A + A + A +", "A + A"}));
}

TEST_F(Rendering, AnArgumentOf38CharactersWritesAnEmptyLineFirst) {
    // The table entry is changed in place, which kdcndm2 sees through tb. The argument count must
    // go from 3 to 1 as well, since only one index token follows.
    csnam(10) = std::string(36, 'L');
    csnind(10) = 1;
    statement s;
    s.tk("rv", 10).tk("in", 1);  // 36 + "(" + "c" + ")" = 39 characters
    EXPECT_EQ(render(s), shown_lines({"", std::string(36, 'L') + "(c)"}));
}

TEST_F(Rendering, AnIgnoredTokenIsReportedAndCounted) {
    statement s;
    // XYZ is no known operator. It lies at record 2 because the coefficient before it takes one
    // record.
    s.tk("rv", 3).op("XYZ").tk("rv", 4);
    // Uses its own capture instead of render because the returned error text is checked too. An
    // unknown token gives a warning and is skipped, so rendering goes on and A and B end up side
    // by side.
    vt_output::terminal_capture cap;
    std::string err;
    kdcndm2("kxqr", 0, 400, s.rec, 1, s.end, "TER", 0, tb, err);
    EXPECT_NE(cap.text().find("%%W Record number 2 ignored. TKTP is 'op'."), std::string::npos) << cap.text();
    EXPECT_NE(cap.text().find("[TKOP=\"XYZ\"]"), std::string::npos);
    EXPECT_NE(cap.text().find(shown_lines({"AB"})), std::string::npos);
    EXPECT_EQ(err, "W-Unexpected token encountered in KDCNDM2");
}

TEST_F(Rendering, NothingAtAllWhenStartIsBeyondEnd) {
    statement s;
    s.tk("rv", 3);
    // The empty range is given as 2 to 1. Not even a line break is shown.
    EXPECT_EQ(render(s, 2, 1), "");
}

TEST_F(Rendering, AnAssertionsOwnCoefficient) {
    statement s;
    // A negative coefficient number stands for the statement's own result, and its size is the
    // number of arguments: -1 takes one. The name shown for it is chosen by currentigtp, so the
    // same records render differently below.
    s.tk("rv", -1).tk("in", 1);
    aritherror::currentigtp = "as";
    EXPECT_EQ(render(s), shown_lines({"Assertion(c)"}));
    aritherror::currentigtp = "st";
    EXPECT_EQ(render(s), shown_lines({"Data dependent set(c)"}));
    // The context is global and would keep "st" for later tests.
    aritherror::reset();
}

using RenderingDeath = Rendering;

TEST_F(RenderingDeath, Stops) {
    struct stop_case {
        const char* what;
        std::function<void(statement&)> build;
        const char* caller;
        const char* mode;
        int code;
        const char* text;
    };
    // The last field is a regular expression, which is why literal brackets are escaped. Cases
    // that need an argument start with coefficient 7, which takes one, so the token after it is
    // read as an argument and not as a token of its own.
    const stop_case cases[] = {
        {"caller", [](statement& s) { s.tk("rv", 3); }, "other", "TER", 4, "E-unexpected caller: other"},
        {"mode", [](statement& s) { s.tk("rv", 3); }, "kxqr", "XXX", 4, "E-Invalid MODE value: XXX"},
        {"mode for keldo", [](statement& s) { s.tk("rv", 3); }, "keldo", "FIL", 4, "E-Invalid MODE value for keldo: FIL"},
        {"bcond outside", [](statement& s) { s.op("BCOND"); }, "kxqr", "TER", 4, "E-Expect TPMOSK > 0"},
        {"econd outside", [](statement& s) { s.op("ECOND"); }, "kxqr", "TER", 4, "E-MOSK problem"},
        {"coefficient of no row", [](statement& s) { s.tk("rv", 0); }, "kxqr", "TER", 4, "E-unexpected currentIGTP with tkint<0"},
        {"coefficient beyond the table", [](statement& s) { s.tk("rv", 11); }, "kxqr", "TER", 4,
         "E-Coefficient number 11 of the token at record 1 outside 1..10"},
        {"set beyond the table", [](statement& s) { s.tk("st", 5); }, "kxqr", "TER", 4,
         "E-Set number 5 of the token at record 1 outside 1..4"},
        {"index beyond the table", [](statement& s) { s.tk("rv", 7).tk("in", 9); }, "kxqr", "TER", 4,
         "E-Index number 9 of the token at record 1 outside 1..4"},
        {"eight arguments", [](statement& s) { s.tk("rv", -8); }, "kxqr", "TER", 4,
         "E-8 arguments of the token at record 1, at most 7"},
        {"element of a set without known names", [](statement& s) { s.tk("rv", 7).tk("el", 1).tk("st", 3); }, "kxqr",
         "TER", 4, "E-STELST not known"},
        {"element beyond its set", [](statement& s) { s.tk("rv", 7).tk("el", 3).tk("st", 2); }, "kxqr", "TER", 4,
         "E-IEINT\\(INDREC\\) out of range"},
        {"index pointer alone", [](statement& s) { s.tk("i*", 1); }, "kxqr", "TER", 4, "E-Index pointers not expected here"},
        {"sum without index", [](statement& s) { s.op("RSUM").tk("st", 1); }, "kxqr", "TER", 4, "E-Index expected"},
        {"sum without set", [](statement& s) { s.op("RSUM").tk("in", 1).tk("in", 1); }, "kxqr", "TER", 4, "E-Set expected"},
        {"quantifier at the end", [](statement& s) { s.op("ALL").tk("in", 1).tk("st", 1); }, "kxqr", "TER", 4,
         "E-MAXPOS too small"},
        {"argument of another type", [](statement& s) { s.tk("rv", 7).tk("st", 1); }, "kxqr", "TER", 4,
         "E-Unexpected TKTP1: st"},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.what);
        statement s;
        c.build(s);
        // The statement is built outside the checked block, so only kdcndm2 itself can cause the
        // expected stop.
        VT_EXPECT_STOP(
            {
                std::string err;
                kdcndm2(c.caller, 0, 400, s.rec, 1, s.end, c.mode, 0, tb, err);
            },
            c.code, c.text);
    }
}

TEST_F(Rendering, TokenContextOfArgumentsAndQuantifiers) {
    // The tokens are addressed below through at, counting from 0: the coefficient is 0, ISUM is 6,
    // BCOND is 9, ALL is 10 and the last index is 14.
    statement s;
    s.tk("rv", 2).tk("mp", 9).tk("mp", 8).tk("in", 1).tk("el", 2).tk("st", 1);  // X(M2(M1(c)),"mfg")
    s.op("ISUM").tk("i*", 2).tk("st", 2).op("BCOND");
    s.op("ALL").tk("in", 1).tk("st", 1).tk("rv", 3);
    s.tk("in", 3);
    std::string err;
    token_context t(100, 80);
    // kdnxt4 reads one whole token with everything belonging to it and sets nxtpos to the record
    // after it. For a coefficient that takes in all arguments and their mappings.
    kdnxt4("kxqr", 0, 400, s.rec, 1, s.end, t, "DSTMAP", tb, err);
    EXPECT_EQ(t.tktp, "rv");
    EXPECT_EQ(t.tkvnie, 2);
    // Two mappings belong to argument 1, and two is also the total. The plain arrays nstmap, ieint
    // and elstn count from 0, while stmap and kind count from 1.
    EXPECT_EQ(t.nstmap[0], 2);
    EXPECT_EQ(t.tstmap, 2);
    EXPECT_EQ(t.stmap(1), 9);  // the outer mapping first
    EXPECT_EQ(t.stmap(2), 8);
    EXPECT_EQ(t.kind(1), 'i');
    EXPECT_EQ(t.kind(2), 'e');
    // The second argument is an element: its number 2 goes to ieint and its set 1 to elstn. Its
    // two tokens count as one argument, so tkvnie stays 2.
    EXPECT_EQ(t.ieint[1], 2);
    EXPECT_EQ(t.elstn[1], 1);
    EXPECT_EQ(t.nxtpos, s.at[6]);
    // ISUM as kdnxt4 gives it, then as kdnxt3 does
    token_context q(100, 80);
    kdnxt4("kxqr", 0, 400, s.rec, s.at[6], s.end, q, "DSTMAP", tb, err);
    EXPECT_EQ(expr_common::op_text(q.tkop), "ISUM");
    // An index given through an index pointer is returned as a negative number, which sets it
    // apart from a direct index: "i*" 2 gives -2.
    EXPECT_EQ(q.tkindn, -2);
    EXPECT_EQ(q.tksetn, 2);
    EXPECT_TRUE(q.tkcond);
    EXPECT_EQ(q.nxtpos, s.at[9]);  // the BCOND is read again by the next call
    kdnxt3("kxqr", 0, 400, s.rec, s.at[6], s.end, q, "DSTMAP", tb, err);
    // kdnxt3 reads the same position but returns the general code RSUM in place of ISUM, so its
    // callers need to handle fewer operator codes.
    EXPECT_EQ(expr_common::op_text(q.tkop), "RSUM");
    kdnxt3("kxqr", 0, 400, s.rec, s.at[10], s.end, q, "DSTMAP", tb, err);
    EXPECT_EQ(expr_common::op_text(q.tkop), "ALL");
    // The context is used again from a call that set tkcond to true, so this also shows that the
    // flag is cleared when no BCOND follows.
    EXPECT_FALSE(q.tkcond);
    // an index standing alone
    kdnxt3("kxqr", 0, 400, s.rec, s.at[14], s.end, q, "DSTMAP", tb, err);
    // An index outside a coefficient is returned with type "ie" and is described as if it were a
    // single argument.
    EXPECT_EQ(q.tktp, "ie");
    EXPECT_EQ(q.tkvnie, 1);
    EXPECT_EQ(q.kind(1), 'i');
    EXPECT_EQ(q.ieint[0], 3);
    // After the last token nxtpos is one past the end of the statement, which a reading loop can
    // use as its stop condition.
    EXPECT_EQ(q.nxtpos, s.end + 1);
    // a coefficient of number 0 takes no argument; -2 takes two
    statement z;
    z.tk("rv", 0).tk("rv", -2).tk("in", 1).tk("jn", 2).tk("os", 1);
    kdnxt4("kxqr", 0, 400, z.rec, 1, z.end, q, "DSTMAP", tb, err);
    EXPECT_EQ(q.tkvnie, 0);
    // The token of number 0 takes only its own record, so the next one starts at 2, where the
    // second call begins.
    EXPECT_EQ(q.nxtpos, 2);
    kdnxt4("kxqr", 0, 400, z.rec, 2, z.end, q, "DSTMAP", tb, err);
    EXPECT_EQ(q.tkvnie, 2);
}

// ---- the expression processor ---------------------------------------------------------------

namespace {

struct Processor : Rendering {
    // Places the statement's records in vesk(1..n) as the error report does and runs the
    // processor with the value built above them.
    kdrwov2_args run(const statement& s, std::string_view kind = " ", std::int32_t ordinal = 0) {
        const std::int32_t n = s.end;
        // Ten times the statement's length, because the processor builds its values in the same
        // array above the source records.
        kdstack::kdavek("p", 10 * n, 10 * n, e);
        for (std::int32_t i = 1; i <= n; ++i) kdstack::vesk(i) = s.rec(i);
        kdrwov2_args a;
        a.caller = "kxqr";
        a.igtype = "fm";
        a.rdunit = 0;
        // Records 1 to n are both the statement to read and the part of vesk that must stay, hence
        // rdend and veskip are both n.
        a.rdst = 1;
        a.rdend = n;
        a.vkeep = "kk";
        a.veskip = n;
        a.inskip = 1;
        // A blank kind asks for a plain pass over the whole statement. Any other kind asks for a
        // search that ends at the failing operation.
        a.findaritherrorexp = kind != " ";
        a.aritherrortype = a.findaritherrorexp ? kind : " ";
        // The same ordinal goes into all four fields. The kind selects which is compared, so the
        // others do no harm.
        a.errordivno = a.errorpowerno = a.errorsqrtno = a.errorlogeno = ordinal;
        // In a search these stacks are left alone here, which leaves their first allocation to the
        // processor. Calling with "p" twice would stop.
        if (!a.findaritherrorexp) {
            for (auto* f : {&kdstack::kdaopk, &kdstack::kdavtk, &kdstack::kdamok, &kdstack::kdaink, &kdstack::kdaoek})
                f("p", 5, 5, e);  // small, so that every stack grows
        }
        kdrwov2(a, tb, e);
        return a;
    }
    // The rendering of vesk(from..to).
    std::string shown_range(std::int32_t from, std::int32_t to) {
        std::optional<vt_output::terminal_capture> cap(std::in_place);
        std::string err;
        // The upper bound is the present mmvesk and not a fixed 400, because vesk may have grown
        // during the run.
        kdcndm2("kxqr", 0, kdstack::mmvesk, kdstack::vesk, from, to, "TER", 0, tb, err);
        return cap->text();
    }
};

// Y := <tokens> as a formula.
statement formula(const std::function<void(statement&)>& rhs) {
    statement s;
    // The left-hand side is coefficient 3, A, which takes no arguments, so every expected text
    // begins with "A = ".
    s.op("BFM").tk("rv", 3).op(":=");
    rhs(s);
    s.op("EFM");
    return s;
}

}  // namespace

TEST_F(Processor, StatementsAreRebuiltWithTheBracketsTheyNeed) {
    struct rebuild_case {
        const char* what;
        std::function<void(statement&)> rhs;
        const char* text;
    };
    // Source brackets are not copied; the brackets shown are those the rebuilt value carries.
    // B*C/D has none, a divisor C*D gets a pair, and both operands of a power get one even when
    // they are single names. Inside an outer pair the shape changes to the next level, as in
    // -{[B]^[C]}.
    const rebuild_case cases[] = {
        {"power", [](statement& s) { s.tk("rv", 4).op("^").tk("rv", 5); }, "A = {B}^{C}"},
        {"difference of a sum", [](statement& s) { s.tk("rv", 4).op("R-").op("(").tk("rv", 5).op("R+").tk("rv", 6).op(")"); },
         "A = B - {C + D}"},
        {"sum then difference", [](statement& s) { s.tk("rv", 4).op("R+").tk("rv", 5).op("R-").tk("rv", 6); },
         "A = B + C - D"},
        {"product of a sum", [](statement& s) { s.op("(").tk("rv", 4).op("R+").tk("rv", 5).op(")").op("*").tk("rv", 6); },
         "A = {B + C} * D"},
        {"divisor bracketed", [](statement& s) { s.tk("rv", 4).op("/").op("(").tk("rv", 5).op("*").tk("rv", 6).op(")"); },
         "A = B / {C * D}"},
        {"product then quotient", [](statement& s) { s.tk("rv", 4).op("*").tk("rv", 5).op("/").tk("rv", 6); },
         "A = B * C / D"},
        {"negated sum", [](statement& s) { s.op("RN").op("(").tk("rv", 4).op("R+").tk("rv", 5).op(")"); },
         "A = -{B + C}"},
        {"negated power", [](statement& s) { s.op("RN").tk("rv", 4).op("^").tk("rv", 5); }, "A = -{[B]^[C]}"},
        {"unary plus", [](statement& s) { s.op("RP").tk("rv", 4); }, "A = B"},
        {"nested calls", [](statement& s) {
             s.text("fn", "SQRT").op("(").op("BFARG").text("fn", "LOGE").op("(").op("BFARG").tk("rv", 4).op("EFARG").op(")").op("EFARG").op(")");
         },
         "A = SQRT{LOGE[B]}"},
        {"two arguments", [](statement& s) {
             s.text("fn", "MAX").op("(").op("BFARG").tk("rv", 4).op("EFARG").op(",").op("BFARG").tk("rv", 5).op("R+").tk("rv", 6).op("EFARG").op(")");
         },
         "A = MAX{B , C + D}"},
        {"logical in brackets", [](statement& s) {
             s.op("BCE").op("BCOND").op("(").tk("rv", 4).op("LT").tk("rv", 5).op("OR").tk("rv", 6).op("GT").tk("rv", 4).op(")");
             s.op("AND").tk("rv", 4).op("GT").tk("rv", 6).op("ECOND").tk("rv", 5).op("ECE");
         },
         "A =  IF( {B LT C OR  D GT B} AND B GT D , C)"},
        {"conditional sum", [](statement& s) {
             s.op("RSUM").tk("in", 2).tk("st", 2).op("BCOND").tk("rv", 2).tk("in", 1).tk("in", 2).op("GT").tk("rv", 4);
             s.op("ECOND").tk("rv", 2).tk("in", 1).tk("in", 2).op("ESUM");
         },
         "A = SUM(j,IND: X(c,j) GT B , X(c,j))"},
        {"set membership", [](statement& s) {
             s.op("BCE").op("BCOND").tk("in", 1).op("IN").tk("st", 1).op("ECOND").tk("rv", 4).op("ECE");
         },
         "A =  IF( c IN COM  , B)"},
    };
    for (const rebuild_case& c : cases) {
        SCOPED_TRACE(c.what);
        // run allocates its stacks with "p", so the stacks of the previous case must be released
        // first.
        kdstack::reset();
        kdqrim::reset();
        const statement s = formula(c.rhs);
        const kdrwov2_args a = run(s);
        ASSERT_EQ(e, "");
        // A complete statement reduces to exactly one value, with no operator left waiting. More
        // values or operators would mean an operation was never carried out.
        EXPECT_EQ(kdstack::tpvtsk, 1);
        EXPECT_EQ(kdstack::tpopsk, 0);
        EXPECT_EQ(kdstack::vtsk(1), 'r');
        // The source takes records 1 to s.end and the copied begin marker s.end + 1, so the
        // rebuilt text starts at s.end + 2.
        EXPECT_EQ(a.anxst, s.end + 2);  // after the begin marker's record
        EXPECT_EQ(shown_range(a.anxst, a.anxend), shown_lines({c.text}));
    }
}

TEST_F(Processor, AQuantifiedFormula) {
    statement s;
    // The first quantifier has a condition and the second has none. Each ALL needs its own EALL at
    // the end of the statement.
    s.op("BFM").op("ALL").tk("in", 1).tk("st", 1).op("BCOND").tk("rv", 4).op("GT").text("rc", "0.5").op("ECOND");
    s.op("ALL").tk("in", 2).tk("st", 2).tk("rv", 2).tk("in", 1).tk("in", 2).op(":=").tk("rv", 4).op("EALL").op("EALL").op("EFM");
    const kdrwov2_args a = run(s);
    ASSERT_EQ(e, "");
    EXPECT_EQ(a.nquant, 2);
    EXPECT_EQ(kdstack::tpvtsk, 1);
    // The range begins with the begin marker's record, which prints nothing, and runs to the top
    // of vesk, so the quantifiers are shown as well.
    EXPECT_EQ(shown_range(s.end + 1, kdstack::tpvesk), shown_lines({"(ALL,c,COM:  B GT 0.5 ) (ALL,j,IND) X(c,j) = B"}));
}

TEST_F(Processor, TheErrorSearchStopsAtTheFailingOperation) {
    struct search_case {
        const char* what;
        std::function<void(statement&)> rhs;
        const char* kind;
        std::int32_t ordinal;
        bool found;
        const char* left;
        const char* right;
    };
    // The ordinal counts operations of the given kind only, in the order they are carried out. In
    // B / (C / D) the inner division is number 1 and the outer is number 2, with "C / D" as its
    // right operand. In B^C^D the first power is B^C.
    const search_case cases[] = {
        {"second of two divisions", [](statement& s) { s.tk("rv", 4).op("/").tk("rv", 5).op("R+").tk("rv", 6).op("/").tk("rv", 2); },
         "divz", 2, true, "D", "X"},
        {"inner division first", [](statement& s) { s.tk("rv", 4).op("/").op("(").tk("rv", 5).op("/").tk("rv", 6).op(")"); },
         "divz", 1, true, "C", "D"},
        {"outer division second", [](statement& s) { s.tk("rv", 4).op("/").op("(").tk("rv", 5).op("/").tk("rv", 6).op(")"); },
         "divz", 2, true, "B", "C / D"},
        {"powers group from the left", [](statement& s) { s.tk("rv", 4).op("^").tk("rv", 5).op("^").tk("rv", 6); },
         "power", 1, true, "B", "C"},
        {"a division does not count as a power", [](statement& s) { s.tk("rv", 4).op("/").tk("rv", 5).op("^").tk("rv", 6); },
         "power", 1, true, "C", "D"},
        {"square root of a sum", [](statement& s) { s.text("fn", "SQRT").op("(").op("BFARG").tk("rv", 4).op("R+").tk("rv", 5).op("EFARG").op(")"); },
         "sqrt", 1, true, "", "B + C"},
        {"ordinal beyond the statement", [](statement& s) { s.tk("rv", 4).op("/").tk("rv", 5); }, "divz", 3, false, "", ""},
    };
    // D is coefficient 6 and X coefficient 2 (over no arguments here)
    csnind(2) = 0;
    for (const search_case& c : cases) {
        SCOPED_TRACE(c.what);
        kdstack::reset();
        kdqrim::reset();
        const statement s = formula(c.rhs);
        const kdrwov2_args a = run(s, c.kind, c.ordinal);
        ASSERT_EQ(e, "");
        EXPECT_EQ(a.errorfound, c.found);
        // When the ordinal is never reached the pass runs to its end and leaves the single
        // finished value.
        if (!c.found) {
            EXPECT_EQ(kdstack::tpvtsk, 1);
            continue;
        }
        // The two operands lie end to end in vesk, the right one on top. If errorexpend is 20, the
        // right length 3 and the left length 1, the right operand is in 18 to 20 and the left in
        // 17.
        const std::int32_t right_start = a.errorexpend - a.lenerrorexp2 + 1;
        EXPECT_EQ(shown_range(right_start, a.errorexpend), shown_lines({c.right}));
        // A function of one argument such as SQRT has no left operand, which is reported as length
        // 0. The expected left text must then be empty.
        if (a.lenerrorexp1 > 0)
            EXPECT_EQ(shown_range(right_start - a.lenerrorexp1, right_start - 1), shown_lines({c.left}));
        else
            EXPECT_STREQ(c.left, "");
    }
}

TEST_F(Processor, ASecondSearchInOneRunFindsTheStacksAllocated) {
    const statement s = formula([](statement& x) { x.tk("rv", 4).op("/").tk("rv", 5); });
    EXPECT_TRUE(run(s, "divz", 1).errorfound);
    // Only vesk is released, because run allocates it with "p". The other stacks stay from the
    // first search, and the second search must cope with finding them.
    kdstack::vesk.reset();
    kdstack::mmvesk = 0;
    EXPECT_TRUE(run(s, "divz", 1).errorfound);
}

using ProcessorDeath = Processor;

TEST_F(ProcessorDeath, StopsOfTheDriverAndTheHandlers) {
    struct stop_case {
        const char* what;
        std::function<void(statement&)> build;
        int code;
        const char* text;
    };
    // The cases follow the order of reading: begin marker, left-hand side, assignment, then
    // operands and operators. "operator in state 1" has * directly after :=, where an operand or a
    // unary operator is due.
    const stop_case cases[] = {
        {"no begin marker", [](statement& s) { s.tk("rv", 3); }, 1, "E-BEQ operator expected"},
        {"wrong begin marker", [](statement& s) { s.op("BUD"); }, 4, "E-Begin operator expected. TKOP=BUD"},
        {"no left-hand side", [](statement& s) { s.op("BFM").op("("); }, 4, "E-Expected LHS of update/formula"},
        {"no assignment", [](statement& s) { s.op("BFM").tk("rv", 3).op("R+"); }, 4, "E-Expected :="},
        {"operator in state 1", [](statement& s) { s.op("BFM").tk("rv", 3).op(":=").op("*"); }, 1,
         "E-Invalid operator for state 1: \\*"},
        {"unbalanced", [](statement& s) { s.op("BFM").tk("rv", 3).op(":=").op("(").tk("rv", 4).op("EFM"); }, 1,
         "E-Invalid use of an operation"},
        {"type of an operand", [](statement& s) { s.op("BFM").tk("rv", 3).op(":=").tk("rv", 4).op("AND").tk("rv", 5).op("EFM"); },
         4, "E-Unexpected value types"},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.what);
        statement s;
        c.build(s);
        VT_EXPECT_STOP(run(s), c.code, c.text);
    }
}

TEST_F(ProcessorDeath, AnUnknownErrorKindStops) {
    const statement s = formula([](statement& x) { x.tk("rv", 4); });
    // The statement A := B has no operation that could fail, so the stop comes from the kind
    // itself being unknown.
    VT_EXPECT_STOP(run(s, "overflow", 1), 4, "E-Unexpected ArithErrorType: overflow");
}

TEST_F(ProcessorDeath, AndOfASumLevelValueStops) {
    // two logical values, the left of sum level (an OR result), and AND on the operator stack
    using namespace kdstack;
    // The handler is called directly and not through the driver, so the stacks it works on are
    // allocated and filled by hand.
    for (auto* f : {&kdavtk, &kdaopk, &kdavek, &kdaoek}) f("p", 8, 8, e);
    for (std::int32_t k = 1; k <= 2; ++k) {
        vtsk(k) = 'l';
        velsk(k) = 1;
        // Writes the records "C4" and "C5", one for each value, so each value is a single record
        // long, as velsk says.
        vesk(k) = {'C', static_cast<char>('3' + k), ' ', ' '};
    }
    // The left operand is marked 'w', the sum level an OR leaves, and the right one 't'. The mark
    // on the left operand is what makes the AND stop.
    ecsk(1) = 'w';
    ecsk(2) = 't';
    // Value and text stacks have two entries and the operator stacks one. The tops must agree with
    // the entries filled above, because the handler finds its operands from them.
    tpvtsk = tpvesk = 2;
    opsk(1) = to_fixed<6>("AND");
    oelsk(1) = 1;
    oesk(1) = {'O', 'A', 'N', 'D'};
    tpopsk = tpoesk = 1;
    bool isdvbz = false;
    VT_EXPECT_STOP(kdrwob("AND   ", false, isdvbz, false, e), 4, "E-Unexpected EC for AND");
}

// ---- the condition prefixes of the two top values ----------------------------------------------

namespace {

// The two values a and b end to end in vesk(1..), as the value stack holds them.
struct TwoValues : Stacks {
    // The lengths in records of the lower and the upper value. kdrwsc takes both, since vesk
    // itself has no mark between the two values.
    std::int32_t lv1 = 0, lv2 = 0;
    void place(const statement& a, const statement& b) {
        lv1 = a.end;
        lv2 = b.end;
        // The stack is made exactly as long as the two values, so the upper one ends at its last
        // entry.
        kdstack::kdavek("p", lv1 + lv2, lv1 + lv2, e);
        for (std::int32_t i = 1; i <= lv1; ++i) kdstack::vesk(i) = a.rec(i);
        for (std::int32_t i = 1; i <= lv2; ++i) kdstack::vesk(lv1 + i) = b.rec(i);
    }
};

// BCOND c IN S ECOND, then the rest of the value.
statement conditioned(std::int32_t set, const std::function<void(statement&)>& rest) {
    statement s;
    s.op("BCOND").tk("in", 1).op("IN").tk("st", set).op("ECOND");
    rest(s);
    return s;
}

}  // namespace

TEST_F(TwoValues, EqualConditionPrefixes) {
    EXPECT_EQ(lengths::bcoop, (tkrec{'X', 'B', 'C', 'O'}));  // the records of BCOND and ECOND
    EXPECT_EQ(lengths::ecoop, (tkrec{'X', 'E', 'C', 'O'}));
    // The two prefixes are alike but what follows them is not, so the values have 6 and 8 records.
    // Only the prefix may count in the comparison.
    place(conditioned(3, [](statement& s) { s.tk("rv", 4); }),
          conditioned(3, [](statement& s) { s.tk("rv", 5).op("R+").tk("rv", 6); }));
    bool equal = false;
    // The length starts at -1 and the positions at 0, none of which is an expected result, so each
    // has to be written by the call.
    std::int32_t lif = -1, b1 = 0, e1 = 0, b2 = 0, e2 = 0;
    kdrwsc(kdstack::mmvesk, kdstack::vesk, lv1 + lv2, lv1, lv2, equal, lif, b1, e1, b2, e2, e);
    EXPECT_EQ(e, "");
    EXPECT_TRUE(equal);
    EXPECT_EQ(lif, 5);  // BCOND, the index, IN, the set, ECOND
    EXPECT_EQ(b1, 1);
    EXPECT_EQ(e1, 5);
    // Positions are given within the whole of vesk, not within the value. With a lower value of 6
    // records the second prefix is at 7 to 11.
    EXPECT_EQ(b2, lv1 + 1);
    EXPECT_EQ(e2, lv1 + 5);
}

TEST_F(TwoValues, PrefixesThatDifferOrNest) {
    struct prefix_case {
        const char* what;
        statement lower, upper;
        bool equal;
        std::int32_t lif, end1, end2;
    };
    statement nested;
    // The condition holds another condition: BCOND BCOND B ECOND ECOND. Its end is the ECOND at
    // record 5, so a search that stopped at the first one would give 4.
    nested.op("BCOND").op("BCOND").tk("rv", 4).op("ECOND").op("ECOND").tk("rv", 5);
    const prefix_case cases[] = {
        {"sets differ just before ECOND", conditioned(3, [](statement& s) { s.tk("rv", 4); }),
         conditioned(4, [](statement& s) { s.tk("rv", 4); }), false, 0, 5, 5},
        {"lengths differ", conditioned(3, [](statement& s) { s.tk("rv", 4); }), nested, false, 0, 5, 5},
        {"a condition inside the condition", nested, nested, true, 5, 5, 5},
    };
    for (const prefix_case& c : cases) {
        SCOPED_TRACE(c.what);
        kdstack::reset();
        place(c.lower, c.upper);
        // Starts as the opposite of the expected answer, so a call that left it unchanged would
        // fail.
        bool equal = !c.equal;
        std::int32_t lif = -1, b1 = 0, e1 = 0, b2 = 0, e2 = 0;
        kdrwsc(kdstack::mmvesk, kdstack::vesk, lv1 + lv2, lv1, lv2, equal, lif, b1, e1, b2, e2, e);
        EXPECT_EQ(e, "");
        EXPECT_EQ(equal, c.equal);
        EXPECT_EQ(lif, c.lif);
        // The ends are set even when the prefixes differ and the common length is 0. They are
        // compared relative to the start of each value: start + 5 - 1.
        EXPECT_EQ(e1, b1 + c.end1 - 1);
        EXPECT_EQ(e2, b2 + c.end2 - 1);
    }
}

using TwoValuesDeath = TwoValues;

TEST_F(TwoValuesDeath, AValueWithoutItsEcondStops) {
    statement open;
    open.op("BCOND").tk("in", 1).op("IN").tk("st", 3).tk("rv", 4);
    // The lower value has no ECOND but the upper one has. The search must stop at the border
    // between them and not take the upper value's ECOND as its own.
    place(open, conditioned(3, [](statement& s) { s.tk("rv", 4); }));
    bool equal = false;
    std::int32_t lif = 0, b1 = 0, e1 = 0, b2 = 0, e2 = 0;
    VT_EXPECT_STOP(kdrwsc(kdstack::mmvesk, kdstack::vesk, lv1 + lv2, lv1, lv2, equal, lif, b1, e1, b2, e2, e), 4,
                   "ROUTINE:KDRWSC(.|\n)*E-ECOND not found");
    // the upper value's prefix must end within the upper value
    kdstack::reset();
    place(conditioned(3, [](statement& s) { s.tk("rv", 4); }), open);
    VT_EXPECT_STOP(kdrwsc(kdstack::mmvesk, kdstack::vesk, lv1 + lv2, lv1, lv2, equal, lif, b1, e1, b2, e2, e), 4,
                   "E-ECOND not found");
}

// ---- argument set checks and set-mapping requests ---------------------------------------------

#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "sets/subset_relation.hpp"

namespace {

// The model tables the checks read: sets COM(1) IND(2) S(3) T(4) with T in S in COM; Y over COM,
// X over COM x IND, MAP over S, M1 a mapping from S to T, M2 from COM to IND.
struct ArgumentChecks : Processor {
    void SetUp() override {
        Processor::SetUp();
        namespace k = kdkxcom1;
        // The model tables are global. They are reset before filling, and the counts are set
        // together with the rows they describe.
        k::reset();
        qrinc1::reset();
        k::numst = k::mmnst = 4;
        k::sttp.set_rows(4, 'n');
        k::stelst.set_rows(4, 'k');
        k::stistm.set_rows(4, "");
        k::numss = k::mmnss = 2;
        k::ssltsn.set_rows(2, 0);
        k::ssbgsn.set_rows(2, 0);
        // Subset statement 1 says that set 4 lies in set 3, statement 2 that set 3 lies in set 1.
        // T within COM is stated nowhere directly and follows only from taking both steps.
        k::ssltsn(1) = 4, k::ssbgsn(1) = 3;
        k::ssltsn(2) = 3, k::ssbgsn(2) = 1;
        k::sspostsim.set_rows(2, 'n');
        k::csstnp.set_rows(10, 4);
        // Position in csstn of each coefficient's first argument set. X starts at 2, so its two
        // sets are entries 2 and 3, COM and IND. Coefficients without arguments keep the filler 4,
        // which is not read for them.
        k::csstnp(1) = 1, k::csstnp(2) = 2, k::csstnp(7) = 4, k::csstnp(8) = 5, k::csstnp(9) = 6, k::csstnp(10) = 7;
        qrinc1::csstn.set_rows(9, 1);
        const std::int32_t declared[] = {1, 1, 2, 3, 3, 1, 1, 2, 3};
        for (std::int32_t p = 1; p <= 9; ++p) qrinc1::csstn(p) = declared[p - 1];
        k::csmpdm.set_rows(10, 0);
        k::csmpcd.set_rows(10, 0);
        // Domain and codomain of the mapping coefficients. M1 goes from set 3 to 4 and M2 from 1
        // to 2, so in M2(M1(i)) the result of M1 in T must be shown to lie in COM.
        k::csmpdm(7) = 3, k::csmpcd(7) = 1;
        k::csmpdm(8) = 3, k::csmpcd(8) = 4;
        k::csmpdm(9) = 1, k::csmpcd(9) = 2;
        k::kdalmf("p", 2, 2, e);
        for (char& c : stelst) c = 'f';  // the model compiler's elements are fixed ones
        // The subset routines ask the program through callbacks. These all answer 'n', so the
        // result depends only on the tables filled above.
        program_callbacks::callbacks cb;
        cb.kdsssp = [](std::int32_t, char& c, std::string&) { c = 'n'; };
        cb.kdsstp = [](std::int32_t, char& c, std::string&) { c = 'n'; };
        cb.kdscsp = [](std::int32_t, char& c, std::string&) { c = 'n'; };
        program_callbacks::register_callbacks(cb);
    }
    void TearDown() override {
        // The callbacks are registered globally and would otherwise still answer in later tests.
        program_callbacks::reset();
        kdkxcom1::reset();
    }
    kdrwov2_args check(const statement& s) {
        kdrwov2_args a;
        a.caller = "keldo";
        a.igtype = "fm";
        a.rdunit = 0;
        // This switch turns on the comparison of each argument's set with the declared one. run
        // leaves it unset, which is why the fixture Processor needs no model tables.
        a.checkargsareasexpected = true;
        a.rdst = 1;
        a.rdend = s.end;
        a.vkeep = "kk";
        a.veskip = s.end;
        kdstack::kdavek("p", 10 * s.end, 10 * s.end, e);
        for (std::int32_t i = 1; i <= s.end; ++i) kdstack::vesk(i) = s.rec(i);
        for (auto* f : {&kdstack::kdaopk, &kdstack::kdavtk, &kdstack::kdamok, &kdstack::kdaink, &kdstack::kdaoek})
            f("p", 5, 5, e);
        kdrwov2(a, tb, e);
        return a;
    }
    // Tells whether a set mapping from dom to codom of the given kind has been requested, so tests
    // can see what the checks asked for.
    bool mapping(std::int32_t dom, std::int32_t codom, const char* kind) {
        bool found = false;
        std::int32_t mfno = 0;
        kdkxcom1::findmfnumber(dom, codom, kind, found, mfno, e);
        return found;
    }
};

// BFM (ALL,q,set)... <lhs> := <rhs> EALL... EFM
statement quantified(std::initializer_list<std::pair<std::int32_t, std::int32_t>> alls,
                     const std::function<void(statement&)>& body) {
    statement s;
    s.op("BFM");
    for (auto [index, set] : alls) s.op("ALL").tk("in", index).tk("st", set);
    body(s);
    // One EALL for each ALL. With an empty list the statement has no quantifiers and its indices
    // belong to no set.
    for (std::size_t k = 0; k < alls.size(); ++k) s.op("EALL");
    s.op("EFM");
    return s;
}

}  // namespace

TEST_F(ArgumentChecks, ArgumentsWithinTheirSetsPass) {
    struct pass_case {
        const char* what;
        statement s;
    };
    // Arguments may come from a smaller set than declared. Index i over T is accepted for Y over
    // COM by way of S, and an element of T is accepted as X's first argument for the same reason.
    const pass_case cases[] = {
        {"indices of the declared sets", quantified({{1, 1}, {2, 2}}, [](statement& s) {
             s.tk("rv", 2).tk("in", 1).tk("in", 2).op(":=").tk("rv", 1).tk("in", 1);
         })},
        {"a subset through two subset statements", quantified({{3, 4}}, [](statement& s) {
             s.tk("rv", 3).op(":=").tk("rv", 1).tk("in", 3);
         })},
        {"M2(M1(i))", quantified({{1, 1}, {3, 3}}, [](statement& s) {
             s.tk("rv", 2).tk("in", 1).tk("mp", 9).tk("mp", 8).tk("in", 3).op(":=").tk("rv", 4);
         })},
        {"an element of a subset", quantified({{2, 2}}, [](statement& s) {
             s.tk("rv", 2).tk("el", 1).tk("st", 4).tk("in", 2).op(":=").tk("rv", 4);
         })},
    };
    for (const pass_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The error text belongs to the fixture and is shared by the cases, so it is cleared along
        // with the stacks.
        e.clear();
        kdstack::reset();
        kdqrim::reset();
        check(c.s);
        EXPECT_EQ(e, "");
        EXPECT_EQ(kdstack::tpvtsk, 1);
    }
}

TEST_F(ArgumentChecks, InsideIfInTheNarrowedSetCounts) {
    // (ALL,c,COM) B = IF(c IN S, MAP(c)): MAP is over S
    const statement narrowed = quantified({{1, 1}}, [](statement& s) {
        // c runs over COM, which is not within S, so MAP(c) is acceptable only because the
        // condition narrows c to S for the part between ECOND and ECE.
        s.tk("rv", 4).op(":=").op("BCE").op("BCOND").tk("in", 1).op("IN").tk("st", 3).op("ECOND").tk("rv", 7).tk("in", 1).op("ECE");
    });
    check(narrowed);
    EXPECT_EQ(e, "");
    EXPECT_EQ(kdstack::tpncsk, 0);  // the pair is popped at ECE
    EXPECT_TRUE(mapping(1, 3, "t"));
    EXPECT_TRUE(mapping(1, 3, "g"));
    // (ALL,c,T) B = IF(c IN IND, MAP(c)): only the set before the IN is within S
    kdstack::reset();
    kdqrim::reset();
    const statement before = quantified({{1, 4}}, [](statement& s) {
        s.tk("rv", 4).op(":=").op("BCE").op("BCOND").tk("in", 1).op("IN").tk("st", 2).op("ECOND").tk("rv", 7).tk("in", 1).op("ECE");
    });
    check(before);
    EXPECT_EQ(e, "");
    EXPECT_TRUE(mapping(2, 4, "t"));  // from the set after IN to the one that fits
    EXPECT_TRUE(mapping(4, 4, "g"));  // from the set before the outermost IN
}

// The model compiler's checking entry: the processor over the tables of kdkxcom1, with the kind
// of the statement's instruction group.
struct CompilerCheck : ArgumentChecks {
    void SetUp() override {
        // The base set-up must run first, because it resets kdkxcom1 and would wipe out the names
        // and sizes filled in below.
        ArgumentChecks::SetUp();
        namespace k = kdkxcom1;
        k::mmncs = static_cast<std::int32_t>(csnam.size());
        k::csnam.set_rows(k::mmncs, "");
        k::csnind.set_rows(k::mmncs, 0);
        k::cstp.set_rows(k::mmncs, ' ');
        // kdrwovc is not given tb, so the fixture's tables are copied into the global ones. Later
        // changes to the fixture's arrays would not reach these copies.
        for (std::int32_t c = 1; c <= k::mmncs; ++c) k::csnam(c) = csnam(c), k::csnind(c) = csnind(c), k::cstp(c) = cstp(c);
        k::mmnvc = 2;
        k::vcnam.set_rows(2, "");
        k::vcnind.set_rows(3, 0);
        for (std::int32_t v = 1; v <= 2; ++v) k::vcnam(v) = vcnam(v), k::vcnind(v) = vcnind(v);
        k::stnam.set_rows(4, "");
        k::stszub.set_rows(4, 0);
        k::stadd.set_rows(4, 0);
        for (std::int32_t t = 1; t <= 4; ++t)
            k::stnam(t) = stnam(t), k::stszub(t) = stszub(t), k::stadd(t) = stadd(t), k::stelst(t) = stelst(t);
        qrinc5::innam.set_rows(4, "");
        for (std::int32_t i = 1; i <= 4; ++i) qrinc5::innam(i) = innam(i);
        k::igtp.set_rows(2, "fm");
        // Group 1 is a formula and group 2 has the type "bs", which the checking entry refuses.
        // There is no group 3.
        k::igtp(2) = "bs";
        k::igpostsim.set_rows(2, 'n');
    }
    void TearDown() override {
        qrinc5::innam.reset();
        ArgumentChecks::TearDown();
    }
    void check_group(std::int32_t igno, const statement& s) {
        kdstack::kdavek("p", 10 * s.end, 10 * s.end, e);
        for (std::int32_t i = 1; i <= s.end; ++i) kdstack::vesk(i) = s.rec(i);
        for (auto* f : {&kdstack::kdaopk, &kdstack::kdavtk, &kdstack::kdamok, &kdstack::kdaink, &kdstack::kdaoek})
            f("p", 5, 5, e);
        // Records 1 to s.end are the statement, and the same length is given as the part of vesk
        // to keep.
        kdrwovc(igno, 0, 1, s.end, s.end, 0, e);
    }
};

TEST_F(CompilerCheck, AStatementWithinItsSetsPasses) {
    check_group(1, quantified({{1, 1}, {2, 2}}, [](statement& s) {
        s.tk("rv", 2).tk("in", 1).tk("in", 2).op(":=").tk("rv", 1).tk("in", 1);
    }));
    EXPECT_EQ(e, "");
    EXPECT_EQ(kdstack::tpvtsk, 1);
}

using CompilerCheckDeath = CompilerCheck;

TEST_F(CompilerCheckDeath, ArgumentsOutsideTheirSetsAndOtherKindsStop) {
    // Index j runs over IND, while Y is declared over COM, and IND is in no subset statement.
    const statement outside = quantified({{2, 2}}, [](statement& s) { s.tk("rv", 1).tk("in", 2).op(":=").tk("rv", 4); });
    VT_EXPECT_STOP(check_group(1, outside), 4,
                   "Argument number 1 of \"Y\" not in expected set(.|\n)*E-Argument not in expected set");
    // This statement has its argument within its set, so the two stops that follow come from the
    // group number alone.
    const statement fine = quantified({{1, 1}}, [](statement& s) { s.tk("rv", 1).tk("in", 1).op(":=").tk("rv", 4); });
    VT_EXPECT_STOP(check_group(2, fine), 4, "E-Unexpected type:bs");
    VT_EXPECT_STOP(check_group(3, fine), 4, "E-Instruction group 3 outside 1..2");
}

using ArgumentChecksDeath = ArgumentChecks;

TEST_F(ArgumentChecksDeath, ArgumentsOutsideTheirSetsStop) {
    struct stop_case {
        const char* what;
        statement s;
        const char* text;
    };
    // In the mapping case i runs over IND while M1 expects S, so the message names the sets of the
    // innermost step, 2 and 3, and not those of X. In the last case no ALL introduces c, so its
    // set cannot be found at all.
    const stop_case cases[] = {
        {"an index of another set", quantified({{2, 2}}, [](statement& s) {
             s.tk("rv", 1).tk("in", 2).op(":=").tk("rv", 4);
         }),
         "Argument number 1 of \"Y\" not in expected set(.|\n)*ActualSetNo=2 \"IND\", ExpectedSetNo=1 \"COM\"(.|\n)*"
         "E-Argument not in expected set"},
        {"the inner mapping's domain", quantified({{1, 1}, {3, 2}}, [](statement& s) {
             s.tk("rv", 2).tk("in", 1).tk("mp", 9).tk("mp", 8).tk("in", 3).op(":=").tk("rv", 4);
         }),
         "ActualSetNo=2 \"IND\", ExpectedSetNo=3 \"S\""},
        {"an index nowhere", quantified({}, [](statement& s) { s.tk("rv", 4).op(":=").tk("rv", 1).tk("in", 1); }),
         "E-Did not find index on stack \\[3\\]"},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.what);
        VT_EXPECT_STOP(check(c.s), 4, c.text);
    }
}
