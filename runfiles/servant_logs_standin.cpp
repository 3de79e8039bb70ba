// Stand-in until the servant logs and stop file of the command-file subsystem land.
#include "runfiles/servant_logs_standin.hpp"

#include <string>

#include "runfiles/mslave.hpp"
#include "runtime/termination.hpp"

void kxaslf(std::int32_t k) {
    (void)k;
    if (!mslave::ismaster)
        termination::error_stop("KXASLF", "E-Non-master should not call this routine", termination::prog_err_id);
}

void kxcssf(std::int32_t k) {
    if (k < 1 || k > 3) return;
    std::string em;
    mslave_methods::write_status_file("SLAVSF", mslave::slavestopfile[static_cast<std::size_t>(k - 1)], "slave-stop",
                                      em);
}
