// Solution and file settings of a run and the history lines of new files.
#include "cmdfile/file_settings.hpp"

#include <algorithm>
#include <functional>
#include <vector>

#include "closure/solution_records.hpp"
#include "closure/vtdt4b.hpp"
#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/cmf_root.hpp"
#include "cmdfile/cplog.hpp"
#include "cmdfile/kxrcw1.hpp"
#include "cmdfile/kxrcw2.hpp"
#include "cmdfile/newtrptlog.hpp"
#include "cmdfile/solution_method.hpp"
#include "files/close_position.hpp"
#include "files/creation_info.hpp"
#include "files/file_names.hpp"
#include "files/kxdebg.hpp"
#include "files/open_files.hpp"
#include "files/prompted_input.hpp"
#include "files/startup.hpp"
#include "files/temp_delete_copy.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/typed_get_put.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "manualrefs/vtmanref.hpp"
#include "memory/kxmemwf.hpp"
#include "memory/kxrun1.hpp"
#include "modeltables/kxbas1.hpp"
#include "platform/file_identity.hpp"
#include "platform/record_io.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/mslave.hpp"
#include "runfiles/run_file_guard.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_clock.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vt_words.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace {

// Longest file name handled here. Names built on the Solution root are refused beyond it by
// root_name, while names built on the Command file's root are shortened by cut.
constexpr std::size_t name_width = 512;
// Room for history lines, given to wrhist and checked while a long Command file name is spread
// over several lines.
constexpr std::int32_t mmhist = 20;
// Attempts at opening the RDT file before the run stops.
constexpr std::int32_t rdt_tries = 30;
// Limit for an assertion-failure file name without its suffix: 508 characters and ".har" make 512.
constexpr std::size_t assert_fail_cut = 508;

using vt_output::say;

// Leaves the text in errmes and reports under KXONDF, whichever step called. Control can come back
// from error_stop in recovery mode, so a step with more to do must return after calling this.
void stop(std::string& errmes, std::string_view text,
                           std::int32_t cls = termination::user_err_id) {
    errmes = std::string(text);
    termination::error_stop("KXONDF", errmes, cls);
}

std::string trimmed(std::string_view s) { return std::string(vt::trim_right(s)); }

// The name cut to the width of a file-name field.
std::string cut(std::string s) {
    if (s.size() > name_width) s.resize(name_width);
    return s;
}

// Routine state shared by the steps.
struct ondf_state {
    // Set by vtcmdf at the start. Without a Command file the steps skip the statement reading, and
    // a few of them ask at the terminal instead.
    bool iscmdf = false;
    // The opposite of the recovery-mode flag, handed to opsfl when the display file's name is
    // asked for.
    bool ftfail = true;
    // Says whether cmroot can stand in for a name that was not given. It stays false without a
    // Command file, because kxcmrt is then not called.
    bool cmrtok = false;
    std::string cmroot;
    std::int32_t lcmrot = 0;
    // Chosen by rdt_and_assert_files, which afterwards derives the assertion-failure file's name
    // from it.
    std::string rdtname;
    std::string tmdate;  // the stamp of the Solution file and its companions
    // Empty until solution_file has opened the Solution file. The later steps build their names on
    // it through root_name, so they must run after that step.
    std::string root;    // the Solution file's name without ".sl4"
};

// The number comes back in unit. The descriptions passed are filled with blanks to six characters,
// so a new one should be too.
void take_unit(std::int32_t& unit, const char* desc, std::string& errmes) { vtuni2("new", unit, desc, errmes); }

// Step 2: one unit per file kind, whether or not its file is opened.
void take_units(kxondf_args& a, std::string& errmes) {
    // Units for the SLC, UDC, AVC, CVL and memory-sharing files are not among these. Their steps
    // take them once it is known that the file is wanted.
    take_unit(kxun1::eqsun, "EQSUN ", errmes);
    // No unit is taken for this one, nor for stpun below; both hold -1 instead.
    kxun1::smdun = -1;
    take_unit(kxrun1::dspun, "DSPUN ", errmes);
    kxun1::stpun = -1;
    take_unit(kxun1::bcvun, "BCVUN ", errmes);
    take_unit(kxun1::cwkun, "CWKUN ", errmes);
    take_unit(kxun1::swkun, "SWKUN ", errmes);
    take_unit(kxun1::pwkun, "PWKUN ", errmes);
    take_unit(kxun1::slnun, "SLNUN ", errmes);
    take_unit(kxun1::dwkun, "DWKUN ", errmes);
    take_unit(kxun1::iwkun, "IWKUN ", errmes);
    take_unit(kxun1::slxun, "SLXUN ", errmes);
    take_unit(kxun1::ewkun, "EWKUN ", errmes);
    take_unit(kxun1::uwun, "UWUN  ", errmes);
    take_unit(kxun1::envun, "ENVUN ", errmes);
    take_unit(kxun1::shun, "SHUN  ", errmes);
    take_unit(kxun1::uxun1, "UXUN1 ", errmes);
    take_unit(kxun1::uxun2, "UXUN2 ", errmes);
    take_unit(kxun1::uxun3, "UXUN3 ", errmes);
    take_unit(kxun1::uxun4, "UXUN4 ", errmes);
    take_unit(a.rdtun, "RDTUN ", errmes);
    take_unit(e2wk::e2kun, "E2KUN ", errmes);
    take_unit(kxun1::pnsun, "PNSUN ", errmes);
    take_unit(kxun1::ensun, "ENSUN ", errmes);
    take_unit(kxun1::sbtun, "SBTUN ", errmes);
}

// The text in word wrdno of the statement beginning with keywd; found false when there is none.
std::string text_value(std::string_view keywd, std::int32_t wrdno, bool& found, std::string& errmes) {
    // cmpsc can answer with text, an integer or a real; type "c" asks for text, and the other two
    // are dropped. Word numbers count the keyword and the equals sign: in "solution file = run1"
    // the name is word 4, in "model = run1" it is word 3.
    std::string val;
    std::int32_t ival = 0;
    float rval = 0.0f;
    cmpsc(keywd, "c", wrdno, found, val, ival, rval, errmes);
    return val;
}

// A name made of the Solution root and a suffix; a name that would not fit is refused, never cut.
std::string root_name(const ondf_state& s, std::string_view suffix, std::string_view kind, std::string& errmes) {
    // A root of 509 characters with ".slc" would make 513 and is refused. After a stop that comes
    // back the caller gets an empty name. Cutting instead could make two work files of one run
    // share a name.
    std::string n = s.root + std::string(suffix);
    if (n.size() > name_width) {
        stop(errmes, "E-Name of the " + std::string(kind) + " file longer than 512 characters");
        return {};
    }
    return n;
}

// A result file of the run (Solution, SLC, Equations, UDC, AVC, CVL, XAC, AAL) opened by `open`:
// written under a temporary name beside its own until the run has gone well, so that an earlier
// run's file stays as it was; a run that stops deletes it (a Solution file without results only
// misleads). `role` checks it against the run's files (empty: the opener's own check). False
// when it is not opened (explained).
bool create_result(std::string_view role, const std::string& name, const std::function<bool()>& open) {
    // The opening is passed as a function so that run_file_guard can decide when it happens and
    // which name is really written. Files made this way are removed if the run stops.
    return run_file_guard::create_result_file(role, name, run_file_guard::at_stop::remove, "KXONDF", open);
}

// A file opened on unit; failing, the run stops with text.
void open_or_stop(std::int32_t unit, const std::string& name, std::string_view status, std::string_view type,
                  bool& opened, std::string_view text, std::string& errmes,
                  std::int32_t cls = termination::user_err_id) {
    // Cleared before the attempt, so an opener that leaves the flag alone counts as a failure.
    // Callers often pass a global "is open" flag here, which then tells the truth in both cases.
    opened = false;
    opflpn(unit, name, status, type, opened, errmes);
    if (!opened) stop(errmes, text, cls);
}

// A new result file opened on unit as create_result opens it; failing, the run stops with text.
void create_or_stop(std::string_view role, std::int32_t unit, const std::string& name, std::string_view type,
                    bool& opened, std::string_view text, std::string& errmes) {
    // The result replaces the value of opened in either case, so a caller may pass a flag still
    // set from before.
    opened = create_result(role, name, [&] {
        bool ok = false;
        opflpn(unit, name, "new", type, ok, errmes);
        return ok;
    });
    if (!opened) stop(errmes, text);
}

// A name from a statement: "<cmf>" replaced by the Command file's root and a trailing suffix (any
// case) removed.
std::string statement_name(std::string_view val, bool cmrtok, std::string_view cmroot, std::string_view suffix,
                           std::string& errmes) {
    // The replacement comes first, so that the suffix is looked for on the complete name. With the
    // root "run1" the value "<cmf>a.SL4" becomes "run1a", and so does plain "<cmf>a". Callers add
    // the suffix themselves, which would double it if it were left on.
    std::string n = trimmed(val);
    vtreps("cmf", cmrtok, cmroot, n, errmes);
    vtomsf(n, suffix, errmes);
    return trimmed(n);
}
std::string statement_name(std::string_view val, const ondf_state& s, std::string_view suffix, std::string& errmes) {
    return statement_name(val, s.cmrtok, s.cmroot, suffix, errmes);
}

