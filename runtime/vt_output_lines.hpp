// Many one-line messages for the terminal and the log, written together.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace vt_output {

// add(line) gives the same lines, in the same order, as vt_to_out_text('t', 0, line) for each:
// they are collected and written together by flush(), which a full collection also calls. A
// line holding a backslash or a NUL character, or one longer than a collection, is written at
// once, after the lines before it. Any other message or terminal line (a report, a stop, a trace
// line), and another collection's first line, write the collected lines first. The owner flushes
// when it is done: lines still collected when it goes are not written.
class terminal_lines {
public:
    terminal_lines() = default;
    terminal_lines(const terminal_lines&) = delete;
    terminal_lines& operator=(const terminal_lines&) = delete;
    ~terminal_lines();
    void add(std::string_view line);
    void flush();

    // The most a collection holds: each line takes its length and two characters more.
    static constexpr std::size_t collection_size = std::size_t{512} << 10;

private:
    // Each line with its leading blank and its line end.
    std::unique_ptr<char[]> text_;
    std::size_t size_ = 0;
};

}  // namespace vt_output
