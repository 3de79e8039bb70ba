// Operating-system services: family, environment, pauses, existence, directories, jobs, echoes.
#include <gtest/gtest.h>
#include <omp.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/kernel.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "tests/support/death_helpers.hpp"

namespace fs = std::filesystem;

namespace {
// Each test gets reset run-time state and an empty directory of its own. The directory name joins
// the process id and the test name, so neither two tests of one process nor two processes running
// side by side share files.
class OsServices : public ::testing::Test {
protected:
    void SetUp() override {
        vtbas1_variables::reset();
        vtrun::reset();
        vtrun::apply_defaults(0);
        // PausesAreWholeSecondsShortenedInTests depends on this: it asks for 2500 ms and allows
        // less than 500.
        vtkern::set_fast_pauses(true);
        dir = fs::temp_directory_path() / ("vtos_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed before TearDown can leave a directory of the same name behind, and
        // its files would upset the tests that expect a path to be missing.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};
}  // namespace

TEST_F(OsServices, FamilyAndEnvironment) {
    std::string f, e;
    vtwopsys(f, e);
    EXPECT_EQ(f, "unix");

    std::string v;
    std::int32_t l = 0;
    ::setenv("VT_OS_TEST", "/tmp/data", 1);
    // Blanks at the end of the name are not part of it, so the variable set above is found. The
    // length counts the value alone: "/tmp/data" has 9 characters.
    vtgetenv("VT_OS_TEST   ", v, l, e);
    EXPECT_EQ(v, "/tmp/data");
    EXPECT_EQ(l, 9);
    ::setenv("VT_OS_TEST", "  ", 1);
    // A value of blanks alone reads like an unset variable: empty text and length -1.
    vtgetenv("VT_OS_TEST", v, l, e);
    EXPECT_EQ(v, "");
    EXPECT_EQ(l, -1);
    ::unsetenv("VT_OS_TEST");
    vtgetenv("VT_OS_TEST", v, l, e);
    EXPECT_EQ(l, -1);

    bool ok = false;
    // This variant reports an unset variable differently from vtgetenv: the call succeeds and the
    // length is 1, not -1.
    vtjobs::vtgetenvwin32("VT_OS_TEST", v, l, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(l, 1);
    ::setenv("VT_OS_TEST", "abcdefghij", 1);
    // The last argument limits the length. Ten characters against a limit of 6 give a failure and
    // "?" instead of a cut value; without the argument the same value comes back whole.
    vtjobs::vtgetenvwin32("VT_OS_TEST", v, l, ok, 6);
    EXPECT_FALSE(ok);
    EXPECT_EQ(v, "?");
    vtjobs::vtgetenvwin32("VT_OS_TEST", v, l, ok);
    EXPECT_EQ(v, "abcdefghij");
    EXPECT_EQ(l, 10);
    ::unsetenv("VT_OS_TEST");
    // The parentheses around the lambda keep the commas in its declarations from splitting the
    // macro's arguments.
    VT_EXPECT_STOP(
        ([&] {
            ::setenv("VT_OS_TEST", std::string(6000, 'x').c_str(), 1);
            std::string vv, ee;
            std::int32_t ll = 0;
            vtgetenv("VT_OS_TEST", vv, ll, ee);
        }()),
        4, "E-ENV2 too short");
}

TEST_F(OsServices, ExistenceAndMachine) {
    std::string e;
    bool know = false, ex = true;
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is looked up.
    std::ofstream(dir / "f") << "x";
    vtjobs::vtfileexists((dir / "f").string() + "  ", know, ex, e);
    EXPECT_TRUE(know);
    EXPECT_TRUE(ex);
    // The path exists but is a directory, which does not count as a file; vtdirexists below draws
    // the same line the other way round.
    vtjobs::vtfileexists(dir.string(), know, ex, e);
    EXPECT_FALSE(ex);
    // The two flags answer different questions: for a missing file the answer is known, and it is
    // no.
    vtjobs::vtfileexists((dir / "missing").string(), know, ex, e);
    EXPECT_TRUE(know);
    EXPECT_FALSE(ex);
    vtjobs::vtdirexists(dir.string(), know, ex, e);
    EXPECT_TRUE(ex);
    vtjobs::vtdirexists((dir / "f").string(), know, ex, e);
    EXPECT_FALSE(ex);

    std::int64_t ram = 0;
    vtjobs::vtgetphysicalram(ram);
    EXPECT_GT(ram, 0);
    vtjobs::t_memorystatus ms;
    vtjobs::mem_stat(ms);
    EXPECT_EQ(static_cast<std::int64_t>(ms.dwtotalphys), ram);
    EXPECT_GE(vtjobs::getnumlogicalproc(), 1);
}

TEST_F(OsServices, PausesAreWholeSecondsShortenedInTests) {
    // A steady clock does not jump when the system time is adjusted, so the measured span holds
    // only the two calls.
    auto t0 = std::chrono::steady_clock::now();
    vtjobs::vtsleep(0);
    vtjobs::vtsleep(2500);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(ms, 500);
}

TEST_F(OsServices, MakeDirectoryWithoutShell) {
    std::string e;
    // The blank, the quote and the semicolon have to end up in the directory's name unchanged. The
    // parent "a b" does not exist yet either, so one call has to make both levels.
    const std::string d = (dir / "a b" / "c\"; touch x").string();
    vtmkdir(d + "   ", e);
    EXPECT_TRUE(e.empty());
    EXPECT_TRUE(fs::is_directory(d));
    EXPECT_FALSE(fs::exists(dir / "x"));
    std::ofstream(dir / "file") << "x";
    vt_output::terminal_capture out;
    // A regular file already holds this path, so the directory cannot be made. The failure is
    // reported twice: in e and on the terminal.
    vtmkdir((dir / "file").string(), e);
    EXPECT_EQ(e, "E-Unable to make directory");
    EXPECT_NE(out.text().find("Unable to make directory"), std::string::npos);
}

TEST_F(OsServices, LaunchedJobIsSeenRunningThenDone) {
    std::int64_t th = 0, ph = 0;
    // The job has to outlast the first question, which does not wait, and end well within the 5000
    // allowed to the second.
    ASSERT_EQ(vtjobs::vtlaunchjob({"sleep", "0.3"}, "", 0, th, ph), 0);
    EXPECT_GT(ph, 0);
    std::int32_t code = -1;
    std::string e;
    EXPECT_EQ(vtjobs::vtisjobdone(th, ph, 0, code, e), 0);
    EXPECT_EQ(vtjobs::vtisjobdone(th, ph, 5000, code, e), 1);
    EXPECT_EQ(code, 0);
    // Asking again about a finished job still answers 1, although the system hands out a child's
    // exit status just once.
    EXPECT_EQ(vtjobs::vtisjobdone(th, ph, 0, code, e), 1);

    ASSERT_EQ(vtjobs::vtlaunchjob({"sh", "-c", "exit 3"}, dir.string(), 0, th, ph), 0);
    // Done does not mean successful: the job's own exit status, here 3, comes back in code while
    // the answer is 1.
    EXPECT_EQ(vtjobs::vtisjobdone(th, ph, 5000, code, e), 1);
    EXPECT_EQ(code, 3);
    // A program that cannot be started gives -1 and sets ph to 0, replacing the value left by the
    // job before.
    EXPECT_EQ(vtjobs::vtlaunchjob({"/no/such/program"}, "", 0, th, ph), -1);
    EXPECT_EQ(ph, 0);

    std::string e2;
    EXPECT_EQ(vtsyst({"true"}, e2), 0);
    EXPECT_TRUE(e2.empty());
    EXPECT_EQ(vtsyst({"false"}, e2), 1);
    EXPECT_EQ(e2, "E-Program ended with an error");
}

TEST_F(OsServices, StartUpEchoes) {
    vt_output::terminal_capture out;
    std::string e;
    vteopsys(e);
    // rfind with position 0 tests whether the text starts with the phrase, without searching
    // further on.
    EXPECT_EQ(out.text().rfind("  Operating System is ", 0), 0u);
    EXPECT_EQ(out.text().find(std::string(vtjobs::caption_fallback)), std::string::npos);

    out.clear();
    vtpncd(e);
    EXPECT_TRUE(vtbas1_variables::currentdirectoryknown);
    EXPECT_EQ(vtbas1_variables::currentdirectory, fs::current_path().string());
    EXPECT_TRUE(vtbas1_variables::programfullpathnameknown);
    // The expected name is that of the test executable itself, so renaming the executable means
    // changing this line.
    EXPECT_EQ(fs::path(vtbas1_variables::programfullpathname).filename(), "test_runtime");
    EXPECT_NE(out.text().find(" Current directory is: " + fs::current_path().string() + "\n"), std::string::npos);
    EXPECT_NE(out.text().find(" Full path name of running EXE is: " + vtbas1_variables::programfullpathname),
              std::string::npos);

    out.clear();
    vt_echo_omp_info(e);
    const std::string t = out.text();
    EXPECT_EQ(t.rfind("  BLAS library: OpenBlas\n  OPENMP number of threads: ", 0), 0u) << t;
    EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 2);  // one line whatever the thread count
    EXPECT_NE(t.find("threads: " + std::to_string(omp_get_max_threads()) + "\n"), std::string::npos) << t;
    // The report leaves the run time's settings as it found them, and a later region still gets
    // its threads after the report released the idle ones.
    for (const int dynamic : {0, 1}) {
        omp_set_dynamic(dynamic);
        vt_echo_omp_info(e);
        EXPECT_EQ(omp_get_dynamic(), dynamic);
    }
    // With dynamic adjustment on, OpenMP may form a smaller team than omp_get_max_threads()
    // reports, and the comparison below could fail.
    omp_set_dynamic(0);
    int team = 0;
#pragma omp parallel default(none) shared(team)
    {
        // One thread alone writes the shared variable, so there is no race, and the barrier at the
        // end of the region makes the value visible after it.
        if (omp_get_thread_num() == 0) team = omp_get_num_threads();
    }
    EXPECT_EQ(team, omp_get_max_threads());

    out.clear();
    vt_echo_svn_rev();
    EXPECT_EQ(out.text(), "  Vortane source corresponds to revision 662.\n");

    std::string v;
    vtccver(v, e);
    EXPECT_EQ(v, " version 6.4.0 64 bit");
}

TEST_F(OsServices, CompilerCode) {
    std::string e, name;
    vtscmp(e);
    vtccmp(name, e);
    EXPECT_EQ(name, "GFUnix");
    vtscmp(e, "IF64IT");
    // The compiler text is kept as a two-character code in the shared vtrcon string, at its 27th
    // and 28th characters: "IF64IT" becomes "4I".
    EXPECT_EQ(vtrun::vtrcon.substr(26, 2), "4I");
    VT_EXPECT_STOP(
        ([&] {
            std::string ee;
            vtscmp(ee, "XX");
        }()),
        4, "E-Unknown compiler:XX");
}
