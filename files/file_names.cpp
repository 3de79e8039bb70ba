// File names and what is attached to units.
#include "files/file_names.hpp"

#include <algorithm>
#include <cstdio>

#include "files/close_position.hpp"
#include "files/prompted_input.hpp"
#include "files/files_internal.hpp"
#include "files/unit_pool.hpp"
#include "platform/record_io.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/m_str.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

using files_internal::begins_e;
using files_internal::i6;

namespace {




// Name of the file connected to the unit; false when the inquiry finds none.
bool unit_file_name(std::int32_t unit, std::string& name) {
    vtio::UnitInfo info;
    // Cleared first, so name is empty whenever the result is false. The result can be true with an
    // empty name as well, a case vtiefn tests for.
    name.clear();
    if (!vtio::inquire_unit(unit, info) || !info.opened) return false;
    name = info.name;
    return true;
}

// Both callers pass 0 as ios, because unit_file_name tells them just true or false and no status.
void inquire_error_lines(std::int32_t unit, std::int32_t ios) {
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(" "));
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("   ** INQUIRE ERROR on unit number "),
                           str(i6(unit)), str("."));
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("      (IOSTAT value is "), str(i6(ios)),
                           str(".)"));
}

}  // namespace

std::int32_t nlfnam(std::string_view name, std::int32_t maxlen, std::string& errmes) {
    (void)maxlen;
    (void)errmes;
    // Trailing blanks do not count: abc followed by two blanks gives 3. A blank or empty name
    // gives 1, not 0.
    return std::max<std::int32_t>(1, static_cast<std::int32_t>(vt::len_trim(name)));
}

void vttun(std::int32_t unit) {
    vt_callinfo::scope ci("VTTUN");
    // The description is fetched with a local error text, so trouble with it stays in this report.
    // err starts blank, and its first character decides below whether the description is shown.
    // Pool units run from iustart + 1 to iustart + unit_slots.
    std::string desc(6, ' ');
    std::string err(70, ' ');
    std::int32_t u = unit;
    // a unit outside the pool has no description; the report must not stop the run itself
    if (unit > iustart && unit <= iustart + vtbas1_variables::unit_slots) vtuni2("desc", u, desc, err);
    else err = "E - LUNIT does not exist";
    if (!err.empty() && err[0] == ' ' && !vt::is_blank(desc))
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("  [Unit is "), str(desc), str("]"));
    std::string name;
    if (unit_file_name(unit, name)) {
        vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, str("  File is: "), str(name));
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, str(" "));
    }
}

// Sets isfileattached in each case; what else happens without a file depends on the state at
// entry. Without erroriffail it returns silently. When errmes already holds an error, or the run
// is stopping, it prints the message and what is known of the unit and returns with errmes
// unchanged. Otherwise it sets errmes and stops the run itself.
void vtflatun(std::int32_t thisunit, bool erroriffail, std::string_view typeerroriffail, bool& isfileattached,
              std::string& errmes) {
    vt_callinfo::scope ci("VTFLATUN");
    bool stopping = false;
    vtistp(stopping);
    const bool fatal = begins_e(errmes);
    vtio::UnitInfo info;
    isfileattached = vtio::inquire_unit(thisunit, info) && info.opened;
    if (isfileattached || !erroriffail) return;

    const str u = m_str::str_from_int(thisunit);
    if (fatal || stopping) {
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                               str("[VTFLATUN. %% There is no file connected to unit "), u, str("]"));
        vttun(thisunit);
        if (fatal) return;
    } else {
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                               str("[ %% There is no file connected to unit "), u, str("]"));
        vttun(thisunit);
    }
    if (stopping) return;
    errmes = "E-No file connected to unit";
    // The word fatal, trailing blanks aside, makes this a user error; other words make it a
    // program error.
    termination::error_stop("VTFLATUN", errmes,
                            vt::trim_right(typeerroriffail) == "fatal" ? termination::user_err_id
                                                                       : termination::prog_err_id);
}

void vtflexst(std::string_view filename, bool& fileexists, std::string& errmes) {
    // know tells whether the test could be made at all, so fileexists has a meaning just when know
    // comes back true.
    bool know = false;
    vtjobs::vtfileexists(filename, know, fileexists, errmes);
    if (!know) {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               str("\\\\n  Non-portable routine VTFileExists does not know how to test for file\\\\n "
                                   "existence in this implementation.\\\\n"));
        errmes = "E-VTFileExists not implemented";
        termination::error_stop("VTFLEXST", errmes, termination::prog_err_id);
    }
}