// base + suffix opened on unit, its full name into name; failing, the run stops with text.
bool open_named(std::int32_t unit, std::string_view status, std::string_view type, const std::string& base,
                std::string_view suffix, std::string& name, std::string_view text, std::string& errmes,
                std::string_view hint = {}) {
    // create_result needs the full name before the opening, whereas opflps puts its own together
    // from base and suffix and returns it in name.
    const std::string expected = trimmed(base) + std::string(suffix);
    const auto open = [&] {
        // The opener explains a failure and, outside recovery mode, would stop with its own
        // words: the open runs in recovery mode so that the stop says which of the run's files
        // failed.
        bool opened = false, rec = false;
        // The caller's recovery mode is remembered here and put back right after the open, so the
        // stop further down acts under the mode the run was started with.
        vtrec(rec, errmes);
        vtsrec(true, errmes);
        opflps(unit, status, type, base, suffix, name, opened, errmes);
        vtsrec(rec, errmes);
        return opened;
    };
    // An existing file is opened directly, because create_result is for output and would set up a
    // new file. The empty role leaves the checking of a new name to the opener.
    const bool ok = status == "new" ? create_result("", expected, open) : open();
    // Said before the stop, since control need not come back from it.
    if (!ok && !hint.empty()) say(hint);
    if (!ok) stop(errmes, text);
    return ok;
}

// The SLC, UDC, AVC and CVL files are always header-array files, whatever the Solution file's
// write type: their "XXWT" says so, or a later run that opens one would take it for a tagged
// sequential file.
constexpr std::string_view header_array_kind = "ha";

// How a new Equations or Solution file of the write type is opened: a tagged sequential ("4b")
// file as a sequential unformatted file, whose headers are written as tagged counted records.
std::string_view file_type(std::string_view writetype) {
    // A write type other than "4b" gives a header file, a blank one included.
    return trimmed(writetype) == "4b" ? "unformatted" : "header";
}

// A header of the AXT file copied unchanged to the target; a tagged sequential target gets a
// character header's strings as its tagged records.
void copy_header(std::int32_t axt, std::string_view header, std::int32_t target, std::string& errmes) {
    // Judged by the Solution file's write type even when the target is the CVL file, so both kinds
    // of target follow the same setting here.
    if (trimmed(vtbas1_variables::programslfilewritetype) != "4b") {
        vttrhd(header, axt, target, errmes);
        return;
    }
    std::vector<std::int32_t> dims;
    std::int32_t clen = 0;
    char type = ' ';
    // The shape is asked for before reading, because the string array has to be large enough for
    // the whole header.
    vt_header_interface::get_header_info(axt, header, std::nullopt, nullptr, &dims, &clen, &type);
    if (type != 'c') {
        // The tagged route goes through string arrays, so a numeric header cannot take it and ends
        // the run as a program error.
        errmes = "E-Only a character header " + std::string(header) + " is copied to a 4b file";
        termination::error_stop("KXONDF", errmes, termination::prog_err_id);
        return;
    }
    // The number of strings is the product of the dimensions, taken in 64 bits: 3 by 4 gives 12.
    // Without dimensions it stays 1, and a zero dimension still gets room for one string below.
    std::int64_t n = 1;
    for (const std::int32_t d : dims) n *= d;
    vt::array1<std::string> strings(std::max<std::int64_t>(n, 1), std::string());
    std::int32_t nread = 0, chl = 0;
    std::string lname;
    getcvn(axt, header, strings, static_cast<std::int32_t>(strings.size()), 1, nread, chl, lname, errmes);
    // Writes as many strings as were read, with a string length of at least 1 even when the
    // reading reports 0.
    putcv(target, header, strings, static_cast<std::int32_t>(strings.size()), 1, nread, std::max(chl, 1),
          lname, errmes);
}

// Creation information and, on a header-array file, the history header of the file kind.
void creation_and_history(std::int32_t u, const kxondf_args& a, std::string_view writetype, history_file kind,
                          std::string& errmes) {
    // A "4b" file gets creation information but no history, which needs a header-array file.
    // Another write type than these two gets neither.
    const std::string wt = trimmed(writetype);
    if (wt == "4b") {
        wrcref(u, a.prognv, "unformatted", errmes);
    } else if (wt == "ha") {
        wrcref(u, a.prognv, "header", errmes);
        kxwhs(u, kind, a.prognv, a.dmstsl, a.nmstsl, a.mstsl, a.method, errmes);
    }
}

void put_program_name(std::int32_t unit, std::string_view lname, std::string& errmes) {
    std::string prname;
    vtprn(prname, 6);
    // Padding and cutting make the name exactly six characters, the length declared to putcv. A
    // shorter name is filled with blanks, a longer one loses its end.
    vt::array1<std::string> one(1, vt::pad(prname, 6).substr(0, 6));
    // The log report is silenced for this one header. Afterwards the flag is true, whatever it was
    // before the call.
    vtbas1_variables::putcv_write_log_report = false;
    putcv(unit, "XXPG", one, 1, 1, 1, 6, lname, errmes);
    vtbas1_variables::putcv_write_log_report = true;
}

void put_version_one(std::int32_t unit, std::string_view lname, bool quiet, std::string& errmes) {
    vt::array1<std::int32_t> one(1, 1);
    // The same silence as for the program's name, but just on request: solution_file asks for it,
    // new_equations_file does not.
    if (quiet) vtbas1_variables::putcv_write_log_report = false;
    putim(unit, "XXVN", one, 1, 1, 1, 1, lname, errmes);
    if (quiet) vtbas1_variables::putcv_write_log_report = true;
}

// "XXWT", "XXNB", then the program's name, the version integers and the file-format version of
// an Equations or Solution file (kind); with quiet the version header is not echoed.
void style_and_program(std::int32_t u, std::string& writetype, std::string_view kind, bool quiet,
                       std::string& errmes) {
    // Serves the Equations and Solution files, which follow their own write type. The SLC, UDC,
    // AVC and CVL files write this header with header_array_kind in their own step.
    vtflwt("wr", u, writetype, errmes);
    std::int32_t nb = 4;
    vtflnb("wr", u, nb, errmes);
    put_program_name(u, "Program which created this " + std::string(kind) + " file", errmes);
    vtwpri(u, errmes);
    put_version_one(u, std::string(kind) + " file Version number", quiet, errmes);
}

