// Range tests of coefficient values: when they are due, the warnings, whether a failure stands.
#include <gtest/gtest.h>

#include <vector>

#include "closure/range_checks.hpp"
#include "cmdfile/kxrcw1.hpp"
#include "cmdfile/kxrcw2.hpp"
#include "datastatements/model_fixture.hpp"
#include "datastatements/range_tests.hpp"
#include "memory/coefficient_memory.hpp"
#include "modeltables/program_callbacks.hpp"
#include "runtime/vt_output.hpp"
#include "support/death_helpers.hpp"

namespace {

using namespace ds_fixture;
using range_test_modes::initial_values;
using range_test_modes::minimum_fails;
using range_test_modes::updated_values;
namespace k = kdkxcom1;

// The callback registered in SetUp points the range test at these vectors, and a lambda without
// captures can reach them only at namespace scope. A test changes a value by assigning a vector of
// the same length, since the callback gives fixed lengths of 3 and 1.
std::vector<float> c1_values, c2_values;

class RangeTests : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all();
        kxrcw1::reset();
        kxrcw2::reset();
        sets({{"S", {"a", "b", "c"}}});
        // C1(S) range GE 0 and LE 1; C2 no range; C3 scalar GT 0 (initial values only)
        coefficients({{"C1", false, 'n', {1}, 1}, {"C2", false, 'n', {1}}, {"C3", false, 'n', {}, -9}});
        // One string holds all declared ranges, each closed by a semicolon, and the last number of
        // a coefficient above tells where its range starts. "GE0,LE1;" takes positions 1 to 8, so
        // C3's range starts at 9, and the minus sign in -9 is what limits it to initial values.
        const std::string ranges = "GE0,LE1;GT 0;";
        qrinc1::csvrst.set_rows(static_cast<std::int64_t>(ranges.size()));
        for (std::size_t i = 0; i < ranges.size(); ++i) qrinc1::csvrst(static_cast<std::int64_t>(i + 1)) = ranges[i];
        qrinc1::tpcsvr = static_cast<std::int32_t>(ranges.size());
        c1_values = {0.5f, -1.0f, 2.0f};
        c2_values = {1.0f};
        program_callbacks::callbacks cb;
        cb.kxctp = [](std::int32_t csno, tpcsvcrpointers& r, tpcsvcdpointers&, tpcsvcipointers&, tpcscpointers&,
                      std::string&) {
            // Only C1 is told apart. C2 and C3 both read c2_values, so a test that changes that
            // vector changes C3's value.
            if (csno == 1) r.prvalues(1).point_at(c1_values.data(), {3});
            else r.prvalues(1).point_at(c2_values.data(), {1});
        };
        program_callbacks::register_callbacks(cb);
    }
    void TearDown() override {
        program_callbacks::reset();
        reset_all();
    }
    // Calls kxpcuv with everything fixed but the settings under test. The message string is
    // dropped; the results come back through rtsiok and contsi.
    static void test(std::int32_t csno, initial_values inrtst, bool& rtsiok, bool& contsi,
                     std::int32_t step = 1, bool autacc = false) {
        std::string errmes;
        kxpcuv(csno, "s", step, 1, 1, autacc, false, 1.0, 0.1f, minimum_fails::stop, updated_values::both,
               inrtst, rtsiok, contsi, errmes);
    }
};

TEST_F(RangeTests, SettingsDecideWhetherAFailureStands) {
    struct row {
        initial_values inrtst;
        std::int32_t step;
        bool autacc;
        bool rtsiok, contsi;
        std::int32_t warnings;
    };
    const row rows[] = {
        {initial_values::none, 1, false, true, true, 0},   // not tested
        {initial_values::test, 2, false, true, true, 0},   // not due after the first step
        {initial_values::warn, 1, false, true, true, 2},   // warned about only
        {initial_values::test, 1, false, false, true, 2},  // stands
        {initial_values::warn, 1, true, true, false, 2},   // automatic accuracy redoes the subinterval
    };
    for (const row& r : rows) {
        // The counter has to start at zero for each row, as the warnings are compared as an exact
        // number.
        kxrcw1::reset();
        kxrcw2::inrtst = r.inrtst;
        // A coefficient tested in a step is marked 'y' and is then passed over, so without this
        // line the later rows would not test C1 at all.
        k::csrangecheckedthisstep(1) = 'n';
        // contsi starts false, so the rows that expect true show that the call itself sets it.
        bool rtsiok = true, contsi = false;
        vt_output::terminal_capture cap;
        test(1, r.inrtst, rtsiok, contsi, r.step, r.autacc);
        EXPECT_EQ(rtsiok, r.rtsiok) << range_test_modes::code(r.inrtst) << r.step;
        EXPECT_EQ(contsi, r.contsi) << range_test_modes::code(r.inrtst) << r.step;
        // Of 0.5, -1 and 2 the last two lie outside 0 to 1, which gives 2 wherever the test is
        // due. The count is the same whether the failure stands or not.
        EXPECT_EQ(kxrcw1::numinitrangewarnings, r.warnings);
        if (r.warnings > 0) {
            EXPECT_NE(cap.text().find("  (Checking that values of 'C1' are in the required range.)\n"
                                      "  %% W-Initial value out of range. C1(\"b\") = -1 (required: GE 0 and LE 1).\n"
                                      "  %% W-Initial value out of range. C1(\"c\") = 2 (required: GE 0 and LE 1).\n"),
                      std::string::npos)
                << cap.text();
        }
    }
}

