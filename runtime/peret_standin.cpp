// Stand-in for the error-return lines until the failure explanations arrive.
#include "runtime/peret_standin.hpp"

#include <string>

#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {
// Builds the lines that report an error return and its message, and sends them out in mode t,
// putting a fixed error line in place of text over 79 characters.
constexpr std::size_t max_line = 79;
std::string return_line(std::string_view subnam) { return "  (ERROR RETURN FROM ROUTINE: " + std::string(subnam) + ")"; }
}  // namespace

void peret(std::string_view subnam) {
    std::string line = return_line(subnam);
    // The fixed text around the name takes 31 characters, so a name of 48 still fits and one of 49
    // does not.
    if (line.size() > max_line) line = " **ERROR during internal write in PERET.";
    vt_output::vt_to_out_1('t', 0, line);
}

void peretm(std::string_view subnam, std::string_view errmes) {
    std::string line1 = return_line(subnam);
    std::string_view msg = vt::trim_right(errmes);
    // An all-blank message keeps one blank and prints as "  ( )"; an empty one gives "  ()".
    if (msg.empty()) msg = errmes.substr(0, errmes.empty() ? 0 : 1);
    std::string line2 = "  (" + std::string(msg) + ")";
    vt_output::vt_to_out_1('t', 0, " ");
    if (line1.size() > max_line || line2.size() > max_line) {
        vt_output::vt_to_out_1('t', 0, " **ERROR during internal write in PERETM.");
        return;
    }
    vt_output::vt_to_out_1('t', 0, line1);
    vt_output::vt_to_out_1('t', 0, line2);
}
