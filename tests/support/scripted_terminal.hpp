// A terminal that gives scripted lines while it lives: each read takes the next line, and the end
// of the script is the end of input.
#pragma once

#include <deque>
#include <string>

#include "platform/record_io.hpp"
#include "runtime/vt_input.hpp"

namespace vt_test {

class scripted_terminal {
public:
    scripted_terminal() {
        vt_input::set_terminal_reader([this](std::string& line) {
            if (lines.empty()) return vtio::st_eof;
            line = lines.front();
            lines.pop_front();
            return vtio::st_ok;
        });
    }
    ~scripted_terminal() { vt_input::set_terminal_reader({}); }
    scripted_terminal(const scripted_terminal&) = delete;
    scripted_terminal& operator=(const scripted_terminal&) = delete;

    std::deque<std::string> lines;  // still to be read
};

}  // namespace vt_test
