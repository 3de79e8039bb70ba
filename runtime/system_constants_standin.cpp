// Stand-in for the platform facts looked up by key until their real home lands.
#include "runtime/system_constants_standin.hpp"

#include <array>
#include <utility>

#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

// Looks up fixed platform facts in small tables by exact, case-sensitive key, ignoring blanks at
// the end of the key. Integer facts and text facts have separate tables, and a key missing from
// its table goes to error_stop. That call can return when an extra report asks for errors to be
// ignored, and the output value then stays as the caller left it.
void vtbnf1(std::string_view key, std::int32_t& value, std::string&) {
    static constexpr std::array<std::pair<std::string_view, std::int32_t>, 16> table{{
        {"ff", 12}, {"mmrli", 8000}, {"mmrlr", 8000}, {"mmrlch", 30000}, {"mmrdr", 200}, {"tab", 9},
        {"page width", 132}, {"page length", 58}, {"chprl", 4}, {"chpi", 4}, {"machf", 6},
        {"mxrecl", 32000}, {"max read length", 512}, {"case-sensitive file names", 1}, {"ctrlz", 26},
        {"dirsep", 47},
    }};
    const std::string_view k = vt::trim_right(key);
    for (const auto& [name, v] : table) {
        if (k == name) {
            value = v;
            return;
        }
    }
    termination::error_stop("VTBNF1", "E-Unexpected key", termination::prog_err_id);
}

void vtbnfc(std::string_view key, std::string& chst, std::int32_t& length, std::string& errmes) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> table{{
        {"npch", "\x01"}, {"max real", "3.39E38"}, {"min real", "-3.39E38"},
        {"max int", "2147483647"}, {"min int", "-2147483647"},
    }};
    const std::string_view k = vt::trim_right(key);
    for (const auto& [name, v] : table) {
        if (k == name) {
            // The size of chst on entry sets the width: "max int" in a field of 12 gives ten
            // digits, two blanks and length 10.
            chst = vt::pad(v, chst.size());
            length = static_cast<std::int32_t>(v.size());
            return;
        }
    }
    vt_output::vt_to_out_3('t', 0, "\\\\n Unexpected KEY '", std::string(k), "'.");
    errmes = "E-Unexpected key";
    termination::error_stop("VTBNFC", errmes, termination::user_err_id);
}
