// Runs of model P that are stopped before their end: by SIGINT, SIGTERM or SIGHUP during a long
// multi-step simulation (with and without servants), by a signal while the program waits at the
// terminal, and by an error in the Command file. Each leaves the user's files as they were, none
// of its own work files, no servant process, and a directory in which the next run runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_harness.hpp"
#include "e2e/pctmod_files.hpp"
#include "e2e/process_checks.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using e2e::model_dir;
using e2e::replace_in_command_file;
using e2e::run_result;
using e2e::slurp;

model_dir pctmod_inputs() { return model_dir("pctmod", {}, PCTMOD_PROGRAM, MAKE_MODEL_INPUTS); }

// Steps enough for a run of many seconds, so that a signal finds it in the middle.
const std::string short_steps = "steps = 1 2 4 ;";
const std::string long_steps = "steps = 20000 40000 80000 ;";
const char* const out_name = "signalled.out";

// Whether `holds` comes true within `seconds`.
template <typename F>
bool wait_until(F holds, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (holds()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A run of the program in its directory, in the background: its output (both streams) goes to
// a file of the directory, its standard input comes from `input_fd` (none: /dev/null).
struct background_run {
    pid_t pid = -1;
    fs::path out;

    background_run(const model_dir& d, const std::vector<std::string>& words, int input_fd = -1)
        : out(d.dir / out_name) {
        std::vector<std::string> text{(d.dir / d.model).string()};
        text.insert(text.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (std::string& w : text) argv.push_back(w.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addchdir_np(&fa, d.dir.c_str());
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        if (input_fd >= 0) posix_spawn_file_actions_adddup2(&fa, input_fd, 0);
        else posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        if (::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&fa);
    }

    // Whether `text` has reached the output within `seconds`.
    bool wait_for_output(const std::string& text, int seconds) const {
        return wait_until([&] { return slurp(out).find(text) != std::string::npos; }, seconds);
    }

    // The exit code (-signal when killed by one); a run still going after `seconds` is killed
    // and gives -1000.
    int finish(int seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= until) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return -1000;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
};

// Every entry of the directory but the background run's output: a file of the user's with its
// bytes, the program's copy by its size and time stamp (it is tens of megabytes), a folder with a
// mark.
std::map<std::string, std::string> entries(const model_dir& d) {
    std::map<std::string, std::string> m;
    for (const fs::directory_entry& e : fs::directory_iterator(d.dir)) {
        const std::string name = e.path().filename().string();
        if (name == out_name) continue;
        if (e.is_directory())
            m[name] = "<folder>";
        else if (name == d.model)
            m[name] = "<program of " + std::to_string(e.file_size()) + " bytes, written at " +
                      std::to_string(e.last_write_time().time_since_epoch().count()) + ">";
        else
            m[name] = slurp(e.path());
    }
    return m;
}

// Processes still running the program of this directory (its servants included).
std::vector<std::string> programs_running(const model_dir& d) {
    const std::string program = (d.dir / d.model).string();
    std::vector<std::string> found;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
        const std::string pid = e.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process may end while it is looked at: its files then give nothing.
        const int fd = ::open((e.path() / "cmdline").c_str(), O_RDONLY);
        if (fd < 0) continue;
        char start[4096];
        const ssize_t n = ::read(fd, start, sizeof start);
        ::close(fd);
        const std::string cmdline = n > 0 ? std::string(start, static_cast<std::size_t>(n)) : std::string();
        if (cmdline.rfind(program, 0) == 0) found.push_back(pid + ": " + cmdline);
    }
    return found;
}

// Whether the run gets well into its steps (a megabyte of output) within a minute, and its
// servants run. The output is only looked at by its size: the run writes it fast.
bool well_into_its_steps(const model_dir& d, const background_run& run, bool servants) {
    return wait_until(
        [&] {
            std::error_code ec;
            const auto size = fs::file_size(run.out, ec);
            return !ec && size > 1000000 &&
                   (!servants || (fs::exists(d.dir / "pctmod-ms2" / "servant-running.ms0", ec) &&
                                  fs::exists(d.dir / "pctmod-ms3" / "servant-running.ms0", ec)));
        },
        60);
}

// The work and temporary files a run makes beside the user's: none may stay after a stop.
std::vector<std::string> run_leftovers(const model_dir& d) {
    std::vector<std::string> left;
    for (const fs::directory_entry& e : fs::directory_iterator(d.dir)) {
        const std::string name = e.path().filename().string();
        for (const char* mark : {".swk", ".pwk", ".e2k", ".exs", ".rdt", "-assert-arith-fail", "-xxvtxxx", "-ms1",
                                 "-ms2", "-ms3", "vtxx"})
            if (name.find(mark) != std::string::npos) left.push_back(name);
    }
    return left;
}

}  // namespace

// A signal to the program (to the master alone, where it has servants) in the middle of its
// simulation: the line, exit code 128 + the signal number, the log kept and named, every earlier
// file byte for byte, no work file, no servant or servant folder left; the next run runs.
TEST(e2e_signals, SignalDuringTheSimulationStopsTheRunCleanly) {
    struct signal_case {
        int signal;
        const char* text;
        bool servants;
    };
    const signal_case cases[] = {
        {SIGINT, "%% Run interrupted by signal 2 (SIGINT).", false},
        {SIGTERM, "%% Run interrupted by signal 15 (SIGTERM).", false},
        {SIGHUP, "%% Run interrupted by signal 1 (SIGHUP).", false},
        {SIGINT, "%% Run interrupted by signal 2 (SIGINT).", true},
        {SIGTERM, "%% Run interrupted by signal 15 (SIGTERM).", true},
    };
    for (const signal_case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.servants ? " with servants" : ""));
        const model_dir d = pctmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        // The results of an earlier run, and a file of the user's.
        const run_result earlier = d.run_cmf();
        ASSERT_EQ(earlier.code, 0) << earlier.out;
        std::ofstream(d.dir / "notes.txt") << "mine\n";
        // An earlier file named like the run's intermediate version between its calculations.
        std::ofstream(d.dir / "pctmod-up.ud6") << "an earlier intermediate version\n";
        const std::string settings = "\nlog file = pctmod.log ;" + std::string(c.servants ? "\nservants = 2 ;" : "");
        replace_in_command_file(d, short_steps, long_steps + settings);
        std::map<std::string, std::string> before = entries(d);

        background_run run(d, {"-cmf", "pctmod.cmf"});
        ASSERT_GT(run.pid, 0);
        ASSERT_TRUE(well_into_its_steps(d, run, c.servants)) << slurp(run.out).substr(0, 4000);
        ASSERT_EQ(::kill(run.pid, c.signal), 0);
        const int code = run.finish(60);
        const std::string out = slurp(run.out);
        EXPECT_EQ(code, 128 + c.signal) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
        EXPECT_NE(out.find(c.text), std::string::npos);
        EXPECT_NE(out.find(" (Output has also been written to log file 'pctmod.log'.)"), std::string::npos)
            << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
        EXPECT_NE(slurp(d.dir / "pctmod.log").find(c.text), std::string::npos);
        EXPECT_TRUE(programs_running(d).empty()) << testing::PrintToString(programs_running(d));

        // What the run leaves: the earlier files as they were and its log.
        std::map<std::string, std::string> after = entries(d);
        EXPECT_EQ(after.erase("pctmod.log"), 1u);
        EXPECT_TRUE(run_leftovers(d).empty()) << testing::PrintToString(run_leftovers(d));
        EXPECT_EQ(after.size(), before.size()) << testing::PrintToString(run_leftovers(d));
        for (const auto& [name, bytes] : before) EXPECT_TRUE(after.count(name) && after[name] == bytes) << name;

        replace_in_command_file(d, long_steps, short_steps);
        const run_result next = d.run_cmf();
        EXPECT_EQ(next.code, 0) << next.out;
    }
}

