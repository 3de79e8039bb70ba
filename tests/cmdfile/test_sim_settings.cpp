// Settings of a simulating run: complementarity tolerances, component lists and the approximate
// run's settings; the master's servant log copy and servant stop file.
#include <gtest/gtest.h>

#include "cmdfile/cmdfile_fixture.hpp"
#include "cmdfile/complementarity_settings.hpp"
#include "cmdfile/cplog.hpp"
#include "cmdfile/kxrcw1.hpp"
#include "cmdfile/kxrcw2.hpp"
#include "cmdfile/range_test_modes.hpp"
#include "cmdfile/servant_files.hpp"
#include "cmdfile/solution_method.hpp"
#include "cmdfile/solution_modes.hpp"
#include "programs/program_blocks.hpp"
#include "closure/end_of_run.hpp"
#include "closure/run_state.hpp"
#include "memory/sim_stores.hpp"
#include "platform/record_io.hpp"
#include "runtime/vtrcon.hpp"
#include "support/scripted_terminal.hpp"
#include "support/stop_cases.hpp"

namespace {

// Every test of this fixture starts from the same small model: three complementarities held in the
// global qrcomp arrays, which the routines under test read and write directly. A test that changes
// those arrays therefore needs no clean-up of its own, because SetUp fills them again.
class SimSettings : public CmdFileTest {
protected:
    // The base class must be set up first. The count and the three arrays then have to agree,
    // since the routines index them from 1 up to numcp.
    void SetUp() override {
        CmdFileTest::SetUp();
        closure_state::reset();
        // Three complementarities; the name is characters 4 to 23 of the record.
        qrcomp::numcp = 3;
        // The arrays are sized before the loop below writes names into them. The two tolerance
        // arrays get no values here, so a test must call kxcpbt before it reads them.
        qrcomp::cpchar.resize(3);
        qrcomp::cpeactol.resize(3);
        qrcomp::cpbactol.resize(3);
        const char* names[] = {"c1", "C2", "LongComplementarity"};
        // The filler "abc" takes characters 1 to 3, so the name starts at character 4.
        // "LongComplementarity" has 19 letters and ends at character 22, just inside the field.
        // Index k runs from 1 in the store and from 0 in the C array, hence k - 1.
        for (std::int32_t k = 1; k <= 3; ++k) qrcomp::cpchar(k) = vt::pad("abc" + std::string(names[k - 1]), 63);
    }
    // Setting the count to zero leaves a later test in this process without complementarities,
    // even though the arrays keep their three entries.
    void TearDown() override {
        qrcomp::numcp = 0;
        CmdFileTest::TearDown();
    }
    // Loads the text as a command file and then has kxcpbt work out the tolerances from the
    // statement stores in vtcm. Results are left in qrcomp::cpeactol and qrcomp::cpbactol, where
    // the caller reads them. The load must come first, or the statements of the previous text
    // would be judged.
    void tolerances(const std::string& text) {
        std::string e;
        load(text);
        kxcpbt(true, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, e);
    }
};

// One command file and the tolerances it must give: expr is compared with cpeactol and var with
// cpbactol, both in the order c1, C2, LongComplementarity.
struct tol_case {
    const char* text;
    float expr[3];
    float var[3];
};

TEST_F(SimSettings, ToleranceStatements) {
    // The tolerance a complementarity gets when no statement covers it, either by name or for the
    // whole model.
    constexpr float d = 2.0e-5f;
    // A plain "tolerance" sets both kinds. In the second case 1.0e-3 goes to all six values and
    // the variable_tolerance for C1 then replaces one of them, giving {1e-4, 1e-3, 1e-3}. In the
    // last case the named 3 holds for both kinds of the third complementarity, so the later
    // whole-model 4 reaches just the first two. Names match whatever their case: "C1" finds c1 and
    // "c2" finds C2.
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
    // The cases share the global arrays without a reset between them, so each expected row also
    // shows that kxcpbt starts from the defaults and not from what the case before left.
    for (const tol_case& c : cases) {
        SCOPED_TRACE(c.text);
        tolerances(c.text);
        for (std::int32_t k = 1; k <= 3; ++k) {
            // The comparison of floats is exact, so the number read from the text must round to
            // the same float as the literal in the table.
            EXPECT_EQ(qrcomp::cpeactol(k), c.expr[k - 1]) << k;
            EXPECT_EQ(qrcomp::cpbactol(k), c.var[k - 1]) << k;
        }
    }
    std::string e;
    // A value no statement gave is planted, so that finding the default afterwards proves the call
    // with false wrote the tolerance and did not just leave it alone.
    qrcomp::cpeactol(2) = 9.0f;
    kxcpbt(false, vtcm::mmcmch, vtcm::cmch, vtcm::mmcm, vtcm::cmst, vtcm::cmen, vtcm::ncm, e);
    EXPECT_EQ(qrcomp::cpeactol(2), d);
}

TEST_F(SimSettings, ToleranceRefusals) {
    using vt_test::stop_case;
    // Wraps a command file in the callable that stop_case expects. The closure keeps the pointer
    // to the text, which stays valid because the texts are string literals. The string passed in
    // is unused, since tolerances has its own.
    const auto run = [this](const char* text) { return [this, text](std::string&) { tolerances(text); }; };
    // The patterns join the explanation and the final error line with (.|\n)* because a plain dot
    // need not match a line break. In "both whole model" the clash is on the expression tolerance,
    // which the plain "tolerance" would set a second time; one whole-model and one named statement
    // are allowed together. In the last case c1 and C1 count as one name.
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

// The two state strings hold one character per component, variable after variable. With counts 2,
// 3 and 1, "xxnxnn" splits into xx, nxn, n and "yynnyn" splits into yy, nny, n.
TEST_F(SimSettings, ComponentListsFromStates) {
    // Variable 1 all exogenous, variable 2 mixed, variable 3 all endogenous.
    const vt::array1<std::int32_t> ncp{2, 3, 1};
    // The three count arrays are passed in empty, while the three lists are given room for 10
    // entries, the size also passed to the call.
    vt::array1<std::int32_t> excmp, endcmp, shcomp, exl(10), endl(10), shl(10);
    std::int32_t tex = 0, tnd = 0, tsh = 0;
    std::string e;
    kxcpep(6, "xxnxnn", "yynnyn", 3, 3, ncp, 10, excmp, endcmp, tex, exl, tnd, endl, shcomp, tsh, shl, 400,
           kxdebg::debg, e);
    // Counts are per variable: both components of variable 1 and one of variable 2 are exogenous,
    // which leaves two endogenous in variable 2 and one in variable 3.
    EXPECT_EQ(excmp(1), 2);
    EXPECT_EQ(excmp(2), 1);
    EXPECT_EQ(endcmp(2), 2);
    EXPECT_EQ(endcmp(3), 1);
    ASSERT_EQ(tex, 1);  // only the mixed variable has entries
    // List entries are component numbers within their own variable, not positions in the whole
    // string: the x in nxn is component 2, though it is the fourth character of "xxnxnn". The
    // endogenous list holds the other two, 1 and 3.
    EXPECT_EQ(exl(1), 2);
    ASSERT_EQ(tnd, 2);
    EXPECT_EQ(endl(1), 1);
    EXPECT_EQ(endl(2), 3);
    EXPECT_EQ(shcomp(1), 2);
    EXPECT_EQ(shcomp(2), 1);
    // Variable 1 is shocked in full and variable 3 not at all, so neither needs list entries. Just
    // the y in nny is listed, as component 3.
    ASSERT_EQ(tsh, 1);
    EXPECT_EQ(shl(1), 3);
    // The fourth character is now q, neither x nor n. The call must stop on it instead of counting
    // the component as one kind or the other.
    VT_EXPECT_STOP(kxcpep(6, "xxnqnn", "yynnyn", 3, 3, ncp, 10, excmp, endcmp, tex, exl, tnd, endl, shcomp, tsh,
                          shl, 400, kxdebg::debg, e),
                   4, "E-Unexpected CPXNAP character q");
}

// kxcppr is called twice on the same variables: "approx" overwrites the run's settings with those
// of a single Euler solution, and "accurate" must then bring the user's settings back from the
// saved copies in cpch1, cpin1 and cplog4.
TEST_F(SimSettings, ApproximateAndAccurateRuns) {
    solution_method method = solution_method::gragg;
    std::string e;
    std::int32_t nmstsl = 2, nmstps = 3;
    vt::array1<std::int32_t> mstsl{4, 8, 0};
    bool extrap = true, autacc = true, svef = true, dowr = true, dods = true;
    // The saved copies are filled by hand here, so this test depends on kxcppr alone. They hold
    // the same method and step numbers as the local variables.
    cpch1::meth0 = solution_method::gragg;
    cpin1::nmsts0 = 2;
    cpin1::mstsl0 = {4, 8, 0};
    cplog4::autac0 = true;
    // The method, solution count, step numbers and flags are passed as variables because the call
    // changes them. The method goes from Gragg to Euler, the solutions from two to one, and the
    // first step number from 4 to 12.
    kxcppr("approx", 0, false, method, 1, nmstsl, 3, mstsl, nmstps, extrap, autacc, svef, false, true, dowr, dods,
           true, false, 1, e);
    EXPECT_EQ(method, solution_method::euler);
    EXPECT_EQ(nmstsl, 1);
    EXPECT_EQ(nmstps, 1);
    EXPECT_EQ(mstsl(1), 12);
    EXPECT_FALSE(extrap || autacc || dods);
    EXPECT_TRUE(dowr);  // writes wanted at all steps
    EXPECT_NE(out.text().find("===> Beginning approximate complementarity run (12-step Euler)."), std::string::npos);
    // By now the variables hold the approximate run's values, so Gragg, two solutions and steps 4
    // and 8 can come only from the saved copies. nmstps and extrap must come back too, although
    // the test plants no saved copy of them.
    kxcppr("accurate", 0, false, method, 1, nmstsl, 3, mstsl, nmstps, extrap, autacc, svef, false, true, dowr, dods,
           true, false, 2, e);
    EXPECT_EQ(method, solution_method::gragg);
    EXPECT_EQ(nmstsl, 2);
    EXPECT_EQ(nmstps, 3);
    EXPECT_EQ(mstsl(1), 4);
    EXPECT_EQ(mstsl(2), 8);
    EXPECT_TRUE(extrap && autacc && dowr && dods);
    EXPECT_FALSE(svef);
    EXPECT_NE(out.text().find("===> Beginning accurate complementarity calculation."), std::string::npos);
    using vt_test::stop_case;
    // The two flags are captured by value because they are parameters of approx, gone by the time
    // the returned closure runs; the test's own variables outlive it and can be captured by
    // reference. Note the order: kxcppr takes dolev before usoebc, the reverse of the parameters
    // here.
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
             // A first argument that is neither "approx" nor "accurate" must stop the run, so a
             // misspelt name cannot pass as one of the two.
             kxcppr("other", 0, false, method, 1, nmstsl, 3, mstsl, nmstps, extrap, autacc, svef, false, false, dowr,
                    dods, true, false, 1, e);
         },
         4, "E-Unexpected WHICH"},
    };
    vt_test::expect_stops(cases, e);
}

