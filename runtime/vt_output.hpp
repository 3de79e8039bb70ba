// The message writer: every line of text the library shows or writes as a message.
#pragma once

#include <cstdint>

#include "runtime/m_str.hpp"

namespace vt_output {

// mode: 't' terminal and/or log, 'f' file unit only, 'b' both, 'u' f when unit_nr != 0 else t.
void vt_to_out_1(char mode, std::int32_t unit_nr, const str& s1);

// vt_to_out_2 .. vt_to_out_15: the pieces joined left to right without separator.
template <typename... Pieces>
void vt_to_out_n(char mode, std::int32_t unit_nr, const Pieces&... pieces) {
    str joined("");
    ((joined = concat_str_str(joined, str(pieces))), ...);
    vt_to_out_1(mode, unit_nr, joined);
}
#define VT_OUTPUT_VARIANT(n)                                                  \
    template <typename... Pieces>                                             \
    void vt_to_out_##n(char mode, std::int32_t unit_nr, const Pieces&... p) { \
        static_assert(sizeof...(Pieces) == n, "vt_to_out_" #n " takes " #n " pieces"); \
        vt_to_out_n(mode, unit_nr, p...);                                     \
    }
VT_OUTPUT_VARIANT(2)
VT_OUTPUT_VARIANT(3)
VT_OUTPUT_VARIANT(4)
VT_OUTPUT_VARIANT(5)
VT_OUTPUT_VARIANT(6)
VT_OUTPUT_VARIANT(7)
VT_OUTPUT_VARIANT(8)
VT_OUTPUT_VARIANT(9)
VT_OUTPUT_VARIANT(10)
VT_OUTPUT_VARIANT(11)
VT_OUTPUT_VARIANT(12)
VT_OUTPUT_VARIANT(13)
VT_OUTPUT_VARIANT(14)
VT_OUTPUT_VARIANT(15)
#undef VT_OUTPUT_VARIANT

}  // namespace vt_output
