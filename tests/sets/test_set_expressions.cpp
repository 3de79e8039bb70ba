// Set expressions and the names of product sets.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "modeltables/kdkxcom1.hpp"
#include "modeltables/set_expressions.hpp"
#include "platform/record_io.hpp"
#include "sets/set_statements.hpp"
#include "tests/sets/sets_fixture.hpp"
#include "tests/support/death_helpers.hpp"
#include "tests/support/scratch_dir.hpp"
#include "tokens/token_records.hpp"

using namespace kdkxcom1;

namespace {

// These codes stand between set numbers in a term list, so {1, U, 2} reads as set 1 union set 2.
constexpr std::int32_t L = kxbas1::lbint, R = kxbas1::rbint, U = kxbas1::unionint, I = kxbas1::intersectint,
                       P = kxbas1::plusint, M = kxbas1::complementint, B = kxbas1::relativecomplementint;

// A positive term is a set number or an operator code, and a negative one refers to a singleton:
// -21 is the singleton at position 1. The default for singletons lets a row without any give its
// terms alone.
struct expression {
    std::vector<std::int32_t> terms;
    std::vector<std::string> singletons = {};
};

// The expressions of some sets, the others without one.
void expressions(const std::map<std::int32_t, expression>& by_set) {
    using namespace kxbas1;
    std::string e;
    // The expression tables are global, so whatever an earlier call put there is dropped before
    // the new expressions are laid out.
    kxbas1::reset_set_expressions();
    std::vector<std::int32_t> terms;
    std::vector<std::string> singles;
    // Both count tables get a row for each set, filled with 0, which is what a set without an
    // expression keeps.
    ntermssetexp.set_rows(numst, 0);
    numsetsingleton.set_rows(numst, 0);
    // Going through the sets by number matters, because the terms of all sets end up in one array
    // that is divided by the counts alone. If sets 7 and 8 had three terms each, those of set 8
    // would be entries 4 to 6.
    for (std::int32_t s = 1; s <= numst; ++s) {
        auto it = by_set.find(s);
        if (it == by_set.end()) continue;
        ntermssetexp(s) = static_cast<std::int32_t>(it->second.terms.size());
        numsetsingleton(s) = static_cast<std::int32_t>(it->second.singletons.size());
        terms.insert(terms.end(), it->second.terms.begin(), it->second.terms.end());
        singles.insert(singles.end(), it->second.singletons.begin(), it->second.singletons.end());
    }
    // The array keeps at least one row even when there are no terms. The vectors count from 0 and
    // the tables from 1, hence the shift by one in the copy loops.
    setexparray.set_rows(std::max<std::int64_t>(1, static_cast<std::int64_t>(terms.size())), 0);
    for (std::size_t k = 0; k < terms.size(); ++k) setexparray(static_cast<std::int64_t>(k) + 1) = terms[k];
    setsingletonarray.set_rows(std::max<std::int64_t>(1, static_cast<std::int64_t>(singles.size())), "");
    for (std::size_t k = 0; k < singles.size(); ++k) setsingletonarray(static_cast<std::int64_t>(k) + 1) = singles[k];
    dimntermssetexp = dimnumsetsingleton = numst;
    dimsetexparray = static_cast<std::int32_t>(setexparray.size());
    // This takes the number of singletons from the list and not from the array, which has a spare
    // row when there are none. The limit is then 0, and a term such as -21 is refused instead of
    // picking up the blank row.
    dimsetsingletonarray = static_cast<std::int32_t>(singles.size());
    kxasetexpstack(true, e);  // the smallest stacks, so that every evaluation grows them
}

class SetExpressions : public Sets {
protected:
    void SetUp() override {
        Sets::SetUp();
        // 1 A, 2 B, 3 X, 4 Y, 5 W, 6 V, 7 C, 8 Z, 9 the result.
        model({{"A", {"Food", "Agr"}}, {"B", {"agr", "Mfg"}}, {"X", {"x", "y", "z"}}, {"Y", {"Z", "X"}},
               {"W", {"y"}}, {"V", {"y", "w"}}, {"C", {"mfg", "food"}}, {"Z", {"z"}}, {"RES", {}, 0}});
    }
    // The expressions refer to sets by number, so they are cleared before the base class takes its
    // own state down.
    void TearDown() override {
        kxbas1::reset_set_expressions();
        Sets::TearDown();
    }
    // Evaluates the expression of set 9 at run time.
    std::vector<std::string> evaluate(const expression& x, bool justdosize, std::int32_t& size) {
        // Set 9 is the result set RES and has no elements of its own; the operands are sets 1 to
        // 8.
        expressions({{9, x}});
        bool doneok = false;
        std::string errortype;
        std::int32_t start = 0;
        const vt::array1<std::int32_t> cm(1, 0);
        const vt::array1<char> ch(1, ' ');
        kxstexp("kx", 9, 0, !justdosize, justdosize, 0, false, 0, 0, 1, cm, cm, 0, 1, ch, doneok, errortype, size,
                start, e);
        EXPECT_TRUE(doneok);
        std::vector<std::string> out;
        // A size-only run hands back its answer through size. The list is empty in that case, and
        // the element stack is not read.
        if (justdosize) return out;
        for (std::int32_t k = 0; k < size; ++k) {
            // The result occupies stack positions start to start + size - 1. The long names lie at
            // the same positions on a second stack, and with these models each long name begins
            // with its short name.
            out.emplace_back(vt::trim_right(kxbas1::setexpeltstack(start + k)));
            EXPECT_EQ(vt::trim_right(kxbas1::setexplongeltstack(start + k)).substr(0, out.back().size()),
                      out.back());
        }
        return out;
    }
};

}  // namespace

