// Shared set-up of the text data tests: the file tests' scripted terminal and scratch directory,
// plus text files open for writing, recovery mode and fresh warning counts.
#pragma once

#include <string>

#include "files/input_fixture.hpp"
#include "runtime/termination.hpp"

class TextTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        termination::reset();
    }
    void recovery(bool on) {
        std::string e;
        vtsrec(on, e);
    }
    // A new text file open for writing, and an existing one open for reading.
    std::int32_t create_text(const std::string& name) { return open_unit_on(name, "replace"); }
    std::int32_t open_unit_on(const std::string& name, const char* status) {
        std::string e, msg;
        std::int32_t u = 0;
        vtunit("new", u, e);
        vtio::OpenOptions o;
        o.status = status;
        EXPECT_EQ(vtio::open_unit(u, path(name), o, msg), 0) << msg;
        return u;
    }
    void close(std::int32_t u) {
        std::string msg, e;
        vtio::close_unit(u, false, msg);
        vtunit("end", u, e);
    }
};
