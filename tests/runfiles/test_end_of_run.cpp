// The end-of-run closing of the run's files, its summary lines and the emptying of a directory.
#include "memory/kxmemwf.hpp"
#include "memory/kxrun1.hpp"
#include "runfiles/end_of_run.hpp"
#include "runfiles_fixture.hpp"
#include "support/param_name.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

// The tests share one pattern: open files on units with open_new, set the matching open flags in
// the global modules, end the run through cmf, then check the flags, the disk and the console text
// in `out`. The flags and units are process-wide, so a test that sets unusual ones has to put them
// back.
class EndOfRun : public RunFilesTest {
protected:
    // The base set-up comes first because `dir` is used below. The Command file has a bare name
    // and a known current directory, from which the normal end builds the full path that it
    // prints.
    void SetUp() override {
        RunFilesTest::SetUp();
        kxrun1::reset();
        vtbas1_variables::cmdfil = "run.cmf";
        vtbas1_variables::currentdirectory = dir.string();
        vtbas1_variables::currentdirectoryknown = true;
    }
    // A new file on a new unit; the unit is stored in `unit`.
    void open_new(std::int32_t& unit, const std::string& name, const char* ftype = "formatted") {
        // Sets no open flag: the caller must also set the flag that belongs to the unit, since
        // that is how kxcmf learns of the file. A failed ASSERT_TRUE leaves this helper, not the
        // calling test.
        std::string e;
        vtuni2("new", unit, "TSTUN ", e);
        bool ok = false;
        opflpn(unit, name, "new", ftype, ok, e);
        ASSERT_TRUE(ok);
    }
    // Varies just what the tests need and fixes the other arguments. `e` works both ways: empty on
    // entry means a normal end, while a text such as "E-Failed earlier" makes kxcmf take the error
    // path.
    void cmf(std::string& e, bool pgdsim = false, bool abtsim = false, std::int32_t nmstsl = 1,
             vt::array1<std::int32_t> mstsl = vt::array1<std::int32_t>(3, 0)) {
        kxcmf(false, false, false, false, pgdsim, false, false, false, abtsim, true, "", "", "",
              solution_method::euler, false, false, rdtun, rdtop, true, 0, 1, nmstsl, mstsl, 0, false, e);
    }
    // Unit and open flag that kxcmf receives as arguments rather than through a global module; it
    // clears the flag once the file is closed.
    std::int32_t rdtun = 0;
    bool rdtop = false;
};

TEST_F(EndOfRun, DataOnlyRunKeepsAuxiliaryAndDisplayFiles) {
    open_new(kxun1::axsun, path("m.axs"));
    open_new(kxun1::axtun, path("m.axt"));
    open_new(kxrun1::dspun, path("run.dis"));
    open_new(rdtun, path("rdt.tmp"));
    // open_new has filled in the units; these flags now tell kxcmf that the four files are open.
    // After the call all four must be false, whether the file was kept or deleted.
    kxlg1::axsop = kxlg1::axtop = kxlg1::dspop = rdtop = true;
    const std::int32_t rpt = open_report(path("run.rpt"));
    std::string e;
    cmf(e);
    // The report is closed before it is read back, so that no text is still waiting in a buffer.
    close_unit(rpt);
    EXPECT_EQ(e, "");
    EXPECT_FALSE(kxlg1::axsop || kxlg1::axtop || kxlg1::dspop || rdtop);
    EXPECT_TRUE(std::filesystem::exists(path("m.axs")));
    EXPECT_TRUE(std::filesystem::exists(path("run.dis")));
    EXPECT_FALSE(std::filesystem::exists(path("rdt.tmp")));
    EXPECT_NE(out.text().find("Display file is"), std::string::npos);
    EXPECT_NE(out.text().find("(Inputs have been taken from the Command file \"" + path("run.cmf") + "\")\n"),
              std::string::npos)
        << out.text();
    EXPECT_EQ(read_file(path("run.rpt")), "");  // no Solution file: no summary
}

TEST_F(EndOfRun, ErrorEndDeletesIncompleteFilesAndShortensCommandFileLine) {
    open_new(kxun1::eqsun, path("m.eq"));
    open_new(kxun1::saveun, path("lu.new"));
    kxlg1::eqsop = kxlg1::savelu = true;
    // Set on purpose although the end is an error: the line about a rewritten Command file must
    // stay out even when this flag is true.
    kxbas1::newcmffilewritten = true;
    std::string e = "E-Failed earlier";
    cmf(e);
    EXPECT_FALSE(std::filesystem::exists(path("m.eq")));
    EXPECT_FALSE(std::filesystem::exists(path("lu.new")));
    EXPECT_FALSE(kxlg1::eqsop || kxlg1::savelu);
    EXPECT_NE(out.text().find("(Incomplete new Equations file has been deleted.)"), std::string::npos);
    EXPECT_NE(out.text().find("(Incomplete new LU file has been deleted.)"), std::string::npos);
    // After an error the Command file is given by its bare name on a line of its own, not with the
    // full path and brackets of a normal end.
    EXPECT_NE(out.text().find("\n \n Inputs have been taken from the Command file\n run.cmf\n"), std::string::npos);
    EXPECT_EQ(out.text().find("This Command file was produced"), std::string::npos);
}

