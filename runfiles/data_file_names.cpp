// The actual names of the logical data files: set-up, the Command-file statements that name
// them, the original and new data files, their updated versions and the intermediate ones.
#include "runfiles/data_file_names.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/cmf_root.hpp"
#include "files/close_position.hpp"
#include "files/creation_info.hpp"
#include "files/file_kinds.hpp"
#include "files/file_names.hpp"
#include "files/open_files.hpp"
#include "files/prompted_input.hpp"
#include "files/unit_pool.hpp"
#include "files/kxdebg.hpp"
#include "headerarray/closing.hpp"
#include "memory/psimmod1.hpp"
#include "modeltables/kxbas1.hpp"
#include "platform/file_identity.hpp"
#include "runfiles/kxun1.hpp"
#include "runfiles/mslave.hpp"
#include "runfiles/run_file_guard.hpp"
#include "runfiles/run_file_units.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"
#include "textdata/hmd_writer.hpp"

namespace {

constexpr const char* rname = "KXOADF";
constexpr std::size_t afn_width = 512;

struct oadf_state {
    bool cs = true;        // file names compared with letter case
    bool iscmdf = false;   // a Command file is in use
    bool isrec = false;
    bool cmrtok = false;   // the Command-file name ends in ".cmf"
    std::string cmroot;    // its root
    bool isrpt = false;    // a report file is written
    std::int32_t rptun = 0;
    std::vector<std::string> afnorig1;  // afnorig1(i) is element i - 1
};

void stop(std::string& errmes, const char* text, std::int32_t cls) {
    errmes = text;
    termination::error_stop(rname, errmes, cls);
}

using vt_output::say;

std::string trimmed(std::string_view s) { return std::string(vt::trim_right(s)); }
bool blank(std::string_view s) { return vt::trim_right(s).empty(); }
bool typ_is(const kxoadf_args& a, std::int32_t i, const char* word) {
    return vt::equal_nocase_trimmed(a.fltyp(i), word);
}
std::string num(std::int32_t v) { return m_str::str_from_int(v).chars(); }

std::string& orig1(oadf_state& s, std::int32_t i) { return s.afnorig1[static_cast<std::size_t>(i - 1)]; }

// The logical file of that name (case ignored), 0 when there is none.
std::int32_t logical_file(const kxoadf_args& a, std::string_view name) {
    for (std::int32_t i = 1; i <= a.numfl; ++i)
        if (vt::equal_nocase_trimmed(a.fllnam(i), name)) return i;
    return 0;
}

// ---- set-up ----

void set_up(kxoadf_args& a, oadf_state& s, std::string& errmes) {
    s.cs = run_file_names::case_sensitive_names(errmes);
    if (!a.anyinu) a.suvfi = a.suvfiaskedbyuser = false;
    vtcmdf(s.iscmdf, errmes);
    vtrec(s.isrec, errmes);
    vtuni2("new", a.rdun, "RDUN  ", errmes);
    vtuni2("new", a.wrun, "WRUN  ", errmes);

    std::int32_t l3 = 0;
    for (int k = 3; k <= 9; ++k) {
        std::string suffix;
        std::int32_t lsuf = 0;
        vtsuf("ud" + std::to_string(k), suffix, lsuf, errmes);
        if (k == 3) l3 = lsuf;
        else if (lsuf != l3) return stop(errmes, "E-Suffix lengths not equal", termination::user_err_id);
    }

    if (s.iscmdf) {
        // A servant takes the root of its master's Command file, from its job file.
        if (mslave::isslave) {
            kxrjsl_result job;
            kxrjsl("cmffile", 0, job, errmes);
        }
        const std::string& cmf = mslave::isslave ? mslave::mastercmffile : vtbas1_variables::cmdfil;
        std::int32_t lroot = 0;
        kxcmrt2(cmf, s.cmrtok, s.cmroot, lroot, errmes);
    }
    a.lfnord = 0;
    a.lfnowr = 0;
    a.lffowr = ' ';
    if (a.extif) {
        tstlei(a.numfl + 1, a.mmnfl, "E 1 110", errmes);
        if (!errmes.empty() && errmes[0] == 'E') return termination::error_stop(rname, errmes, termination::user_err_id);
    }
    // The tables must have the rows the bound promises before anything is written into them.
    if (a.mmnfl < a.numfl || a.numfl < 0 || a.afn.rows() < a.mmnfl || a.afs.rows() < a.mmnfl ||
        a.flntru.size() < a.mmnfl || a.fllnam.size() < a.numfl || a.fltyp.size() < a.numfl ||
        a.flsm.size() < a.numfl || a.flfm.size() < a.numfl || a.flstat.size() < a.numfl ||
        a.flanam.size() < a.numfl || a.flrls.size() < a.numfl || a.fltempcopy.size() < a.numfl)
        return stop(errmes, "E-File table smaller than MMNFL", termination::prog_err_id);
    for (std::int32_t i = 1; i <= a.mmnfl; ++i) {
        for (std::int32_t k = 1; k <= 9; ++k) a.afn(i, k).clear();
        a.flntru(i) = 0;
    }
    vtrpt(s.isrpt, s.rptun, errmes);
    try {
        s.afnorig1.assign(static_cast<std::size_t>(std::max(a.mmnfl, 0)), std::string());
    } catch (const std::bad_alloc&) {
        errmes = "E-Allocation of AFNORIG1 failed";
        termination::error_stop(rname, errmes, termination::alloc_err_id, vt_tables::status_no_memory);
    }
}

// ---- the "file" statements ----

// The absolute position in the store of the word that ends just before nextp.
std::int32_t word_position(const kxoadf_args& a, std::int32_t number, std::int32_t nextp, const std::string& word) {
    const std::int32_t st = a.cmst(number) < 0 ? -a.cmst(number) : a.cmst(number);
    return st + nextp - 1 - static_cast<std::int32_t>(word.size());
}

// A statement naming a logical file: its number in the store, the logical name, the position
// after it and the logical file (one of the model's).
struct named_statement {
    std::int32_t number = 0;
    std::string lname;
    std::int32_t nextp = 0;
    std::int32_t i = 0;
};

void semantic_error(const kxoadf_args& a, const named_statement& st, std::string& errmes) {
    cmsep("sm", a.mmcm, st.number, a.cmst, a.cmen, a.mmcmch, word_position(a, st.number, st.nextp, st.lname), a.cmch,
          errmes);
}

// The next unused statement beginning with keyword (of keyword_words words); false when none is
// left. An unknown logical name stops the run.
bool next_named_statement(kxoadf_args& a, const char* keyword, std::int32_t keyword_words, named_statement& st,
                          std::string& errmes) {
    st = named_statement{};
    cmgnck(keyword, st.number, a.mmcmch, a.cmch, a.mmcm, a.cmst, a.cmen, a.ncm, errmes);
    if (st.number == 0) return false;
    cmgnwc(st.lname, st.number, 1, st.nextp, keyword_words, a.mmcmch, a.cmch, a.mmcm, a.cmst, a.cmen, errmes);
    st.i = logical_file(a, st.lname);
    if (st.i == 0) {
        semantic_error(a, st, errmes);
        say("\\\\n %% Unknown logical file name '" + trimmed(st.lname) + "'.");
        stop(errmes, "E-Unknown logical file name", termination::user_err_id);
        return false;
    }
    return true;
}

// Every unused statement "keyword <logical name> = <name> ;" gives afn(i, kind); a second one
// for the same file stops the run. then(i) follows each.
template <class Then>
void take_name_statements(kxoadf_args& a, const oadf_state& s, const char* keyword, std::int32_t words,
                          std::int32_t kind, const char* version, const char* twice, std::string& errmes,
                          Then then) {
    named_statement st;
    while (next_named_statement(a, keyword, words, st, errmes)) {
        const std::int32_t i = st.i;
        if (!blank(a.afn(i, kind))) {
            semantic_error(a, st, errmes);
            say(std::string("\\\\n %% Name of ") + version + " version of file '" + trimmed(a.fllnam(i)) +
                "'\\\\n  has been specified twice on the Command file.");
            return stop(errmes, twice, termination::user_err_id);
        }
        std::string name;
        std::int32_t after = 0;
        cmgnwc(name, st.number, st.nextp, after, 1, a.mmcmch, a.cmch, a.mmcm, a.cmst, a.cmen, errmes);
        vtreps("cmf", s.cmrtok, s.cmroot, name, errmes, afn_width);
        a.afn(i, kind) = trimmed(name);
        then(i);
    }
}

void take_file_statements(kxoadf_args& a, const oadf_state& s, std::string& errmes) {
    take_name_statements(a, s, "file", 1, 1, "original", "E-Original file name specified twice", errmes,
                         [&a](std::int32_t i) {
                             if (!typ_is(a, i, "wuv")) return;
                             const std::string ln = trimmed(a.fllnam(i));
                             say("\\\\n %% For information only. Logical file '" + ln +
                                 "' is only to hold updated");
                             say(" values.  Thus a statement of the form\\\\n  \"file " + ln +
                                 " = ... ;\"\\\\n is not needed in your Command file.");
                             a.afn(i, 1).clear();
                         });
}

// ---- name clashes between inputs and outputs ----

void clash_stop(const kxoadf_args& a, std::int32_t i, std::int32_t k, std::string& errmes) {
    say("\\\\n %% The same name has been given for files with\\\\n  logical names '" + trimmed(a.fllnam(i)) +
        "' and '" + trimmed(a.fllnam(k)) + "'.");
    say(" You must change one of these since one is for\\\\n  an existing file and the other for a new file.");
    stop(errmes, "E-File name conflict", termination::user_err_id);
}

// Whether the file of logical file i is that of logical file k: by the names as given (before
// any conversion) or by the names opened.
bool names_clash(const kxoadf_args& a, oadf_state& s, std::int32_t i, std::string_view name_i, std::int32_t k,
                 std::string_view name_k) {
    const std::string_view ni[2] = {name_i, orig1(s, i)};
    const std::string_view nk[2] = {name_k, orig1(s, k)};
    (void)a;
    for (auto x : ni)
        for (auto y : nk)
            if (file_identity::same_file(x, y, run_file_names::rule(s.cs))) return true;
    return false;
}

// Earlier files of the other status (as every run checks them).
void check_earlier(const kxoadf_args& a, oadf_state& s, std::int32_t i, bool old, std::string& errmes) {
    for (std::int32_t k = 1; k < i; ++k) {
        if (typ_is(a, k, old ? "old" : "new")) continue;
        if (names_clash(a, s, i, a.afn(i, 1), k, a.afn(k, 1))) return clash_stop(a, i, k, errmes);
    }
}

// Before a new file is created: no input named so far, later ones included, may be replaced.
void check_new_against_inputs(const kxoadf_args& a, oadf_state& s, std::int32_t i, std::string_view name,
                              std::string& errmes) {
    for (std::int32_t k = 1; k <= a.numfl; ++k) {
        if (k == i || !typ_is(a, k, "old")) continue;
        if (k > i && !a.flsm(k)) continue;
        std::string nk = k < i ? a.afn(k, 1) : (a.flstat(k) == 'a' ? trimmed(a.flanam(k)) : a.afn(k, 1));
        if (names_clash(a, s, i, name, k, nk)) return clash_stop(a, i, k, errmes);
    }
}

// ---- opening ----

std::string data_role(const kxoadf_args& a, std::int32_t i, bool old) {
    return std::string(old ? "original" : "output") + " data file (logical name '" + trimmed(a.fllnam(i)) + "')";
}

// A data file named so far (afn) that is the display file stops the run as the display file's own
// check does, before the data file is created.
void not_display_file(const kxoadf_args& a, std::string& errmes) {
    if (!kxlg1::dspop) return;
    const auto ldspf = static_cast<std::int32_t>(vt::len_trim(kxbas1::dspfil));
    if (ldspf > 0) kxntds(a.mmnfl, a.numfl, a.afn, a.fllnam, a.fltyp, true, kxbas1::dspfil, ldspf, errmes);
}

// A file opened by `open`: an input is not one of the run's outputs; a new file is not one of
// its inputs nor the display file, and is written under a temporary name until the run has
// finished with it. False when it is not opened.
bool guard_data_file(const kxoadf_args& a, std::int32_t i, bool old, std::string_view name,
                     const std::function<bool()>& open) {
    if (old) {
        run_file_guard::note_input(data_role(a, i, old), name, "KXOADF");
        return open();
    }
    std::string errmes;
    not_display_file(a, errmes);
    return run_file_guard::create_result_file(data_role(a, i, old), name, run_file_guard::at_stop::keep, "KXOADF",
                                              open);
}

// A file named by the model or the Command file.
void open_named(kxoadf_args& a, oadf_state& s, std::int32_t i, bool old, std::int32_t unit, std::string& errmes) {
    const char* status = old ? "old" : "new";
    const std::string name = a.afn(i, 1);
    if (!old) check_new_against_inputs(a, s, i, name, errmes);
    const bool ok = guard_data_file(a, i, old, name, [&] {
        bool opened = false;
        if (a.flfm(i) == 'h') {
            opflpn(unit, name, status, "header", opened, errmes);
        } else if (a.flfm(i) == 't' && a.flrls(i) > 0) {
            std::int32_t acrecl = 0, lusnam = 0;
            std::string usnam;
            opsfl(unit, true, name, status, "formatted", false, "", false, "", a.flrls(i), acrecl, usnam, lusnam,
                  true, opened, errmes);
            if (opened) a.flrls(i) = acrecl;
        } else {
            opflpn(unit, name, status, "formatted", opened, errmes);
        }
        return opened;
    });
    if (!ok) stop(errmes, "E-File not opened", termination::user_err_id);
}

// A new file's name asked at the terminal, refused when it is one of the inputs named so far.
std::string ask_new_name(kxoadf_args& a, oadf_state& s, std::int32_t i, std::string& errmes) {
    say("\\\\n Input the full name (INCLUDING suffix) of this file.");
    std::string answer;
    vtincs(answer, errmes, afn_width);
    const std::string name = trimmed(answer);
    check_new_against_inputs(a, s, i, name, errmes);
    return name;
}

// An input noted as one, once opened.
void note_old_data_file(const kxoadf_args& a, std::int32_t i) {
    run_file_guard::note_input(data_role(a, i, true), a.afn(i, 1), "KXOADF");
}

// A file asked at the terminal; false when the terminal itself is to be the file.
bool open_asked(kxoadf_args& a, oadf_state& s, std::int32_t i, bool old, std::int32_t unit, std::int32_t n,
                std::string& errmes) {
    static const std::string line = " " + std::string(74, '-');
    const std::string ln = a.fllnam(i).substr(0, static_cast<std::size_t>(n));
    if (old) {
        say("\\\\n ORIGINAL DATA FILE WITH LOGICAL NAME '" + ln + "'");
        say(trimmed(line.substr(0, static_cast<std::size_t>(n + 40))));
    } else {
        say("\\\\n NEW DATA FILE WITH LOGICAL NAME '" + ln + "'");
        say(trimmed(line.substr(0, static_cast<std::size_t>(n + 35))));
    }
    const char* status = old ? "old" : "new";
    bool ok = false;
    const char fm = a.flfm(i);
    if (fm == 'h') {
        std::string name;
        if (old) {
            opfile(unit, status, "header", name, ok, errmes);
        } else {
            name = ask_new_name(a, s, i, errmes);
            ok = guard_data_file(a, i, false, name, [&] {
                bool opened = false;
                opflpn(unit, name, status, "header", opened, errmes);
                return opened;
            });
        }
        if (!ok) stop(errmes, "E-Unable to open original data file", termination::user_err_id);
        a.afn(i, 1) = trimmed(name);
        if (old) note_old_data_file(a, i);
        return true;
    }
    if (fm == 't' && a.flrls(i) > 0) {
        std::int32_t acrecl = 0, lusnam = 0;
        std::string usnam;
        if (old) {
            opsfl(unit, false, "", status, "formatted", false, "", false, "", a.flrls(i), acrecl, usnam, lusnam,
                  true, ok, errmes);
        } else {
            const std::string name = ask_new_name(a, s, i, errmes);
            ok = guard_data_file(a, i, false, name, [&] {
                bool opened = false;
                opsfl(unit, true, name, status, "formatted", false, "", false, "", a.flrls(i), acrecl, usnam, lusnam,
                      true, opened, errmes);
                return opened;
            });
            if (!ok) stop(errmes, "E-File not opened", termination::user_err_id);
        }
        a.afn(i, 1) = trimmed(usnam);
        if (ok) a.flrls(i) = acrecl;
        if (old) note_old_data_file(a, i);
        return true;
    }
    if (fm == 'g' || fm == 't') {
        for (;;) {
            say(" Please input the full name (including suffix) of this file, or");
            say("  enter a carriage-return to make this the terminal.");
            std::string answer;
            vtincs(answer, errmes, afn_width);
            if (blank(answer)) {
                a.afn(i, 1).clear();
                return false;
            }
            a.afn(i, 1) = trimmed(answer);
            if (!old) check_new_against_inputs(a, s, i, a.afn(i, 1), errmes);
            ok = guard_data_file(a, i, old, a.afn(i, 1), [&] {
                bool opened = false;
                opflpn(unit, a.afn(i, 1), status, "formatted", opened, errmes);
                return opened;
            });
            if (ok) return true;
            say("\\\\n Unable to open this.");
            bool tryag = false;
            vtdfnm(tryag, errmes);
            if (!tryag) {
                stop(errmes, "E-File not opened", termination::user_err_id);
                return false;
            }
        }
    }
    return true;  // any other form: nothing is opened
}

// The "Lfile" line of the report file: number from column 7, kind from 15, what from 20, the
// logical name from 28, cut at 45 characters.
std::string lfile_line(std::int32_t n, bool ha, std::string_view what, std::string_view lname) {
    std::string line(64, ' ');
    auto put = [&line](std::size_t col, std::string_view text) {
        if (line.size() < col - 1 + text.size()) line.resize(col - 1 + text.size(), ' ');
        line.replace(col - 1, text.size(), text);
    };
    put(1, "Lfile ");
    put(7, num(n) + " =");
    put(15, ha ? "HA  " : "text");
    put(20, what);
    put(28, trimmed(lname));
    line.resize(45);
    return trimmed(line);
}

// The two report lines of a data file.
void report_file(kxoadf_args& a, oadf_state& s, std::int32_t i, bool old, std::int32_t unit, std::string& errmes) {
    if (!s.isrpt) return;
    const std::int32_t n = ++niouf::nioufl;
    vt_output::vt_to_out_1(vt_output::out_mode::file, s.rptun,
                           lfile_line(n, a.flfm(i) == 'h', old ? "input" : "output", a.fllnam(i)));
    if (old && s.iscmdf) {
        if (blank(orig1(s, i))) return stop(errmes, "E-AFNOrig1 is blank", termination::prog_err_id);
        vt_output::vt_to_out_4(vt_output::out_mode::file, s.rptun, "File ", num(n), " = ",
                               trimmed(orig1(s, i)));
    } else {
        vtfnrp("File " + num(n), unit, errmes);
    }
}

// Original and new files (name kind 1).
void stage1(kxoadf_args& a, oadf_state& s, std::string& errmes) {
    if (s.iscmdf) take_file_statements(a, s, errmes);
    for (std::int32_t i = 1; i <= a.numfl; ++i) {
        // 1. files that take no part
        if (!a.flsm(i)) continue;
        const bool isnew = typ_is(a, i, "new");
        if (isnew && (!a.pgdowr || mslave::isslave)) continue;
        if (typ_is(a, i, "wuv")) continue;
        // 2. status
        const bool old = typ_is(a, i, "old");
        if (!old && !isnew) return stop(errmes, "E-Unexpected FLTYP", termination::prog_err_id);
        // 3. name source
        bool named = false;
        if (a.flstat(i) == 'a') {
            a.afn(i, 1) = trimmed(a.flanam(i));
            named = true;
        } else if (s.iscmdf) {
            named = true;
            if (blank(a.afn(i, 1))) {
                const std::string ln = trimmed(a.fllnam(i));
                say("\\\\n %% No name has been given to data file with logical name '" + ln + "'.");
                say(" (Put a statement of the form\\\\n  \"file " + ln +
                    " = <file_name> ;\"\\\\n in your Command file.)");
                return stop(errmes, "E-One data file not named", termination::user_err_id);
            }
        }
        // 4. unit
        const std::int32_t unit = old ? a.rdun : a.wrun;
        if (old && a.lfnord != 0 && a.lfnord != i) {
            clseq(a.rdun, "keep", errmes);
            a.afs(a.lfnord, 1) = 'k';
            a.lfnord = 0;
        }
        // 5., 6. length of the logical name; record length of a text file
        const std::int32_t n = std::max<std::int32_t>(1, static_cast<std::int32_t>(vt::len_trim(a.fllnam(i))));
        if (a.flfm(i) == 't' && a.flrls(i) > 0) {
            const std::int64_t recl = 16 * static_cast<std::int64_t>(a.flrls(i)) + 1;
            if (recl > INT32_MAX)
                return stop(errmes, "E-Record length of text file too large", termination::user_err_id);
            a.flrls(i) = static_cast<std::int32_t>(recl);
        }
        // 7. opening
        vtcvnm::convch = 'n';
        if (named) {
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "\\\\n (Data file with logical name '",
                                   a.fllnam(i).substr(0, static_cast<std::size_t>(n)), "')");
            kxcfn(a.mmnfl, a.afn, i, 1, errmes);
            if (old) orig1(s, i) = a.afn(i, 1);
            if (mslave::isslave) continue;
            open_named(a, s, i, old, unit, errmes);
        } else if (!open_asked(a, s, i, old, unit, n, errmes)) {
            continue;  // the terminal is this file
        }
        // 8. converted copy
        if (vtcvnm::convch == 'y') {
            if (vtcvnm::convnm.size() > afn_width) return stop(errmes, "E-AFN not long enough", termination::prog_err_id);
            a.afn(i, 1) = vtcvnm::convnm;
            a.fltempcopy(i) = 'y';
            std::string desc;
            std::int32_t u = a.rdun;
            vtuni2("nottempc", u, desc, errmes);
        }
        // 9. name clash with an earlier file of the other status
        check_earlier(a, s, i, old, errmes);
        // 10. - 13.
        a.afs(i, 1) = old ? 'r' : 'w';
        report_file(a, s, i, old, unit, errmes);
        if (old) {
            a.lfnord = i;
            continue;
        }
        if (a.flfm(i) == 'g') txtbgf("top", a.wrun, errmes);
        wrcref(a.wrun, a.prognv, a.flfm(i) == 'h' ? "header" : "print", errmes);
        if (a.flfm(i) == 'h') clnwhf(a.wrun, "keep", errmes);
        else clseq(a.wrun, "keep", errmes);
        a.afs(i, 1) = 'd';
    }
    if (a.lfnord > 0) {
        clseq(a.rdun, "keep", errmes);
        a.afs(a.lfnord, 1) = 'k';
        a.lfnord = 0;
    }
}

