// File and process services: directories, copies, deletes, exclusive temporary files and
// programs started with an argument vector (never through a shell).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vtfs {

// Makes a directory and any missing parents. True when it exists afterwards.
bool make_directories(const std::string& dir, std::string& msg);

// Copies a regular file; an existing destination is replaced when `overwrite`. A destination the
// copy creates is noted as made by the run (run_claim::note_made), as it is created.
bool copy_file(const std::string& from, const std::string& to, bool overwrite, std::string& msg);

// Deletes a file (not a directory). A missing file counts as success when `missing_ok`.
bool delete_file(const std::string& name, bool missing_ok, std::string& msg);

// Removes an empty directory.
bool remove_directory(const std::string& dir, std::string& msg);

// The name as the system resolves it when a file is opened or created there: the real path of
// its folder (links and ".." taken as the kernel takes them) followed by its last component;
// when the folder does not exist, the absolute name with what exists of it resolved.
std::string resolved_name(const std::string& name);

// Modes of files made exclusively: private to the user (work files in shared folders), or as
// every new file of the user's gets it (0666 less the umask).
inline constexpr unsigned private_mode = 0600;
inline constexpr unsigned user_file_mode = 0666;

// Creates `name` exclusively (O_CREAT|O_EXCL, with `mode` less the umask) and closes it.
// Returns 0 when made, 1 when the name is taken, 2 on any other failure.
inline constexpr int create_ok = 0;
inline constexpr int create_taken = 1;
inline constexpr int create_failed = 2;
int create_exclusive(const std::string& name, std::string& msg, unsigned mode = private_mode);

// Creates a new empty file dir/prefix<19 random digits>suffix exclusively (with `mode`), trying
// new names while a name is taken (at most `tries` times). The name made is returned in `name`.
bool make_temp_file(const std::string& dir, const std::string& prefix, const std::string& suffix,
                    std::string& name, std::string& msg, int tries = 100, unsigned mode = private_mode);

// Writes all of `text` to the descriptor, again after an interruption; false when a write fails.
bool write_all(int fd, std::string_view text);

// Whether the user may write an existing file (false when it does not exist).
bool existing_file_read_only(const std::string& name);

// Starts `argv[0]` (searched in PATH when it has no slash) with the given arguments, in
// `workdir` when it is not empty, its standard error going to `stderr_file` (created or emptied;
// a relative name is taken from the caller's directory) when that is not empty, and with no
// signal blocked. Returns the process id, or -1 with `msg` set.
std::int64_t spawn(const std::vector<std::string>& argv, const std::string& workdir, std::string& msg,
                   const std::string& stderr_file = {});

// Sends the signal to a process started by spawn that has not been seen to end. False with
// `msg` set when it cannot be sent.
bool signal_process(std::int64_t pid, int signal, std::string& msg);

// Whether the process has ended, without waiting. An ended process's exit code (or 128 plus
// the signal number) is kept, so later questions give the same answer.
// Returns 1 ended, 0 still running, -1 unknown process (msg set).
int poll_process(std::int64_t pid, int& exit_code, std::string& msg);

// Waits up to `wait_ms` milliseconds for the end of the process (0: just look).
int wait_process_for(std::int64_t pid, int wait_ms, int& exit_code, std::string& msg);

// Waits for the end of the process. Returns 1 with the exit code, or -1.
int wait_process(std::int64_t pid, int& exit_code, std::string& msg);

}  // namespace vtfs
