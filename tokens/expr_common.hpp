// What the routines of the expression processor and the statement renderer share: the stops
// that may return (the caller then returns at once with the message in errmes) and the
// operator texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/termination.hpp"
#include "tokens/kdstack.hpp"
#include "tokens/token_records.hpp"

namespace kdrw {
// True while the processor runs with action "fix".
inline bool arefixing = false;
inline void reset() { arefixing = false; }
}  // namespace kdrw

// The token records that open and close a condition inside a value's records: those of the
// operators BCOND and ECOND (a long operator's record, "X" and its first three letters).
namespace lengths {
inline constexpr tkrec bcoop{'X', 'B', 'C', 'O'};
inline constexpr tkrec ecoop{'X', 'E', 'C', 'O'};
}  // namespace lengths

namespace expr_common {

// Ends the run through the fatal stop with errmes = text. Returns only where the fatal stop
// returns; the caller then returns at once.
inline void stop(std::string_view routine, std::string& errmes, std::string_view text,
                 std::int32_t error_class = termination::prog_err_id) {
    errmes = std::string(text);
    termination::error_stop(routine, errmes, error_class);
}

// A routine called before failed and returned (errmes holds an "E" message).
inline bool failed(const std::string& errmes) { return !errmes.empty() && errmes[0] == 'E'; }

// A number from the token at record `at` used as a row of a table of `limit` rows: outside
// 1..limit the run stops (naming the number, the record and the limit) before the table is read.
inline bool row_ok(std::string_view routine, std::string_view what, std::int32_t at, std::int32_t n,
                   std::int64_t limit, std::string& errmes) {
    if (n >= 1 && n <= limit) return true;
    stop(routine, errmes,
         "E-" + std::string(what) + " number " + std::to_string(n) + " of the token at record " + std::to_string(at) +
             " outside 1.." + std::to_string(limit));
    return false;
}

// An operator code (blank-padded to 6) without its trailing blanks.
inline std::string_view op_text(std::string_view op) {
    std::size_t n = op.size();
    while (n > 0 && op[n - 1] == ' ') --n;
    return op.substr(0, n);
}

}  // namespace expr_common

// The precedence of the 6-character operator code op (blank-padded): a lower number binds
// tighter. An unknown code or one of length 0 or 6 stops the run (routine KDPREC); 0 is
// returned where the stop returns.
std::int32_t kdprec(std::string_view op, std::string& errmes);

// Pushes the records stpos..nxtpos-1 of the operator just pushed on opsk onto oesk and sets its
// oelsk; from rdarr(1..rddim) when rdunit is 0, else from the statement store on rdunit.
void kdpsop(std::int32_t rdunit, std::int32_t rddim, const tkstore& rdarr, std::int32_t stpos, std::int32_t nxtpos,
            std::string& errmes);

// The condition prefixes of the two top values of vesk (ending at tpvesk; the lower one of lv1
// records, the upper one of lv2): each runs from the value's first record to the ecoop record
// that closes its first bcoop. bceps1..endpos1 and bceps2..endpos2 are their positions; equal
// when they hold the same records, lif then their length (0 otherwise). A value whose prefix
// does not end stops the run (routine KDRWSC).
void kdrwsc(std::int32_t mmvesk, const tkstore& vesk, std::int32_t tpvesk, std::int32_t lv1, std::int32_t lv2,
            bool& equal, std::int32_t& lif, std::int32_t& bceps1, std::int32_t& endpos1, std::int32_t& bceps2,
            std::int32_t& endpos2, std::string& errmes);

// Whether an IN operator token starts at a position from bcepos to ecopos of vesk.
void kdrwis(std::int32_t mmvesk, const tkstore& vesk, std::int32_t bcepos, std::int32_t ecopos, bool& answer,
            std::string& errmes);
