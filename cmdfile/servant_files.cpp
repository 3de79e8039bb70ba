// The master's side of the servants' log and stop files.
#include "cmdfile/servant_files.hpp"

#include "files/close_position.hpp"
#include "files/open_files.hpp"
#include "files/temp_delete_copy.hpp"
#include "files/unit_pool.hpp"
#include "platform/record_io.hpp"
#include "runfiles/mslave.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtrcon.hpp"

namespace {

// Servant k's entry of a per-servant table; a number outside 1..3 is an internal error.
const std::string& servant_file(std::string_view routine, const std::array<std::string, 3>& files,
                                std::int32_t k, std::string& errmes) {
    if (k < 1 || k > 3) {
        errmes = "E-Unexpected THISKMSTSL";
        termination::error_stop(routine, errmes, termination::prog_err_id);
    }
    return files[static_cast<std::size_t>(k < 1 || k > 3 ? 0 : k - 1)];
}

}  // namespace

void kxaslf(std::int32_t thiskmstsl, std::string& errmes) {
    constexpr std::string_view name = "KXASLF";
    vt_callinfo::scope ci(name);
    if (!mslave::ismaster) {
        errmes = "E-Non-master should not call this routine";
        termination::error_stop(name, errmes, termination::prog_err_id);
        return;
    }
    const std::string& logfile = servant_file(name, mslave::slavelogfile, thiskmstsl, errmes);
    char logch = 'n';
    std::int32_t logun = 0;
    vtlog(logch, logun, errmes);
    if (logch == 'n') return;
    const std::string k = std::to_string(thiskmstsl);
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "Appending servant log from KMSTSL=", k,
                           " to master log file");
    vt_output::vt_to_out_n(
        vt_output::out_mode::terminal, 0,
        "\\\\n &&& SERVANT LOG && Begin servant log file for multi-step calculation number ", k, ".\\\\n");
    vtaptf(logun, logfile, errmes);
    vt_output::vt_to_out_n(
        vt_output::out_mode::terminal, 0,
        "\\\\n &&& SERVANT LOG && End of servant log file for multi-step calculation number ", k, ".\\\\n");
}

void kxcssf(std::int32_t thiskmstsl, std::string& errmes) {
    constexpr std::string_view name = "KXCSSF";
    vt_callinfo::scope ci(name);
    const std::string& stopfile = servant_file(name, mslave::slavestopfile, thiskmstsl, errmes);
    // Failures of the pool, the open and the close go to a text of our own.
    std::string ownerr;
    std::int32_t unit = 0;
    vtuni2("new", unit, "SLAVSF", ownerr);
    bool opened = false;
    opflpn(unit, stopfile, "new", "formatted", opened, ownerr);
    if (!opened) {
        vtunit("end", unit, ownerr);
        return;
    }
    std::string msg;
    const int ios = vtio::write_line(unit, "slave-stop", msg);
    if (ios != 0) {
        errmes = "E-Error writing servant stop file: " + msg;
        termination::error_stop(name, errmes, termination::write_err_id, ios, unit);
        return;
    }
    clseq(unit, "keep", ownerr);
    vtunit("end", unit, ownerr);
}
