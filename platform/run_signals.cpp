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

#include "platform/fs_process.hpp"
#include "platform/run_claim.hpp"

namespace run_signals {

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

struct watch_state {
    std::atomic<int> signal{0};
    std::atomic<bool> ending{false};
    std::atomic<bool> started{false};
    std::atomic<bool> parent_passes_on{false};
    // SIGPIPE and SIGXFSZ: whether the run set each to be ignored itself (the caller had not).
    std::atomic<bool> pipe_ignored_here{false}, xfsz_ignored_here{false};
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
        ::pthread_atfork(nullptr, nullptr, [] {
            state().started = false;
            state().parent_passes_on = false;
            run_claim::reset();
        });
        return made;
    }();
    return *s;
}

// The stop signals the watcher takes: those the caller has not set to be ignored (a run under
// nohup keeps SIGHUP ignored, a script's background job SIGINT).
sigset_t stop_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction now {};
        if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
        sigaddset(&set, signal);
    }
    return set;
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
    // Every file the run has made goes, whatever it was doing, but for its log.
    run_claim::remove_made();
    remove_leftovers(l);
    std::string text = "\n %% " + interrupted_text(signal) + ".\n";
    std::string log = run_claim::kept_log();
    std::error_code ec;
    if (log.empty() && !l.kept_log.empty() && fs::exists(fs::symlink_status(l.kept_log, ec))) log = l.kept_log;
    if (!log.empty()) text += " (Output has also been written to log file '" + log + "'.)\n";
    (void)vtfs::write_all(STDOUT_FILENO, text);
    ::_exit(exit_code(signal));
}

// Whether a signal that comes while the stop for `pending` is awaited asks for that stop again
// rather than for an end at once: in a run whose parent passes its stop on, the same signal sent
// by the parent. A master passes on to its servants the Ctrl-C they had from the terminal with
// it; a second Ctrl-C comes from the terminal (no sender process), a kill from anyone else has
// another sender. Only a signal a process sent (kill, sigqueue, tgkill) names its sender.
bool repeats_the_request(const siginfo_t& info, int pending) {
    const bool sent = info.si_code == SI_USER || info.si_code == SI_QUEUE || info.si_code == SI_TKILL;
    return state().parent_passes_on && info.si_signo == pending && sent && info.si_pid == ::getppid();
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
        siginfo_t info{};
        if (::sigtimedwait(&s.set, &info, &ts) > 0 && !repeats_the_request(info, signal)) break;  // end now
    }
    end_process(signal);
}

}  // namespace

void block_stop_signals() {
    const sigset_t set = stop_signals();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void start(milliseconds grace, milliseconds stop_limit) {
    watch_state& s = state();
    if (s.started.exchange(true)) return;
    s.grace = grace;
    s.stop_limit = stop_limit;
    s.set = stop_signals();
    // A file grown past its limit and a pipe whose reader has gone make the write fail (EFBIG,
    // EPIPE), which the run reports as a write error, instead of ending the process there.
    // (A child made by fork that starts its own watcher keeps its parent's record: the parent's
    // run set them.)
    if (::signal(SIGPIPE, SIG_IGN) != SIG_IGN) s.pipe_ignored_here = true;
    if (::signal(SIGXFSZ, SIG_IGN) != SIG_IGN) s.xfsz_ignored_here = true;
    ::pthread_sigmask(SIG_BLOCK, &s.set, nullptr);
    std::thread(watch).detach();
}

void parent_passes_stop_on() { state().parent_passes_on = true; }

std::vector<int> ignored_by_the_run() {
    const watch_state& s = state();
    std::vector<int> signals;
    if (s.pipe_ignored_here) signals.push_back(SIGPIPE);
    if (s.xfsz_ignored_here) signals.push_back(SIGXFSZ);
    return signals;
}

int pending() { return state().signal.load(std::memory_order_relaxed); }

int pending_now() {
    watch_state& s = state();
    if (const int signal = s.signal.load(); signal != 0 || !s.started) return signal;
    // A signal the kernel holds for the process: the watcher takes it within moments.
    sigset_t waiting;
    sigemptyset(&waiting);
    if (::sigpending(&waiting) != 0) return 0;
    bool any = false;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        any = any || (sigismember(&s.set, signal) == 1 && sigismember(&waiting, signal) == 1);
    if (!any) return 0;
    for (int i = 0; i < 200 && s.signal.load() == 0; ++i) std::this_thread::sleep_for(milliseconds(5));
    return s.signal.load();
}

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
