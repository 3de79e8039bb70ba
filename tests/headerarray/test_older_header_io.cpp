// Older entry points: seven-dimension writes with separate set tables, whole-header vector
// reads with expected sizes and the older argument arrays, and the index-entry helpers.
#include <gtest/gtest.h>

#include "ha_test_util.hpp"
#include "headerarray/general_v3_io.hpp"
#include "headerarray/har_data_write.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/putheaders.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "tests/support/death_helpers.hpp"

namespace {

using seven = std::array<std::int64_t, 7>;

// The old argument arrays with room for 15 arguments and mmel names.
struct OldArrays {
    std::array<std::string, 15> rdstnm, argeltnames;
    std::array<std::int32_t, 15> stno{}, elno{}, rdelad{};
    std::array<char, 15> rdelst{};
    std::vector<std::string> stel;
    // Refers to the arrays of this same object, which is how results reach them. A copied
    // OldArrays would have a view that still points into the object it was copied from, so
    // construct it where it is used.
    general_v3_io::old_setel_arrays view;
    // The names start as "?" so that a test can tell slots that were filled from slots left alone.
    explicit OldArrays(std::size_t mmel) : stel(mmel, "?") {
        view.rdstnm = rdstnm;
        view.stno = stno;
        view.rdelst = rdelst;
        view.elno = elno;
        view.rdelad = rdelad;
        view.stel = stel;
        view.argeltnamearray = argeltnames;
    }
};

struct Older : ha_test::IndexedHaFile {
    std::string err, lname;
    std::vector<float> v{1, 2, 3, 4, 5, 6};  // 2 x 3 x 1 ...
    seven dims{2, 3, 1, 1, 1, 1, 1}, first{1, 1, 1, 1, 1, 1, 1};
    // COEF(COM, "r2":REG): COM of c1 c2, then the element r2 (number 2 of REG).
    std::vector<std::string> stname{"COM", "REG"}, names{"c1", "c2", "r2"};
    // Argument 1 is a whole set, so its element number is 0 and its names start at position 1 of
    // names. Argument 2 is a single element, number 2 of its set, with its name at position 3.
    std::vector<std::int32_t> elno{0, 2}, elad{1, 3};
    // One flag drives both writse and stknow, so with false the set tables are still filled in but
    // must have no effect on the write.
    putheaders::put7re_setel tables(bool stknow) {
        putheaders::put7re_setel se;
        se.writse = stknow;
        se.acdim = 2;
        se.csname = "coef";
        se.stknow = stknow;
        se.ddset = 2;
        se.stname = stname;
        se.stelst = "ke";
        se.elno = elno;
        se.elad = elad;
        se.mmel = 3;
        se.stel = names;
        se.stel_len = 12;
        return se;
    }
    // The arguments refer to out, so it must outlive them. The expected size is 2 with 1 in the
    // other dimensions, whatever the length of out; a test may therefore pass a longer vector and
    // a later start position.
    general_v3_io::grdivce_args whole_into(std::vector<float>& out) {
        general_v3_io::grdivce_args a;
        a.readunit = unit;
        a.header = "COEF";
        a.readintosinglevector = true;
        a.dimsinglevector = static_cast<std::int32_t>(out.size());
        a.singlevector = out;
        a.expsizearray.fill(1);
        a.expsizearray[0] = 2;
        return a;
    }
};

TEST_F(Older, Put7reWithoutSetInformationIsPut7r) {
    std::vector<float> arr(v);
    seven count{2, 1, 1, 1, 1, 1, 1};
    vt_output::terminal_capture cap;
    // Starting at column 2 with counts 2 x 1 selects elements 3 and 4 of the 2 x 3 values.
    putheaders::put7re(unit, "COEF", arr, dims, {1, 2, 1, 1, 1, 1, 1}, count, tables(false), "second column", true,
                       err);
    EXPECT_EQ(cap.text(), " (Written real array, size 2, header \"COEF\".)\n");
    reparse();
    std::vector<float> out(2);
    general_v3_io::dims15 d, st, cnt;
    d.fill(1);
    st.fill(1);
    cnt.fill(1);
    d[0] = cnt[0] = 2;
    // The lambda is called on the spot to build the 15 sizes: 2 first and 1 elsewhere, matching
    // the single column written.
    general_v3_io::grdvc(unit, "COEF", true, 2, out, 1, false, 0, {}, 1, [] {
        std::array<std::int32_t, 15> e{};
        e.fill(1);
        e[0] = 2;
        return e;
    }(), false, lname, err);
    EXPECT_EQ(out, (std::vector<float>{3, 4}));
    EXPECT_EQ(lname, "second column");
}

TEST_F(Older, Put7reSetTablesComeBackInTheOldArrays) {
    seven count{2, 1, 1, 1, 1, 1, 1};
    // Cuts the array to 2 x 1, so the first two of the six values in v are written, matching the
    // expected size of 2.
    dims = {2, 1, 1, 1, 1, 1, 1};
    putheaders::put7re(unit, "COEF", v, dims, first, count, tables(true), "with sets", false, err);
    reparse();
    std::vector<float> out(3, -1.0f);
    general_v3_io::grdivce_args a = whole_into(out);
    // Positions count from 1: values 1 and 2 go to places 2 and 3, and the -1 in place 1 must
    // survive. The report gives the 2 values read, not the vector's length of 3.
    a.singlevectorstartpos = 2;
    a.report = true;
    vtbas2::tphabasicinfo basic;
    vtbas2::tphasetandeltinfo se;
    // Room for 5 names while the header holds 3, so the last two must remain "?".
    OldArrays old(5);
    vt_output::terminal_capture cap;
    general_v3_io::grdivce(a, lname, basic, se, true, old.view, 5, err);
    EXPECT_EQ(cap.text(), " (Read real array, size 2, header \"COEF\".)\n");
    EXPECT_EQ(out, (std::vector<float>{-1, 1, 2}));
    EXPECT_TRUE(old.view.acdmkn);
    EXPECT_EQ(old.view.acdim, 2);
    EXPECT_EQ(old.view.csname, "coef");
    EXPECT_TRUE(old.view.stknow);
    EXPECT_EQ(old.rdstnm[0], "COM");
    EXPECT_EQ(old.rdstnm[1], "REG");
    EXPECT_EQ(std::string(old.rdelst.begin(), old.rdelst.begin() + 2), "ke");
    EXPECT_EQ(old.elno[1], 2);
    EXPECT_EQ(old.rdelad[0], 1);
    EXPECT_EQ(old.rdelad[1], 3);
    // The header has two arguments, yet stno is numbered through to the fifteenth entry.
    EXPECT_EQ(old.stno[14], 15);
    EXPECT_EQ(old.argeltnames[1], "r2");
    EXPECT_EQ(old.stel, (std::vector<std::string>{"c1", "c2", "r2", "?", "?"}));
}

TEST_F(Older, ConversionLimitsAndStelStore) {
    vtbas2::tphabasicinfo basic;
    vtbas2::tphasetandeltinfo se = ha_test::coef_sets("r1          ", 'u', 0, 0);
    se.coeffdimknown = se.setinfoknown = true;
    se.numstringsinstel = 3;
    // No arguments asked for: only the scalars and the names.
    OldArrays none(3);
    // An argument count of 0 leaves the per-argument tables untouched, while acdim and the three
    // names are still copied across.
    general_v3_io::convhaseteltinfotooldbits(basic, se, 0, none.view, true, 3, "MMEL", err);
    EXPECT_EQ(none.view.acdim, 3);
    EXPECT_EQ(none.rdstnm[0], "");
    EXPECT_EQ(none.stel, (std::vector<std::string>{"c1", "c2", "r1"}));
    // More names than the caller has room for.
    OldArrays small(2);
    // The call ends a child process, so basic and se are unchanged here and serve the store checks
    // that follow. Three names against room for two cause the stop.
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            general_v3_io::convhaseteltinfotooldbits(basic, se, 3, small.view, true, 2, "MMEL", err);
        }()),
        ::testing::ExitedWithCode(4), "BadSizeConvToOld");
    // The store: a large enough one stays, a short one is replaced by blanks.
    basic.maxlenseteltname = 4;
    // Three names of 4 characters need 12. The present store of 3 * 12 = 36 is large enough and
    // keeps its size; the 5-character one below is too short and becomes 12 blanks, with
    // totalsizestel set to match.
    basic.numseteltherei8 = 3;
    general_v3_io::allocstelv3(basic, se, err);
    EXPECT_EQ(se.stel->size(), 36u);
    se.stel = std::vector<char>(5, 'x');
    general_v3_io::allocstelv3(basic, se, err);
    EXPECT_EQ(std::string(se.stel->begin(), se.stel->end()), std::string(12, ' '));
    EXPECT_EQ(se.totalsizestel, 12);
}

