// The set store: growth of its stores, names by position, numbering, look-ups, subset chains.
#include <gtest/gtest.h>

#include "modeltables/kdkxcom1.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "sets/set_store.hpp"
#include "sets/subset_relation.hpp"
#include "tests/sets/sets_fixture.hpp"
#include "tests/support/stop_cases.hpp"

using namespace kdkxcom1;

// Growth is by half, rounded down, or to the size asked when that is larger: 5 asked for 6 gives 5
// + 2 = 7, while 10 asked for 40 gives 40. From 1, half adds nothing, so the size asked, 2,
// decides. An ask of 10 at size 10 changes nothing.
TEST_F(Sets, ElementStoreGrowsByHalfOrToTheSizeAskedKeepingNames) {
    struct row {
        std::int32_t from, ask, expect;
    } rows[] = {{10, 10, 10}, {1, 2, 2}, {10, 11, 15}, {5, 6, 7}, {10, 40, 40}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.from);
        qrinc3::reset();
        qrinc3::allel("p", r.from, e);
        for (std::int32_t i = 1; i <= r.from; ++i) {
            qrinc3::stel.set(i, "e" + std::to_string(i));
            qrinc3::longstel.set(i, "long " + std::to_string(i));
        }
        // The live counter mmel is passed by reference together with the store's name. One call
        // must resize both stel and longstel, since a position indexes the short and the long name
        // alike.
        kxincp(r.ask, qrinc3::mmel, "MMEL", e);
        EXPECT_EQ(qrinc3::mmel, r.expect);
        ASSERT_EQ(qrinc3::stel.size(), r.expect);
        ASSERT_EQ(qrinc3::longstel.size(), r.expect);
        for (std::int32_t i = 1; i <= r.from; ++i) {
            EXPECT_EQ(vt::trim_right(qrinc3::stel(i)), "e" + std::to_string(i));
            EXPECT_EQ(vt::trim_right(qrinc3::longstel(i)), "long " + std::to_string(i));
        }
        // Added positions must read as blank, not as leftovers, up to the new capacity and not
        // just up to the size asked.
        for (std::int32_t i = r.from + 1; i <= r.expect; ++i) {
            EXPECT_TRUE(vt::is_blank(qrinc3::stel(i)));
            EXPECT_TRUE(vt::is_blank(qrinc3::longstel(i)));
        }
    }
}

TEST_F(Sets, SubsetMapStoreAndIndexStackGrow) {
    qrinc6::allssm("p", 4, e);
    for (std::int64_t i = 1; i <= 4; ++i) qrinc6::ssmp(i) = 10 * i;
    // From 4, half gives 6, which beats the 5 asked. Old entries stay and the two new ones are
    // zero.
    kxincpi8(5, qrinc6::dssmp, "DSSMP", e);
    EXPECT_EQ(qrinc6::dssmp, 6);
    EXPECT_EQ(qrinc6::ssmp.size(), 6);
    EXPECT_EQ(qrinc6::ssmp(4), 40);
    EXPECT_EQ(qrinc6::ssmp(5), 0);
    EXPECT_EQ(qrinc6::ssmp(6), 0);

    qrinc3::kxaiinsvsk("p", 3, 3, e);
    qrinc3::iins_values_stack(3) = 7;
    // The index stack does not follow the rule of the other stores: from 3 with 5 asked, half
    // would give 4 and the ask 5, yet the capacity becomes 10.
    kxincp(5, qrinc3::dim_iins_values_stack, "Dim_IINS_Values_Stack", e);
    EXPECT_EQ(qrinc3::dim_iins_values_stack, 10);
    EXPECT_EQ(qrinc3::iins_values_stack(3), 7);
}

