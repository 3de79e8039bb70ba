// Whether an earlier run is still there. A run leaves two kinds of mark, and each is read here:
// - an owner record it holds open and locked (flock) for its life: the kernel drops the lock
//   when the process ends, however it ends (SIGKILL included), so a record whose lock can be
//   taken belongs to a run that is gone;
// - a name that carries the run (a reserve name: its process id and start), for a file that
//   cannot hold a lock once it is closed: the run lives while a process of that id that started
//   then is there (an id given again to a later process has another start).
#pragma once

#include <optional>

namespace run_liveness {

// A run as a name carries it: its process id and its start, in clock ticks after boot.
struct run_id {
    long pid = 0;
    unsigned long long start = 0;
};

// This process; `known` is false when the system's table of processes cannot say when it started
// (it then cannot tell a live run from one that is gone by name).
struct this_run {
    run_id id;
    bool known = false;
};
[[nodiscard]] const this_run& self();

// When process `pid` started (clock ticks after boot); none when there is no such process.
[[nodiscard]] std::optional<unsigned long long> started_at(long pid);

// Whether the run with process id `pid` that started at `start` is still there.
[[nodiscard]] bool is_live(long pid, unsigned long long start);

// Takes the lock of the owner record open on `fd`: held while `fd` is open in this process.
// False when another process holds it: the run that holds the record is live.
[[nodiscard]] bool take_record_lock(int fd);

}  // namespace run_liveness
