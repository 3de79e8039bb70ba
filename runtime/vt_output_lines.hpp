// Many one-line messages for the terminal and the log, written together.
#pragma once

#include <string>
#include <string_view>

namespace vt_output {

// add(line) gives the same lines, in the same order, as vt_to_out_text('t', 0, line) for each:
// they are collected and written together by flush(), which a large collection also calls. A
// line holding a backslash or a NUL character is written at once, after the lines before it.
// Any other message or terminal line (a report, a stop, a trace line), and another collection's
// first line, write the collected lines first. The owner flushes when it is done: lines still
// collected when it goes are not written.
class terminal_lines {
public:
    terminal_lines() = default;
    terminal_lines(const terminal_lines&) = delete;
    terminal_lines& operator=(const terminal_lines&) = delete;
    ~terminal_lines();
    void add(std::string_view line);
    void flush();

private:
    std::string text_;  // each line with its leading blank and its line end
};

}  // namespace vt_output