// The user's settings kept before the approximate run come back on the accurate run.
TEST_F(SimSettings, UserSettingsKeptForTheAccurateRun) {
    std::string e;
    // A non-zero count is planted to tell the two calls below apart: the first must leave it at 5
    // and the second must clear it to 0.
    accuracy_summaries::nvalues = 5;
    // With the first flag false the method and the number of solutions are still saved, but the
    // step numbers 2, 4 and 6 are stored as zeros.
    keep_user_run_settings(solution_method::midpoint, 3, vt::array1<std::int32_t>{2, 4, 6}, false, false, e);
    EXPECT_EQ(cpch1::meth0, solution_method::midpoint);
    EXPECT_EQ(cpin1::nmsts0, 3);
    EXPECT_EQ(cpin1::mstsl0, (std::array<std::int32_t, 3>{0, 0, 0}));  // not simulating
    EXPECT_EQ(accuracy_summaries::nvalues, 5);
    keep_user_run_settings(solution_method::gragg, 2, vt::array1<std::int32_t>{4, 8, 16}, true, true, e);
    // Just the first two step numbers belong to the two solutions asked for. The third entry, 16,
    // is not saved and its place holds 0.
    EXPECT_EQ(cpin1::mstsl0, (std::array<std::int32_t, 3>{4, 8, 0}));
    EXPECT_TRUE(cplog4::autac0);
    EXPECT_EQ(accuracy_summaries::nvalues, 0);
    solution_method method = solution_method::gragg;
    std::int32_t nmstsl = 2, nmstps = 2;
    vt::array1<std::int32_t> mstsl{4, 8, 16};
    bool extrap = true, autacc = true, svef = false, dowr = true, dods = true;
    // From here the saved copies come from keep_user_run_settings and not from hand-set values, so
    // this checks that what it stores is what kxcppr reads back.
    kxcppr("approx", 0, false, method, 1, nmstsl, 3, mstsl, nmstps, extrap, autacc, svef, false, true, dowr, dods,
           true, false, 1, e);
    EXPECT_EQ(method, solution_method::euler);
    kxcppr("accurate", 0, false, method, 1, nmstsl, 3, mstsl, nmstps, extrap, autacc, svef, false, true, dowr, dods,
           true, false, 2, e);
    EXPECT_EQ(method, solution_method::gragg);
    EXPECT_EQ(nmstsl, 2);
    EXPECT_EQ(mstsl(1), 4);
    EXPECT_EQ(mstsl(2), 8);
    EXPECT_TRUE(autacc);
}

