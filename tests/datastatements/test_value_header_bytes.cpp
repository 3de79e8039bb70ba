// The bytes of value headers with their set and element information, against a golden file:
// names packed at the width of the longest, shorter sets compacted, fixed elements padded, sets
// whose names are not held, the same set twice, and a set whose longest name fills the element
// store's width. A header kept in the file's index while the element store changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "coef_file_fixture.hpp"
#include "golden_hex.hpp"
#include "memory/qrinc3.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace {

using namespace ds_test;

TEST_F(CoefIo, ValueHeadersWithSetsAreTheGoldenBytes) {
    write(R3, "R3");                                  // S, SECTOR at 6 characters, TIME at 2
    write(R3, "R3P", {MID, SECTOR, FWD}, {0, 3, 0});  // an element in the middle
    write(R3, "R3E", {S, SECTOR, TIME}, {0, 2, 4});   // fixed names shorter than the longest
    write(RU, "RU");                                  // no names held for U
    write(I8, "I8");                                  // P six times
    write(I2, "I2");
    write(SCAL, "SCAL");
    write(STR, "STR");
    // The longest name of SECTOR now fills the store's 12 characters.
    qrinc3::stel.set(kdkxcom1::stadd(SECTOR) + 2, "zzzzzzzzzzzz");
    write(R3, "R3W");
    write(I2, "I2W", {MID, SECTOR}, {0, 0});
    reopen();
    expect_golden_bytes(path, "value_headers_with_sets.hex");
}

// A value header keeps its sets' names from the element store's own block: kept in the file's
// index while the store's names change and the store grows, it still holds the names it was
// written with, and the file is the one written with the store as it was; in both layouts.
TEST_F(CoefIo, ValueHeaderKeptInTheIndexWhileTheStoreChangesKeepsItsNames) {
    auto names_of = [&](const char* hd) {
        vt_header_interface::har_meta_type m;
        vt_header_interface::compile_har_meta_data(unit, hd, "DATA", m);
        return m.stel;
    };
    auto fresh_file = [&] {
        har_files::remove_har_file_index(unit);
        vtio::close_unit(unit, false, msg);
        open(vtio::OpenOptions{}, "replace");
        har_files::ensure_har_file_index(unit);
    };
    const char saved = vtbas1_variables::writehav3char;
    for (const char v3 : {saved, 'a'}) {
        SCOPED_TRACE(v3);
        vtbas1_variables::writehav3char = v3;
        fresh_file();
        write(R3, "R3");
        const std::vector<std::string> names = names_of("R3");
        ASSERT_FALSE(names.empty());
        reopen();
        const std::string want = bytes_of(path);

        fresh_file();
        write(R3, "R3");
        const std::string first = std::string(qrinc3::stel(kdkxcom1::stadd(SECTOR)));
        qrinc3::stel.set(kdkxcom1::stadd(SECTOR), "renamed_long");
        ASSERT_TRUE(qrinc3::stel.grow(qrinc3::stel.size() + (1 << 20)));
        EXPECT_EQ(names_of("R3"), names);
        write(I2, "I2");  // a later header takes the store as it is now
        const std::vector<std::string> later = names_of("I2");
        EXPECT_NE(std::find(later.begin(), later.end(), "renamed_long"), later.end());
        reopen();
        const std::string got = bytes_of(path);
        EXPECT_EQ(got.substr(0, want.size()), want);
        qrinc3::stel.set(kdkxcom1::stadd(SECTOR), first);
    }
    vtbas1_variables::writehav3char = saved;
}

}  // namespace
