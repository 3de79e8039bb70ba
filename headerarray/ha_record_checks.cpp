// Checks after every header-array record transfer.
#include "headerarray/ha_record_checks.hpp"

#include <cstdlib>
#include <string>

#include "platform/record_io.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace read_write_error_handler {

namespace {

// The two lines that name the file, the header, the routine and the call site; a failed write
// says so rather than call it a read.
void fault_lines(std::string_view caller, std::int32_t line, bool reading = true) {
    vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0,
                           str(reading ? " %%Error-Encountered error while reading file \\\\b"
                                       : " %%Error-Encountered error while writing file \\\\b"),
                           filename, str("\\\\b at header "), headname);
    vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, str("         This happened in routine "),
                           str(vt::trim_right(caller)), str(" at line "), m_str::str_from_int(line));
}

}  // namespace

void set_error_info(std::int32_t unitnr, std::string_view header) {
    vtio::UnitInfo info;
    std::string name;
    if (vtio::inquire_unit(unitnr, info)) name = info.name;
    filename = str(vt::quoted_trim(name));
    headname = str(vt::quoted_trim(header));
}

void report_record_fault(std::string_view caller, std::int32_t line, std::string_view errmes, bool reading) {
    fault_lines(caller, line, reading);
    termination::error_stop(caller, errmes, termination::prog_err_id);
    std::exit(termination::exit_internal);  // error_stop does not return for this class
}

void check_write(std::string_view caller, std::int32_t line, int ios) {
    if (ios <= 0) return;
    std::int32_t unit = 0;
    int status = 0;
    std::string text;
    if (vtio::last_write_failure(unit, status, text) && status == ios && vtio::write_failure(unit) != 0) {
        // The system refused the bytes (a full disk): a write error, not a fault of the program.
        fault_lines(caller, line, false);
        termination::error_stop(caller, error_in_write, termination::write_err_id, ios, unit);
        std::exit(termination::exit_error);  // error_stop does not return for this class
    }
    report_record_fault(caller, line, error_in_write, false);
}

void check_read(std::string_view caller, std::int32_t line, int ios, std::int32_t rec_len,
                std::int32_t rec_len1, std::string_view blanks) {
    if (ios > 0) report_record_fault(caller, line, error_in_read);
    if (ios < 0) report_record_fault(caller, line, end_of_file_in_read);
    if (rec_len1 != rec_len) report_record_fault(caller, line, record_length_mismatch);
    if (!vt::is_blank(blanks)) report_record_fault(caller, line, nonblank_at_start);
}

void reset() {
    filename = str("");
    headname = str("");
}

}  // namespace read_write_error_handler
