// The one line reader of answers (terminal or Stored-input file) and of plain lines of a file
// unit, the spacing before a prompt, and the log file's name on the report file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vt_input {

// Longest answer accepted after its comment is cut.
inline constexpr std::size_t max_answer_length = 500;

// Reads one line of the terminal into `line` (without its newline). Returns 0, -1 at the end of
// input, or a positive error status.
using terminal_reader = std::function<int(std::string& line)>;

// Replaces the terminal (standard input) for tests; an empty function restores it.
void set_terminal_reader(terminal_reader reader);

// One line of the terminal through the current reader.
int read_terminal_line(std::string& line);

}  // namespace vt_input

// readun 0: the next answer from the current source of answers; otherwise the next line of the
// open file unit readun. chstr receives the line without its comment, cut to `width`
// characters. doneok is true when a line was delivered.
void vtinc2(std::int32_t readun, std::string& chstr, bool& doneok, std::string& errmes, std::size_t width = 512);

// Spacing before a prompt.
void vtcpmt(std::string& errmes);

// Names the log file on the report file, when both are written.
void vtlfrp(std::string& errmes);
