// Prompted input: answers of a given shape, asked again in recovery mode.
#include "files/prompted_input.hpp"

#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_array1.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_input.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"
#include "textdata/number_lists.hpp"

namespace {

using vt_output::vt_to_out_1;

bool recovery(std::string& errmes) {
    bool isrec = false;
    vtrec(isrec, errmes);
    return isrec;
}

}  // namespace

void vtincs(std::string& chstr, std::string& errmes, std::size_t width) {
    vt_callinfo::scope ci("VTINCS");
    bool doneok = false;
    vtinc2(0, chstr, doneok, errmes, width);
    if (!doneok) {
        errmes = "E-DONEOK problem";
        termination::error_stop("VTINCS", errmes, termination::prog_err_id);
    }
}

void ansck(char& choice, std::string_view chlist, std::string& errmes) {
    for (;;) {
        std::string line;
        vtincs(line, errmes, 1);
        choice = line.empty() ? ' ' : line[0];
        if (chlist.find(choice) != std::string_view::npos) return;
        const char swapped =
            vt::to_lower_ascii(choice) == choice ? vt::to_upper_ascii(choice) : vt::to_lower_ascii(choice);
        if (chlist.find(swapped) != std::string_view::npos) {
            choice = swapped;
            return;
        }
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, " Your choice '",
                               vt::trim_right(std::string(1, choice)), "' is not one of those expected.");
        if (chlist.size() <= 20) {
            vt_to_out_1(vt_output::out_mode::terminal, 0, str(" Your choice must be one of the following:"));
            std::string allowed;
            for (char c : chlist) allowed += std::string("  ") + c;
            vt_to_out_1(vt_output::out_mode::terminal, 0, str(allowed));
        }
        if (recovery(errmes)) {
            vt_to_out_1(vt_output::out_mode::terminal, 0, str("Please enter your choice again."));
            continue;
        }
        errmes = "E-Unexpected choice in batch";
        termination::error_stop("ANSCK ", errmes, termination::user_err_id);
        peret("ANSCK");
        return;
    }
}

void vtinnt(std::int32_t& value, std::string& errmes) {
    vt_callinfo::scope ci("VTINNT");
    vt::array1<std::int32_t> arr(1, 0);
    vtinia(1, arr, 1, 1, 1, errmes);
    value = arr(1);
}

void vtinim(std::int32_t& value, std::int32_t minval, std::string& errmes) {
    vt_callinfo::scope ci("VTINIM");
    for (;;) {
        vtinnt(value, errmes);
        if (value >= minval) return;
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                               "\\\\n Your response must be greater than or equal to ",
                               m_str::str_from_int(minval), ".");
        if (!recovery(errmes)) {
            termination::error_stop("VTINIM", errmes, termination::inp_non_recov_err_id);
            return;
        }
        vt_to_out_1(vt_output::out_mode::terminal, 0, str(" Please enter your response again."));
    }
}

void vtbet(std::int32_t low, std::int32_t high, std::int32_t& value, std::string& errmes) {
    vt_callinfo::scope ci("VTBET");
    const bool was_e = !errmes.empty() && errmes[0] == 'E';
    tstlei(low, high, "E 1 110", errmes);
    if (!was_e && !errmes.empty() && errmes[0] == 'E') {
        termination::error_stop("VTBET", errmes, termination::user_err_id);
        return;
    }
    for (;;) {
        vtinnt(value, errmes);
        if (value < low) {
            vt_output::vt_to_out_5(
                vt_output::out_mode::terminal, 0, "\\\\n Your input ", m_str::str_from_int(value),
                " is lower than expected.\\\\n  It must be at least ", m_str::str_from_int(low), ".");
        } else if (value > high) {
            vt_output::vt_to_out_5(
                vt_output::out_mode::terminal, 0, "\\\\n Your input ", m_str::str_from_int(value),
                " is larger than expected.\\\\n  It must not be more than ", m_str::str_from_int(high), ".");
        } else {
            return;
        }
        if (!recovery(errmes)) {
            errmes = "E-INVALID INPUT IN NON-RECOVERY MODE";
            termination::error_stop("VTBET ", errmes, termination::user_err_id);
            return;
        }
        vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0,
                               "\\\\n Please input the integer again.\\\\n  (It must be between ",
                               m_str::str_from_int(low), " and ", m_str::str_from_int(high), ".)");
    }
}

void vtisex(std::string& line, std::int32_t& newlen, std::string&) {
    vt_callinfo::scope ci("VTISEX", 3);
    const std::size_t width = line.size();
    newlen = static_cast<std::int32_t>(width);
    std::size_t from = 0;
    for (;;) {
        const std::size_t p = line.find('!', from);
        if (p == std::string::npos) return;
        if (p + 1 == width) {
            line[p] = ' ';
            newlen = static_cast<std::int32_t>(width) - 1;
            return;
        }
        if (line[p + 1] != '!') {
            for (std::size_t i = p; i < width; ++i) line[i] = ' ';
            newlen = static_cast<std::int32_t>(p);
            return;
        }
        // "!!": one "!" stays.
        if (p + 2 == width) {
            line[p + 1] = ' ';
            newlen = static_cast<std::int32_t>(p + 1);
            return;
        }
        line.erase(p + 1, 1);
        line.push_back(' ');
        newlen -= 1;
        from = p + 1;
    }
}
