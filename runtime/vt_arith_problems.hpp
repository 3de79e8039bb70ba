// Arithmetic-problem reports (floating-point overflow, division by zero, invalid operation and
// integer overflow found after a computation) and checked integer arithmetic.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace m_ieee {

inline constexpr std::size_t flag_overflow = 0;
inline constexpr std::size_t flag_divide_by_zero = 1;
inline constexpr std::size_t flag_invalid = 2;

// The processor's three flags as the last test found them.
inline std::array<bool, 3> flags{};

void testflag();
// Clears the processor's flags (the copy in flags stays).
void reset_ieee();

}  // namespace m_ieee

// Tests the flags: isprob tells whether any is set, prbdsc names them ("arithmetic overflow",
// "division by zero", "invalid operation", joined by ", "); reset clears them after the test.
void vtaprb(bool reset, bool& isprob, std::string& prbdsc, std::string& errmes);

// The report: counts the problem, says where it happened (prbln1, prbln2) or hands over to the
// statement's report (callkxier), stops the run while problems are fatal (stopiffindandfatal) or
// turns it into a counted warning with errmes "W-Arithmetic problem - ...".
void vtapw3(bool callkxier, std::int32_t axtun, bool whilecompletingupdate, std::int32_t updatecsno,
            std::string_view prbln1, std::string_view prbln2, bool stopiffindandfatal, bool& foundonehereandfatal,
            std::string& errmes);
void vtapw2(std::string_view prbln1, std::string_view prbln2, bool stopiffindandfatal, bool& foundonehereandfatal,
            std::string& errmes);
void vtaprw(std::string_view prbln1, std::string_view prbln2, std::string& errmes);
void vtaprw2(bool callkxier, std::int32_t axtun, bool whilecompletingupdate, std::int32_t updatecsno,
             std::string_view prbln1, std::string_view prbln2, std::string& errmes);

// Checked 4-byte operations "+", "-", "*", "^": a result outside the integer range sets
// vtbas1_variables::intarithproblem and gives 1 (as does every call once it is set).
std::int32_t vtintop(std::string_view optype, std::int32_t int1, std::int32_t int2);
std::int32_t vtrintop(std::string_view optype, float real1, std::int32_t int2, std::string& errmes);
