// Clock, dates, elapsed times and random numbers.
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_clock.hpp"

#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <random>

#include "modeltables/kdkxcom1.hpp"
#include "platform/edit_format.hpp"
#include "platform/kernel.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

// The order must match the codes table in vtmnth, which picks a name by position. vtielaps hands
// the same spelling to vtcmn to get the month number back.
constexpr std::array<std::string_view, 12> month_names{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Days before each month in a common year.
constexpr std::array<std::int32_t, 12> days_before{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
// A 32-bit product of days and this value overflows from 24856 days on, so the code multiplies it
// by 64-bit day counts.
constexpr std::int32_t seconds_per_day = 86400;

// Only a capital E in the first position marks an error; an empty text is none. Callers sample
// this on entry (was_e) to tell an error they were handed from one that arose during their own
// calls.
bool begins_e(std::string_view s) { return !s.empty() && s[0] == 'E'; }

bool stopping_now() {
    bool s = false;
    vtistp(s);
    return s;
}

// Leap year as the day numbers count it.
bool day_number_leap(std::int32_t y) { return y % 4 == 0; }

// vtielaps cuts the time text at fixed positions, so a value such as 7 has to become "07".
std::string two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// One clock reading shared by the date and the time of a stamp, so that a stamp taken at
// midnight does not join one day's date to the next day's time.
std::optional<vtkern::DateTime> held_reading;

// A held reading takes precedence, so vtdate and vttime called under one hold_clock describe the
// same instant. Without a holder each call reads the clock afresh.
vtkern::DateTime clock_now() { return held_reading ? *held_reading : vtkern::local_now(); }

// Holds may nest: an object that finds a reading already held neither replaces nor clears it, so
// the reading lasts as long as the outermost holder. As a local object it also releases the
// reading on early returns.
class hold_clock {
public:
    // Ownership is settled before the reading is stored; tested afterwards, no object would ever
    // own it and the clock would stay frozen.
    hold_clock() : owner_(!held_reading) {
        if (owner_) held_reading = vtkern::local_now();
    }
    ~hold_clock() {
        if (owner_) held_reading.reset();
    }
    // A copy of an owner would clear the reading while the original still relies on it.
    hold_clock(const hold_clock&) = delete;
    hold_clock& operator=(const hold_clock&) = delete;

private:
    bool owner_;
};

}  // namespace

void vtcpu(float& x, std::string& errmes) {
    (void)errmes;
    x = static_cast<float>(vtkern::cpu_seconds());
    vtbas1_variables::pgknowscputimes = true;
}

// In 8 bytes itself: a 4-byte time cannot tell 0.0001 s apart after half an hour.
void vtcpud(double& x, std::string& errmes) {
    (void)errmes;
    x = vtkern::cpu_seconds();
    vtbas1_variables::pgknowscputimes = true;
}

void vtmnth(std::string_view mm, std::string& mmm, std::string& errmes) {
    vt_callinfo::scope ci("VTMNTH");
    static constexpr std::array<std::string_view, 12> codes{"01", "02", "03", "04", "05", "06",
                                                            "07", "08", "09", "10", "11", "12"};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (mm == codes[i]) {
            mmm = std::string(month_names[i]);
            return;
        }
    }
    mmm = "???";
    if (begins_e(errmes)) return;
    errmes = "E-Unexpected MM";
    termination::error_stop("VTMNTH", errmes, termination::prog_err_id);
}

// Adds the day to the days before its month: 5 March 2024 is 5 + 59 + 1 = 65. A month outside 1 to
// 12 returns dd unchanged, and dd itself is not checked.
std::int32_t vtdno(std::int32_t mm, std::int32_t dd, std::int32_t yy) {
    if (mm < 1 || mm > 12) return dd;
    std::int32_t d = dd + days_before[static_cast<std::size_t>(mm - 1)];
    // The leap day lies before 1 March, so January and February dates must not count it.
    if (mm >= 3 && day_number_leap(yy)) ++d;
    return d;
}

