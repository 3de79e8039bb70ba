// The refusal of typed or stored text: echo, marker line, explanation.
#include "closure/refused_text.hpp"

#include <algorithm>

#include "runtime/failure_reports.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"

namespace refused_text {

// Writes refused text back as an echo, a marker line and an explanation, and ends the run where it
// cannot go on. The marker is built column by column from the echoed line, so that it falls under
// the offending word. The recovery test decides between a stop and a false result.
void report(std::string_view line, std::int32_t wordstart, std::int32_t maxcol, std::string_view explanation,
            std::string& errmes, std::size_t widest) {
    const std::int32_t col = wordstart < 1 ? 1 : wordstart;
    tstlei(col, maxcol, "E 1 410", errmes);
    std::string marker;
    // Columns past the end of the line get blanks. For a tabulator followed by abc and wordstart
    // 3, the marker is a tabulator, a blank and the question mark, under b.
    for (std::int32_t i = 1; i < col; ++i) {
        const auto at = static_cast<std::size_t>(i - 1);
        marker += at < line.size() && line[at] == '\t' ? '\t' : ' ';
    }
    marker += '?';
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, vt::trim_right(line));
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, marker);
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                           vt::trim_right(explanation.substr(0, std::min(explanation.size(), widest))));
}

bool in_recovery(std::string& errmes) {
    bool isrec = false;
    vtrec(isrec, errmes);
    return isrec;
}

void internal_stop(std::string_view routine, std::string_view text, std::string& errmes) {
    errmes = text;
    termination::error_stop(routine, errmes, termination::prog_err_id);
}

bool stop_unless_recovery(std::string_view routine, std::string_view why, std::string& errmes) {
    if (!in_recovery(errmes)) {
        errmes = why;
        termination::error_stop(routine, errmes, termination::inp_non_recov_err_id);
    }
    return false;
}

}  // namespace refused_text
