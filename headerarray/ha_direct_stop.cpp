// The immediate end of a process on a broken internal structure.
#include "headerarray/ha_direct_stop.hpp"

#include <cstdio>
#include <cstdlib>

#include "runtime/vt_error_classes.hpp"

namespace ha_direct {

void direct_stop(std::string_view text) {
    std::fflush(stdout);
    std::fprintf(stderr, "STOP %.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
    std::exit(termination::exit_internal);
}

}  // namespace ha_direct