// ---- updated versions (name kind 2) ----

// The "updated file" statements of the Command file.
void take_updated_statements(kxoadf_args& a, const oadf_state& s, std::string& errmes) {
    named_statement st;
    while (next_named_statement(a, "updated file", 2, st, errmes)) {
        const std::int32_t i = st.i, number = st.number;
        const std::string ln = trimmed(a.fllnam(i));
        if (typ_is(a, i, "new")) {
            semantic_error(a, st, errmes);
            say("\\\\n %% Logical file '" + ln + "' is a NEW file so must not\\\\n  produce updated version of it.");
            return stop(errmes, "E-Do not update NEW file", termination::user_err_id);
        }
        if (!blank(a.afn(i, 2))) {
            semantic_error(a, st, errmes);
            say("\\\\n %% Name of updated version of file '" + ln + "'\\\\n  has been specified twice on the Command file.");
            return stop(errmes, "E-Updated file name specified twice", termination::user_err_id);
        }
        std::int32_t p = 0;
        cmexwd("=", 1, p, 3, a.mmcm, number, a.cmst, a.cmen, a.mmcmch, a.cmch, errmes);
        cmexwd(";", 1, p, 5, a.mmcm, number, a.cmst, a.cmen, a.mmcmch, a.cmch, errmes);
        std::string name;
        cmgnwc(name, number, 1, p, 4, a.mmcmch, a.cmch, a.mmcm, a.cmst, a.cmen, errmes);
        vtreps("cmf", s.cmrtok, s.cmroot, name, errmes, afn_width);
        a.afn(i, 2) = trimmed(name);
        if (a.fludst(i) != 'y' && !typ_is(a, i, "wuv")) {
            say("\\\\n %% For information only. Nothing read from logical file '" + ln + "' is\\\\n" +
                " updated so an updated version of this file will not be produced.");
            say(" [Thus a statement of the form\\\\n  \"updated file " + ln +
                " = ... ;\"\\\\n is not needed in your Command file.]");
            a.afn(i, 2).clear();
        }
    }
}

