// The fatal stop and the orderly end of a run: final lines, exit codes, report and log files,
// warning summaries and the fate of registered files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "child_run.hpp"
#include "end_fixture.hpp"
#include "files/unit_pool.hpp"
#include "platform/record_io.hpp"
#include "runfiles/mslave.hpp"
#include "runtime/vt_dicts.hpp"
#include "runtime/vt_output.hpp"

using vt_test::run_in_child;
using vt_test::start_run;
namespace fs = std::filesystem;

namespace {

// The terminal text before the elapsed-time line (whose form belongs to the clock routines).
std::string before_elapsed(const std::string& out) {
    // The match begins at the newline of the previous line, and at + 1 keeps that newline in the
    // result. Without an elapsed-time line the whole text is returned, so a comparison then shows
    // everything.
    const std::size_t at = out.find("\n  Total elapsed time is:");
    return at == std::string::npos ? out : out.substr(0, at + 1);
}

// The blank line at the end belongs to this summary; the summaries that report warnings end
// without it.
const std::string no_warnings = "  (The program has completed without warnings.)\n  \n";

// The process number keeps parallel runs apart, and clearing the directory first removes leftovers
// that would get in the way of files opened as new. Each test needs its own name.
fs::path temp_dir(const std::string& name) {
    fs::path d = fs::path(::testing::TempDir()) / ("vt_end_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// ASSERT_EQ needs a function returning void and leaves only this helper when it fails; the caller
// carries on.
void open_new(std::int32_t unit, const fs::path& p) {
    vtio::OpenOptions o;
    o.status = "new";
    std::string msg;
    ASSERT_EQ(vtio::open_unit(unit, p.string(), o, msg), vtio::st_ok) << msg;
}

}  // namespace

TEST(ErrorStop, FinalLinesAndExitCodeByClass) {
    struct stop_case {
        const char* caller;
        const char* errmes;
        std::int32_t cls;
        int code;
        const char* lines;  // the error-return lines
    };
    // A text that doesn't begin with E gets "E-" in front, even when only blanks precede the E: "
    // E-lead" becomes "E-E-lead". "E2-" selects exit code 2, and a blank text becomes "Internal
    // error". An unknown class such as 12345 is handled like a user error, while the read,
    // allocation and similar classes replace the caller's text by their own.
    const stop_case cases[] = {
        {"MYSUB ", "W-bad thing", termination::user_err_id, 1, " (ERROR RETURN FROM ROUTINE:MYSUB )\n (E-W-bad thing)\n"},
        {"MYSUB", "  E-lead", termination::user_err_id, 1, " (ERROR RETURN FROM ROUTINE:MYSUB)\n (E-E-lead)\n"},
        {"MYSUB", "E2-second kind", termination::user_err_id, 2, " (ERROR RETURN FROM ROUTINE:MYSUB)\n (E2-second kind)\n"},
        {"MYSUB", "   ", termination::user_err_id, 1, " (ERROR RETURN FROM ROUTINE:MYSUB)\n (E-Internal error)\n"},
        {"MYSUB", "E-odd class", 12345, 1, " (ERROR RETURN FROM ROUTINE:MYSUB)\n (E-odd class)\n"},
        {"RDSUB", "E-caller text", termination::read_err_id, 1, " (ERROR RETURN FROM ROUTINE:RDSUB)\n (E-Read error)\n"},
        {"ALSUB", "E-caller text", termination::alloc_err_id, 1,
         " (ERROR RETURN FROM ROUTINE:ALSUB)\n (E-Insufficient memory)\n"},
        {"IWSUB", "E-x", termination::int_write_err_id, 1, " (ERROR RETURN FROM ROUTINE:IWSUB)\n (E-Internal write error)\n"},
        {"EOSUB", "E-x", termination::end_in_read_err_id, 1,
         " (ERROR RETURN FROM ROUTINE:EOSUB)\n (E--END OF FILE DURING READ)\n"},
        {"DASUB", "E-x", termination::dealloc_err_id, 1, " (ERROR RETURN FROM ROUTINE:DASUB)\n (E-Deallocation error)\n"},
    };
    for (const stop_case& c : cases) {
        // error_stop ends the process here, so each case gets a child whose output and exit code
        // are examined afterwards.
        auto r = run_in_child([&] {
            start_run();
            termination::error_stop(c.caller, c.errmes, c.cls, 5, 60);
        });
        EXPECT_EQ(r.code, c.code) << c.errmes;
        // Only the end of the output is compared, because some classes may print lines of their
        // own first.
        const std::string tail = std::string(" \n") + c.lines + " \n  (The program terminated with an error.)\n" + no_warnings;
        const std::string out = before_elapsed(r.out);
        // Without this check a short output would make the subtraction below wrap around and
        // substr throw.
        ASSERT_GE(out.size(), tail.size()) << r.out;
        EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << c.errmes;
    }
}

TEST(ErrorStop, InternalErrorBannerAndReportFile) {
    const fs::path dir = temp_dir("rpt");
    auto r = run_in_child([&] {
        start_run();
        std::string em;
        std::int32_t rpt = 0;
        vtunit("new", rpt, em);  // closed at the end through the pool
        open_new(rpt, dir / "run.rpt");
        // The unit must be open before it is named as the report file.
        vtsrpt(true, rpt, em);
        // The programming-error class gives exit code 4 and the banner, and is what sets "Internal
        // error = yes" in the report.
        termination::error_stop("KXPROG", "E-oops", termination::prog_err_id);
    });
    EXPECT_EQ(r.code, 4);
    // rfind with position 0 tests whether the text starts with the given string.
    EXPECT_EQ(r.out.rfind(" \n   %%%%", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("   A fatal error has occurred while running this program.\n"), std::string::npos);
    // the elapsed seconds come first, written by the elapsed-time line
    const std::string rpt = vt_test::slurp((dir / "run.rpt").string());
    EXPECT_EQ(rpt.rfind("TotalElapsedSeconds = ", 0), 0u) << rpt;
    // The first line holds a varying number of seconds, so the exact comparison starts after it.
    EXPECT_EQ(rpt.substr(rpt.find('\n') + 1),
              "Full path name of EXE known = no\nCurrent directory known = no\nInternal error = yes\n"
              "Status = error\nError = E-oops\n");
    fs::remove_all(dir);
}

TEST(ErrorStop, RecoveryModeReturnsSilently) {
    start_run();
    {
        // The call is expected to return, so it can run in the test process itself. The inner
        // block ends the capture before the stop flag is checked.
        vt_output::terminal_capture cap;
        termination::error_stop("ASK", "E-bad answer", termination::inp_non_recov_err_id);
        EXPECT_EQ(cap.text(), "");
    }
    bool stopping = false;
    // Returning quietly is not the same as ignoring the error: the stop request stays recorded,
    // and vtistp is how the calling code learns of it.
    vtistp(stopping);
    EXPECT_TRUE(stopping);

    auto r = run_in_child([] {
        start_run();
        std::string em;
        // With recovery switched off the same call ends the run, and the class text takes the
        // place of the caller's "E-bad answer".
        vtsrec(false, em);
        termination::error_stop("ASK", "E-bad answer", termination::inp_non_recov_err_id);
    });
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find(" (E-Unexpected input in non-recovery mode)\n"), std::string::npos) << r.out;
}

TEST(ErrorStop, ExtraReportsThatIgnoreTheError) {
    start_run();
    // Activating this handling makes error_stop report the singular matrix and return, so no child
    // is needed. The routine printed is KXSIM, not the ZNSOLV passed in.
    termination_types::activate_error_handling("kxgseqb1_sing");
    vt_output::terminal_capture cap;
    termination::error_stop("ZNSOLV", "E-Singular LHS matrix", termination::user_err_id);
    EXPECT_EQ(cap.text(), " \n (ERROR RETURN FROM ROUTINE:KXSIM)\n (E-Singular LHS matrix)\n");
}

TEST(ErrorStop, RegistryEndActionsOnRealFiles) {
    const fs::path dir = temp_dir("reg");
    auto r = run_in_child([&] {
        start_run();
        const char* names[] = {"kept.dat", "gone.dat", "failed.dat", "other.dat"};
        // The two "werr" files differ only in their unit. Such a file is deleted only if the write
        // error happened on its own unit.
        const char* actions[] = {"keep", "delete", "werr", "werr"};
        // Units run from 60 to 63 in the order of the names, so unit 62 in the stop below is
        // failed.dat and 63 is other.dat.
        for (int i = 0; i < 4; ++i) {
            open_new(60 + i, dir / names[i]);
            termination_types::add_file_handle(60 + i, "created", actions[i], (dir / names[i]).string());
        }
        // The arguments after the class are the I/O status, 28, and the unit that failed.
        termination::error_stop("WRSUB", "E-write", termination::write_err_id, 28, 62);
    });
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(fs::exists(dir / "kept.dat"));
    EXPECT_FALSE(fs::exists(dir / "gone.dat"));
    EXPECT_FALSE(fs::exists(dir / "failed.dat"));
    EXPECT_TRUE(fs::exists(dir / "other.dat"));
    EXPECT_NE(r.out.find("  ** There has been a write error. Is the disk full?? **\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" (E-WRITE ERROR)\n"), std::string::npos);
    EXPECT_EQ(r.out.find("Retained"), std::string::npos);  // file lines only with print_file_mess
    fs::remove_all(dir);
}

TEST(VtStop, DeleteOnSuccessAndOnErrorFiles) {
    const fs::path dir = temp_dir("dfro");
    // An empty status is a successful end and an E- text a failed one; the same two files are
    // registered both times, so each round shows which one goes.
    for (const char* status : {"", "E-failed"}) {
        auto r = run_in_child([&] {
            start_run();
            std::string em;
            std::int32_t on_ok = 0, on_error = 0;
            vtunit("new", on_ok, em);
            vtunit("new", on_error, em);
            open_new(on_ok, dir / "ok.tmp");
            open_new(on_error, dir / "err.tmp");
            bool yes = true;
            std::string ok_name = (dir / "ok.tmp").string(), err_name = (dir / "err.tmp").string();
            // "so" marks a file to be deleted after success and "se" one to be deleted after an
            // error.
            vtdfro("so", yes, on_ok, ok_name, em);
            vtdfro("se", yes, on_error, err_name, em);
            termination::vtstop(status);
        });
        // For the empty status this reads the terminating null character, which is a valid access.
        const bool failed = status[0] == 'E';
        EXPECT_EQ(r.code, failed ? 1 : 0);
        // Exactly one of the two files survives each round.
        EXPECT_EQ(fs::exists(dir / "ok.tmp"), failed);
        EXPECT_EQ(fs::exists(dir / "err.tmp"), !failed);
        const std::string note = failed ? " \n (Ran with error so deleting specified file)\n (Specified file is " +
                                              (dir / "err.tmp").string() + "\n"
                                        : " \n (Ran ok so deleting specified file)\n (Specified file is " +
                                              (dir / "ok.tmp").string() + "\n";
        EXPECT_EQ(r.out.rfind(note, 0), 0u) << r.out;
        // The survivor has to go before the next round, which opens both names as new files again.
        fs::remove(dir / "ok.tmp");
        fs::remove(dir / "err.tmp");
    }
    fs::remove_all(dir);
}

TEST(VtStop, WarningSummaries) {
    struct summary_case {
        const char* name;
        // A plain function pointer suffices because none of the setup lambdas captures anything.
        void (*setup)();
        const char* errmes;
        int code;
        std::string expected;
    };
    const std::string hint = "  (If you have a LOG file, search for '%%W' to see them.)\n";
    // One warning is worded "was 1 ... warning", several "were n ... warnings". A final text
    // starting with W- keeps exit code 0 and is quoted without its prefix after the summary. An E-
    // text gives exit code 1, and the warnings are still summed up.
    const summary_case cases[] = {
        {"none", [] {}, "", 0, " \n  (The program has completed without error.)\n" + no_warnings},
        {"three general", [] { termination::vtwrn("in", 3); }, "", 0,
         " \n  (The program has completed without error.)\n  (There were 3 general warnings.)\n" + hint},
        {"one of another type", [] { termination::vtwrn("in", 1, "range"); }, "", 0,
         " \n  (The program has completed without error.)\n  (There was 1 range warning.)\n" + hint},
        {"last warning text", [] { termination::vtwrn("in", 2); }, "W-Something odd", 0,
         " \n  (The program has completed without error.)\n  (There were 2 general warnings.)\n" + hint +
             "  (The last was:\n   'Something odd')\n"},
        {"error end", [] { termination::vtwrn("in", 1); }, "E-failed", 1,
         " \n  (The program terminated with an error.)\n  (There was 1 general warning.)\n" + hint},
    };
    for (const summary_case& c : cases) {
        auto r = run_in_child([&] {
            start_run();
            c.setup();
            termination::vtstop(c.errmes);
        });
        EXPECT_EQ(r.code, c.code) << c.name;
        // The whole text up to the elapsed-time line is compared, so an extra or repeated line
        // fails the test.
        EXPECT_EQ(before_elapsed(r.out), c.expected) << c.name;
    }
}

TEST(VtStop, WarningTypesComeInDictionaryOrder) {
    const char* types[] = {"general", "range", "closure", "accuracy", "header"};
    // The summary follows the iteration order of a hash dictionary, which depends on bucket count,
    // insertion order and hashes. Instead of a hard-coded order, an equal dictionary is built
    // here; its 20 buckets and the order of types have to agree with those used by the program.
    vt_dict_str_int::dict_str_int same = vt_dict_str_int::create_dict(20, "WARNINGS");
    // Only "general" starts with g. It is entered with zero because the dictionary order depends
    // on its presence, though the run below raises no such warning.
    for (const char* t : types) vt_dict_str_int::dict_str_int_set(same, str(t), t[0] == 'g' ? 0 : 2);
    std::vector<vt_dict_str_int::str_int_key_val> items;
    vt_dict_str_int::dict_str_int_items(same, items);
    std::string expected = " \n  (The program has completed without error.)\n";
    // Types with a count of zero get no line.
    for (const auto& kv : items)
        if (kv.val != 0) expected += "  (There were 2 " + kv.key.chars() + " warnings.)\n";
    expected += "  (If you have a LOG file, search for '%%W' to see them.)\n";

    auto r = run_in_child([&] {
        start_run();
        for (const char* t : types)
            if (t[0] != 'g') termination::vtwrn("st", 2, t);
        termination::vtstop("");
    });
    EXPECT_EQ(before_elapsed(r.out), expected);
}

TEST(VtStop, ArithmeticProblemHints) {
    // The two counts lie on either side of the limit: with 20 problems the log shows all of them,
    // with 21 only the first 20.
    for (int n : {20, 21}) {
        auto r = run_in_child([&] {
            start_run();
            // The problems must be non-fatal here for the run to end with exit code 0.
            vtbas1_variables::arithmeticproblemfatal = false;
            vtbas1_variables::numberarithmeticproblemsfound = n;
            termination::vtstop("");
        });
        EXPECT_EQ(r.code, 0);
        const std::string head = " \n  %%WARNING. There have been " + std::to_string(n) + " arithmetic problems.\n";
        const std::string hint = n > 20 ? "  Search for \"arithmetic problem\" in your LOG file\n   to see the first 20 of these.\n"
                                        : "  Search for \"arithmetic problem\" in your LOG file to see them.\n";
        // The test raises no warning itself. vtstop turns the problems into a single general
        // warning, however many there were, and quotes it as the last one.
        EXPECT_EQ(before_elapsed(r.out), head + hint + " \n  (The program has completed without error.)\n" +
                                             "  (There was 1 general warning.)\n" +
                                             "  (If you have a LOG file, search for '%%W' to see them.)\n" +
                                             "  (The last was:\n   'Have been arithmetic problems')\n")
            << n;
    }
}

TEST(VtStop, LogOnlyRunShowsTheEndOnTheTerminal) {
    const fs::path dir = temp_dir("log");
    auto r = run_in_child([&] {
        start_run();
        std::string em;
        std::int32_t logu = 0;
        vtunit("new", logu, em);  // closed at the end through the pool
        open_new(logu, dir / "run.log");
        // Mode "l" sends ordinary terminal output to the log alone. The unit has to be open by
        // then, as the next line is written to it.
        vtslog(true, logu, "l", em);
        vt_output::vt_to_out_1('t', 0, str("only in the log"));
        termination::vtstop("");
    });
    EXPECT_EQ(r.code, 0);
    // The ordinary line must stay off the terminal, but the closing lines appear in both places,
    // so that the user sees how the run ended and that there is a log.
    EXPECT_EQ(r.out.find("only in the log"), std::string::npos);
    EXPECT_NE(r.out.find("  (The program has completed without error.)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Output has also been written to log file"), std::string::npos) << r.out;
    const std::string log = vt_test::slurp((dir / "run.log").string());
    EXPECT_EQ(log.rfind(" only in the log\n", 0), 0u) << log;
    EXPECT_NE(log.find("  (The program has completed without error.)\n"), std::string::npos);
    EXPECT_NE(log.find("\n\n This run ended "), std::string::npos) << log;
    fs::remove_all(dir);
}

TEST(VtStop, ServantFinishedAndMasterStopFiles) {
    const fs::path dir = temp_dir("servant");
    auto ok = run_in_child([&] {
        start_run();
        mslave::isslave = true;
        // A servant that ends well signals this through a file holding the single line "Finished".
        mslave::thisslavefinishedfile = (dir / "finished").string();
        termination::vtstop("");
    });
    EXPECT_EQ(ok.code, 0);
    EXPECT_EQ(vt_test::slurp((dir / "finished").string()), "Finished\n");

    auto failed = run_in_child([&] {
        start_run();
        mslave::isslave = true;
        // The directory does not exist, so an attempt to write the finished file would fail with a
        // message. The check for that message below shows that a failed servant doesn't try.
        mslave::thisslavefinishedfile = (dir / "no_such_dir" / "finished").string();
        mslave::thisslave_masterstopfile = (dir / "masterstop").string();
        // With this handling active the error text goes to the master-stop file, which is how the
        // failure gets out of the servant.
        termination_types::activate_error_handling("IsSlave");
        termination::error_stop("SLSUB", "E-servant failed", termination::user_err_id);
    });
    EXPECT_EQ(failed.code, 1);
    EXPECT_EQ(vt_test::slurp((dir / "masterstop").string()), "E-servant failed\n");
    EXPECT_EQ(failed.out.find("Could not open Servant Finished file"), std::string::npos) << failed.out;
    fs::remove_all(dir);
}

TEST(VtWrn, UnknownActionIsAProgrammingError) {
    auto r = run_in_child([] {
        start_run();
        // "in" is the action used elsewhere in these tests. An unknown one ends the run at once
        // with exit code 4, and the exact comparison shows that no closing summary follows.
        termination::vtwrn("add", 1);
    });
    EXPECT_EQ(r.code, 4);
    EXPECT_EQ(r.out, " Unknown argumnet in VTWRN for action: add\n");
}

// What is still in a buffer when the run ends must reach its file before the run is called a
// success: an output or a log that cannot take it ends the run as a write error instead.
TEST(VtStop, DataThatCannotBeWrittenAtTheEndMakeTheRunAWriteError) {
    // /dev/full is a Linux device that opens normally but refuses every write with "No space left
    // on device", which imitates a full disk. Systems without it skip the test.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    struct Case {
        const char* what;
        bool log;
    };
    for (const Case c : {Case{"an output file", false}, Case{"the log", true}}) {
        SCOPED_TRACE(c.what);
        auto r = run_in_child([&] {
            start_run();
            std::string em, msg;
            std::int32_t u = 0;
            vtunit("new", u, em);
            vtio::OpenOptions o;
            o.status = "old";
            // Exit code 9 differs from the expected 1, so a failed open can't pass for the write
            // error being tested.
            if (vtio::open_unit(u, "/dev/full", o, msg) != vtio::st_ok) std::exit(9);
            termination_types::add_file_handle(u, "created", "keep", "/dev/full");
            if (c.log) {
                // Mode "b" writes to the terminal as well as the log, so the closing lines can
                // still be read from the child's output.
                vtslog(true, u, "b", em);
                vt_output::vt_to_out_1('t', 0, str("a line for the terminal and the log"));
            } else {
                // The result is not examined here, because the line may still be in the buffer;
                // the failure is expected to come out when the run ends.
                vtio::write_line(u, "lost", msg);
            }
            termination::vtstop("");
        });
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out.find("(The program has completed without error.)"), std::string::npos) << r.out;
        // Unit 51 is the number vtunit hands out in a freshly started run, and 28 is the Linux
        // error number for a full device.
        const std::string stop = "\n   ** ERROR during write to unit number 51.\n      (IOSTAT value is 28.) \n"
                                 "  Is the disk full?\n";
        EXPECT_NE(r.out.find(stop), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\n Write failed on unit 51 (file /dev/full): No space left on device\n"),
                  std::string::npos)
            << r.out;
        // The stop is raised by the end routine itself, which therefore appears as the failing
        // routine, and the closing line reports an error instead of success.
        EXPECT_NE(before_elapsed(r.out).find(" \n (ERROR RETURN FROM ROUTINE:VTSTOP)\n (E-WRITE ERROR)\n \n"
                                             "  (The program terminated with an error.)\n" + no_warnings),
                  std::string::npos)
            << r.out;
        // The message may appear only once: the error stop goes through the end of the run again
        // and must not report the same unit a second time.
        EXPECT_EQ(r.out.find(stop, r.out.find(stop) + 1), std::string::npos) << r.out;
    }
}

// A read that meets data written before that could not reach the file reports the write.
TEST(ErrorStop, ReadFailingOnUnwrittenDataIsAWriteError) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    auto r = run_in_child([&] {
        start_run();
        std::string msg;
        vtio::OpenOptions o;
        o.status = "old";
        if (vtio::open_unit(60, "/dev/full", o, msg) != vtio::st_ok) std::exit(9);
        vtio::write_line(60, "lost", msg);
        // The write above may only have filled the buffer. Flushing brings out the failure, and
        // its status is then handed to error_stop as if a read had returned it.
        const int ios = vtio::flush_unit(60, msg);
        // This class normally gives "E-Read error". Here the unwritten data on the unit decides,
        // so the user is told of the failed write that caused the problem.
        termination::error_stop("RDSUB", "E-caller text", termination::read_err_id, ios, 60);
    });
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("   ** ERROR during write to unit number 60.\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" (ERROR RETURN FROM ROUTINE:RDSUB)\n (E-WRITE ERROR)\n"), std::string::npos) << r.out;
}