TEST_F(Sets, StoreGrowthRefusals) {
    // The first and third cases pass a local 3 while the store holds 5, so the counter and the
    // store disagree. In the last case the allocation failure is armed after allel, so that it
    // strikes the growth and not the setup.
    vt_test::stop_case cases[] = {
        {"capacity not the store's", [](std::string& m) { std::int32_t c = 3; qrinc3::allel("p", 5, m); kxincp(9, c, "MMEL", m); }, 4,
         "E-curval/MMEL problem"},
        {"unknown store", [](std::string& m) { std::int32_t c = 3; kxincp(9, c, "MMELX", m); }, 4, "E-Unexpected DNAME 'MMELX'"},
        {"map store", [](std::string& m) { std::int64_t c = 3; qrinc6::allssm("p", 5, m); kxincpi8(9, c, "DSSMP", m); }, 4,
         "E-curval/DSSMP problem"},
        {"element store short of memory",
         [](std::string& m) { qrinc3::allel("p", 5, m); vt_alloc_seam::fail_allocation(1); kxincp(9, qrinc3::mmel, "MMEL", m); }, 1,
         "Insufficient memory"},
    };
    vt_test::expect_stops(cases, e);
    // Nothing is checked when no growth is needed.
    std::int32_t c = 9;
    // A capacity of 9 already covers the 9 asked, so even an unknown store name passes and c keeps
    // its value.
    kxincp(9, c, "ANYTHING", e);
    EXPECT_EQ(c, 9);
}

TEST_F(Sets, ElementNameByPositionAndNumbering) {
    model({{"COM", {"agri  ", "Mfg"}}, {"REG", {}, 4}});
    EXPECT_EQ(set_methods::element_name_from_index(2, 1).chars(), "Mfg");
    // REG has a size but no element names, so the position itself, as text, serves as the name.
    EXPECT_EQ(set_methods::element_name_from_index(3, 2).chars(), "3");

    vt::array1<char> psim(4, 'n');
    psim(2) = 'y';
    vt::array1<std::int32_t> ord(4, -1);
    // Entries marked 'n' are numbered 1, 2, 3 in order, and the 'y' entry gets 0 without using up
    // a number. Starting ord at -1 shows that each entry is written. A blank mark is refused
    // below.
    kxords(4, 4, psim, ord, e);
    EXPECT_EQ(ord.vec(), (std::vector<std::int32_t>{1, 0, 2, 3}));
    psim(3) = ' ';
    VT_EXPECT_STOP(kxords(4, 4, psim, ord, e), 4, "E-Unexpected STPOSTSIM:");
}

TEST_F(Sets, NameAmongCoefficientsThenVariables) {
    allcs(2, e);
    csnam(1) = "PRICE";
    csnam(2) = "Qty";
    cspostsim(1) = 'n';
    cspostsim(2) = 'y';
    numcs = 2;
    vt::array1<std::string> vc(2);
    vc(1) = "qty";
    vc(2) = "x";
    // "qty" is both coefficient 2 and variable 1; the coefficient wins because coefficients are
    // searched first. Case and trailing blanks do not count. The post-simulation mark is filled
    // for coefficients and stays blank for a variable or no match.
    struct row {
        const char* name;
        char which;
        std::int32_t pos;
        char psim;
    } rows[] = {{"qty", 'c', 2, 'y'}, {"X", 'v', 2, ' '}, {"none", ' ', 0, ' '}, {"price  ", 'c', 1, 'n'}};
    for (const row& r : rows) {
        bool found = false;
        // These starting values match no expected result, so a name that is not found must still
        // set the outputs to blank, 0 and blank.
        char which = '?', psim = '?';
        std::int32_t pos = -5;
        kdsmcv(r.name, found, which, pos, mmncs, numcs, csnam, 2, 2, vc, psim, e);
        EXPECT_EQ(found, r.which != ' ') << r.name;
        EXPECT_EQ(which, r.which) << r.name;
        EXPECT_EQ(pos, r.pos) << r.name;
        EXPECT_EQ(psim, r.psim) << r.name;
    }
}

