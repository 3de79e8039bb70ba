// The watcher of SIGINT, SIGTERM and SIGHUP, and the end it makes itself when the run does not stop.
#include "platform/run_signals.hpp"

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

namespace run_signals {

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

struct watch_state {
    std::atomic<int> signal{0};
    std::atomic<bool> ending{false};
    std::atomic<bool> started{false};
    milliseconds grace{5000};
    milliseconds stop_limit{60000};
    sigset_t set{};
    std::mutex lock;  // of `left`
    leftovers left;
};

// Never destroyed: the watcher may still wait while the process runs its exit handlers.
watch_state& state() {
    static watch_state* s = [] {
        auto* made = new watch_state;
        // A child made by fork has no watcher (threads are not copied): it may start its own.
        ::pthread_atfork(nullptr, nullptr, [] { state().started = false; });
        return made;
    }();
    return *s;
}

sigset_t stop_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

void write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Children first, so that none goes on writing into a folder about to go.
void end_children(const std::vector<std::int64_t>& children) {
    for (const std::int64_t pid : children)
        if (pid > 0) ::kill(static_cast<pid_t>(pid), SIGTERM);
    std::vector<std::int64_t> running(children.begin(), children.end());
    const auto until = steady_clock::now() + milliseconds(2000);
    while (!running.empty()) {
        for (auto it = running.begin(); it != running.end();) {
            int status = 0;
            const pid_t r = *it > 0 ? ::waitpid(static_cast<pid_t>(*it), &status, WNOHANG) : -1;
            it = r == 0 ? it + 1 : running.erase(it);  // ended, or not ours to wait for
        }
        if (running.empty() || steady_clock::now() >= until) break;
        std::this_thread::sleep_for(milliseconds(20));
    }
    for (const std::int64_t pid : running) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        int status = 0;
        ::waitpid(static_cast<pid_t>(pid), &status, 0);
    }
}

// Files and the links in a folder go (never what a link points to); folders are only removed
// when empty, so nothing the list does not name is lost.
void remove_leftovers(const leftovers& l) {
    std::error_code ec;
    for (const std::string& f : l.files)
        if (!f.empty() && !fs::is_directory(fs::symlink_status(f, ec))) fs::remove(f, ec);
    for (const std::string& d : l.emptied_dirs) {
        if (d.empty() || !fs::is_directory(fs::symlink_status(d, ec))) continue;
        for (fs::directory_iterator it(d, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code ec2;
            if (!fs::is_directory(it->symlink_status(ec2)) && !ec2) fs::remove(it->path(), ec2);
        }
        ec.clear();
        fs::remove(d, ec);
    }
    for (const std::string& d : l.dirs)
        if (!d.empty() && fs::is_directory(fs::symlink_status(d, ec)) && fs::is_empty(d, ec)) fs::remove(d, ec);
}

[[noreturn]] void end_process(int signal) {
    watch_state& s = state();
    leftovers l;
    // The run holds the lock only while it replaces the list; a run stuck otherwise is not waited for.
    for (int i = 0; i < 100; ++i) {
        if (s.lock.try_lock()) {
            l = s.left;
            s.lock.unlock();
            break;
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
    end_children(l.children);
    remove_leftovers(l);
    std::string text = "\n %% " + interrupted_text(signal) + ".\n";
    if (!l.kept_log.empty()) text += " (Output has also been written to log file '" + l.kept_log + "'.)\n";
    write_all(STDOUT_FILENO, text);
    ::_exit(exit_code(signal));
}

void watch() {
    watch_state& s = state();
    int signal = 0;
    while (::sigwait(&s.set, &signal) != 0 || signal == 0) {
    }
    s.signal = signal;
    const auto came = steady_clock::now();
    for (;;) {
        const auto limit = came + (s.ending ? s.stop_limit : s.grace);
        const auto now = steady_clock::now();
        if (now >= limit) break;
        // Looks again at least every tenth of a second: the run may have begun its stop.
        const auto wait = std::min<steady_clock::duration>(limit - now, milliseconds(100));
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
        const timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        if (::sigtimedwait(&s.set, nullptr, &ts) > 0) break;  // a second signal: end now
    }
    end_process(signal);
}

}  // namespace

void start(milliseconds grace, milliseconds stop_limit) {
    watch_state& s = state();
    if (s.started.exchange(true)) return;
    s.grace = grace;
    s.stop_limit = stop_limit;
    s.set = stop_signals();
    ::pthread_sigmask(SIG_BLOCK, &s.set, nullptr);
    std::thread(watch).detach();
}

int pending() { return state().signal.load(std::memory_order_relaxed); }

void ending() { state().ending = true; }

void set_leftovers(leftovers l) {
    watch_state& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.left = std::move(l);
}

std::string interrupted_text(int signal) {
    const char* name = signal == SIGINT ? " (SIGINT)" : signal == SIGTERM ? " (SIGTERM)" : signal == SIGHUP ? " (SIGHUP)" : "";
    return "Run interrupted by signal " + std::to_string(signal) + name;
}

}  // namespace run_signals
