// Displays on the display file: whole pages compared with golden files (form feeds included),
// the paragraph layout of header lines, and the refusals of the page builder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <numeric>

#include "datastatements/display_pages.hpp"
#include "support/death_helpers.hpp"
#include "textdata/display_tables.hpp"
#include "textdata/page_control.hpp"
#include "textdata_fixture.hpp"

namespace {

// Sets 1 COM (10 elements, names up to 12 characters), 2 REG (5), 3 TIME (3), 4 SUB (a subset of
// COM with 3 elements), 5 NONE (empty), 6 NUM (4 elements whose names are not known).
struct display_sets {
    vt::array1<std::string> stnm{"COM", "REG", "TIME", "SUB", "NONE", "NUM"};
    vt::array1<char> stelst{'k', 'k', 'k', 'k', 'k', 'n'};
    // Position in stel of the first element of each set, counted from 1. COM takes 1 to 10, REG 11
    // to 15, TIME 16 to 18 and SUB 19 to 21. NONE and NUM point to 22, one past the last name,
    // since neither has names stored. Adding a name in the middle shifts every later start.
    vt::array1<std::int64_t> elad{1, 11, 16, 19, 22, 22};
    vt::array1<std::string> stel{
        "agriculture", "mining", "food", "textiles", "wood", "chemicals", "metals", "machinery", "electricity_",
        "services", "north", "south", "east", "west", "centralregio", "y2020", "y2021", "y2022", "food", "wood",
        "metals"};
    textdata::txsets sets;
    // The set tables are handed over as addresses of this object's own members, so the object has
    // to outlive their use, and a copy would still point into the original.
    display_sets() {
        sets.mmnst = 6;
        sets.stnm = &stnm;
        sets.stelst = &stelst;
        sets.elad = &elad;
        sets.mmel = stel.size();
        sets.stel = &stel;
    }
};

// One display to be made: the item, storage for its values in one of three kinds, and the page
// settings that a case may override. A case fills the vector of its kind and then attaches it to
// the item.
struct case_setup {
    display_item item;
    std::vector<float> r;
    std::vector<double> d;
    std::vector<std::int32_t> i;
    bool dspanp = true, dspoim = false, d1drow = true;
    std::int32_t width = 132, length = 58, ndec = 6, displays = 1;
};

// Describes an array written in full: the extents serve both as declared sizes and as counts to
// write, and the big and small sets are the same. Start positions are left at their defaults. A
// case that wants a part or a subset changes the item after this call, since calling it later
// would overwrite the counts.
void dims(case_setup& c, std::initializer_list<std::int64_t> ext, std::initializer_list<std::int32_t> sets) {
    c.item.cdim = static_cast<std::int32_t>(ext.size());
    std::int32_t m = 1;
    for (std::int64_t e : ext) {
        c.item.dimarray(m) = e;
        c.item.hmtowritearray(m++) = e;
    }
    m = 1;
    for (std::int32_t s : sets) {
        c.item.bigsetnoarray(m) = s;
        c.item.smallsetnoarray(m++) = s;
    }
}

// Counts the declared array, not the part to be written, so a 10 x 5 array needs 50 values even
// when 4 rows are shown. With cdim 0 the loop does not run and the answer is 1, the single value
// of a scalar.
std::int64_t cells(const case_setup& c) {
    std::int64_t n = 1;
    for (std::int32_t m = 1; m <= c.item.cdim; ++m) n *= c.item.dimarray(m);
    return n;
}

// Needs cdim and the extents to be set already, because the vector is sized from them. The
// function f receives the storage position counted from 0, with the first dimension running
// fastest.
void reals(case_setup& c, const std::function<float(std::int64_t)>& f) {
    c.r.resize(static_cast<std::size_t>(cells(c)));
    for (std::size_t k = 0; k < c.r.size(); ++k) c.r[k] = f(static_cast<std::int64_t>(k));
    c.item.arrays.usesinglearray = true;
    c.item.arrays.singlearray = c.r;
}

// Rows 2 to 7 of a 10 x 3 table are equal.
void same_rows(case_setup& c) {
    dims(c, {10, 3}, {1, 6});
    // k % 10 is the row counted from 0, so 1 to 6 are rows 2 to 7 in all three columns. The other
    // cells hold their own position, for example 10 in row 1 of column 2, which keeps those rows
    // different from one another.
    reals(c, [](std::int64_t k) { return (k % 10) >= 1 && (k % 10) <= 6 ? 2.0f : static_cast<float>(k); });
    c.item.cname = "SAME";
}

// The name also gives the display file and the golden file their names, so renaming a case means
// renaming its golden file.
struct golden_case {
    const char* name;
    std::function<void(case_setup&)> make;
};

// Other tests below take entries 0 and 4 (whole_10x5x3_newpage and part_from_3) by position, so
// new cases belong at the end or those tests change their input.
const golden_case golden_cases[] = {
    {"whole_10x5x3_newpage",
     [](case_setup& c) {
         dims(c, {10, 5, 3}, {1, 2, 3});
         reals(c, [](std::int64_t k) { return static_cast<float>(k % 17) * 1.25f - 3.0f; });
         c.item.cname = "XPLOT";
     }},
    {"whole_10x5x3_continuing",
     [](case_setup& c) {
         dims(c, {10, 5, 3}, {1, 2, 3});
         reals(c, [](std::int64_t k) { return static_cast<float>(k) * 100.5f; });
         c.item.cname = "XPLOT";
         c.dspanp = false;
         // The second display goes into the same file and starts from the page and line numbers
         // the first one left.
         c.displays = 2;
     }},
    {"one_dim_row",
     [](case_setup& c) {
         dims(c, {7}, {1});
         c.item.hmtowritearray(1) = 7;
         reals(c, [](std::int64_t k) { return 1.5f * static_cast<float>(k); });
         c.item.cname = "V7";
     }},
    {"one_dim_column",
     [](case_setup& c) {
         dims(c, {7}, {1});
         reals(c, [](std::int64_t k) { return 1.5f * static_cast<float>(k); });
         c.item.cname = "V7";
         c.d1drow = false;
     }},
    {"part_from_3",
     [](case_setup& c) {
         dims(c, {10, 5}, {1, 2});
         // Start 3 and count 4 select rows 3 to 6 of 10. The values are storage positions, so
         // column 1 shows 2, 3, 4, 5 and column 2 shows 12, 13, 14, 15; a wrong offset would be
         // seen at once.
         c.item.stposarray(1) = 3;
         c.item.hmtowritearray(1) = 4;
         reals(c, [](std::int64_t k) { return static_cast<float>(k); });
         c.item.cname = "PART";
         c.ndec = 2;
     }},
    {"scalar",
     [](case_setup& c) {
         // Set directly instead of through dims, as a scalar has neither extents nor sets.
         c.item.cdim = 0;
         reals(c, [](std::int64_t) { return 123456.75f; });
         c.item.cname = "SCAL";
     }},
    {"empty_subset_newpage",
     [](case_setup& c) {
         dims(c, {10, 5}, {1, 2});
         // The first dimension is declared over COM but written over the empty set NONE with a
         // count of 0, while the array behind it still holds its 50 values.
         c.item.smallsetnoarray(1) = 5;
         c.item.hmtowritearray(1) = 0;
         reals(c, [](std::int64_t) { return 1.0f; });
         c.item.cname = "EMP";
         c.length = 30;
     }},
    {"empty_subset_continuing",
     [](case_setup& c) {
         dims(c, {10, 5}, {1, 2});
         c.item.smallsetnoarray(1) = 5;
         c.item.hmtowritearray(1) = 0;
         reals(c, [](std::int64_t) { return 1.0f; });
         c.item.cname = "EMP";
         c.dspanp = false;
     }},
    {"identical_threshold_1", [](case_setup& c) { same_rows(c); }},
    {"identical_threshold_0",
     [](case_setup& c) {
         same_rows(c);
         // The data are those of the case before; this switch alone makes the two goldens differ.
         c.dspoim = true;
     }},
    {"identical_across_page_break",
     [](case_setup& c) {
         dims(c, {40, 2}, {6, 2});
         // Rows 11 to 30 are equal, a run of 20 that the short page of 34 lines is meant to cut in
         // two.
         reals(c, [](std::int64_t k) { return (k % 40) >= 10 && (k % 40) < 30 ? 7.0f : static_cast<float>(k); });
         c.item.cname = "LONG";
         c.length = 34;
     }},
    {"totals_only_page_and_zero_marks",
     [](case_setup& c) {
         dims(c, {3, 5}, {2, 1});
         // Zeros fall at positions 0, 4, 8 and 12. The others are multiples of 0.125, exact in
         // binary and complete with the three decimals asked for below, so rounding cannot disturb
         // the golden file.
         reals(c, [](std::int64_t k) { return k % 4 == 0 ? 0.0f : static_cast<float>(k) / 8.0f; });
         c.item.cname = "TOT";
         // The narrowest page still accepted: a width of 69 is refused in the page-size test
         // below.
         c.width = 70;
         c.ndec = 3;
     }},
    {"double_and_general_notation",
     [](case_setup& c) {
         dims(c, {4, 3}, {2, 3});
         // Twelve values for 4 x 3 cells, attached without reals, so their number must be kept
         // equal to the extents by hand. 1e150 and -1e-150 lie outside the range of a float and
         // would be lost if the values passed through single precision.
         c.d = {0.0, 1e-20, 123456789.0, -5e7, 0.25, 1e150, -1e-150, 42.0, 99999.0, 3.5, -0.001, 1e10};
         c.item.arrays.usedoublearray = true;
         c.item.arrays.doublearray = c.d;
         c.item.cname = "DBL";
         c.ndec = 0;
     }},
    {"integer_totals_beyond_2_31",
     [](case_setup& c) {
         dims(c, {3, 2}, {3, 6});
         // The first column adds up to 6000000000, beyond the 32-bit limit of 2147483647, although
         // every single value fits.
         c.i = {2000000000, 2000000000, 2000000000, -7, 0, 2147483647};
         c.item.arrays.useintarray = true;
         c.item.arrays.intarray = c.i;
         c.item.cname = "INTS";
     }},
};

class DisplayTest : public TextTest {
protected:
    display_sets ds;

