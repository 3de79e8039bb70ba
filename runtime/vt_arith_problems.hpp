// Arithmetic-problem reports (floating-point overflow, division by zero, invalid operation and
// integer overflow found after a computation) and checked integer arithmetic.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fp_flags.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vtbas1_variables.hpp"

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
void vtaprw_full(std::string_view prbln1, std::string_view prbln2, std::string& errmes);
void vtaprw2_full(bool callkxier, std::int32_t axtun, bool whilecompletingupdate, std::int32_t updatecsno,
                  std::string_view prbln1, std::string_view prbln2, std::string& errmes);

namespace vt_arith_detail {
// Whether a check finds nothing to report: no flag raised and no integer overflow, and the
// check's own routines would leave no trace (their pushes and pops inline: nothing is traced).
// The copy of the flags then holds what the check would have found: none raised.
[[gnu::always_inline]] inline bool nothing_to_report() {
    if (vtbas1_variables::intarithproblem || !vt_callinfo::pushes_leave_no_trace(4) || vtfp::any_raised()) return false;
    m_ieee::flags = {};
    return true;
}
}  // namespace vt_arith_detail

// The checks made around a formula: after nothing went wrong they cost a test of the flags.
inline void vtaprw(std::string_view prbln1, std::string_view prbln2, std::string& errmes) {
    if (vt_arith_detail::nothing_to_report()) return;
    vtaprw_full(prbln1, prbln2, errmes);
}
// The check before a formula in the body of a LOOP, on a repetition after the first. Since the
// check after the formula's previous repetition only the loop control and the coefficient-memory
// bracket ran (integer work, which raises no floating-point flag), and every check that returns
// leaves the flags lowered (none was raised, or the report lowered them): the flags are those
// that check left, so they are not read again. A recorded integer overflow or a trace still takes
// the full check.
inline void vtaprw_repeated(std::string_view prbln1, std::string_view prbln2, std::string& errmes) {
    if (!vtbas1_variables::intarithproblem && vt_callinfo::pushes_leave_no_trace(4)) {
        m_ieee::flags = {};
        return;
    }
    vtaprw_full(prbln1, prbln2, errmes);
}
inline void vtaprw2(bool callkxier, std::int32_t axtun, bool whilecompletingupdate, std::int32_t updatecsno,
                    std::string_view prbln1, std::string_view prbln2, std::string& errmes) {
    if (vt_arith_detail::nothing_to_report()) return;
    vtaprw2_full(callkxier, axtun, whilecompletingupdate, updatecsno, prbln1, prbln2, errmes);
}

// Checked 4-byte operations "+", "-", "*", "^": a result outside the integer range sets
// vtbas1_variables::intarithproblem and gives 1 (as does every call once it is set).
std::int32_t vtintop(std::string_view optype, std::int32_t int1, std::int32_t int2);
std::int32_t vtrintop(std::string_view optype, float real1, std::int32_t int2, std::string& errmes);
