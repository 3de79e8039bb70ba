// File and process services: directories, copies, deletes, exclusive files, spawned programs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "platform/fs_process.hpp"
#include "platform/run_claim.hpp"
#include "platform/run_signals.hpp"

namespace fs = std::filesystem;

namespace {
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("vtfs_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string operator/(const std::string& n) const { return (path / n).string(); }
};
}  // namespace

TEST(FsProcess, DirectoriesCopyDelete) {
    TempDir t;
    std::string msg;
    // a name with blanks, quotes and a semicolon is just a name
    std::string d = t / "a b/\"c\";d";
    ASSERT_TRUE(vtfs::make_directories(d, msg)) << msg;
    EXPECT_TRUE(fs::is_directory(d));
    EXPECT_TRUE(vtfs::make_directories(d, msg));  // already there

    std::ofstream(t / "src") << "hello";
    ASSERT_TRUE(vtfs::copy_file(t / "src", d + "/dst", false, msg)) << msg;
    EXPECT_FALSE(vtfs::copy_file(t / "src", d + "/dst", false, msg));
    EXPECT_TRUE(vtfs::copy_file(t / "src", d + "/dst", true, msg));
    EXPECT_FALSE(vtfs::copy_file(t / "missing", d + "/x", true, msg));

    EXPECT_TRUE(vtfs::delete_file(d + "/dst", false, msg));
    EXPECT_FALSE(fs::exists(d + "/dst"));
    EXPECT_FALSE(vtfs::delete_file(d + "/dst", false, msg));
    EXPECT_TRUE(vtfs::delete_file(d + "/dst", true, msg));
    EXPECT_FALSE(vtfs::delete_file(d, false, msg));  // never a directory
    EXPECT_TRUE(vtfs::remove_directory(d, msg)) << msg;

    std::ofstream(t / "file") << "x";
    EXPECT_FALSE(vtfs::make_directories(t / "file", msg));
}

// A copy is known to the run as a file it made from the moment it exists: a forced end at once
// after it removes the copy it made, never a file that was there before and the copy replaced.
TEST(FsProcess, ACopyIsAFileTheRunMade) {
    TempDir t;
    std::ofstream(t / "src") << "copied";
    std::ofstream(t / "there") << "earlier";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        run_claim::reset();  // only what the child makes
        std::string msg;
        if (!vtfs::copy_file(t / "src", t / "made", false, msg) || !vtfs::copy_file(t / "src", t / "there", true, msg))
            ::_exit(3);
        run_claim::remove_made();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(t / "made"));
    std::ifstream there(t / "there");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(there), {}), "copied");
}

