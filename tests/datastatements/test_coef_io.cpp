// Round trips through the writer and the reader of coefficient values: whole coefficients and
// their kind on file, parts over a subset chain, an intertemporal subset and fixed elements, text
// arrays, allocation before a read, and the reader's refusals.
#include <gtest/gtest.h>

#include <functional>

#include "coef_file_fixture.hpp"
#include "datastatements/coef_reader.hpp"
#include "headerarray/general_v3_io.hpp"
#include "tests/support/death_helpers.hpp"

namespace {

using namespace ds_test;

// Adds the reading side to the writing fixture. Both use the fixture's unit, so a test writes,
// reopens, clears the storage and then reads back.
struct CoefRead : CoefIo {
    // sets and elts go in pairs, one per argument: an element of 0 takes the whole set, any other
    // number fixes that argument at that element. The text order found by the reader is left in
    // txoo.
    void read(std::int32_t cs, const char* hd, std::vector<std::int32_t> sets, std::vector<std::int32_t> elts,
              const char* chstel = "nnnn") {
        kxrdpcu(unit, 'h', hd, "cs", cs, sets, elts, false, chstel, false, txoo, err);
    }
};

TEST_F(CoefRead, WholeCoefficientsRoundTripWithTheirKindOnFile) {
    write(R3, "R3");
    write(I2, "I2");
    write(I3, "I3");
    write(I8, "I8");
    write(SCAL, "SCAL");
    write(STR, "STR");
    reopen();
    // A copy, not a reference: the storage is cleared next, and the copy holds the values to
    // compare with.
    const storage before = store();
    clear_storage();
    read(R3, "R3", {S, SECTOR, TIME}, {0, 0, 0});
    read(I2, "I2", {S, SECTOR}, {0, 0});
    read(I3, "I3", {S, SECTOR, TIME}, {0, 0, 0}, "ffff");
    read(SCAL, "SCAL", {}, {});
    // Overwritten with a filler so that the comparison below can only succeed if the read really
    // stored the text.
    std::fill(store().c[STR - 1].begin(), store().c[STR - 1].end(), '?');
    read(STR, "STR", {SECTOR}, {0});
    EXPECT_EQ(store().c[STR - 1], before.c[STR - 1]);
    EXPECT_EQ(store().r[R3 - 1], before.r[R3 - 1]);
    EXPECT_EQ(store().r[SCAL - 1], before.r[SCAL - 1]);
    EXPECT_EQ(store().i[I2 - 1], before.i[I2 - 1]);
    EXPECT_EQ(store().i[I3 - 1], before.i[I3 - 1]);
    // Reads from a header-array file leave the text order empty; compare the text read in
    // TextArraysRoundTrip, which sets it to "row".
    EXPECT_EQ(txoo, "");

    // The kind on file: integers of 3 to 7 dimensions as reals, 2 as 2I, 8 as version-3 integers.
    struct row {
        const char* hd;
        char type;
    };
    for (const row& r : {row{"R3", 'r'}, row{"I2", 'i'}, row{"I3", 'r'}, row{"I8", 'i'}, row{"STR", 'c'}}) {
        char t = ' ';
        std::string dtype;
        std::int32_t version = 0;
        vt_header_interface::get_header_info(unit, r.hd, std::nullopt, nullptr, nullptr, nullptr, &t, &dtype, &version);
        EXPECT_EQ(t, r.type) << r.hd << " " << dtype << " v" << version;
    }
    // Set and element information goes with every kind on file except the old 2I layout.
    for (const char* hd : {"R3", "I2", "I3", "I8"}) {
        // Declared inside the loop, so that no header is judged by information left from the one
        // before.
        vtbas2::tphasetandeltinfo h;
        vtbas2::tphabasicinfo b;
        vt_header_interface::translate_header_info(unit, hd, std::nullopt, &b, &h);
        EXPECT_EQ(b.knownumsetandelt, std::string(hd) != "I2") << hd;
    }
    // The eight-argument integers read back equal through the general reader.
    std::vector<std::int32_t> i8(store().i[I8 - 1].size());
    // I8 can't go through read(), because that reader stops on eight arguments, as ReaderRefusals
    // shows.
    general_v3_io::getv3_args a;
    a.readunit = unit;
    a.header = "I8";
    // The eight real dimensions hold 4 * 3 * 2^6 = 768 values; the other seven of the fifteen are
    // 1. Starting at 1 everywhere and taking the full extents reads the whole array.
    a.dimarray = {4, 3, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1};
    a.stposarray.fill(1);
    a.hmtoreadarray = a.dimarray;
    a.readintoint = true;
    a.sizeintarray = static_cast<std::int64_t>(i8.size());
    // The values arrive in i8 itself, so it must already have its full size and must not be
    // resized before the call.
    a.intarr = i8;
    std::string lname;
    std::int32_t ndim = 0;
    vtbas2::tphasetandeltinfo h;
    vtbas2::tphabasicinfo b;
    general_v3_io::getv3hacess(a, lname, ndim, h, b, err);
    EXPECT_EQ(i8, before.i[I8 - 1]);
    EXPECT_EQ(ndim, 8);
}

TEST_F(CoefRead, PartsOverChainsAndFixedElementsRoundTrip) {
    const std::vector<float> r3 = store().r[R3 - 1];
    // Two parts of the 4 x 3 x 5 array: this one has 2 * 1 * 3 = 6 values, the next, with TIME
    // fixed at 4, has 3 * 3 * 1 = 9.
    write(R3, "R3P", {SMALL, SECTOR, FWD}, {0, 2, 0});
    write(R3, "R3M", {MID, SECTOR, TIME}, {0, 0, 4});
    reopen();
    clear_storage();
    read(R3, "R3P", {SMALL, SECTOR, FWD}, {0, 2, 0}, "ffff");
    // SMALL lies at 3..4 of S through MID; FWD at 3..5 of TIME; SECTOR fixed at 2.
    std::vector<float> want(r3.size(), 0.0f);
    for (std::int64_t s = 3; s <= 4; ++s)
        for (std::int64_t t = 3; t <= 5; ++t) {
            // The first argument runs fastest, so the offset is (s - 1) + 4 * (c - 1) + 12 * (t -
            // 1). For s = 3, c = 2, t = 3 that is 2 + 4 + 24 = 30.
            const auto at = static_cast<std::size_t>((s - 1) + 4 * 1 + 12 * (t - 1));
            want[at] = r3[at];
        }
    // Comparing the whole array also proves that the read left everything outside the part at
    // zero.
    EXPECT_EQ(store().r[R3 - 1], want);
    clear_storage();
    read(R3, "R3M", {MID, SECTOR, TIME}, {0, 0, 4});
    for (std::int64_t s = 1; s <= 4; ++s)
        for (std::int64_t c = 1; c <= 3; ++c) {
            const auto at = static_cast<std::size_t>((s - 1) + 4 * (c - 1) + 12 * 3);
            // MID covers elements 2..4 of S, so the first element isn't on file and stays zero.
            // For s = 2, c = 1 the offset is 1 + 0 + 36 = 37.
            EXPECT_EQ(store().r[R3 - 1][at], s == 1 ? 0.0f : r3[at]) << s << " " << c;
        }
}

TEST_F(CoefRead, TextArraysRoundTrip) {
    constexpr std::int32_t tu = 62;
    const std::filesystem::path txt = dir / "coef.txt";
    // A failed ASSERT leaves only this lambda, not the test, so the steps after it still run.
    auto open_text = [&](const char* status) {
        vtio::OpenOptions o;
        o.status = status;
        o.access = vtio::Access::sequential;
        o.form = vtio::Form::formatted;
        ASSERT_EQ(vtio::open_unit(tu, txt.string(), o, msg), 0) << msg;
    };
    const std::vector<float> r3 = store().r[R3 - 1];
    float r = 0;
    double d = 0;
    std::int32_t i = 0;
    auto text = [&](const char* to, std::vector<std::int32_t> sets, std::vector<std::int32_t> elts) {
        // Empty lists also pass false for the flag before them, which writes the whole coefficient
        // instead of a part.
        kxwcvva("cs", R3, false, to, tu, "", "", true, "row", ",", false, 1, std::span<float>(&r, 1), 1, false, 1,
                std::span<double>(&d, 1), 1, false, 1, std::span<std::int32_t>(&i, 1), 1, !sets.empty(), sets, elts,
                false, kdkxcom1::numss, err);
    };
    open_text("replace");
    text("txt", {}, {});
    text("txt", {SMALL, SECTOR, FWD}, {0, 2, 0});
    vtio::close_unit(tu, false, msg);
    {
        // The capture is confined to this block, so it ends before the file is read.
        vt_output::terminal_capture cap;
        text("ter", {SMALL, SECTOR, FWD}, {0, 2, 0});
        EXPECT_NE(cap.text().find("R3"), std::string::npos) << cap.text();
    }
    // Opening again starts at the top of the file, where the whole array lies ahead of the part.
    open_text("old");
    clear_storage();
    kxrdpcu(tu, 't', "", "cs", R3, std::vector<std::int32_t>{S, SECTOR, TIME}, std::vector<std::int32_t>{0, 0, 0}, false,
            "nnnn", false, txoo, err);
    EXPECT_EQ(txoo, "row");
    // The tolerance is relative, since the text carries fewer digits than the stored value.
    for (std::size_t k = 0; k < r3.size(); ++k) EXPECT_NEAR(store().r[R3 - 1][k], r3[k], 1e-4 * r3[k]) << k;
    clear_storage();
    // The unit isn't reopened, so this read takes the second array, the part. Clearing first means
    // the value can't be left over from the whole array.
    kxrdpcu(tu, 't', "", "cs", R3, std::vector<std::int32_t>{SMALL, SECTOR, FWD}, std::vector<std::int32_t>{0, 2, 0},
            false, "nnnn", false, txoo, err);
    // Offset 30 is the first value of the part (s = 3, c = 2, t = 3), while offset 0 lies outside
    // it and must still be zero.
    EXPECT_NEAR(store().r[R3 - 1][2 + 4 + 24], r3[2 + 4 + 24], 1e-3);
    EXPECT_EQ(store().r[R3 - 1][0], 0.0f);
    vtio::close_unit(tu, false, msg);
}

TEST_F(CoefRead, ReaderAllocatesFirst) {
    write(I2, "I2");
    reopen();
    // Both the store and the model table must say unallocated, so that the two agree when the
    // reader looks.
    store().allocated[I2 - 1] = false;
    kdkxcom1::csisallocated(I2) = false;
    read(I2, "I2", {S, SECTOR}, {0, 0});
    EXPECT_EQ(store().allocations, 1);
    // I2 holds 2000 plus the offset, and 11 is the last offset of its 4 x 3 values.
    EXPECT_EQ(store().i[I2 - 1][11], 2011);
}

TEST_F(CoefRead, ReaderRefusals) {
    write(R3, "R3");
    reopen();
    struct row {
        const char* what;
        std::function<void()> call;
        int code;
        const char* regex;
    };
    // The first four rows stop with code 4, the failed check on read with code 1. In "not a
    // subset" the first argument of R3 runs over S, so SECTOR is refused there.
    const row rows[] = {
        {"file type", [&] { kxrdpcu(unit, 'x', "R3", "cs", R3, {}, {}, false, "nnnn", false, txoo, err); }, 4,
         "E-Unexpected FileType: x"},
        {"kind", [&] { kxrdpcu(unit, 'h', "R3", "zz", R3, {}, {}, false, "nnnn", false, txoo, err); }, 4,
         "E-Unexpected ACTP: zz"},
        {"eight arguments", [&] { read(I8, "R3", {}, {}); }, 4, "E-MMCSARG too small"},
        {"not a subset", [&] { read(R3, "R3", {SECTOR, SECTOR, TIME}, {0, 0, 0}); }, 4,
         "RDArgSetNo set is \"SECTOR\" 2, CS set is \"S\" 1.*E-Expect subset"},
        {"check on read",
         [&] {
             // Renamed only when the call is made, after the header was written, so the file still
             // says R3 while the table says OTHER.
             kdkxcom1::csnam(R3) = "OTHER";
             read(R3, "R3", {S, SECTOR, TIME}, {0, 0, 0}, "fffy");
         },
         1, "Coefficient name on file is 'R3' but expected 'OTHER'.*E:Check-on-read fatal error"},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        VT_EXPECT_STOP(c.call(), c.code, c.regex);
    }
}

}  // namespace