    // Makes the display file of one case and returns its contents. The page and line numbers live
    // outside the loop, so repeated displays continue from each other. Only a message that begins
    // with E fails the test; other text in e is accepted.
    std::string run(const golden_case& g) {
        case_setup c;
        g.make(c);
        const std::string file = std::string(g.name) + ".dsp";
        const std::int32_t u = create_text(file);
        std::int32_t cpn = 1, cln = 15;
        const vt::array1<std::string> label(1, std::string(" "));
        std::string e;
        for (std::int32_t k = 0; k < c.displays; ++k)
            kxdsp("kx", u, c.item, ds.sets, 1, label, c.dspanp, c.dspoim, c.d1drow, cpn, cln, c.width, c.length,
                  c.ndec, e);
        // Closed before it is read back, so that the text compared is the complete file.
        close(u);
        EXPECT_TRUE(e.empty() || e[0] != 'E') << e;
        return read_back(file);
    }
};

std::string golden_path(const char* name) { return std::string(VT_TEST_DATA_DIR) + "/golden/" + name + ".txt"; }

TEST_F(DisplayTest, PagesMatchTheirGoldens) {
    // The variable's presence counts, even with an empty value. The goldens are then rewritten
    // from the current output and nothing is compared, so such a run says nothing about the pages
    // being right.
    const bool update = std::getenv("VT_UPDATE_GOLDEN") != nullptr;
    for (const auto& g : golden_cases) {
        SCOPED_TRACE(g.name);
        const std::string got = run(g);
        if (update) {
            std::ofstream(golden_path(g.name), std::ios::binary) << got;
            continue;
        }
        std::ifstream in(golden_path(g.name), std::ios::binary);
        // A golden file that cannot be opened ends the whole test here, and the cases after it are
        // not compared; a difference in the text lets them go on.
        ASSERT_TRUE(in) << golden_path(g.name);
        const std::string want((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(got, want);
    }
}

}  // namespace

namespace {

struct wrparl_case {
    const char* line;
    std::int32_t linlen;
    std::string want;
};

TEST(Wrparl, ParametersAndSegments) {
    const vt::array1<std::string> pars{"12", "7", "", "1", "5"};
    const vt::array1<std::int32_t> lenpar{2, 1, 0, 1, 1};
    // Centring rounds the left margin down: Title in 132 columns gets (132 - 5) / 2 = 63 spaces.
    // There are five parameters, so %7 stays as text, as does a marker without its bracket or its
    // closing part.
    const wrparl_case cases[] = {
        {"Page %1 of Display of", 132, "Page 12 of Display of"},
        {"Row %2 and %7 x and %x and % y", 132, "Row 7 and %7 x and %x and % y"},
        {"%C(Title%C)", 132, std::string(63, ' ') + "Title"},
        {"%R(end%R)", 132, std::string(129, ' ') + "en"},
        {"%R(end%R)abc", 132, "abc" + std::string(126, ' ') + "en"},
        {"%L(%C(%R(c%R(d%R)%C)%L)", 132, ""},
        {"%L(%L)text", 132, "text"},
        {"%Cshort", 132, "%Cshort"},
        {"%L(no close", 132, "%L(no close"},
        // Sibling segments are each laid out from their own text.
        {"%L(ab%L)%L(cd%L)xyz", 132, "abcdxyz"},
        // A parameter that ends its segment is replaced.
        {"%L(Page %1%L) end", 132, "Page 12 end"},
        // The enclosing segment is placed after an inner one filled it up.
        {"%L(ab%R(0123456789%R)%L)", 10, "ab"},
        {"   ", 132, ""},
    };
    for (const auto& c : cases) {
        std::string e;
        EXPECT_EQ(textdata::wrparl_line(c.line, pars, 5, lenpar, c.linlen, e), c.want) << c.line;
    }
}

using DisplayDeathTest = DisplayTest;

// The suite's name ends in DeathTest so that GoogleTest runs it ahead of the ordinary suites,
// although the fixture is the same.
TEST_F(DisplayDeathTest, PageSizesOutsideTheLimitsStopBeforeWriting) {
    // 69 and 19 lie one below the smallest sizes that other cases here get past this check with,
    // 70 columns and 20 lines. One size is wrong at a time, the other being usual.
    const struct {
        std::int32_t width, length;
    } bad[] = {{69, 58}, {201, 58}, {132, 19}};
    for (const auto& b : bad) {
        case_setup c;
        // A valid item, so that nothing but the page size can cause the stop.
        golden_cases[0].make(c);
        std::int32_t cpn = 1, cln = 15, ndec = 2;
        const vt::array1<std::string> label(1, std::string(" "));
        std::string e;
        VT_EXPECT_STOP(kxdsp("kx", 0, c.item, ds.sets, 1, label, true, false, true, cpn, cln, b.width, b.length, ndec, e),
                       4, "E-DSPWID or DSPLPG not as expected");
    }
}

TEST_F(DisplayDeathTest, MoreLabelLinesThanTheHeaderHoldsStop) {
    case_setup c;
    golden_cases[0].make(c);
    std::int32_t cpn = 1, cln = 15, ndec = 2;
    const vt::array1<std::string> label{"one", "two", "three"};
    std::string e;
    // The brackets are escaped because the text is a regular expression, in which plain ones would
    // form a group and not match the message.
    VT_EXPECT_STOP(kxdsp("kx", 0, c.item, ds.sets, 3, label, true, false, true, cpn, cln, 132, 58, ndec, e), 4,
                   "E-Too many label lines for the display \\(3\\)");
}

TEST_F(DisplayTest, DecimalsAreClampedAndContinuingModeCarriesThePageOn) {
    // ndec is changed in place: 12 comes back as 10 and -1 as 0.
    for (const auto& [given, kept] : {std::pair{12, 10}, std::pair{-1, 0}}) {
        case_setup c;
        golden_cases[4].make(c);
        std::int32_t cpn = 1, cln = 15, ndec = given;
        const vt::array1<std::string> label(1, std::string(" "));
        std::string e;
        vt_output::terminal_capture cap;
        kxdsp("kx", 0, c.item, ds.sets, 1, label, false, false, true, cpn, cln, 132, 58, ndec, e);
        EXPECT_EQ(ndec, kept);
        EXPECT_EQ(cpn, 1);
        EXPECT_GT(cln, 15);
    }
}

}  // namespace

namespace {

// A table of n1 x n2 single values k + 1 at the terminal with the given page settings.
struct terminal_table {
    std::vector<float> v;
    textdata::table_array t;
    textdata::display_formats fmt;
    textdata::page_blocks blocks;
    std::string result;
    std::int64_t n1, n2;
    // The declared sizes t.d1 and t.d2 start out equal to n1 and n2, the extents that print asks
    // for. A test can change one of them afterwards to make the request and the array disagree.
    terminal_table(std::int64_t rows, std::int64_t cols, std::int32_t length, std::int32_t mode) : n1(rows), n2(cols) {
        v.resize(static_cast<std::size_t>(n1 * n2));
        std::iota(v.begin(), v.end(), 1.0f);
        t.rarray = v;
        t.d1 = n1;
        t.d2 = n2;
        fmt.pgefmt(1) = length;
        fmt.pgefmt(2) = 80;
        fmt.pgefmt(4) = mode;
        fmt.pgefmt(6) = 2;
        fmt.valfmt(1) = 9;
        fmt.valfmt(2) = 1;
        fmt.valfmt(4) = 1;
        blocks.phead(1) = vt::pad("Page %1", 200);
        blocks.nphead = 1;
        blocks.pfoot(1) = vt::pad("end of page %1", 200);
        blocks.npfoot = 1;
    }
    // The interactive flag and the last answer go in and come back through the arguments, and the
    // call may also change blocks, so a table is built anew for each print.
    void print(bool& intflg, char& intres, std::string& e) {
        const textdata::txsets none;
        textdata::wr2dmt(t, n1, n2, 1, 1, fmt, blocks, 0, result, intflg, intres, true, 0, false, 0, 0, 0, 0, none, e);
    }
};

TEST_F(DisplayTest, InteractivePagingFinishesOrStopsPausing) {
    {
        terminal_table tt(30, 1, 15, 1);
        type({"c", "F"});
        bool intflg = true;
        char intres = 'c';
        std::string e;
        vt_output::terminal_capture cap;
        tt.print(intflg, intres, e);
        // The capital F typed above comes back in lower case. Printing ends with it, so neither
        // page 2 nor the last value, 30.0, may appear.
        EXPECT_EQ(intres, 'f');
        EXPECT_NE(cap.text().find("Page 1"), std::string::npos) << cap.text();
        EXPECT_EQ(cap.text().find("Page 2"), std::string::npos) << cap.text();
        EXPECT_EQ(cap.text().find("   30.0"), std::string::npos) << cap.text();
    }
    {
        terminal_table tt(30, 1, 15, 3);
        type({"n"});
        bool intflg = true;
        char intres = 'c';
        std::string e;
        vt_output::terminal_capture cap;
        tt.print(intflg, intres, e);
        // The answer n turns the pausing off for good: one typed line is enough for the whole
        // table, which runs on through page 3 to its last value.
        EXPECT_FALSE(intflg);
        // The footer count in the caller's blocks is cleared too, which is why no footer is
        // printed, not even on the first page.
        EXPECT_EQ(tt.blocks.npfoot, 0);
        EXPECT_EQ(cap.text().find("end of page"), std::string::npos) << cap.text();
        EXPECT_NE(cap.text().find("Page 3"), std::string::npos) << cap.text();
        EXPECT_NE(cap.text().find("30.0"), std::string::npos) << cap.text();
    }
}

TEST_F(DisplayDeathTest, PrinterRefusals) {
    struct refusal {
        const char* what;
        std::function<void()> call;
        int code;
        const char* regex;
    };
    // Starts from a 3 x 2 table on a 58-line page and lets change spoil one thing. Setting t.d1 to
    // 2, for instance, leaves 3 rows requested from an array declared with 2.
    auto table = [](std::function<void(terminal_table&)> change) {
        terminal_table tt(3, 2, 58, 0);
        change(tt);
        bool intflg = false;
        char intres = 'c';
        std::string e;
        tt.print(intflg, intres, e);
    };
    auto array = [this](std::int32_t dims, std::function<void(case_setup&, textdata::page_blocks&)> change) {
        case_setup c;
        c.item.cdim = dims;
        for (std::int32_t m = 1; m <= dims; ++m) c.item.dimarray(m) = c.item.hmtowritearray(m) = 2;
        // Sized from the extents just set and before change runs, so a case that alters the counts
        // or starts leaves the values as they were. Thirteen dimensions of 2 need 8192 of them.
        reals(c, [](std::int64_t k) { return static_cast<float>(k); });
        textdata::page_blocks blocks;
        change(c, blocks);
        textdata::display_formats fmt;
        fmt.pgefmt(1) = 58;
        fmt.pgefmt(2) = 132;
        std::string result, e;
        bool intflg = false;
        char intres = 'c';
        textdata::wrrimt(c.item.cdim, c.item.dimarray, c.item.stposarray, c.item.arrays, c.item.hmtowritearray, fmt,
                         blocks, 0, result, intflg, intres, true, 0, false, "A", c.item.smallsetnoarray,
                         c.item.eltnoarray, ds.sets, true, e);
    };
    // Stops end with code 1 or 4 depending on the refusal, so the code is part of what is checked.
    // The pattern (.|\n)* lets one expression cover the details and the message on separate lines.
    // A count of 3 from start 1 ends at 3, beyond the extent 2.
    const refusal cases[] = {
        {"type code", [&] { table([](terminal_table& t) { t.t.dtype = 'x'; }); }, 4, "E-Unexpected DTYPE: x"},
        {"declared size", [&] { table([](terminal_table& t) { t.t.d2 = 0; }); }, 1, "E - Array dimensions non positive"},
        {"end outside", [&] { table([](terminal_table& t) { t.t.d1 = 2; }); }, 4,
         "E - End positions outside real array bounds"},
        {"page too short", [&] { table([](terminal_table& t) { t.fmt.pgefmt(6) = 60; }); }, 1, "E-Page length too small"},
        {"thirteen dimensions", [&] { array(13, [](case_setup&, textdata::page_blocks&) {}); }, 4,
         "E-Not implemented for ACTDIM>12"},
        {"matrix headers full", [&] { array(2, [](case_setup&, textdata::page_blocks& b) { b.nmhead = b.mmhead; }); }, 1,
         "E-Too many matrix headers already defined"},
        {"start below 1", [&] { array(2, [](case_setup& c, textdata::page_blocks&) { c.item.stposarray(2) = 0; }); }, 4,
         "StposArray\\(2\\)=0(.|\n)*E-Expect StposArray to be at least 1"},
        {"end beyond the array", [&] { array(2, [](case_setup& c, textdata::page_blocks&) { c.item.hmtowritearray(1) = 3; }); },
         4, "HMToWriteArray\\(1\\)=3(.|\n)*StposArray=1, DimArray=2(.|\n)*E-Endpos/DimArray problem"},
        {"continuing page too short for its heading",
         [&] {
             case_setup c;
             golden_cases[4].make(c);
             std::int32_t cpn = 1, cln = 15, dec = 2;
             const vt::array1<std::string> label{"one", "two"};
             std::string e;
             kxdsp("kx", 0, c.item, ds.sets, 2, label, false, false, true, cpn, cln, 132, 20, dec, e);
         },
         1, "E-Page length too small"},
    };
    for (const refusal& r : cases) {
        SCOPED_TRACE(r.what);
        // The call runs in the child process of the death test, so whatever it changes is gone
        // before the next case.
        VT_EXPECT_STOP(r.call(), r.code, r.regex);
    }
}

}  // namespace

namespace {

TEST_F(DisplayTest, SubmatrixLinesWithoutSetInformation) {
    struct row {
        std::vector<std::int64_t> dims, start, count;
        std::vector<const char*> want;
    };
    // A dimension with several positions is shown as a range and one with a single position as a
    // plain number: start 3 and count 1 give 3, not 3-3. The third dimension of the first row
    // makes two submatrices, each with its own line.
    const row rows[] = {
        {{2, 2, 2}, {1, 1, 1}, {2, 2, 2},
         {"Next submatrix contains numbers from (1-2, 1-2, 1)", "Next submatrix contains numbers from (1-2, 1-2, 2)"}},
        {{4, 3}, {3, 1}, {1, 1}, {"Next submatrix contains numbers from (3, 1)"}},
    };
    for (const row& r : rows) {
        case_setup c;
        // The set numbers are left at their defaults, unlike in dims, so the lines have to name
        // positions instead of elements.
        c.item.cdim = static_cast<std::int32_t>(r.dims.size());
        for (std::size_t m = 0; m < r.dims.size(); ++m) {
            c.item.dimarray(static_cast<std::int32_t>(m + 1)) = r.dims[m];
            c.item.stposarray(static_cast<std::int32_t>(m + 1)) = r.start[m];
            c.item.hmtowritearray(static_cast<std::int32_t>(m + 1)) = r.count[m];
        }
        reals(c, [](std::int64_t k) { return static_cast<float>(k); });
        textdata::page_blocks blocks;
        blocks.mhead(1) = vt::pad("own heading", 200);
        blocks.nmhead = 1;
        textdata::display_formats fmt;
        fmt.pgefmt(1) = 58;
        fmt.pgefmt(2) = 132;
        fmt.pgefmt(4) = 2;
        std::string result, e;
        bool intflg = false;
        char intres = 'c';
        vt_output::terminal_capture cap;
        textdata::wrrimt(c.item.cdim, c.item.dimarray, c.item.stposarray, c.item.arrays, c.item.hmtowritearray, fmt,
                         blocks, 0, result, intflg, intres, true, 0, false, "A", c.item.smallsetnoarray,
                         c.item.eltnoarray, ds.sets, true, e);
        // The caller's own heading is still the only one counted, so the submatrix lines do not
        // pile up in blocks.
        EXPECT_EQ(blocks.nmhead, 1);
        std::size_t at = 0;
        for (const char* w : r.want) {
            // Searching on from the last match checks the order as well, and the line end rules
            // out a longer line. Once a text is missing, those after it fail too.
            at = cap.text().find(std::string(w) + "\n", at);
            EXPECT_NE(at, std::string::npos) << w << "\n" << cap.text();
        }
        EXPECT_NE(cap.text().find("own heading"), std::string::npos);
    }
}

}  // namespace
