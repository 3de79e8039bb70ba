// Stand-in until the failure explanations land.
#include "runtime/peret_standin.hpp"

#include <string>

#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {
constexpr std::size_t max_line = 79;
}

void peret(std::string_view subnam) {
    std::string line = "  (ERROR RETURN FROM ROUTINE: " + std::string(subnam) + ")";
    if (line.size() > max_line) line = " **ERROR during internal write in PERET.";
    vt_output::vt_to_out_1('t', 0, str(line));
}

void peretm(std::string_view subnam, std::string_view errmes) {
    std::string l1 = "  (ERROR RETURN FROM ROUTINE: " + std::string(subnam) + ")";
    std::string_view m = vt::trim_right(errmes);
    if (m.empty()) m = errmes.substr(0, errmes.empty() ? 0 : 1);
    std::string l2 = "  (" + std::string(m) + ")";
    vt_output::vt_to_out_1('t', 0, str(" "));
    if (l1.size() > max_line) {
        vt_output::vt_to_out_1('t', 0, str(" **ERROR during internal write in PERETM."));
        return;
    }
    vt_output::vt_to_out_1('t', 0, str(l1));
    if (l2.size() > max_line) {
        vt_output::vt_to_out_1('t', 0, str(" **ERROR during internal write in PERETM."));
        return;
    }
    vt_output::vt_to_out_1('t', 0, str(l2));
}