TEST(FsProcess, ExclusiveCreation) {
    TempDir t;
    std::string msg;
    EXPECT_EQ(vtfs::create_exclusive(t / "x", msg), vtfs::create_ok);
    struct stat st {};
    ASSERT_EQ(::stat((t / "x").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(vtfs::create_exclusive(t / "x", msg), vtfs::create_taken);
    EXPECT_EQ(vtfs::create_exclusive(t / "no/such/dir/x", msg), vtfs::create_failed);

    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        std::string n;
        ASSERT_TRUE(vtfs::make_temp_file(t.path.string(), "vt", ".tmp", n, msg)) << msg;
        EXPECT_EQ(fs::path(n).filename().string().size(), 2u + 19u + 4u);
        names.insert(n);
    }
    EXPECT_EQ(names.size(), 20u);
    std::string n;
    EXPECT_FALSE(vtfs::make_temp_file(t / "missing", "vt", ".tmp", n, msg));
}

// A name as the system resolves it: the real folder, ".." after a link taken where the link
// leads; a folder that is not there leaves the name as it stands, never shortened as text.
TEST(FsProcess, NamesAreResolvedAsTheSystemResolvesThem) {
    TempDir t;
    fs::create_directories(t.path / "work");
    fs::create_directories(t.path / "other" / "dir");
    fs::create_directory_symlink("../other/dir", t.path / "work" / "sub");
    const fs::path real = fs::canonical(t.path);
    EXPECT_EQ(vtfs::resolved_name(t / "work/sub/../x.har"), (real / "other" / "x.har").string());
    EXPECT_EQ(vtfs::resolved_name(t / "work/./x.har"), (real / "work" / "x.har").string());
    EXPECT_EQ(vtfs::resolved_name(t / "work/sub/.."), (real / "other").string());
    EXPECT_EQ(vtfs::resolved_name(t / "gone/../x.har"), t / "gone/../x.har");
}

// A file made for the user gets 0666 less the umask; a read-only one is seen as such.
TEST(FsProcess, UserFilesTakeTheUmask) {
    TempDir t;
    std::string msg;
    const mode_t old = ::umask(027);
    EXPECT_EQ(vtfs::create_exclusive(t / "u", msg, vtfs::user_file_mode), vtfs::create_ok);
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat((t / "u").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_FALSE(vtfs::existing_file_read_only(t / "u"));
    EXPECT_FALSE(vtfs::existing_file_read_only(t / "none"));
}

TEST(FsProcess, SpawnedProgramIsSeenRunningThenDone) {
    std::string msg;
    std::int64_t pid = vtfs::spawn({"sleep", "0.3"}, "", msg);
    ASSERT_GT(pid, 0) << msg;
    int code = -1;
    EXPECT_EQ(vtfs::poll_process(pid, code, msg), 0);
    EXPECT_EQ(vtfs::wait_process_for(pid, 5000, code, msg), 1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(vtfs::poll_process(pid, code, msg), 1);  // answer kept
}

TEST(FsProcess, SpawnArgumentsWorkdirAndExitCodes) {
    TempDir t;
    std::string msg;
    // the argument reaches the program as one word, never through a shell
    std::int64_t pid = vtfs::spawn({"touch", "x; rm -rf y"}, t.path.string(), msg);
    ASSERT_GT(pid, 0) << msg;
    int code = -1;
    ASSERT_EQ(vtfs::wait_process(pid, code, msg), 1);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fs::exists(t / "x; rm -rf y"));

    pid = vtfs::spawn({"false"}, "", msg);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(vtfs::wait_process(pid, code, msg), 1);
    EXPECT_EQ(code, 1);

    EXPECT_EQ(vtfs::spawn({"/no/such/program"}, "", msg), -1);
    EXPECT_FALSE(msg.empty());
    EXPECT_EQ(vtfs::spawn({"true"}, t / "missing", msg), -1);
    EXPECT_EQ(vtfs::spawn({}, "", msg), -1);
    EXPECT_EQ(vtfs::poll_process(999999999, code, msg), -1);
}

// The run has the stop signals blocked in every thread (its watcher takes them); a program it
// starts has none blocked, so that a signal passed on or sent to the group reaches it.
TEST(FsProcess, SpawnedProgramHasNoSignalBlocked) {
    std::int64_t pid = -1;
    std::string msg;
    std::thread([&] {
        sigset_t stop;
        sigemptyset(&stop);
        for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stop, s);
        ::pthread_sigmask(SIG_BLOCK, &stop, nullptr);
        pid = vtfs::spawn({"sleep", "10"}, "", msg);
    }).join();
    ASSERT_GT(pid, 0) << msg;
    std::string blocked;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0) blocked = line.substr(7);
    EXPECT_EQ(std::stoull(blocked, nullptr, 16), 0u) << blocked;
    ASSERT_TRUE(vtfs::signal_process(pid, SIGTERM, msg)) << msg;
    int code = -1;
    const int ended = vtfs::wait_process_for(pid, 5000, code, msg);
    if (ended != 1) vtfs::signal_process(pid, SIGKILL, msg);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(vtfs::wait_process(pid, code, msg), 1);
    EXPECT_EQ(code, 128 + SIGTERM);
}

// The run ignores SIGPIPE and SIGXFSZ (a write they would end it at fails instead); a program it
// starts has them as the run's caller had them: at their default unless the caller ignored them.
TEST(FsProcess, SpawnedProgramHasTheWriteSignalsAsTheRunsCallerHadThem) {
    struct disposition {
        bool pipe_ignored, xfsz_ignored;  // by the run's caller
    };
    for (const disposition d : {disposition{false, false}, disposition{true, false}, disposition{false, true}}) {
        const pid_t run = ::fork();
        ASSERT_GE(run, 0);
        if (run == 0) {
            ::alarm(20);
            ::signal(SIGPIPE, d.pipe_ignored ? SIG_IGN : SIG_DFL);
            ::signal(SIGXFSZ, d.xfsz_ignored ? SIG_IGN : SIG_DFL);
            run_signals::start();
            std::string msg;
            const std::int64_t pid = vtfs::spawn({"sleep", "10"}, "", msg);
            if (pid <= 0) ::_exit(100);
            std::string ignored;
            std::ifstream status("/proc/" + std::to_string(pid) + "/status");
            for (std::string line; std::getline(status, line);)
                if (line.rfind("SigIgn:", 0) == 0) ignored = line.substr(7);
            vtfs::signal_process(pid, SIGKILL, msg);
            int code = 0;
            (void)vtfs::wait_process(pid, code, msg);
            if (ignored.empty()) ::_exit(101);
            const unsigned long long bits = std::stoull(ignored, nullptr, 16);
            const bool pipe = (bits >> (SIGPIPE - 1)) & 1u, xfsz = (bits >> (SIGXFSZ - 1)) & 1u;
            // The run itself still ignores both.
            struct sigaction now {};
            ::sigaction(SIGPIPE, nullptr, &now);
            const bool run_ignores = now.sa_handler == SIG_IGN;
            ::_exit((pipe ? 1 : 0) | (xfsz ? 2 : 0) | (run_ignores ? 4 : 0));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(run, &status, 0), run);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), (d.pipe_ignored ? 1 : 0) | (d.xfsz_ignored ? 2 : 0) | 4)
            << "caller ignored SIGPIPE " << d.pipe_ignored << ", SIGXFSZ " << d.xfsz_ignored;
    }
}