// The value of a Command-file statement without a logical name; found false when it is absent.
std::string statement_value(kxoadf_args& a, const oadf_state& s, std::string_view keywd, std::int32_t wrdno,
                            bool& found, std::string& errmes) {
    std::string val;
    std::int32_t ival = 0;
    float rval = 0.0f;
    cmpsc(keywd, "c", wrdno, found, val, ival, rval, a.mmcmch, a.cmch, a.mmcm, a.cmst, a.cmen, a.ncm, errmes);
    if (found) vtreps("cmf", s.cmrtok, s.cmroot, val, errmes, afn_width);
    return trimmed(val);
}

enum class updated_row { logical, terminal, formula_initial };

struct updated_names {
    kxoadf_args& a;
    oadf_state& s;
    std::string& errmes;

    bool same_name(std::string_view x, std::string_view y) const {
        return !blank(x) && !blank(y) && file_identity::same_file(x, y, run_file_names::rule(s.cs));
    }

    // Step 5: an updated file never replaces an original one, whether named by the model, the
    // Command file or at the terminal. The test files of the two extra rows are held to it too,
    // since they are created and deleted under their names.
    void check_against_originals(std::int32_t i, std::string_view name) {
        for (std::int32_t k = 1; k <= a.numfl; ++k) {
            const bool old = typ_is(a, k, "old");
            if (!same_name(orig1(s, k), name) && !(old && same_name(a.afn(k, 1), name))) continue;
            say("\\\\n %% Names for updated data files must\\\\n  not be the same as for any original data file.");
            say(" But you have used the same name \"" + trimmed(name) + "\"\\\\n  for updated logical file \"" +
                (i >= 1 && i <= a.numfl ? trimmed(a.fllnam(i)) : std::string()) +
                "\" as for\\\\n  original logical file \"" + trimmed(a.fllnam(k)) + "\".");
            say(" Please re-run the program and choose a different \\\\n  name for the updated data file.");
            return stop(errmes, "E-Update file name same as orig file name", termination::user_err_id);
        }
    }

