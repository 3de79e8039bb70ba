// Allocators of the model tables: the keeping, fresh and direct protocols, their stops, the
// second attempt under an injected shortage, and the start values of new rows.
#include "tests/modeltables/table_fixture.hpp"
#include "tests/support/stop_cases.hpp"

using namespace kdkxcom1;

// Each entry holds a name, the calls to run, the expected exit code and a pattern for the output.
// Code 1 goes with storage trouble: a shortage, a second "p" on allocated columns, or "d" on
// unallocated ones. Code 4 goes with an action that the allocator does not accept. The remaining
// tests in the file cover the calls that succeed, and what they keep, clear or resize.
TEST_F(ModelTables, AllocatorStops) {
    const vt_test::stop_case cases[] = {
        {"kdalmf p twice", [](std::string& m) { kdalmf("p", 2, 2, m); kdalmf("p", 2, 2, m); }, 1,
         "ROUTINE:KDALMF.*\n.*Insufficient memory|IOSTAT value is 5014"},
        {"kdalmf d unallocated", [](std::string& m) { kdalmf("d", 3, 3, m); }, 1, "ROUTINE:KDALMF"},
        {"kdalmf x larger", [](std::string& m) { kdalmf("x", 3, 3, m); }, 4, "E-Unexpected ACTION"},
        {"kxallmf dnc", [](std::string& m) { kxallmf("p", 1, m); kxallmf("dnc", 4, m); }, 4,
         "ROUTINE:KXALLMF"},
        {"allst x", [](std::string& m) { allst("x", 2, m); }, 4, "ROUTINE:KDALST"},
        {"allst x large enough", [](std::string& m) { allst("p", 2, m); allst("x", 2, m); }, 4, "ROUTINE:ALLST"},
        {"allss d unallocated", [](std::string& m) { allss("d", 2, m); }, 1, "ROUTINE:KDALSS"},
        {"allfm twice", [](std::string& m) { allfm(0, m); allfm(0, m); }, 1, "IOSTAT value is 5014"},
        {"kdaltr p twice", [](std::string& m) { kdaltr("p", 5, m); kdaltr("p", 5, m); }, 1, "ROUTINE:KDALTR"},
        {"kdaltr d unallocated", [](std::string& m) { kdaltr("d", 5, m); }, 1, "Deallocation error"},
        {"allcs twice", [](std::string& m) { allcs(1, m); allcs(1, m); }, 1, "ROUTINE:KDKXALCS"},
        {"allfl twice", [](std::string& m) { allfl(1, m); allfl(1, m); }, 1, "ROUTINE:KDALFL"},
        {"kxallmfval p twice", [](std::string& m) { kxallmfval("p", 2, m); kxallmfval("p", 2, m); }, 1,
         "ROUTINE:KXALLMFVAL"},
        {"kxallmfval x", [](std::string& m) { kxallmfval("x", 2, m); }, 4, "E-Unexpected ACTION"},
        {"kxallmfval d unallocated", [](std::string& m) { kxallmfval("d", 2, m); }, 1, "ROUTINE:KXALLMFVAL"},
        {"kdalst d both attempts fail",
         [](std::string& m) {
             kdalst("p", 3, 3, m);
             // Failing from the first allocation onwards defeats both the attempt at 9 rows and
             // the one at 4.
             vt_alloc_seam::fail_allocations_from(1);
             kdalst("d", 9, 4, m);
         },
         1, "IOSTAT value is 5014"},
        {"kdalss d no second attempt",
         [](std::string& m) {
             // Just one allocation fails here, so a second attempt at 4 rows would have gone
             // through; the stop shows that kdalss makes none, unlike kdalst.
             kdalss("p", 3, 3, m);
             vt_alloc_seam::fail_allocation(7);  // six saves, then the first new column
             kdalss("d", 9, 4, m);
         },
         1, "ROUTINE:KDALSS"},
        {"all1qrvec action", [](std::string& m) { all1qrvec("q", true, true, 1, m); }, 4,
         "ROUTINE:ALL1QRVec\\)\n.*E-Unexpected ACTION: q"},
        {"setupeladi8 shortage",
         [](std::string& m) {
             allst("p", 2, m);
             // Armed after allst, so that allocation 1 is the one made inside setupeladi8.
             vt_alloc_seam::fail_allocation(1);
             setupeladi8(m);
         },
         1, "ROUTINE:SetupELADI8"},
    };
    vt_test::expect_stops(cases, e);
}

