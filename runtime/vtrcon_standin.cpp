// Stand-in until the run-control settings land.
#include "runtime/vtrcon_standin.hpp"

namespace {
// Keeps the stop state, the recovery mode and the report unit as file-local values that the
// setters write and the getters read back, starting with stop off, recovery on and no report.
char stop_flag = 'n';
char rec_flag = 'r';
char rpt_flag = 'n';
std::int32_t rpt_unit = -1;
}  // namespace

void vtsstp(bool isstop) { stop_flag = isstop ? 'y' : 'n'; }
void vtistp(bool& isstop) { isstop = stop_flag == 'y'; }
void vtsrec(bool isrec, std::string&) { rec_flag = isrec ? 'r' : 'n'; }
void vtrec(bool& isrec, std::string&) { isrec = rec_flag == 'r'; }
void vtsrpt(bool isrpt, std::int32_t rptun, std::string&) {
    rpt_flag = isrpt ? 'y' : 'n';
    if (isrpt) rpt_unit = rptun;
}
void vtrpt(bool& isrpt, std::int32_t& rptun, std::string&) {
    isrpt = rpt_flag == 'y';
    // Without a report the caller's rptun keeps its value.
    if (isrpt) rptun = rpt_unit;
}
