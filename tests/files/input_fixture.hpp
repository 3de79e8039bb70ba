// Tests that answer questions: the terminal is a scripted list of lines.
#pragma once

#include <deque>
#include <string>
#include <utility>

#include "files_fixture.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_input.hpp"
#include "runtime/vt_text.hpp"

class InputTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        vt_input::set_terminal_reader([this](std::string& line) {
            if (typed.empty()) return vtio::st_eof;
            line = typed.front();
            typed.pop_front();
            return vtio::st_ok;
        });
    }
    void TearDown() override {
        vt_input::set_terminal_reader({});
        std::string msg;
        vtio::close_all_units(msg);
        FilesTest::TearDown();
    }

    // Lines the terminal will give, in order.
    void type(std::initializer_list<std::string> lines) {
        for (const auto& l : lines) typed.push_back(l);
    }

    std::string read_back(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::deque<std::string> typed;
};
