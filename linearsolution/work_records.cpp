// Single records of the LU file and the pivot work file.
#include "linearsolution/work_records.hpp"

#include "headerarray/counted_records.hpp"
#include "platform/record_io.hpp"
#include "runtime/termination.hpp"

namespace linsol_records {

// Turns a nonzero status from the counted-record calls into a stop with a text in errmes, and
// leaves errmes untouched on success.
void write_record(std::string_view rout, std::int32_t unit, std::string_view payload, std::string_view errtext,
                  std::string& errmes) {
    std::string msg;
    const int ios = counted_records::write_any_record(unit, payload, msg);
    if (ios == 0) return;
    errmes = errtext;
    termination::error_stop(rout, errmes, termination::write_err_id, ios, unit);
}

bool read_record(std::string_view rout, std::int32_t unit, std::string& payload, std::size_t least,
                 std::string& errmes) {
    std::string msg;
    int ios = counted_records::read_any_record(unit, payload, msg);
    // Checked only after a good read, so a real error code is kept. A 12-byte record with least 16
    // ends in the read-error branch.
    if (ios == 0 && payload.size() < least) ios = vtio::err_short_record;
    if (ios == 0) return true;
    if (ios == vtio::st_eof) {
        errmes = "E--END OF FILE DURING READ";
        // End of file has its own error number, so no status is passed on.
        termination::error_stop(rout, errmes, termination::end_in_read_err_id, std::nullopt, unit);
    } else {
        errmes = "E--READ ERROR";
        termination::error_stop(rout, errmes, termination::read_err_id, ios, unit);
    }
    // Reached when error_stop returns; payload must not be used then.
    return false;
}

}  // namespace linsol_records
