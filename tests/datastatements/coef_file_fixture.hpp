// A header-array file on a stream unit for the tests of the value writer and reader, with
// write and read helpers over the fixture model.
#pragma once

#include <functional>

#include "datastatements/value_writer.hpp"
#include "ds_fixture.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "platform/record_io.hpp"
#include "tests/support/scratch_dir.hpp"

namespace ds_test {

// Gives each test a header-array file open on a fixed unit, above the tables and storage that
// Model builds. A test writes coefficients, calls reopen to switch to the finished file, and
// usually clears the storage before reading back. The unit's index is dropped before the unit
// closes, and Model's teardown then deletes the directory.
struct CoefIo : Model {
    static constexpr std::int32_t unit = 61;
    std::filesystem::path path;
    std::string msg, txoo = "xyz";

    void SetUp() override {
        Model::SetUp();
        dir = vt_test::scratch_dir("vt_ds_");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path = dir / "coef.har";
        open(vtio::OpenOptions{}, "replace");
        har_files::ensure_har_file_index(unit);
    }
    void TearDown() override {
        har_files::remove_har_file_index(unit);
        if (vtio::is_open(unit)) vtio::close_unit(unit, false, msg);
        Model::TearDown();
    }
    void open(vtio::OpenOptions o, const char* status) {
        o.status = status;
        o.access = vtio::Access::stream;
        o.form = vtio::Form::unformatted;
        ASSERT_EQ(vtio::open_unit(unit, path.string(), o, msg), 0) << msg;
    }
    // Closes the written file and opens it again for reading, indexed afresh.
    void reopen() {
        // The index goes before the unit closes and is built again once the file is open. Status
        // "old" keeps the contents that SetUp's "replace" would discard.
        har_files::remove_har_file_index(unit);
        vtio::close_unit(unit, false, msg);
        open(vtio::OpenOptions{}, "old");
        read_header_methods::create_har_file_index(unit);
    }
    // Zeroes values in place without resizing, so views already pointing at the storage stay
    // valid. Character storage is left as it is.
    void clear_storage() {
        for (auto& v : store().r) std::fill(v.begin(), v.end(), 0.0f);
        for (auto& v : store().i) std::fill(v.begin(), v.end(), 0);
    }
    void write(std::int32_t cs, const char* hd, std::vector<std::int32_t> sets = {}, std::vector<std::int32_t> elts = {},
               const char* to = "har", const char* lname = "") {
        // One-element placeholders for the real, double and integer value arguments; the
        // coefficient is picked by cs.
        float r = 0;
        double d = 0;
        std::int32_t i = 0;
        kxwcvva("cs", cs, false, to, unit, hd, lname, false, "row", ",", false, 1, std::span<float>(&r, 1), 1, false, 1,
                std::span<double>(&d, 1), 1, false, 1, std::span<std::int32_t>(&i, 1), 1, !sets.empty(), sets, elts,
                false, kdkxcom1::numss, err);
    }
    std::string lname_of(const char* hd) {
        std::string l;
        vt_header_interface::get_header_info(unit, hd, std::nullopt, &l);
        return l;
    }
};

}  // namespace ds_test
