// What a run makes while it works, and the owner records that name the run beside its work files.
//
// Every file and folder the run creates is noted as it is made (with its device and inode, so
// that a file of the same name made later by someone else is never taken for it). A forced end
// removes what is noted, but for the run's log; a run that ends on its own removes its work files
// itself. The names of a run's work files are fixed (they come from the Command file's root and
// the Solution file's name), so a second run in the same folder would take them over: before it
// makes any, a run claims them with an owner record. The record is made exclusively and locked
// for the life of the process (run_liveness, which says whether the run that holds a record still
// lives, even after SIGKILL): a live run's record refuses the claim and names that run (process
// id and start); a dead run's record is taken over, and the files it lists are removed first.
#pragma once

#include <string>
#include <vector>

namespace run_claim {

// A file or folder this run has just created (a missing one, or one not made by this run, is
// ignored). Files whose name cannot be written into the owner record are noted in memory only.
void note_made(const std::string& name);
// Held by a thread while it creates a file and notes it, or deletes one: a forced end waits for
// the files being made to be noted, and lets none be made or deleted after it has begun (so that
// the log it names is there).
class making {
public:
    making();
    ~making();
    making(const making&) = delete;
    making& operator=(const making&) = delete;
};

// A noted file the run has deleted itself.
void note_gone(const std::string& name);
// The run's log is now `name` (as the user sees it): it is kept at a forced end and by the
// recovery of a dead run, and named in the forced end's closing line.
void note_log(const std::string& name);
// A noted file that is to outlive the run whatever becomes of it (an earlier file of the user's
// kept under another name while the run ends): neither a forced end nor the recovery of a dead
// run removes it.
void note_kept(const std::string& name);
// The run's output reaches another run's terminal (a servant's, its master's): no log of this
// run is kept at a forced end or named there; each goes with the other files the run made.
void keep_no_log();
// The log named at a forced end: the last noted one, empty when there is none, it is gone, it
// holds nothing, or no log is kept (keep_no_log).
std::string kept_log();

// Removes every noted file but the log (the current one, unless it is empty or no log is kept;
// earlier ones too while it is not there), then the noted folders that are empty, newest first;
// then the run's owner records. Used by the forced end, from the watcher's thread: it waits for
// the run's lock at most a second.
void remove_made();

// The run that holds an owner record.
struct owner {
    std::string pid;      // its process id
    std::string started;  // when it started, "YYYY-MM-DD HH:MM:SS" local time
};

enum class claim_outcome {
    taken,    // the record is this run's now (a dead run's files listed in it are removed)
    held,     // a live run holds it: `holder` names it
    foreign,  // a file of that name that is not an owner record: left as it is
    failed,   // the record could not be made (the folder cannot take a file): `msg` says why
};

struct claim_result {
    claim_outcome outcome = claim_outcome::failed;
    owner holder;
    // Taken from a run that did not end: the names of its work files now removed, and whether
    // there was such a run.
    std::vector<std::string> removed;
    bool was_dead = false;
    std::string msg;
};

// Claims the owner record `record`. `main`: the record that lists what the run makes (one per
// run; the others only say who holds a folder).
[[nodiscard]] claim_result claim(const std::string& record, bool main);

// The owner record inside a folder the run claims (a master's servant folders).
inline constexpr const char* folder_record_name = "master-owner.ms0";
// The record a servant keeps in its folder of what it makes, there and in its master's folder: a
// folder emptied as that of a run that is gone first removes what this record lists.
inline constexpr const char* servant_record_name = "servant-owner.ms0";

// Claims the folder `dir` (which exists) through the owner record inside it. A folder whose run
// did not end is emptied of its files first (named in `removed`); its subfolders stay.
[[nodiscard]] claim_result claim_folder(const std::string& dir);

// Removes the record if this run holds it (the run has removed what it claimed).
void release(const std::string& record);
// The end of the process: the main record is removed; the record of a folder still there (one
// the run leaves, as a master's servant folders after an error) stays, unlocked, so that the next
// run empties that folder as a folder of a run that has ended.
void release_all();

// The first line of an owner record written by this process (for tests of the format).
std::string record_heading();

// Forgets everything noted and claimed, without touching the files (a forked child).
void reset();

}  // namespace run_claim
