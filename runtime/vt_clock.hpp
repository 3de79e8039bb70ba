// Processor time, date and time texts, date-time stamps and elapsed times, the wall clock, and
// the random-number services (the generator formulas draw from, and the one of temporary names).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Processor time used so far, in seconds.
void vtcpu(float& x, std::string& errmes);
void vtcpud(double& x, std::string& errmes);

// "dd-MMM-yyyy", blank-padded to `width` characters (at least 11).
void vtdate(std::string& curdat, std::string& errmes, std::size_t width = 11);
// Month code "01".."12" to "JAN".."DEC"; anything else gives "???" and stops the run.
void vtmnth(std::string_view mm, std::string& mmm, std::string& errmes);
// Day of the year; every year divisible by 4 counts as a leap year.
std::int32_t vtdno(std::int32_t mm, std::int32_t dd, std::int32_t yy);
// "hh:mm:ss".
void vttime(std::string& curtim, std::string& errmes);
// "at hh:mm:ss on dd-MMM-yyyy" in a field of `width` characters (at least 40).
void vttdc(std::string& tmdate, std::string& errmes, std::size_t width = 40);

// Seconds since 1 January 2000 00:00:00 local time.
double vtwalltime();

// Date-time stamp: year, day of the year, seconds of the day (-1 in all three on failure).
void vtielaps(std::int32_t& thisyearno, std::int32_t& thisdayno, std::int32_t& thissecondsno, std::string& errmes);

// Seconds from the start stamp to the end stamp, counting the real length of every year
// between them; never negative.
std::int64_t vt_elapsed_seconds(std::int32_t startyearno, std::int32_t startdayno, std::int32_t startsecondsno,
                                std::int32_t endyearno, std::int32_t enddayno, std::int32_t endsecondsno);
// The elapsed-time text of a number of seconds ("less than one second." below one).
std::string vt_elapsed_text(std::int64_t total);

// Writes the lines with the time elapsed since the start stamp; returns the text and its length.
void vtrelaps2(std::string_view line1, std::string_view line2, std::string_view line3, std::string_view line4,
               std::int32_t startyearno, std::int32_t startdayno, std::int32_t startsecondsno,
               std::string& elapsedmessage, std::int32_t& lenelapsedmessage, std::string& errmes);
void vtrelaps(std::string_view line1, std::string_view line2, std::string_view line3, std::string_view line4,
              std::int32_t startyearno, std::int32_t startdayno, std::int32_t startsecondsno, std::string& errmes);

// The generator that formulas draw random numbers from: four 32-bit seed words.
namespace vt_random {
inline constexpr std::size_t seed_size = 4;
// Re-seeds from the clock and the system's entropy.
void random_seed_init();
void get_seed(std::vector<std::int32_t>& seed);
void put_seed(const std::vector<std::int32_t>& seed);
// Uniform in [0, 1).
float random_number();
}  // namespace vt_random

// Optionally re-seeds the formulas' generator, then saves its seed in kdkxcom1::origseedvalues.
void vtsrnd(std::int32_t axtun, bool randst, std::string& errmes);

namespace nd_random_number {
inline std::array<std::int64_t, 2> s{0, 0};
void seed_random();
// 19 random decimal digits.
std::string random_str_ch19();
}  // namespace nd_random_number
