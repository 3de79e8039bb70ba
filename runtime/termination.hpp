// The two ways a run ends (fatal stop and orderly end) and the warning counts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/vt_error_classes.hpp"

namespace termination {

// While on, the fatal stop names every file it keeps or deletes and shows the call stack.
// Classes 15500 and 17000 switch it off; nothing switches it on.
inline bool print_file_mess = false;

// The one fatal-error routine. Returns only for class 17000 in recovery mode and for the
// extra reports that ignore the error; otherwise ends the run through vtstop.
void error_stop(std::string_view caller, std::string_view errmes, std::int32_t error_type,
                std::optional<std::int32_t> iostatus = std::nullopt,
                std::optional<std::int32_t> unit_nr = std::nullopt);

// Writes out every open file before the run is called successful: a write that fails now ends
// the run as a write error; one recorded earlier makes e "E-WRITE ERROR".
void settle_writes(std::string& e);

// Ends every run, successful or not, with exit code 0, 1, 2 or 4, or 128 plus the signal
// number for a run interrupted by a signal.
[[noreturn]] void vtstop(std::string_view errmes);

// A safe point of the run: when SIGINT, SIGTERM or SIGHUP has come, the run stops here with the
// line saying so, its new and work files deleted, its servants ended, and exit code 128 plus the
// signal number. Returns at once otherwise.
void stop_if_interrupted();
// The same, also for a signal the process has been sent that the watcher has not yet taken:
// where the run is about to stop for a servant's report, which a signal to the whole process
// group (Ctrl-C) may bring before the master's own signal has been seen.
void stop_if_interrupted_now();
// The stop of both for `signal` (0: none).
void stop_if_interrupted(int signal);

// Counts warnings by type: action "in" adds counter, "st" sets it.
void vtwrn(std::string_view action, std::int32_t counter, std::string_view wtype = "general");

// The classic error-return lines.
void print_original_err_format(std::string_view caller, std::string_view errmes);

// Exit code of a run whose final text is errmes (internal error flag aside).
int exit_code_for(std::string_view errmes, bool internal_error);

// The warning counts as the end-of-run summary lists them (type, count); empty before the
// first vtwrn and after vtstop.
std::vector<std::pair<std::string, std::int32_t>> warning_items();

// Forgets the warning counts and the switches of the group (start of a run, test fixtures).
void reset();

}  // namespace termination
