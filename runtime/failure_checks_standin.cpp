// Stand-in for the consistency checks until their real home lands.
#include "runtime/failure_checks_standin.hpp"

#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

// Checks integers against a limit and stops the run with an explanation when the limit is broken.
// A coded position from the caller is decoded by dcdev into the text of the stop.
void dcdev(std::string_view errval, std::string& errmes) {
    const std::size_t n = errval.size();
    if (n == 0) return;
    if (n == 1) {
        errmes = std::string(errval);
    } else if (n <= 3) {
        errmes = std::string(errval.substr(0, 1)) + "- TYPE:" + std::string(errval.substr(1));
    } else {
        // "E 1 110" splits into "E", " 1" and " 110", giving "E--TYPE: 1  POSITION: 110".
        errmes = std::string(errval.substr(0, 1)) + "--TYPE:" + std::string(errval.substr(1, 2)) +
                 "  POSITION:" + std::string(errval.substr(3));
    }
}

void tstlei(std::int32_t n1, std::int32_t n2, std::string_view errval, std::string& errmes) {
    // The code is tested before the numbers, so a bad one is reported even when n1 and n2 are in
    // order.
    if (errval.empty() || errval[0] != 'E') {
        vt_output::vt_to_out_3('t', 0, " %%WARNING in subroutine 'TSTLEI'\\\\n  ERRVAL is \\\\b'",
                               std::string(vt::trim_right(errval)), "'.");
        termination::vtwrn("in", 1);
        // Only the first letter is replaced, so the rest of an earlier message survives behind the
        // E.
        if (errmes.empty()) errmes = "E";
        else errmes[0] = 'E';
        return;
    }
    if (n1 <= n2) return;
    vt_output::vt_to_out_5('t', 0, "\\\\n %% One integer with value ", m_str::str_from_int(n1),
                           "\\\\b  should not have been greater than ", m_str::str_from_int(n2), ".\\\\n");
    dcdev(errval, errmes);
    if (!errmes.empty() && errmes[0] == 'E') termination::error_stop("TSTLEI", errmes, termination::prog_err_id);
}

void incpar(std::int32_t testva, std::int32_t parval, std::string_view parnam, std::string&) {
    // A parameter equal to the needed value is enough.
    if (parval >= testva) return;
    vt_output::vt_to_out_7('t', 0, "\\\\n (Parameter problem with '", std::string(vt::trim_right(parnam)),
                           "'.)\\\\n (Current value is ", m_str::str_from_int(parval), " but should be at least ",
                           m_str::str_from_int(testva), ".)\\\\n");
    termination::error_stop("INCPAR", "E-Parameter value problem", termination::prog_err_id);
}
