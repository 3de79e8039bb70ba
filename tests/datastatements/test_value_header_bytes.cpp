// The bytes of value headers with their set and element information, against a golden file:
// names packed at the width of the longest, shorter sets compacted, fixed elements padded, sets
// whose names are not held, the same set twice, and a set whose longest name fills the element
// store's width.
#include <gtest/gtest.h>

#include "coef_file_fixture.hpp"
#include "golden_hex.hpp"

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

}  // namespace
