// The start of the test drivers, as the model programs start: call-information stack, command
// line, the start-up with the driver's identity line. Returns the identity line (70 characters).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "files/command_line.hpp"
#include "files/startup.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace vt_test {

inline std::string start_driver(int argc, char** argv, std::string_view identity) {
    namespace vb = vtbas1_variables;
    const std::vector<std::string> args(argv + 1, argv + argc);
    vt_callinfo::init_callinfo(0.05f, false, 55, args);
    vt_callinfo::callinfo_push("KX_PROGRAM");  // kept: a driver ends through the end of a run, never by returning
    command_line::set_arguments(args);
    vb::pgmaxotherwordscommandline = 15;
    const std::string prognv = vt::pad(identity, 70);
    std::string errmes;
    vtstrt(prognv, "test", 1, 0, "KXPROG", 41000, errmes);
    return prognv;
}

}  // namespace vt_test
