// Stand-in until the open-file registry lands.
#include "runtime/termination_types_standin.hpp"

namespace termination_types {
void delete_file_handle(std::int32_t unit_nr) { (void)unit_nr; }
}  // namespace termination_types
