// Small helpers shared by the file-layer sources.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/edit_format.hpp"
#include "runtime/vt_constants.hpp"

namespace files_internal {

// The caller is already reporting an error.
inline bool begins_e(std::string_view errmes) { return !errmes.empty() && errmes[0] == 'E'; }

// A unit or status right-aligned in six columns.
inline std::string i6(std::int32_t v) { return vtfmt::format_int(v, "I6"); }

// The directory separator of this system family.
inline char dir_separator() {
    std::int32_t code = 47;
    std::string err;
    vtbnf1("dirsep", code, err);
    return static_cast<char>(code);
}

}  // namespace files_internal