using e2e::has_ended;

// A second signal while an interrupted master waits for its servants to end (here they cannot:
// they are stopped) ends the process at once, and the master's closing lines are on the screen.
TEST(e2e_signals, SecondSignalWhileTheMasterWaitsForItsServants) {
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    replace_in_command_file(d, short_steps, long_steps + "\nlog file = pctmod.log ;\nservants = 2 ;");
    background_run run(d, {"-cmf", "pctmod.cmf"});
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(well_into_its_steps(d, run, true)) << slurp(run.out).substr(0, 4000);
    std::vector<pid_t> servants;
    for (const std::string& p : programs_running(d)) {
        const pid_t pid = static_cast<pid_t>(std::stol(p.substr(0, p.find(':'))));
        if (pid != run.pid) servants.push_back(pid);
    }
    ASSERT_EQ(servants.size(), 2u) << testing::PrintToString(programs_running(d));
    for (const pid_t pid : servants) ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    ASSERT_EQ(::kill(run.pid, SIGINT), 0);

    const std::string closing = " (Output has also been written to log file 'pctmod.log'.)";
    ASSERT_TRUE(wait_until([&] { return slurp(run.out).find(closing) != std::string::npos || has_ended(run.pid); }, 60));
    const std::string seen = slurp(run.out);
    ASSERT_NE(seen.find(closing), std::string::npos) << seen.substr(seen.size() > 3000 ? seen.size() - 3000 : 0);
    ASSERT_FALSE(has_ended(run.pid));  // still waiting for its servants

    const auto second = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(run.pid, SIGINT), 0);
    const int code = run.finish(60);
    EXPECT_EQ(code, 130);
    // The servants are given 2 s to end before they are killed; the master's own wait is longer.
    EXPECT_LT(std::chrono::steady_clock::now() - second, std::chrono::seconds(8));
    const std::string out = slurp(run.out);
    EXPECT_NE(out.find(" (The program terminated with an error.)"), std::string::npos);
    EXPECT_NE(out.find(closing), std::string::npos);
    EXPECT_NE(slurp(d.dir / "pctmod.log").find("%% Run interrupted by signal 2 (SIGINT)."), std::string::npos);
    EXPECT_TRUE(programs_running(d).empty()) << testing::PrintToString(programs_running(d));
    EXPECT_TRUE(run_leftovers(d).empty()) << testing::PrintToString(run_leftovers(d));
}

