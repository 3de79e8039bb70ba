// A fresh run for the extra-statement tests: settings, units, registry, parser state and model
// tables reset; a command-file store built from statement texts; a scratch directory that is
// the current directory while the test runs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cmdfile/vtcm.hpp"
#include "extrastatements/kdsdec.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "platform/kernel.hpp"
#include "platform/record_io.hpp"
#include "runtime/block_resets.hpp"
#include "runtime/vt_output.hpp"
#include "support/death_helpers.hpp"
#include "support/scratch_dir.hpp"
#include "support/stored_statements.hpp"
#include "runtime/end_fixture.hpp"

class ExtraTest : public ::testing::Test {
protected:
    void SetUp() override {
        block_resets::reset_all();
        vt_test::start_run();
        vtkern::set_fast_pauses(true);
        std::string msg, e;
        vtio::close_all_units(msg);
        std::int32_t u = 0;
        vtunit("begin", u, e);
        tables(10);
        vtbas1_variables::cmdfil = "run.cmf";
        old_dir = std::filesystem::current_path();
        dir = vt_test::scratch_dir("vtextra_");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        std::string msg;
        vtio::close_all_units(msg);
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
    }

    // Tables with room for n rows each, all empty.
    static void tables(std::int32_t n) {
        namespace t = kdkxcom1;
        std::string e;
        t::allig(n, e);
        t::allfl(n, e);
        t::allst("p", n, e);
        t::allss("p", n, e);
    }

    // The store holding these statements (each as the reader stores it, ending in ";").
    static void store(const std::vector<std::string>& statements) { vt_test::store_statements(statements); }

    // The Information file on its own unit, as the driver opens it.
    void open_information_file() {
        if (kdunits::infun != 0 && vtio::is_open(kdunits::infun)) return;
        std::string e;
        vtunit("new", kdunits::infun, e);
        vtio::OpenOptions o;
        o.status = "replace";
        std::string msg;
        ASSERT_EQ(vtio::open_unit(kdunits::infun, (dir / "info.txt").string(), o, msg), 0) << msg;
    }

    // Places the reader behind the first word of statement k, as the driver does.
    static void place_reader(std::int32_t k) {
        const std::int32_t s = std::abs(vtcm::cmst(k));
        std::int32_t n = 0;
        while (vtcm::cmch(s + n) != ' ') ++n;
        kdsdec::rdcpos = s + n;
        kdsdec::vtok = true;
    }

    static std::string slurp(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path old_dir, dir;
    vt_output::terminal_capture out;
};
