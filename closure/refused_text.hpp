// The refusal of typed or stored text: the text again, a marker line with "?" under the first
// character of the offending word, and one line of explanation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace refused_text {

inline constexpr std::int32_t clas_columns = 512;   // widest marker line of argument lists
inline constexpr std::int32_t clcmp_columns = 200;  // widest marker line of component numbers
inline constexpr std::size_t clas_explanation = 80;  // argument lists cut their explanation here

// Writes line (trailing blanks removed), the marker under column wordstart (1 when no word was
// read; a tabulator under each tabulator before it) and the explanation, in mode t. A word
// starting beyond maxcol stops the run (coded assertion). The explanation is cut at widest.
void report(std::string_view line, std::int32_t wordstart, std::int32_t maxcol, std::string_view explanation,
            std::string& errmes, std::size_t widest = std::string_view::npos);

// Bad input: outside recovery mode the run stops (routine, class 17000, errmes why); in it the
// caller asks again. Returns false, the caller's failure flag.
bool stop_unless_recovery(std::string_view routine, std::string_view why, std::string& errmes);

// Whether the run is in recovery mode.
bool in_recovery(std::string& errmes);

// An internal inconsistency: errmes becomes text and the run stops (class 15300).
void internal_stop(std::string_view routine, std::string_view text, std::string& errmes);

}  // namespace refused_text