// The name quoted after the first `text` of `out` ("... 'name'.)"), empty when there is none.
std::string quoted_after(const std::string& out, const std::string& text) {
    const std::size_t at = out.find(text);
    if (at == std::string::npos) return {};
    const std::size_t open = out.find('\'', at + text.size());
    const std::size_t close = open == std::string::npos ? open : out.find("'.)", open + 1);
    return close == std::string::npos ? std::string() : out.substr(open + 1, close - open - 1);
}

// A signal to a run whose log replaces the log of an earlier run: the earlier log stays byte for
// byte, and the interrupted run's log, the line saying so included, is the temporary file the
// "Retained" notice names, the only file the run leaves.
TEST(e2e_signals, SignalKeepsTheEarlierLogAndRetainsTheNewOne) {
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    const std::string earlier_log = "the log of an earlier run\n";
    std::ofstream(d.dir / "pctmod.log", std::ios::binary) << earlier_log;
    replace_in_command_file(d, short_steps, long_steps + "\nlog file = yes ;");
    const std::map<std::string, std::string> before = entries(d);

    background_run run(d, {"-cmf", "pctmod.cmf"});
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(well_into_its_steps(d, run, false)) << slurp(run.out).substr(0, 4000);
    ASSERT_EQ(::kill(run.pid, SIGTERM), 0);
    const int code = run.finish(60);
    const std::string out = slurp(run.out);
    const std::string tail = out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    EXPECT_EQ(code, 143) << tail;
    const std::string line = "%% Run interrupted by signal 15 (SIGTERM).";
    EXPECT_NE(out.find(line), std::string::npos) << tail;
    EXPECT_EQ(slurp(d.dir / "pctmod.log"), earlier_log);

    const std::string kept = quoted_after(out, "(%%Information. Retained (possibly incomplete) file");
    ASSERT_EQ(kept.rfind("pctmod-new-", 0), 0u) << tail;
    ASSERT_EQ(kept.substr(kept.size() - 4), ".log") << kept;
    EXPECT_NE(slurp(d.dir / kept).find(line), std::string::npos) << kept;
    EXPECT_TRUE(programs_running(d).empty()) << testing::PrintToString(programs_running(d));

    std::map<std::string, std::string> after = entries(d);
    EXPECT_EQ(after.erase(kept), 1u);
    EXPECT_EQ(after, before) << testing::PrintToString(run_leftovers(d));
}

