// The writer of coefficient values: set and element information and long names on the file,
// copies into caller arrays with and without gaps, and the refusals.
#include <gtest/gtest.h>

#include <functional>

#include "coef_file_fixture.hpp"
#include "datastatements/display_pages.hpp"
#include "tests/support/death_helpers.hpp"

namespace {

using namespace ds_test;

TEST_F(CoefIo, SetAndElementInformationOnFile) {
    write(R3, "R3");
    write(R3, "R3N", {}, {}, "han");
    // With this switch at 1 the "har" write leaves out the set and element information, as "han"
    // does. It has to be back at 0 before R3P is written, whose information is checked below.
    kxdebg::debg(233) = 1;
    write(R3, "R3D");
    EXPECT_TRUE(kxrun1::neltx);
    kxdebg::debg(233) = 0;
    write(R3, "R3P", {SMALL, SECTOR, FWD}, {0, 2, 0});
    EXPECT_FALSE(kxrun1::neltx);
    reopen();
    auto info = [&](const char* hd, vtbas2::tphasetandeltinfo& h, vtbas2::tphabasicinfo& b) {
        vt_header_interface::translate_header_info(unit, hd, std::nullopt, &b, &h);
    };
    vtbas2::tphasetandeltinfo h;
    vtbas2::tphabasicinfo b;
    info("R3", h, b);
    EXPECT_TRUE(b.knownumsetandelt);
    EXPECT_EQ(h.csname, "R3");
    EXPECT_EQ(h.setnames[1], "SECTOR");
    EXPECT_EQ(std::string(h.argstatus.begin(), h.argstatus.begin() + 3), "kkk");
    // Names are packed at the width of the longest, "bbbbbb". The first 30 characters are
    // therefore five names: the four of S, then the first of SECTOR.
    EXPECT_EQ(h.lenstringsinstel, 6);
    EXPECT_EQ(std::string(h.stel->begin(), h.stel->begin() + 30), "a     bbbbbbc     dd    x1    ");
    for (const char* hd : {"R3N", "R3D"}) {
        vtbas2::tphasetandeltinfo hn;
        vtbas2::tphabasicinfo bn;
        info(hd, hn, bn);
        EXPECT_FALSE(bn.knownumsetandelt) << hd;
    }
    info("R3P", h, b);
    // 'k' marks an argument that runs over a set with known elements and 'e' one fixed at an
    // element, here the second.
    EXPECT_EQ(std::string(h.argstatus.begin(), h.argstatus.begin() + 3), "kek");
    EXPECT_EQ(h.setnames[0], "SMALL");
    EXPECT_EQ(h.argelno[1], 2);
    // The longest name used here is "dd".
    ASSERT_EQ(h.lenstringsinstel, 2);
    // argelad counts names from 1, so the name begins at (argelad - 1) * 2. The fixed element "y"
    // is padded to the common width.
    EXPECT_EQ(std::string(h.stel->data() + (h.argelad[1] - 1) * 2, 2), "y ");
    // The header has the shape of the part written: two elements of SMALL, one fixed element of
    // SECTOR and three of FWD.
    EXPECT_EQ(b.sizearrayi8[0], 2);
    EXPECT_EQ(b.sizearrayi8[1], 1);
    EXPECT_EQ(b.sizearrayi8[2], 3);
}

TEST_F(CoefIo, LongNamesAndCopies) {
    write(R3, "L1");
    // "%none%" leaves the long name empty, while an empty argument, as in L1, gives the
    // coefficient's name.
    write(R3, "L2", {}, {}, "har", "%none%");
    write(R3, "L3", {}, {}, "har", "my own name");
    reopen();
    EXPECT_EQ(lname_of("L1"), "R3");
    EXPECT_EQ(lname_of("L2"), "");
    EXPECT_EQ(lname_of("L3"), "my own name");

    // arr-gaps keeps each value at its place in an array shaped like the item; arr-nogaps packs.
    std::vector<float> gaps(60, -1.0f), nogaps(6, -1.0f);
    std::vector<double> dd(1);
    std::vector<std::int32_t> ii(1);
    const std::vector<std::int32_t> sets{SMALL, SECTOR, FWD}, elts{0, 2, 0};
    kxwcvva("cs", R3, false, "arr-gaps", 0, "", "", false, "row", ",", false, 60, gaps, 1, false, 1, dd, 1, false, 1,
            ii, 1, true, sets, elts, false, kdkxcom1::numss, err);
    kxwcvva("cs", R3, false, "arr-nogaps", 0, "", "", false, "row", ",", false, 6, nogaps, 1, false, 1, dd, 1, false,
            1, ii, 1, true, sets, elts, false, kdkxcom1::numss, err);
    const std::vector<float>& r3 = store().r[R3 - 1];
    // This is element (3, 2, 3), the first of the part: 2 + 4 * 1 + 12 * 2 = 30. Position 0 lies
    // outside the part and keeps its -1.
    EXPECT_EQ(gaps[2 + 4 + 24], r3[2 + 4 + 24]);
    EXPECT_EQ(gaps[0], -1.0f);
    // SMALL varies fastest, giving 30 and 31, and each step of FWD adds 12.
    EXPECT_EQ(nogaps, (std::vector<float>{r3[30], r3[31], r3[42], r3[43], r3[54], r3[55]}));
}

TEST_F(CoefIo, WriterRefusals) {
    float r = 0;
    double d = 0;
    std::int32_t i = 0;
    // One value of each type is enough room here, since every call is expected to stop.
    auto general = [&](const char* kind, std::int32_t cs, const char* to, bool dbl, bool usearg,
                       std::vector<std::int32_t> sets, std::vector<std::int32_t> elts, bool writereal = false) {
        kxwcvva(kind, cs, false, to, unit, "HEAD", "", false, "row", ",", writereal, 1, std::span<float>(&r, 1), 1, dbl, 1,
                std::span<double>(&d, 1), 1, false, 1, std::span<std::int32_t>(&i, 1), 1, usearg, sets, elts, false,
                kdkxcom1::numss, err);
    };
    // Gives R9 a tenth argument, so that its pointer dimension is 10.
    auto ten_arguments = [&](const char* to) {
        // The argument count, the set list and the storage have to grow together, so that the
        // dimension is what stops the run and not a mismatch between them.
        kdkxcom1::csnind(R9) = 10;
        qrinc1::csstn(kdkxcom1::csstnp(R9) + 9) = P;
        store().r[R9 - 1].resize(3072);
        general("cs", R9, to, false, false, {}, {});
    };
    struct row {
        const char* what;
        // Held as a function so that nothing runs while the table is built; the call is made
        // inside the exit check.
        std::function<void()> call;
        int code;
        const char* regex;
    };
    // Each row spoils one thing in an otherwise plain request. The unknown destination is the one
    // that ends with code 1 instead of 4. In "not a subset" the first argument is given SECTOR,
    // set 2, where R3 is defined over S, set 1. The last three rows show that each destination has
    // its own refusal for ten arguments.
    const row rows[] = {
        {"short entry, bad destination", [&] { kxwcuvv("cs", R3, "arr-gaps", unit, "H", "", false, false, err); }, 4,
         "E-Invalid WriteTo value for KXWCUVV: arr-gaps"},
        {"short entry, bad kind", [&] { kxwcuvv("zz", R3, "har", unit, "H", "", false, false, err); }, 4,
         "E-Unexpected CSVCTP: zz"},
        {"double copy to a file", [&] { general("cs", R3, "har", true, false, {}, {}); }, 4,
         "E-Unexpected LocalWriteTo for copying to DBL: har"},
        {"nogaps without arguments", [&] { general("cs", R3, "arr-nogaps", false, false, {}, {}); }, 4,
         "E-Expect UseArgInfo true in arr-nogaps case"},
        {"unknown destination", [&] { general("cs", R3, "xls", false, false, {}, {}); }, 1, "E-Invalid WriteTo value:xls"},
        {"number out of range", [&] { general("cs", 99, "har", false, false, {}, {}); }, 4, "E - csno out of range"},
        {"bad kind", [&] { general("xx", R3, "har", false, false, {}, {}); }, 4, "E - bad csvctp \\(cs/vc\\)"},
        {"integer into a real array", [&] { general("cs", I2, "arr-gaps", false, false, {}, {}); }, 4,
         "E-Cannot copy to out array in integer case here"},
        {"element without a set", [&] { general("cs", R3, "har", false, true, {S, 0, TIME}, {0, 2, 0}); }, 4,
         "E-Invalid input ArgSet/EltNo information"},
        {"no set", [&] { general("cs", R3, "har", false, true, {S, 0, TIME}, {0, 0, 0}); }, 4,
         "E-Invalid input ArgSetNo information"},
        {"not a subset", [&] { general("cs", R3, "har", false, true, {SECTOR, SECTOR, TIME}, {0, 0, 0}); }, 4,
         "LocalArgSetNo\\(i\\)=2, FullArgSetNo\\(i\\)=1.*E-Not a subset"},
        {"display page too narrow", [&] { kxdspi::dsppw = 69; general("cs", R3, "dsp", false, false, {}, {}); }, 4,
         "E-DSPWID or DSPLPG not as expected"},
        {"pointer dimension 10 to a header", [&] { ten_arguments("har"); }, 4,
         "NIND=10.*E-This NIND \\(V3\\) not implemented yet"},
        {"pointer dimension 10 as text", [&] { ten_arguments("txt"); }, 4, "E-Not implemented for NIND>10 \\[text write\\]"},
        {"pointer dimension 10 to the display", [&] { ten_arguments("dsp"); }, 4, "E-Not implemented for PointerDim>9"},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        // The call stops in a child process, so a changed page width or the tenth argument of R9
        // does not carry over to the next row.
        VT_EXPECT_STOP(c.call(), c.code, c.regex);
    }
}

}  // namespace
