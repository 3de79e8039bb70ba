// The arithmetic error report: names the statement and the operation that failed with its
// operand values and active indices, shows the failing sub-expression and the whole statement,
// writes the values of the coefficients and variables involved to the assertion-failure file and
// ends the run as a user error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// ier: the error code of the failing operation, -100 for a fatal problem found by the run's
// check, -120 for one found while an update was being completed (axtun then holds the number of
// the updated coefficient, otherwise the unit of the Auxiliary Table file). Returns only where
// the fatal stop returns.
void kxier(std::int32_t ier, std::int32_t axtun, std::string& errmes);

// The header of a statement's stored expression: "FM"/"UD" and actno1, "SME"/"BSE", actno1, "V",
// actno2. thisheader: the name, blank-padded to its size on entry when that is longer; the name
// itself is never cut.
void kxierheader(std::string_view actp, std::int32_t actno1, std::int32_t actno2, std::string& thisheader,
                 std::int32_t& lenthisheader, std::string& errmes);
