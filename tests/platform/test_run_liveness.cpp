// Whether an earlier run is still there: the lock of the owner record it holds and its process id
// and start say the same, while it works and once it has been killed outright.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/run_liveness.hpp"
#include "support/scratch_dir.hpp"

namespace fs = std::filesystem;

namespace {

TEST(run_liveness, ThisRunIsLiveWithItsOwnStartOnly) {
    const run_liveness::this_run& me = run_liveness::self();
    ASSERT_TRUE(me.known);
    EXPECT_EQ(me.id.pid, static_cast<long>(::getpid()));
    EXPECT_EQ(run_liveness::started_at(me.id.pid), me.id.start);
    EXPECT_TRUE(run_liveness::is_live(me.id.pid, me.id.start));
    EXPECT_FALSE(run_liveness::is_live(me.id.pid, me.id.start + 1));
    EXPECT_FALSE(run_liveness::is_live(0, 0));
    EXPECT_EQ(run_liveness::started_at(-1), std::nullopt);
}

TEST(run_liveness, ALockedRecordAndAProcessTellTheSameWhileTheRunLivesAndAfter) {
    const fs::path dir = vt_test::scratch_dir("vt_liveness_");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string record = (dir / "w.owner").string();
    int ready[2] = {-1, -1};
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other run: it holds its record locked and works on until it is killed.
        const int fd = ::open(record.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || !run_liveness::take_record_lock(fd)) ::_exit(3);
        if (::write(ready[1], "r", 1) != 1) ::_exit(4);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    const std::optional<unsigned long long> start = run_liveness::started_at(child);
    ASSERT_TRUE(start.has_value());

    const int fd = ::open(record.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(run_liveness::is_live(child, *start));
    EXPECT_FALSE(run_liveness::take_record_lock(fd));

    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(run_liveness::is_live(child, *start));
    EXPECT_TRUE(run_liveness::take_record_lock(fd));
    ::close(fd);
    fs::remove_all(dir);
}

}  // namespace
