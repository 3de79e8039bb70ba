// What a run reads and what it writes: a file the run creates or replaces is never one it reads
// or holds open, and a new data file is written under a temporary name beside its own until the
// run has finished with it, so that a run that stops keeps the user's earlier file.
#pragma once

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
// has gone well (kept at a stop, with the "Retained" notice).
void begin_replacement(std::string_view name);

// The log file opened before the Command file was read ("-log"): stops the run (routine
// `caller`) when it is a file the run reads, the files the Command file names included; else
// records it as an output.
void check_log(std::string_view caller);

// The temporary log's name while it is open (empty once it is gone).
void set_temporary_log(std::string_view name);

// The role of the file the run reads or holds open that `name` leads to; empty when none.
std::string input_role(std::string_view name);

// ---- new files under temporary names ----

// Creates an empty file under a temporary name in the folder of `name` and sends every later
// opening of `name` to it. `keep_at_stop`: a run that stops keeps it (with the "Retained" notice)
// instead of deleting it. False, with `msg`, when the folder cannot take the file.
bool begin_new_file(std::string_view name, bool keep_at_stop, std::string& msg);
// The temporary name behind `name`, or empty when there is none.
std::string temporary_name(std::string_view name);
// `name` takes over its temporary file, replacing any file of that name.
bool settle_new_file(std::string_view name, std::string& msg);
// Every new file takes its real name (the end of a run that went well); false, with `msg` naming
// the first that could not, which stays under its temporary name with those after it.
bool settle_new_files(std::string& msg);
// A run that stops: new files kept under their temporary names are named with the "Retained"
// notice (once), the others are deleted; names are no longer stood in for.
void stop_new_files();
// An interrupted run: every new file under a temporary name is deleted, those kept at other
// stops too, but for a replaced log or Command file (kept with the "Retained" notice); names are
// no longer stood in for.
void drop_new_files();
// The temporary names of the new files not yet settled.
std::vector<std::string> temporary_files();
// The "Retained (possibly incomplete) file" notice for the file named `name`: it names the
// temporary file when `name` is written under one.
void retained_notice(std::string_view name);

void reset();

}  // namespace run_file_guard