// Step 8: the Equations file and the model's identification.
void equations_file(kxondf_args& a, ondf_state& s, std::string& errmes) {
    // Ends in one of three ways: an existing Equations file with its SLC file is open (usoebc), a
    // new Equations file is open (svef), or there is none. In the first case the model's name,
    // version and identifier come from the old file, otherwise from statements.
    if (!a.pgdoeq) return;
    a.model.clear();
    a.vers = 1;
    a.modid.clear();
    if (!s.iscmdf) return;
    bool found = false;
    std::string val = text_value("use equations file", 4, found, errmes);
    if (found) {
        // An existing Equations file is of use just for a simulation, so a program without that
        // ability stops before opening it.
        if (!a.pgdms) {
            say("\\\\n %% This program is not capable of doing simulations\\\\n (perhaps because there are no UPDATE "
                "statements in the model),   so cannot use Equations file. \\\\n  You must use ZUNTA for simulations.");
            stop(errmes, "E-Cannot do sim so cannot use Eq file");
            return;
        }
        const std::string base = statement_name(val, s, ".eq4", errmes);
        if (!open_named(kxun1::eqsun, "old", "unformatted", base, ".eq4", kxbas1::eqsfil,
                        "E-Could not open Equations file", errmes))
            return;
        kxlg1::eqsop = true;
        // Recorded under the full name that the opener returned, not the name in the statement,
        // which may lack the suffix.
        run_file_guard::note_input("old Equations file", kxbas1::eqsfil, "KXONDF");
        // rmodel gets a copy, so whatever it does with this argument leaves the write type for new
        // Equations files alone.
        std::string rt = vtbas1_variables::programeqfilewritetype;
        rmodel(kxun1::eqsun, false, rt, a.model, a.vers, a.modid, errmes);
        vtiefn(0, kxun1::eqsun, "Using existing Equations file", errmes);
        // The old statement is still looked for so that its user gets an explanation and a stop.
        bool bcv = false;
        text_value("use bcv file", 4, bcv, errmes);
        if (bcv) {
            say("%% Sorry, \"use bcv file\" no longer supported.\\\\n   It was replaced in Release 10 by \"use slc "
                "file\".");
            stop(errmes, "E-Use BCV file no longer supported");
            return;
        }
        bool slc = false;
        const std::string sval = text_value("use slc file", 4, slc, errmes);
        // Without a "use slc file" statement the Equations file's base serves: "use equations file
        // = old.eq4" leads to "old.slc". The hint below explains this default if the file cannot
        // be opened.
        const std::string sbase = slc ? statement_name(sval, s, ".slc", errmes) : base;
        const std::string_view hint =
            slc ? std::string_view()
                : " (Without a \"use slc file\" statement the SLC file has the name of the Equations\\\\n  file "
                  "with suffix \".slc\".)";
        if (!open_named(kxun1::bcvun, "old", "unformatted", sbase, ".slc", kxbas1::bcvfil,
                        "E-Could not open existing SLC file", errmes, hint))
            return;
        kxlg1::bcvop = true;
        run_file_guard::note_input("old SLC file", kxbas1::bcvfil, "KXONDF");
        // Set once both old files are open. Later steps read it to protect the old SLC file, to
        // leave out the display file and to refuse an SVI file or memory sharing.
        a.usoebc = true;
        vtiefn(0, kxun1::bcvun, "Using existing SLC file", errmes);
        return;
    }
    val.clear();
    found = false;
    // A servant does not read this statement, so found stays false and it makes no Equations file
    // of its own.
    if (!mslave::isslave) val = text_value("equations file =", 4, found, errmes);
    if (found) {
        a.svef = true;
        const std::string base = statement_name(val, s, ".eq4", errmes);
        if (!open_named(kxun1::eqsun, "new", file_type(vtbas1_variables::programeqfilewritetype), base,
                        ".eq4", kxbas1::eqsfil, "E-Could not open Equations file", errmes))
            return;
        kxlg1::eqsop = true;
        vtiefn(0, kxun1::eqsun, "New Equations file is", errmes);
        vtfnrp("equations file", kxun1::eqsun, errmes);
    } else {
        a.svef = false;
        // With no Equations file to write, no simulation and neither Newton flag set, the
        // equations are not needed. Clearing pgdoeq also keeps step_work_files from opening the
        // EWK and E2K files.
        if (!a.pgdsim && !a.usenwt && !newtrptlog::rnwterrinit) a.pgdoeq = false;
    }
    // The model's name is limited to 8 characters; a missing statement gives an empty one.
    a.model = trimmed(text_value("model =", 3, found, errmes)).substr(0, 8);
    {
        std::string c;
        // Starts at 1, which is also the version number used when there is no statement.
        std::int32_t ival = 1;
        float r = 0.0f;
        cmpsc("version =", "i", 3, found, c, ival, r, errmes);
        a.vers = found ? ival : 1;
    }
    std::int32_t k = 0;
    // The identifier may contain blanks, so it is cut out of the statement's text as a whole and
    // not fetched as one word.
    cmgnck("identifier =", k, errmes);
    if (k != 0) {
        const std::string_view st = vtcm::statement_text(k);
        // Counts on the spacing "identifier = ", 13 characters, and on two closing characters. For
        // "identifier = my model ;", 23 characters long, 23 - 13 - 2 = 8 characters from position
        // 13 give "my model". A text of 15 characters or fewer gives an empty identifier, and the
        // result is limited to 60.
        const std::size_t from = std::string_view("identifier = ").size();
        std::string id = st.size() > from + 2 ? std::string(st.substr(from, st.size() - from - 2)) : std::string();
        a.modid = trimmed(id.substr(0, std::min<std::size_t>(id.size(), 60)));
    }
    say(" (Model is '" + trimmed(a.model) + "'.   Version number is " + std::to_string(a.vers) + ".)");
    if (!vt::is_blank(a.modid)) say(" (Model identifier is\\\\b '" + trimmed(a.modid) + "'.)");
}

// Steps 9 and 10: name lengths, the EWK name beside a new Equations file and its headers.
void new_equations_file(kxondf_args& a, ondf_state&, std::string& errmes) {
    // Lengths are kept at 1 or more even for a blank name, matching the starting value set in
    // kxondf.
    if (a.svef) a.leqsf = std::max<std::int32_t>(1, static_cast<std::int32_t>(vt::len_trim(kxbas1::eqsfil)));
    if (a.usoebc) a.lbcvf = std::max<std::int32_t>(1, static_cast<std::int32_t>(vt::len_trim(kxbas1::bcvfil)));
    if (!a.svef) return;
    // Takes off the four characters of ".eq4": "run.eq4" has 7, which leaves 3 and makes
    // "run.ewk". A name with nothing before the suffix ends the run. In a simulation this EWK name
    // is later replaced by one on the Solution root.
    const std::int32_t n = a.leqsf - 4;
    if (n <= 0) {
        stop(errmes, "E-EWK length error", termination::prog_err_id);
        return;
    }
    kxbas1::ewkfil = kxbas1::eqsfil.substr(0, static_cast<std::size_t>(n)) + ".ewk";
    // With an old Equations file in use, the unit belongs to that file, so no headers are written
    // to it.
    if (a.usoebc) return;
    const std::int32_t u = kxun1::eqsun;
    creation_and_history(u, a, vtbas1_variables::programeqfilewritetype, history_file::equations, errmes);
    style_and_program(u, vtbas1_variables::programeqfilewritetype, "Equations", false, errmes);
}

// Step 11: the Solution file and its identification headers.
void solution_file(kxondf_args& a, ondf_state& s, std::string& errmes) {
    // Fixes the root and the time stamp that the companion files take over, so it has to be done
    // before the steps that use root_name or s.tmdate.
    if (!a.pgdsim) return;
    std::string base;
    bool found = false;
    if (!s.iscmdf && !mslave::isslave) {
        // A simulation always has a Command file (step 4 stops a model with equations without one).
        stop(errmes, "E-No Solution file name without a Command file", termination::prog_err_id);
        return;
    }
    // The statement is read just by a run that is not a servant; a servant's output name comes
    // from its master.
    const std::string named =
        mslave::isslave ? std::string()
                        : solution_file_name(statement_read::take, s.cmrtok, s.cmroot, found, errmes);
    // Order of choice: the master's name for a servant, then the statement, then the Command
    // file's root. If none of them exists the run stops.
    if (mslave::isslave) {
        base = trimmed(mslave::thisslaveoutputfile);
    } else if (found) {
        base = named;
    } else if (s.cmrtok) {
        base = trimmed(s.cmroot);
    } else {
        say("\\\\n %% Solution file name has not been specified.\\\\n (Put a statement of the form\\\\n  \"solution file "
            "= <file_name> ;\"\\\\n in your Command file.)");
        say("(Alternatively, change Command file name suffix to \".CMF\".\\\\n Then Solution file will be given same "
            "name as Command file.)");
        stop(errmes, "E-Solution file name not specified");
        return;
    }
    // The 4 is the length of ".sl4", so the longest base allowed has 508 characters.
    if (base.size() + 4 > name_width) {
        stop(errmes, "E-Name of the Solution file longer than 512 characters");
        return;
    }
    if (!open_named(kxun1::slnun, "new", file_type(vtbas1_variables::programslfilewritetype), base, ".sl4",
                    kxbas1::slnfil, "E-Unable to open Solution file", errmes))
        return;
    vtiefn(0, kxun1::slnun, "Solution file is", errmes);
    kxlg1::slnop = true;
    a.lslnf = std::max<std::int32_t>(1, static_cast<std::int32_t>(vt::len_trim(kxbas1::slnfil)));
    // Taken from the name as opened: "out.sl4" has length 7, which leaves "out". From here on
    // root_name can be used.
    s.root = kxbas1::slnfil.substr(0, static_cast<std::size_t>(std::max(0, a.lslnf - 4)));
    // Identification headers.
    const std::int32_t u = kxun1::slnun;
    creation_and_history(u, a, vtbas1_variables::programslfilewritetype, history_file::solution, errmes);
    // Read from the clock once and kept in the state, so that the SLC, UDC and AVC files carry
    // exactly the same stamp later.
    vttdc(s.tmdate, errmes);
    s.tmdate = vt::pad(s.tmdate, tmdate_width);
    wrtmdt(u, "unformatted", s.tmdate, "XXTD", "when SL4 and SLC files created", errmes);
    style_and_program(u, vtbas1_variables::programslfilewritetype, "Solution", true, errmes);
    // The setting is remembered, switched off for the three headers below and put back after them.
    // A new way out of this stretch would have to put it back too.
    std::string eha;
    vteha(eha, errmes);
    vtseha("off", errmes);
    // Stands in for a path that could not be found out, so the header is written in either case.
    const std::string unknown = "<not known>";
    putcsha(vtbas1_variables::programfullpathnameknown ? vtbas1_variables::programfullpathname : unknown, u, "PGNM",
            "Full path name of program which wrote this file", 128, errmes);
    putcsha(vtbas1_variables::currentdirectoryknown ? vtbas1_variables::currentdirectory : unknown, u, "WDIR",
            "Working directory when this file was written", 128, errmes);
    putcsha(vtbas1_variables::vtcommandline, u, "CMDL", "Command line when this file was written", 128, errmes);
    vtseha(eha, errmes);
}

