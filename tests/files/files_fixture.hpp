// Shared set-up of the file-layer tests: fresh settings, an empty unit pool, a scratch directory
// and the terminal captured.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/scratch_dir.hpp"
#include "files/unit_pool.hpp"
#include "platform/kernel.hpp"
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

    std::filesystem::path dir;
    vt_output::terminal_capture out;
};
