// Stand-in until the header-array index lands.
#include "headerarray/har_files_standin.hpp"

namespace har_files {
void remove_har_file_index(std::int32_t unitnr) { (void)unitnr; }
}  // namespace har_files