// ---- servant files ---------------------------------------------------------------------------

TEST_F(SimSettings, ServantLogCopiedIntoTheMasterLog) {
    // kxaslf stops unless this process is the master, as the end of the test shows, so the flag
    // must be set before the first call.
    mslave::ismaster = true;
    const std::string longline(300, 'z');
    // Four kinds of line are tried: an ordinary one, an empty one, one with trailing blanks and
    // one of 300 characters, which is longer than what is copied.
    write_file("servant-log.ms0", "first\n\nthird   \n" + longline + "\n");
    write_file("empty.ms0", "");
    // The calculation number counts from 1 and the list from 0: kxaslf(1, e) takes the first path
    // and kxaslf(2, e) the empty file.
    mslave::slavelogfile = {path("servant-log.ms0"), path("empty.ms0"), ""};
    std::string e;
    kxaslf(1, e);  // no log: nothing at all
    EXPECT_EQ(out.text(), "");

    constexpr std::int32_t logun = 970;
    vtio::OpenOptions o;
    o.status = "replace";
    std::string msg;
    // An ASSERT and not an EXPECT, because the rest of the test reads what was written to this
    // unit.
    ASSERT_EQ(vtio::open_unit(logun, path("master.log"), o, msg), 0) << msg;
    vtslog(true, logun, "b", e);
    vtsefo(false, e);
    kxaslf(1, e);
    kxaslf(2, e);
    // The log is switched off before its unit is closed, so nothing is sent to a closed unit. The
    // file is read back after the close, when the written lines are in it.
    vtslog(false, 0, "b", e);
    vtio::close_unit(logun, false, msg);
    const std::string log = read_file(dir / "master.log");
    const std::string begin1 = "  &&& SERVANT LOG && Begin servant log file for multi-step calculation number 1.";
    const std::string end1 = "  &&& SERVANT LOG && End of servant log file for multi-step calculation number 1.";
    const std::size_t b = log.find(begin1), en = log.find(end1);
    ASSERT_NE(b, std::string::npos);
    ASSERT_NE(en, std::string::npos);
    // The empty line arrives as one blank, the trailing blanks of "third" are dropped and the long
    // line is cut to 256 characters, losing 44. The search text ends with a line break, so a
    // longer line of z would not match.
    EXPECT_NE(log.find("first\n \nthird\n" + std::string(256, 'z') + "\n"), std::string::npos);
    EXPECT_EQ(log.find(std::string(257, 'z')), std::string::npos);
    // The copied lines reach the log only; the marker lines reach the terminal as well.
    EXPECT_EQ(out.text().find("third"), std::string::npos);
    EXPECT_NE(out.text().find("Appending servant log from KMSTSL=1 to master log file"), std::string::npos);
    // An empty servant log: the two markers with nothing between them but their own blank lines.
    const std::size_t b2 = log.find("Begin servant log file for multi-step calculation number 2.");
    // The end marker is searched with its leading text, so that e2 falls at the start of its line
    // and none of the marker is counted as copied content.
    const std::size_t e2 = log.find("  &&& SERVANT LOG && End of servant log file for multi-step calculation number 2.");
    ASSERT_NE(b2, std::string::npos);
    ASSERT_NE(e2, std::string::npos);
    const std::string between = log.substr(b2, e2 - b2);
    // The search starts at the first line break after b2, which skips the rest of the begin
    // marker. Anything but blanks and line breaks before the end marker would be a copied line.
    EXPECT_EQ(between.find_first_not_of(" \n", between.find('\n')), std::string::npos) << between;

    mslave::ismaster = false;
    VT_EXPECT_STOP(kxaslf(1, e), 4, "E-Non-master should not call this routine");
}

// The stop file is a signal to one servant, chosen by a number counted from 1. Slot 2 holds a
// usable path here, and slot 1 later gets one that cannot be created.
TEST_F(SimSettings, ServantStopFile) {
    mslave::slavestopfile = {"", path("servant-stop"), ""};
    // The old content is longer than the new, so a write that did not replace the file would leave
    // part of it behind.
    write_file("servant-stop", "old content\nsecond line\n");
    std::string e = "caller's text";
    kxcssf(2, e);
    // The second call must replace and not append, so the file still holds one "slave-stop" line.
    kxcssf(2, e);
    EXPECT_EQ(read_file(dir / "servant-stop"), "slave-stop\n");
    EXPECT_EQ(e, "caller's text");
    // A directory that does not exist: no stop file, the caller's text untouched, the run goes on.
    mslave::slavestopfile[0] = path("nodir/servant-stop");
    // The list is indexed from 0, so number 1 takes the path just put in slot 0. The call must
    // return normally although the file cannot be written.
    kxcssf(1, e);
    EXPECT_EQ(e, "caller's text");
    EXPECT_FALSE(std::filesystem::exists(dir / "nodir"));
}