TEST_F(RangeTests, OncePerStepAndCoefficientOrder) {
    kxrcw2::inrtst = initial_values::test;
    bool rtsiok = true, contsi = true;
    test(1, initial_values::test, rtsiok, contsi);
    EXPECT_FALSE(rtsiok);
    // a second call in the same step tests nothing, even after a failure
    rtsiok = true;
    // contsi must come out true again: a call that tests nothing still reports that the run can go
    // on.
    contsi = false;
    vt_output::terminal_capture cap;
    test(1, initial_values::test, rtsiok, contsi);
    EXPECT_TRUE(rtsiok);
    EXPECT_TRUE(contsi);
    EXPECT_EQ(cap.text(), "");

    // all coefficients with a range: C1 (already tested this step) and C3 (in range)
    bool ovok = false;
    std::string errmes;
    c2_values = {0.0f};  // C3's one value, out of its range now
    // C1 is made due again. It fails too, so ovok alone does not show that C3 was tested; the
    // message text at the end does.
    k::csrangecheckedthisstep(1) = 'n';
    kxcaiv(1, 1, 1, false, false, 1.0, 0.1f, minimum_fails::stop, updated_values::both, initial_values::test,
           ovok, contsi, errmes);
    EXPECT_FALSE(ovok);
    EXPECT_TRUE(contsi);
    EXPECT_EQ(k::csrangecheckedthisstep(1), 'y');
    // C2 has no declared range, so it is passed over without being marked.
    EXPECT_EQ(k::csrangecheckedthisstep(2), 'n');
    EXPECT_EQ(k::csrangecheckedthisstep(3), 'y');
    EXPECT_NE(cap.text().find("C3 = 0 (required: GT 0)"), std::string::npos) << cap.text();
}

// The check after a statement of a low-memory run tests a coefficient before it frees it.
TEST_F(RangeTests, CheckAfterAStatementStopsOnAFailedTest) {
    statements({{"fm", {1}}});
    k::doig(1) = 'y';
    k::cssize.set_rows(3, 3);
    kxbas1::datamaniplowmem = true;
    coefficient_memory::forget_tables();
    program_callbacks::callbacks cb = program_callbacks::registered();
    // Freeing only clears the allocated flag here, so that flag shows whether kxchmemaftig got as
    // far as the free. Starting from the registered set keeps the callback that supplies the
    // values.
    cb.kxda1c = [](std::int32_t csno) { k::csisallocated(csno) = false; };
    program_callbacks::register_callbacks(cb);
    std::string errmes;
    kxrcw2::inrtst = initial_values::test;
    VT_EXPECT_STOP(kxchmemaftig(1, errmes), 1, "E-Range test failed");
    // With warnings only, the same out-of-range values let the check go on to the free.
    kxrcw2::inrtst = initial_values::warn;
    kxchmemaftig(1, errmes);
    EXPECT_FALSE(k::csisallocated(1));
    EXPECT_EQ(k::csrangecheckedthisstep(1), 'y');
    // The low-memory flag is a global, so it is put back, and the tables are forgotten after this
    // switch just as after the first.
    kxbas1::datamaniplowmem = false;
    coefficient_memory::forget_tables();
}

TEST_F(RangeTests, EndOfRunReport) {
    std::string errmes;
    {
        vt_output::terminal_capture cap;
        kxerwa(errmes);
        EXPECT_EQ(cap.text(), "");
    }
    // The counts are set directly, with no range test run: kxerwa reports from these two counters
    // and printed nothing while they were zero.
    kxrcw1::numinitrangewarnings = 2;
    kxbas1::naswn = 1;
    {
        vt_output::terminal_capture cap;
        kxerwa(errmes);
        EXPECT_NE(cap.text().find("There were 2 warnings about initial values"), std::string::npos);
        EXPECT_NE(cap.text().find("1 assertions failed"), std::string::npos);
    }
    kxirwa();
    EXPECT_EQ(kxrcw1::numinitrangewarnings, 0);
    EXPECT_EQ(kxbas1::naswn, 0);
}

TEST_F(RangeTests, RefusedRangesAndStates) {
    bool rtsiok = true, contsi = true;
    // In turn: no closing semicolon, an unknown relation, no number after the relation, and a
    // stray character after the number.
    const char* bad_ranges[] = {"GE0,LE1", "XX0;", "GE;", "GE1x;"};
    for (const char* text : bad_ranges) {
        const std::string t(text);
        qrinc1::csvrst.set_rows(static_cast<std::int64_t>(t.size()));
        for (std::size_t i = 0; i < t.size(); ++i) qrinc1::csvrst(static_cast<std::int64_t>(i + 1)) = t[i];
        qrinc1::tpcsvr = static_cast<std::int32_t>(t.size());
        VT_EXPECT_STOP(test(1, initial_values::test, rtsiok, contsi), 4, "E-Bad declared range of coefficient C1");
    }
    // Position 99 lies past the end of the five characters left by the last text.
    k::csvrp(1) = 99;
    VT_EXPECT_STOP(test(1, initial_values::test, rtsiok, contsi), 4, "E-Bad declared range of coefficient C1");
    // From here bad states pile up, and each expected message shows which check comes first. The
    // range position is still 99, so the flag and the allocation are looked at before the range;
    // C1 is still unallocated in the last case, so CSPOSTSIM is looked at before the allocation.
    k::csrangecheckedthisstep(1) = 'x';
    VT_EXPECT_STOP(test(1, initial_values::test, rtsiok, contsi), 4, "E-Unexpected value for csRangeCheckedThisStep:x");
    k::csrangecheckedthisstep(1) = 'n';
    k::csisallocated(1) = false;
    VT_EXPECT_STOP(test(1, initial_values::test, rtsiok, contsi), 4, "E-Expect CSNO to be allocated");
    k::cspostsim(1) = '?';
    VT_EXPECT_STOP(test(1, initial_values::test, rtsiok, contsi), 4, "E-Unexpected CSPOSTSIM value:\\?");
}

}  // namespace