void vtdate(std::string& curdat, std::string& errmes, std::size_t width) {
    vt_callinfo::scope ci("VTDATE");
    const bool stopping = stopping_now();
    const bool was_e = begins_e(errmes);
    // The placeholder goes in first, so the early return below leaves a text of the usual length
    // and layout.
    curdat = vt::pad("\?\?-\?\?\?-\?\?\?\?", std::max<std::size_t>(width, 11));
    const vtkern::DateTime t = clock_now();
    char ymd[32];
    // The remainders hold the fields to 4, 2 and 2 digits, which the fixed cuts below depend on: 5
    // March 2024 becomes "20240305", then "05-MAR-2024".
    std::snprintf(ymd, sizeof ymd, "%04d%02d%02d", t.year % 10000, t.month % 100, t.day % 100);
    const std::string d(ymd);
    std::string mmm;
    vtmnth(d.substr(4, 2), mmm, errmes);
    // Only an error that arose in vtmnth is passed on here; one present on entry, or a run already
    // stopping, lets the date be completed.
    if (!was_e && begins_e(errmes) && !stopping) {
        peret("VTDATE");
        return;
    }
    std::string text = d.substr(6, 2) + "-" + mmm + "-" + d.substr(0, 4);
    if (text[0] == ' ') text[0] = '0';
    if (text[7] == ' ') text[7] = '0';
    text.replace(3, 3, vt::upper_ascii(text.substr(3, 3)));
    curdat = vt::pad(text, std::max<std::size_t>(width, 11));
}

void vttime(std::string& curtim, std::string& errmes) {
    vt_callinfo::scope ci("VTTIME");
    (void)errmes;
    const vtkern::DateTime t = clock_now();
    curtim = two(t.hour) + ":" + two(t.minute) + ":" + two(t.second);
}

// Every failing path returns before tmdate is assigned, so the caller's old text stays. width is
// only checked; the result is not padded to it.
void vttdc(std::string& tmdate, std::string& errmes, std::size_t width) {
    vt_callinfo::scope ci("VTTDC");
    const hold_clock one_reading;
    const bool stopping = stopping_now();
    const bool was_e = begins_e(errmes);
    std::string date, time;
    vtdate(date, errmes);
    if (!was_e && begins_e(errmes) && !stopping) {
        peret("VTTDC");
        return;
    }
    vttime(time, errmes);
    // The finished text takes 26 characters: 3 for "at ", 8 for the time, 4 for " on " and 11 for
    // the date.
    if (width <= 25 && !stopping) {
        errmes = "E-TMDATE too short";
        termination::error_stop("VTTDC", errmes, termination::prog_err_id);
        return;
    }
    if (width < 40) {
        errmes = "E-LEN(TMDATE) problem";
        termination::error_stop("VTTDC", errmes, termination::prog_err_id);
        return;
    }
    tmdate = "at " + time + " on " + std::string(vt::trim_right(date));
}

// Reads the clock directly, ignoring any held reading, and applies the full Gregorian leap rule.
// The day numbers of vtdno count every fourth year, so the two differ for a year such as 2100.
double vtwalltime() {
    const vtkern::DateTime t = vtkern::local_now();
    auto gregorian_leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    static constexpr std::array<std::int64_t, 12> month_days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::int64_t secs = 0;
    for (int y = 2000; y < t.year; ++y) secs += (gregorian_leap(y) ? 366 : 365) * std::int64_t{seconds_per_day};
    for (int m = 1; m < t.month && m <= 12; ++m) {
        std::int64_t days = month_days[static_cast<std::size_t>(m - 1)];
        // Only whole months before the current one are added, so the 29th day counts from March
        // on.
        if (m == 2 && gregorian_leap(t.year)) days = 29;
        secs += days * seconds_per_day;
    }
    // The current day is not over, hence day - 1: 1 February 2000 at 00:01:00 gives 31 * 86400 +
    // 60 = 2678460.
    secs += std::int64_t{t.day - 1} * seconds_per_day + t.hour * 3600 + t.minute * 60 + t.second;
    return static_cast<double>(secs) + static_cast<double>(t.millisecond) / 1000.0;
}