// ---- method, steps, subintervals, accuracy, Newton --------------------------------------------

class SolutionPhase : public CmdFileTest {
protected:
    kxondf_args a;
    // Also called by hand between the cases of a table. The reset of the Newton and range-test
    // stores is needed because they are global and would carry one case's statements into the
    // next.
    void SetUp() override {
        CmdFileTest::SetUp();
        newti::reset();
        newtc::reset();
        kxrcw2::reset();
        a = kxondf_args{};
        a.pgdsim = true;
        a.method = solution_method::midpoint;  // no case ends with it: the phase sets the method
    }
    // Output is cleared after the load and before the phase, so out.text() holds what the phase
    // wrote and nothing from reading the command file. Settings made in a by the test must be in
    // place before this call.
    void run(const std::string& text) {
        std::string e;
        load(text);
        out.clear();
        kxondf_solution_phase(a, e);
    }
    // Copies the first nmstsl entries of mstsl. Later entries are not part of the result and are
    // left out of the comparison.
    std::vector<std::int32_t> steps() const {
        return {a.mstsl.data(), a.mstsl.data() + a.nmstsl};
    }
};

// The lines must appear in this order in what was written.
void expect_lines_in_order(const std::string& text, const std::vector<std::string>& lines) {
    std::size_t at = 0;
    for (const std::string& l : lines) {
        const std::size_t f = text.find(l, at);
        // In a helper function an ASSERT leaves just this function, so the first missing line ends
        // the search but the caller goes on with its other checks.
        ASSERT_NE(f, std::string::npos) << "missing or out of order: " << l << "\nin:\n" << text;
        // Moving past the match means one piece of output cannot satisfy two expected lines. Other
        // text may stand between them.
        at = f + l.size();
    }
}

// The command file and the overrides are the input of a case; the rest is what must come out. The
// overrides stand for command-line options, set directly in the arguments of the phase.
struct phase_case {
    const char* what;
    const char* cmf;
    std::function<void(kxondf_args&)> overrides;
    std::vector<std::string> lines;
    solution_method method;
    std::vector<std::int32_t> steps;
    std::int32_t nsint;
    bool extrap;
};

