// Single records of the linear solution's own files (LU file, pivot work file) with their
// stops: a failed write (23600), an end of file (23500) or a failed read (23700).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace linsol_records {

// Writes one record; on failure stops with errtext for routine rout.
void write_record(std::string_view rout, std::int32_t unit, std::string_view payload, std::string_view errtext,
                  std::string& errmes);

// Reads one whole record; a record shorter than least bytes is a read error. False (errmes set)
// when the stop returned.
bool read_record(std::string_view rout, std::int32_t unit, std::string& payload, std::size_t least,
                 std::string& errmes);

}  // namespace linsol_records
