// The unit pool: handing out, reuse, descriptions, widths, temporary-copy marks, refusals.
#include "files_fixture.hpp"
#include "tests/support/death_helpers.hpp"
#include "tests/support/param_name.hpp"

namespace vb = vtbas1_variables;

using UnitPool = FilesTest;

// Drives the unit pool through vtunit and vtuni2, whose first argument picks the action. The unit
// argument works both ways: "new" puts the unit number in it and "width" overwrites it with the
// width, so the tests keep the number in u and pass a copy q. Units start at 51 and the lowest
// free one goes out first, so 51 comes again after its "end" although 52 is still in use. Requests
// that stop the run are tried in child processes, by UnitPoolRefusals.
TEST_F(UnitPool, HandsOutLowestFreeUnitAndReusesIt) {
    std::string e;
    std::int32_t a = 0, b = 0, c = 0;
    vtunit("new", a, e);
    vtunit("new", b, e);
    EXPECT_EQ(a, 51);
    EXPECT_EQ(b, 52);
    vtunit("end", a, e);
    vtunit("new", c, e);
    EXPECT_EQ(c, 51);
    vtunit("end", c, e);
    vtunit("end", c, e);  // giving back twice is accepted
    vtunit("begin", c, e);
    vtunit("new", c, e);
    EXPECT_EQ(c, 51);
    EXPECT_TRUE(e.empty());
}

TEST_F(UnitPool, DescriptionWidthAndTempCopy) {
    std::string e, d = "axs-file";
    std::int32_t u = 0;
    vtuni2("new", u, d, e);
    std::string got;
    std::int32_t q = u;
    // Descriptions are kept to six characters: axs-file comes back as axs-fi.
    vtuni2("desc", q, got, e);
    EXPECT_EQ(got, "axs-fi");
    EXPECT_EQ(got.substr(0, 3), "axs");

    struct Case { const char* action; std::int32_t width; };
    // "width" comes first and sets nothing, to see the default 132. Larger widths are held at 999;
    // 4294967396 is 2^32 + 100, so a 32-bit wrap would show up as 100. The trailing blank of "w612
    // " is ignored, and 612 must stay last, because it is checked again after "end".
    for (const Case& c : {Case{"width", 132}, Case{"w1500", 999}, Case{"w80", 80}, Case{"w4294967396", 999}, Case{"w0", 0},
                          Case{"w612 ", 612}}) {
        q = u;
        if (std::string(c.action) != "width") vtunit(c.action, q, e);
        q = u;
        vtunit("width", q, e);
        EXPECT_EQ(q, c.width) << c.action;
    }

    std::string tc;
    q = u;
    vtuni2("tempc?", q, tc, e);
    EXPECT_EQ(tc, "n");
    vtuni2("tempcopy", q, tc, e);
    vtuni2("tempc?", q, tc, e);
    EXPECT_EQ(tc, "y");
    vtuni2("nottempc", q, tc, e);
    vtuni2("tempc?", q, tc, e);
    EXPECT_EQ(tc, "n");

    // description and width stay after the unit is given back
    vtunit("end", q, e);
    vtuni2("desc", q, got, e);
    EXPECT_EQ(got, "axs-fi");
    q = u;
    vtunit("width", q, e);
    EXPECT_EQ(q, 612);
}

TEST_F(UnitPool, HeaderArrayFlag) {
    std::string e;
    std::int32_t u = 0;
    vtunit("new", u, e);
    bool f = true;
    vtbas1_procedures::getvtishafile(u, f, e);
    EXPECT_FALSE(f);
    vtbas1_procedures::setvtishafile(u, true, e);
    vtbas1_procedures::getvtishafile(u, f, e);
    EXPECT_TRUE(f);
    vtunit("end", u, e);
    // Index 0 belongs to unit 51; giving the unit back clears its flag.
    EXPECT_FALSE(vb::vtishafile[0]);
}

TEST_F(UnitPool, WidthActionWithoutDigitsLeavesWidth) {
    std::string e;
    std::int32_t u = 0;
    vtunit("new", u, e);
    std::int32_t q = u;
    vtunit("wabc", q, e);
    // A width without digits comes back as a message, without stopping the run, and the default
    // 132 stays.
    EXPECT_EQ(e, "E-Character is not a digit");
    q = u;
    std::string e2;
    vtunit("width", q, e2);
    EXPECT_EQ(q, 132);
}

// One request that must stop the run: name both selects the branch in the test body and names the
// test, code is the exit status, and text is a pattern looked for in the child's stderr.
struct Refusal {
    const char* name;
    int code;
    const char* text;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class UnitPoolRefusals : public FilesTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(UnitPoolRefusals, StopsTheRun) {
    const Refusal r = GetParam();
    EXPECT_EXIT(
        ([&] {
            vt_test::terminal_to_stderr();
            std::string e, d;
            std::int32_t u = 0;
            const std::string n = r.name;
            if (n == "exhausted") {
                // The pool must run out at the 1025th request at the latest.
                for (int i = 0; i < 1025; ++i) vtunit("new", u, e);
            } else if (n == "w?") {
                vtunit("new", u, e);
                vtunit("w?", u, e);
            } else if (n == "END") {
                vtunit("new", u, e);
                vtunit("END", u, e);
            } else if (n == "unit6") {
                u = 6;
                vtuni2("desc", u, d, e);
            } else if (n == "tempc_after_end") {
                vtunit("new", u, e);
                vtunit("end", u, e);
                vtuni2("tempc?", u, d, e);
            } else if (n == "vtunit_desc") {
                vtunit("new", u, e);
                vtunit("desc", u, e);
            } else if (n == "flag_not_allocated") {
                vtbas1_procedures::setvtishafile(51, true, e);
            }
            // Reached only if the request was let through; 99 is none of the expected codes, so
            // the test then fails.
            std::exit(99);
        }()),
        ::testing::ExitedWithCode(r.code), r.text);
}

INSTANTIATE_TEST_SUITE_P(
    All, UnitPoolRefusals,
    ::testing::Values(
        Refusal{"exhausted", 1, "E - No unit numbers left"},
        Refusal{"w?", 4, "VTUNI2 called with invalid action = \\(w\\?\\)(.|\n)*E - bad VTUNIT action \\(w\\?\\)"},
        Refusal{"END", 1, "E - Unexpected Action - END"},
        Refusal{"unit6", 1, "E - LUNIT does not exist"},
        Refusal{"tempc_after_end", 4, "VTUNI2. ACTION=tempc\\?. UNIT=    51. UNDESC=(.|\n)*E-Unexpected value \"\\?\" in IsTempCopyOpen array"},
        Refusal{"vtunit_desc", 4, "E-Unexpected ACTION:desc"},
        Refusal{"flag_not_allocated", 4, "E-Unit not allocated"}),
    [](const auto& p) { return vt_test::param_name(p.param.name); });
