// General version-3 writes and reads: set and element information, subset maps, bounds.
#include <gtest/gtest.h>

#include "ha_test_util.hpp"
#include "headerarray/general_v3_io.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/typed_get_put.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "tests/support/death_helpers.hpp"

namespace {

using general_v3_io::getv3_args;

// Runs each test twice, once per character given at the bottom of the file, so both settings of
// writehav3char have to give the same read results from the same header.
struct GeneralV3 : ha_test::IndexedHaFile, ::testing::WithParamInterface<char> {
    std::string err, lname;
    std::vector<float> v{1, 2, 3, 4, 5, 6};  // COEF(COM, REG, "i2":IND), 2 x 3 x 1
    vtbas2::tphasetandeltinfo se;
    void SetUp() override {
        IndexedHaFile::SetUp();
        // This is a process-wide setting that the write consults, so it has to be in place before
        // write_coef runs.
        vtbas1_variables::writehav3char = GetParam();
        se = ha_test::coef_sets("r1          r2          r3          i2          ", 'e', 6, 2);
    }
    // Writes the whole 2 x 3 x 1 array together with its set information, with starts of 1 and
    // counts equal to the dimensions. The struct holds a bare pointer to the member se, which must
    // stay alive until the call returns.
    void write_coef() {
        putheaders::putv3haess_args a;
        a.unitnr = unit;
        a.header = "COEF";
        a.numdims = 3;
        a.dimarray = {2, 3, 1};
        a.stposarray = {1, 1, 1};
        a.hmtowritearray = {2, 3, 1};
        a.writefromsingle = true;
        a.singlearr = v;
        a.writse = true;
        a.hsei = &se;
        a.lname = "coefficient with sets";
        general_v3_io::putv3haenossnc(a, err);
        reparse();
    }
    // A read of the whole 2 x 3 header into mem, seen as dim1 x 3.
    getv3_args read_into(std::vector<float>& mem, std::int64_t dim1) {
        // The count along dimension 1 stays 2 whatever dim1 is, so a larger dim1 leaves room for a
        // subset map to spread the two file rows over more memory rows.
        getv3_args a;
        a.readunit = unit;
        a.header = "COEF";
        // Filling with 1 first covers the third dimension and the unused ones, so the products
        // over all the dimensions stay 6 values read.
        a.dimarray.fill(1);
        a.dimarray[0] = dim1;
        a.dimarray[1] = 3;
        a.readintosingle = true;
        // Taken from the vector and not from dim1 x 3, so a caller can hand over a vector too
        // short for its shape.
        a.sizesinglearray = static_cast<std::int64_t>(mem.size());
        a.singlearr = mem;
        a.stposarray.fill(1);
        a.hmtoreadarray.fill(1);
        a.hmtoreadarray[0] = 2;
        a.hmtoreadarray[1] = 3;
        return a;
    }
};

TEST_P(GeneralV3, SetInformationAndSubsetMapRoundTrip) {
    write_coef();
    // COM on file (c1, c2) is a subset of a set of 3 in memory: c1 at 3, c2 at 1.
    std::vector<float> mem(9, -1.0f);
    // Dimension 1 goes through subset map 1; the zeros leave the other two dimensions unmapped.
    const std::vector<std::int32_t> nssmap{1, 0, 0}, ssdecn{1};
    const std::vector<std::int64_t> ssmp{3, 1}, ssmpst{1}, ssios{0};
    getv3_args a = read_into(mem, 3);
    a.nssmap = nssmap;
    a.ssdecn = ssdecn;
    a.ssmp = ssmp;
    a.ssmpst = ssmpst;
    a.ssios = ssios;
    a.report = true;
    std::int32_t ndim = 0;
    vtbas2::tphasetandeltinfo got;
    vtbas2::tphabasicinfo basic;
    // The capture has to exist before the read, because report makes the read print its line at
    // once.
    vt_output::terminal_capture cap;
    general_v3_io::getv3hacess(a, lname, ndim, got, basic, err);
    EXPECT_EQ(cap.text(), " (Read real array, size 2x3, header \"COEF\".)\n");
    // In column 1 the file holds 1 and 2: the 1 goes to row 3 and the 2 to row 1, while row 2 has
    // no file element and keeps its -1. The other columns follow the same pattern.
    EXPECT_EQ(mem, (std::vector<float>{2, -1, 1, 4, -1, 3, 6, -1, 5}));
    EXPECT_EQ(ndim, 3);
    EXPECT_EQ(lname, "coefficient with sets");
    EXPECT_TRUE(basic.knownumsetandelt);
    EXPECT_EQ(basic.totalarraysizei8, 6);
    EXPECT_TRUE(got.setinfoknown);
    EXPECT_EQ(got.coeffdim, 3);
    EXPECT_EQ(got.setnames[1], "REG");
    EXPECT_EQ(std::string(got.argstatus.begin(), got.argstatus.begin() + 3), "kke");
    // Element names are stored one after the other, so REG's begin at 3, behind the two of COM.
    // With REG's three and the single one for IND that makes the 6 strings checked below.
    EXPECT_EQ(got.argelad[1], 3);
    EXPECT_EQ(got.argelno[2], 2);
    EXPECT_EQ(got.argeltnames[2], "i2");
    EXPECT_EQ(got.numstringsinstel, 6);
    EXPECT_EQ(got.csname, "coef");
}

TEST_P(GeneralV3, ReadsOutsideTheTargetStop) {
    write_coef();
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            // The shape 2 x 3 needs six values and the vector has five, so the sixth would land
            // past its end.
            std::vector<float> mem(5);
            getv3_args a = read_into(mem, 2);
            std::int32_t ndim = 0;
            vtbas2::tphasetandeltinfo got;
            vtbas2::tphabasicinfo basic;
            general_v3_io::getv3hacess(a, lname, ndim, got, basic, err);
        }()),
        ::testing::ExitedWithCode(1), "E-Part to read lies outside the array");
}