// Step 12: the coefficient-value files (SLC, UDC, AVC in a simulation; CVL otherwise).
void coefficient_value_files(kxondf_args& a, ondf_state& s, std::string& errmes) {
    // A simulation has an SLC file in any case. The "slc file" statement does not change this
    // flag; it sets kxslc2::delnewslc, and the file is still created here.
    a.doslc = a.pgdsim;
    if (mslave::isslave) {
        // The master prepared the SLC information; nothing else of the coefficient-value files.
        take_unit(kxslc1::slcun, "SLCUN ", errmes);
        a.slcfil = mslave::thisslaveslcinfofile;
        // A missing file is treated as a program error and not a user's mistake, since its name
        // came from the master.
        bool ok = false;
        open_or_stop(kxslc1::slcun, a.slcfil, "old", "header", ok, "E-Could not open existing SlaveSLCFile", errmes,
                     termination::prog_err_id);
        return;
    }
    if (a.pgdsim && s.iscmdf) {
        // keep is the reverse of delnewslc, so the current setting serves as the default answer
        // and is turned round again afterwards.
        bool keep = !kxslc2::delnewslc;
        cmpyn("slc file", keep, "Will produce SLC file", "Will not produce SLC file", errmes);
        kxslc2::delnewslc = !keep;
    }
    a.wrudc = a.wravc = false;
    if (a.pgdsim && s.iscmdf) {
        // The command line wins: the "udc file" statement is then not looked at, so it cannot
        // cancel the request.
        if (a.udcsetcommandline) {
            say("[Will produce UDC file (command line).]");
            a.wrudc = true;
        } else {
            cmpyn("udc file", a.wrudc, "Will produce UDC file", "Will not produce UDC file", errmes);
        }
        cmpyn("avc file", a.wravc, "Will produce AVC file", "Will not produce AVC file", errmes);
        // doslc is true in a simulation, so in practice an AVC request fails here when the UDC
        // file is not wanted.
        if (a.wravc && !(a.doslc && a.wrudc)) {
            say("\\\\n %% Can only write AVC file if producing both SLC and UDC files.\\\\n");
            stop(errmes, "E-AVC/SLC/UDC problem");
            return;
        }
    }
    if (s.iscmdf) {
        bool found = false;
        const std::string val = text_value("CVL file =", 4, found, errmes);
        a.wrcvl = found;
        if (found) {
            a.cvlfil = trimmed(val);
            // A plain "yes" in any letter case asks for the default name. It becomes "<cmf>", so
            // the root "run1" leads to "run1.cvl" below.
            if (a.cvlfil.size() == 3 && vt::equal_nocase(a.cvlfil, "yes")) a.cvlfil = "<cmf>";
            if (a.pgdsim) {
                say("\\\\n Ignoring request to write CVL file since are doing simulation.\\\\n");
                // Dropping the request here keeps the check below from ending the run. The CVL and
                // SLC files share the unit kxslc1::slcun, so one run cannot write both.
                a.wrcvl = false;
            }
        }
    }
    if (a.doslc && a.wrcvl) {
        stop(errmes, "E-DOSLC/WRCVL problem", termination::prog_err_id);
        return;
    }
    // Either file is written on the same variable; the description alone tells which one the unit
    // was taken for.
    if (a.doslc) take_unit(kxslc1::slcun, "SLCUN ", errmes);
    else if (a.wrcvl) take_unit(kxslc1::slcun, "CVLUN ", errmes);
    if (a.wrcvl) {
        say("\\\\n (Will write CVL file)");
        vtreps("cmf", s.cmrtok, s.cmroot, a.cvlfil, errmes);
        // The suffix is removed and added again, so that "out" and "out.cvl" both lead to
        // "out.cvl".
        vtomsf(a.cvlfil, ".cvl", errmes);
        a.cvlfil = cut(trimmed(a.cvlfil) + ".cvl");
        bool ok = false;
        create_or_stop("CVL file", kxslc1::slcun, a.cvlfil, "header", ok, "E-Unable to open CVL file", errmes);
        if (!ok) return;
        std::string tmdate;
        vttdc(tmdate, errmes);
        tmdate = vt::pad(tmdate, tmdate_width);
        wrtmdt(kxslc1::slcun, "unformatted", tmdate, "XXTD", "when CVL file created", errmes);
        std::string ha(header_array_kind);
        vtflwt("wr", kxslc1::slcun, ha, errmes);
        std::int32_t nb = 4;
        vtflnb("wr", kxslc1::slcun, nb, errmes);
        wrcref(kxslc1::slcun, a.prognv, "header", errmes);
        kxwhs(kxslc1::slcun, history_file::slc, a.prognv, a.dmstsl, a.nmstsl, a.mstsl, a.method, errmes);
        return;
    }
    // A run without an SLC file has nothing more to do here. Beyond this point the names rest on
    // the Solution root, which exists because doslc implies a simulation.
    if (!a.doslc) return;
    a.slcfil = root_name(s, ".slc", "SLC", errmes);
    // The comparison is needed only if an old SLC file is in use, and it has to come before the
    // new one is created.
    if (a.usoebc) {
        // The same name in another letter case, or the same file by another path, is the same file:
        // the reused SLC file is never replaced.
        constexpr file_identity::name_rule any_case{file_identity::by_name::same_text,
                                                    file_identity::letter_case::ignored,
                                                    file_identity::trailing_blanks::padding};
        if (file_identity::same_file(a.slcfil, kxbas1::bcvfil, any_case)) {
            say("\\\\n %% You are using an old SLC file which has the same name\\\\n   as the one you are about to "
                "create. Please change \\\\n          one of these names.");
            stop(errmes, "E-Old/new SLC name clash");
            return;
        }
    }
    // The global flag slcop receives the outcome directly.
    create_or_stop("SLC file", kxslc1::slcun, a.slcfil, "header", kxslc1::slcop, "E-Unable to open new SLC file",
                   errmes);
    wrcref(kxslc1::slcun, a.prognv, "header", errmes);
    kxwhs(kxslc1::slcun, history_file::slc, a.prognv, a.dmstsl, a.nmstsl, a.mstsl, a.method, errmes);
    bool ok = false;
    if (a.wrudc) {
        take_unit(a.udcun, "UDCUN ", errmes);
        a.udcfil = root_name(s, ".udc", "UDC", errmes);
        create_or_stop("UDC file", a.udcun, a.udcfil, "header", ok, "E-Unable to open UDC file", errmes);
        wrcref(a.udcun, a.prognv, "header", errmes);
    }
    if (a.wravc) {
        take_unit(a.avcun, "AVCUN ", errmes);
        a.avcfil = root_name(s, ".avc", "AVC", errmes);
        create_or_stop("AVC file", a.avcun, a.avcfil, "header", ok, "E-Unable to open AVC file", errmes);
        wrcref(a.avcun, a.prognv, "header", errmes);
    }
    // One stamp on the Solution file and its companions.
    const auto stamp = [&](std::int32_t u, std::string_view lname) {
        // Uses the stamp that solution_file kept, not a new reading of the clock.
        wrtmdt(u, "unformatted", s.tmdate, "XXTD", lname, errmes);
        std::string ha(header_array_kind);
        vtflwt("wr", u, ha, errmes);
        std::int32_t nb = 4;
        vtflnb("wr", u, nb, errmes);
    };
    // Stamped after the optional files are open, so that one helper serves all three units.
    stamp(kxslc1::slcun, "when SL4 and SLC files created");
    if (a.wrudc) stamp(a.udcun, "when SL4 and UDC files created");
    if (a.wravc) stamp(a.avcun, "when SL4 and AVC files created");
}

// Step 13: the model compiler's headers, the Command file and its name.
void compiler_headers(kxondf_args& a, ondf_state& s, std::string& errmes) {
    // A run that is neither a simulation nor writing a CVL file has no target for these headers,
    // and a servant leaves them to its master.
    if ((!a.pgdsim && !a.wrcvl) || mslave::isslave) return;
    // The larger items, such as the model compiler's text and the Command file, go to this one
    // file. The stamp and the names go to each file in the list below.
    const std::int32_t target = a.pgdsim ? kxun1::slnun : kxslc1::slcun;
    // The files that get the stamp, the model files' names and the Command file's name.
    std::vector<std::int32_t> all;
    // The tests follow the flags that opened the files. A simulation with a UDC file but no AVC
    // file gives three units: Solution, SLC and UDC.
    if (a.pgdsim) all.push_back(kxun1::slnun);
    if (a.doslc || a.wrcvl) all.push_back(kxslc1::slcun);
    if (a.wrudc) all.push_back(a.udcun);
    if (a.wravc) all.push_back(a.avcun);
    const std::int32_t axt = kxun1::axtun;
    std::string eha;
    vteha(eha, errmes);
    vtseha("off", errmes);
    // An optional header: when the AXT file lacks it, nothing is copied and the run goes on. The
    // next one is also optional and is copied just in a simulation.
    if (har_files::file_has_header(axt, "KDFL")) copy_header(axt, "KDFL", target, errmes);
    if (a.pgdsim && har_files::file_has_header(axt, "STFL")) copy_header(axt, "STFL", target, errmes);
    bool found = false;
    std::string stamp(tmdate_width, ' '), lname;
    rdtmdt(axt, "unformatted", "DTXT", found, stamp, lname, errmes);
    // Unlike the other headers, the compiler's stamp is required; without it the run ends as a
    // program error.
    if (!found) {
        stop(errmes, "E-Time/date stamp not found on AXT/QRT file", termination::prog_err_id);
        return;
    }
    // Stored under "XXTT", beside "XXTD", which holds the time at which the result files
    // themselves were made.
    for (const std::int32_t u : all)
        wrtmdt(u, "unformatted", vt::pad(stamp, tmdate_width), "XXTT", "when KELDO created MIN,AXT/QRT files", errmes);
    if (har_files::file_has_header(axt, "TSFN")) {
        // Two names of 256 characters, the shape used both for reading and for writing below.
        vt::array1<std::string> names(2, std::string());
        std::string tlname;
        getcvc(axt, "TSFN", names, 2, 1, 2, 256, tlname, errmes);
        for (const std::int32_t u : all) putcv(u, "TSFN", names, 2, 1, 2, 256, tlname, errmes);
    }
    if (s.iscmdf) {
        // A unit taken just for this reading and given back below, whether or not the open
        // succeeds.
        std::int32_t xun = 0;
        take_unit(xun, "XCMFUN", errmes);
        bool ok = false;
        opflpn(xun, vtbas1_variables::cmdfil, "old", "formatted", ok, errmes);
        // If the Command file cannot be opened again, its text is left out and the run goes on;
        // its name is still written below.
        if (ok) {
            const std::string wt = trimmed(vtbas1_variables::programslfilewritetype);
            std::int32_t nlines = 0;
            bool copied = false;
            if (wt == "4b") vtdt4b("tto4b", xun, target, "CMDF", nlines, copied, errmes);
            else if (wt == "ha") vtdt4b("ttoha", xun, target, "CMDF", nlines, copied, errmes);
            clseq(xun, "keep", errmes);
        }
        vtunit("end", xun, errmes);
        // The name is cut to 256 characters, the string length declared to putcv.
        vt::array1<std::string> name(1, vtbas1_variables::cmdfil.substr(0, 256));
        for (const std::int32_t u : all) putcv(u, "CMFN", name, 1, 1, 1, 256, "Name of the Command file", errmes);
    }
    vtseha(eha, errmes);
}

