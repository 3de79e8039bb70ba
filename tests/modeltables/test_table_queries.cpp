// Questions asked of the model tables, the coefficient and variable layouts, the pointer
// holders and their flattened views, and the run-wide values.
#include <climits>

#include "memory/coefficient_sizes.hpp"
#include "modeltables/pointer_holders.hpp"
#include "tests/modeltables/table_fixture.hpp"
#include "tests/support/death_helpers.hpp"

using namespace kdkxcom1;

namespace {
// The tests fill the tables by hand and then ask for loop starts, index names, storage positions,
// file names and pointer views. This helper writes loop record r, counted from 1, into an array
// counted from 0. It sets just the line, the begin or end letter and the matching line; the caller
// must set numloopig itself.
void loop_record(std::int32_t r, std::int32_t igno, char be, std::int32_t matching) {
    loopigarray[static_cast<std::size_t>(r - 1)] = tploopig{igno, be, 0, 0, matching, -1, "", 1, 0, false};
}
}  // namespace

TEST_F(ModelTables, EnclosingLoopStart) {
    EXPECT_EQ(enclosing_loop_start_igno(4), 4);  // no loops at all
    // Loop 3..12 holding loop 5..8, then loop 20..25.
    loop_record(1, 3, 'b', 12);
    loop_record(2, 5, 'b', 8);
    loop_record(3, 8, 'e', 5);
    loop_record(4, 12, 'e', 3);
    loop_record(5, 20, 'b', 25);
    loop_record(6, 25, 'e', 20);
    numloopig = 6;
    const std::pair<std::int32_t, std::int32_t> cases[] = {{1, 1}, {3, 3}, {6, 3}, {12, 12}, {15, 15}, {21, 20}, {30, 30}};
    for (auto [igno, want] : cases) EXPECT_EQ(enclosing_loop_start_igno(igno), want) << igno;
}

TEST_F(ModelTables, IndexIsLoopIndex) {
    vt::array1<std::string> innam{"i", "LONGINDEXNAME", "j"};
    bool is = true;
    std::int32_t ino = 0, sno = 0, lno = 0;
    // The loop stack is empty, so the answer is false and both numbers are overwritten with -1.
    indexisloopindex("i", 3, innam, is, ino, sno, e);
    EXPECT_FALSE(is);
    EXPECT_EQ(ino, -1);
    EXPECT_EQ(sno, -1);

    allig(10, e);
    igtbn(4) = 2;
    igtbn(6) = 3;
    // Index 1 is on the stack twice, over set 11 at the bottom and over set 13 at the top. The
    // search takes the bottom one, hence set 11 and, through igtbn(4), the value 2.
    loopigstack[0] = tploopig{4, 'b', 1, 11, 9, -1, "", 1, 0, false};
    loopigstack[1] = tploopig{6, 'b', 2, 12, 8, -1, "", 2, 0, false};
    loopigstack[2] = tploopig{7, 'b', 1, 13, 8, -1, "", 3, 0, false};
    toploopigstack = 3;
    indexisloopindex2("I", 3, innam, is, ino, sno, lno, e);  // outer of two loops over i answers
    EXPECT_TRUE(is);
    EXPECT_EQ(ino, 1);
    EXPECT_EQ(sno, 11);
    EXPECT_EQ(lno, 2);
    // Both names have 13 characters and differ in the last one alone, so they count as equal.
    indexisloopindex2("longindexnamX", 3, innam, is, ino, sno, lno, e);  // first 12 characters
    EXPECT_TRUE(is);
    EXPECT_EQ(sno, 12);
    // "j" is a known index name, but no loop on the stack runs over it.
    indexisloopindex("j", 3, innam, is, ino, sno, e);
    EXPECT_FALSE(is);
}

