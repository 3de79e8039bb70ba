// What a run reads and what it writes: a file the run creates or replaces is never one it reads
// or holds open, and a new data file is written under a temporary name beside its own until the
// run has finished with it, so that a run that stops keeps the user's earlier file.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace run_file_guard {

// Before the run creates or replaces `name` as `role` ("log file", "Display file"): stops the run
// (user error, routine `caller`) when it is a file the run reads or holds open, spelled in any
// way; else records it, so that a file opened later for reading is checked against it.
void check_output(std::string_view role, std::string_view name, std::string_view caller);

// The same check without recording the file (the openers' own check of every new file).
void refuse_input(std::string_view role, std::string_view name, std::string_view caller);

// A file the run reads as `role` from now on: stops the run when it is an output the run has
// created already.
void note_input(std::string_view role, std::string_view name, std::string_view caller);

// A file about to be created under `name` that may replace one the user has (a log file, the
// new Command file): one that is there already is written under a temporary name until the run
// has gone well (kept at a stop, with the "Retained" notice). When no temporary file can be made
// beside a file the opening would write, the run stops (user error, routine `caller`) with the
// explanation of a new file that cannot be created: the earlier file is never written in place.
void begin_replacement(std::string_view name, std::string_view caller = "VTNEWF");

// The log file opened before the Command file was read ("-log"): stops the run (routine
// `caller`) when it is a file the run reads, the files the Command file names included; else
// records it as an output.
void check_log(std::string_view caller);

// The temporary log's name while it is open (empty once it is gone).
void set_temporary_log(std::string_view name);

// The role of the file the run reads or holds open that `name` leads to; empty when none.
std::string input_role(std::string_view name);

// ---- new files under temporary names ----

// What a stop does with a new file not yet settled: keeps it under its temporary name with the
// "Retained" notice (a data file, a log), or deletes it (a result that only misleads when
// incomplete). A temporary file to which nothing was written goes at every stop.
enum class at_stop { keep, remove };

// The one way to create a result file of the run. Checks `name` against the run's files as
// `role` (user error, routine `caller`; an empty role leaves the check to the opener), puts
// back earlier files that a run which did not end left under reserve names in its folder,
// makes the temporary file where `name` leads (through a chain of links, a dangling one
// included) and sends every opening of `name` to it, then runs `open`, which opens `name` on
// the caller's unit and says whether it did. False when the file cannot be made: a temporary
// file that cannot be made is explained as a new file that cannot be created ("UNABLE TO CREATE
// NEW FILE"), a failed `open` by the opener (which also refuses, with its own explanation, a name
// that is a folder or a file the user may not write); nothing of the user's is touched and the
// caller stops as on a failed opening.
[[nodiscard]] bool create_result_file(std::string_view role, std::string_view name, at_stop kept,
                                      std::string_view caller, const std::function<bool()>& open);

// Creates an empty file under a temporary name where `name` leads and sends every later opening
// of `name` to it (the part of create_result_file that makes the temporary file). False, with
// `msg`, when it cannot be made there.
[[nodiscard]] bool begin_new_file(std::string_view name, at_stop kept, std::string& msg);
// The temporary name behind `name`, or empty when there is none.
std::string temporary_name(std::string_view name);
// Every new file takes its real name (the end of a run that went well), or none does: the
// earlier files first go under reserve names, then each temporary file takes its name; a rename
// that fails puts every file back as it was and gives false, with `msg` naming it. The earlier
// files stay under their reserve names until finish_new_files; a stop before that puts them back.
[[nodiscard]] bool take_new_names(std::string& msg);
// The end of the run is complete: the earlier files kept under reserve names go.
void finish_new_files();
// take_new_names and finish_new_files in one.
[[nodiscard]] bool settle_new_files(std::string& msg);
// A run that stops: files that have taken their names but are not finished go back (the earlier
// files under their names, the new ones under their temporary names); new files kept under their
// temporary names are named with the "Retained" notice (once), the others, and every one to
// which nothing was written, are deleted; names are no longer stood in for.
void stop_new_files();
// An interrupted run: every new file under a temporary name is deleted, those kept at other
// stops too, but for a replaced log or Command file (kept with the "Retained" notice); names are
// no longer stood in for. A servant's temporary log goes as well (drop_temporary_log).
void drop_new_files();
// The temporary name under which a stop kept the new file named `name`; empty when none.
std::string kept_as(std::string_view name);
// The temporary names of the new files that have not taken their names.
std::vector<std::string> temporary_files();
// The "Retained (possibly incomplete) file" notice for the file named `name`: it names the
// temporary file when `name` is written under one.
void retained_notice(std::string_view name);

// ---- reserve names ----

// The name under which this run keeps the earlier file `name` while its new files take their
// names: in the same folder, stem + "-old-p" + process id + "-s" + the process's start (clock
// ticks after boot) + suffix ("out.har" -> "out-old-p4242-s889911.har"). The only place the
// scheme is made; reserve_owner reads it back.
std::string reserve_name_of(std::string_view name);
// When the last component of `file` is a reserve name: the name it stands for (in the same
// folder), and the process id and start of the run that made it (run_liveness::is_live tells
// whether it is still there). False otherwise.
bool reserve_owner(std::string_view file, std::string& name, long& pid, unsigned long long& start);
// Every earlier file in `folder` that a run which is gone left under a reserve name takes its
// name again (replacing what that run put there), each with the line " %% Put back file 'name'
// from 'reserve' of an earlier run that did not end."; once per folder and run.
void put_back_reserves(std::string_view folder);

void reset();

}  // namespace run_file_guard