// Step 14: the EWK and UWK names, the extrapolation-accuracy file, the SWK and PWK work files.
void extrapolation_and_shock_files(kxondf_args& a, ondf_state& s, std::string& errmes) {
    if (!a.pgdsim) return;
    // Replaces a name that new_equations_file may have given beside a new Equations file. In a
    // simulation the work files thus share the Solution root.
    kxbas1::ewkfil = root_name(s, ".ewk", "EWK", errmes);
    kxbas1::uwfil = root_name(s, ".uwk", "UWK", errmes);
    kxlg1::slxop = false;
    // The file is offered when there is extrapolation, or when debug switch 1 asks for the results
    // of single steps.
    if (a.extrap || kxdebg::debg(1) != 0) {
        char answer = 'n';
        if (s.iscmdf) {
            bool found = false;
            // The answer is word 5 here, because this keyword has three words before the equals
            // sign. Without the statement the answer is no.
            cmpsoc("extrapolation accuracy file =", 5, "yn", found, answer, errmes);
            if (!found) answer = 'n';
        } else {
            say("\\\\n Do you want an Extrapolation Accuracy file?  [y/N]  ");
            ansck(answer, " yn", errmes);
        }
        if (answer == 'y') {
            const std::string xac = root_name(s, ".xac", "extrapolation accuracy", errmes);
            kxlg1::slxop = create_result("", xac, [&] {
                bool opened = false;
                opflpn(kxun1::slxun, xac, "new", "formatted", opened, errmes);
                return opened;
            });
            // With a Command file the request was explicit, so a failure ends the run. At the
            // terminal the run goes on and says that there is no such file.
            if (!kxlg1::slxop && s.iscmdf) {
                stop(errmes, "E-Could not open XAC file");
                return;
            }
            if (kxlg1::slxop) {
                const std::int32_t u = kxun1::slxun;
                std::string msg;
                // Each line begins with the blank of carriage control.
                const auto line = [&](const std::string& l) { vtio::write_line(u, l, msg); };
                if (a.extrap) {
                    line(" ");
                    line(" Results shown in the extrapolation part of this file are");
                    std::string l = "  ";
                    // For step counts 2, 4 and 6 the line reads "2-step,  4-step,  6-step  and
                    // extrapolated results.", so the reader knows the order of the columns.
                    for (std::int32_t k = 1; k <= a.nmstsl; ++k) {
                        if (k > 1) l += ",  ";
                        l += std::to_string(a.mstsl(k)) + "-step";
                    }
                    line(l + "  and extrapolated results.");
                }
                if (kxdebg::debg(1) != 0) {
                    line(" ");
                    line(a.extrap ? " (Partial results from each step are also shown here.)"
                                  : " (Partial results from each of the " + std::to_string(a.mstsl(1)) +
                                        " steps are shown here.)");
                }
                vtiefn(u, u, "This Extrapolation Accuracy file is", errmes);
                wrcref(u, a.prognv, "print", errmes);
                vtiefn(0, u, "Extrapolation Accuracy file is", errmes);
            } else {
                say(" (Not creating an Extrapolation Accuracy file)");
            }
        }
    }
    // File-opening echo is off while the two work files are opened and is switched on again at the
    // end of the step.
    vtsefo(false, errmes);
    // A servant opens the files its master named, as they are; it sets up its closure and shocks
    // again on its own copy of the shock work file.
    const bool servant = mslave::isslave;
    // Built on the Solution root for a servant too, whose own root differs from its master's. The
    // PWK name below comes from the master instead.
    kxbas1::swkfil = root_name(s, ".swk", "SWK", errmes);
    open_or_stop(kxun1::swkun, kxbas1::swkfil, servant ? "wro" : "new", "unformatted", kxlg1::swkop,
                 "E-Unable to open SWK file", errmes);
    vtsefo(false, errmes);
    kxbas1::pwkfil = servant ? mslave::thisslavepwkfile : root_name(s, ".pwk", "PWK", errmes);
    open_or_stop(kxun1::pwkun, kxbas1::pwkfil, servant ? "wro" : "new", "unformatted", kxlg1::pwkop,
                 "E-Unable to open PWK file", errmes);
    vtsefo(true, errmes);
}

// Step 15: the display file.
void display_file(kxondf_args& a, ondf_state& s, std::string& errmes) {
    // Nothing is displayed when an old Equations file is used, and a servant makes no display
    // file.
    if (!a.pgdods || a.usoebc || mslave::isslave) return;
    const std::int32_t unit = kxrun1::dspun;
    std::string& dspfil = kxbas1::dspfil;
    std::int32_t acrecl = 0;
    bool ok = false;
    if (s.iscmdf) {
        bool found = false;
        const std::string val = text_value("display file =", 4, found, errmes);
        if (found) {
            // The suffix is left as typed: with the root "run1", "<cmf>.lst" gives "run1.lst".
            // Just the default name below gets ".dis" added.
            dspfil = trimmed(val);
            vtreps("cmf", s.cmrtok, s.cmroot, dspfil, errmes);
        } else if (s.cmrtok) {
            dspfil = cut(trimmed(s.cmroot) + ".dis");
        } else {
            say("\\\\n %% Display file name has not been specified.\\\\n (Put a statement of the form\\\\n  \"display "
                "file = <file_name> ;\"\\\\n in your Command file.)");
            say("(Alternatively, change Command file name suffix to \".CMF\".\\\\n Then Display file will be given "
                "same root name as the Command file.)");
            stop(errmes, "E-Display file name not specified");
            return;
        }
        // The display file is written under a temporary name until the data files' names have
        // been checked against it: a name clash then leaves the file of that name as it was.
        ok = create_result("Display file", dspfil, [&] {
            bool opened = false;
            opsfpn(unit, dspfil, "new", "formatted", a.dsppw, acrecl, opened, errmes);
            return opened;
        });
        if (!ok) {
            stop(errmes, "E-Display file not opened");
            return;
        }
        // The length is kept at 1 or more, as for the other names.
        a.ldspf = std::max<std::int32_t>(1, static_cast<std::int32_t>(vt::len_trim(dspfil)));
        vtiefn(0, unit, "Display file is", errmes);
    } else {
        say(" Name of the Display file \\\\n ------------------------");
        std::int32_t lusnam = 0;
        // Without a Command file opsfl gets no name and fills in dspfil and its length. ftfail is
        // false in recovery mode.
        opsfl(unit, false, "", "new", "formatted", false, "", false, "", a.dsppw, acrecl, dspfil, lusnam, s.ftfail,
              ok, errmes);
        if (!ok) {
            stop(errmes, "E-Display file not opened");
            return;
        }
        a.ldspf = lusnam;
    }
    kxlg1::dspop = true;
    kxlg1::kpdsp = true;
    vtiefn(unit, unit, "This Display file is", errmes);
    wrcref(unit, a.prognv, "print", errmes);
    std::int32_t u = unit;
    // Tells the output routines the page width of this unit: a width of 80 is passed as "w80".
    vtunit("w" + std::to_string(a.dsppw), u, errmes);
    vtfnrp("display file", unit, errmes);
    ++niouf::nioufl;
}