    // Step 6: the file is created on the write unit; false for a form that is not created.
    bool create(std::int32_t i, updated_row kind, bool& asked) {
        const char* ftype = "formatted";
        if (kind == updated_row::formula_initial || (kind == updated_row::logical && a.flfm(i) == 'h')) ftype = "header";
        else if (kind == updated_row::logical && a.flfm(i) != 't') return false;
        std::string& name = kind == updated_row::formula_initial ? a.suifil : a.afn(i, 2);
        asked = blank(name);
        if (asked) {
            // A name typed at the terminal is checked before anything is created under it.
            say("\\\\n Input the full name (INCLUDING suffix) of this file.");
            std::string typed;
            vtincs(typed, errmes, afn_width);
            name = trimmed(typed);
            check_against_originals(i, name);
        }
        not_display_file(a, errmes);
        const auto open = [&] {
            bool opened = false;
            opflpn(a.wrun, name, "new", ftype, opened, errmes);
            return opened;
        };
        // An updated data file is written under a temporary name until the run has gone well,
        // like a new data file (the test file of the formula-initial values goes at once).
        bool ok = false;
        if (kind == updated_row::logical) {
            ok = run_file_guard::create_result_file("updated data file", name, run_file_guard::at_stop::keep,
                                                    "KXOADF", open);
        } else {
            run_file_guard::check_output("updated data file", name, "KXOADF");
            ok = open();
        }
        if (!ok) stop(errmes, "E-Unable to open updated data file", termination::user_err_id);
        return true;
    }