// Operators have equal rank and apply from the left. A u B is Food, Agr, Mfg, and intersecting
// that with C leaves Food, Mfg; had the intersection gone first, Agr would have survived. In the
// bracket row, X - (W u Z) is x, whereas without brackets z would come back in. Elements match
// regardless of case, and the left operand decides spelling and order.
TEST_F(SetExpressions, OnePrecedenceLeftToRight) {
    struct row {
        const char* what;
        expression x;
        std::vector<std::string> names;
    } rows[] = {
        {"one set", {{1}}, {"Food", "Agr"}},
        {"union keeps the left spelling", {{1, U, 2}}, {"Food", "Agr", "Mfg"}},
        {"intersection in the left order", {{3, I, 4}}, {"x", "z"}},
        {"complement", {{3, M, 5}}, {"x", "z"}},
        {"relative complement", {{3, B, 6}}, {"x", "z"}},
        {"A u B i C is (A u B) i C", {{1, U, 2, I, 7}}, {"Food", "Mfg"}},
        {"brackets first", {{3, M, L, 5, U, 8, R}}, {"x"}},
        {"singleton joins", {{1, U, -21}, {"Mfg"}}, {"Food", "Agr", "Mfg"}},
        {"singleton already there", {{1, U, -21}, {"agr"}}, {"Food", "Agr"}},
        {"empty intersection", {{3, I, 1}}, {}},
        {"disjoint union", {{3, P, 1}}, {"x", "y", "z", "Food", "Agr"}},
    };
    // Each row runs with debug switch 258 off and on, and both runs must give the same names.
    for (int debug258 : {0, 1}) {
        kxdebg::debg(258) = debug258;
        for (const row& r : rows) {
            SCOPED_TRACE(std::string(r.what) + (debug258 ? " (cross-checked)" : ""));
            // Starting from -1 keeps an unset size from passing as the 0 expected of the empty
            // intersection.
            std::int32_t size = -1;
            EXPECT_EQ(evaluate(r.x, false, size), r.names);
            EXPECT_EQ(size, static_cast<std::int32_t>(r.names.size()));
        }
    }
    // The long name of a set's element comes with it; a singleton's long name is its name.
    std::int32_t size = 0;
    // B u "Tex" gives agr, Mfg and Tex at stack positions 1 to 3, so position 1 shows a long name
    // taken from a set and position 3 that of the singleton.
    evaluate({{2, U, -21}, {"Tex"}}, false, size);
    EXPECT_EQ(vt::trim_right(kxbas1::setexplongeltstack(1)), "agr long");
    EXPECT_EQ(vt::trim_right(kxbas1::setexplongeltstack(3)), "Tex");
}

