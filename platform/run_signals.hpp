// SIGINT, SIGTERM and SIGHUP: one watcher thread takes them (those the caller left set to be
// ignored stay ignored), the run stops at its next safe point.
// The signals are blocked in every thread (the mask is set before any other thread starts and is
// inherited), so no signal handler ever runs and no system call of the run is interrupted. The
// watcher only sets the pending signal; the run looks at it where it can stop cleanly. When the
// run does not begin its stop within a grace, or a second signal comes (in a run whose parent
// passes its stop on, as a master does to its servants, not the same signal again from the
// parent), the watcher ends the process itself: it ends the listed child processes, deletes the
// listed leftovers, writes one line and exits with 128 plus the signal number. SIGPIPE and
// SIGXFSZ are ignored, so that a write they would end the process at fails instead and is
// reported as a write error.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace run_signals {

// What the watcher clears away when it has to end the process itself, besides every file the
// run has made (run_claim).
struct leftovers {
    std::vector<std::string> files;          // deleted (a missing one is no error)
    std::vector<std::string> emptied_dirs;   // their files deleted, then the folder when empty
    std::vector<std::string> dirs;           // removed when empty
    std::vector<std::int64_t> children;      // ended (SIGTERM, then SIGKILL) and waited for
    std::string kept_log;                    // a log that stays, named in the closing line when no
                                             // later log is known (run_claim::note_log)
};

// Blocks the stop signals the watcher takes (those the caller has not set to be ignored) in the
// calling thread. A program calls it in its first moment, before the shared libraries' own
// initializers (the BLAS starts its worker threads there), so that every thread has them blocked
// and a signal that comes before the watcher waits for it.
void block_stop_signals();

// Blocks the three signals in the calling thread and starts the watcher. Called by the main
// thread before it starts any other thread; later calls do nothing. `grace`: how long the run has
// to begin its stop after a signal; `stop_limit`: how long a stop that has begun may take.
void start(std::chrono::milliseconds grace = std::chrono::seconds(5),
           std::chrono::milliseconds stop_limit = std::chrono::seconds(60));

// The parent process passes its own stop signal on to this run (a master to its servants, which
// have had the Ctrl-C of the process group with it): from now on the same signal again from the
// parent asks for the stop already pending, not for an end at once. A second signal from anyone
// else (the terminal, another process) still ends the run at once.
void parent_passes_stop_on();

// The signals of SIGPIPE and SIGXFSZ that the run set to be ignored itself (those the caller had
// not set so): a program the run starts gets them back at their default, as the run had them.
std::vector<int> ignored_by_the_run();

// The signal the run is to stop for; 0 while none has come.
int pending();

// As pending(), and also a signal sent to the process that the watcher has not taken yet (it
// then waits for the watcher, a moment): for a decision that a signal sent to the whole process
// group, servants and all, must not lose to a servant's report of its own stop.
int pending_now();

// The run has begun to end (for the signal, or on its own): the watcher then waits `stop_limit`
// instead of the grace before it ends the process itself.
void ending();

// The list the watcher works from, replacing the one given before.
void set_leftovers(leftovers l);

// The exit code of a run ended by `signal`.
constexpr int exit_code(int signal) { return 128 + signal; }

// The line that says a run was interrupted, e.g. "Run interrupted by signal 2 (SIGINT)".
std::string interrupted_text(int signal);

}  // namespace run_signals
