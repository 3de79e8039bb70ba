// Dates, times, stamps, elapsed times across year ends, the wall clock and random texts.
#include <gtest/gtest.h>

#include <cctype>

#include "modeltables/kdkxcom1.hpp"
#include "platform/kernel.hpp"
#include "runtime/vt_clock.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "tests/support/death_helpers.hpp"

namespace {

// The time fields default to zero, so at(2000, 1, 1) means midnight at the start of that day.
vtkern::DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    vtkern::DateTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    t.millisecond = ms;
    return t;
}

// The time set by set_fixed_time outlives a single test, so TearDown clears it; otherwise a later
// test in the same process would run on a frozen clock.
class Clock : public ::testing::Test {
protected:
    void SetUp() override {
        // Both resets come before apply_defaults, so that the defaults land on cleared state and
        // nothing a previous test changed survives.
        vtbas1_variables::reset();
        vtrun::reset();
        vtrun::apply_defaults(0);
    }
    void TearDown() override { vtkern::set_fixed_time(std::nullopt); }
};

}  // namespace

TEST_F(Clock, DayNumbers) {
    struct Case { int m, d, y, want; };
    // Arguments go month, day, year. In the leap year 2016, March 1 is 31 + 29 + 1 = 61 and
    // December 31 is 366; in 2017 the last day is 365.
    for (const Case& c : {Case{3, 1, 2016, 61}, Case{2, 29, 2016, 60}, Case{3, 1, 2100, 61}, Case{1, 1, 2017, 1},
                          Case{12, 31, 2017, 365}, Case{12, 31, 2016, 366}})
        EXPECT_EQ(vtdno(c.m, c.d, c.y), c.want) << c.m << "/" << c.d << "/" << c.y;
}

TEST_F(Clock, DateAndTimeTexts) {
    vtkern::set_fixed_time(at(2018, 3, 5, 14, 5, 9));
    std::string d, t, dt, e;
    vtdate(d, e);
    EXPECT_EQ(d, "05-MAR-2018");
    // A length of 14 pads the 11-character date with three blanks.
    vtdate(d, e, 14);
    EXPECT_EQ(d, "05-MAR-2018   ");
    vttime(t, e);
    EXPECT_EQ(t, "14:05:09");
    vttdc(dt, e);
    EXPECT_EQ(dt, "at 14:05:09 on 05-MAR-2018");
    EXPECT_TRUE(e.empty());
    std::string m;
    vtmnth("12", m, e);
    EXPECT_EQ(m, "DEC");
    // The text put in e beforehand shows that month 13 only yields question marks and leaves an
    // earlier message alone, while "00" below ends the program.
    e = "E-pending";
    vtmnth("13", m, e);
    EXPECT_EQ(m, "???");
    EXPECT_EQ(e, "E-pending");
    // The lambda stands in its own parentheses because the comma in its declarations would
    // otherwise split the macro argument.
    VT_EXPECT_STOP(
        ([&] {
            std::string mm, ee;
            vtmnth("00", mm, ee);
        }()),
        4, "E-Unexpected MM");
    // The text built above has 26 characters. A length of 30 exceeds that and 20 falls short of
    // it, and each is refused with its own message.
    VT_EXPECT_STOP(
        ([&] {
            std::string x, ee;
            vttdc(x, ee, 30);
        }()),
        4, "E-LEN\\(TMDATE\\) problem");
    VT_EXPECT_STOP(
        ([&] {
            std::string x, ee;
            vttdc(x, ee, 20);
        }()),
        4, "E-TMDATE too short");
}

TEST_F(Clock, ProcessorTime) {
    std::string e;
    // The negative start values make the checks fail if a routine leaves its argument untouched.
    float x = -1.0f;
    double y = -1.0;
    EXPECT_FALSE(vtbas1_variables::pgknowscputimes);
    vtcpu(x, e);
    vtcpud(y, e);
    EXPECT_GE(x, 0.0f);
    // The double is read second, so it can't be less than the first reading; swapping the two
    // calls would break this.
    EXPECT_GE(y, static_cast<double>(x));
    EXPECT_TRUE(vtbas1_variables::pgknowscputimes);
}

TEST_F(Clock, WallClock) {
    struct Case { vtkern::DateTime t; double want; };
    // Seconds count from the start of 2000. March 1, 2000 is 31 + 29 = 60 days on, or 5184000; the
    // whole leap year gives 366 * 86400 = 31622400. The last row adds 59 days and 3600 + 120 + 3.5
    // seconds.
    const Case cases[] = {
        {at(2000, 1, 1), 0.0},
        {at(2000, 3, 1), 5184000.0},
        {at(2001, 1, 1), 31622400.0},
        {at(2001, 3, 1, 1, 2, 3, 500), 31622400.0 + 59 * 86400.0 + 3723.5},
    };
    for (const auto& c : cases) {
        vtkern::set_fixed_time(c.t);
        EXPECT_DOUBLE_EQ(vtwalltime(), c.want);
    }
}