    // Step 7: the report lines.
    void report(std::int32_t i, updated_row kind) {
        if (!s.isrpt || (kind == updated_row::formula_initial && !a.suvfiaskedbyuser)) return;
        const std::int32_t n = ++niouf::nioufl;
        const bool ha = kind == updated_row::formula_initial || (kind == updated_row::logical && a.flfm(i) == 'h');
        vt_output::vt_to_out_1(vt_output::out_mode::file, s.rptun,
                               lfile_line(n, ha, "updated", kind == updated_row::logical ? a.fllnam(i) : ""));
        vtfnrp("File " + num(n), a.wrun, errmes);
    }

    // Step 10: the updated names of two rows differ. False when the name is to be asked again.
    bool check_earlier_rows(std::int32_t i, bool asked) {
        for (std::int32_t k = 1; k < i; ++k) {
            if (!same_name(a.afn(k, 2), a.afn(i, 2))) continue;
            say("\\\\n %% Names for updated data files must\\\\n  be different for different logical files.");
            say(" But you have used the same name '" + trimmed(a.afn(i, 2)) + "'\\\\n  for logical files '" +
                trimmed(a.fllnam(k)) + "' and '" + (i <= a.numfl ? trimmed(a.fllnam(i)) : std::string()) + "'.");
            if (asked && s.isrec) {
                say(" Please enter your answer again.");
                a.afn(i, 2).clear();
                return false;
            }
            say(" Please re-run the program and choose different names for one of these.");
            stop(errmes, "E-Update file name problem", termination::user_err_id);
            return true;
        }
        return true;
    }

