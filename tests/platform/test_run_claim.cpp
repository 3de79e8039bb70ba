// Owner records of a run's work files: a live run's record is never taken, a dead run's files go
// (only those that are still what it made), and a file of the record's name that is no record is
// left as it is.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs_process.hpp"
#include "platform/run_claim.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

struct claim_dir {
    fs::path dir = vt_test::scratch_dir("vt_claim_");
    claim_dir() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~claim_dir() {
        run_claim::reset();
        fs::remove_all(dir);
    }
    std::string operator/(const std::string& n) const { return (dir / n).string(); }
};

std::string record_text_of(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

}  // namespace

TEST(run_claim, LiveRunsRecordIsRefusedADeadRunsFilesGo) {
    const claim_dir s;
    const std::string record = s / "w.owner";
    int ready[2] = {-1, -1};
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other run: it claims, makes its work files and works on until it is killed.
        if (run_claim::claim(record, true).outcome != run_claim::claim_outcome::taken) ::_exit(3);
        std::string msg;
        for (const char* name : {"w.exs", "w.rdt", "later-the-users.txt", "kept-for-the-user.har"})
            if (vtfs::create_exclusive(s / name, msg) != vtfs::create_ok) ::_exit(4);
        run_claim::note_kept(s / "kept-for-the-user.har");
        if (::write(ready[1], "r", 1) != 1) ::_exit(5);
        for (;;) ::pause();
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const std::string theirs = record_text_of(record);

    const run_claim::claim_result live = run_claim::claim(record, true);
    EXPECT_EQ(live.outcome, run_claim::claim_outcome::held);
    EXPECT_EQ(live.holder.pid, std::to_string(child));
    EXPECT_EQ(theirs.rfind("run " + std::to_string(child) + " started " + live.holder.started + "\n", 0), 0u) << theirs;
    EXPECT_TRUE(live.removed.empty());
    EXPECT_EQ(record_text_of(record), theirs);
    for (const char* name : {"w.exs", "w.rdt"}) EXPECT_TRUE(fs::exists(s / name)) << name;

    // One of its files is replaced by a file of the user's under the same name.
    fs::remove(s / "later-the-users.txt");
    // (later by more than a tick of the file system's clock, as anything the user does is)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ofstream(s / "later-the-users.txt") << "mine\n";
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);

    const run_claim::claim_result dead = run_claim::claim(record, true);
    EXPECT_EQ(dead.outcome, run_claim::claim_outcome::taken);
    EXPECT_TRUE(dead.was_dead);
    std::vector<std::string> removed = dead.removed;
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{s / "w.exs", s / "w.rdt"}));
    EXPECT_EQ(record_text_of(s / "later-the-users.txt"), "mine\n");
    EXPECT_TRUE(fs::exists(s / "kept-for-the-user.har"));
    EXPECT_EQ(record_text_of(record).rfind(run_claim::record_heading(), 0), 0u);
    run_claim::release_all();
    EXPECT_FALSE(fs::exists(record));
}

TEST(run_claim, AFileOfTheRecordsNameThatIsNoRecordIsLeftAsItIs) {
    const claim_dir s;
    for (const std::string text : {"my notes\n", ""}) {
        std::ofstream(s / "w.owner", std::ios::binary) << text;
        const run_claim::claim_result r = run_claim::claim(s / "w.owner", true);
        EXPECT_EQ(r.outcome, run_claim::claim_outcome::foreign);
        EXPECT_EQ(record_text_of(s / "w.owner"), text);
    }
}

// A forced end removes what the run made, newest first: a log stays, named, only while it holds
// something (one still empty on disk is no account of the run) and only when the run keeps its
// logs (a servant does not); a folder the run made and claimed goes with the files made in it.
TEST(run_claim, AForcedEndKeepsOnlyALogThatHoldsSomething) {
    struct end_case {
        const char* what;
        const char* log_text;
        bool keep_no_log;
        bool kept;
    };
    const end_case cases[] = {
        {"log with lines", "a line\n", false, true},
        {"log still empty", "", false, false},
        {"servant's log", "a line\n", true, false},
    };
    for (const end_case& c : cases) {
        SCOPED_TRACE(c.what);
        const claim_dir s;
        const std::string folder = s / "servant-folder";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            run_claim::reset();
            std::string msg;
            if (vtfs::create_exclusive(s / "vtxx1.log", msg) != vtfs::create_ok ||
                vtfs::create_exclusive(s / "w.exs", msg) != vtfs::create_ok)
                ::_exit(3);
            std::ofstream(s / "vtxx1.log") << c.log_text;
            run_claim::note_log(s / "vtxx1.log");
            if (c.keep_no_log) run_claim::keep_no_log();
            fs::create_directory(folder);
            run_claim::note_made(folder);
            if (run_claim::claim_folder(folder).outcome != run_claim::claim_outcome::taken ||
                !vtfs::copy_file(s / "w.exs", folder + "/job.ms0", false, msg))
                ::_exit(4);
            run_claim::remove_made();
            std::ofstream(s / "named") << run_claim::kept_log();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(fs::exists(s / "vtxx1.log"), c.kept);
        EXPECT_EQ(record_text_of(s / "named"), c.kept ? s / "vtxx1.log" : "");
        EXPECT_FALSE(fs::exists(s / "w.exs"));
        EXPECT_FALSE(fs::exists(folder));
    }
}