namespace {

// Shows the two names as vtflpn holds them at that moment, after the steps already taken, so they
// may differ from what the caller passed. fullname is left as it was.
void flpn_illegal(const std::string& d, const std::string& r, const std::string& text, std::string& errmes) {
    vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0,
                           str("\\\\n Making full path name. Illegal combination:\\\\n DirectoryName="),
                           str("\"" + d + "\""), str(", \\\\n RelativeName="), str("\"" + r + "\""),
                           str("\\\\n"));
    errmes = text;
    termination::error_stop("VTFLPN", errmes, termination::prog_err_id);
    peret("VTFLPN");
}

void flpn_too_long(std::size_t len, std::size_t limit, std::string& fullname, std::string& errmes) {
    // Emptied so that the caller does not go on with an old name.
    fullname.clear();
    vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, str("Length "),
                           m_str::str_from_int(static_cast<std::int32_t>(len)),
                           str(" of output name is larger than the allowed maximum of "),
                           m_str::str_from_int(static_cast<std::int32_t>(limit)), str("."));
    errmes = "E-Output name too long";
    termination::error_stop("VTFLPN", errmes, termination::user_err_id);
}

}  // namespace

// Moves the leading parts of r onto d one by one, and takes a part off d for each leading ..,
// until r is a plain name. With /runs/a and ../b/m, d becomes /runs and then /runs/b, and the
// result is /runs/b/m. This is work on text alone: the directory need not exist, and links are not
// followed.
void vtflpn(std::string_view directoryname, std::string_view relativename, std::string& fullname,
            std::string& errmes, std::size_t fullname_width) {
    const char dir_sep = files_internal::dir_separator();
    // A width below 512 does not tighten the limit, so a caller with a shorter field has to check
    // the length itself.
    const std::size_t limit = std::max<std::size_t>(512, fullname_width);
    std::string d(vt::trim_right(directoryname));
    std::string r(vt::trim_right(relativename));
    // With an empty d the name m would come out as /m, a file in the root.
    if (d.empty()) d = " ";

    // Each pass that goes on takes at least one character off r, so the loop ends.
    for (;;) {
        // Trailing separators go; a directory made of separators alone is the root.
        bool root = false;
        // root is true just when taking off separators has emptied d. d stays empty then, so that
        // d, separator and m join to /m and not //m.
        while (!d.empty() && d.back() == dir_sep) {
            d.pop_back();
            root = d.empty();
        }
        if (!r.empty() && r[0] == dir_sep) {  // already absolute
            if (r.size() > limit) return flpn_too_long(r.size(), limit, fullname, errmes);
            fullname = r;
            return;
        }
        if (r.size() >= 2 && r[0] == '.' && r[1] == dir_sep) {
            r = r.substr(2);
            // The loop above emptied d; the separator is put back so that the next pass sees the
            // root again.
            if (root) d = std::string(1, dir_sep);
            continue;
        }
        if (r.size() >= 3 && r[0] == '.' && r[1] == '.' && r[2] == dir_sep) {
            std::size_t p = d.rfind(dir_sep);
            // Going up needs a separator in d: from /runs it leads to the root, but from runs
            // alone, or from the root itself, there is nowhere to go.
            if (root || p == std::string::npos) {
                return flpn_illegal(root ? std::string(1, dir_sep) : d, r,
                                    std::string("E-Expect ") + dir_sep + " in DirectoryName here", errmes);
            }
            d = d.substr(0, p);
            // For /runs nothing is left before the separator, which means the root, so it is
            // written as the separator.
            if (d.empty()) d = std::string(1, dir_sep);
            r = r.substr(3);
            continue;
        }
        // The forms ./ and ../ are handled above. What still begins with a point is a bare . or ..
        // or a name such as .profile, and all of these are refused.
        if (!r.empty() && r[0] == '.')
            return flpn_illegal(root ? std::string(1, dir_sep) : d, r, "E-Unexpected RelativeName starting with .",
                                errmes);

        std::size_t s = r.find(dir_sep);
        // No separator is left, so r is the last part. An empty r ends here too, and /runs then
        // gives /runs/ with the separator at its end.
        if (s == std::string::npos) {
            std::string result = d + dir_sep + r;
            if (result.size() > limit) return flpn_too_long(result.size(), limit, fullname, errmes);
            fullname = result;
            return;
        }
        // the first part of r becomes a subdirectory of d
        std::string nd = d + dir_sep + r.substr(0, s);
        // The limit holds for the directory at each step and not just for the final name, although
        // a later .. could make it shorter again.
        if (nd.size() > limit) return flpn_too_long(nd.size(), limit, fullname, errmes);
        d = nd;
        r = r.substr(s + 1);
    }
}

