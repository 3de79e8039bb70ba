// The values that rank the elements of a ranked set.
#include "runtime/termination.hpp"
#include "sets/set_names.hpp"

namespace set_names {

// The value access of the data statements is not part of the library yet: a ranked set stops
// the run as an internal error until it is.
void ranking_values(std::string_view, std::string_view, std::int32_t, std::int32_t, vt::array1<float>&,
                    std::string&) {
    termination::error_stop("KXST", "E-Ranked sets need the value access of the data statements",
                            termination::prog_err_id);
}

}  // namespace set_names
