// Shared set-up of the file-layer tests: fresh settings, an empty unit pool with no file connected,
// a scratch directory and the terminal captured.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch_dir.hpp"
#include "files/unit_pool.hpp"
#include "platform/kernel.hpp"
#include "platform/record_io.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        vtbas1_variables::reset();
        vtrun::reset();
        vtrun::apply_defaults(0);
        vtkern::set_fast_pauses(true);
        std::string e;
        // A fresh pool hands its unit numbers out again: no file of an earlier test may still be
        // connected to one of them, nor stand in the open-file registry, which an error stop walks
        // closing what it lists (it would close the file a later test opened on the unit).
        vtio::close_all_units(e);
        termination_types::reset();
        std::int32_t u = 0;
        vtunit("begin", u, e);
        dir = vt_test::scratch_dir("vtfiles_");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    void write_file(const std::string& name, const std::string& content) const {
        std::ofstream(dir / name, std::ios::binary) << content;
    }

    // A text file with the given content, open on a new unit.
    std::int32_t open_text(const std::string& name, const std::string& content) {
        write_file(name, content);
        std::string e, msg;
        std::int32_t u = 0;
        vtunit("new", u, e);
        vtio::OpenOptions o;
        o.status = "old";
        EXPECT_EQ(vtio::open_unit(u, path(name), o, msg), 0) << msg;
        return u;
    }

    // A Stored-input file with the given lines, open on a new unit and in use with setting letter.
    std::int32_t use_stored_input(const std::string& name, const std::string& content, const char* letter) {
        const std::int32_t u = open_text(name, content);
        std::string e;
        vtssti(letter, u, e);
        vtsrec(false, e);
        return u;
    }

    std::filesystem::path dir;
    vt_output::terminal_capture out;
};
