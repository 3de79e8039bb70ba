// Many one-line messages for the terminal and the log, written together.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace vt_output {

// add(line) gives the same lines, in the same order, as vt_to_out_text(out_mode::terminal, 0, line) for each:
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
    // The same for a line known to end in a non-blank (or to be empty) and to hold no backslash
    // or NUL character: while lines are collected (this collection is then the one pending) it
    // goes in without the checks.
    void add_plain(std::string_view shown) {
        if (size_ == 0 || size_ + shown.size() + 2 > collection_size) {
            add(shown);
            return;
        }
        put(shown);
    }
    void flush();

    // The most a collection holds: each line takes its length and two characters more.
    static constexpr std::size_t collection_size = std::size_t{512} << 10;

private:
    void put(std::string_view shown) {
        char* const at = text_.get() + size_;
        at[0] = ' ';
        std::memcpy(at + 1, shown.data(), shown.size());
        at[1 + shown.size()] = '\n';
        size_ += shown.size() + 2;
    }
    // Each line with its leading blank and its line end.
    std::unique_ptr<char[]> text_;
    std::size_t size_ = 0;
};

}  // namespace vt_output
