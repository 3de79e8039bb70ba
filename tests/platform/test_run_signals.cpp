// The stop-signal watcher in a process of its own (a child of the test): what further signals do
// while the stop for the first one is awaited. In a run whose parent passes its stop on (a
// servant, whose master passes on the Ctrl-C they both had) the same signal again from the parent
// asks for the same stop; any other signal, the same one from another process, and in any other
// run (a master, a run alone) the same one from the parent too, end the process at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs_process.hpp"
#include "platform/run_signals.hpp"

namespace {

using std::chrono::milliseconds;

enum class signal_sender { parent, other_process };

struct sent_signal {
    int signal;
    signal_sender from;
};

struct watched_end {
    int code = -1;  // exit code; -signal when killed by one
    std::string out;
};

// Whether the process-directed `signal` is still waiting to be taken by process `pid`.
bool watcher_signal_waiting(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("ShdPnd:", 0) != 0) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        return ((mask >> (signal - 1)) & 1ULL) != 0;
    }
    return false;
}

bool watcher_read_line(int fd, std::string& into) {
    char c = 0;
    while (::read(fd, &c, 1) == 1) {
        into += c;
        if (c == '\n') return true;
    }
    return false;
}

// A child starts the watcher (as a run whose parent passes its stop on, when `passed_on`), is
// sent SIGINT by the test, then the `further` signals one at a time (each taken by its watcher
// before the next is sent); it then ends on its own, saying so, unless its watcher ends it first.
// `ends`: the child waits long enough for that. What it writes after its handshake lines is
// returned.
watched_end watch_in_child(bool passed_on, const std::vector<sent_signal>& further, bool ends) {
    int out[2] = {-1, -1}, go[2] = {-1, -1};
    if (::pipe(out) != 0 || ::pipe(go) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        ::close(go[1]);
        ::dup2(out[1], STDOUT_FILENO);
        ::alarm(30);
        run_signals::start(std::chrono::seconds(30), std::chrono::seconds(30));
        if (passed_on) run_signals::parent_passes_stop_on();
        (void)vtfs::write_all(STDOUT_FILENO, "watching\n");
        while (run_signals::pending() == 0) std::this_thread::sleep_for(milliseconds(2));
        (void)vtfs::write_all(STDOUT_FILENO, "pending\n");
        // The test closes its end of `go` once it has sent the signals (no write: a child its
        // watcher has ended reads nothing).
        char sent = 0;
        (void)::read(go[0], &sent, 1);
        std::this_thread::sleep_for(ends ? milliseconds(10000) : milliseconds(300));
        (void)vtfs::write_all(STDOUT_FILENO, "stopped on its own\n");
        ::_exit(0);
    }
    ::close(out[1]);
    ::close(go[0]);
    watched_end r;
    std::string line;
    if (watcher_read_line(out[0], line) && line == "watching\n" && ::kill(child, SIGINT) == 0) {
        line.clear();
        if (watcher_read_line(out[0], line) && line == "pending\n") {
            for (const sent_signal& s : further) {
                if (s.from == signal_sender::parent) {
                    ::kill(child, s.signal);
                } else {
                    const pid_t other = ::fork();
                    if (other == 0) ::_exit(::kill(child, s.signal) == 0 ? 0 : 1);
                    int status = 0;
                    ::waitpid(other, &status, 0);
                }
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (watcher_signal_waiting(child, s.signal) && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(milliseconds(1));
            }
        }
    }
    ::close(go[1]);
    char chunk[256];
    for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;)
        r.out.append(chunk, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return r;
}

std::string sent_text(const std::vector<sent_signal>& further) {
    std::ostringstream s;
    for (const sent_signal& f : further)
        s << (f.signal == SIGINT ? " SIGINT" : " SIGTERM")
          << (f.from == signal_sender::parent ? " from the parent" : " from another process");
    return s.str();
}

}  // namespace

TEST(RunSignals, RepeatFromAParentThatPassesItsStopOnIsTheSameRequest) {
    struct repeat_case {
        bool passed_on;
        std::vector<sent_signal> further;
        bool ends;
    };
    const repeat_case cases[] = {
        {true, {{SIGINT, signal_sender::parent}}, false},
        {true, {{SIGINT, signal_sender::parent}, {SIGINT, signal_sender::parent}}, false},
        {true, {{SIGINT, signal_sender::other_process}}, true},
        {true, {{SIGTERM, signal_sender::parent}}, true},
        {true, {{SIGINT, signal_sender::parent}, {SIGINT, signal_sender::other_process}}, true},
        {false, {{SIGINT, signal_sender::parent}}, true},
    };
    for (const repeat_case& c : cases) {
        SCOPED_TRACE(std::string(c.passed_on ? "parent passes its stop on" : "a run of its own") +
                     ": SIGINT from the parent, then" + sent_text(c.further));
        const watched_end r = watch_in_child(c.passed_on, c.further, c.ends);
        if (c.ends) {
            EXPECT_EQ(r.code, 130) << r.out;
            EXPECT_EQ(r.out, "\n %% Run interrupted by signal 2 (SIGINT).\n");
        } else {
            EXPECT_EQ(r.code, 0) << r.out;
            EXPECT_EQ(r.out, "stopped on its own\n");
        }
    }
}
