// Stand-in until prompted input lands.
#include "files/prompted_input_standin.hpp"

#include <iostream>

#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"

// Reads answers from standard input, either as one character checked against a list or as a whole
// line. ansck keeps asking until a character fits and makes a fatal stop when recovery mode is off
// or the input is used up. vtincs accepts whatever the line holds and stops only when no line can
// be read.
void ansck(char& choice, std::string_view chlist, std::string& errmes) {
    for (;;) {
        std::string line;
        // An empty line and the end of input both become a blank, which is accepted when chlist
        // contains one.
        if (!std::getline(std::cin, line)) line.clear();
        choice = line.empty() ? ' ' : line[0];
        if (chlist.find(choice) != std::string_view::npos) return;
        char swapped = vt::to_lower_ascii(choice) == choice ? vt::to_upper_ascii(choice) : vt::to_lower_ascii(choice);
        if (chlist.find(swapped) != std::string_view::npos) {
            choice = swapped;
            return;
        }
        vt_output::vt_to_out_3('t', 0, str(" Your choice '"), str(vt::trim_right(std::string(1, choice))),
                               str("' is not one of those expected."));
        if (chlist.size() <= 20) {
            vt_output::vt_to_out_1('t', 0, str(" Your choice must be one of the following:"));
            std::string l;
            for (char c : chlist) l += std::string("  ") + c;
            vt_output::vt_to_out_1('t', 0, str(l));
        }
        bool rec = false;
        vtrec(rec, errmes);
        // Without the good() test the end of input would be taken as a blank again and again, and
        // the loop would not end.
        if (rec && std::cin.good()) {
            vt_output::vt_to_out_1('t', 0, str("Please enter your choice again."));
            continue;
        }
        errmes = "E-Unexpected choice in batch";
        termination::error_stop("ANSCK ", errmes, termination::user_err_id);
        return;
    }
}

void vtincs(std::string& chstr, std::string& errmes, std::size_t width) {
    vt_callinfo::scope ci("VTINCS");
    std::string line;
    if (!std::getline(std::cin, line)) {
        errmes = "E-DONEOK problem";
        termination::error_stop("VTINCS", errmes, termination::prog_err_id);
        return;
    }
    // The carriage return goes before the cut, so it does not use up one of the width characters.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > width) line.resize(width);
    chstr = line;
}
