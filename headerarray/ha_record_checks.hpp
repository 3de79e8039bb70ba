// Checks after every header-array record transfer, and the file and header they report.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/m_str.hpp"

namespace read_write_error_handler {

// Messages of the checks; the last two end in one blank.
inline constexpr std::string_view error_in_read = "E-Error in read";
inline constexpr std::string_view end_of_file_in_read = "E-End of file during read";
inline constexpr std::string_view record_length_mismatch = "E-Record length mismatch ";
inline constexpr std::string_view nonblank_at_start = "E-Nonblank at start of record ";
inline constexpr std::string_view error_in_write = "E-Error in write";

// The file and header of the current operation, each between double quotes; empty until the
// first set_error_info.
inline str filename{""};
inline str headname{""};

// Names the file open on unitnr and the header (4 characters, or "To be identified").
void set_error_info(std::int32_t unitnr, std::string_view header);

// Stops the run when a write failed (ios > 0).
void check_write(std::string_view caller, std::int32_t line, int ios);

// Stops the run when a read failed, met the end of the file, the two length fields differ or
// the field that must be blank is not. blanks may be empty where a record has none.
void check_read(std::string_view caller, std::int32_t line, int ios, std::int32_t rec_len,
                std::int32_t rec_len1, std::string_view blanks);

// The same two lines and stop for a record whose contents do not fit its length or a count
// that is out of range. errmes is the final message ("E-..."); reading false names the fault a
// write.
[[noreturn]] void report_record_fault(std::string_view caller, std::int32_t line, std::string_view errmes,
                                      bool reading = true);

// Restores the start state (tests).
void reset();

}  // namespace read_write_error_handler