// Disjoint union and complement follow from the operand sizes: 2 + 3 = 5 for A + X and 3 - 1 = 2
// for X - W. The size of a plain union depends on how many elements are shared, so it cannot be
// had without the names and is refused.
TEST_F(SetExpressions, SizeOnly) {
    std::int32_t size = 0;
    evaluate({{1, P, 3}}, true, size);
    EXPECT_EQ(size, 5);
    evaluate({{3, M, 5}}, true, size);
    EXPECT_EQ(size, 2);
    VT_EXPECT_STOP(evaluate({{1, U, 3}}, true, size), 4, "E-When JustDoSize is true, do not expect u");
}

// The wording depends on the operands: two plain sets are named as sets, while one bracketed
// operand is enough to turn both into expressions, shown as <V> and <(X)>. In the last row
// evaluation stops at the disjoint union, so the singleton "q" after it does not appear in the
// text.
TEST_F(SetExpressions, FailedOperationsAreExplained) {
    std::int32_t size = 0;
    struct row {
        const char* what;
        expression x;
        const char* regex;
    } rows[] = {
        {"disjoint union of sets", {{1, P, 2}},
         "\n  %% Sorry, there was an error while working out the\n      expression for set \"RES\"\\.\n"
         "  Problem forming disjoint union of sets \"A\" and \"B\"\n   since element \"agr\" is in both sets\\.\n"
         "  Maybe use operator \"UNION\" here instead of \"\\+\"\\?\n(.|\n)*E-Sets not disjoint"},
        {"complement of sets", {{3, M, 6}},
         "  Problem forming complement of set \"V\" in \"X\"\n   since element \"w\" is in first set above but not in "
         "second\\.\n  Maybe use relative complement operator \"\\\\\" here instead of \"-\"\\?\n(.|\n)*E-Error forming set "
         "complement"},
        {"bracketed set is an expression", {{L, 3, R, M, 6}},
         "  Problem forming complement of expression <V> in <\\(X\\)>\n   since element \"w\" is in first expression above "
         "but not in second\\.(.|\n)*E-Error forming set complement"},
        {"expressions", {{1, U, 7, P, 2, U, -21}, {"q"}},
         "  Problem forming disjoint union of expressions  <AuC> and\n   <B>  since element \"agr\" is in both "
         "sets\\.(.|\n)*E-Sets not disjoint"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        VT_EXPECT_STOP(evaluate(r.x, false, size), 1, r.regex);
    }
}

// The reader alternates between two states: in state 1 it wants a set or an opening bracket, in
// state 2 an operator or a closing bracket. {1, U} ends in state 1, {U, 1} brings an operator too
// early, and {1, 2} brings a set where an operator is due. Set 12 lies beyond the nine sets of the
// model. These stop with code 4, unlike the failed set operations, which stop with 1.
TEST_F(SetExpressions, MalformedExpressionsAreInternalErrors) {
    std::int32_t size = 0;
    struct row {
        expression x;
        const char* regex;
    } rows[] = {
        {{{1, U}}, "E-Expect STATE=2 at end of expression"},
        {{{L, 1}}, "E-Expect 2 sets on set expression stack"},
        {{{1, R}}, "E-Expect STATE=2 at end of expression"},
        {{{L, 1, U, L, 2}}, "E-Unexpected operator in state 2: \\("},
        {{{U, 1}}, "E-Unexpected OP in state 1: u"},
        {{{1, 2}}, "ThisOpInt=2(.|\n)*E-Unexpected value in state 2"},
        {{{1, U, 12}}, "E-Set number out of range in expression"},
        {{{1, U, -21}}, "SingletonPos=1, DimSetSingletonArray=0(.|\n)*E-DimSetSingletonArray problem"},
    };
    for (const row& r : rows) VT_EXPECT_STOP(evaluate(r.x, false, size), 4, r.regex);
}

TEST_F(SetExpressions, RenderingOfTerms) {
    expressions({{9, {{L, 1, U, 2, R, M, -21}, {"e1"}}}});
    bool isset = true;
    // The length of the string is the room the renderer has. The seven terms need 10 characters
    // and fit in 20.
    std::string text(20, ' ');
    kxstexp1(1, 0, 1, 7, mmnst, stnam, isset, text, e);
    EXPECT_EQ(vt::trim_right(text), "(AuB)-\"e1\"");
    EXPECT_FALSE(isset);
    // With room for two characters the third one is already too many, so the call stops instead of
    // lengthening the string.
    text.assign(2, ' ');
    VT_EXPECT_STOP(kxstexp1(1, 0, 1, 7, mmnst, stnam, isset, text, e), 4,
                   "ExpLen=2, LenOutputString=3(.|\n)*E-ThisExpression not long enough");
}

// The statement parser's side: operands and result on the element record file.
TEST_F(SetExpressions, RecordFileSide) {
    const auto dir = vt_test::scratch_dir("vt_sets_kd_");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string msg;
    vtio::OpenOptions o;
    o.status = "replace";
    o.access = vtio::Access::direct;
    o.form = vtio::Form::formatted;
    // A record is 52 characters: 12 for the element name and 40 for its long name.
    o.recl = 52;
    constexpr std::int32_t unit = 64;
    ASSERT_EQ(vtio::open_unit(unit, (dir / "elts.tmp").string(), o, msg), 0) << msg;
    // Records: A = 1..2, B = 3..4; the result goes to 5.. .
    const char* names[] = {"Food", "Agr", "agr", "Mfg"};
    for (std::int64_t r = 1; r <= 4; ++r) kdptrc(unit, r, vt::pad(names[r - 1], 12) + vt::pad("L" + std::to_string(r), 40), e);
    // The operands are found by start record and size, so set 2 must start at record 3, straight
    // after the two records of set 1. The result needs records 5 to 7.
    stszub(1) = stszub(2) = 2;
    stadd(2) = 3;
    stadd(9) = 5;
    expressions({{9, {{1, U, 2}}}});
    bool doneok = false;
    std::string errortype;
    std::int32_t size = 0, start = 0;
    const vt::array1<std::int32_t> cm(1, 0);
    const vt::array1<char> ch(1, ' ');
    kxstexp("kd", 9, unit, true, false, 0, false, 0, 0, 1, cm, cm, 0, 1, ch, doneok, errortype, size, start, e);
    EXPECT_TRUE(doneok);
    EXPECT_EQ(size, 3);
    std::string rec(52, ' ');
    // A u B is Food, Agr, Mfg, as agr repeats Agr. The third result record is 5 + 2 = 7, and its
    // long name L4 shows that it was copied from record 4.
    kdgtrc(unit, 7, rec, e);
    EXPECT_EQ(rec, vt::pad("Mfg", 12) + vt::pad("L4", 40));
    // The same call under "kx" must be refused, because that caller works on the element stacks
    // and has to pass unit 0.
    VT_EXPECT_STOP(kxstexp("kx", 9, unit, true, false, 0, false, 0, 0, 1, cm, cm, 0, 1, ch, doneok, errortype, size,
                           start, e),
                   4, "E-Expect ELTUN zero for KXST");
    // The unit is closed before its directory is removed, as an open file can block the removal on
    // some platforms.
    vtio::close_unit(unit, false, msg);
    std::filesystem::remove_all(dir);
}

namespace {

struct product_case {
    const char* what;
    std::vector<std::string> f1, f2;
    std::vector<std::string> names;  // the first few product names, in order
    std::vector<std::string> longs;
};

}  // namespace

TEST_F(Sets, ProductNames) {
    std::vector<std::string> reg{"north", "south", "usa"};
    // The first factor varies fastest. A joined name has 12 characters at most: 5 + 1 + 6 just
    // fits, but agr_australia needs 13, so all names of the second factor are shortened to a
    // letter, the element number and the start of the name. With both shortened, the widths are 6
    // and 5. c2steel becomes C2stee and not C2c2st, since it already begins with its own prefix.
    // Long names are joined uncut with a dot.
    product_case rows[] = {
        {"widths fit", {"ab", "c"}, {"xyz", "w"}, {"ab_xyz", "c_xyz", "ab_w", "c_w"}, {"ab.xyz", "c.xyz", "ab.w", "c.w"}},
        {"five and six fill twelve", {"abcde"}, {"uvwxyz"}, {"abcde_uvwxyz"}, {"abcde.uvwxyz"}},
        {"second factor shortened", {"agr"}, {"north", "south", "usa", "australia"},
         {"agr_R1north", "agr_R2south", "agr_R3usa", "agr_R4austra"}, {"agr.north"}},
        {"both shortened", {"agriculture", "c2steel"}, {"australia"}, {"C1agri_R1aus", "C2stee_R1aus"},
         {"agriculture.australia"}},
    };
    for (const product_case& r : rows) {
        SCOPED_TRACE(r.what);
        const std::int64_t n1 = static_cast<std::int64_t>(r.f1.size()), n2 = static_cast<std::int64_t>(r.f2.size());
        // The product set is given n1 * n2 blank names so that its places exist before kxelpr
        // fills them.
        model({{"COM", r.f1}, {"REG", r.f2}, {"P", std::vector<std::string>(static_cast<std::size_t>(n1 * n2), "")}});
        bool doneok = false;
        std::string b1, b2, o1, o2;
        std::int64_t p1 = 0, p2 = 0;
        std::int32_t probset = -1;
        kxelpr(0, qrinc3::mmel, qrinc3::stel, "COM", "REG", "P", stadd(1), stadd(2), stadd(3), n1, n2, doneok, b1, b2,
               p1, p2, probset, o1, o2, e);
        EXPECT_TRUE(doneok);
        EXPECT_EQ(probset, 0);
        const std::vector<std::string> got = names(3), lng = long_names(3);
        for (std::size_t k = 0; k < r.names.size(); ++k) EXPECT_EQ(got[k], r.names[k]);
        for (std::size_t k = 0; k < r.longs.size(); ++k) EXPECT_EQ(lng[k], r.longs[k]);
    }
}

TEST_F(Sets, ProductClashes) {
    // REG's element 1 R1234x and element 1234 north both shorten to R1234 (widths 6 and 5).
    std::vector<std::string> reg(1234);
    for (std::size_t i = 0; i < reg.size(); ++i) reg[i] = "n" + std::to_string(i + 1);
    reg[0] = "R1234x";
    reg[1233] = "north";
    model({{"COM", {"agriculture"}}, {"REG", reg}, {"P", {}, 0}});
    // The product goes behind the last element in use, and the name store has to be enlarged by
    // its 1 * 1234 names before the call.
    stadd(3) = qrinc1::tpstel + 1;
    kxincp(qrinc1::tpstel + 1234, qrinc3::mmel, "MMEL", e);
    bool doneok = true;
    std::string b1, b2, o1, o2;
    std::int64_t p1 = 0, p2 = 0;
    std::int32_t probset = -1;
    kxelpr(0, qrinc3::mmel, qrinc3::stel, "COM", "REG", "P", stadd(1), stadd(2), stadd(3), 1, 1234, doneok, b1, b2, p1,
           p2, probset, o1, o2, e);
    EXPECT_FALSE(doneok);
    // Problem 2 is a clash among the shortened names of the second factor. The two positions are
    // element numbers in that factor, and the names come back both shortened and in full.
    EXPECT_EQ(probset, 2);
    EXPECT_EQ(p1, 1);
    EXPECT_EQ(p2, 1234);
    EXPECT_EQ(vt::trim_right(b1), "R1234");
    EXPECT_EQ(vt::trim_right(b2), "R1234");
    EXPECT_EQ(vt::trim_right(o1), "R1234x");
    EXPECT_EQ(vt::trim_right(o2), "north");
    EXPECT_TRUE(vt::is_blank(qrinc3::stel(stadd(3))));

    // Joined names that coincide: a x b_c and a_b x c.
    model({{"F1", {"a", "a_b"}}, {"F2", {"b_c", "c"}}, {"P", {"", "", "", ""}}});
    kxelpr(0, qrinc3::mmel, qrinc3::stel, "F1", "F2", "P", stadd(1), stadd(2), stadd(3), 2, 2, doneok, b1, b2, p1, p2,
           probset, o1, o2, e);
    EXPECT_FALSE(doneok);
    // Problem 3 is a clash among joined names, and the positions now count in the product. The
    // pair of second elements, a_b and c, is number 2 + (2 - 1) * 2 = 4.
    EXPECT_EQ(probset, 3);
    EXPECT_EQ(p1, 1);
    EXPECT_EQ(p2, 4);
    EXPECT_EQ(vt::trim_right(b1), "a_b_c");

    // An empty factor gives no element.
    model({{"F1", {"a"}}, {"F2", {}}, {"P", {}}});
    kxelpr(0, qrinc3::mmel, qrinc3::stel, "F1", "F2", "P", stadd(1), 1, 1, 1, 0, doneok, b1, b2, p1, p2, probset, o1,
           o2, e);
    EXPECT_TRUE(doneok);
}