    // Steps 4 to 10 for one row; false when the row is to be done again.
    bool finish_row(std::int32_t i, updated_row kind) {
        if (s.iscmdf && kind != updated_row::formula_initial) kxcfn(a.mmnfl, a.afn, i, 2, errmes);
        if (mslave::isslave) return true;
        const std::string& given = kind == updated_row::formula_initial ? a.suifil : a.afn(i, 2);
        if (!blank(given)) check_against_originals(i, given);
        bool asked = false;
        const bool created = create(i, kind, asked);
        if (created) report(i, kind);
        if (kind != updated_row::formula_initial) a.afs(i, 2) = 'w';
        // The test file: an updated header-array file stays, empty; the others go.
        if (created) {
            if (kind == updated_row::logical && a.flfm(i) == 'h') clnwhf(a.wrun, "keep", errmes);
            else if (kind == updated_row::logical) clseq(a.wrun, "keep", errmes);
            else clseq(a.wrun, "delete", errmes);
        }
        if (kind == updated_row::formula_initial) return true;
        a.afs(i, 2) = 'n';
        return check_earlier_rows(i, asked);
    }

    void logical_row(std::int32_t i) {
        static const std::string line = " " + std::string(74, '-');
        const bool taken = a.flsm(i) && ((typ_is(a, i, "old") && a.fludst(i) == 'y') || typ_is(a, i, "wuv"));
        if (!taken) return;
        const std::string ln = trimmed(a.fllnam(i));
        const std::size_t n = std::max<std::size_t>(ln.size(), 1);
        do {
            say("\\\\n UPDATED VERSION OF DATA FILE WITH LOGICAL NAME '" + vt::pad(ln, n) + "'");
            say(trimmed(line.substr(0, std::min(line.size(), n + 50))));
            if (s.iscmdf && blank(a.afn(i, 2))) {
                say("\\\\n %% No name has been given to updated data file with logical name '" + ln + "'.");
                say(" (Put a statement of the form\\\\n  \"updated file " + ln +
                    " = <file_name> ;\"\\\\n in your Command file.)");
                return stop(errmes, "E-One updated data file not named", termination::user_err_id);
            }
        } while (!finish_row(i, updated_row::logical));
    }

    void terminal_row() {
        const std::int32_t r = a.numfl + 1;
        const bool updated = a.fludst.size() >= r && a.fludst(r) == 'y';
        if (updated) say("\\\\n FILE TO CONTAIN UPDATED VERSIONS OF DATA\\\\n  READ INITIALLY FROM THE TERMINAL");
        bool found = false;
        if (s.iscmdf) a.afn(r, 2) = statement_value(a, s, "updated terminal data =", 5, found, errmes);
        if (!updated) {
            if (found) {
                say("\\\\n %% For information only. Nothing read from the terminal is updated\\\\n  so an updated "
                    "version of terminal data will not be produced.");
                say(" [Thus a statement of the form\\\\n  \"updated terminal data = <file_name> ;\"\\\\n is not "
                    "needed in your Command file.]");
            }
            a.afn(r, 2).clear();
            return;
        }
        if (s.iscmdf && !found) {
            say("\\\\n %% No name has been given to the file to hold updated versions of\\\\n   data read initially "
                "from the terminal..");
            say(" (Put a statement of the form\\\\n  \"updated terminal data = <file_name> ;\"\\\\n in your Command "
                "file.)");
            return stop(errmes, "E-Updated terminal data file not named", termination::user_err_id);
        }
        while (!finish_row(r, updated_row::terminal)) {
        }
    }

    void formula_initial_row() {
        say("\\\\n FILE TO CONTAIN UPDATED VERSIONS OF DATA\\\\n  SET INITIALLY VIA FORMULA(INITIAL)s");
        if (s.iscmdf) {
            bool found = false;
            a.suifil = statement_value(a, s, "updated formula initial data =", 6, found, errmes);
            if (!found && psimmod1::dopostsimpass1) {
                a.suifil = s.cmrtok ? trimmed(s.cmroot) + "-suifil.ud0" : std::string("VTXXX.ud0");
            } else if (!found) {
                say("\\\\n %% No name has been given to the file to hold updated versions of\\\\n   data set "
                    "initially via FORMULA(INITIAL)s..");
                say(" (Put a statement of the form\\\\n  \"updated formula initial data = <file_name> ;\"\\\\n in "
                    "your Command file.)");
                return stop(errmes, "E-Updated formula initial data file not named", termination::user_err_id);
            }
        }
        finish_row(0, updated_row::formula_initial);
    }
};

// Updated versions of the data files, of the data read from the terminal and of the data set
// by FORMULA(INITIAL)s: named, checked and created once.
void stage2(kxoadf_args& a, oadf_state& s, std::string& errmes) {
    if (s.iscmdf) take_updated_statements(a, s, errmes);
    if ((a.extuf && a.numfl + 1 > a.mmnfl) || a.fludst.size() < a.numfl)
        return stop(errmes, "E-File table smaller than MMNFL", termination::prog_err_id);
    updated_names u{a, s, errmes};
    for (std::int32_t i = 1; i <= a.numfl; ++i) u.logical_row(i);
    if (a.extuf) u.terminal_row();
    if (a.suvfi) u.formula_initial_row();
}

// ---- intermediate versions (name kinds 3 to 9) ----

struct intermediate_names {
    kxoadf_args& a;
    oadf_state& s;
    std::string& errmes;
    std::int32_t lsuf = 4;               // length of every intermediate suffix
    std::vector<std::string> suffix;     // suffix(k - 3) of kind k
    std::int32_t old_text = 0;           // the first old text file, 0 when none
    bool terminal_base = false;          // this row's base was typed at the terminal