// Step 16: the RDT file and the assert-failure file.
void rdt_and_assert_files(kxondf_args& a, ondf_state& s, std::string& errmes) {
    // Switches the file-opening echo off. It stays off through step_work_files, which switches it
    // on again, so the two steps belong together in this order.
    vtsefo(false, errmes);
    bool ok = false;
    // Stops at the first success. A derived name is the same in each attempt, while the temporary
    // case asks vttmpn again and so can get another name.
    for (std::int32_t tr = 1; tr <= rdt_tries && !ok; ++tr) {
        std::string status = "new";
        if (a.pgdsim) {
            // In a simulation the name follows the Solution file: "out.sl4" gives "out.rdt".
            // Otherwise the Command file's root serves, and a temporary name is the last choice.
            s.rdtname = cut(kxbas1::slnfil.substr(0, std::max<std::int32_t>(0, a.lslnf - 4)) + ".rdt");
        } else if (s.iscmdf && s.cmrtok) {
            s.rdtname = cut(trimmed(s.cmroot) + ".rdt");
        } else {
            // The temporary file is made empty and exclusively; the open takes it over. A name
            // this run did not make is never opened.
            vttmpn(".rdt", s.rdtname, errmes);
            // vttmpn answers with this fixed name when it could not make a file. Further attempts
            // are then pointless, so the run stops at once.
            if (vt::trim_right(s.rdtname) == "vtxxx.rdt") {
                say(" %% Could not create a temporary RDT file in the current directory.");
                stop(errmes, "E-Unable to open RDT file");
                return;
            }
            status = "wro";
        }
        // A file that vttmpn has just made is already this run's own, so only a derived name is
        // checked.
        if (status == "new") run_file_guard::check_output("RDT file", s.rdtname, "KXONDF");
        opflpn(a.rdtun, s.rdtname, status, "header", ok, errmes);
    }
    if (!ok) {
        stop(errmes, "E-Unable to open RDT file");
        return;
    }
    a.rdtop = true;
    // A work file: a run that stops leaves none behind.
    termination_types::set_file_handle(a.rdtun, "created", "delete");

    take_unit(kxbas1::assertfailunit, "ASFLUN", errmes);
    // Needs the final RDT name, so it can be worked out only after the loop above.
    kxbas1::assertfailfilename = assert_fail_name(s.rdtname, mslave::isslave, mslave::thisslavekmstsl, errmes);
    run_file_guard::check_output("assertion-failure file", kxbas1::assertfailfilename, "KXONDF");
    opflpn(kxbas1::assertfailunit, kxbas1::assertfailfilename, "new", "header", ok, errmes);
    if (!ok) {
        stop(errmes, "E-Unable to open Assert Fail file");
        return;
    }
    kxbas1::assertfailopen = true;
    // Kept by a run that stops only once something has been written to it.
    termination_types::set_file_handle(kxbas1::assertfailunit, "created", "delete");
}

// Step 17: the DWK, IWK, EWK and E2K work files (file-opening echo already off).
void step_work_files(kxondf_args& a, ondf_state& s, std::string& errmes) {
    // Only a leapfrog method needs this file. Its record length is the real-array size mmrdr,
    // doubled when usedoublec is set: 1000 becomes 2000.
    if (a.pgdsim && traits(a.method).leapfrog) {
        kxbas1::dwkfil = root_name(s, ".dwk", "DWK", errmes);
        bool ok = false;
        opdpfn(kxun1::dwkun, kxbas1::dwkfil, "new", "unformatted", 0, 0, kxbas1::usedoublec ? 2 * a.mmrdr : a.mmrdr,
               ok, errmes);
        if (!ok) {
            stop(errmes, "E-Unable to open DWK file");
            return;
        }
        kxlg1::dwkop = true;
    }
    // Wanted with several subintervals, automatic accuracy or the Newton flag rnwterrend. A
    // servant opens the file its master made.
    if (a.pgdsim && (a.nsint > 1 || kxrcw1::autacc || newtrptlog::rnwterrend)) {
        kxbas1::iwkfil = mslave::isslave ? mslave::thisslaveiwkfile : root_name(s, ".iwk", "IWK", errmes);
        open_or_stop(kxun1::iwkun, kxbas1::iwkfil, mslave::isslave ? "wro" : "new", "header", kxlg1::iwkop,
                     "E-Unable to open IWK file", errmes);
    }
    // ndewk alone is enough. Debug switch 74 takes away just the second reason, automatic
    // accuracy.
    if (a.pgdoeq && (a.ndewk || (kxrcw1::autacc && kxdebg::debg(74) == 0))) {
        // The name was set either beside a new Equations file or on the Solution root. A blank
        // name means that neither step ran, which counts as a program error.
        if (vt::is_blank(kxbas1::ewkfil)) {
            stop(errmes, "E-EWK file has no name", termination::prog_err_id);
            return;
        }
        open_or_stop(kxun1::ewkun, kxbas1::ewkfil, "new", "unformatted", kxlg1::ewkop, "E-EWK file not opened", errmes,
                     termination::prog_err_id);
    }
    if (a.pgdoeq && e2wk::use2un) {
        std::string name, status = "new";
        if (s.iscmdf && s.cmrtok) {
            name = cut(trimmed(s.cmroot) + ".e2k");
        } else {
            // Made empty and exclusively, then taken over by the open, as for the RDT file.
            vttmpn(".e2k", name, errmes);
            status = "wro";
        }
        open_or_stop(e2wk::e2kun, name, status, "unformatted", e2wk::e2kop, "E-E2K file not opened", errmes,
                     termination::prog_err_id);
    }
    // Ends the quiet stretch that rdt_and_assert_files began.
    vtsefo(true, errmes);
}

// Step 18 (after the keep flag and the subintervals): the SVI check and the subtotal work files.
void subtotal_work_files(kxondf_args& a, ondf_state& s, std::string& errmes) {
    // This check comes before the early return below, so it also applies to runs without
    // subtotals.
    if (a.usoebc && a.wrsvi) {
        say("\\\\n %% Writing SVI file is not allowed when using existing Equations/BCV files.");
        stop(errmes, "E-WRSVI,USOEBC incompatible");
        return;
    }
    if (a.nsubto <= 0 || !a.pgdsim) return;
    const bool servant = mslave::isslave;
    // A servant takes over files that exist already under the names its master gave; a normal run
    // creates them.
    const char* status = servant ? "wro" : "new";
    // This work file is needed only when there is more than one subinterval or there may be. nsint
    // must therefore have its final value, which kxondf sets just before this step.
    if (kxrcw1::autacc || a.nsint > 1) {
        kxbas1::pnsfil = servant ? mslave::thisslavepnsfile : root_name(s, ".pn0", "PNS", errmes);
        open_or_stop(kxun1::pnsun, kxbas1::pnsfil, status, "unformatted", kxlg1::pnsop,
                     "E-Unable to open PNS work file", errmes);
    }
    kxbas1::ensfil = servant ? mslave::thisslaveensfile : root_name(s, ".en0", "ENS", errmes);
    open_or_stop(kxun1::ensun, kxbas1::ensfil, status, "unformatted", kxlg1::ensop, "E-Unable to open ENS work file",
                 errmes);
    // The SBT file is opened as "old", since the servant reads what its master has prepared.
    if (servant)
        open_or_stop(kxun1::sbtun, mslave::thisslavesbtfile, "old", "unformatted", kxlg1::sbtop,
                     "E-Unable to open SBT file", errmes);
}

// Step 19: the AAL file, left empty.
void aal_file(kxondf_args& a, ondf_state&, std::string& errmes) {
    // Both results are cleared before the return below, so a run without this file does not keep
    // the state of an earlier one.
    kxaal2::doaal = false;
    kxaal1::aalfil.clear();
    if (!kxrcw1::autacc || !a.pgdsim) return;
    kxaal2::doaal = true;
    // Worked on a copy, since vtomsf changes its argument and the Solution file's name must stay
    // whole. "out.sl4" leads to "out.aal".
    std::string base = kxbas1::slnfil;
    vtomsf(base, ".sl4", errmes);
    kxaal1::aalfil = cut(trimmed(base) + ".aal");
    // The unit is needed just to make the empty file. It is closed with "keep" and given back at
    // once, so nothing stays open.
    std::int32_t u = 0;
    take_unit(u, "AA1UN ", errmes);
    bool ok = false;
    create_or_stop("", u, kxaal1::aalfil, "formatted", ok, "E-Could not open AAL file", errmes);
    clseq(u, "keep", errmes);
    vtunit("end", u, errmes);
}

// Step 20: a skipped accurate complementarity run needs a single Euler calculation.
void skipped_accurate_run(kxondf_args& a, std::string& errmes) {
    // Relevant only when the accurate run is to be left out of a simulation.
    if (!cplog7::cpskac || !a.pgdsim) return;
    // The one permitted case: a single Euler calculation over one subinterval without automatic
    // accuracy. With step counts 2 and 4, for example, nmstsl is 2 and the run stops.
    if (a.method == solution_method::euler && a.nmstsl == 1 && a.nsint == 1 && !kxrcw1::autacc) return;
    say("\\\\n \"complementarity do_acc_run = no ;\" is only allowed\\\\n  if are doing single multi-step Euler solve "
        "over one\\\\n  subinterval without automatic accuracy. Since this\\\\n  not the case here, will not continue.");
    vtmanref::manreftt("vtd3.16.5.6", "[See section 16.5.6 of VTD-3.]", errmes);
    stop(errmes, "E-Problem setting up not to do accurate run");
}