// The size test comes before the look at the action. With 3 rows in place, a request for 2 or 3
// returns at once, even with "x"; the same "x" on an empty table reaches the action test and
// stops, as in AllocatorStops.
TEST_F(ModelTables, KeepingAllocatorWithSizeTest) {
    kdalmf("p", 3, 3, e);
    for (std::int32_t i = 1; i <= 3; ++i) mfdomain(i) = 10 * i;
    kdalmf("d", 2, 2, e);  // large enough: nothing changes
    kdalmf("x", 3, 3, e);  // any action passes the size test silently
    EXPECT_EQ(mmnmf, 3);
    kdalmf("d  ", 5, 5, e);  // actions compare blank-padded
    EXPECT_EQ(mmnmf, 5);
    ASSERT_EQ(mfdomain.size(), 5);
    EXPECT_EQ(mfdomain(1), 10);
    EXPECT_EQ(mfdomain(3), 30);
    kdalmf("dnc", 6, 6, e);
    EXPECT_EQ(mfdomain(1), 0);  // nothing kept
}

TEST_F(ModelTables, SetTableGrowsKeepingRows) {
    allst("p", 3, e);
    for (std::int32_t i = 1; i <= 3; ++i) {
        stnam(i) = "S" + std::to_string(i);
        stnamedby(i) = 's';
        // Filled with values that differ from the start value, to show that allst resets this
        // column even for the rows it keeps.
        ssz(i) = i;
    }
    allst("d", 7, e);
    EXPECT_EQ(mmnst, 7);
    EXPECT_EQ(stnam(3), "S3");
    EXPECT_EQ(stnamedby(3), 's');
    // Rows 1 to 3 come from the save; rows 4 to 7 are new and start at 'u'.
    for (std::int32_t i = 4; i <= 7; ++i) EXPECT_EQ(stnamedby(i), 'u');
    for (std::int32_t i = 1; i <= 7; ++i) EXPECT_EQ(ssz(i), -1);

    // The adder grows only the compiled columns; the run-time ones follow, new sizes unknown.
    ssz(2) = 5;
    // The third argument is the fewest rows that will do: 15 are wanted, 8 would be enough. Unlike
    // allst above, this call keeps ssz(2) and gives -1 to the new rows alone.
    kdalst("d", 2 * mmnst + 1, mmnst + 1, e);
    EXPECT_EQ(mmnst, 15);
    ASSERT_EQ(ssz.size(), 15);
    EXPECT_EQ(ssz(2), 5);
    EXPECT_EQ(ssz(15), -1);
    EXPECT_EQ(stist.size(), 15);
    EXPECT_EQ(stelstorig.size(), 15);
}

TEST_F(ModelTables, SecondAttemptAtMinval) {
    kdalst("p", 3, 3, e);
    stnam(2) = "KEEP";
    // 17 saves succeed, the first column at 100 rows fails, the retry at 4 rows succeeds.
    vt_alloc_seam::fail_allocation(18);
    kdalst("d", 100, 4, e);
    // The bound has to follow the size that was obtained, 4, and not the 100 asked for, because it
    // tells callers how many rows they may use.
    EXPECT_EQ(mmnst, 4);
    EXPECT_EQ(stnam.size(), 4);
    EXPECT_EQ(stlb.size(), 4);
    EXPECT_EQ(stnam(2), "KEEP");
    EXPECT_EQ(stnamedby(4), 'u');

    // A keeping allocator asked for fewer rows keeps the rows that fit.
    kdalig("p", 5, 5, e);
    for (std::int32_t i = 1; i <= 5; ++i) igtbn(i) = i;
    // kdalig has no "large enough" shortcut like kdalmf: asking for 2 rows where 5 exist really
    // shrinks the table, and rows 3 to 5 are lost.
    kdalig("d", 2, 2, e);
    ASSERT_EQ(igtbn.size(), 2);
    EXPECT_EQ(igtbn(2), 2);
}

