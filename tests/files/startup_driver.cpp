// A small model-like program for the start-up tests: starts as the model programs do, then
// does what its own words ask ("ask=N": N questions; "menu": one option choice) and ends.
#include <charconv>
#include <string>
#include <vector>

#include "files/basic_options.hpp"
#include "files/command_line.hpp"
#include "files/prompted_input.hpp"
#include "files/startup.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "tests/support/driver_start.hpp"

int main(int argc, char** argv) {
    namespace vb = vtbas1_variables;
    const std::string prognv = vt_test::start_driver(argc, argv, "<startup_driver  16-DEC-2026  (a KELDO-generated program)>");
    std::string errmes;
    for (int i = 0; i < vb::pgnumotherwordscommandline; ++i) {
        const std::string w = vb::pgotherwordscommandline[static_cast<std::size_t>(i)];
        if (w == "menu") {
            vtcbop(prognv, false, false, errmes);
        } else if (w.rfind("ask=", 0) == 0) {
            int n = 0;
            std::from_chars(w.data() + 4, w.data() + w.size(), n);
            for (int q = 1; q <= n; ++q) {
                vt_output::vt_to_out_2('t', 0, "Question ", m_str::str_from_int(q));
                std::string answer;
                vtincs(answer, errmes);
                vt_output::vt_to_out_2('t', 0, "Answer: ", std::string(vt::trim_right(answer)));
            }
        }
    }
    termination::vtstop(" ");
}
