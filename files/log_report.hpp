// The log file (a temporary log from the first line on, copied into the log named later) and the
// opening lines of the report file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Marker appended to the temporary log before it is copied.
inline constexpr std::string_view temporary_log_marker = "$$$XYXYXY$$$";

// Opens the temporary log under a free temporary name, makes it the log (channel b) and writes
// the heading. prognv is the identity line.
void vttlog(std::string_view prognv, std::string& errmes);

// Ends the temporary-log phase: deletes the temporary log unless kptlog keeps it as the log.
void vttlg(bool& tlogop, bool kptlog, std::string& errmes);

// Copies the temporary log up to its end marker into the log on logun and deletes it.
void vtplog(std::int32_t logun, std::string& errmes);

// The unit of the temporary log while it is open and not kept as the run's log; 0 otherwise.
std::int32_t temporary_log_unit();

// The temporary log, while it is open and not kept as the run's log, is closed and deleted at
// once, and nothing more goes to a log (an interrupted servant's: what it says has reached its
// master's terminal, and the file is in its master's folder).
void drop_temporary_log();

// The log heading, written on the log unit.
void write_log_heading(std::int32_t logun, std::string_view prognv, std::string& errmes);

// The first lines of a report file just opened on rptun; switches the report on.
void start_report_file(std::int32_t rptun, std::string& errmes);

// The release line on the report file at the end of a basic-options choice.
void report_release_line(std::string& errmes);
