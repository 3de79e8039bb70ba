// Stand-in until the run files land.
#include "runfiles/mslave_standin.hpp"

#include <filesystem>
#include <system_error>

#include "files/close_position.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "platform/record_io.hpp"
#include "runfiles/end_of_run.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_text.hpp"

// Writes the one-line stop reason of a servant to its master-stop file, and clears a servant's
// work directory on request. Both functions take their paths from the shared state in mslave,
// which must be filled in before they are called.
void kxcmsf(std::string_view reason, std::string& errmes) {
    const bool fatal = vt::trim_right(reason) == "fatal";
    if (!fatal && vt::trim_right(reason) != "outrange") {
        termination::error_stop("KXCMSF", "E-Unexpected StopReason: " + std::string(reason),
                                termination::prog_err_id);
        return;
    }
    std::int32_t unit = 0;
    std::string desc = "MASTSF";
    std::string em;
    vtuni2("new", unit, desc, em);
    bool openok = false;
    opflpn(unit, vt::trim_right(mslave::thisslave_masterstopfile), "new", "formatted", openok, em);
    // The opening gets em for its message, so errmes is still the caller's text for a "fatal"
    // stop; when the file does not open, nothing is written.
    if (!openok) return;
    std::string msg;
    const int status = vtio::write_line(unit, fatal ? std::string(vt::trim_right(errmes)) : "outrange", msg);
    if (status != vtio::st_ok) termination::error_stop("KXCMSF", errmes, termination::write_err_id, status, unit);
    clseq(unit, "keep", errmes);
}

void mslave_methods::masterdeleteslaveworkfiles(std::int32_t thiskmstsl, std::string& errmes) {
    (void)errmes;
    // The number counts from 1, so 3 reads slaveworkdir[2]; anything outside 1 to 3 would index
    // past the array.
    if (thiskmstsl < 1 || thiskmstsl > 3) return;
    const std::string dir(vt::trim(mslave::slaveworkdir[static_cast<std::size_t>(thiskmstsl - 1)]));
    if (dir.empty()) return;
    std::string local;
    vtdfld(dir, local);
    // The directory itself, only when empty; no command processor is involved.
    std::error_code ec;
    std::filesystem::remove(dir, ec);
}