    bool extra(std::int32_t i) const { return i == a.numfl + 1; }
    std::string lname(std::int32_t i) const { return extra(i) ? std::string() : trimmed(a.fllnam(i)); }
    bool same_name(std::string_view x, std::string_view y) const {
        return !blank(x) && !blank(y) && file_identity::same_file(x, y, run_file_names::rule(s.cs));
    }

    void set_up() {
        for (int k = 3; k <= 9; ++k) {
            std::string suf;
            std::int32_t l = 0;
            vtsuf("ud" + std::to_string(k), suf, l, errmes);
            suffix.push_back(suf.substr(0, static_cast<std::size_t>(std::max(l, 0))));
            if (k == 3) lsuf = l;
        }
        for (std::int32_t i = 1; i <= a.numfl && old_text == 0; ++i)
            if (a.flsm(i) && a.flfm(i) == 't' && (typ_is(a, i, "old") || typ_is(a, i, "wuv"))) old_text = i;
    }

    // Whether the run needs the intermediate file of kind k of row i.
    bool needed(std::int32_t i, std::int32_t k) const {
        const bool post1 = extra(i) && psimmod1::dopostsimpass1;
        bool need = false;
        switch (k) {
            case 3:
            case 4: need = a.ucshm; break;
            case 5: need = extra(i) || a.nmstsl > 1; break;
            case 6: need = a.nmstsl >= 2; break;
            case 7: need = a.nmstsl >= 3; break;
            case 8: need = a.autacc || a.nsint >= 2 || post1; break;
            case 9: need = a.autacc || a.nsint >= 3 || (post1 && a.nsint >= 2); break;
            default: break;
        }
        if (mslave::isslave) need = need && k == 4 + mslave::thisslavekmstsl;
        return need;
    }

    // The default base derived from an updated name; empty when there is none.
    std::string derived_default(std::int32_t i) const {
        if (!a.doud) return {};
        std::int32_t j = i;
        if (extra(i)) {
            if (!a.extuf && !a.suvfi && old_text == 0) return {};
            if (!a.extuf && !a.suvfi) j = old_text;
        }
        const std::string upd = trimmed(a.afn(j, 2));
        if (static_cast<std::int32_t>(upd.size()) <= lsuf) return {};
        return upd.substr(0, upd.size() - static_cast<std::size_t>(lsuf));
    }

    // The default base when the Command file gives none.
    std::string command_file_default(std::int32_t i) {
        std::string d = derived_default(i);
        if (!d.empty()) return d;
        if (s.cmrtok) return trimmed(s.cmroot) + "-VTXXX" + num(i);
        if (extra(i)) return "VTXXX";
        const std::string digits = num(i);
        if (digits.size() >= 5) {
            stop(errmes, "E-LCHINT too large", termination::prog_err_id);
            return {};
        }
        return std::string("VTXXX").substr(0, 5 - digits.size()) + digits;
    }

    // The base typed at the terminal (a blank line takes the default when one is offered).
    std::string ask_base(std::int32_t i) {
        const std::string d = derived_default(i);
        for (;;) {
            say("\\\\n Name of file to use for intermediate updated versions");
            if (extra(i)) {
                say("   of extra data. (No suffix is necessary.)");
            } else {
                const std::string ln = trimmed(a.fllnam(i));
                say("   of data file with logical name '" + (ln.empty() ? std::string(" ") : ln) + "'.");
            }
            if (!d.empty()) {
                say(" Enter carriage-return to use the name:");
                say("   '" + d + "'");
            }
            std::string answer;
            vtincs(answer, errmes, afn_width);
            if (!blank(answer)) return trimmed(answer);
            if (!d.empty()) return d;
            // A blank base would make hidden files named only by their suffix.
            say(" Please enter a name.");
        }
    }

    // Step 4.4: the base of row i.
    std::string base(std::int32_t i) {
        terminal_base = false;
        std::string b;
        if (!s.iscmdf) {
            terminal_base = true;
            b = ask_base(i);
        } else if (!blank(a.afn(i, 3))) {
            b = trimmed(a.afn(i, 3));
        } else {
            b = command_file_default(i);
        }
        // Every name must hold its whole suffix: a name cut to fit would be another file's.
        if (b.size() + static_cast<std::size_t>(lsuf) > afn_width) {
            say("\\\\n %% The name for intermediate updated versions is too long:\\\\n  '" + b.substr(0, 70) +
                "...'");
            stop(errmes, "E-Intermediate file name too long", termination::user_err_id);
        }
        return b;
    }

    // Step 4.6: the bases of two rows differ. False when the base is to be asked again.
    bool check_earlier_bases(std::int32_t i, const std::string& b) {
        for (std::int32_t k = 1; k < i; ++k) {
            if (!same_name(a.afn(k, 5), a.afn(i, 5))) continue;
            say("\\\\n %% Names excluding suffix for updated data files must\\\\n  be different for different "
                "logical files.");
            say(" But you have used the same name excluding suffix '" + b + "'\\\\n  for logical files '" +
                lname(k) + "' and '" + lname(i) + "'.");
            if (terminal_base && s.isrec) {
                say(" Please enter your answer again.");
                return false;
            }
            say(" Please re-run the program and choose different names for one of these.");
            stop(errmes, "E-Intermediate file name problem", termination::user_err_id);
            return true;
        }
        return true;
    }

    // An intermediate file is written over during the run: it must not be an original or an
    // updated data file, whatever path names it.
    void check_against_data_files(std::int32_t i, std::int32_t k) {
        const std::string& name = a.afn(i, k);
        for (std::int32_t r = 1; r <= a.numfl + 1 && r <= a.afn.rows(); ++r) {
            const bool original = r <= a.numfl && (same_name(a.afn(r, 1), name) || same_name(orig1(s, r), name));
            if (!original && !same_name(a.afn(r, 2), name)) continue;
            say("\\\\n %% Names for intermediate updated versions must\\\\n  not be the same as for any original "
                "or updated data file.");
            say(" But the name \"" + trimmed(name) + "\"\\\\n  for logical file \"" + lname(i) + "\" is that of " +
                (original ? "original" : "updated") + " logical file \"" + lname(r) + "\".");
            say(" Please re-run the program and choose a different \\\\n  name for the intermediate file.");
            return stop(errmes, "E-Intermediate file name same as data file name", termination::user_err_id);
        }
    }

