// Shared helpers of the header-array tests: golden-byte fixtures, scratch files on stream units.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "tests/support/scratch_dir.hpp"
#include "headerarray/create_header_methods.hpp"
#include "headerarray/har_data_write.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/vtbas2.hpp"
#include "platform/record_io.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace ha_test {

// Reads a fixture of tests/headerarray/data: hex bytes, "quoted ASCII", blanks(N), # comments.
inline std::string golden(const std::string& name) {
    std::ifstream f(std::string(VT_TEST_DATA_DIR) + "/data/" + name);
    EXPECT_TRUE(f.good()) << name;
    std::string out, line;
    while (std::getline(f, line)) {
        std::size_t i = 0;
        while (i < line.size()) {
            char c = line[i];
            if (c == '#') break;
            if (c == ' ' || c == '\t') { ++i; continue; }
            if (c == '"') {
                std::size_t j = line.find('"', i + 1);
                out += line.substr(i + 1, j - i - 1);
                i = j + 1;
            } else if (line.compare(i, 7, "blanks(") == 0) {
                std::size_t j = line.find(')', i);
                out.append(std::stoul(line.substr(i + 7, j - i - 7)), ' ');
                i = j + 1;
            } else {
                out += static_cast<char>(std::stoul(line.substr(i, 2), nullptr, 16));
                i += 2;
            }
        }
    }
    return out;
}

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// A scratch directory with one header-array (stream, unformatted) unit.
struct HaFile : ::testing::Test {
    static constexpr std::int32_t unit = 61;
    std::filesystem::path dir;
    std::filesystem::path path;
    std::string msg;

    void SetUp() override {
        dir = vt_test::scratch_dir("vt_ha_");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path = dir / "test.har";
    }
    void TearDown() override {
        if (vtio::is_open(unit)) vtio::close_unit(unit, false, msg);
        std::filesystem::remove_all(dir);
    }
    void open_new() { ASSERT_EQ(vtio::open_unit(unit, path.string(), opts("replace"), msg), 0) << msg; }
    // The file holds exactly these bytes, open for reading at its start.
    void open_with(const std::string& bytes) {
        { std::ofstream(path, std::ios::binary) << bytes; }
        ASSERT_EQ(vtio::open_unit(unit, path.string(), opts("old"), msg), 0) << msg;
    }
    std::string written() {
        vtio::close_unit(unit, false, msg);
        return slurp(path);
    }
    static vtio::OpenOptions opts(const char* status) {
        vtio::OpenOptions o;
        o.status = status;
        o.access = vtio::Access::stream;
        o.form = vtio::Form::unformatted;
        return o;
    }
};

// A new header-array file, indexed and empty, with the settings at their defaults.
struct IndexedHaFile : HaFile {
    void SetUp() override {
        HaFile::SetUp();
        vtbas1_variables::reset();
        vtrun::reset();
        vtrun::apply_defaults(0);
        open_new();
        har_files::ensure_har_file_index(unit);
    }
    void TearDown() override {
        har_files::remove_har_file_index(unit);
        HaFile::TearDown();
    }
    // Closes the file and opens it again, parsed afresh.
    void reparse() {
        har_files::remove_har_file_index(unit);
        open_with(written());
        read_header_methods::create_har_file_index(unit);
    }
};

// Set and element information of COEF(COM, REG, third): COM and REG with known elements (c1 c2,
// then REG's names), the third argument of the status given, element names of 12 characters.
inline vtbas2::tphasetandeltinfo coef_sets(std::string_view reg_and_more, char third, std::int64_t third_at,
                                           std::int64_t third_elno) {
    vtbas2::tphasetandeltinfo se;
    se.coeffdim = 3;
    se.csname = "coef";
    se.setnames[0] = "COM";
    se.setnames[1] = "REG";
    se.setnames[2] = "IND";
    se.argstatus[0] = 'k';
    se.argstatus[1] = 'k';
    se.argstatus[2] = third;
    const std::string names = "c1          c2          " + std::string(reg_and_more);
    se.stel = std::vector<char>(names.begin(), names.end());
    se.lenstringsinstel = 12;
    se.argelad = {1, 3, third_at};
    se.argelno = {0, 0, third_elno};
    return se;
}

// Registers one header with its long name (and the coefficient name and set and element
// information when given) and writes it at the end of the unit's file.
inline void put_header(std::int32_t unit, const std::string& name, char kind, const data_container_types::data_args& a,
                       const std::string& lname, const std::string& sname = "",
                       const create_header_methods::setel_args* se = nullptr,
                       std::optional<std::int32_t> version = std::nullopt) {
    namespace chm = create_header_methods;
    chm::set_header_data_obj(unit, name, kind, a);
    str sub;
    chm::set_header_lname_via_hname(unit, name, lname, sub);
    chm::add_header_friend(unit, name, str("DATA"), sub);
    if (!sname.empty()) {
        chm::set_header_sname_via_hname(unit, name, sname, sub);
        chm::add_header_friend(unit, name, str("DATA"), sub);
    }
    if (se != nullptr) {
        chm::set_header_setel_info_via_hname(unit, name, *se, sub);
        chm::add_header_friend(unit, name, str("DATA"), sub);
    }
    har_data_write::write_header_to_file(unit, name, version);
}

}  // namespace ha_test
