// The flags of the run's files, the index check of actual names, the scratch root and the
// refusal of a display file that is one of the data files.
#include <unistd.h>

#include "runfiles/run_file_units.hpp"
#include "runfiles_fixture.hpp"
#include "support/param_name.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

// The flags are all set to true beforehand, so one that kxipfl missed would still read true here.
// The unit number 57 must survive: clearing the flags does not release or renumber a unit.
TEST_F(RunFilesTest, KxipflClearsEveryFlagAndLeavesUnits) {
    kxlg1::axsop = kxlg1::ensop = kxlg1::kpsln = kxlg1::savelu = true;
    kxun1::axsun = 57;
    kxipfl();
    EXPECT_FALSE(kxlg1::axsop || kxlg1::ensop || kxlg1::kpsln || kxlg1::savelu);
    EXPECT_EQ(kxun1::axsun, 57);
}

// The passing path: row 1 and column 1 are in range and the entry is not blank, so kxcfn comes
// back and leaves the message empty. A failed check would end the process instead of returning.
TEST_F(RunFilesTest, KxcfnReturnsForANamedEntry) {
    set_files({{"IN", "old"}});
    kdkxcom1::afn(1, 1) = "in.har";
    std::string e;
    kxcfn(kdkxcom1::mmnfl, kdkxcom1::afn, 1, 1, e);
    EXPECT_EQ(e, "");
}

// The row bound handed to kxcfn, the row and column it is asked about, and a pattern for the text
// printed at the stop.
struct cfn_case {
    std::int32_t mmnfl, arg1, arg2;
    const char* regex;
};

class KxcfnStops : public RunFilesTest, public ::testing::WithParamInterface<cfn_case> {};

TEST_P(KxcfnStops, StopsAsInternalError) {
    const cfn_case c = GetParam();
    set_files({{"IN", "old"}});  // two rows, afn(1,1) blank
    std::string e;
    VT_EXPECT_STOP(kxcfn(c.mmnfl, kdkxcom1::afn, c.arg1, c.arg2, e), termination::exit_internal, c.regex);
}

// The first two cases put the row just below and just above the bound of 2. In the third, a bound
// of 9 would admit row 5, but the table itself has two rows, so the stop still comes. The last
// case has both indexes in range and fails on the blank name alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, KxcfnStops,
    ::testing::Values(cfn_case{2, 0, 10, "KXFCN. ARG1=0, ARG2=10.*E-ARG1 problem"},
                      cfn_case{2, 3, 1, "KXFCN. ARG1=3, ARG2=1.*E-ARG1 problem"},
                      // a bound beyond the rows of the table counts as out of range
                      cfn_case{9, 5, 1, "E-ARG1 problem"},
                      cfn_case{2, 1, 0, "KXFCN. ARG1=1, ARG2=0.*E-ARG2 problem"},
                      cfn_case{2, 1, 1, "\\[AFN\\(1,1\\) is blank.\\].*E-AFN problem"}),
    [](const ::testing::TestParamInfo<cfn_case>& i) {
        // All three numbers go into the name because googletest requires distinct names. It also
        // accepts just letters, digits and underscores, so a case with a negative number would
        // need another spelling.
        return "rows" + std::to_string(i.param.mmnfl) + "_arg1_" + std::to_string(i.param.arg1) + "_arg2_" +
               std::to_string(i.param.arg2);
    });

struct scr_case {
    const char* cmdfil;
    const char* root;
};

class ScratchRoot : public RunFilesTest, public ::testing::WithParamInterface<scr_case> {};

// vtscmf(true) marks the run as having a Command file; without that mark kxfindscrdir leaves the
// root alone, as ScratchRootUnchangedWithoutCommandFile shows.
TEST_P(ScratchRoot, FromTheLastComponentOfTheCommandFileName) {
    std::string e;
    vtscmf(true, e);
    vtbas1_variables::cmdfil = GetParam().cmdfil;
    kxfindscrdir(e);
    EXPECT_EQ(kxbas1::progscratchdir, GetParam().root);
}

// The last component is cut at its first dot, not its last: "my.run.cmf" gives "my". Dots in
// folder names do not count, whether the separator is a slash or a backslash, so
// "/tmp/a.b/sim.cmf" keeps "/tmp/a.b/". A name with nothing before the dot, ".cmf", gives a single
// blank as its stem.
INSTANTIATE_TEST_SUITE_P(Cases, ScratchRoot,
                         ::testing::Values(scr_case{"sim.cmf", "sim-xxvtxxx"}, scr_case{"model", "model-xxvtxxx"},
                                           scr_case{"my.run.cmf", "my-xxvtxxx"},
                                           scr_case{"C:\\work.d\\sim.cmf", "C:\\work.d\\sim-xxvtxxx"},
                                           scr_case{"/tmp/a.b/sim.cmf", "/tmp/a.b/sim-xxvtxxx"},
                                           scr_case{"./sim.cmf", "./sim-xxvtxxx"},
                                           scr_case{".cmf", " -xxvtxxx"}),
                         [](const ::testing::TestParamInfo<scr_case>& i) { return vt_test::param_name(i.param.cmdfil); });

TEST_F(RunFilesTest, ScratchRootUnchangedWithoutCommandFile) {
    std::string e;
    vtscmf(false, e);
    vtbas1_variables::cmdfil = "sim.cmf";
    // A value that kxfindscrdir would not build from "sim.cmf", so any write to the root shows.
    kxbas1::progscratchdir = "keep";
    kxfindscrdir(e);
    EXPECT_EQ(kxbas1::progscratchdir, "keep");
}