// Step 21: memory sharing and its work files.
void memory_sharing(kxondf_args& a, ondf_state& s, std::string& errmes) {
    using namespace kxmemwf;
    // Clearing both flags here, instead of stopping, lets the checks below pass and keeps the work
    // files from being opened.
    if (!a.svef && !a.pgdsim && (csshm || nzshm)) {
        say("\\\\n [Memory sharing not relevant since not doing simulation or saving Equations file.]");
        csshm = nzshm = false;
    }
    // Saving the Equations file and simulating are each possible with memory sharing, but not in
    // one run.
    if (nzshm && a.pgdsim && a.svef) {
        say("\\\\n %% When sharing memory, cannot save an Equations file\\\\n  and do a simulation on the same run. "
            "\\\\n Please choose one or the other.");
        stop(errmes, "E-Sharing memory. Do sim or save Eq file (not both)");
        return;
    }
    if ((nzshm || csshm) && a.usoebc) {
        say("\\\\n %% Cannot share memory when use existing Eq and BCV files.");
        stop(errmes, "E-Sharing memory not compatible with old EQ,BCV files");
        return;
    }
    // The seven flags follow nzshm alone; csshm opens no work file here. The loop and the test for
    // usesimwk below then clear those that this run does not need.
    usefgawk = usemvwk = usesol1wk = usemstsolwk = udcshm = vcshm = usesimwk = nzshm;
    const bool multi = kxrcw1::autacc || a.nsint > 1;
    struct work_file {
        // References, so the loop changes the variables of kxmemwf themselves and not copies.
        bool& use;
        bool need_multi;
        std::int32_t& unit;
        const char* desc;
        std::string& name;
        std::string_view suffix;
        bool& opened;
        std::string_view kind;
    };
    const work_file files[] = {
        {usefgawk, true, fgawkun, "FGAWUN", fgawkfil, ".fak", fgawkop, "FGA"},
        {usemvwk, true, mvwkun, "MVWKUN", mvwkfil, ".mvk", mvwkop, "MV"},
        {usesol1wk, false, sol1wkun, "SL1WKU", sol1wkfil, ".s1k", sol1wkop, "SOL1"},
        {usemstsolwk, false, mstsolwkun, "MSTSLK", mstsolwkfil, ".msk", mstsolwkop, "MSTSOL"},
    };
    for (const work_file& f : files) {
        // With one subinterval and no automatic accuracy, the FGA and MV files are dropped while
        // the SOL1 and MSTSOL files remain. Without a simulation none of the four is used.
        if (!a.pgdsim || (f.need_multi && !multi)) f.use = false;
        // Reset before the skip, so that the flag of an unused file does not say that it is open.
        f.opened = false;
        if (!f.use) continue;
        take_unit(f.unit, f.desc, errmes);
        f.name = root_name(s, f.suffix, f.kind, errmes);
        open_or_stop(f.unit, f.name, "new", "unformatted", f.opened,
                     "E-Unable to open " + std::string(f.kind) + " work file", errmes);
    }
    // Only the name is prepared here; no unit is taken and nothing is opened.
    cndwkfil = a.pgdsim ? root_name(s, ".cdk", "condensation", errmes) : std::string();
    if (!a.pgdsim) usesimwk = false;
    simwkop = false;
    if (usesimwk) {
        take_unit(simwkun, "SIMWK ", errmes);
        simwkfil = root_name(s, ".smk", "Simulation work", errmes);
        open_or_stop(simwkun, simwkfil, "new", "unformatted", simwkop, "E-Unable to open Simulation work file",
                     errmes);
    }
}

// Step 22: the current-step subtotals work file.
void current_step_subtotals(kxondf_args& a, ondf_state& s, std::string& errmes) {
    // Cleared before the return, so that without this file the flag is false and the unit 0.
    a.cstsop = false;
    a.cstsun = 0;
    if (!a.pgdocp || !a.pgdsim) return;
    take_unit(a.cstsun, "CSTSUN", errmes);
    const std::string name = root_name(s, ".css", "Current Step Subtotals work", errmes);
    open_or_stop(a.cstsun, name, "new", "unformatted", a.cstsop, "E-Unable to open Current Step Subtotals work file",
                 errmes);
}

// Step 23: the DumpCUV file.
void dumpcuv_file(kxondf_args& a, ondf_state& s, std::string& errmes) {
    if (mslave::isslave || !s.iscmdf) return;
    // Debug switch 248 decides, and its state is stored before the return, so that later code can
    // read it either way.
    kxrun1::dumpcuvallsteps = kxdebg::debg(248) != 0;
    if (!kxrun1::dumpcuvallsteps) return;
    std::string base;
    // The dump is named after the Solution file in a simulation, otherwise after the Command file:
    // "run1.sl4" and "run1.cmf" both lead to "run1-DumpCUV.har".
    if (a.pgdsim) {
        base = kxbas1::slnfil;
        vtomsf(base, ".sl4", errmes);
    } else {
        base = vtbas1_variables::cmdfil;
        vtomsf(base, ".cmf", errmes);
    }
    kxrun1::dumpcuvallstepsfile = cut(trimmed(base) + "-DumpCUV.har");
    take_unit(kxrun1::dumpcuvallstepsunit, "DCUVAS", errmes);
    bool ok = false;
    opflpn(kxrun1::dumpcuvallstepsunit, kxrun1::dumpcuvallstepsfile, "new", "header", ok, errmes);
    if (!ok) stop(errmes, "E-Unable to open DumpCUVAllSteps file");
}

}  // namespace

// Serves two kinds of caller. With statement_read::take the name is read for the settings
// themselves. The other way looks ahead without using the statement up. Both return the name
// without ".sl4", and an empty string with found false when there is none.
std::string solution_file_name(statement_read how, bool cmrtok, std::string_view cmroot, bool& found,
                               std::string& errmes) {
    constexpr std::string_view keyword = "solution file =";
    constexpr std::int32_t word_number = 4;
    std::string val;
    if (how == statement_read::take) {
        val = text_value(keyword, word_number, found, errmes);
    } else {
        // The first such statement, left unfound for the settings, which check it.
        found = false;
        std::int32_t k = 0;
        cmgnck(keyword, k, errmes);
        // Position 0 means that there is no such statement.
        if (k == 0) return {};
        std::int32_t next = 0;
        cmgnwc(val, k, 1, next, word_number - 1, errmes);
        // Takes back the found mark that the lookup leaves, so the settings can still come upon
        // the statement themselves.
        vtcm::clear_found(k);
        // When no name was written, the first word after the equals sign is the closing semicolon,
        // and this counts as not found.
        found = val != ";";
    }
    return found ? statement_name(val, cmrtok, cmroot, ".sl4", errmes) : std::string();
}

// Runs the steps in a fixed order, because each builds on earlier ones: the Command file's root,
// then the solution settings, then the Solution file, whose root and stamp name and mark the files
// after it. Results go to the caller's arguments and to the global unit, name and flag variables;
// the local state lasts for this call only.
void kxondf(kxondf_args& a, std::string& errmes) {
    vt_callinfo::scope ci("KXONDF");
    ondf_state s;
    // Step 1.
    niouf::nioufl = 0;
    bool rec = false;
    vtrec(rec, errmes);
    // In recovery mode a failed open should come back to the caller, so the flag is the reverse of
    // rec.
    s.ftfail = !rec;
    vtcmdf(s.iscmdf, errmes);
    // The array sizes are fetched by name. mmrdr is used again in step_work_files for the record
    // length of the DWK file.
    vtbnf1("mmrli", a.mmi, errmes);
    vtbnf1("mmrlr", a.mmr, errmes);
    vtbnf1("mmrlch", a.mmc, errmes);
    vtbnf1("mmrdr", a.mmrdr, errmes);
    // Step 2.
    take_units(a, errmes);
    // Step 4.
    if (a.pgdoeq && !s.iscmdf) {
        // Checked before statements are read or files opened. solution_file relies on it when it
        // treats a simulation without a Command file as a program error.
        say(" %% You must use a Command file when there\\\\n     are Equations in the KDL file.");
        stop(errmes, "E-Must use Command file");
        return;
    }
    if (s.iscmdf) kxcmrt(s.cmrtok, s.cmroot, s.lcmrot, errmes);
    // Step 5.
    kxbas1::eqsfil.clear();
    kxbas1::dspfil.clear();
    kxbas1::slnfil.clear();
    kxbas1::bcvfil.clear();
    // A length of 1 stands for "no name yet"; the steps replace it once a file is open.
    a.leqsf = a.ldspf = a.lslnf = a.lbcvf = 1;
    a.usoebc = false;
    kxlg1::bcvop = false;
    // These defaults must be set before kxondf_solution_phase, which deals with the accuracy and
    // range-test settings. Set afterwards, they would wipe out what the user asked for.
    kxrcw1::autacc = false;
    a.accfig = 4;
    a.accpc = 80.0f;
    a.acctst = range_test_modes::accuracy_criterion::data;
    a.minsil = 1.0e-6f;
    a.minsfl = range_test_modes::minimum_fails::stop;
    kxrcw2::udrtst = range_test_modes::updated_values::both;
    kxrcw2::inrtst = range_test_modes::initial_values::test;
    // Step 6: method, steps, subintervals, accuracy and range tests.
    kxondf_solution_phase(a, errmes);

    // Step 7.
    {
        bool found = false;
        const std::string val = text_value("BCV file =", 4, found, errmes);
        // The statement is looked for just to refuse it with an explanation, before the first
        // result file is opened.
        if (found) {
            say("%% BCV files are no longer produced so \"BCV file =\"\\\\n    statements are no lonber allowed on a "
                "Command file.\\\\n     Please delete that statement.");
            stop(errmes, "E-BCV files no longer produced");
            return;
        }
    }
    // Steps 8 to 11.
    equations_file(a, s, errmes);
    // Follows equations_file, whose svef and usoebc decide what is done here.
    new_equations_file(a, s, errmes);
    solution_file(a, s, errmes);
    // Steps 12 to 14.
    coefficient_value_files(a, s, errmes);
    // Needs the Solution, SLC, UDC, AVC or CVL files already open, since it writes into them.
    compiler_headers(a, s, errmes);
    extrapolation_and_shock_files(a, s, errmes);
    // Steps 15 to 17.
    display_file(a, s, errmes);
    // Follows the Solution file, whose name gives the RDT name in a simulation, and leaves the
    // echo off for the next step.
    rdt_and_assert_files(a, s, errmes);
    step_work_files(a, s, errmes);
    // Step 18.
    kxlg1::kpeqs = a.usoebc;
    // A method that is not single-step has just one subinterval unless results are extrapolated.
    // It stands here because the subtotal files, the check on the skipped accurate run and the
    // memory-sharing files depend on nsint.
    if (!a.extrap && !traits(a.method).single_step) a.nsint = 1;
    subtotal_work_files(a, s, errmes);
    // Steps 19 to 22.
    aal_file(a, s, errmes);
    skipped_accurate_run(a, errmes);
    memory_sharing(a, s, errmes);
    current_step_subtotals(a, s, errmes);
    // Step 23.
    dumpcuv_file(a, s, errmes);
}