// The memory-sharing work files, the condensed work file and a master's servant directories:
// deleted, or all kept under debug switch 124.
TEST_F(EndOfRun, WorkFilesOfMemorySharingAndServants) {
    // Both passes need the whole set-up again, because the first one deletes what it is given.
    // SCOPED_TRACE shows in a failure message which value of `keep` was running.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        namespace wf = kxmemwf;
        wf::reset();
        kxdebg::reset();
        if (keep) kxdebg::debg(124) = 1;
        // The members are references to the globals, so one loop can set and check five sets of
        // variables. Assigning through a const work_file still works, as const does not reach
        // through a reference member.
        struct work_file {
            bool& use;
            bool& open;
            std::int32_t& unit;
            const char* name;
        };
        const std::vector<work_file> files{{wf::usefgawk, wf::fgawkop, wf::fgawkun, "w.fak"},
                                           {wf::usemvwk, wf::mvwkop, wf::mvwkun, "w.mvk"},
                                           {wf::usesol1wk, wf::sol1wkop, wf::sol1wkun, "w.s1k"},
                                           {wf::usemstsolwk, wf::mstsolwkop, wf::mstsolwkun, "w.msk"},
                                           {wf::usesimwk, wf::simwkop, wf::simwkun, "w.smk"}};
        for (const work_file& f : files) {
            open_new(f.unit, path(f.name), "unformatted");
            f.use = f.open = true;
        }
        // The temporary stream closes at the end of the statement, so the file is complete on
        // disk. This file has no unit: kxcmf knows it by its flag and name alone.
        std::ofstream(path("w.cdk")) << "x";
        wf::iscndwkfil = true;
        wf::cndwkfil = path("w.cdk");
        const std::string servant = path("servant2");
        std::filesystem::create_directories(servant);
        // With a file inside, the servant directory can be removed only together with its
        // contents.
        std::ofstream(servant + "/job.txt") << "x";
        mslave::ismaster = true;
        // The two lists run in parallel: the second entry is true here and the second directory is
        // named below, so that is the one directory to be deleted.
        mslave::dokmstslbyslave = {false, true, false};
        mslave::slaveworkdir = {"", servant, ""};
        std::string e;
        cmf(e);
        EXPECT_EQ(e, "");
        for (const work_file& f : files) {
            // The units are closed in both passes; switch 124 decides only whether the files stay
            // on disk.
            EXPECT_FALSE(f.open) << f.name;
            EXPECT_EQ(std::filesystem::exists(path(f.name)), keep) << f.name;
        }
        EXPECT_EQ(std::filesystem::exists(path("w.cdk")), keep);
        EXPECT_EQ(wf::iscndwkfil, keep);
        EXPECT_EQ(std::filesystem::exists(servant), keep);
        // Clears what the `keep` pass leaves behind. After the deleting pass there is nothing to
        // find, which std::filesystem::remove and remove_all accept without an error.
        for (const char* f : {"w.fak", "w.mvk", "w.s1k", "w.msk", "w.smk", "w.cdk"}) std::filesystem::remove(path(f));
        std::filesystem::remove_all(servant);
    }
    // Put back by hand, because a later test would otherwise still run as a master with a servant
    // directory.
    mslave::ismaster = false;
    mslave::dokmstslbyslave = {};
    mslave::slaveworkdir = {};
    kxmemwf::reset();
}

TEST_F(EndOfRun, RewrittenCommandFileIsNamed) {
    kxbas1::newcmffilewritten = true;
    kxbas1::origcmfname = "orig.cmf";
    std::string e;
    cmf(e);
    EXPECT_NE(out.text().find(" [This Command file was produced by inserting command-line parameter values    into "
                              "the original Command file \"orig.cmf\".]"),
              std::string::npos);
}

TEST_F(EndOfRun, SummaryLinesOfTwoCalculations) {
    const std::int32_t rpt = open_report(path("run.rpt"));
    open_new(kxun1::slnun, path("run.sl4"), "header");
    // Both flags are needed: slnop says that the Solution file is open, kpsln that it is to be
    // kept. With slnop alone a normal end stops with "E-SLN should be kept".
    kxlg1::slnop = kxlg1::kpsln = true;
    vt::array1<std::int32_t> mstsl(3, 0);
    mstsl(1) = 4;
    mstsl(2) = 8;
    std::string e;
    // With nmstsl = 2 the summary lists entries 1 and 2, giving "Solution steps 1 = 4" and
    // "Solution steps 2 = 8"; the third entry does not appear.
    cmf(e, true, false, 2, std::move(mstsl));
    close_unit(rpt);
    EXPECT_TRUE(std::filesystem::exists(path("run.sl4")));
    // Compares the whole report, so an extra line, a missing line or a changed order fails as
    // well.
    EXPECT_EQ(read_file(path("run.rpt")),
              "Solution file = " + path("run.sl4") +
                  "\n"
                  "Cumulative solutions = yes\n"
                  "Individual solutions = no\n"
                  "Subtotal solutions = no\n"
                  "Levels solutions = yes\n"
                  "Levels STLV = yes\n"
                  "Number multistep solutions = 2\n"
                  "Solution steps 1 = 4\n"
                  "Solution steps 2 = 8\n"
                  "Number subintervals = 1\n"
                  "Solution method = euler\n"
                  "Automatic accuracy = no\n"
                  "Number complementarities = 0\n");
}

