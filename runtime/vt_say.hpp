// Short forms of the message writer for the commonest lines: one text to the terminal (and the
// log when it is on), or to the terminal and a file unit.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/vt_output.hpp"

namespace vt_output {

inline void say(std::string_view text) { vt_to_out_text(out_mode::terminal, 0, text); }

inline void say_both(std::int32_t unit_nr, std::string_view text) {
    vt_to_out_text(out_mode::both, unit_nr, text);
}

}  // namespace vt_output