TEST_F(SolutionPhase, EchoesAndSettings) {
    // A function that does nothing is needed for cases without overrides, because the loop calls
    // overrides without testing it and an empty std::function would throw.
    const auto none = [](kxondf_args&) {};
    // A few rules run through the table. Extrapolation is on when there is more than one step
    // number. Johansen and Newton both come out as method euler, Johansen with one step. Automatic
    // accuracy without other statements gives Gragg, steps 2, 4, 6 and two subintervals. A single
    // path solution may have 3 subintervals, which Refusals shows is not allowed for a plain
    // "steps = 4".
    const phase_case cases[] = {
        {"gragg default", "steps = 2 4 6 ;\n", none,
         {" (Method is gragg.)", " (Extrapolating from 2, 4 and 6-step solutions.)",
          " (Range test of initial values will produce warnings.)"},
         solution_method::gragg, {2, 4, 6}, 1, true},
        {"euler single", "method = euler ;\nsteps = 5 ;\nscale equations = yes ;\n", none,
         {"(The equations will be scaled before solving.)", " (Method is euler.)",
          " (Doing a single 5-step euler solution.)"},
         solution_method::euler, {5}, 1, false},
        {"automatic accuracy defaults", "automatic accuracy = yes ;\n", none,
         {"(Automatic accuracy testing will be done.)", "(Using default accuracy figures value of 4.)",
          "(Using default accuracy percent value of 80.00000.)", "(Using default accuracy criterion DATA.)",
          "(Using default minimum subinterval length of 1.0000000E-06.)",
          "(Will STOP - the default - if minimum subinterval length fails.)",
          "(Will range test both updated and extrapolated values.)", " (Method is gragg.)",
          " (Extrapolating from 2, 4 and 6-step solutions.)", "(Setting 2 subintervals initially, by default.)",
          "(Will range test initial values.)"},
         solution_method::gragg, {2, 4, 6}, 2, true},
        {"-aa with statements", "accuracy figures = 6 ;\naccuracy percent = 0 ;\naccuracy criterion = Both ;\n"
                                "minimum subinterval length = 0 ;\nminimum subinterval fails = continue ;\n"
                                "range test updated values = warn ;\nsteps = 1 3 5 ;\nsubintervals = 4 ;\n",
         [](kxondf_args& x) { x.automaticaccuracysetcommandline = true; },
         {"[Doing automatic accuracy (command line)]", "(Accuracy figures set at 6.)",
          "(Accuracy percent set at 0.000000.)", "(Accuracy criterion is both DATA and the SOLUTION.)",
          "(Minimum subinterval length set at 0.000000.)",
          "(Will CONTINUE if minimum subinterval length fails.)",
          "(Range test of updated or extrapolated values willproduce warnings.)",
          " (Number of subintervals is 4.)"},
         solution_method::gragg, {1, 3, 5}, 4, true},
        {"johansen from the command line", "steps = 2 4 6 ;\n",
         [](kxondf_args& x) {
             // The command-line method also overrides the steps of the file: "steps = 2 4 6" is
             // given, yet a single 1-step solution results.
             x.solutionmethodsetcommandline = true;
             x.solutionmethodcommandline = "johansen";
         },
         {"[Method is \"johansen\" (command line)]", " (Using Johansen's method.)"}, solution_method::euler, {1}, 1,
         false},
        {"upper-case letter keeps Johansen", "steps = 2 4 6 ;\n",
         [](kxondf_args& x) {
             // With its capital E the value is not taken as the euler method. The outcome is the
             // same as for "johansen": one step, no extrapolation.
             x.solutionmethodsetcommandline = true;
             x.solutionmethodcommandline = "Euler";
         },
         {" (Using Johansen's method.)"}, solution_method::euler, {1}, 1, false},
        {"-msc=23", "steps = 2 4 6 ;\n",
         [](kxondf_args& x) {
             // The digits are positions in the list of steps, not step numbers: "23" picks the
             // second and third of 2, 4, 6, which leaves 4 and 6.
             x.multistepcalcssetcommandline = true;
             x.multistepcalcscommandline = "23";
         },
         {" [Doing 4 and 6-step solutions (from command line).]", " (Extrapolating from 4 and 6-step solutions.)"},
         solution_method::gragg, {4, 6}, 1, true},
        {"-steps= and -si=", "method = euler ;\nsteps = 2 3 ;\n",
         [](kxondf_args& x) {
             // Steps 3 and 5 replace the 2 and 3 of the file, and 3 subintervals are taken
             // although the file has no subintervals statement.
             x.stepssetcommandline = true;
             x.stepscommandline = "3,5";
             x.numsubintsetcommandline = true;
             x.numsubintcommandline = 3;
         },
         {" [Steps set as 3,5 (from command line).]", " (Method is euler.)", "[Using 3 subintervals (command line)]",
          " (Number of subintervals is 3.)"},
         solution_method::euler, {3, 5}, 3, true},
        {"path with subintervals", "method = path ;\nsubintervals = 3 ;\n",
         [](kxondf_args&) { kxdebg::debg(130) = 1; },
         {" (Method is path.)", " (Doing a single 1-step path solution.)", " (Number of subintervals is 3.)"},
         solution_method::path, {1}, 3, false},
        {"euler takes steps of either parity", "method = euler ;\nsteps = 2 3 ;\n", none,
         {" (Method is euler.)", " (Extrapolating from 2 and 3-step solutions.)"}, solution_method::euler, {2, 3}, 1,
         true},
        {"midpoint", "method = midpoint ;\nsteps = 2 4 ;\n", none,
         {" (Method is midpt.)", " (Extrapolating from 2 and 4-step solutions.)"},
         solution_method::midpoint, {2, 4}, 1, true},
        {"newton", "method = newton ;\nsteps = 5 ;\nnewton shock = no ;\n", none,
         {"   (Usual shocks for each euler step.)", "   (Using default Newton steps-per-euler of 2.)",
          "   (Using default Newton extra-steps-at-end of 4.)", " (Method is newton.",
          " (Doing a single 5-step euler solution.)", " (Each euler step followed by 2 newton corrections,",
          "  with 4 extra newton corrections after the last step.)"},
         solution_method::euler, {5}, 1, false},
    };
    for (const phase_case& c : cases) {
        SCOPED_TRACE(c.what);
        // gtest calls SetUp once per test, not once per table row. It has to come before the
        // overrides, since it replaces a with fresh arguments.
        SetUp();
        c.overrides(a);
        run(c.cmf);
        expect_lines_in_order(out.text(), c.lines);
        EXPECT_EQ(a.method, c.method);
        EXPECT_EQ(steps(), c.steps);
        EXPECT_EQ(a.nsint, c.nsint);
        EXPECT_EQ(a.extrap, c.extrap);
    }
    // These checks look at what the last case left behind, so the newton case must stay at the end
    // of the table. The method itself reads euler there; it is usenwt that records Newton.
    EXPECT_TRUE(a.usenwt);
    EXPECT_EQ(newtc::nwtucd, 'u');
    EXPECT_EQ(newtc::euler_shocks, newton_shocks::usual);
}

// What each method is, by the texts the runs echo ("(Method is gragg.)"), describe and write in
// the history lines of their files ("A 2,4,6-step simulation using Gragg's method."), and the
// passes of a calculation (one a step, Gragg's method one more).
TEST(SolutionMethodTraits, TextsAndPassesOfEachMethod) {
    // The flag closing_pass goes with the extra pass: just Gragg's method has it set, and just
    // there do 4 steps take 5 passes. The midpoint method shares leapfrog with it but needs 4.
    struct trait_case {
        solution_method method;
        const char* text;
        const char* history;
        bool leapfrog, closing_pass, single_step;
        std::int32_t passes_of_4_steps;
    };
    const trait_case cases[] = {
        {solution_method::euler, "euler", "Euler's method.", false, false, false, 4},
        {solution_method::midpoint, "midpt", "the midpoint method.", true, false, false, 4},
        {solution_method::gragg, "gragg", "Gragg's method.", true, true, false, 5},
        {solution_method::path, "path", "", false, false, true, 4},
    };
    for (const trait_case& c : cases) {
        SCOPED_TRACE(c.text);
        const solution_method_traits t = traits(c.method);
        EXPECT_EQ(t.text, c.text);
        EXPECT_LE(t.text.size(), 6u);  // the method's field in the files holds 6 characters
        EXPECT_EQ(t.history, c.history);
        EXPECT_EQ(t.leapfrog, c.leapfrog);
        EXPECT_EQ(t.closing_pass, c.closing_pass);
        EXPECT_EQ(t.single_step, c.single_step);
        EXPECT_EQ(passes_per_calculation(c.method, 4), c.passes_of_4_steps);
    }
    // A step count of 0 is treated as 1, and the closing pass is added to that: 1 + 1 = 2.
    EXPECT_EQ(passes_per_calculation(solution_method::gragg, 0), 2);  // a calculation has a step at least
}

