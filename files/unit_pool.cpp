// The unit pool: 1024 slots carrying units 51..1074.
#include "files/unit_pool.hpp"

#include <cstdio>

#include "platform/record_io.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace vb = vtbas1_variables;

namespace {

constexpr char tc_yes = 'y';
constexpr char tc_no = 'n';
constexpr char tc_unset = '?';
constexpr int no_slot = 0;

// Slot (1..1024) carrying `unit`, 0 when none.
int slot_of(std::int32_t unit) {
    for (int i = 1; i <= vb::unit_slots; ++i)
        if (vb::vtunitnumber[i - 1] == unit) return i;
    return no_slot;
}

void fill_unit_numbers() {
    for (int i = 1; i <= vb::unit_slots; ++i) vb::vtunitnumber[i - 1] = iustart + i;
}

}  // namespace

void vtuni2(std::string_view action, std::int32_t& unit, std::string& undesc, std::string& errmes) {
    vt_callinfo::scope ci("VTUNI2");
    fill_unit_numbers();
    const std::string_view act = vt::trim_right(action);

    if (act == "w?") {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               str(" VTUNI2 called with invalid action = (w?)"));
        termination::error_stop("VTUNI2", "E - bad VTUNIT action (w?)", termination::prog_err_id);
        return;
    }
    if (act == "begin") {
        for (int i = 0; i < vb::unit_slots; ++i) {
            vb::unitalloc[i] = false;
            vb::istempcopyopen[i] = tc_unset;
        }
        return;
    }
    if (act == "new") {
        for (int i = 1; i <= vb::unit_slots; ++i) {
            if (vb::unitalloc[i - 1]) continue;
            unit = vb::vtunitnumber[i - 1];
            vb::unitalloc[i - 1] = true;
            vb::undsc[i - 1] = vt::pad(undesc, 6);
            vb::unitwidth[i - 1] = unitwide;
            vb::istempcopyopen[i - 1] = tc_no;
            vb::vtishafile[i - 1] = false;
            return;
        }
        termination::error_stop("VTUNI2", "E - No unit numbers left", termination::user_err_id);
        return;
    }
    const bool known = act == "end" || act == "desc" || act == "tempcopy" || act == "nottempc" ||
                       act == "tempc?" || (!act.empty() && act[0] == 'w');
    if (!known) {
        termination::error_stop("VTUNI2", "E - Unexpected Action - " + std::string(action),
                                termination::user_err_id);
        return;
    }

    const int pos = slot_of(unit);
    if (pos == no_slot) {
        termination::error_stop("VTUNI2", "E - LUNIT does not exist", termination::user_err_id);
        return;
    }
    if (vb::vtunitnumber[pos - 1] != unit) {
        termination::error_stop("VTUNI2", "E-Unexpected VTUnitNumber(POS)", termination::prog_err_id);
        return;
    }
    const int s = pos - 1;

    if (act == "end") {
        // A unit whose file is still open (its close failed and was reported) stays handed out
        // with its marks, so that the closing at the end of the run still finds them.
        if (vtio::is_open(unit)) return;
        vb::unitalloc[s] = false;
        vb::istempcopyopen[s] = tc_unset;
        vb::vtishafile[s] = false;
    } else if (act == "width") {
        unit = vb::unitwidth[s];
    } else if (act[0] == 'w') {
        // digits after the w; at least one character is taken
        std::string_view digits = act.size() > 1 ? act.substr(1) : std::string_view(" ");
        // read as 8 bytes, so that a huge number is capped rather than wrapped
        std::int64_t w = 0;
        vtchti8(digits, w, errmes);
        if (w < 0) return;  // not a number: reported, width left as it was
        vb::unitwidth[s] = static_cast<std::int32_t>(w > unitnwide ? unitnwide : w);
    } else if (act == "desc") {
        undesc = vb::undsc[s];
    } else if (act == "tempcopy") {
        vb::istempcopyopen[s] = tc_yes;
    } else if (act == "nottempc") {
        vb::istempcopyopen[s] = tc_no;
    } else if (act == "tempc?") {
        const char st = vb::istempcopyopen[s];
        if (st == tc_yes || st == tc_no) {
            undesc = std::string(1, st);
        } else {
            char num[16];
            std::snprintf(num, sizeof num, "%6d", unit);
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(" "));
            vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, str("VTUNI2. ACTION=tempc?. UNIT="),
                                   str(num), str(". UNDESC="), str(vb::undsc[s]));
            termination::error_stop("VTUNI2",
                                    std::string("E-Unexpected value \"") + st + "\" in IsTempCopyOpen array",
                                    termination::prog_err_id);
        }
    }
}

void vtuni2(std::string_view action, std::int32_t& unit, const char* undesc, std::string& errmes) {
    std::string d(undesc != nullptr ? undesc : "");
    vtuni2(action, unit, d, errmes);
}

void vtunit(std::string_view action, std::int32_t& unit, std::string& errmes) {
    vt_callinfo::scope ci("VTUNIT");
    const std::string_view act = vt::trim_right(action);
    if (act == "desc" || act == "tempcopy" || act == "nottempc" || act == "tempc?") {
        termination::error_stop("VTUNIT", "E-Unexpected ACTION:" + std::string(action), termination::prog_err_id);
        return;
    }
    std::string blank(6, ' ');
    vtuni2(action, unit, blank, errmes);
}

namespace vtbas1_procedures {

namespace {
// Handed-out slot (0-based) carrying `unitnumber`, -1 when none.
int handed_out_slot(std::int32_t unitnumber) {
    for (int i = 0; i < vb::unit_slots; ++i)
        if (vb::unitalloc[i] && vb::vtunitnumber[i] == unitnumber) return i;
    return -1;
}
}  // namespace

void setvtishafile(std::int32_t unitnumber, bool ishafile, std::string& errmes) {
    const int s = handed_out_slot(unitnumber);
    if (s < 0) {
        errmes = "E-Unit not allocated";
        termination::error_stop("SetVTIsHAFile", errmes, termination::prog_err_id);
        return;
    }
    vb::vtishafile[s] = ishafile;
}

void getvtishafile(std::int32_t unitnumber, bool& ishafile, std::string& errmes) {
    const int s = handed_out_slot(unitnumber);
    if (s < 0) {
        errmes = "E-Unit not allocated";
        termination::error_stop("GetVTISHAFile", errmes, termination::prog_err_id);
        return;
    }
    ishafile = vb::vtishafile[s];
}

}  // namespace vtbas1_procedures