// Turns "run1.rdt" into "run1-assert-arith-fail.har". For a servant doing the second calculation
// it is "run1-assert-arith-fail-ms2.har", so that master and servants do not write to the same
// file.
std::string assert_fail_name(std::string_view rdtname, bool servant, std::int32_t kmstsl, std::string& errmes) {
    std::string base = trimmed(rdtname);
    vtomsf(base, ".rdt", errmes);
    base = trimmed(base);
    // An RDT name that is nothing but the suffix leaves a single blank as the base.
    if (base.empty()) base = " ";
    std::string part = "-assert-arith-fail";
    if (servant) {
        // Servants are expected for the second and third calculations only; another number is a
        // program error and gives an empty name.
        if (kmstsl == 2) part = "-assert-arith-fail-ms2";
        else if (kmstsl == 3) part = "-assert-arith-fail-ms3";
        else {
            stop(errmes, "E-Unexpected ThisSlaveKMSTSL value", termination::prog_err_id);
            return {};
        }
    }
    // Shortens the base and keeps the distinguishing part. The plain part has 18 characters, so
    // the base keeps at most 490; with "-ms2" it has 22 and the base keeps 486. With ".har" both
    // come to 512.
    if (base.size() + part.size() > assert_fail_cut) base.resize(assert_fail_cut - part.size());
    return base + part + ".har";
}

void kxwhs_lines(history_file ftype, std::string_view prognv, std::int32_t nmstsl,
                 const vt::array1<std::int32_t>& mstsl, solution_method method, std::string_view tmdate,
                 vt::array1<std::string>& hist, std::string& errmes) {
    // Only builds the lines, without writing them, so that kxwhs can send the same text to a
    // header or to a text file. The list starts empty whatever the caller passed.
    const std::int32_t width = file_metadata::history_width;
    hist = vt::array1<std::string>();
    auto add = [&](std::string line) {
        // Cuts a long line, then the next statement fills a short one with blanks, so that the
        // lines have exactly the history width.
        if (static_cast<std::int32_t>(line.size()) > width) line.resize(width);
        line.resize(width, ' ');
        hist.push_back(line);
    };
    // The file's name in the first line, and whether a line says how the simulation was done.
    std::string_view desc;
    bool simline = false;
    // Updated data and Solution files come from a simulation and therefore also get the line about
    // the method. Equations and SLC files do not.
    switch (ftype) {
    case history_file::updated_data:
    case history_file::updated_text:
        desc = "updated data";
        simline = true;
        break;
    case history_file::equations: desc = "Equations"; break;
    case history_file::slc: desc = "SLC"; break;
    case history_file::solution:
        desc = "Solution";
        simline = true;
        break;
    }
    // The length is at least 1, so a blank stamp leaves one blank in the sentence. The smaller of
    // the two lengths keeps substr within an empty stamp.
    std::size_t t = std::max<std::size_t>(1, vt::len_trim(tmdate));
    std::string stamp(tmdate.substr(0, std::min(t, tmdate.size())));
    stamp.resize(t, ' ');
    add("This " + std::string(desc) + " file was created");
    add(" " + stamp + " by the program");
    const std::size_t p = vt::len_trim(prognv);
    if (p < 2) add("  " + std::string(1, prognv.empty() ? ' ' : prognv[0]) + ".");
    else add("  " + std::string(prognv.substr(0, p)) + ".");
    if (simline) {
        // One calculation with one step is described by its own name and not as a "1-step
        // simulation".
        if (nmstsl == 1 && mstsl(1) == 1) {
            add("Simulation used Johansen's method.");
        } else {
            std::string line = "A ";
            // Step counts 2, 4 and 6 give "A 2,4,6-step simulation using ", followed by the
            // method's own words.
            for (std::int32_t k = 1; k <= nmstsl; ++k) {
                if (k > 1) line += ",";
                line += std::to_string(mstsl(k));
            }
            line += "-step simulation using ";
            const std::string_view h = traits(method).history;
            // A method without a history text cannot be described and ends the run as a program
            // error, with the lines built so far left in hist.
            if (!h.empty()) line += h;
            else {
                errmes = "E-Unexpected METHOD";
                termination::error_stop("KXWHS", errmes, termination::prog_err_id);
                return;
            }
            add(line);
        }
    }
    bool iscmdf = false;
    vtcmdf(iscmdf, errmes);
    if (!iscmdf) return;
    const std::string& cmdfil = vtbas1_variables::cmdfil;
    const std::size_t l = vt::len_trim(cmdfil);
    if (l < 2) {
        add("Command file was \"" + std::string(1, cmdfil.empty() ? ' ' : cmdfil[0]) + "\"");
    } else if (l <= 41) {
        // With the words and quotes around it, a name of 41 characters makes a line of 60. Longer
        // names go on lines of their own below.
        add("Command file was \"" + cmdfil.substr(0, l) + "\"");
    } else {
        add("Command file was:");
        // Goes through the name in pieces of one line's width; the last piece may be shorter and
        // is filled with blanks by add.
        for (std::size_t from = 0; from < l; from += width) {
            // Checks the number of the line about to be added against the limit of 20 before it is
            // added, because a long name can need several lines.
            incpar(static_cast<std::int32_t>(hist.size()) + 1, mmhist, "MMHIST in KXWHS", errmes);
            add(cmdfil.substr(from, std::min<std::size_t>(width, l - from)));
        }
    }
}

void kxwhs(std::int32_t lunit, history_file ftype, std::string_view prognv, std::int32_t dmstsl,
           std::int32_t nmstsl, const vt::array1<std::int32_t>& mstsl, solution_method method,
           std::string& errmes) {
    vt_callinfo::scope ci("KXWHS");
    (void)dmstsl;
    std::string tmdate;
    // Takes a fresh reading of the clock, so the time in the history can differ slightly from the
    // file's "XXTD" stamp.
    vttdc(tmdate, errmes);
    vt::array1<std::string> hist;
    kxwhs_lines(ftype, prognv, nmstsl, mstsl, method, tmdate, hist, errmes);
    const auto n = static_cast<std::int32_t>(hist.size());
    if (ftype == history_file::updated_text) {
        // A text file has no headers, so the history goes in as lines beginning with an
        // exclamation mark, with a blank line before and after. Trailing blanks from the fixed
        // width are dropped.
        vt_output::vt_to_out_1(vt_output::out_mode::file, lunit, str(" "));
        for (std::int32_t i = 1; i <= n; ++i)
            vt_output::vt_to_out_1(vt_output::out_mode::file, lunit,
                                   str(" ! " + std::string(vt::trim_right(hist(i)))));
        vt_output::vt_to_out_1(vt_output::out_mode::file, lunit, str(" "));
        return;
    }
    // The other kinds store the lines as a history header, with the number of lines in use given
    // beside the limit.
    wrhist(lunit, mmhist, hist, file_metadata::history_width, n, errmes);
}

namespace kxaal1 {

// Filled by aal_file, and empty when the run does not have automatic accuracy or is not a
// simulation.
std::string aalfil;

}  // namespace kxaal1

namespace kxaal2 {

// Set by aal_file together with the name, so the two agree after that step.
bool doaal = false;

}  // namespace kxaal2