TEST_P(GeneralV3, DoubleAndCharacterReads) {
    write_coef();
    std::vector<double> dv(6, 0.0);
    general_v3_io::dims15 dims, st, cnt;
    dims.fill(1);
    st.fill(1);
    cnt.fill(1);
    dims[0] = cnt[0] = 2;
    dims[1] = cnt[1] = 3;
    // The header was written from single precision; the values 1 to 6 are exact in both kinds, so
    // plain equality holds.
    general_v3_io::getv3dvc(unit, "COEF", dims, 6, dv, 1, st, cnt, false, lname, err);
    EXPECT_EQ(dv, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    vt::array1<std::string> arr{"alpha-long", "beta"};
    har_files::ensure_har_file_index(unit);
    // Reading zero bytes just past the last one moves the unit to the end of the file, so that
    // putcv adds its header behind COEF.
    vtio::stream_read(unit, vtio::file_size(unit) + 1, nullptr, 0, msg);
    putcv(unit, "STRS", arr, 2, 1, 2, 10, "s", err);
    // The dots differ from blanks, which shows that the read pads "beta" itself with six blanks;
    // "alpha-long" fills its ten characters exactly.
    std::string chars(2 * 10, '.');
    general_v3_io::dims15 sd, sst, scnt;
    sd.fill(1);
    sst.fill(1);
    scnt.fill(1);
    sd[0] = scnt[0] = 2;
    general_v3_io::getv3cvc(unit, "STRS", sd, 2, 1, 10, 10, sst, scnt, false, lname, err, chars);
    EXPECT_EQ(chars, "alpha-longbeta      ");
}

INSTANTIATE_TEST_SUITE_P(Layouts, GeneralV3, ::testing::Values('y', 'a'),
                         [](const auto& p) { return std::string(p.param == 'a' ? "always_v3" : "as_needed"); });

}  // namespace