TEST_F(ModelTables, FindMappingAndSubmatrix) {
    bool found = true;
    std::int32_t mfno = 9;
    // With no rows in use the answer is false, and the number is set to 0 instead of keeping the
    // 9.
    findmfnumber(1, 2, "t", found, mfno, e);
    EXPECT_FALSE(found);
    EXPECT_EQ(mfno, 0);
    kxallmf("p", 3, e);
    mfdomain(1) = 1; mfcodomain(1) = 2; mfneededforkxorqr(1) = 'g';
    // Both rows join the same two sets and differ in the use letter alone, so a search for 't' has
    // to pass over row 1.
    mfdomain(2) = 1; mfcodomain(2) = 2; mfneededforkxorqr(2) = 't';
    nummf = 2;
    findmfnumber(1, 2, "t  ", found, mfno, e);
    EXPECT_TRUE(found);
    EXPECT_EQ(mfno, 2);
    // Row 2 is still filled in, but the search ends at nummf and no longer reaches it.
    nummf = 1;
    findmfnumber(1, 2, "t", found, mfno, e);
    EXPECT_FALSE(found);

    std::int32_t smno = 0;
    // A missing submatrix stops the run, where a missing mapping is merely reported as not found.
    VT_EXPECT_STOP(findsmno(1, 1, smno, e), 4, "ROUTINE:FindSMNo\\)\n.*E-Did not find SMNO");
}

TEST_F(ModelTables, CoefficientLayoutOverThreeByFour) {
    allst("p", 2, e);
    ssz(1) = 3;
    ssz(2) = 4;
    numst = 2;
    allcs(2, e);
    numcs = 2;
    qrinc1::csstn.set_rows(2);
    qrinc1::csstn(1) = 1;
    qrinc1::csstn(2) = 2;
    // The arguments of coefficient 1 start at csstn(1) and are sets 1 and 2, so it has 3 * 4 = 12
    // elements.
    csnind(1) = 2; csstnp(1) = 1; cstp(1) = 'r';
    // No arguments, so the start position 3, one past the two entries of csstn, is never used to
    // read a set.
    csnind(2) = 0; csstnp(2) = 3; cstp(2) = 's'; cschlen(2) = 5;
    kxincf::incflg = true;
    // With incflg on, new storage is filled with this value, which shows up in element 12 below.
    kxincf::incfrl = 2.5f;
    all1qrvec("p", true, true, 1, e);
    EXPECT_TRUE(csisallocated(1));
    EXPECT_EQ(cssize(1), 12);
    EXPECT_EQ(qrsinglevectargetarr(1).vector(12), 2.5f);
    // The multipliers of the unused arguments repeat the last one in use, 3, and do not go on to
    // 12. An unused dimension has size 1, so its multiplier never moves a position.
    const std::int64_t mult[7] = {1, 3, 3, 3, 3, 3, 3};
    const std::int32_t dim[7] = {3, 4, 1, 1, 1, 1, 1};
    for (std::int32_t i = 1; i <= 7; ++i) {
        EXPECT_EQ(csmult(1, i), mult[i - 1]) << i;
        EXPECT_EQ(csdim(1, i), dim[i - 1]) << i;
    }
    const std::int32_t args[] = {2, 3};
    std::int64_t pos = 0;
    csarrpos(1, args, pos, e);
    // 1 + (2 - 1) * 1 + (3 - 1) * 3 = 8, with the first subscript running fastest.
    EXPECT_EQ(pos, 8);
    all1qrvec("p", true, true, 1, e);  // already allocated: nothing changes
    EXPECT_EQ(cssize(1), 12);
    // With the first flag false, "d" releases the storage and allocates nothing in its place.
    all1qrvec("d", false, false, 1, e);
    EXPECT_FALSE(csisallocated(1));
    all1qrvec("d", true, false, 1, e);  // unallocated with doalloc: simply allocates
    EXPECT_TRUE(csisallocated(1));

    // A string coefficient: dimensions, no storage, size in characters.
    all1qrvec("p", true, false, 2, e);
    EXPECT_FALSE(csisallocated(2));
    EXPECT_EQ(csmult(2, 7), 1);
    csarrpos(2, args, pos, e);
    // A coefficient without arguments has one position, whatever subscripts are passed.
    EXPECT_EQ(pos, 1);
    std::int64_t n = 0;
    kxcvsizi8("cs", 2, n, e);
    EXPECT_EQ(n, 5);
    // With the first flag false the coefficient has to be allocated already, and the string
    // coefficient never is.
    VT_EXPECT_STOP(all1qrvec("p", false, false, 2, e), 4, "E-Expect ThisCSNO to be allocated");
}