// A signal while the program waits at the terminal: it cannot stop at a point of its own, so the
// process ends itself once the grace is over, with the same line and code. What it had written
// to its temporary log had not left its buffer: the empty file goes with the run's other files,
// and no log is named.
TEST(e2e_signals, SignalWhileWaitingAtTheTerminal) {
    const model_dir d = pctmod_inputs();
    ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
    int typed[2] = {-1, -1};
    ASSERT_EQ(::pipe(typed), 0);
    const std::set<std::string> there = e2e::entry_names(d.dir);
    background_run run(d, {}, typed[0]);
    ::close(typed[0]);
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(run.wait_for_output(" Your selection >", 60)) << slurp(run.out);
    ASSERT_EQ(::kill(run.pid, SIGTERM), 0);
    const int code = run.finish(60);
    ::close(typed[1]);
    const std::string out = slurp(run.out);
    EXPECT_EQ(code, 143) << out;
    const std::string line = " Your selection >\n\n %% Run interrupted by signal 15 (SIGTERM).\n";
    ASSERT_GE(out.size(), line.size()) << out;
    EXPECT_EQ(out.substr(out.size() - line.size()), line) << out;
    EXPECT_TRUE(programs_running(d).empty());
    // Nothing else of the run's is left but the output it was given.
    EXPECT_EQ(e2e::left_by_stop(d.dir, there, out), std::vector<std::string>{(d.dir / out_name).string()}) << out;
}

// A stop on an error in the Command file after the run's files are open: the new updated file,
// to which nothing was written yet, goes with the work files, so that the mended Command file runs
// at once.
TEST(e2e_signals, UserErrorStopLeavesNoWorkFiles) {
    struct error_case {
        const char* from;
        const char* to;
        const char* says;
    };
    const error_case cases[] = {
        {"shock x1 = 10 ;", "shock x2 = 10 ;", "(E-Unexpected input in non-recovery mode)"},
        {"exogenous x1 ;", "exogenous x1 x2 ;", "(E-One row or column of LHS matrix has no entries)"},
    };
    for (const error_case& c : cases) {
        SCOPED_TRACE(c.to);
        const model_dir d = pctmod_inputs();
        ASSERT_EQ(d.writer_result.code, 0) << d.writer_result.out;
        replace_in_command_file(d, c.from, c.to);
        const std::set<std::string> there = e2e::entry_names(d.dir);
        const run_result stopped = d.run_cmf();
        EXPECT_EQ(stopped.code, 1) << stopped.out;
        EXPECT_NE(stopped.out.find(c.says), std::string::npos) << stopped.out;
        // Nothing was written to the new updated file yet: it is removed, not retained.
        EXPECT_EQ(stopped.out.find("Retained (possibly incomplete) file"), std::string::npos) << stopped.out;
        EXPECT_TRUE(run_leftovers(d).empty()) << testing::PrintToString(run_leftovers(d));
        // Only the log and the files the run names as kept are new.
        EXPECT_EQ(e2e::left_by_stop(d.dir, there, stopped.out), std::vector<std::string>{}) << stopped.out;
        replace_in_command_file(d, c.to, c.from);
        const run_result next = d.run_cmf();
        EXPECT_EQ(next.code, 0) << next.out;
    }
}