TEST_F(Older, TwoVectorsAtOnceStopBeforeReading) {
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            std::vector<float> out(2);
            std::vector<double> dout(2);
            general_v3_io::grdivce_args a = whole_into(out);
            // whole_into has already asked for a single vector, so this makes two targets at once.
            // Everything is built inside the lambda, which runs in the child process.
            a.readintodoublevector = true;
            a.doublevector = dout;
            a.dimdoublevector = 2;
            vtbas2::tphabasicinfo basic;
            vtbas2::tphasetandeltinfo se;
            OldArrays old(1);
            general_v3_io::grdivce(a, lname, basic, se, false, old.view, 1, err);
        }()),
        ::testing::ExitedWithCode(4), "E-Expect exactly one of ReadIntoSingle/Double/IntVec to be true");
}

TEST_F(Older, HeaderCopiedToAnotherFile) {
    putheaders::put7r(unit, "COEF", v, dims, first, dims, "six values", false, err);
    reparse();
    constexpr std::int32_t out_unit = 62;
    const std::filesystem::path out_path = dir / "out.har";
    ASSERT_EQ(vtio::open_unit(out_unit, out_path.string(), opts("replace"), msg), 0) << msg;
    // The output unit needs its index before a header can be copied to it.
    har_files::ensure_har_file_index(out_unit);
    // Order matters: the data is loaded first, then the header is converted, then copied, so the
    // copy carries values already in version 3 form.
    vt_header_interface::read_unread_data(unit, "COEF");
    vt_header_interface::convert_to_v3(unit, "COEF");
    vt_header_interface::copy_header_structure("COEF", unit, out_unit);
    // Refused even though write_header_to_file has not been called yet: the first copy alone makes
    // the header count as present on the output unit.
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            vt_header_interface::copy_header_structure("COEF", unit, out_unit);
        }()),
        ::testing::ExitedWithCode(4), "Header already on out file");
    har_data_write::write_header_to_file(out_unit, "COEF");
    // The index is removed before its unit is closed, here and for the source below. Closing the
    // source also frees its unit number, which is then used to open the copy.
    har_files::remove_har_file_index(out_unit);
    vtio::close_unit(out_unit, false, msg);
    // The copy reads back as version 3 with the same values and long name.
    har_files::remove_har_file_index(unit);
    vtio::close_unit(unit, false, msg);
    ASSERT_EQ(vtio::open_unit(unit, out_path.string(), opts("old"), msg), 0) << msg;
    read_header_methods::create_har_file_index(unit);
    // Starts at 0 so that the 3 checked below must come from the call.
    std::int32_t version = 0;
    vt_header_interface::get_header_info(unit, "COEF", std::nullopt, &lname, nullptr, nullptr, nullptr, nullptr,
                                         &version);
    EXPECT_EQ(version, 3);
    EXPECT_EQ(lname, "six values");
    std::vector<double> back(6);
    general_v3_io::dims15 d, st;
    d.fill(1);
    st.fill(1);
    d[0] = 2;
    d[1] = 3;
    // d serves both as the expected size and as the count; with every start at 1 this reads all 2
    // x 3 elements. Values written from floats come back as doubles, and 1 to 6 are exact in both.
    general_v3_io::getv3dvc(unit, "COEF", d, 6, back, 1, st, d, false, lname, err);
    EXPECT_EQ(back, (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