    // Step 4.7 for one kind: false when another base is to be asked.
    bool test_file(std::int32_t i, std::int32_t k) {
        kxcfn(a.mmnfl, a.afn, i, k, errmes);
        check_against_data_files(i, k);
        const std::string& name = a.afn(i, k);
        // Every opening of the name goes to a temporary file beside it, so that a file of that
        // name that is already there stays as it is whatever stops the run; the creation test
        // and the deletions of the run's closing act on the temporary file.
        const bool ok = run_file_guard::create_result_file("intermediate data file", name,
                                                           run_file_guard::at_stop::remove, "KXOADF", [&] {
                                                               bool opened = false;
                                                               opflpn(a.wrun, name, "new", "unformatted", opened,
                                                                      errmes);
                                                               return opened;
                                                           });
        if (ok) {
            a.afs(i, k) = 'w';
            clseq(a.wrun, "delete", errmes);
        }
        if (!ok) {
            say("\\\\n Unable to open one of the intermediate update files.");
            // Only a name typed at the terminal can be different the next time.
            bool tryag = false;
            if (terminal_base) vtdfnm(tryag, errmes);
            if (tryag) return false;
            stop(errmes, "E-File not opened", termination::user_err_id);
            return true;
        }
        if (kxdebg::debg(174) != 0) {
            if (extra(i))
                say("Will be using extra temp update file\\\\n   " + trimmed(name));
            else
                say("Associated with logical file \"" + lname(i) + "\",  will be using temp update file\\\\n   " +
                    trimmed(name));
        }
        a.afs(i, k) = 'n';
        return true;
    }

    // Steps 4.1 to 4.7 for one row.
    void row(std::int32_t i) {
        if (!extra(i)) {
            const bool taken = a.flsm(i) && (typ_is(a, i, "old") || typ_is(a, i, "wuv")) && a.flfm(i) == 'h' &&
                               !(a.nmstsl == 1 && a.mstsl(1) == 1);
            if (!taken) return;
            if (a.fludst(i) != 'y' && !typ_is(a, i, "wuv")) {
                if (a.usoebc && (a.autacc || a.nsint > 1)) {
                    say("\\\\n %% Nothing on data file with logical name '" + lname(i) +
                        "' is updated.\\\\n Consequently, at present you cannot carry out this");
                    say("  simulation starting from existing Equations and BCV files.\\\\n Please re-run this "
                        "starting from the original data\\\\n  files (rather than from the Equations/BCV files).");
                    return stop(errmes, "E-Must start from original data", termination::user_err_id);
                }
                a.afn(i, 8) = a.afn(i, 9) = a.afn(i, 1);
                return;
            }
        } else if (s.iscmdf) {
            bool found = false;
            const std::string b = statement_value(a, s, "intermediate extra data =", 5, found, errmes);
            if (found) a.afn(i, 3) = b;
        }
        for (;;) {
            const std::string b = base(i);
            for (std::int32_t k = 3; k <= 9; ++k) a.afn(i, k) = b + suffix[static_cast<std::size_t>(k - 3)];
            if (!check_earlier_bases(i, b)) continue;
            bool again = false;
            for (std::int32_t k = 3; k <= 9 && !again; ++k)
                if (needed(i, k)) again = !test_file(i, k);
            if (!again) return;
        }
    }
};

// The "intermediate file" statements of the Command file.
void take_intermediate_statements(kxoadf_args& a, const oadf_state& s, std::string& errmes) {
    take_name_statements(a, s, "intermediate file", 2, 3, "intermediate", "E-Intermediate file name specified twice",
                         errmes, [](std::int32_t) {});
}

// Intermediate updated versions: every taken row gets its seven names, and each file the run
// will need is created and removed again, so that an unusable name stops the run now.
void stage3(kxoadf_args& a, oadf_state& s, std::string& errmes) {
    vtsefo(false, errmes);
    intermediate_names m{a, s, errmes, 4, {}, 0, false};
    m.set_up();
    const bool has_old_text = m.old_text != 0;
    const bool extra_row = (has_old_text || a.extif) &&
                           (a.nmstsl > 1 || a.extuf || has_old_text || a.suvfi ||
                            (a.ucshm && a.method == solution_method::gragg) || a.mstsl(1) > 1);
    if (extra_row) {
        tstlei(a.numfl + 1, a.mmnfl, "E 1 430", errmes);
        if (!errmes.empty() && errmes[0] == 'E') return termination::error_stop(rname, errmes, termination::user_err_id);
    }
    if (a.fludst.size() < a.numfl || (extra_row && a.afn.rows() < a.numfl + 1))
        return stop(errmes, "E-File table smaller than MMNFL", termination::prog_err_id);
    if (s.iscmdf) take_intermediate_statements(a, s, errmes);
    for (std::int32_t i = 1; i <= a.numfl; ++i) m.row(i);
    if (extra_row) m.row(a.numfl + 1);
    vtsefo(true, errmes);
}

}  // namespace

void kxoadf(kxoadf_args& a, std::string& errmes) {
    vt_callinfo::scope ci(rname);
    oadf_state s;
    set_up(a, s, errmes);
    if (a.numfl != 0 || a.extif) {
        if (!a.usoebc) stage1(a, s, errmes);
        if (a.pgdoud && a.doud) stage2(a, s, errmes);
        if (a.pgdoud && a.pgdsim) stage3(a, s, errmes);
    }
    vtseci(false, errmes);
    if (s.isrpt)
        vt_output::vt_to_out_2(vt_output::out_mode::file, s.rptun,
                               "Number of IOU files = ", num(niouf::nioufl));
}
