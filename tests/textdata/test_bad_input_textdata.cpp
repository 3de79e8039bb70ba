// Damaged text data files: fixed-seed mutations of a file of several arrays, read array by array
// in recovery mode (each read returns) and outside it (each read returns or stops with its
// message).
#include <vector>

#include "support/bad_input.hpp"
#include "textdata/rwrictx.hpp"
#include "textdata_fixture.hpp"

using BadInputTextData = TextTest;
using vt_test::child_check;
using vt_test::ends_cleanly;
using vt_test::mutator;
using vt_test::note_case;

namespace {

const char* const good_file =
    "! arrays of every order\n"
    " 2 3 4  real row_order header \"ABCD\" longname\n \"Some values\" ;\n"
    "! The (%1, %2, 1) submatrix\n 1 2 3\n 4 5 6\n 7 8 9\n 1 2 3\n 2*0.5 1\n 1e3 -2 .5\n 1 2 3\n 4 5 6\n"
    " 3 2 real col_order ;\n 1 2 3\n 4,5,6\n"
    " 2,3, real spreadsheet;\n1,2,3\n4,5,6\n"
    " 5 real ;\n 3*1.5\n 2 3\n"
    " 2 strings length 4 ;\nabcd\nefgh ! note\n";

// Reads every array of the file on unit u into a block of a 10x10x10 array (strings into their
// own array), up to the first that fails.
void read_all_arrays(std::int32_t u) {
    const textdata::txsets sets;
    for (int k = 0; k < 8; ++k) {
        std::vector<float> big(1000, -7.0f);
        std::vector<char> chars(40, '.');
        textdata::txarrays a;
        if (k == 4) {
            a.usechararray = true;
            a.chararray = chars;
            a.lenstringsinmemory = a.lenstringstoreadorwrite = 4;
        } else {
            a.usesinglearray = true;
            a.singlearray = big;
        }
        vt::array1<std::int64_t> d(15, 1), st(15, 1), count(15, 1);
        d(1) = 10, d(2) = a.usechararray ? 1 : 10, d(3) = a.usechararray ? 1 : 10;
        st(1) = 2;  // blocks start after position 1
        std::string order, e;
        bool ok = false;
        rwrictxss('r', u, false, false, a.usechararray ? 1 : 3, d, st, a, count, order, " ", false, 0, {}, true,
                  false, "X", vt::array1<std::int32_t>(15, 0), vt::array1<std::int64_t>(15, 0), sets, false, ok,
                  false, "", "", e);
        if (!ok) return;
    }
}

}  // namespace

TEST_F(BadInputTextData, MutatedFilesInRecoveryMode) {
    EXPECT_TRUE(ends_cleanly("recovery", vt_test::returns_only(), [&] {
        recovery(true);
        mutator m(39);
        for (int i = 0; i < 150; ++i) {
            std::string text = good_file;
            const int n = 1 + static_cast<int>(m.below(4));
            for (int k = 0; k < n; ++k) text = m.damage(text);
            note_case("mutation " + std::to_string(i));
            const std::int32_t u = open_text("d.txt", text);
            read_all_arrays(u);
            close(u);
        }
    }));
}

TEST_F(BadInputTextData, MutatedFilesOutsideRecoveryMode) {
    mutator m(40);
    for (int i = 0; i < 12; ++i) {
        std::string text = good_file;
        for (int k = 0; k < 2; ++k) text = m.damage(text);
        EXPECT_TRUE(ends_cleanly("mutation " + std::to_string(i), vt_test::returns_or_stops(), [&] {
            recovery(false);
            const std::int32_t u = open_text("d.txt", text);
            read_all_arrays(u);
        }));
    }
}