TEST_F(ModelTables, VariableWorkStore) {
    allst("p", 3, e);
    ssz(1) = 6; ssz(2) = 2; ssz(3) = -1;
    allvc(3, e);
    numvc = 3;
    qrinc1::vcstn.set_rows(3);
    // The variables run over sets 1, 3 and 2, so their sizes are 6, -1 (unknown) and 2.
    qrinc1::vcstn(1) = 1; qrinc1::vcstn(2) = 3; qrinc1::vcstn(3) = 2;
    const char st[] = {'c', 'o', 'b'};
    for (std::int32_t v = 1; v <= 3; ++v) {
        vcnind(v) = 1;
        vcstnp(v) = v;
        vcstat(v) = st[v - 1];
    }
    setupvcwkst(e);  // the omitted variable's set size is never asked
    EXPECT_EQ(vcwkst(1), 1);
    EXPECT_EQ(vcwkst(2), 0);
    // Variable 1 takes places 1 to 6, the omitted one takes none, and variable 3 starts at 7. The
    // extra entry, 7 + 2 = 9, is the first free place.
    EXPECT_EQ(vcwkst(3), 7);
    EXPECT_EQ(vcwkst(4), 9);

    // INT32_MAX plus the 2 places of variable 3 no longer fits a 32-bit position, so the run stops
    // before any wrapped start is used.
    ssz(1) = INT32_MAX;
    ssz(2) = 2;
    VT_EXPECT_STOP(setupvcwkst(e), 1, "E-Variables too large for the variable work store");
    ssz(1) = 6;
    vcstat(3) = 'B';
    // Set 2 belongs to variable 3, which is not omitted, so an unknown size is now fatal, while
    // the one of set 3 still goes unread.
    ssz(2) = -1;
    VT_EXPECT_STOP(setupvcwkst(e), 4, "E-Set size should not be negative");
}

TEST_F(ModelTables, SetQueries) {
    allst("p", 3, e);
    stadd(1) = 1; stadd(2) = 40;
    numst = 2;
    setupeladi8(e);
    ASSERT_EQ(eladi8.size(), 3);
    EXPECT_EQ(eladi8(2), 40);
    // The copy has as many entries as the set table has rows, 3, and those past numst are zero.
    EXPECT_EQ(eladi8(3), 0);
    dealleladi8(e);
    EXPECT_FALSE(eladi8.allocated());
    numst = 0;
    setupeladi8(e);
    EXPECT_EQ(eladi8.size(), 3);
    // With numst at 0 nothing is copied, although stadd(1) still holds 1.
    EXPECT_EQ(eladi8(1), 0);

    stpostsim(1) = 'y';
    stpostsim(2) = 'n';
    // Letters other than 'y' and 'n' stop the run instead of counting as no.
    stpostsim(3) = 'q';
    EXPECT_TRUE(stispostsim(1, e));
    EXPECT_FALSE(stispostsim(2, e));
    VT_EXPECT_STOP(stispostsim(3, e), 4, "ROUTINE:STIsPostsim\\)\n.*E-Unexpected STPOSTSIM for small set: q");
}

TEST_F(ModelTables, UpdatedCoefficientFileNames) {
    const struct {
        const char* cmf;
        std::int32_t kmstsl, ksint;
        const char* name;
    } cases[] = {
        {"sim.cmf", 2, 3, "sim-3-2.uc6"},
        {"runs/a.b.cmf", 4, 1, "runs/a.b-1.uc8"},
        {"model", 1, 12, "model-12-1.uc5"},
        {"model", 1, 1, "model-1-1.uc5"},
        {"x.cmf", 3, 100, "x-100-3.uc7"},
        {"", 1, 2, " -2-1.uc5"},
    };
    for (const auto& c : cases) {
        vtbas1_variables::cmdfil = c.cmf;
        std::string name;
        kxbas1::getucxfilename(c.kmstsl, c.ksint, name, e);
        EXPECT_EQ(name, c.name) << c.cmf;
    }
    vtbas1_variables::cmdfil = "sim.cmf";
    // A string that already has a length keeps it, with blanks after the 11 characters of the
    // name; the empty strings above took the exact length.
    std::string field(20, '?');
    kxbas1::getucxfilename(2, 3, field, e);
    EXPECT_EQ(field, "sim-3-2.uc6         ");
    std::string name;
    VT_EXPECT_STOP(kxbas1::getucxfilename(0, 1, name, e), 4, "ROUTINE:GetUCXFileName\\)\n.*E-Unexpected KMSTSL");
    // The accepted values of kmstsl are 1 to 4, so 0 and 5 test both edges.
    VT_EXPECT_STOP(kxbas1::getucxfilename(5, 1, name, e), 4, "E-Unexpected KMSTSL");
}