// The shocks of a Newton pass and their codes: "u" the usual shocks, "c" with a Newton correction
// added, "n" a correction alone; any other code takes no decision.
TEST(SolutionMethodTraits, NewtonShocksAndTheirCodes) {
    struct code_case {
        newton_shocks shocks;
        char code;
        bool usual_shocks;
    };
    const code_case cases[] = {{newton_shocks::unset, ' ', false},
                               {newton_shocks::usual, 'u', true},
                               {newton_shocks::corrected, 'c', true},
                               {newton_shocks::correction_only, 'n', false}};
    for (const code_case& c : cases) {
        SCOPED_TRACE(c.code);
        // The mapping is checked in both directions, so the character stored or passed on always
        // leads back to the same value.
        EXPECT_EQ(newton_code(c.shocks), c.code);
        EXPECT_EQ(newton_shocks_of(c.code), c.shocks);
        EXPECT_EQ(takes_usual_shocks(c.shocks), c.usual_shocks);
    }
    // Codes are case-sensitive: 'U' is not 'u'. Unknown characters give unset, the same value as a
    // blank.
    for (const char other : {'U', 'x', '?'}) EXPECT_EQ(newton_shocks_of(other), newton_shocks::unset);
}

// Each range-test and accuracy statement sets its mode once; the codes are those generated code
// gets in its arguments.
TEST_F(SolutionPhase, RangeTestStatementsSetTheirModes) {
    using namespace range_test_modes;
    struct Case {
        const char* statements;
        updated_values updated;
        char updated_code;
        initial_values initial;
        char initial_code;
        accuracy_criterion criterion;
        minimum_fails fails;
        char fails_code;
    };
    // Automatic accuracy is switched on in front of each case, because the defaults depend on it:
    // both and test with it, warn for the two range tests without it, as the last part of the test
    // shows.
    const char* const aa = "steps = 2 4 6 ;\nautomatic accuracy = yes ;\n";
    // The first row gives the defaults; the others change one or two modes and must leave the rest
    // at those defaults. The last row states the defaults explicitly and must give the same result
    // as saying nothing.
    const Case cases[] = {
        {"", updated_values::both, 'b', initial_values::test, 'y', accuracy_criterion::data,
         minimum_fails::stop, 's'},
        {"range test updated values = updated ;\n", updated_values::updated, 'u', initial_values::test, 'y',
         accuracy_criterion::data, minimum_fails::stop, 's'},
        {"range test updated values = extrapolated ;\n", updated_values::extrapolated, 'e',
         initial_values::test, 'y', accuracy_criterion::data, minimum_fails::stop, 's'},
        {"range test updated values = no ;\n", updated_values::none, 'n', initial_values::test, 'y',
         accuracy_criterion::data, minimum_fails::stop, 's'},
        {"range test updated values = warn ;\nrange test initial values = warn ;\n", updated_values::warn,
         'w', initial_values::warn, 'w', accuracy_criterion::data, minimum_fails::stop, 's'},
        {"range test initial values = no ;\naccuracy criterion = solution ;\n", updated_values::both, 'b',
         initial_values::none, 'n', accuracy_criterion::solution, minimum_fails::stop, 's'},
        {"accuracy criterion = both ;\nminimum subinterval fails = continue ;\n", updated_values::both, 'b',
         initial_values::test, 'y', accuracy_criterion::both, minimum_fails::go_on, 'c'},
        {"minimum subinterval fails = stop ;\naccuracy criterion = data ;\n", updated_values::both, 'b',
         initial_values::test, 'y', accuracy_criterion::data, minimum_fails::stop, 's'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements);
        // The modes live in global stores, so both are reset for each row; otherwise a mode set by
        // the row before could pass for a default.
        kxrcw1::reset();
        kxrcw2::reset();
        a = kxondf_args{};
        a.pgdsim = true;
        run(std::string(aa) + c.statements);
        EXPECT_EQ(kxrcw2::udrtst, c.updated);
        EXPECT_EQ(code(kxrcw2::udrtst), c.updated_code);
        EXPECT_EQ(kxrcw2::inrtst, c.initial);
        EXPECT_EQ(code(kxrcw2::inrtst), c.initial_code);
        EXPECT_EQ(a.acctst, c.criterion);
        EXPECT_EQ(a.minsfl, c.fails);
        EXPECT_EQ(code(a.minsfl), c.fails_code);
    }
    // without automatic accuracy both tests only warn
    kxrcw1::reset();
    kxrcw2::reset();
    a = kxondf_args{};
    a.pgdsim = true;
    run("steps = 2 4 6 ;\n");
    EXPECT_EQ(kxrcw2::udrtst, updated_values::warn);
    EXPECT_EQ(kxrcw2::inrtst, initial_values::warn);
}

