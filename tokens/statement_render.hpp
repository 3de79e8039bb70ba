// Statement rendering: a statement, or a part of one, held as token records between two positions
// of a statement store, written as readable lines of at most 75 columns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tokens/token_context.hpp"

// Renders the tokens from stpos (records up to endpos) for caller "keldo" or "kxqr" in mode "TER"
// (terminal), "INF" (information file), "BOT" (both) or "FIL" (unit outun). A token that has no
// text is reported, counted as a warning and ignored (errmes receives the warning text).
void kdcndm2(std::string_view caller, std::int32_t unit, std::int32_t maxsiz, const tkstore& array, std::int32_t stpos,
             std::int32_t endpos, std::string_view mode, std::int32_t outun, const statement_tables& tb,
             std::string& errmes);