TEST_F(ModelTables, FlattenedViewsAliasTheStorage) {
    tpcsvcrpointers r;
    tpcsvcdpointers d;
    tpcsvcipointers i;
    tpcscpointers c;
    kxbas1::kxinitspv3(r, e);
    kxbas1::kxinitdpv3(d, e);
    kxbas1::kxinitipv3(i, e);
    kxbas1::kxinitcp(c, e);
    vt_pointers::flat_view<float> rv;
    vt_pointers::flat_view<double> dv;
    vt_pointers::flat_view<std::int32_t> iv;
    for (std::int32_t rank = 1; rank <= 14; ++rank) {
        // The counts 0, -7 and 99 do not decide the views: freshly initialised holders give one
        // element at each rank from 1 to 14.
        array_utils::flatten_ptr_array(r, d, i, rv, dv, iv, 0, -7, 99, rank);
        EXPECT_EQ(rv.size(), 1);
        EXPECT_EQ(dv.size(), 1);
        EXPECT_EQ(iv.size(), 1);
    }
    EXPECT_EQ(c.pcvalues1.count(), 1);

    // A 3 by 4 real coefficient on rank 2: 12 elements in storage order, no copy.
    float values[12];
    for (int k = 0; k < 12; ++k) values[k] = static_cast<float>(k + 1);
    r.prvalues(2).point_at(values, {3, 4});
    array_utils::flatten_ptr_array(r, d, i, rv, dv, iv, 12, 1, 1, 2);
    ASSERT_EQ(rv.size(), 12);
    EXPECT_EQ(rv.p, values);
    EXPECT_EQ(rv(1), 1.0f);
    EXPECT_EQ(rv(12), 12.0f);
    // Writing through the view must change the caller's array, because the view is a second way
    // into the same storage.
    rv(5) = -3.0f;
    EXPECT_EQ(values[4], -3.0f);
    EXPECT_EQ(dv.size(), 1);
    EXPECT_EQ(iv.size(), 1);

    // A rank-1 source with bounds 5:9 gives 1..5 over the same elements.
    std::int32_t ints[5] = {5, 6, 7, 8, 9};
    i.pivalues(1).point_at(ints, {5}, {5});
    array_utils::flatten_ptr_array(r, d, i, rv, dv, iv, 0, 0, 0, 1);
    ASSERT_EQ(iv.size(), 5);
    EXPECT_EQ(iv(1), 5);
    EXPECT_EQ(&iv(5), &ints[4]);

    VT_EXPECT_STOP(array_utils::flatten_ptr_array(r, d, i, rv, dv, iv, 0, 0, 0, 15), 4,
                   "ROUTINE:flatten_ptr_array\\)\n.*E-Pointer Dim to large for Cflatten");
    // Rank 0 is refused with the same message as rank 15.
    VT_EXPECT_STOP(array_utils::flatten_ptr_array(r, d, i, rv, dv, iv, 0, 0, 0, 0), 4, "Pointer Dim to large");
}

TEST_F(ModelTables, RunValuesStartValues) {
    // Set away from the start values first, so that the checks prove the work of reset().
    kxbas1::usedoublec = true;
    kxbas1::doasch = 'y';
    kxbas1::cmfparam[9] = "x";
    kxbas1::reset();
    EXPECT_FALSE(kxbas1::usedoublec);
    EXPECT_EQ(kxbas1::doasch, ' ');
    EXPECT_EQ(kxbas1::cmfparam[9], "");
    EXPECT_EQ(kxbas1::mmcmfparam, 9);
    EXPECT_EQ(kxbas1::sszunknownset, -1);
}