void vtflfn(std::string_view directoryname, std::string_view shortfilename, std::string& fullfilename,
            std::string& errmes, std::size_t fullname_width) {
    vt_callinfo::scope ci("VTFLFN");
    vtflpn(directoryname, shortfilename, fullfilename, errmes, fullname_width);
}

void vtfnrp(std::string_view fldesc, std::int32_t flunit, std::string& errmes) {
    vt_callinfo::scope ci("VTFNRP");
    bool stopping = false;
    vtistp(stopping);
    // Remembered so that an error brought by vtrpt can be told from one the caller already had.
    const bool was_e = begins_e(errmes);
    bool isrpt = false;
    std::int32_t rptun = -1;
    vtrpt(isrpt, rptun, errmes);
    if (!was_e && begins_e(errmes)) {
        // When the run is already stopping, the error from vtrpt does not end the work here, and
        // the name can still go to the report.
        if (!stopping) {
            peret("VTFNRP");
            return;
        }
    }
    if (!isrpt) return;
    std::string name;
    if (!unit_file_name(flunit, name)) {
        // An earlier error is kept: the missing name is then passed over in silence, so that it
        // does not replace the first message.
        if (!was_e) {
            inquire_error_lines(flunit, 0);
            errmes = "E-INQUIRE ERROR";
            peretm("VTFNRP", errmes);
        }
        return;
    }
    std::string line = std::string(fldesc) + " = " + name;
    if (line.size() > 612) line.resize(612);
    vt_output::vt_to_out_1(vt_output::out_mode::file, rptun, str(line));
}

void vtiefn(std::int32_t outun, std::int32_t filun, std::string_view mes, std::string& errmes) {
    std::string name;
    const bool have = unit_file_name(filun, name);
    const std::size_t n = vt::len_trim(name);
    // A unit without a file and a file with a blank name are treated alike. An error already in
    // errmes is left alone and nothing is printed.
    if (!have || n == 0) {
        if (!begins_e(errmes)) {
            inquire_error_lines(filun, 0);
            vttios(0);
            errmes = "E-INQUIRE ERROR";
            peretm("VTIEFN", errmes);
        }
        return;
    }
    vtienm(outun, name, mes, errmes);
}

void vtienm(std::int32_t outun, std::string_view name, std::string_view mes, const std::string& errmes) {
    const std::string nm(vt::trim_right(name));
    const std::size_t n = nm.size();
    const std::string m(mes);
    std::string l1, l2;
    if (outun == 0) {
        // The brackets, quotes, blank and point add 6 characters, so 71 for text and name together
        // make a line of 77. mes counts with its trailing blanks, the name without them.
        if (m.size() + n <= 71) l1 = "(" + m + " '" + nm + "'.)";
        else {
            l1 = "(" + m;
            l2 = " '" + nm + "'.)";
        }
    } else {
        // This form begins with an exclamation mark and a blank, hence the + 2. Text and name may
        // take 69 characters together, which again makes a line of 77.
        if (m.size() + n + 2 < 72) l1 = "! (" + m + " '" + nm + "'.)";
        else {
            l1 = "! (" + m;
            l2 = "! '" + nm + "'.)";
        }
    }
    vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, outun, str(l1));
    if (!l2.empty()) {
        // With an error in errmes the second line goes out as built; otherwise it gets one more
        // blank in front.
        if (begins_e(errmes)) vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, outun, str(l2));
        else
            vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, outun,
                                   str(" " + std::string(vt::trim_right(l2))));
    }
}

void vtdfnm(bool& tryag, std::string& errmes) {
    bool rec = false;
    vtrec(rec, errmes);
    // When vtrec says no, the question is not asked: the run is stopped and tryag is not set here.
    if (!rec) {
        termination::error_stop("VTDFNM", errmes, termination::inp_non_recov_err_id);
        return;
    }
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           str("\\\\n Do you wish to enter a different file name?    [Y/n]"));
    char choice = ' ';
    ansck(choice, " yn", errmes);
    // Just n ends the attempts. A blank answer counts as yes, in line with the capital Y in the
    // prompt.
    if (choice == 'n') {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               str("  (Not attempting again to open the file.)"));
        tryag = false;
    } else {
        tryag = true;
    }
}