// Takes the numbers back out of the texts made by vtdate and vttime, so their column layout is a
// contract with this routine. The results are assigned together at the end; an early return leaves
// -1 in all three, which vt_elapsed_seconds recognises.
void vtielaps(std::int32_t& thisyearno, std::int32_t& thisdayno, std::int32_t& thissecondsno, std::string& errmes) {
    vt_callinfo::scope ci("VTIELAPS");
    const hold_clock one_reading;
    const bool stopping = stopping_now();
    const bool was_e = begins_e(errmes);
    thisyearno = thisdayno = thissecondsno = -1;
    std::string date, time;
    vtdate(date, errmes);
    vttime(time, errmes);
    if (!was_e && begins_e(errmes) && !stopping) {
        peret("VTIELAPS");
        return;
    }
    std::int32_t year = 0, day = 0, hh = 0, mi = 0, ss = 0;
    // Receives the messages of the conversions, so that they do not overwrite the caller's errmes.
    std::string local;
    vtchti(date.substr(7, 4), year, local);
    vtchti(date.substr(0, 2), day, local);
    vtchti(time.substr(0, 2), hh, local);
    vtchti(time.substr(3, 2), mi, local);
    vtchti(time.substr(6, 2), ss, local);
    std::int32_t month = 0;
    bool ok = false;
    vtcmn(date.substr(3, 3), month, ok, local);
    if (!ok) {
        if (!was_e && !stopping) {
            errmes = vt::pad("E-Unexpected Month: " + date.substr(3, 3), 23);
            termination::error_stop("VTIELAPS", errmes, termination::prog_err_id);
            return;
        }
        month = 1;  // carry on as if January
    }
    // 5 March 2024 at 01:02:03 gives 2024, 65 and 3723.
    thisyearno = year;
    thisdayno = vtdno(month, day, year);
    thissecondsno = mi * 60 + hh * 3600 + ss;
}

// From day 365 of 2023 at second 86390 to day 1 of 2024 at second 5: 365 + (1 - 365) = 1 day, and
// 86400 + 5 - 86390 = 15 seconds.
std::int64_t vt_elapsed_seconds(std::int32_t startyearno, std::int32_t startdayno, std::int32_t startsecondsno,
                                std::int32_t endyearno, std::int32_t enddayno, std::int32_t endsecondsno) {
    if (startyearno < 0 || startdayno < 0 || startsecondsno < 0 || endyearno < 0 || enddayno < 0 ||
        endsecondsno < 0)
        return 0;  // a stamp could not be taken
    // whole years between the two, each with its real length as the day numbers count it
    std::int64_t days = 0;
    // The year lengths must follow the same leap rule as vtdno; otherwise a span over a new year
    // would be a day off whenever the rules disagree.
    if (endyearno >= startyearno) {
        for (std::int32_t y = startyearno; y < endyearno; ++y) days += day_number_leap(y) ? 366 : 365;
    } else {
        for (std::int32_t y = endyearno; y < startyearno; ++y) days -= day_number_leap(y) ? 366 : 365;
    }
    // Negative stamps were turned away above, so neither this 32-bit difference nor the one of the
    // seconds can overflow.
    days += enddayno - startdayno;
    const std::int64_t total = days * seconds_per_day + (endsecondsno - startsecondsno);
    // A clock set back between the stamps would give a negative span; it is reported as 0.
    return total < 0 ? 0 : total;
}

// Splits the total into days, hours, minutes and seconds and leaves out the parts that are zero:
// 90061 has one of each, while 7205 shows just 2 hours and 5 seconds.
std::string vt_elapsed_text(std::int64_t total) {
    if (total < 1) return "less than one second.";
    const std::int64_t days = total / seconds_per_day;
    const std::int64_t rest = total % seconds_per_day;
    const std::int64_t hours = rest / 3600;
    const std::int64_t minutes = (rest % 3600) / 60;
    const std::int64_t seconds = rest % 60;
    std::string t;
    if (days >= 1) t += vtfmt::format_int(days, "I4") + " days, ";
    if (hours >= 1) t += vtfmt::format_int(hours, "I2") + " hours, ";
    if (minutes > 0) t += vtfmt::format_int(minutes, "I2") + " minutes, ";
    if (seconds > 0) t += vtfmt::format_int(seconds, "I2") + " seconds.";
    return t;
}