TEST_F(Clock, StampsAndElapsedAcrossYearEnds) {
    vtkern::set_fixed_time(at(2016, 12, 31, 23, 59, 59));
    std::int32_t y, d, s;
    std::string e;
    vtielaps(y, d, s, e);
    EXPECT_EQ(y, 2016);
    EXPECT_EQ(d, 366);
    EXPECT_EQ(s, 86399);

    struct Case { std::int32_t sy, sd, ss, ey, ed, es; std::int64_t want; };
    // Crossing a year end adds the length of the year left behind. In the first row that is (1 +
    // 366 - 366) * 86400 + 0 - 86399 = 1 second.
    const Case cases[] = {
        {2016, 366, 86399, 2017, 1, 0, 1},               // across a leap-year end
        {2015, 365, 0, 2016, 1, 0, 86400},               // across a common-year end
        {2016, 1, 0, 2017, 1, 0, 366 * 86400},           // a whole leap year
        {2015, 1, 0, 2017, 1, 0, (365 + 366) * 86400LL}, // two years
        {2017, 10, 100, 2017, 10, 50, 0},                // clock set back: never negative
        {2017, 1, 0, 2016, 366, 0, 0},
        {-1, -1, -1, 2017, 1, 0, 0},                     // no start stamp
    };
    for (const auto& c : cases)
        EXPECT_EQ(vt_elapsed_seconds(c.sy, c.sd, c.ss, c.ey, c.ed, c.es), c.want) << c.sy << " " << c.sd;
}

TEST_F(Clock, ElapsedTexts) {
    struct Case { std::int64_t total; const char* text; };
    // Units that are zero are left out, and the full stop comes only with the seconds. For
    // example, 11707 = 3 * 3600 + 15 * 60 + 7. The day count has four columns, so 10000 days turns
    // into asterisks.
    const Case cases[] = {
        {0, "less than one second."},
        {3600, " 1 hours, "},
        {120, " 2 minutes, "},
        {90061, "   1 days,  1 hours,  1 minutes,  1 seconds."},
        {11707, " 3 hours, 15 minutes,  7 seconds."},
        {86400 * 10000LL, "**** days, "},
    };
    for (const auto& c : cases) EXPECT_EQ(vt_elapsed_text(c.total), c.text) << c.total;
}

TEST_F(Clock, ElapsedLines) {
    vt_output::terminal_capture out;
    vtkern::set_fixed_time(at(2017, 1, 1, 3, 15, 7));
    std::string text, e;
    std::int32_t len = 0;
    // From the start of day 366 of 2016 to 03:15:07 the next day is 86400 + 11707 seconds, hence
    // one day plus the time of day.
    vtrelaps2(" Total elapsed time is:", " ", " ", " ", 2016, 366, 0, text, len, e);
    EXPECT_EQ(text, "   1 days,  3 hours, 15 minutes,  7 seconds.");
    EXPECT_EQ(len, 44);
    EXPECT_EQ(out.text(), "  Total elapsed time is:    1 days,  3 hours, 15 minutes,  7 seconds.\n");

    out.clear();
    const std::string longline(70, 'x');
    // The start stamp equals the fixed time, so nothing has elapsed. A blank text between two
    // others prints as a blank line, and after the 70-character text the elapsed phrase gets a
    // line of its own.
    vtrelaps2("first", " ", longline, " ", 2017, 1, 11707, text, len, e);
    EXPECT_EQ(out.text(), " first\n \n " + longline + "\n   less than one second.\n");
}

TEST_F(Clock, RandomTexts) {
    nd_random_number::seed_random();
    std::string prev;
    for (int i = 0; i < 50; ++i) {
        const std::string r = nd_random_number::random_str_ch19();
        ASSERT_EQ(r.size(), 19u);
        // The cast is needed because isdigit is undefined for negative char values.
        for (char c : r) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)));
        EXPECT_NE(r, prev);
        prev = r;
    }
    // small values keep their leading zeros
    nd_random_number::s = {0, 1};
    // Only the length is checked, since a number written without padding would come out shorter.
    EXPECT_EQ(nd_random_number::random_str_ch19().size(), 19u);
}

TEST_F(Clock, SeedOfTheFormulaGenerator) {
    std::string e;
    // Emptying the array first proves that vtsrnd itself stores the seed there.
    kdkxcom1::origseedvalues.clear();
    vtsrnd(0, false, e);
    ASSERT_EQ(kdkxcom1::origseedvalues.size(), static_cast<std::int64_t>(vt_random::seed_size));
    std::vector<std::int32_t> saved;
    // The array is indexed from 1. The copy is taken before any draw, so that putting it back
    // later replays the first one.
    for (std::int64_t i = 1; i <= kdkxcom1::origseedvalues.size(); ++i) saved.push_back(kdkxcom1::origseedvalues(i));
    const float a = vt_random::random_number();
    EXPECT_GE(a, 0.0f);
    EXPECT_LT(a, 1.0f);
    vt_random::put_seed(saved);
    EXPECT_EQ(vt_random::random_number(), a);  // same seed, same draw
    vtsrnd(0, true, e);
    // With true the call must yield a new seed; comparing its first element is enough to tell.
    EXPECT_NE(kdkxcom1::origseedvalues(1), saved[0]);
}