TEST_F(Sets, SubsetChainsDepthFirstWithoutCycles) {
    // Sets A=1, B=2, C=3, D=4.
    model({{"A", {}, 1}, {"B", {}, 2}, {"C", {}, 3}, {"D", {}, 4}},
          {{1, 2}, {2, 1}, {2, 3}, {4, 0}, {3, 4, 'e', 'y'}, {0, 3}});
    // A chain lists statement numbers, not sets. From 1 to 3, statement 1 reaches B, statement 2
    // only leads back to A, and statement 3 reaches C, giving {1, 3}. numss limits the search to
    // the first statements, and ignore leaves out those marked 'y'.
    struct row {
        const char* what;
        std::int32_t s1, s2, numss;
        bool ignore;
        bool answer;
        std::vector<std::int32_t> chain;
    } rows[] = {
        {"itself", 4, 4, 0, true, true, {}},
        {"direct", 1, 2, 5, true, true, {1}},
        {"two links past the cycle", 1, 3, 5, true, true, {1, 3}},
        {"not backwards", 3, 1, 5, true, false, {}},
        {"big set 0 is no link", 4, 3, 6, false, false, {}},
        {"post-simulation link left out", 3, 4, 5, true, false, {}},
        {"post-simulation link used", 1, 4, 5, false, true, {1, 3, 5}},
        {"only earlier statements", 1, 3, 2, true, false, {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        vt::array1<std::int32_t> st(10, 0);
        bool answer = !r.answer;
        std::int32_t level = -1;
        // The 2 before st is the number of stack entries already taken, so the chain is written
        // from st(3) on. The level returned is the chain's length, 0 for a set in itself.
        kdsmis(r.s1, r.s2, r.ignore, mmnss, r.numss, ssltsn, ssbgsn, answer, level, 10, "TEST", 2, st, e);
        EXPECT_EQ(answer, r.answer);
        if (!r.answer) continue;
        EXPECT_EQ(level, static_cast<std::int32_t>(r.chain.size()));
        for (std::size_t l = 0; l < r.chain.size(); ++l) EXPECT_EQ(st(3 + static_cast<std::int64_t>(l)), r.chain[l]);
    }
    vt::array1<std::int32_t> st(2, 0);
    bool answer = false;
    std::int32_t level = 0;
    // With one of two entries taken, there is room for one statement, but the chain from A to C
    // needs two.
    VT_EXPECT_STOP(kdsmis(1, 3, true, mmnss, 5, ssltsn, ssbgsn, answer, level, 2, "SMALLSTACK", 1, st, e), 4,
                   "Parameter problem with 'SMALLSTACK'");
}

TEST_F(Sets, SmallPositionsAlongAChain) {
    model({{"A", {}, 2}, {"B", {}, 3}, {"C", {}, 5}, {"T1", {}, 2, 'i'}, {"T2", {}, 4, 'i'}, {"T3", {}, 9, 'i'}},
          {{1, 2}, {2, 3}, {4, 5}, {5, 6}});
    qrinc6::allssm("d", 5, e);
    // ssmpst holds where a statement's map starts in the shared ssmp: A's two entries take 1 and
    // 2, B's three take 3 to 5.
    ssmpst(1) = 1;  // A in B: 3, 1
    ssmpst(2) = 3;  // B in C: 5, 2, 4
    qrinc6::ssmp(1) = 3;
    qrinc6::ssmp(2) = 1;
    for (std::int64_t i = 0; i < 3; ++i) qrinc6::ssmp(3 + i) = std::vector<std::int64_t>{5, 2, 4}[static_cast<std::size_t>(i)];
    ssios(3) = 1;
    ssios(4) = 3;
    std::int32_t p = 0;
    // Position 1 of A is 3 in B, and entry 3 of B's map is 4 in C. Intertemporal links add offsets
    // instead: position 2 of T1 becomes 2 + 1 + 3 = 6 in T3.
    kxss2bs(1, 1, 3, 4, p, e);
    EXPECT_EQ(p, 4);
    kxss2bs(2, 1, 3, 4, p, e);
    EXPECT_EQ(p, 5);
    kxss2bs(2, 4, 6, 4, p, e);
    EXPECT_EQ(p, 6);
    kxss2bs(2, 2, 2, 4, p, e);
    EXPECT_EQ(p, 2);
    VT_EXPECT_STOP(kxss2bs(1, 3, 1, 4, p, e), 4, "Set \"C\" is not a subset of set \"A\"\\.(.|\n)*E-Not a subset");
    // B has 3 elements, so 9 must be refused before it is used to index B's own map.
    qrinc6::ssmp(1) = 9;  // a map entry beyond the big set
    VT_EXPECT_STOP(kxss2bs(1, 1, 3, 4, p, e), 4, "E-Subset map entry outside its big set");
}

TEST_F(Sets, MapChecksKeepKeys) {
    // Asking for a key must not record it, and recording 12 must leave other keys unchecked.
    EXPECT_FALSE(mapping_methods::mapping_was_checked(12));
    mapping_methods::record_mapping_checked(12);
    EXPECT_TRUE(mapping_methods::mapping_was_checked(12));
    EXPECT_FALSE(mapping_methods::mapping_was_checked(-988));
    EXPECT_EQ(mapping_methods::mapping_checked.dict_name.chars(), "Map Checks");
}
