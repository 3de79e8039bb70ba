// System set names, intersection sets and added mappings.
#include "modeltables/system_sets.hpp"
#include "support/death_helpers.hpp"
#include "table_fixture.hpp"

namespace {

namespace k = kdkxcom1;
namespace kb = kxbas1;

// The tests add intersection sets and mappings to the model tables and look them up again, with
// sets() laying down the starting state. The number of used rows, the rows allocated and the room
// for set expressions are separate quantities, and several tests make one of them run out before
// the others. The expression array starts with one entry, so storing an intersection of three
// terms has to enlarge it.
struct SystemSets : ModelTables {
    // n sets named N1..Nn, set-expression tables for nexp sets, one subset row.
    void sets(std::int32_t mmnst, std::int32_t n, std::int32_t nexp = 8) {
        k::kdalst("p", mmnst, mmnst, e);
        k::kdalss("p", 1, 1, e);
        k::numst = n;
        for (std::int32_t i = 1; i <= n; ++i) k::stnam(i) = "N" + std::to_string(i);
        kb::kxantermnsing(nexp, e);
        kb::kxasetexparray(1, e);
    }
};

TEST_F(SystemSets, SystemSetNamesIgnoreLetterCase) {
    sets(4, 3);
    k::stnam(1) = "SYS1";
    k::stnam(3) = "sys2";
    std::string name(12, ' ');
    // SYS1 is taken, and "sys2" blocks SYS2 because case is ignored, so SYS3 is the first free
    // name. The 12-character argument keeps its length and is filled with blanks.
    table::kdfindsyssetname(k::mmnst, k::numst, k::stnam, name, e);
    EXPECT_EQ(name, "SYS3        ");
}

TEST_F(SystemSets, IntersectionsAreAddedOnceAndFoundInTheirOrder) {
    sets(4, 4);
    k::stnam(2) = "COM";
    k::stnam(4) = "REG";
    table::kdaddsetint(2, 4, e);  // set 5, the set table grown from 4 to 9 rows
    EXPECT_EQ(k::numst, 5);
    EXPECT_EQ(k::mmnst, 9);
    EXPECT_EQ(k::stnam(5), "S2INTS4");
    EXPECT_EQ(k::stlb(5), "Intersection of set 2 \"COM\" and set 4 \"REG\"");
    EXPECT_EQ(k::stnamedby(5), 's');
    EXPECT_EQ(k::stelst(5), 'E');
    EXPECT_EQ(k::stszst(5), 'e');
    EXPECT_EQ(k::stiscn(5), -150);
    EXPECT_EQ(k::stiecn(5), -150);
    // The three terms are set 2, operator code -4 (the code of "i") and set 4.
    EXPECT_EQ(kb::ntermssetexp(5), 3);
    EXPECT_EQ(kb::setexparray(1), 2);
    EXPECT_EQ(kb::setexparray(2), -4);
    EXPECT_EQ(kb::setexparray(3), 4);
    // two subset rows (the subset table grew: numss + 1 = mmnss)
    EXPECT_EQ(k::numss, 2);
    EXPECT_EQ(k::mmnss, 3);
    EXPECT_EQ(k::ssltsn(1), 5);
    EXPECT_EQ(k::ssbgsn(1), 2);
    EXPECT_EQ(k::ssbgsn(2), 4);
    EXPECT_EQ(k::sstp(2), 'e');

    bool found = false;
    std::int32_t no = -1;
    table::kdfindsetint(2, 4, found, no, e);
    EXPECT_TRUE(found);
    EXPECT_EQ(no, 5);
    // The operands are compared in stored order, so 4 with 2 does not match 2 with 4, and the
    // number goes back to 0 instead of keeping the earlier 5.
    table::kdfindsetint(4, 2, found, no, e);
    EXPECT_FALSE(found);
    EXPECT_EQ(no, 0);
    // The same expression stops matching once the row's status is no longer 'E'.
    k::stelst(5) = 'k';
    table::kdfindsetint(2, 4, found, no, e);
    EXPECT_FALSE(found);

    // a name already taken gives a system set name
    k::stnam(3) = "S2INTS1";
    table::kdaddsetint(2, 1, e);
    EXPECT_EQ(k::stnam(6), "SYS1");
    // The second expression starts at entry 4, directly behind the three entries of the first.
    EXPECT_EQ(kb::setexparray(4), 2);
    EXPECT_EQ(kb::setexparray(6), 1);
}

TEST_F(SystemSets, LongNamesAreCutAndTheExpressionTablesBoundTheSets) {
    sets(56790, 56789, 56790);
    table::kdaddsetint(1234, 56789, e);
    // "S1234INTS56789" has 14 characters and is cut to 12, while the label keeps both numbers
    // whole.
    EXPECT_EQ(k::stnam(56790), "S1234INTS567");
    EXPECT_EQ(k::stlb(56790), "Intersection of set 1234 \"N1234\" and set 56789 \"N56789\"");
}

TEST_F(SystemSets, TooManySetsForTheExpressionTablesStop) {
    // The set table has a free ninth row, but the expression tables end at 8, so it is the smaller
    // bound that stops the run.
    sets(9, 8);
    VT_EXPECT_STOP(table::kdaddsetint(1, 2, e), 4, "NUMST=9, DimNTermsSetExp=8.*E-DimNTermsSetExp is too small");
}

TEST_F(SystemSets, MappingsAreRegisteredOncePerUse) {
    k::kdalmf("p", 1, 1, e);
    table::kdaddmf("t", 2, 5, e);
    table::kdaddmf("t", 2, 5, e);
    EXPECT_EQ(k::nummf, 1);
    table::kdaddmf("g", 2, 5, e);
    EXPECT_EQ(k::nummf, 2);
    // Growth goes from 1 row to 2 * 1 + 1 = 3.
    EXPECT_EQ(k::mmnmf, 3);
    EXPECT_EQ(k::mfdomain(2), 2);
    EXPECT_EQ(k::mfcodomain(2), 5);
    EXPECT_EQ(k::mfneededforkxorqr(2), 'g');
    VT_EXPECT_STOP(table::kdaddmf("x", 2, 5, e), 4, "E-Unexpected NeededFor: x");
}

}  // namespace