void vtrelaps2(std::string_view line1, std::string_view line2, std::string_view line3, std::string_view line4,
               std::int32_t startyearno, std::int32_t startdayno, std::int32_t startsecondsno,
               std::string& elapsedmessage, std::int32_t& lenelapsedmessage, std::string& errmes) {
    vt_callinfo::scope ci("VTRELAPS2");
    const bool stopping = stopping_now();
    const bool was_e = begins_e(errmes);
    // Text and length agree even when the routine returns early.
    elapsedmessage = " ";
    lenelapsedmessage = 1;
    std::int32_t ey = -1, ed = -1, es = -1;
    vtielaps(ey, ed, es, errmes);
    if (!was_e && begins_e(errmes) && !stopping) {
        peret("VTRELAPS2");
        return;
    }
    // If vtielaps failed but the routine carried on, the -1 stamp makes the total 0 and the text
    // "less than one second."
    const std::int64_t total = vt_elapsed_seconds(startyearno, startdayno, startsecondsno, ey, ed, es);

    // This exact heading, with its leading blank and no other lines, also sends the bare number of
    // seconds to the file unit that vtrpt returns. Rewording the heading in a caller would
    // silently drop that record.
    if (vt::trim_right(line1) == " Total elapsed time is:" && vt::is_blank(line2) && vt::is_blank(line3) &&
        vt::is_blank(line4)) {
        bool isrpt = false;
        std::int32_t rptun = -1;
        std::string local;
        vtrpt(isrpt, rptun, local);
        if (isrpt)
            vt_output::vt_to_out_2(vt_output::out_mode::file, rptun, str("TotalElapsedSeconds = "),
                                   m_str::str_from_int8(total));
    }

    const std::string text = vt_elapsed_text(total);
    const std::array<std::string_view, 4> lines{line1, line2, line3, line4};
    // Index of the last line that is not blank, which the elapsed time is attached to. Blank lines
    // before it are still written, those after it are dropped, and with four blank lines it stays
    // 0.
    std::size_t carry = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!vt::is_blank(lines[i])) carry = i;
    for (std::size_t i = 0; i < carry; ++i) {
        std::string_view l = vt::trim_right(lines[i]);
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               str(l.empty() ? std::string(" ") : std::string(l)));
    }
    std::string cl(vt::trim_right(lines[carry]));
    if (cl.empty()) cl = " ";
    // The joining blank is not in the sum, so a joined line has at most 79 characters; a longer
    // one is split in two.
    if (cl.size() + text.size() > 78) {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(cl));
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str("  " + text));
    } else {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(cl + " " + text));
    }
    elapsedmessage = text;
    lenelapsedmessage = static_cast<std::int32_t>(text.size());
}

void vtrelaps(std::string_view line1, std::string_view line2, std::string_view line3, std::string_view line4,
              std::int32_t startyearno, std::int32_t startdayno, std::int32_t startsecondsno, std::string& errmes) {
    vt_callinfo::scope ci("VTRELAPS");
    std::string text;
    std::int32_t len = 0;
    vtrelaps2(line1, line2, line3, line4, startyearno, startdayno, startsecondsno, text, len, errmes);
}

namespace vt_random {

namespace {
// Both words must never be zero together: the generator would then yield zeros for ever. These
// starting values allow drawing before any seeding, with the same sequence in each run.
std::uint64_t state[2] = {0x9E3779B97F4A7C15ull, 0xD1B54A32D192ED03ull};

std::uint64_t next() {
    // xorshift128+
    std::uint64_t x = state[0];
    const std::uint64_t y = state[1];
    // The old second word moves to the front, so both words had to be read before this store. The
    // result is the sum of the two new words, wrapping at 64 bits.
    state[0] = y;
    x ^= x << 23;
    state[1] = x ^ y ^ (x >> 17) ^ (y >> 26);
    return state[1] + y;
}
}  // namespace

// Each word joins two 32-bit draws and is mixed with the clock count, which still varies the seed
// where random_device is deterministic, as the standard permits.
void random_seed_init() {
    std::random_device rd;
    const auto c = static_cast<std::uint64_t>(vtkern::system_clock_count());
    state[0] = (static_cast<std::uint64_t>(rd()) << 32 | rd()) ^ c;
    state[1] = (static_cast<std::uint64_t>(rd()) << 32 | rd()) ^ (c * 0x9E3779B97F4A7C15ull);
    if (state[0] == 0 && state[1] == 0) state[1] = 1;
}

// Each 64-bit word is stored low half first, the order put_seed expects. Reading the seed does not
// advance the generator, so putting it back repeats the draws that followed.
void get_seed(std::vector<std::int32_t>& seed) {
    seed.resize(seed_size);
    for (std::size_t i = 0; i < 2; ++i) {
        seed[2 * i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(state[i]));
        seed[2 * i + 1] = static_cast<std::int32_t>(static_cast<std::uint32_t>(state[i] >> 32));
    }
}

void put_seed(const std::vector<std::int32_t>& seed) {
    // A vector that is too short leaves the generator as it was; elements beyond the fourth are
    // ignored.
    if (seed.size() < seed_size) return;
    // The detour through uint32_t prevents sign extension: a low half of -1 would otherwise set
    // all the upper 32 bits as well.
    for (std::size_t i = 0; i < 2; ++i)
        state[i] = static_cast<std::uint32_t>(seed[2 * i]) |
                   (static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed[2 * i + 1])) << 32);
    // Four zero seeds are therefore not kept as given: get_seed would return 0, 0, 1, 0.
    if (state[0] == 0 && state[1] == 0) state[1] = 1;
}

