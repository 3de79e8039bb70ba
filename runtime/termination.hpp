// The two ways a run ends (fatal stop and orderly end) and the warning counts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/vt_error_classes.hpp"

namespace termination {

// The one fatal-error routine. Returns only for class 17000 in recovery mode and for the
// extra reports that ignore the error; otherwise ends the run through vtstop.
void error_stop(std::string_view caller, std::string_view errmes, std::int32_t error_type,
                std::optional<std::int32_t> iostatus = std::nullopt,
                std::optional<std::int32_t> unit_nr = std::nullopt);

// Ends every run, successful or not, with exit code 0, 1, 2 or 4.
[[noreturn]] void vtstop(std::string_view errmes);

// Counts warnings by type: action "in" adds counter, "st" sets it.
void vtwrn(std::string_view action, std::int32_t counter, std::string_view wtype = "general");

// The classic error-return lines.
void print_original_err_format(std::string_view caller, std::string_view errmes);

// Exit code of a run whose final text is errmes (internal error flag aside).
int exit_code_for(std::string_view errmes, bool internal_error);

}  // namespace termination