TEST_F(EndOfRun, AbandonedSimulationDeletesSolutionFile) {
    open_new(kxun1::slnun, path("run.sl4"), "header");
    kxlg1::slnop = kxlg1::kpsln = true;
    std::string e;
    // `e` is empty, so it is abtsim alone that causes the deletion, and it overrides kpsln.
    cmf(e, true, true);
    EXPECT_FALSE(std::filesystem::exists(path("run.sl4")));
}

// Holds addresses, not values: the cases are built before a test runs, and the unit number is
// known only once open_new has filled it in.
struct internal_case {
    bool* flag;
    std::int32_t* unit;
    const char* regex;
};

class KxcmfInternal : public EndOfRun, public ::testing::WithParamInterface<internal_case> {};

TEST_P(KxcmfInternal, NormalEndWithAFileThatShouldBeKept) {
    const internal_case c = GetParam();
    std::string e;
    // One flag is set without the setting that would justify an open file at a normal end of a
    // simulation. Both the exit code and the message must match.
    VT_EXPECT_STOP(
        {
            open_new(*c.unit, path("f"));
            *c.flag = true;
            cmf(e, true);
        },
        termination::exit_internal, c.regex);
}

// The test names are made from the messages, so two cases must not share a message: GoogleTest
// needs unique names.
INSTANTIATE_TEST_SUITE_P(Cases, KxcmfInternal,
                         ::testing::Values(internal_case{&kxlg1::eqsop, &kxun1::eqsun, "E-EQS should be kept"},
                                           internal_case{&kxlg1::bcvop, &kxun1::bcvun,
                                                         "E-BCVOP should not be true if USOEBC is false"},
                                           internal_case{&kxlg1::slnop, &kxun1::slnun, "E-SLN should be kept"},
                                           internal_case{&kxlg1::slxop, &kxun1::slxun, "E-SLX should be kept"},
                                           internal_case{&kxlg1::savelu, &kxun1::saveun,
                                                         "E-SAVELU should be false"}),
                         [](const ::testing::TestParamInfo<internal_case>& i) { return vt_test::param_name(i.param.regex); });

TEST_F(EndOfRun, WorkFilesKeptUnderDebugSwitch) {
    open_new(kxun1::swkun, path("w.swk"));
    open_new(kxun1::exsun, path("x.exs"));
    kxlg1::swkop = kxlg1::exsop = true;
    // Switch 124 spares the first file but not the second, which is deleted in either case.
    kxdebg::debg(124) = 1;
    std::string e;
    cmf(e);
    EXPECT_TRUE(std::filesystem::exists(path("w.swk")));
    EXPECT_FALSE(std::filesystem::exists(path("x.exs")));
}

TEST_F(EndOfRun, VtdfldRemovesFilesAndLinksOnly) {
    namespace fs = std::filesystem;
    const fs::path d = dir / "work";
    fs::create_directories(d / "sub");
    write_file("work/a.txt", "a");
    write_file("work/sub/keep.txt", "k");
    write_file("outside.txt", "o");
    fs::create_symlink(dir / "outside.txt", d / "link.txt");
    // Leads back to the parent of the directory being emptied. Following it instead of removing
    // the link would put outside.txt at risk.
    fs::create_directory_symlink(dir, d / "dirlink");
    std::string e;
    vtdfld(d.string(), e);
    EXPECT_EQ(e, "");
    EXPECT_FALSE(fs::exists(d / "a.txt"));
    // symlink_status looks at the link itself. A plain exists follows it and would also be false
    // for a link left behind with its target gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(d / "link.txt")));
    EXPECT_TRUE(fs::exists(dir / "outside.txt"));
    EXPECT_TRUE(fs::exists(d / "sub" / "keep.txt"));
}

TEST_F(EndOfRun, VtdfldRefusesBlankCurrentAndRoot) {
    // The spellings with extra slashes make sure that the refusal does not rest on comparing with
    // "." and "/" alone.
    for (const char* name : {"", "  ", ".", "./", "/", "//"}) {
        std::string e;
        VT_EXPECT_STOP(vtdfld(name, e), termination::exit_internal, "E-Directory not to be emptied");
    }
}

}  // namespace