TEST_F(ModelTables, ActionWrappersAndStartValues) {
    // A request for no rows is raised to one row.
    kxallmf("p", 0, e);
    EXPECT_EQ(mmnmf, 1);
    EXPECT_EQ(mfskippos(1), -1);
    mfskippos(1) = 4;
    mfdomain(1) = 2;
    kxallmf("d", 3, e);
    EXPECT_EQ(mfdomain(1), 2);
    // Row 1 held 4 before the growth, yet it returns to -1, while mfdomain(1) was carried over.
    for (std::int32_t i = 1; i <= 3; ++i) EXPECT_EQ(mfskippos(i), -1);

    allss("p", 2, e);
    // This column has one entry more than the table has rows: 3 for 2.
    EXPECT_EQ(ssmpst.size(), 3);
    for (std::int32_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(ssmpst(i), -9653);
        EXPECT_EQ(ssios(i), -9653);
    }

    allcs(2, e);
    // Enlarges the table to the row 3 that is read through csow below; the loop stays within the
    // two rows that allcs set up.
    kdkxalcs("d", 3, e);
    for (std::int32_t i = 1; i <= 2; ++i) {
        EXPECT_EQ(cssize(i), -1);
        EXPECT_FALSE(csisallocated(i));
        EXPECT_FALSE(csucisallocated(i));
        EXPECT_EQ(cschwkst(i), 0);
    }
    EXPECT_FALSE(csow(3));

    kxalrd(2, e);
    EXPECT_EQ(rdlnm(2), "");
    EXPECT_EQ(rddrls(2), 0);
    allfl(1, e);
    EXPECT_EQ(afn.rows(), 1);
    EXPECT_EQ(afn.width(), 9);
    EXPECT_EQ(flrls(1), 0);
    EXPECT_EQ(fltempcopy(1), 'n');

    allig(0, e);
    // Here zero stays zero, unlike in kxallmf: the columns count as allocated with size 0.
    EXPECT_EQ(mmnig, 0);
    EXPECT_TRUE(igdone.allocated());
    EXPECT_EQ(igdone.size(), 0);
    allfm(0, e);
    EXPECT_EQ(mmnfm, 0);
}

TEST_F(ModelTables, FreshAllocatorLosesRows) {
    kdaltr("p", 3, e);
    trhd(1) = "ABCD";
    kdaltr("d", 5, e);
    EXPECT_EQ(mmntr, 5);
    EXPECT_EQ(trhd(1), "");
    kdalrd("p", 2, e);
    rdhd(1) = "RH";
    rdlnm(1) = "long";
    // The size does not change, but the rows are still cleared, so calling this allocator always
    // costs the contents.
    kdalrd("d", 2, e);
    EXPECT_EQ(rdhd(1), "");
    EXPECT_EQ(rdlnm(1), "");
    EXPECT_TRUE(rdsm.allocated());

    // The extension allocator of the coefficient table carries its own rows too; csow is false.
    kdalcs("p", 2, 0, e);
    cslsbn(2) = 7;
    csnam(2) = "C2";
    csow(2) = true;
    kdalcs("d", 4, 0, e);
    EXPECT_EQ(cslsbn(2), 7);
    EXPECT_EQ(csnam(2), "C2");
    EXPECT_FALSE(csow(2));
}

TEST_F(ModelTables, MappingValuesStore) {
    // Zero entries are raised to one, which holds -1, and none counts as used.
    kxallmfval("p", 0, e);
    EXPECT_EQ(dimmfvaluesarray, 1);
    EXPECT_EQ(mfvaluesarray(1), -1);
    EXPECT_EQ(topmfvaluesarray, 0);

    // Frees the storage by hand, because "p" on an allocated array stops the run.
    mfvaluesarray.release();
    kxallmfval("p", 4, e);
    for (std::int32_t i = 1; i <= 3; ++i) mfvaluesarray(i) = 10 + i;
    topmfvaluesarray = 3;
    kxallmfval("d", 6, e);
    EXPECT_EQ(topmfvaluesarray, 3);
    EXPECT_EQ(mfvaluesarray(3), 13);
    EXPECT_EQ(mfvaluesarray(4), -1);
    EXPECT_EQ(mfvaluesarray(6), -1);
    // Fewer entries than in use keep what fits.
    kxallmfval("d", 2, e);
    // The count in use drops from 3 to 2 along with the size, so it never points past the end.
    EXPECT_EQ(topmfvaluesarray, 2);
    EXPECT_EQ(mfvaluesarray(2), 12);
}

TEST_F(ModelTables, SeamCountsAndBadAllocBecomesShortage) {
    vt_tables::column<double> c;
    vt_alloc_seam::fail_allocation(2);
    // The seam counts allocations from the moment it is armed, and a release does not count. This
    // is number 1 and the allocation after the release is number 2, the one that fails; the failed
    // one is counted as asked for too.
    EXPECT_TRUE(c.allocate(3));
    EXPECT_TRUE(c.release());
    EXPECT_FALSE(c.allocate(3));  // the injected failure
    EXPECT_FALSE(c.allocated());
    EXPECT_EQ(vt_alloc_seam::allocations_asked(), 2);
    vt_alloc_seam::fail_allocation(0);
    // 2^60 doubles need 2^63 bytes. The refusal comes back as false instead of an exception, the
    // same as an injected failure.
    EXPECT_FALSE(c.allocate(std::int64_t{1} << 60));  // beyond any memory
    // Releasing a column that holds nothing reports failure.
    EXPECT_FALSE(c.release());
}
