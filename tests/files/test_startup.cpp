// Start-up as a whole, run in a child program: banner, command line, log copy, silent log,
// answers appended to an incomplete Stored-input file, refusals of the command line.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files_fixture.hpp"
#include "support/run_program.hpp"

namespace fs = std::filesystem;
using Startup = FilesTest;

namespace {

using vt_test::run_result;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the driver in dir with the words as arguments; `typed` is what the terminal gives.
run_result run_driver(const fs::path& dir, const std::vector<std::string>& words, const std::string& typed = {}) {
    vt_test::run_options o;
    o.typed = typed;
    o.merge_stderr = false;
    return vt_test::run_program(VT_STARTUP_DRIVER, dir, words, o);
}

std::vector<std::string> temporary_logs(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("vtxx", 0) == 0) found.push_back(e.path().filename().string());
    return found;
}

}  // namespace

TEST_F(Startup, StoredInputAndDerivedLogName) {
    write_file("run.sti", "1\n2 ! second\n");
    const run_result r = run_driver(dir, {"-sti", "run.sti", "-log", "%sti", "ask=2"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find(" <startup_driver  16-DEC-2026  (a KELDO-generated program)>\n"
                         "   This program accesses some of the routines in the Vortane software release\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(" Taking inputs from a Stored-input file\n"), std::string::npos);
    EXPECT_NE(r.out.find(" Answer: 2\n"), std::string::npos);
    const std::string log = slurp(dir / "run.log");
    EXPECT_EQ(log.rfind(" \n This Vortane log file was created at ", 0), 0u) << log;
    EXPECT_NE(log.find(" by the program\n  <startup_driver"), std::string::npos);
    EXPECT_NE(log.find("  (Processing command line options.)\n"), std::string::npos);  // copied from the temporary log
    EXPECT_NE(log.find(" Answer: 2\n"), std::string::npos);
    EXPECT_NE(log.find(" This run ended at "), std::string::npos);
    EXPECT_EQ(log.find("$$$XYXYXY$$$"), std::string::npos);
    EXPECT_TRUE(temporary_logs(dir).empty());
}

TEST_F(Startup, SilentLogWritesNothingOnTheTerminal) {
    write_file("run.sti", "7\n");
    const run_result r = run_driver(dir, {"-sti", "run.sti", "-los", "quiet.log", "ask=1"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    const std::string log = slurp(dir / "quiet.log");
    EXPECT_NE(log.find(" Answer: 7\n"), std::string::npos);
    EXPECT_NE(log.find("  Ardemos compiler = "), std::string::npos);
    EXPECT_TRUE(temporary_logs(dir).empty());
}

TEST_F(Startup, IncompleteStoredInputGetsTheTypedAnswers) {
    write_file("part.sti", "\nfirst\nsecond ! kept\n");
    const run_result r = run_driver(dir, {"menu", "ask=3"}, "asi\npart.sti\nthird\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("  ASI Add to incomplete Stored-input file"), std::string::npos);
    EXPECT_NE(r.out.find(" Adding to incomplete Stored-input file\n"), std::string::npos);
    EXPECT_NE(r.out.find("(Finished reading incomplete Stored-input file 'part.sti'.)"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(" Answer: third\n"), std::string::npos);
    EXPECT_EQ(slurp(dir / "part.sti"), "\nfirst\nsecond ! kept\nthird\n");
}

TEST_F(Startup, CommandLineRefusals) {
    struct Case { std::vector<std::string> words; const char* explanation; const char* text; };
    const Case cases[] = {
        {{"-sti", "a", "-sti", "b"}, "  %% \"-sti\" appears twice on the command line.", "E-Repeated key on command line"},
        {{"-sti", "a", "-cmf", "b"}, "  %% Both \"-sti\" and \"-cmf\" appear on the command line.",
         "E-sti and cmf both on command line"},
        {{"-log", "a", "-los", "b"}, "  %% Both \"-log\" and \"-lon\" appear on the command line.",
         "E-log and lon both on command line"},
        {{"-log", "%sti"}, "  %% \"-log %sti\" can only appear after \"-sti\" part of the command line.",
         "E-Need \"-sti\" first"},
        {{"-lon", "#cmf.txt"}, "  %% \"-log #cmf.txt\" can only appear after \"-cmf\" part of the command line.",
         "E-Need \"-cmf\" first"},
        {{"-sti"}, "  %% Expected a file name to follow '-sti' on the command line.", "E-File name missing on command line"},
        {{"-in=x"}, " %% Found -in=x on the Command line", "E-No -in=<filename> allowed on the Command line here"},
        {{"-OUT=Y"}, " %% Found -OUT=Y on the Command line",
         "E-No -out=<filename> allowed on the Command line here"},
        {{"w1", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9", "w10", "w11", "w12", "w13", "w14", "w15", "W16"},
         " %% Found W16 on the Command line", "E-Too many extra words on the Command line"},
        {{"-sti", std::string(600, 'n')}, "longer than 512 characters:", "E-Name too long on command line"},
    };
    for (const Case& c : cases) {
        const run_result r = run_driver(dir, c.words);
        EXPECT_EQ(r.code, 1) << c.text;
        EXPECT_NE(r.out.find(std::string(c.explanation) + "\n"), std::string::npos) << c.text << "\n" << r.out;
        EXPECT_NE(r.out.find(std::string(" (") + c.text + ")\n"), std::string::npos) << c.text << "\n" << r.out;
        for (const auto& t : temporary_logs(dir)) fs::remove(dir / t);
    }
}

// Each refused command line leaves its temporary log (it holds what the run wrote). After 150
// of them start-up still finds a name: the 99 short ones are the refusals before, the rest get
// names unique to their run. Nobody's file is touched. The sanitizer build runs fewer refusals.
TEST_F(Startup, TemporaryLogNamesNeverRunOut) {
    for (int k = 1; k <= 99; ++k) {
        const std::string digits = std::to_string(k);
        write_file(std::string("vtxxx").substr(0, 5 - digits.size()) + digits + ".log", "taken");
    }
    write_file("vtxxx.log", "someone's log");
#if defined(__SANITIZE_ADDRESS__)
    const int refusals = 3;
#else
    const int refusals = 150 - 99;
#endif
    auto logs = [&] {
        std::size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir)) n += e.path().extension() == ".log";
        return n;
    };
    const std::size_t before = logs();
    for (int k = 0; k < refusals; ++k) {
        const run_result r = run_driver(dir, {"-sti"});
        ASSERT_EQ(r.code, 1) << r.out;
        ASSERT_NE(r.out.find("(E-File name missing on command line)"), std::string::npos) << r.out;
    }
    EXPECT_EQ(logs(), before + static_cast<std::size_t>(refusals));
    write_file("run.sti", "5\n");
    const run_result r = run_driver(dir, {"-sti", "run.sti", "-log", "run.log", "ask=1"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(slurp(dir / "run.log").find(" Answer: 5\n"), std::string::npos);
    EXPECT_EQ(logs(), before + static_cast<std::size_t>(refusals) + 1);  // run.log; its temporary log is gone
    EXPECT_EQ(slurp(dir / "vtxxx.log"), "someone's log");
    EXPECT_EQ(slurp(dir / "vtxx1.log"), "taken");
}

// A signal in the first moments of a run, while the temporary log may hold nothing on disk yet:
// an empty temporary log is no account of the run and goes, named nowhere, whether the run stops
// itself or the signal watcher ends it; one that holds something stays and is named, as the
// run's log. A servant's temporary log, in its master's folder, goes at every interruption: what
// it says has reached its master's terminal.
TEST_F(Startup, TemporaryLogAtASignalInTheFirstMoments) {
    struct signal_case {
        const char* what;
        std::vector<std::string> words;
        bool kept;
    };
    fs::create_directories(dir / "servant");
    const std::string servant = "servant=" + (dir / "servant").string();
    const std::string forced_end = "\n %% Run interrupted by signal 2 (SIGINT).\n";
    const std::string named = " (Output has also been written to log file 'vtxx1.log'.)\n";
    const signal_case cases[] = {
        {"ended by the watcher, nothing on disk", {"interrupted"}, false},
        {"ended by the watcher, something on disk", {"flush", "interrupted"}, true},
        {"servant ended by the watcher", {servant, "flush", "interrupted"}, false},
        {"servant stopping at the signal", {servant, "stop-at-signal"}, false},
    };
    for (const signal_case& c : cases) {
        SCOPED_TRACE(c.what);
        const run_result r = run_driver(dir, c.words);
        EXPECT_EQ(r.code, 130) << r.out;
        EXPECT_NE(r.out.find(" %% Run interrupted by signal 2 (SIGINT).\n"), std::string::npos) << r.out;
        if (c.kept) {
            EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), forced_end.size() + named.size())),
                      forced_end + named);
            EXPECT_EQ(temporary_logs(dir), std::vector<std::string>{"vtxx1.log"});
            EXPECT_NE(slurp(dir / "vtxx1.log").find(" by the program\n  <startup_driver"), std::string::npos);
        } else {
            EXPECT_EQ(r.out.find("Output has also been written to log file"), std::string::npos) << r.out;
            EXPECT_EQ(temporary_logs(dir), std::vector<std::string>{});
        }
        for (const auto& t : temporary_logs(dir)) fs::remove(dir / t);
    }
}
