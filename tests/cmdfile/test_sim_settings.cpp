// Settings of a simulating run: complementarity tolerances, component lists and the approximate
// run's settings; the master's servant log copy and servant stop file.
#include <gtest/gtest.h>

#include "cmdfile/cmdfile_fixture.hpp"
#include "cmdfile/complementarity_settings.hpp"
#include "cmdfile/cplog.hpp"
#include "cmdfile/servant_files.hpp"
#include "closure/run_state.hpp"
#include "memory/sim_stores.hpp"
#include "platform/record_io.hpp"
#include "support/stop_cases.hpp"

namespace {

class SimSettings : public CmdFileTest {
protected:
    void SetUp() override {
        CmdFileTest::SetUp();
        // Units other tests of this program left open would be handed out again by the new pool.
        std::string msg;
        vtio::close_all_units(msg);
        closure_state::reset();
        // Three complementarities; the name is characters 4 to 23 of the record.
        qrcomp::numcp = 3;
        qrcomp::cpchar.resize(3);
        qrcomp::cpeactol.resize(3);
        qrcomp::cpbactol.resize(3);
        const char* names[] = {"c1", "C2", "LongComplementarity"};
        for (std::int32_t k = 1; k <= 3; ++k) qrcomp::cpchar(k) = vt::pad("abc" + std::string(names[k - 1]), 63);
    }
    void TearDown() override {
        qrcomp::numcp = 0;
        CmdFileTest::TearDown();
    }
    void tolerances(const std::string& text) {
        std::string e;
        load(text);
        kxcpbt(true, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, e);
    }
};

struct tol_case {
    const char* text;
    float expr[3];
    float var[3];
};

TEST_F(SimSettings, ToleranceStatements) {
    constexpr float d = 2.0e-5f;
    const tol_case cases[] = {
        {"", {d, d, d}, {d, d, d}},
        {"complementarity tolerance = 1.0e-3 ;\ncomplementarity variable_tolerance = 1.0e-4 C1 ;\n",
         {1e-3f, 1e-3f, 1e-3f}, {1e-4f, 1e-3f, 1e-3f}},
        // The value for one complementarity beats the whole model's, whatever the order.
        {"complementarity expression_tolerance = 5 c2 ;\ncomplementarity expression_tolerance = 7 ;\n",
         {7, 5, 7}, {d, d, d}},
        {"complementarity expression_tolerance = 1.0e-3 ;\n", {1e-3f, 1e-3f, 1e-3f}, {d, d, d}},
        {"complementarity tolerance = 3 longcomplementarity ;\ncomplementarity variable_tolerance = 4 ;\n",
         {d, d, 3}, {4, 4, 3}},
    };
    for (const tol_case& c : cases) {
        SCOPED_TRACE(c.text);
        tolerances(c.text);
        for (std::int32_t k = 1; k <= 3; ++k) {
            EXPECT_EQ(qrcomp::cpeactol(k), c.expr[k - 1]) << k;
            EXPECT_EQ(qrcomp::cpbactol(k), c.var[k - 1]) << k;
        }
    }
    std::string e;
    qrcomp::cpeactol(2) = 9.0f;
    kxcpbt(false, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, e);
    EXPECT_EQ(qrcomp::cpeactol(2), d);
}

TEST_F(SimSettings, ToleranceRefusals) {
    using vt_test::stop_case;
    const auto run = [this](const char* text) { return [this, text](std::string&) { tolerances(text); }; };
    const stop_case cases[] = {
        {"letters", run("complementarity tolerance = abc ;\n"), 1,
         "Expected real value for complementarity tolerance(.|\n)*E-real value complementarity tolerance not valid"},
        {"name", run("complementarity tolerance = 1 c9 ;\n"), 1,
         "Complementarity name \"c9\" not in model(.|\n)*E-Complementarity name not found"},
        {"both whole model",
         run("complementarity expression_tolerance = 1 ;\ncomplementarity tolerance = 2 ;\n"), 1,
         "Complementarity expression_tolerance has already been set.(.|\n)*E-conflict in setting complementarity "
         "tolerance"},
        {"same name twice", run("complementarity tolerance = 1 c1 ;\ncomplementarity tolerance = 2 C1 ;\n"), 1,
         "Complementarity tolerance for complementarity C1 has already been set."},
    };
    std::string e;
    vt_test::expect_stops(cases, e);
}

TEST_F(SimSettings, ComponentListsFromStates) {
    // Variable 1 all exogenous, variable 2 mixed, variable 3 all endogenous.
    const vt::array1<std::int32_t> ncp{2, 3, 1};
    vt::array1<std::int32_t> excmp, endcmp, shcomp, exl(10), endl(10), shl(10);
    std::int32_t tex = 0, tnd = 0, tsh = 0;
    std::string e;
    kxcpep(6, "xxnxnn", "yynnyn", 3, 3, ncp, 10, excmp, endcmp, tex, exl, tnd, endl, shcomp, tsh, shl, 400,
           kxdebg::debg, e);
    EXPECT_EQ(excmp(1), 2);
    EXPECT_EQ(excmp(2), 1);
    EXPECT_EQ(endcmp(2), 2);
    EXPECT_EQ(endcmp(3), 1);
    ASSERT_EQ(tex, 1);  // only the mixed variable has entries
    EXPECT_EQ(exl(1), 2);
    ASSERT_EQ(tnd, 2);
    EXPECT_EQ(endl(1), 1);
    EXPECT_EQ(endl(2), 3);
    EXPECT_EQ(shcomp(1), 2);
    EXPECT_EQ(shcomp(2), 1);
    ASSERT_EQ(tsh, 1);
    EXPECT_EQ(shl(1), 3);
    VT_EXPECT_STOP(kxcpep(6, "xxnqnn", "yynnyn", 3, 3, ncp, 10, excmp, endcmp, tex, exl, tnd, endl, shcomp, tsh,
                          shl, 400, kxdebg::debg, e),
                   4, "E-Unexpected CPXNAP character q");
}

TEST_F(SimSettings, ApproximateAndAccurateRuns) {
    std::string method = "gragg", e;
    std::int32_t nmstsl = 2, nmstps = 3;
    vt::array1<std::int32_t> mstsl{4, 8, 0};
    bool extrap = true, autacc = true, svef = true, dowr = true, dods = true;
    cpch1::meth0 = "gragg";
    cpin1::nmsts0 = 2;
    cpin1::mstsl0 = {4, 8, 0};
    cplog4::autac0 = true;
    kxcppr("approx", 0, false, method, 1, nmstsl, 3, mstsl, nmstps, extrap, autacc, svef, false, true, dowr, dods,
           true, false, 1, e);
    EXPECT_EQ(method, "euler");
    EXPECT_EQ(nmstsl, 1);
    EXPECT_EQ(nmstps, 1);
    EXPECT_EQ(mstsl(1), 12);
    EXPECT_FALSE(extrap || autacc || dods);
    EXPECT_TRUE(dowr);  // writes wanted at all steps
    EXPECT_NE(out.text().find("===> Beginning approximate complementarity run (12-step Euler)."), std::string::npos);
    kxcppr("accurate", 0, false, method, 1, nmstsl, 3, mstsl, nmstps, extrap, autacc, svef, false, true, dowr, dods,
           true, false, 2, e);
    EXPECT_EQ(method, "gragg");
    EXPECT_EQ(nmstsl, 2);
    EXPECT_EQ(nmstps, 3);
    EXPECT_EQ(mstsl(1), 4);
    EXPECT_EQ(mstsl(2), 8);
    EXPECT_TRUE(extrap && autacc && dowr && dods);
    EXPECT_FALSE(svef);
    EXPECT_NE(out.text().find("===> Beginning accurate complementarity calculation."), std::string::npos);
    using vt_test::stop_case;
    const auto approx = [&](bool usoebc, bool dolev) {
        return [&, usoebc, dolev](std::string&) {
            kxcppr("approx", 5, false, method, 1, nmstsl, 3, mstsl, nmstps, extrap, autacc, svef, false, false, dowr,
                   dods, dolev, usoebc, 1, e);
        };
    };
    const stop_case cases[] = {
        {"usoebc", approx(true, true), 1, "E-Using old Eq/BCV not allowed with complementarities"},
        {"no levels", approx(false, false), 1, "Remove \"levels results = no ;\" statement from CMF file."},
        {"which",
         [&](std::string&) {
             kxcppr("other", 0, false, method, 1, nmstsl, 3, mstsl, nmstps, extrap, autacc, svef, false, false, dowr,
                    dods, true, false, 1, e);
         },
         4, "E-Unexpected WHICH"},
    };
    vt_test::expect_stops(cases, e);
}

// ---- servant files ---------------------------------------------------------------------------

TEST_F(SimSettings, ServantLogCopiedIntoTheMasterLog) {
    mslave::ismaster = true;
    const std::string longline(300, 'z');
    write_file("servant-log.ms0", "first\n\nthird   \n" + longline + "\n");
    write_file("empty.ms0", "");
    mslave::slavelogfile = {path("servant-log.ms0"), path("empty.ms0"), ""};
    std::string e;
    kxaslf(1, e);  // no log: nothing at all
    EXPECT_EQ(out.text(), "");

    constexpr std::int32_t logun = 970;
    vtio::OpenOptions o;
    o.status = "replace";
    std::string msg;
    ASSERT_EQ(vtio::open_unit(logun, path("master.log"), o, msg), 0) << msg;
    vtslog(true, logun, "b", e);
    vtsefo(false, e);
    kxaslf(1, e);
    kxaslf(2, e);
    vtslog(false, 0, "b", e);
    vtio::close_unit(logun, false, msg);
    const std::string log = read_file(dir / "master.log");
    const std::string begin1 = "  &&& SERVANT LOG && Begin servant log file for multi-step calculation number 1.";
    const std::string end1 = "  &&& SERVANT LOG && End of servant log file for multi-step calculation number 1.";
    const std::size_t b = log.find(begin1), en = log.find(end1);
    ASSERT_NE(b, std::string::npos);
    ASSERT_NE(en, std::string::npos);
    EXPECT_NE(log.find("first\n \nthird\n" + std::string(256, 'z') + "\n"), std::string::npos);
    EXPECT_EQ(log.find(std::string(257, 'z')), std::string::npos);
    // The copied lines reach the log only; the marker lines reach the terminal as well.
    EXPECT_EQ(out.text().find("third"), std::string::npos);
    EXPECT_NE(out.text().find("Appending servant log from KMSTSL=1 to master log file"), std::string::npos);
    // An empty servant log: the two markers with nothing between them but their own blank lines.
    const std::size_t b2 = log.find("Begin servant log file for multi-step calculation number 2.");
    const std::size_t e2 = log.find("  &&& SERVANT LOG && End of servant log file for multi-step calculation number 2.");
    ASSERT_NE(b2, std::string::npos);
    ASSERT_NE(e2, std::string::npos);
    const std::string between = log.substr(b2, e2 - b2);
    EXPECT_EQ(between.find_first_not_of(" \n", between.find('\n')), std::string::npos) << between;

    mslave::ismaster = false;
    VT_EXPECT_STOP(kxaslf(1, e), 4, "E-Non-master should not call this routine");
}

TEST_F(SimSettings, ServantStopFile) {
    mslave::slavestopfile = {"", path("servant-stop"), ""};
    write_file("servant-stop", "old content\nsecond line\n");
    std::string e = "caller's text";
    kxcssf(2, e);
    kxcssf(2, e);
    EXPECT_EQ(read_file(dir / "servant-stop"), "slave-stop\n");
    EXPECT_EQ(e, "caller's text");
    // A directory that does not exist: no stop file, the caller's text untouched, the run goes on.
    mslave::slavestopfile[0] = path("nodir/servant-stop");
    kxcssf(1, e);
    EXPECT_EQ(e, "caller's text");
    EXPECT_FALSE(std::filesystem::exists(dir / "nodir"));
}

}  // namespace
