// States of the data files after a pass, the deletion and cut-back of versions, and the closing
// of the data files at the end of a run.
#include <cstring>

#include "headerarray/typed_get_put.hpp"
#include "memory/psimmod1.hpp"
#include "runfiles/phase_changes.hpp"
#include "runfiles/run_file_guard.hpp"
#include "runfiles_fixture.hpp"

namespace {

// The tests fill the kdkxcom1 tables, where afn(i, kind) is the name and afs(i, kind) the state of
// one version of data file i, then call cdf or cdfe and check states and disk. In the states, 'r'
// is being read, 'w' being written, 'k' closed and kept, 'd' closed and marked for deletion, 'n'
// gone.
class PhaseChanges : public RunFilesTest {
protected:
    void SetUp() override {
        RunFilesTest::SetUp();
        std::string e;
        vtuni2("new", rdun, "RDUN  ", e);
        vtuni2("new", wrun, "WRUN  ", e);
    }
    // Opens name on unit: read ('r', old) or write ('w', new) as a header-array file.
    void attach(std::int32_t unit, const std::string& name, char how) {
        // An "old" file has to exist, so it is made first; a "new" one is created by the open. The
        // caller must still set lfnord or lfnowr, the kind and the state, as kxcdf goes by those.
        if (how == 'r') make_har(name);
        bool ok = false;
        std::string e;
        opflpn(unit, name, how == 'r' ? "old" : "new", "header", ok, e);
        ASSERT_TRUE(ok);
    }
    // Every call must end without an error text. kxcdf changes lfnord, lfnowr and lffowr, so a
    // second call in the same test starts from what the first one left. ksint is the current
    // subinterval out of nsint.
    void cdf(char phase, bool extif = false, bool ucshm = false, bool autacc = false, bool accok = true,
             std::int32_t ksint = 1, std::int32_t nsint = 1) {
        using namespace kdkxcom1;
        std::string e;
        kxcdf(phase, mmnfl, numfl, afn, afs, flsm, fltyp, flfm, fludst, fludh1, rdun, lfnord, wrun, lfnowr, lffowr,
              rdfsno, wrfsno, extif, ucshm, 400, kxdebg::debg, autacc, accok, ksint, nsint, e);
        EXPECT_EQ(e, "");
    }
    // Unlike cdf, takes the error text from the caller, because kxcdfe chooses between an error
    // end and a normal end by it.
    void cdfe(std::string& e, bool extif = false) {
        using namespace kdkxcom1;
        kxcdfe(mmnfl, numfl, afn, fltyp, flfm, afs, fludst, fltempcopy, rdun, lfnord, wrun, lfnowr, rdfsno, wrfsno,
               extif, false, 0, 0, 0, 0, 400, kxdebg::debg, e);
    }
    // lfnord and lfnowr are the numbers of the data files open on the two units, with 0 for none;
    // rdfsno and wrfsno are the kinds of those versions.
    std::int32_t rdun = 0, wrun = 0, lfnord = 0, lfnowr = 0, rdfsno = 1, wrfsno = 1;
    char lffowr = ' ';
};

// The kinds of the version read and the version written, and the states expected of them after
// phase 'c'.
struct state_case {
    std::int32_t rdkind, wrkind;
    bool servant;
    char rdstate, wrstate;
};

class StatesAfterPass : public PhaseChanges, public ::testing::WithParamInterface<state_case> {};

TEST_P(StatesAfterPass, ClosedVersionsAreKeptOrMarked) {
    const state_case c = GetParam();
    set_files({{"A", "old"}, {"B", "new"}});
    mslave::isslave = c.servant;
    kdkxcom1::afn(1, c.rdkind) = path("a.har");
    kdkxcom1::afn(2, c.wrkind) = path("b.har");
    attach(rdun, path("a.har"), 'r');
    attach(wrun, path("b.har"), 'w');
    // Describes the two open files as a pass would leave them: file 1 on the read unit, file 2 on
    // the write unit. The states set below must agree with this.
    lfnord = 1, rdfsno = c.rdkind, lfnowr = 2, wrfsno = c.wrkind, lffowr = 'h';
    kdkxcom1::afs(1, c.rdkind) = 'r';
    kdkxcom1::afs(2, c.wrkind) = 'w';
    cdf('c');
    EXPECT_EQ(kdkxcom1::afs(1, c.rdkind), c.rdstate);
    EXPECT_EQ(kdkxcom1::afs(2, c.wrkind), c.wrstate);
    EXPECT_EQ(lfnord, 0);
    EXPECT_EQ(lfnowr, 0);
    EXPECT_EQ(lffowr, ' ');
    EXPECT_FALSE(vtio::is_open(rdun) || vtio::is_open(wrun));
    // A version marked 'd' is still on disk after phase 'c': the pass only marks it, and the
    // deletion comes later.
    EXPECT_TRUE(std::filesystem::exists(path("b.har")));
}

// A servant changes the outcome for the same kind: a written version of kind 4 becomes 'd' in the
// second case but 'k' in the last one.
INSTANTIATE_TEST_SUITE_P(Cases, StatesAfterPass,
                         ::testing::Values(state_case{1, 1, false, 'k', 'k'}, state_case{5, 4, false, 'd', 'd'},
                                           state_case{8, 2, false, 'k', 'k'}, state_case{9, 7, false, 'k', 'd'},
                                           state_case{3, 4, true, 'd', 'k'}),
                         [](const ::testing::TestParamInfo<state_case>& i) {
                             // Gives names such as read5_write4 and read3_write4_servant, since
                             // GoogleTest allows only letters, digits and underscores here.
                             return "read" + std::to_string(i.param.rdkind) + "_write" + std::to_string(i.param.wrkind) +
                                    (i.param.servant ? "_servant" : "");
                         });

TEST_F(PhaseChanges, NothingOpenChangesNothing) {
    set_files({{"A", "old"}});
    kdkxcom1::afs(1, 1) = 'k';
    cdf('c');
    cdf('e');  // without automatic accuracy
    EXPECT_EQ(kdkxcom1::afs(1, 1), 'k');
}

TEST_F(PhaseChanges, Stops) {
    // The 0 leaves no spare row in the tables, which the second stop below relies on.
    set_files({{"A", "old"}, {"T", "old", 't'}}, 0);
    std::string e;
    using namespace kdkxcom1;
    VT_EXPECT_STOP(kxcdf('x', mmnfl, numfl, afn, afs, flsm, fltyp, flfm, fludst, fludh1, rdun, lfnord, wrun, lfnowr,
                         lffowr, 1, 1, false, false, 400, kxdebg::debg, false, true, 1, 1, e),
                   termination::exit_internal, "E-Unexpected PHASE");
    // The extra file takes part after reading kind 8, and the table has no row for it.
    VT_EXPECT_STOP(kxcdf('c', mmnfl, numfl, afn, afs, flsm, fltyp, flfm, fludst, fludh1, rdun, lfnord, wrun, lfnowr,
                         lffowr, 8, 1, false, false, 400, kxdebg::debg, false, true, 1, 1, e),
                   termination::exit_error, "MMNFL < NUMFL\\+1");
    // Needs a file really open on the read unit with lfnord set. Kind 5 is read while postsimpass1
    // is true, where only kind 3 is accepted.
    VT_EXPECT_STOP(
        {
            psimmod1::postsimpass1 = true;
            attach(rdun, path("a.har"), 'r');
            lfnord = 1;
            afs(1, 5) = 'r';
            kxcdf('c', mmnfl, numfl, afn, afs, flsm, fltyp, flfm, fludst, fludh1, rdun, lfnord, wrun, lfnowr, lffowr,
                  5, 1, false, false, 400, kxdebg::debg, false, true, 1, 1, e);
        },
        termination::exit_internal, "E-Expect RDFSNO=3 during PostsimPass1");
}

TEST_F(PhaseChanges, PhaseUDeletesKindThreeOfUpdatedFiles) {
    set_files({{"U", "old"}, {"N", "old"}, {"W", "wuv"}});
    kdkxcom1::fludst(1) = 'y';
    for (std::int32_t i = 1; i <= 3; ++i) {
        // All three files get the same kind, state and contents, so a difference in the result can
        // come only from their status: U is marked as updated, N is not, and W goes although its
        // fludst is not set here.
        kdkxcom1::afn(i, 3) = path("f" + std::to_string(i) + ".ud3");
        make_har(kdkxcom1::afn(i, 3));
        kdkxcom1::afs(i, 3) = 'd';
    }
    rdfsno = 3;
    cdf('u', false, true);
    EXPECT_EQ(kdkxcom1::afs(1, 3), 'n');
    EXPECT_EQ(kdkxcom1::afs(2, 3), 'd');
    EXPECT_EQ(kdkxcom1::afs(3, 3), 'n');
    EXPECT_FALSE(std::filesystem::exists(path("f1.ud3")));
    EXPECT_TRUE(std::filesystem::exists(path("f2.ud3")));
    EXPECT_FALSE(std::filesystem::exists(path("f3.ud3")));
}

// Offset of the first record of an unformatted file whose first four bytes are XXCR.
std::size_t xxcr_offset(const std::string& bytes) {
    std::size_t pos = 0;
    // An unformatted record is a 4-byte length, the data and the length again, so the next one
    // starts 8 + len further on: after a 12-byte record at 0 comes offset 20. The condition leaves
    // room for both lengths, and an empty file gives npos.
    while (pos + 8 <= bytes.size()) {
        std::uint32_t len = 0;
        std::memcpy(&len, bytes.data() + pos, 4);
        // The length test keeps the comparison inside the record's own data.
        if (len >= 4 && bytes.compare(pos + 4, 4, "XXCR") == 0) return pos;
        pos += 8 + len;
    }
    return std::string::npos;
}

TEST_F(PhaseChanges, CutBackLeavesThePrefixBeforeCreationInformation) {
    set_files({{"U", "old"}});
    kdkxcom1::fludst(1) = 'y';
    kdkxcom1::afn(1, 2) = path("upd.har");
    {
        std::string e;
        bool ok = false;
        opflpn(wrun, path("upd.har"), "new", "header", ok, e);
        vt::array1<std::int32_t> v(3, 7);
        putim(wrun, "AAAA", v, 3, 1, 3, 1, "first", e);
        // The creation information goes between two arrays, so the cut has something to keep in
        // front of it and something to drop behind it.
        wrcref(wrun, "test program", "header", e);
        putim(wrun, "BBBB", v, 3, 1, 3, 1, "second", e);
        // Closing completes the file on disk for the byte comparison and frees wrun, which kxcdf
        // needs for the cut.
        clnwhf(wrun, "keep", e);
    }
    const std::string before = read_file(path("upd.har"));
    const std::size_t cut = xxcr_offset(before);
    ASSERT_NE(cut, std::string::npos);
    // If the cut were at 0 the expected prefix would be empty, and the test could not tell a cut
    // from a wiped file.
    ASSERT_GT(cut, 0u);
    kdkxcom1::afs(1, 2) = 'k';
    // After a successful or an earlier subinterval nothing happens.
    cdf('e', false, false, true, true, 2, 2);
    cdf('e', false, false, true, false, 1, 2);
    EXPECT_EQ(read_file(path("upd.har")), before);
    // Accuracy has failed in subinterval 2 of 2, the one combination of these three calls that
    // cuts the file.
    cdf('e', false, false, true, false, 2, 2);
    EXPECT_EQ(read_file(path("upd.har")), before.substr(0, cut));
    EXPECT_EQ(kdkxcom1::afs(1, 2), 'k');
    EXPECT_FALSE(vtio::is_open(wrun));
}

TEST_F(PhaseChanges, CutBackOfAnEmptyFileClosesItKept) {
    set_files({{"U", "old"}});
    kdkxcom1::fludst(1) = 'y';
    kdkxcom1::afn(1, 2) = path("empty.har");
    write_file("empty.har", "");
    // Subinterval 1 of 1 is also the last one, so the cut is attempted; with no record to find,
    // the file is just closed and kept.
    cdf('e', false, false, true, false, 1, 1);
    EXPECT_TRUE(std::filesystem::exists(path("empty.har")));
    EXPECT_FALSE(vtio::is_open(wrun));
}

TEST_F(PhaseChanges, ErrorEndKeepsOutputsAndDeletesIntermediates) {
    set_files({{"IN", "old"}, {"OUT", "new"}, {"T", "old", 't'}});
    using kdkxcom1::afn;
    using kdkxcom1::afs;
    afn(2, 1) = path("out.har");
    make_har(afn(2, 1));
    // Same state 'd' as the version of kind 5 below, but this is the output itself: an error end
    // keeps it and reports it, while the intermediate version is deleted.
    afs(2, 1) = 'd';
    afn(1, 5) = path("in.ud5");
    make_har(afn(1, 5));
    afs(1, 5) = 'd';
    afn(1, 8) = path("in.har");  // kind 8 of a file that is not updated: its original
    attach(rdun, afn(1, 8), 'r');
    lfnord = 1, rdfsno = 8;
    afs(1, 8) = 'r';
    std::string e = "E-Something failed";
    cdfe(e);
    EXPECT_EQ(e, "E-Something failed");
    EXPECT_TRUE(std::filesystem::exists(path("out.har")));
    EXPECT_FALSE(std::filesystem::exists(path("in.ud5")));
    EXPECT_TRUE(std::filesystem::exists(path("in.har")));
    EXPECT_NE(out.text().find("%%Information. Retained (possibly incomplete) file"), std::string::npos);
    EXPECT_NE(out.text().find(path("out.har")), std::string::npos);
    EXPECT_EQ(afs(2, 1), 'd');  // states are not changed
    EXPECT_FALSE(vtio::is_open(rdun));
}

// An intermediate version written under a temporary name beside an earlier file of its name: the
// deletions of phase 'u' and of an error end reach the temporary file, and the earlier file stays.
TEST_F(PhaseChanges, DeletionsOfIntermediatesReachTheirTemporaryFiles) {
    set_files({{"U", "old"}});
    using kdkxcom1::afn;
    using kdkxcom1::afs;
    kdkxcom1::fludst(1) = 'y';
    for (const std::int32_t kind : {3, 5}) {
        afn(1, kind) = path("u.ud" + std::to_string(kind));
        // The earlier file has to be there before begin_new_file, so that the new version goes to
        // a temporary name. make_har is still given the final name, yet its data land in the
        // temporary file.
        write_file("u.ud" + std::to_string(kind), "an earlier file");
        std::string msg;
        ASSERT_TRUE(run_file_guard::begin_new_file(afn(1, kind), run_file_guard::at_stop::remove, msg)) << msg;
        make_har(afn(1, kind));
        afs(1, kind) = 'd';
    }
    // Taken before the deletions, so that the checks below do not depend on what the guard still
    // remembers.
    const std::string temp3 = run_file_guard::temporary_name(afn(1, 3)),
                      temp5 = run_file_guard::temporary_name(afn(1, 5));
    ASSERT_TRUE(std::filesystem::exists(temp3));
    ASSERT_TRUE(std::filesystem::exists(temp5));
    // Phase 'u' removes the version of kind 3 and leaves kind 5 for the error end, so the two ways
    // of deleting are tested one after the other.
    rdfsno = 3;
    cdf('u', false, true);
    EXPECT_EQ(afs(1, 3), 'n');
    EXPECT_FALSE(std::filesystem::exists(temp3));
    rdfsno = 1;
    std::string e = "E-Something failed";
    cdfe(e);
    EXPECT_FALSE(std::filesystem::exists(temp5));
    for (const char* f : {"u.ud3", "u.ud5"}) EXPECT_EQ(read_file(path(f)), "an earlier file") << f;
    // Nothing is left to take the earlier files' names.
    std::string msg;
    // settle_new_files gives finished files their final names. A temporary file still registered
    // here would replace the earlier file, which the second reading would show.
    EXPECT_TRUE(run_file_guard::settle_new_files(msg)) << msg;
    for (const char* f : {"u.ud3", "u.ud5"}) EXPECT_EQ(read_file(path(f)), "an earlier file") << f;
}

TEST_F(PhaseChanges, NormalEndOnlyRemovesTemporaryCopies) {
    set_files({{"IN", "old"}, {"OUT", "new"}});
    using kdkxcom1::afn;
    afn(1, 1) = path("copy.tmp");
    make_har(afn(1, 1));
    // This mark, not the state, makes kxcdfe delete the version of kind 1; it returns to 'n' with
    // the deletion.
    kdkxcom1::fltempcopy(1) = 'y';
    afn(2, 1) = path("out.har");
    make_har(afn(2, 1));
    // Marked 'd' and yet kept, as a normal end deletes nothing here but the temporary copy.
    kdkxcom1::afs(2, 1) = 'd';
    kxdebg::debg(201) = 1;
    // A text that begins with "W-" counts as a normal end and comes back unchanged.
    std::string e = "W-only a warning";
    cdfe(e);
    EXPECT_EQ(e, "W-only a warning");
    EXPECT_FALSE(std::filesystem::exists(path("copy.tmp")));
    EXPECT_EQ(kdkxcom1::fltempcopy(1), 'n');
    EXPECT_TRUE(std::filesystem::exists(path("out.har")));
    EXPECT_NE(out.text().find("Deleted following file - it is a temporary copy of an original file:\n  " +
                              path("copy.tmp")),
              std::string::npos);
}

}  // namespace
