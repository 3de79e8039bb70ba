// The general header writer: selections with set information, copies, precision, refusals.
#include <gtest/gtest.h>

#include "ha_test_util.hpp"
#include "headerarray/create_header_methods.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/putheaders.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "tests/support/death_helpers.hpp"

namespace {

using putheaders::putv3haess_args;

struct General : ha_test::IndexedHaFile {
    std::string err;
    std::vector<float> src = std::vector<float>(2 * 3 * 2);
    void SetUp() override {
        IndexedHaFile::SetUp();
        // Each value equals its 1-based position in the array, so expected results can be read
        // directly as positions. The base SetUp runs first.
        for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<float>(i + 1);
    }
    // The 2 x 3 x 2 source, its block (1..2, 2..3, 1..2).
    putv3haess_args block() {
        // The first element is 1 + (2 - 1) * 2 = 3, so columns 2 and 3 give 3, 4, 5, 6; the third
        // dimension adds 2 * 3 = 6, giving 9, 10, 11, 12. The arguments refer to src, which the
        // fixture keeps alive.
        putv3haess_args a;
        a.unitnr = unit;
        a.header = "COEF";
        a.numdims = 3;
        a.dimarray = {2, 3, 2};
        a.stposarray = {1, 2, 1};
        a.hmtowritearray = {2, 2, 2};
        a.writefromsingle = true;
        a.singlearr = src;
        a.lname = "a coefficient";
        return a;
    }
};

TEST_F(General, WritesASelectionWithSetInformationAndReports) {
    vtbas2::tphasetandeltinfo se = ha_test::coef_sets("r1          r2          ", 'u', 0, 0);
    putv3haess_args a = block();
    a.writse = true;
    // Held by pointer, so se must stay alive until putv3haess returns.
    a.hsei = &se;
    a.report = true;
    vt_output::terminal_capture cap;
    putheaders::putv3haess(a, err);
    EXPECT_EQ(cap.text(), " (Written real array, size 2x2x2, header \"COEF\".)\n");
    reparse();
    std::vector<std::int32_t> dims;
    char kind = ' ';
    std::string lname;
    vt_header_interface::get_header_info(unit, "COEF", std::nullopt, &lname, &dims, nullptr, &kind);
    EXPECT_EQ(dims, (std::vector<std::int32_t>{2, 2, 2}));
    EXPECT_EQ(kind, 'r');
    EXPECT_EQ(lname, "a coefficient");
    std::vector<float> back(8);
    data_container_types::data_args d;
    // The view makes back the destination: it has to be registered for the header before
    // read_header_data, which then fills it. Its length of 8 must equal the product of data_dim.
    d.rdat = ha_view<float>(back.data(), 8);
    d.data_dim = std::vector<std::int32_t>{2, 2, 2};
    create_header_methods::register_header_data_obj(unit, "COEF", d);
    read_header_methods::read_header_data(unit, "COEF");
    EXPECT_EQ(back, (std::vector<float>{3, 4, 5, 6, 9, 10, 11, 12}));
}

TEST_F(General, CopyModeLeavesTheFileUntouched) {
    putv3haess_args a = block();
    // The -1 fill would show any place the copy missed. The 8 selected values are packed from the
    // start, with no room left for the unselected column.
    std::vector<double> out(8, -1.0);
    a.copytooutarraydbl = true;
    a.dimoutarraydbl = 8;
    a.outarraydbl = out;
    a.outarraydims = {2, 2, 2};
    a.copystyle = "nogaps";
    putheaders::putv3haess(a, err);
    EXPECT_EQ(out, (std::vector<double>{3, 4, 5, 6, 9, 10, 11, 12}));
    EXPECT_FALSE(har_files::file_has_header(unit, "COEF"));
    // An empty file text, together with the missing header, shows that copy mode replaces writing
    // and does not add to it.
    EXPECT_EQ(written(), "");
}

TEST_F(General, DoubleSourceKeepsOrDropsItsPrecision) {
    std::vector<double> d(src.begin(), src.end());
    for (bool single : {false, true}) {
        putv3haess_args a = block();
        // Separate header names let both results stand on the same unit.
        a.header = single ? "SNGL" : "DBLE";
        a.writefromsingle = false;
        a.writefromdouble = true;
        a.doublearr = d;
        // With this set the double source is stored as kind 'r'; without it the kind stays 'd'.
        a.writeassingle = single;
        putheaders::putv3haess(a, err);
        char kind = ' ';
        vt_header_interface::get_header_info(unit, a.header, std::nullopt, nullptr, nullptr, nullptr, &kind);
        EXPECT_EQ(kind, single ? 'r' : 'd');
    }
}

TEST_F(General, RefusedCombinationsStop) {
    struct Case { const char* what; const char* text; };
    const Case cases[] = {
        {"two-sources", "E-Multiple From arguments: r i\\)"},
        {"no-source", "E-Multiple From arguments:\\)"},
        {"double-to-int", "no double to int or char"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            ([&] {
                // Arguments are built inside the child process, after messages are sent to stderr
                // where the pattern is matched.
                vt_test::terminal_to_stderr();
                putv3haess_args a = block();
                const std::string w = c.what;
                std::vector<std::int32_t> ints(12), out(8);
                std::vector<double> dbl(12);
                // block() has already chosen the single source, so adding the integer one makes
                // two, listed as "r i". Clearing the single source instead leaves the list empty,
                // which is why that pattern closes the bracket right after the colon.
                if (w == "two-sources") { a.writefromint = true; a.intarr = ints; }
                if (w == "no-source") a.writefromsingle = false;
                if (w == "double-to-int") {
                    // One source must remain selected here, or the call would stop at the source
                    // check before reaching the refusal to turn doubles into integers.
                    a.writefromsingle = false;
                    a.writefromdouble = true;
                    a.doublearr = dbl;
                    a.copytooutintarray = true;
                    a.outintarray = out;
                    a.dimoutintarray = 8;
                }
                putheaders::putv3haess(a, err);
            }()),
            ::testing::ExitedWithCode(4), c.text)
            << c.what;
    }
}

}  // namespace
