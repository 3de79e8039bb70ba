// Stand-in until the clock routines land.
#include "runtime/clock_standin.hpp"

#include <cstdio>

#include "platform/kernel.hpp"
#include "runtime/vt_output.hpp"

// Formats the local time as a stamp and passes the first of the end-of-run lines to the output,
// leaving errmes unchanged in both routines.
void vttdc(std::string& tmdate, std::string& errmes) {
    (void)errmes;
    static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const vtkern::DateTime t = vtkern::local_now();
    char buf[64];
    // A month outside 1 to 12 is shown as JAN, which keeps the index inside the table; month 3
    // takes index 2, MAR.
    std::snprintf(buf, sizeof buf, "at %02d:%02d:%02d on %02d-%s-%04d", t.hour, t.minute, t.second, t.day,
                  months[(t.month >= 1 && t.month <= 12) ? t.month - 1 : 0], t.year);
    tmdate = buf;
}

void vtrelaps(std::string_view line1, std::string_view, std::string_view, std::string_view, std::int32_t,
              std::int32_t, std::int32_t, std::string& errmes) {
    (void)errmes;
    vt_output::vt_to_out_1('t', 0, str(line1));
}