// Which kinds of updated values each setting tests, and which values each criterion judges.
TEST(RangeTestModes, WhatEachSettingTests) {
    using namespace range_test_modes;
    // The mode warn tests both kinds of values, exactly as both does; the two differ in what
    // follows from a failure, not in what is tested.
    struct Case {
        updated_values u;
        bool updated, extrapolated;
    };
    const Case cases[] = {{updated_values::updated, true, false},
                          {updated_values::extrapolated, false, true},
                          {updated_values::both, true, true},
                          {updated_values::none, false, false},
                          {updated_values::warn, true, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(tests_kind(c.u, updated_kind::updated), c.updated) << code(c.u);
        EXPECT_EQ(tests_kind(c.u, updated_kind::extrapolated), c.extrapolated) << code(c.u);
    }
    EXPECT_TRUE(judges_data(accuracy_criterion::data));
    EXPECT_FALSE(judges_solution(accuracy_criterion::data));
    EXPECT_FALSE(judges_data(accuracy_criterion::solution));
    EXPECT_TRUE(judges_solution(accuracy_criterion::solution));
    EXPECT_TRUE(judges_data(accuracy_criterion::both));
    EXPECT_TRUE(judges_solution(accuracy_criterion::both));
}

// With pgdsim false the phase reads one statement of the three.
TEST_F(SolutionPhase, DataRunReadsOnlyTheInitialRangeTest) {
    a.pgdsim = false;
    run("steps = 2 4 ;\nautomatic accuracy = yes ;\nrange test initial values = no ;\n");
    // The whole output is compared, not searched, so any echo of the steps or of automatic
    // accuracy would fail the test.
    EXPECT_EQ(out.text(), " (Will not range test initial values.)\n");
    EXPECT_EQ(kxrcw2::inrtst, range_test_modes::initial_values::none);
    EXPECT_FALSE(kxrcw1::autacc);
}

TEST_F(SolutionPhase, Refusals) {
    using vt_test::stop_case;
    // Builds a refusal from a command file and an optional change to the arguments. The default
    // nullptr makes an empty std::function, which tests as false and is skipped. The change is
    // made before run, since the phase reads a.
    const auto with = [this](const char* text, std::function<void(kxondf_args&)> o = nullptr) {
        return [this, text, o](std::string&) {
            if (o) o(a);
            run(text);
        };
    };
    // Stands for the -steps= option: the flag and the text have to be set together, as the option
    // would do.
    const auto steps_cl = [](const char* v) {
        return [v](kxondf_args& x) {
            x.stepssetcommandline = true;
            x.stepscommandline = v;
        };
    };
    const auto msc = [](const char* v) {
        return [v](kxondf_args& x) {
            x.multistepcalcssetcommandline = true;
            x.multistepcalcscommandline = v;
        };
    };
    // Many cases sit just outside a limit accepted elsewhere: figures 0 and 7 around 1 to 6,
    // percent 100.5 above 100, and length -1 where 0 is allowed. Steps 2 and 3 are refused for
    // Gragg and 3 and 4 for midpoint, while Euler takes mixed parity. In "no steps" the
    // command-line value 2,4 does not make up for a missing steps statement.
    const stop_case cases[] = {
        {"no steps", with("", steps_cl("2,4")), 1, "Number of steps has not been specified(.|\n)*E-Number of steps not specified"},
        {"decreasing", with("steps = 4 2 ;\n"), 1, "in increasing order(.|\n)*E-Step numbers not in increasing order"},
        {"equal", with("steps = 2 2 ;\n"), 1, "E-Step numbers not in increasing order"},
        {"parity", with("steps = 2 3 ;\n"), 1, "all step numbers must be even or all must be odd(.|\n)*E-Step numbers inconsistent"},
        {"midpoint parity", with("method = midpoint ;\nsteps = 3 4 ;\n"), 1,
         "all step numbers must be even or all must be odd(.|\n)*E-Step numbers inconsistent"},
        {"four", with("steps = 1 2 3 4 ;\n"), 1, "At most 3 separate solutions are allowed(.|\n)*E-Too many solutions requested"},
        {"letters", with("steps = 2 x ;\n"), 1, "must be integer and at least 1(.|\n)*E-Integer steps >= 1 expected"},
        {"zero", with("steps = 0 ;\n"), 1, "E-number of steps at least 1"},
        {"two statements", with("steps = 2 ;\nsteps = 4 ;\n"), 1, "E-Two 'STEPS =' statements"},
        {"-steps=0", with("steps = 2 ;\n", steps_cl("0")), 1, "E-Expect up to 3 integers after \"-steps=\" on command line"},
        {"-steps four", with("steps = 2 ;\n", steps_cl("1,2,3,4")), 1, "E-Expect up to 3 integers"},
        {"-msc=3 of two", with("steps = 2 4 ;\n", msc("3")), 1, "E-Unexpected value after \"msc=\" on command line:3"},
        {"-msc=13 of two", with("steps = 2 4 ;\n", msc("13")), 1, "E-Unexpected value after \"msc=\" on command line:13"},
        {"subintervals single", with("steps = 4 ;\nsubintervals = 3 ;\n"), 1, "E-Subinterval/steps problem"},
        {"subintervals zero", with("steps = 2 4 ;\nsubintervals = 0 ;\n"), 1, "E-Subinterval number problem"},
        {"aa with two steps", with("automatic accuracy = yes ;\nsteps = 2 4 ;\n"), 1, "E-Unexpected number of steps specified"},
        {"aa johansen", with("automatic accuracy = yes ;\nmethod = johansen ;\n"), 1, "E-Johansen and auto accuracy inconsistent"},
        {"figures 7", with("automatic accuracy = yes ;\naccuracy figures = 7 ;\n"), 1, "Accuracy figures must be between 1 and 6(.|\n)*E-Unexpected Accuracy figures"},
        {"figures 0", with("automatic accuracy = yes ;\naccuracy figures = 0 ;\n"), 1, "E-Unexpected Accuracy figures"},
        {"percent", with("automatic accuracy = yes ;\naccuracy percent = 100.5 ;\n"), 1, "E-Unexpected Accuracy percent"},
        {"criterion", with("automatic accuracy = yes ;\naccuracy criterion = sol ;\n"), 1, "E-Unexpected accuracy criterion"},
        {"min length", with("automatic accuracy = yes ;\nminimum subinterval length = -1 ;\n"), 1, "E-Unexpected Min subinterval length"},
        {"updated yes", with("range test updated values = yes ;\n"), 1, "E-Unexpected range test upd values"},
        {"initial updated", with("steps = 2 ;\nrange test initial values = updated ;\n"), 1, "E-Unexpected range test initial values"},
        {"newton shock euler", with("method = euler ;\nnewton shock = no ;\nsteps = 2 ;\n"), 1, "E - wrong method for newton shock command"},
        {"newton shock maybe", with("method = newton ;\nnewton shock = maybe ;\nsteps = 2 ;\n"), 1, "E-Newton shock not = yes/no"},
        {"newton two steps", with("method = newton ;\nsteps = 2 4 ;\n"), 1, "E-Newton's method and nmstsl > 1"},
        {"steps without numbers", with("steps = ;\n"), 1, "No step numbers present.(.|\n)*E-No step numbers"},
        {"-msc= empty", with("steps = 2 4 ;\n", msc("")), 1, "E-No values after -msc= on command line"},
        {"-msc=12 of one", with("steps = 4 ;\n", msc("12")), 1, "E-Unexpected value after \"msc=\" on command line:12"},
        {"min fails", with("automatic accuracy = yes ;\nminimum subinterval fails = maybe ;\n"), 1,
         "E-Unexpected min subint fails value"},
        {"steps-per-euler euler", with("method = euler ;\nnewton steps-per-euler = 3 ;\nsteps = 2 ;\n"), 1,
         "E - wrong method for newton step-per-euler command"},
        {"extra-steps euler", with("method = euler ;\nnewton extra-steps-at-end = 3 ;\nsteps = 2 ;\n"), 1,
         "E - wrong method for \"newton extra-steps-at-end\" command"},
        {"nwt and newton",
         [this](std::string&) {
             // Newton corrections asked for through the NWT option and through the method
             // statement exclude each other, so the flag is set before a file that names the
             // method.
             newtl::nwtyes = true;
             run("method = newton ;\nsteps = 2 ;\n");
         },
         1, "E-NWT not needed with method=newton"},
    };
    std::string e;
    vt_test::expect_stops(cases, e);
}

// One pass of the solution and the decision expected for it: whether a step is done, which shocks
// it takes, how many corrections follow, and the pass count afterwards.
struct newt_case {
    bool usenwt, prelim, isextp;
    std::int32_t kstepa, npassa;
    bool dostep;
    newton_shocks newtan;
    std::int32_t newtca, npassa_after;
};

TEST_F(SolutionPhase, NewtonDecisionPerPass) {
    // The pass count grows by the corrections added. In step 2 of 4 the default 2 corrections give
    // 4 + 2 = 6. In step 4 of 4 the 4 extra ones at the end come on top: 2 + 4 = 6 corrections, so
    // 10 passes. A preliminary pass, or a run without Newton, takes the usual shocks and adds
    // none.
    const newt_case cases[] = {
        {false, false, false, 1, 4, true, newton_shocks::usual, 0, 4},
        {true, true, false, 1, 4, true, newton_shocks::usual, 0, 4},
        {true, false, true, 1, 4, false, newton_shocks::correction_only, 0, 4},
        {true, false, false, 4, 4, true, newton_shocks::corrected, 6, 10},
        {true, false, false, 2, 4, true, newton_shocks::corrected, 2, 6},
    };
    std::string e;
    for (const newt_case& c : cases) {
        bool dostep = false;
        // The results start from unset and -1, values no row expects, so a call that left them
        // untouched would be noticed.
        newton_shocks newtan = newton_shocks::unset;
        std::int32_t newtca = -1, npassa = c.npassa;
        kxnewt(c.isextp, true, dostep, c.usenwt, newtan, newtca, c.kstepa, npassa, solution_method::euler, 1, 1, 1,
               1, c.prelim, true, e);
        EXPECT_EQ(dostep, c.dostep);
        EXPECT_EQ(newtan, c.newtan);
        EXPECT_EQ(newtca, c.newtca);
        EXPECT_EQ(npassa, c.npassa_after);
    }
    bool dostep = false;
    newton_shocks newtan = newton_shocks::unset;
    std::int32_t newtca = 0, npassa = 1;
    // The method is checked when usenwt is on: Gragg must stop the run, whereas the same call with
    // Euler goes through.
    VT_EXPECT_STOP(kxnewt(false, true, dostep, true, newtan, newtca, 1, npassa, solution_method::gragg, 1, 1, 1, 1,
                          false, true, e),
                   1, "E - Newton solution needs Euler method");
}

TEST_F(SolutionPhase, NewtonQuestionAsked) {
    // Under the NWT option each step asks which shocks and how many corrections follow.
    newtl::nwtask = true;
    vt_test::scripted_terminal term;
    // The first call uses three answers: "x" is not a valid choice, so the question is asked again
    // and "c" is taken, then "3" is the number of corrections. "u" and "-2" are left for the
    // second call.
    term.lines = {"x", "c", "3", "u", "-2"};
    std::string e;
    bool dostep = false;
    newton_shocks newtan = newton_shocks::unset;
    std::int32_t newtca = 0, npassa = 4;
    kxnewt(false, true, dostep, true, newtan, newtca, 1, npassa, solution_method::euler, 1, 1, 1, 1, false, true, e);
    EXPECT_TRUE(dostep);
    EXPECT_EQ(newtan, newton_shocks::corrected);
    EXPECT_EQ(newtca, 3);
    EXPECT_EQ(npassa, 7);
    // The pass count is carried over from the first call: 4 + 3 = 7 there, and 7 + 0 = 7 here.
    kxnewt(false, true, dostep, true, newtan, newtca, 2, npassa, solution_method::euler, 1, 1, 1, 1, false, true, e);
    EXPECT_EQ(newtan, newton_shocks::usual);
    EXPECT_EQ(newtca, 0);  // a negative answer counts as none
    EXPECT_EQ(npassa, 7);
    EXPECT_NE(out.text().find("    add a Newton correction to the usual shocks  [c], or"), std::string::npos);
    EXPECT_NE(out.text().find(" How many (if any) subsequent Newton corrections do you want?"), std::string::npos);
}

TEST_F(SolutionPhase, NewtonQuestionAnsweredFromAStoredInputFile) {
    // The same questions answered by the lines of a Stored-input file instead of the terminal.
    newtl::nwtask = true;
    // The file holds answers for one call, the choice "c" and the count 3. The returned unit
    // number is kept because the test has to close that unit itself.
    std::int32_t u = use_stored_input("newton.sti", "c\n3\n", "u");
    std::string e, msg;
    bool dostep = false;
    newton_shocks newtan = newton_shocks::unset;
    std::int32_t newtca = 0, npassa = 4;
    kxnewt(false, true, dostep, true, newtan, newtca, 1, npassa, solution_method::euler, 1, 1, 1, 1, false, true, e);
    EXPECT_TRUE(dostep);
    EXPECT_EQ(newtan, newton_shocks::corrected);
    EXPECT_EQ(newtca, 3);
    EXPECT_EQ(npassa, 7);
    // The question is still written although the answer comes from the file, so the output shows
    // what each stored line replied to.
    EXPECT_NE(out.text().find(" How many (if any) subsequent Newton corrections do you want?"), std::string::npos);
    // back to the terminal for the tests that follow in this process
    vtssti("n", 0, e);
    // The unit is closed after input has gone back to the terminal, and its number is handed back
    // last, when nothing is open on it any more.
    vtsrec(true, e);
    vtio::close_unit(u, false, msg);
    vtunit("end", u, e);
}

}  // namespace
