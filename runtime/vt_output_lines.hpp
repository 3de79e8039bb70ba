// Many one-line messages for the terminal and the log, written together.
#pragma once

#include <string>
#include <string_view>

namespace vt_output {

// add(line) gives the same lines, in the same order, as vt_to_out_text('t', 0, line) for each:
// they are collected and written together by flush(), which a large collection also calls. A
// line holding a backslash or a NUL character is written at once, after the lines before it.
// Whoever writes anything else to the terminal or the log, or may stop the run, flushes first.
class terminal_lines {
public:
    void add(std::string_view line);
    void flush();

private:
    std::string text_;  // each line with its leading blank and its line end
};

}  // namespace vt_output
