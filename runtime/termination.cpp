// Fatal stop and orderly end of a run. (First cut: the final lines and the exit code.)
#include "runtime/termination.hpp"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace termination {

namespace {
std::map<std::string, std::int32_t>& warning_counts() {
    static std::map<std::string, std::int32_t> counts;
    return counts;
}
bool internal_error_seen = false;
}  // namespace

int exit_code_for(std::string_view errmes, bool internal_error) {
    if (internal_error) return exit_internal;
    if (errmes.size() >= 2 && errmes[0] == 'E' && errmes[1] == '2') return exit_error2;
    if (!errmes.empty() && errmes[0] == 'E') return exit_error;
    return exit_ok;
}

void print_original_err_format(std::string_view caller, std::string_view errmes) {
    vt_output::vt_to_out_1('t', 0, str(" "));
    vt_output::vt_to_out_1('t', 0, str("(ERROR RETURN FROM ROUTINE:" + std::string(caller) + ")"));
    vt_output::vt_to_out_1('t', 0, str("(" + std::string(vt::trim(errmes)) + ")"));
}

void error_stop(std::string_view caller, std::string_view errmes, std::int32_t error_type,
                std::optional<std::int32_t>, std::optional<std::int32_t>) {
    std::string w;
    if (!errmes.empty() && errmes[0] == 'E') {
        w = std::string(errmes);
    } else {
        w = "E-" + std::string(vt::trim_left(errmes));
    }
    if (vt::is_blank(errmes)) w = "E-Internal error";
    if (error_type == prog_err_id) internal_error_seen = true;
    print_original_err_format(caller, w);
    vtstop(w);
}

void vtstop(std::string_view errmes) {
    vt_output::vt_to_out_1('t', 0, str(" "));
    if (!errmes.empty() && errmes[0] == 'E') {
        vt_output::vt_to_out_1('t', 0, str(" (The program terminated with an error.)"));
    } else {
        vt_output::vt_to_out_1('t', 0, str(" (The program has completed without error.)"));
    }
    std::fflush(stdout);
    std::exit(exit_code_for(errmes, internal_error_seen));
}

void vtwrn(std::string_view action, std::int32_t counter, std::string_view wtype) {
    std::string key(wtype);
    if (action == "in") {
        warning_counts()[key] += counter;
    } else if (action == "st") {
        warning_counts()[key] = counter;
    } else {
        vt_output::vt_to_out_1('t', 0, str("Unknown argumnet in VTWRN for action: " + std::string(action)));
        std::fflush(stdout);
        std::exit(exit_internal);
    }
}

}  // namespace termination