// The shift keeps the top 24 of 64 bits, so the largest result is 16777215 / 16777216. With a 25th
// bit, rounding to float could reach 1.
float random_number() {
    // 24 random bits: exactly representable, strictly below 1
    return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f);
}

}  // namespace vt_random

// Without randst the current seed is saved unchanged, so the record is made in both cases.
void vtsrnd(std::int32_t axtun, bool randst, std::string& errmes) {
    vt_callinfo::scope ci("VTSRND");
    (void)axtun;
    if (randst) vt_random::random_seed_init();
    try {
        std::vector<std::int32_t> seed;
        vt_random::get_seed(seed);
        auto& saved = kdkxcom1::origseedvalues;
        // Allocated on first use only. An array that already has a size keeps it, and the copy
        // stops at the shorter of the two; its elements count from 1.
        if (saved.size() == 0) saved.resize(static_cast<std::int64_t>(vt_random::seed_size), 0);
        for (std::size_t i = 0; i < seed.size() && static_cast<std::int64_t>(i) < saved.size(); ++i)
            saved(static_cast<std::int64_t>(i) + 1) = seed[i];
    } catch (const std::bad_alloc&) {
        termination::error_stop("VTSRND", errmes, termination::alloc_err_id, 5014);
    }
}

namespace nd_random_number {

namespace {
// abs() of an 8-byte integer; the most negative value stays as it is.
std::uint64_t abs8(std::uint64_t v) {
    return (v >> 63) != 0 ? std::uint64_t{0} - v : v;
}
}  // namespace

// Seeds the pair s, which is separate from the formulas' generator. The address of a fresh heap
// block serves as a second varying value beside the clock; the block's content is not used, and it
// is freed on return.
void seed_random() {
    const auto c = static_cast<std::uint64_t>(vtkern::system_clock_count());
    auto block = std::make_unique<std::int64_t>(0);
    const auto p = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block.get()));
    const std::uint64_t t = (p << 55) ^ (p << 32);
    const std::uint64_t s2 = abs8(c ^ (c >> 26) ^ t ^ (t >> 17));
    const std::uint64_t s1 = c ^ abs8(s2 + c);
    s[0] = static_cast<std::int64_t>(s1);
    s[1] = static_cast<std::int64_t>(s2);
}

// Needs seed_random first: from the initial pair of zeros each call gives nineteen zeros and
// leaves the pair at zero. The arithmetic is unsigned, so sums wrap and right shifts bring in
// zeros.
std::string random_str_ch19() {
    const auto x = static_cast<std::uint64_t>(s[0]);
    const auto y = static_cast<std::uint64_t>(s[1]);
    s[0] = static_cast<std::int64_t>(y);
    const std::uint64_t t = x ^ (x << 23);
    const std::uint64_t s2 = abs8(t ^ y ^ (y >> 26) ^ (t >> 17));
    s[1] = static_cast<std::int64_t>(s2);
    // abs8 limits the value to 2^63, or 9223372036854775808, which has 19 digits. With the zero
    // padding the text is thus exactly 19 characters long.
    const std::uint64_t r = abs8(s2 + y);
    char b[24];
    std::snprintf(b, sizeof b, "%019llu", static_cast<unsigned long long>(r));
    return b;
}

}  // namespace nd_random_number
