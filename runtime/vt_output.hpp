// The message writer: every line of text the library shows or writes as a message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "runtime/m_str.hpp"

namespace vt_output {

// Where a message goes: the terminal (and the log when it is on), the file unit only, both, or
// the file unit when one is given (unit_nr != 0) and the terminal otherwise.
enum class out_mode { terminal, file, both, file_if_unit };

// The mode a character names ('t', 'f', 'b', 'u'), for the character entries that generated
// programs call; any other character is a programming error: "STOP ERROR: unknown output mode in
// vt_output", exit code 4.
[[nodiscard]] out_mode parse_out_mode(char mode);

void vt_to_out_1(out_mode mode, std::int32_t unit_nr, const str& s1);
// The same for a text that is not held in a str (a line in the caller's own buffer).
void vt_to_out_text(out_mode mode, std::int32_t unit_nr, std::string_view text);

// The character entries: the mode parsed once, then the typed entry.
inline void vt_to_out_1(char mode, std::int32_t unit_nr, const str& s1) {
    vt_to_out_1(parse_out_mode(mode), unit_nr, s1);
}
inline void vt_to_out_text(char mode, std::int32_t unit_nr, std::string_view text) {
    vt_to_out_text(parse_out_mode(mode), unit_nr, text);
}

// ">>>DEBUG: " and the message, in mode t.
void vt_to_debug1(const str& s1);

namespace detail {
inline const std::string& piece_text(const str& s, bool first) {
    if (!s.initialized())
        m_str::mstr_error_stop(first ? "first entry on string concatination not initialized"
                                     : "second entry on string concatination not initialized");
    return s.chars();
}
inline std::string_view piece_text(std::string_view s, bool) { return s; }

// Joins the pieces left to right without separator, as repeated concatenation does.
template <typename... Pieces>
str join_pieces(const Pieces&... pieces) {
    std::string joined;
    bool first = true;
    auto add = [&](const auto& p) {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, str>) {
            joined += piece_text(p, first);
        } else {
            joined += std::string_view(p);
        }
        first = false;
    };
    (add(pieces), ...);
    return str(std::move(joined));
}
}  // namespace detail

// vt_to_out_2 .. vt_to_out_15 and vt_to_debug2 .. vt_to_debug15: the pieces (str, const char*,
// std::string or std::string_view) joined left to right without separator.
template <typename... Pieces>
void vt_to_out_n(out_mode mode, std::int32_t unit_nr, const Pieces&... pieces) {
    vt_to_out_1(mode, unit_nr, detail::join_pieces(pieces...));
}
template <typename... Pieces>
void vt_to_out_n(char mode, std::int32_t unit_nr, const Pieces&... pieces) {
    vt_to_out_1(mode, unit_nr, detail::join_pieces(pieces...));
}
#define VT_OUTPUT_VARIANT(n)                                                                \
    template <typename... Pieces>                                                           \
    void vt_to_out_##n(out_mode mode, std::int32_t unit_nr, const Pieces&... p) {           \
        static_assert(sizeof...(Pieces) == n, "vt_to_out_" #n " takes " #n " pieces");      \
        vt_to_out_1(mode, unit_nr, detail::join_pieces(p...));                              \
    }                                                                                       \
    template <typename... Pieces>                                                           \
    void vt_to_out_##n(char mode, std::int32_t unit_nr, const Pieces&... p) {               \
        static_assert(sizeof...(Pieces) == n, "vt_to_out_" #n " takes " #n " pieces");      \
        vt_to_out_1(mode, unit_nr, detail::join_pieces(p...));                              \
    }                                                                                       \
    template <typename... Pieces>                                                           \
    void vt_to_debug##n(const Pieces&... p) {                                               \
        static_assert(sizeof...(Pieces) == n, "vt_to_debug" #n " takes " #n " pieces");     \
        vt_to_debug1(detail::join_pieces(p...));                                            \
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

// The escape expansion and the trailing-blank cut of vt_to_out_1, without writing.
std::string expand_escapes(std::string_view message);

// Writes one line (without its newline) to the terminal, or to the capture sink when one is
// set. The few direct lines on standard output outside the message writer use this too.
void write_terminal_line(std::string_view line);

// Sends what standard output holds to it; one that cannot take it (a pipe whose reader has gone,
// a full disk) ends the run as a failed write, as a message line that cannot be written does.
void flush_terminal();

// Redirects terminal lines to `sink` (each line without newline); an empty function restores
// standard output.
void set_terminal_sink(std::function<void(std::string_view)> sink);

// Collects terminal lines, each followed by "\n", while it lives.
class terminal_capture {
public:
    terminal_capture();
    ~terminal_capture();
    terminal_capture(const terminal_capture&) = delete;
    terminal_capture& operator=(const terminal_capture&) = delete;
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

private:
    std::string text_;
};

// Ends the process at once, outside the orderly end of a run: "STOP " and the reason on the
// error stream (nothing for an empty reason), exit code 4.
[[noreturn]] void direct_stop(std::string_view reason);

}  // namespace vt_output
