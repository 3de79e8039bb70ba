// A fresh run for the end-of-run tests: settings, warning counts, registry and call stack as
// start-up leaves them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/fp_flags.hpp"
#include "runfiles/mslave.hpp"
#include "runtime/termination.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace vt_test {

inline constexpr std::string_view program_label = "KX_PROGRAM";

inline void start_run(const std::vector<std::string>& args = {}) {
    vtbas1_variables::reset();
    vtfp::clear_flags();
    mslave::isslave = false;
    vtrun::apply_defaults(1);
    std::string em;
    vtssil(false, em);
    termination::reset();
    termination_types::reset();
    vt_callinfo::init_callinfo(0.05f, false, 55, args);
    vt_callinfo::callinfo_push(program_label);
    termination::vtwrn("st", 0, "general");
}

}  // namespace vt_test
