// Closing files with retries, positioning sequential files, and the reports of failed
// input/output operations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Rewinds, drops the header index, closes (status "keep" or "delete") and clears the
// header-array flag. The unit stays handed out.
void clseq(std::int32_t unit, std::string_view status, std::string& errmes);

// Closes with up to four tries; "keep" of a temporary converted copy deletes the copy.
// Removes the unit from the open-file registry. Data that cannot be written end the run as a
// write error at once; while the run is failing already the unit is closed without them.
void clfile(std::int32_t unit, std::string_view status, std::string& errmes);

// Positions the open file at its end: ftype "header", "formatted" or "unformatted".
void endseq(std::int32_t unit, std::string_view ftype, bool& endok, std::string& errmes);

// A write to the unit's file that failed, wherever it came to light (at a rewind, a close or the
// end of the run): errmes becomes "E-WRITE ERROR" and the run ends through the write-error stop.
void write_error_stop(std::string_view caller, std::int32_t unit, std::int32_t ios, std::string& errmes);

// Rewinds; a failure is reported and returned, except one that leaves data of the unit unwritten,
// which ends the run as a write error.
void vtrew(std::int32_t un, std::string& errmes);
void vtbsp(std::int32_t un, std::int32_t ntimes, std::string& errmes);
void vtwndf(std::int32_t un, std::string& errmes);
void vtefer(std::int32_t un, std::int32_t ios, std::string& errmes, std::string_view iomsg = {});

// The run-time message for a failed operation: iomsg when given, else the message of the last
// failed open, else a fixed text by status.
void vttios(std::int32_t iostat, std::string_view iomsg = {});

namespace close_seam {
// The close call used by clfile; tests replace it to script refusals.
using close_function = int (*)(std::int32_t unit, bool delete_file, std::string& msg);
void set_close_function(close_function f);  // nullptr restores the real close
// Tests script a failed endseq: when f(unit) is true, endseq returns with endok false.
using endseq_refusal = bool (*)(std::int32_t unit);
void set_endseq_refusal(endseq_refusal f);  // nullptr: none
}  // namespace close_seam
