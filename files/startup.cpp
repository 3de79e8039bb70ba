// Program start-up and its small services.
#include "files/startup.hpp"

#include "files/basic_options.hpp"
#include "files/command_line.hpp"
#include "files/creation_info.hpp"
#include "files/log_report.hpp"
#include "files/unit_pool.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_clock.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace vb = vtbas1_variables;

namespace {

// Brings a run to a known state and announces it. vtstrt drives the sequence: settings, clock,
// program name, unit pool and log, then the command line and, where called for, vtcbop, and last
// the lines that identify the program and its surroundings. The program name lives in a fixed
// field of the settings text, which vtsprn writes and vtprn reads. Positions in that text count
// from 1, hence the - 1 in the string calls.
constexpr int program_name_position = 31;
constexpr std::size_t program_name_width = 8;
constexpr int start_day_position = 49;
constexpr int start_year_position = 50;

// Day of the year and year of the run's start, when the clock gives a date.
void store_start_date(std::string& errmes) {
    std::string date;
    vtdate(date, errmes);
    // Padding to 11 keeps the substr calls in range when the date is short or empty. The day comes
    // from columns 1 to 2, the month from 4 to 6 and the year from 8 to 11.
    date = vt::pad(date, 11);
    bool dok = false, mok = false, yok = false;
    std::int32_t day = 0, month = 0, year = 0;
    vtctip(vt::trim(date.substr(0, 2)), dok, day, errmes);
    vtctip(vt::trim(date.substr(7, 4)), yok, year, errmes);
    vtcmn(date.substr(3, 3), month, mok, errmes);
    // A date that is only partly readable is not stored, so the day and year settings are changed
    // together or not at all.
    if (dok && mok && yok) {
        vtruni::value(start_day_position) = vtdno(month, day, year);
        vtruni::value(start_year_position) = year;
    }
}

}  // namespace

void vtsprn(std::string_view prname) {
    // A name such as abc becomes ABC and five blanks, so nothing of a longer earlier name is left
    // in the field.
    const std::string name = vt::upper_ascii(vt::pad(prname, program_name_width));
    vtrun::vtrcon.replace(program_name_position - 1, program_name_width, name);
}

void vtprn(std::string& prname, std::size_t width) {
    prname = vt::pad(vtrun::vtrcon.substr(program_name_position - 1, program_name_width), width);
}

void echprv(std::string_view prognv, std::string& errmes) {
    vt_callinfo::scope ci("ECHPRV");
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           str("\\\\n" + std::string(vt::trim_right(vt::pad(prognv, 70)))));
    vt_output::vt_to_out_1(
        vt_output::out_mode::terminal, 0,
        str("  This program accesses some of the routines in the Vortane software release"));
    std::string releas;
    relinf(releas, errmes);
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           str(std::string(vt::trim_right(vt::pad(releas, 70))) + "\\\\n"));
}

void vttoac(vt_output::out_mode act, std::int32_t unit, std::int32_t dim,
            const vt::array1<std::string>& array, std::int32_t start, std::int32_t number,
            std::string& errmes) {
    vt_callinfo::scope ci("VTTOAC");
    // An E message brought in by the caller is noted first, so that only an error raised by the
    // tests below stops the run. With start 3 and number 4 the third test compares the last index,
    // 6, with dim. A number of 0 writes nothing.
    const bool was_e = !errmes.empty() && errmes[0] == 'E';
    tstlei(0, number, "E 1 110", errmes);
    tstlei(1, start, "E 1 120", errmes);
    tstlei(start + number - 1, dim, "E 1 130", errmes);
    if (!was_e && !errmes.empty() && errmes[0] == 'E') {
        termination::error_stop("VTTOAC", errmes, termination::user_err_id);
        return;
    }
    for (std::int32_t i = start; i < start + number; ++i) vt_output::vt_to_out_1(act, unit, str(array(i)));
}

void vtstrt(std::string_view prognv, std::string_view notice, std::int32_t noticeflag, std::int32_t optflag,
            std::string_view prname, std::int32_t prveri, std::string& errmes) {
    vt_callinfo::scope ci("VTSTRT");
    // Settings, clock stamps, program name, unit pool and warning counts.
    errmes = std::string(70, ' ');
    // The defaults come before the steps that store the start date and program name, which might
    // otherwise be overwritten.
    vtrun::apply_defaults(prveri);
    nd_random_number::seed_random();
    store_start_date(errmes);
    vtielaps(vb::runstartyear, vb::runstartdayno, vb::runstartsecondsno, errmes);
    vtsprn(prname);
    termination::vtwrn("st", 0);
    std::int32_t unit = 0;
    vtunit("begin", unit, errmes);
    basic_options::reset();
    vtscmp(errmes);

    // From here on everything written also reaches a log.
    vttlog(prognv, errmes);
    vtpcml(prname, errmes);

    if (optflag != 0 || vb::sticml || vb::logcml || vb::loncml) {
        // jstcml is true when optflag is 0, because then only the command line led here, or when
        // the command line gave files or other words. With optflag 1 and none of these it is
        // false.
        const bool jstcml = optflag == 0 || vb::pgnuminfiles > 0 || vb::pgnumoutfiles > 0 ||
                            vb::pgnumotherwordscommandline > 0;
        vtcbop(prognv, true, jstcml, errmes);
    }

    // Identity, directory, compiler, libraries and system.
    echprv(prognv, errmes);
    if (noticeflag != 0)
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               str(" Notice: " + std::string(vt::trim_right(vt::pad(notice, 9)))));
    vtpncd(errmes);
    std::string cmpile, version;
    vtccmp(cmpile, errmes);
    vtccver(version, errmes);
    vt_output::vt_to_out_1(
        vt_output::out_mode::terminal, 0,
        str(std::string(vt::trim_right(" Ardemos compiler = " + vt::pad(cmpile, 6) + vt::pad(version, 50)))));
    vt_echo_omp_info(errmes);
    vt_echo_svn_rev();
    vteopsys(errmes);
    vb::arithmeticproblemfatal = true;
    // The count is cleared as the last step, so problems counted during start-up are not carried
    // into the program's own work.
    vb::numberarithmeticproblemsfound = 0;
}