TEST_F(RunFilesTest, KxntdsPassesDistinctNamesAndRunsWithoutDisplay) {
    set_files({{"IN", "old"}, {"OUT", "new"}});
    kdkxcom1::afn(1, 1) = path("in.har");
    kdkxcom1::afn(2, 1) = path("out.har");
    std::string e;
    const std::string dsp = path("run.dsp");
    kxntds(kdkxcom1::mmnfl, kdkxcom1::numfl, kdkxcom1::afn, kdkxcom1::fllnam, kdkxcom1::fltyp, true, dsp,
           static_cast<std::int32_t>(dsp.size()), e);
    // Without a display file even the same name is no clash.
    kxntds(kdkxcom1::mmnfl, kdkxcom1::numfl, kdkxcom1::afn, kdkxcom1::fllnam, kdkxcom1::fltyp, false,
           path("in.har"), 1, e);
    EXPECT_EQ(e, "");
}

// One cell of the name table, by row and column, is made to clash with the display name. Rows 1
// and 2 are the files IN and OUT; row 3 lies past them and has no logical name.
struct ntds_case {
    std::int32_t row, kind;
    const char* dsp;  // display name, relative to the scratch directory unless it begins with '/'
    const char* regex;
};

class KxntdsClash : public RunFilesTest, public ::testing::WithParamInterface<ntds_case> {};

TEST_P(KxntdsClash, StopsNamingTheFile) {
    const ntds_case c = GetParam();
    set_files({{"IN", "old"}, {"OUT", "new"}}, 2);
    kdkxcom1::afn(c.row, c.kind) = path("data.har");
    write_file("data.har", "x");
    // "sub/.." is the scratch directory only when sub is a folder there, as the system sees it.
    std::filesystem::create_directories(path("sub"));
    std::string dsp = c.dsp;
    // A name beginning with "./" goes to kxntds as it stands, while the table holds the full path,
    // so the clash has to be found by file and not by text. Other names, "sub/../data.har" among
    // them, get the scratch directory in front.
    const bool relative = dsp.find("./") == 0;  // relative to the scratch directory, entered by the child
    if (!relative) dsp = path(dsp);
    std::string e;
    // The change of directory stays inside the statement under test so that the test process keeps
    // its own. If it fails, the early return means no stop happens, and the expectation fails.
    VT_EXPECT_STOP(
        {
            if (relative && ::chdir(dir.c_str()) != 0) return;
            kxntds(kdkxcom1::mmnfl, kdkxcom1::numfl, kdkxcom1::afn, kdkxcom1::fllnam, kdkxcom1::fltyp, true, dsp,
                   static_cast<std::int32_t>(dsp.size()), e);
        },
        termination::exit_error, c.regex);
}

// The column and the file's status choose the wording: column 1 reads "original" for an old file
// and "output" for a new one, column 2 "updated", columns 5 and 7 "intermediate". For row 3 the
// text names the extra file instead of a logical name.
INSTANTIATE_TEST_SUITE_P(
    Cases, KxntdsClash,
    ::testing::Values(
        ntds_case{1, 1, "data.har",
                  "The name of the original file with logical name 'IN'.*must be different from the name "
                  ".*of the Display file..*You must change one of these names and rerun "
                  "this..*E-Display file is same as for another file"},
        ntds_case{2, 1, "data.har", "The name of the output file with logical name 'OUT'"},
        ntds_case{1, 2, "data.har", "The name of the updated file with logical name 'IN'"},
        ntds_case{2, 5, "data.har", "The name of the intermediate file with logical name 'OUT'"},
        ntds_case{3, 2, "data.har", "The name of the updated terminal or formula initial file\n"},
        ntds_case{3, 7, "data.har", "The name of the intermediate extra file\n"},
        // the same file through another spelling of its path
        ntds_case{1, 1, "./data.har", "original file with logical name 'IN'"},
        ntds_case{1, 1, "sub/../data.har", "original file with logical name 'IN'"}),
    [](const ::testing::TestParamInfo<ntds_case>& i) {
        // Three cases share row 1 and kind 1, so the display name is needed to tell them apart.
        return "row" + std::to_string(i.param.row) + "_kind" + std::to_string(i.param.kind) + "_" +
               vt_test::param_name(i.param.dsp);
    });

// With one named file, row 2 is already an extra row, and column 1 has no wording there. The clash
// on "x.har" (length 5) therefore ends as an internal error, not as the user error of the cases
// above.
TEST_F(RunFilesTest, KxntdsClashOnExtraRowOfKindOneIsInternal) {
    set_files({{"IN", "old"}}, 2);
    kdkxcom1::afn(2, 1) = "x.har";
    std::string e;
    VT_EXPECT_STOP(kxntds(kdkxcom1::mmnfl, kdkxcom1::numfl, kdkxcom1::afn, kdkxcom1::fllnam, kdkxcom1::fltyp, true,
                          "x.har", 5, e),
                   termination::exit_internal, "E-Unexpected FSNO");
}

// A link and its target count as one file under the case-sensitive rule. DATA.HAR and data.har are
// not created here, so the rule decides: different with true, the same with false. Two empty names
// are not the same file, although their text is equal.
TEST_F(RunFilesTest, SameFileByLinkAndCaseRule) {
    write_file("a.har", "x");
    std::filesystem::create_symlink(path("a.har"), path("link.har"));
    EXPECT_TRUE(file_identity::same_file(path("a.har"), path("link.har"), run_file_names::rule(true)));
    EXPECT_FALSE(file_identity::same_file(path("a.har"), path("b.har"), run_file_names::rule(true)));
    EXPECT_FALSE(file_identity::same_file(path("DATA.HAR"), path("data.har"), run_file_names::rule(true)));
    EXPECT_TRUE(file_identity::same_file(path("DATA.HAR"), path("data.har"), run_file_names::rule(false)));
    EXPECT_FALSE(file_identity::same_file("", "", run_file_names::rule(true)));
}

}  // namespace
