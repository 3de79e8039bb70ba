// The extra-statement driver: the walk over the command-file store, the Extra statements and
// Information files, and the stops after faulty statements.
#include <string>
#include <vector>

#include "extra_fixture.hpp"
#include "extrastatements/extra_driver.hpp"

namespace {

namespace t = kdkxcom1;

// Runs kxpeac over statements placed in the command-file store, then checks the rows it enters in
// the kdkxcom1 tables, the work files left in the run directory and the messages of runs that
// stop. One test goes below the driver instead, writing records between kxpebg and kxpend and
// reading them back. The tables are globals, so a test sets the counts it relies on before it
// calls run(), and run() leaves its results in the fixture's members for the checks that follow.
class DriverTest : public ExtraTest {
protected:
    std::int32_t exsun = 0;
    bool exsop = false, exsuse = false;

    // With allexs false the walk refuses an extra statement and stops, as FatalChecksOfTheWalk
    // expects; the other tests leave it true.
    void run(bool allexs = true) {
        std::string e;
        kxpeac(exsun, exsop, exsuse, allexs, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, vtcm::mmcmch, vtcm::cmch,
               true, 0, e);
    }
};

TEST_F(DriverTest, NoExtraStatements) {
    store({"method = euler ;", "steps = 2 4 6 ;"});
    run();
    EXPECT_NE(out.text().find("  [Starting to check \"extra\" statements on the Command file.]\n"), std::string::npos);
    EXPECT_NE(out.text().find("  [Finished checking \"extra\" statements on the Command file.]\n"), std::string::npos);
    EXPECT_TRUE(exsop);
    EXPECT_FALSE(exsuse);
    EXPECT_TRUE(vtio::is_open(exsun));
    EXPECT_EQ(listing(), std::vector<std::string>{"run.exs"});
    // The work file is created and left open, but with nothing to record it has no bytes, not even
    // an end record.
    EXPECT_EQ(std::filesystem::file_size(dir / "run.exs"), 0u);
    EXPECT_EQ(t::numig, 0);
    EXPECT_TRUE(qrl1::quorin);
    EXPECT_FALSE(qrl1::kxprog);
}

TEST_F(DriverTest, FileAndPostsimStatementsEnterTheirRows) {
    t::numig = 3;  // the model's own groups
    t::numss = 2;
    t::sspostsim(1) = t::sspostsim(2) = 'n';
    store({"xpostsim (begin) ;", "xfile (new, text) out \"out.csv\" ;", "method = euler ;", "xpostsim (end) ;",
           "xfile in2 ;", "xfile   ignored ;"});
    // A negative end position makes the walk pass over statement 6. Of the other five, "method" is
    // no extra statement, so four rows follow the 3 already there and numig ends at 7.
    vtcm::cmst(6) = -vtcm::cmst(6);  // taken by another reader
    run();
    ASSERT_EQ(t::numig, 7) << out.text();
    EXPECT_EQ(t::igtp(4), "ps");
    EXPECT_EQ(t::igtp(5), "fl");
    EXPECT_EQ(t::igtp(6), "ps");
    EXPECT_EQ(t::igtp(7), "fl");
    EXPECT_EQ(t::igpostsim(4), 'n');  // marked before the statement switched
    EXPECT_EQ(t::igpostsim(5), 'y');
    // The same order holds at the end: the "(end)" statement itself is still marked 'y', and only
    // the xfile after it, row 7, goes back to 'n'.
    EXPECT_EQ(t::igpostsim(6), 'y');
    EXPECT_EQ(t::igpostsim(7), 'n');
    for (int k = 4; k <= 7; ++k) EXPECT_EQ(t::ncsrig(k), 0);
    EXPECT_EQ(nssbfi::nssbefig, 2);
    ASSERT_EQ(t::numfl, 2);
    EXPECT_EQ(t::fllnam(1), "out");
    EXPECT_EQ(t::flanam(1), "out.csv");
    EXPECT_EQ(t::fllnam(2), "in2");
    // File and postsim statements alone do not set exsuse, although four of them were taken; the
    // set statements in test_set_subset.cpp do.
    EXPECT_FALSE(exsuse);
    EXPECT_EQ(listing(), std::vector<std::string>{"run.exs"});
}

TEST_F(DriverTest, RecordsEndRecordAndRewind) {
    std::string e;
    bool infop = false;
    vtunit("new", kdunits::infun, e);
    kxpebg(exsun, exsop, kdunits::infun, infop, e);
    EXPECT_EQ(listing(), (std::vector<std::string>{"run.exs", "run.inx"}));
    write_extra_record(exsun, "st", 4, "KXPEST", e);
    write_extra_record(exsun, "ss", 5, "KXPEST", e);
    write_extra_record(exsun, "wr", 123456, "KXPE3T", e);
    kxpend(exsun, true, kdunits::infun, infop, e);
    EXPECT_FALSE(infop);
    // kxpend takes run.inx away and keeps the work file, which is still to be read.
    EXPECT_EQ(listing(), std::vector<std::string>{"run.exs"});
    // Read back from the rewound file through the record layer.
    std::vector<std::pair<std::string, std::int32_t>> got;
    std::string kind, msg;
    std::int32_t igno = -1;
    while (read_extra_record(exsun, kind, igno, msg) == 0) got.emplace_back(kind, igno);
    // The "dn" record with number 0 was added by kxpend, not by the calls above. The unit was also
    // rewound, so reading starts at "st" and ends when the status is no longer 0.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::int32_t>>{{"st", 4}, {"ss", 5}, {"wr", 123456}, {"dn", 0}}));
    // Golden bytes of the end record: length 10, four blanks, "dn", 0, length 10.
    std::string all = slurp(dir / "run.exs");
    // A record takes 4 + 10 + 4 = 18 bytes: the length, then 4 blanks, 2 characters and a 4-byte
    // number, then the length again. The fourth one therefore starts at 3 * 18 = 54.
    ASSERT_EQ(all.size(), 4u * 18u);
    // The explicit 18 is needed because the literal holds zero bytes, and a string built without a
    // length would end at the first of them.
    EXPECT_EQ(all.substr(54), std::string("\x0a\0\0\0    dn\0\0\0\0\x0a\0\0\0", 18));
}

TEST_F(DriverTest, TemporaryNamesWithoutACommandFileRoot) {
    vtbas1_variables::cmdfil = "run.txt";
    store({"method = euler ;"});
    run();
    EXPECT_EQ(listing(), std::vector<std::string>{"vtxx1.exs"});
}

TEST_F(DriverTest, TwoFaultyStatementsStopOnceAfterTheLast) {
    store({"xfile f \"a\" \"b\" ;", "method = euler ;", "xpostsim begin ;"});
    VT_EXPECT_STOP(run(), 1,
                   "statement number 1 near.*More than one actual file name.*statement number 3 near.*"
                   "Expected '\\('.*Stopping because errors have been found in.*"
                   "E-Errors found in \"extra\" statements on Command file");
    // Both work files are gone after a stop for faulty statements.
    EXPECT_EQ(listing(), std::vector<std::string>{});
}

TEST_F(DriverTest, FaultyDisplaysStopTheRunAfterTheLastStatement) {
    store({"xdisplay c ;", "xdisplay d ;"});
    VT_EXPECT_STOP(run(), 1,
                   "statement number 1 near.*Unknown coefficient.*statement number 2 near.*Unknown coefficient.*"
                   "E-Errors found in");
    EXPECT_EQ(listing(), std::vector<std::string>{});
}

TEST_F(DriverTest, AnExistingWorkFileIsLeftAlone) {
    { std::ofstream(dir / "run.exs") << "precious"; }
    store({"xfile f ;"});
    VT_EXPECT_STOP(run(), 1, "UNABLE TO CREATE NEW FILE 'run.exs'.*E-Unable to open EXS file");
    EXPECT_EQ(slurp(dir / "run.exs"), "precious");
    EXPECT_EQ(listing(), std::vector<std::string>{"run.exs"});
    // With run.exs out of the way the second run gets as far as run.inx. When that cannot be
    // created, no run.exs may stay behind, and the file that was there keeps its contents.
    std::filesystem::remove(dir / "run.exs");
    { std::ofstream(dir / "run.inx") << "kept"; }
    VT_EXPECT_STOP(run(), 1, "UNABLE TO CREATE NEW FILE 'run.inx'.*E-Unable to open INF file");
    EXPECT_EQ(listing(), std::vector<std::string>{"run.inx"});
    EXPECT_EQ(slurp(dir / "run.inx"), "kept");
}

TEST_F(DriverTest, FatalChecksOfTheWalk) {
    store({"xfile f ;"});
    VT_EXPECT_STOP(run(false), 1, "Cannot have \"extra\" statements here.*E-Extra statements not allowed");
    EXPECT_EQ(listing(), std::vector<std::string>{});
    // The group table is full at 10, so the row for this one statement would be number 11, the
    // size the message asks for.
    t::numig = 10;
    VT_EXPECT_STOP(run(), 4, "Parameter problem with 'MMNIG'.*Current value is 10 but should be at least 11");
    t::numig = 0;
    t::numfl = 10;
    VT_EXPECT_STOP(run(), 4, "Parameter problem with 'MMNFL'");
    t::numfl = 0;
    t::numst = 2;
    t::stpostsim(1) = 'n';
    t::stnam(2) = "COM";
    t::stpostsim(2) = '?';
    t::numss = 1;
    // The subset points to set 2 as the smaller and set 1 as the larger, so its message names
    // "COM" and then "ALL". Both bad values have to be listed before the run stops.
    t::ssltsn(1) = 2;
    t::ssbgsn(1) = 1;
    t::stnam(1) = "ALL";
    t::sspostsim(1) = 'x';
    VT_EXPECT_STOP(run(), 4,
                   "STPOSTSIM\\(2\\)=\"\\?\" - bad value - STNAM here is \"COM\".*"
                   "SSPOSTSIM\\(1\\)=\"x\" - bad value STNAM\\(LITSN\\)=\"COM\" and STNAM\\(BIGSN\\)=\"ALL\" here.*"
                   "E-Bad ST/SSPOSTSIM - see earlier messages");
}

}  // namespace
