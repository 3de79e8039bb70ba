// Opening files with retries, conversion, header indexing and explanations of failures.
#include "files/open_files.hpp"

#include "files/close_position.hpp"
#include "files/creation_info.hpp"
#include "files/file_names.hpp"
#include "files/files_internal.hpp"
#include "files/prompted_input.hpp"
#include "files/record_markers.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/read_header_methods.hpp"
#include "headerarray/typed_get_put.hpp"
#include "platform/fs_process.hpp"
#include "runfiles/run_file_guard.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_os_services.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vtbas1_variables.hpp"
#include "runtime/vtrcon.hpp"

namespace vb = vtbas1_variables;
using files_internal::begins_e;

namespace open_seam {
namespace {
open_function current = nullptr;
}
void set_open_function(open_function f) { current = f; }
}  // namespace open_seam

namespace {

constexpr int open_tries = 4;
constexpr std::int32_t open_pause_ms = 20;  // the pause routine makes it one second

enum class St { old, nw, wro };  // nwk is handled as new
enum class Fm { formatted, unformatted, stream };

int do_open(std::int32_t unit, const std::string& name, const vtio::OpenOptions& o, std::string& msg) {
    if (open_seam::current != nullptr) return open_seam::current(unit, name, o, msg);
    return vtio::open_unit(unit, name, o, msg);
}

bool word_is(std::string_view arg, std::string_view word) { return vt::equal_nocase(arg, word); }

bool parse_status(std::string_view status, St& st) {
    if (word_is(status, "old")) st = St::old;
    else if (word_is(status, "new") || word_is(status, "nwk")) st = St::nw;
    else if (word_is(status, "wro")) st = St::wro;
    else return false;
    return true;
}

using vt_output::say;

// Closes a unit that a failed try left connected; the file goes when it was being created.
void drop_unit(std::int32_t unit, bool del) {
    if (!vtio::is_open(unit)) return;
    std::string msg;
    vtio::close_unit(unit, del, msg);
}

// One try of opseq. Returns true when the file is open; ios receives a refused operation's status.
bool opseq_try(std::int32_t unit, const std::string& name, St st, Fm fm, std::int32_t acrecl, int& ios,
               std::string& errmes) {
    ios = 0;
    std::string msg;
    vtio::OpenOptions o;
    o.access = fm == Fm::stream ? vtio::Access::stream : vtio::Access::sequential;
    o.form = fm == Fm::formatted ? vtio::Form::formatted : vtio::Form::unformatted;
    (void)acrecl;  // formatted lines have no fixed length here; the width lives in the pool
    const int passes = st == St::old ? 1 : 2;
    for (int pass = 1; pass <= passes; ++pass) {
        bool exists = false, opened = false;
        std::int32_t onunit = 0;
        vtio::inquire_file(name, exists, opened, onunit);
        if (st != St::nw) {
            if (!exists) {
                oseq::omess = oseq::omess_missing;
                return false;
            }
            if (st == St::old && fm != Fm::formatted) {
                vtlahtbf(name, oseq::omess, errmes);
                if (oseq::omess != oseq::omess_none) return false;
            }
            o.status = "old";
            o.read_only = st == St::old;
            ios = do_open(unit, name, o, msg);
            vb::iomsgstring = msg;
            if (ios != 0) return false;
            if (!vtio::is_open(unit)) {
                oseq::omess = oseq::omess_in_use;
                return false;
            }
            if (pass == passes) {
                ios = vtio::rewind_unit(unit, msg);
            } else {
                ios = vtio::close_unit(unit, false, msg);
            }
            if (ios != 0) {
                vb::iomsgstring = msg;
                oseq::omess = oseq::omess_in_use;
                drop_unit(unit, false);
                return false;
            }
            continue;
        }
        // new: a file this run reads, or one another unit holds open, is never replaced
        if (pass == 1) {
            run_file_guard::refuse_input("new file", name, "OPSEQ");
            if (opened && onunit != unit) {
                vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("\\\\n %% The new file \\\\b'"),
                                       str(name), str("'\\\\b is a file this run has open already."));
                errmes = "E-New file is a file this run has open";
                termination::error_stop("OPSEQ", errmes, termination::user_err_id);
                return false;
            }
        }
        o.status = "replace";
        o.read_only = false;
        ios = do_open(unit, name, o, msg);
        vb::iomsgstring = msg;
        if (ios != 0) return false;
        vtio::inquire_file(name, exists, opened, onunit);
        if (!exists || !vtio::is_open(unit)) {
            drop_unit(unit, true);
            return false;
        }
        if (pass == 1) {
            // The test record shows that the file can be written; the second open empties it
            // again, so the file is never deleted and made anew under the same name.
            static constexpr char test_record[] = "OPSEQ ";
            int w = 0;
            if (fm == Fm::formatted) w = vtio::write_line(unit, "OPSEQ ", msg);
            else if (fm == Fm::unformatted) w = vtio::write_record(unit, test_record, 6, msg);
            else w = vtio::stream_write(unit, 0, test_record, 6, msg);
            if (w == 0) w = vtio::flush_unit(unit, msg);
            if (w != 0) {
                oseq::omess = oseq::omess_cannot_write;
                drop_unit(unit, true);
                return false;
            }
            if (vtio::close_unit(unit, false, msg) != 0) {
                oseq::omess = oseq::omess_cannot_write;
                return false;
            }
        }
    }
    return true;
}

const char* kind_word(char ft) {
    switch (ft) {
        case 'h': return "header";
        case 'u': return "binary";
        case 'f': return "text";
        default: return "print";
    }
}

void general_lines() {
    say(" This may be because this file does not exist, or\\\\n  because this is not a legal file name,\\\\n  or an "
        "existing version of this file may be in use\\\\n  in another application. [If so, you will need to");
    say("  close the file in that application before\\\\n  proceeding here.]");
    say(" Alternatively, perhaps the file is owned by another \\\\n  user, or is read only.");
}

void explain_failure(St st, std::string_view name, std::string& errmes) {
    const std::string nm(vt::trim_right(name));
    if (st == St::nw) {
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                               str("\\\\n %% UNABLE TO CREATE NEW FILE \\\\b'"), str(nm), str("'."));
        switch (oseq::omess) {
            case oseq::omess_cannot_delete:
                say(" It seems that the file already exists but cannot be deleted. Maybe the existing version of "
                    "this file is\\\\n   in use in another application.");
                say(" [If so, you will need to close the file in \\\\n  that application before proceeding here.]");
                break;
            case oseq::omess_cannot_write:
                vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0,
                                       str(" Unable to write to new file \\\\n"), str(nm));
                say(" Is this file open in another application or\\\\n is writing not permitted in this directory?");
                break;
            case oseq::omess_none: general_lines(); break;
            default:
                errmes = "E-Expect OMESS=0. new/nwk cases";
                termination::error_stop("OPSFPN", errmes, termination::prog_err_id);
                return;
        }
    } else {
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("\\\\n %% UNABLE TO OPEN FILE \\\\b'"),
                               str(nm), str("'."));
        switch (oseq::omess) {
            case oseq::omess_in_use:
                say(" It seems that the file may be in use in another application.");
                say(" [If so, you will need to close the file in \\\\n  that application before proceeding here.]");
                break;
            case oseq::omess_missing: say("  It seems that the file does not exist."); break;
            case oseq::omess_own_layout:
                say("This file is a Fujitsu binary file. You need to convert it\\\\n to a Lahey binary file before "
                    "this program read it.");
                break;
            case oseq::omess_foreign_layout:
                say("This file is a Lahey binary file. You need to convert it\\\\n to a Fujitsu binary file before "
                    "this program read it.");
                break;
            case oseq::omess_none: general_lines(); break;
            default:
                vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str(" [OMESS="),
                                       m_str::str_from_int(oseq::omess), str("]"));
                errmes = "E-Expect OMESS=0. old/wro cases";
                termination::error_stop("OPSFPN", errmes, termination::prog_err_id);
                return;
        }
    }
    if (oseq::openiostatset) {
        vttios(oseq::openiostat);
        if (oseq::inqerr)
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("     [IOSTAT value is "),
                                   m_str::str_from_int(oseq::openiostat), str(", an Inquire error.]"));
        else
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("     [IOSTAT value is "),
                                   m_str::str_from_int(oseq::openiostat), str(".]"));
    }
}

}  // namespace

void explain_new_file_failure(std::string_view name, std::int32_t omess, std::string& errmes) {
    oseq::reset();
    oseq::omess = omess;
    explain_failure(St::nw, name, errmes);
}

void opseq(std::int32_t unit, std::string_view fname, std::string_view status, std::string_view form,
           std::int32_t dsrecl, std::int32_t& acrecl, bool& openok, std::string& errmes) {
    vt_callinfo::scope ci("OPSEQ");
    oseq::reset();
    openok = false;

    // 1. words
    St st{};
    Fm fm{};
    bool form_ok = true;
    if (word_is(form, "formatted")) fm = Fm::formatted;
    else if (word_is(form, "unformatted")) fm = Fm::unformatted;
    else if (word_is(form, "stream")) fm = Fm::stream;
    else form_ok = false;
    if (!parse_status(status, st) || !form_ok) {
        errmes = "E-Unexpected STATUS or FORM";
        termination::error_stop("OPSEQ", errmes, termination::prog_err_id);
        return;
    }
    const std::string name(vt::trim_right(fname));
    if (name.empty()) return;

    // 2. record length of a formatted file, kept as the unit's width
    acrecl = 0;
    if (fm == Fm::formatted && dsrecl > 0) {
        std::int32_t mxrecl = 32000;
        vtbnf1("mxrecl", mxrecl, errmes);
        acrecl = std::max<std::int32_t>(std::min(dsrecl, mxrecl), 80);
        std::string action = "w999";
        if (acrecl <= 999) {
            std::string digits(12, ' ');
            std::int32_t len = 0;
            vtpitc(acrecl, digits, len, errmes);
            action = "w" + digits.substr(0, static_cast<std::size_t>(len));
        }
        std::int32_t u = unit;
        vtunit(action, u, errmes);
    }
    if (st != St::nw) vtjobs::ic_filename(name);

    // 3. the tries
    for (int t = 1; t <= open_tries; ++t) {
        if (t > 1) vtjobs::vtsleep(open_pause_ms);
        oseq::omess = oseq::omess_none;
        int ios = 0;
        if (opseq_try(unit, name, st, fm, acrecl, ios, errmes)) {
            openok = true;
            termination_types::add_file_handle(unit, "created", "keep", name);
            return;
        }
        if (t == open_tries && ios != 0) {
            oseq::openiostat = ios;
            oseq::openiostatset = true;
            opnofh(name, static_cast<std::int32_t>(name.size()), ios, errmes);
        }
    }
}

void setishaifmaybe(std::int32_t thisunit, std::string_view thisfilename, std::string& errmes) {
    (void)thisfilename;
    std::string writetype(2, ' ');
    vtflwt("rd", thisunit, writetype, errmes);
    if (writetype == "ha") vtbas1_procedures::setvtishafile(thisunit, true, errmes);
}

void opsfpn(std::int32_t unit, std::string_view fname, std::string_view status, std::string_view ftype,
            std::int32_t dsrecl, std::int32_t& acrecl, bool& openok, std::string& errmes) {
    vt_callinfo::scope ci("OPSFPN");
    oseq::omess = oseq::omess_none;
    openok = false;

    // 1. words
    St st{};
    char ft = ' ';
    if (word_is(ftype, "header")) ft = 'h';
    else if (word_is(ftype, "formatted")) ft = 'f';
    else if (word_is(ftype, "unformatted")) ft = 'u';
    else if (word_is(ftype, "print")) ft = 'p';
    if (!parse_status(status, st) || ft == ' ') {
        errmes = "E-UNEXPECTED STATUS: " + std::string(status) + " OR TYPE: " + std::string(ftype);
        termination::error_stop("OPSFPN", errmes, termination::prog_err_id);
        return;
    }
    if (ft == 'p' && st != St::nw) {
        errmes = "E-PRINT FILES CANNOT BE OLD FILES";
        termination::error_stop("OPSFPN", errmes, termination::prog_err_id);
        return;
    }
    const std::string given(vt::trim_right(fname));
    if (given.size() > open_name_width) {
        errmes = "E-CONVOR not long enough";
        termination::error_stop("OPSFPN", errmes, termination::prog_err_id);
        return;
    }

    // 2. an old binary file in the foreign layout is read from a converted copy
    vtcvnm::convor = given;
    vtcvnm::convnm = given;
    vtcvnm::convch = 'n';
    if (st == St::old && (ft == 'h' || ft == 'u')) {
        bool isconv = false;
        vtcvbf(given, isconv, vtcvnm::convnm, errmes);
        vtcvnm::convch = isconv ? 'y' : 'n';
    }
    const std::string& opened = vtcvnm::convnm;

    // 3. open
    const char* form = (ft == 'h' || (ft == 'u' && st == St::old)) ? "stream"
                       : ft == 'u'                                ? "unformatted"
                                                                   : "formatted";
    // A copy that could not be opened is of no use.
    auto failed = [&]() {
        if (vtcvnm::convch == 'y') {
            std::string msg;
            vtfs::delete_file(opened, true, msg);
            vtcvnm::convch = 'n';
        }
        explain_failure(st, opened, errmes);
    };
    opseq(unit, opened, status, form, dsrecl, acrecl, openok, errmes);
    if (!openok) return failed();

    // 4. kind of an old binary file
    vtbas1_procedures::setvtishafile(unit, ft == 'h', errmes);
    if (ft == 'u' && st == St::old) {
        setishaifmaybe(unit, opened, errmes);
        bool isha = false;
        vtbas1_procedures::getvtishafile(unit, isha, errmes);
        if (isha) {
            ft = 'h';
        } else {
            clseq(unit, "keep", errmes);
            opseq(unit, opened, status, "unformatted", dsrecl, acrecl, openok, errmes);
            if (!openok) return failed();
        }
    }
    if (ft == 'h') read_header_methods::create_har_file_index(unit);

    // 5. a converted copy is deleted when it is closed
    if (vtcvnm::convch == 'y') {
        std::string tc(1, ' ');
        std::int32_t u = unit;
        vtuni2("tempcopy", u, tc, errmes);
        vtuni2("tempc?", u, tc, errmes);
        if (tc != "y") {
            errmes = "E-Expect UNDESC=y but found UNDESC=" + tc;
            termination::error_stop("OPSFPN", errmes, termination::prog_err_id);
            return;
        }
    }

    // 6. echo and creation information
    bool efo = false;
    vtefo(efo, errmes);
    const std::string word = kind_word(ft);
    if (efo) {
        std::string mes;
        if (st == St::nw) mes = "Opened new " + word + " file";
        else if (st == St::old) mes = "Opened, as " + word + ", existing file";
        else mes = "Opened, for writing, " + word + " file";
        vtiefn(0, unit, mes, errmes);
    }
    if (st == St::old) {
        bool eci = false;
        vteci(eci, errmes);
        const char* kind = ft == 'h' ? "header" : ft == 'u' ? "unformatted" : "formatted";
        rcrepw(unit, kind, efo && eci, 0, errmes);
        if (begins_e(errmes)) {
            errmes = "W-Problem reading Creation Information";
            termination::vtwrn("in", 1);
            openok = false;
            say("\\\\n  %% WARNING. Problem in reading the Creation Information from this file.");
            if (ft == 'h') say("    (Is this file really a Header Array file?)");
            say(" Despite that, continue executing the program.");
            // The caller gives the unit back; the file must not stay connected to it.
            clseq(unit, "keep", errmes);
            return;
        }
    }
    if (st != St::nw && ft == 'h') vtrew(unit, errmes);
}

void opflpn(std::int32_t unit, std::string_view fname, std::string_view status, std::string_view ftype,
            bool& openok, std::string& errmes) {
    vt_callinfo::scope ci("OPFLPN");
    std::int32_t acrecl = 0;
    opsfpn(unit, fname, status, ftype, 0, acrecl, openok, errmes);
}

void opsfl(std::int32_t unit, bool knownm, std::string_view name, std::string_view status, std::string_view ftype,
           bool appsuf, std::string_view suffix, bool offdef, std::string_view defnm, std::int32_t dsrecl,
           std::int32_t& acrecl, std::string& usnam, std::int32_t& lusnam, bool ftfail, bool& openok,
           std::string& errmes, std::size_t usnam_width) {
    vt_callinfo::scope ci("OPSFL");
    usnam.clear();
    lusnam = 1;
    openok = false;
    const std::string suf(vt::trim_right(suffix));
    bool offer_default = offdef;
    for (;;) {
        // 1. the name
        std::string nm;
        bool blank_start = false;
        bool used_default = false;
        if (knownm) {
            if (vt::len_trim(name) > open_name_width) {
                errmes = "E-NAMEXS too short";
                termination::error_stop("OPSFL", errmes, termination::prog_err_id);
                return;
            }
            nm = std::string(vt::trim_right(name));
        } else {
            if (appsuf) {
                say("\\\\n Input the full name (excluding suffix) of this file.");
                vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("  (The suffix '"), str(suf),
                                       str("' will be appended automatically to your input.)"));
            } else {
                say("\\\\n Input the full name (INCLUDING suffix) of this file.");
            }
            if (offer_default) {
                const std::size_t dl = vt::len_trim(defnm) + (appsuf ? suf.size() : 0);
                if (dl > usnam_width) {
                    errmes = "DEFNM plus SUFFIX too long";
                    termination::error_stop("OPSFL", errmes, termination::prog_err_id);
                    return;
                }
                vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                                       str("   Enter a CARRIAGE-RETURN to use the name \\\\b'"),
                                       str(vt::trim_right(defnm)), str("'."));
            }
            std::string answer;
            vtincs(answer, errmes, open_name_width);
            if (vt::is_blank(answer) && offer_default) {
                nm = std::string(vt::trim_right(defnm));
                used_default = true;
            }
            else if (answer.empty() || answer[0] == ' ') blank_start = true;
            else nm = std::string(vt::trim_right(answer));
        }

        if (blank_start) {
            say(" Filenames should not begin with a blank character.");
        } else {
            // 2. the suffix
            if (appsuf && !(nm.size() >= suf.size() && vt::equal_nocase(nm.substr(nm.size() - suf.size()), suf)))
                nm += suf;
            if (nm.size() > usnam_width) {
                errmes = appsuf ? "E-NAME plus SUFFIX too long" : "E-NAME too long";
                termination::error_stop("OPSFL", errmes, termination::prog_err_id);
                return;
            }
            usnam = nm;
            lusnam = std::max<std::int32_t>(1, static_cast<std::int32_t>(nm.size()));
            // 3. open
            opsfpn(unit, usnam, status, ftype, dsrecl, acrecl, openok, errmes);
            if (openok) return;
        }

        // 4. failure
        if (ftfail) {
            errmes = "E-Unable to open an essential file";
            termination::error_stop("OPSFL", errmes, termination::user_err_id);
            return;
        }
        bool rec = false;
        vtrec(rec, errmes);
        if (!rec) {
            termination::error_stop("OPSFL", errmes, termination::inp_non_recov_err_id);
            return;
        }
        if (knownm) return;
        bool tryag = false;
        vtdfnm(tryag, errmes);
        if (!tryag) return;
        if (used_default) offer_default = false;
    }
}

void opfile(std::int32_t unit, std::string_view status, std::string_view ftype, std::string& fname, bool& openok,
            std::string& errmes) {
    vt_callinfo::scope ci("OPFILE");
    std::int32_t acrecl = 0, lusnam = 0;
    opsfl(unit, false, "", status, ftype, false, "", false, "", 0, acrecl, fname, lusnam, false, openok, errmes);
}

void opflps(std::int32_t unit, std::string_view status, std::string_view ftype, std::string_view namexs,
            std::string_view suffix, std::string& fname, bool& openok, std::string& errmes) {
    vt_callinfo::scope ci("OPFLPS");
    std::int32_t acrecl = 0, lusnam = 0;
    opsfl(unit, true, namexs, status, ftype, true, suffix, false, "", 0, acrecl, fname, lusnam, false, openok,
          errmes);
}

bool opdir(std::int32_t unit, std::string_view fname, std::string_view status, std::string_view form,
           std::int32_t numc, std::int32_t numi, std::int32_t numr, std::string& errmes) {
    vt_callinfo::scope ci("OPDIR");
    const bool old = word_is(status, "old");
    // "wro": a file this run made itself, empty and exclusively, taken over for writing.
    const bool wro = word_is(status, "wro");
    const bool formatted = word_is(form, "formatted");
    if ((!old && !wro && !word_is(status, "new")) || (!formatted && !word_is(form, "unformatted"))) {
        errmes = "E-Unexpected STATUS or FORM";
        termination::error_stop("OPDIR", errmes, termination::user_err_id);
        return false;
    }
    const std::string name(vt::trim_right(fname));
    vtio::OpenOptions o;
    o.access = vtio::Access::direct;
    o.form = formatted ? vtio::Form::formatted : vtio::Form::unformatted;
    o.recl = formatted ? numc : numc + 4 * (numi + numr);
    std::string msg;
    int ios = 0;
    if (name.empty()) {
        ios = vtio::err_bad_option;
    } else if (old) {
        vtjobs::ic_filename(name);
        o.status = "old";
        o.read_only = true;
        ios = do_open(unit, name, o, msg);
    } else if (wro) {
        o.status = "old";
        ios = do_open(unit, name, o, msg);
    } else {
        vtio::OpenOptions probe = o;
        probe.status = "old";
        if (do_open(unit, name, probe, msg) == 0) {
            vtio::close_unit(unit, true, msg);
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("\\\\n  (Existing file \\\\b'"),
                                   str(name), str("'\\\\b has been deleted.)"));
        }
        o.status = "new";
        ios = do_open(unit, name, o, msg);
    }
    vb::iomsgstring = msg;
    if (ios == 0) {
        termination_types::add_file_handle(unit, "", "keep", name);
        return true;
    }
    opnofh(name, static_cast<std::int32_t>(name.size()), ios, errmes);
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("     (IOSTAT value is "),
                           m_str::str_from_int(ios), str(".)"));
    return false;
}

void opdpfn(std::int32_t unit, std::string_view fname, std::string_view status, std::string_view ftype,
            std::int32_t numc, std::int32_t numi, std::int32_t numr, bool& openok, std::string& errmes) {
    vt_callinfo::scope ci("OPDPFN");
    if ((!word_is(status, "old") && !word_is(status, "new") && !word_is(status, "wro")) ||
        (!word_is(ftype, "formatted") && !word_is(ftype, "unformatted"))) {
        errmes = "E-UNEXPECTED STATUS OR TYPE";
        termination::error_stop("OPDPFN", errmes, termination::user_err_id);
        return;
    }
    openok = opdir(unit, fname, status, ftype, numc, numi, numr, errmes);
    if (openok) {
        bool efo = false;
        vtefo(efo, errmes);
        if (efo) vtiefn(0, unit, word_is(status, "new") ? "Opened new file" : "Opened existing file", errmes);
        return;
    }
    vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("\\\\n **UNABLE TO OPEN FILE \\\\b'"),
                           str(vt::trim_right(fname)), str("'."));
    say("\\\\n This may be because this file does not exist, or\\\\n  because this is not a legal file name, or\\\\n "
        "  for one of several other reasons.");
}

void opnofh(std::string_view fname, std::int32_t flen, std::int32_t iostat, std::string& errmes) {
    std::string cmp;
    std::string err;
    vtccmp(cmp, err);
    if (cmp != "LF90" || iostat != 141) return;
    const std::string_view nm = fname.substr(0, std::min<std::size_t>(fname.size(), static_cast<std::size_t>(std::max(flen, 1))));
    vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, str("%% Unable to open file "),
                           str(vt::trim_right(nm)));
    vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, str(" Not enough file handles (IOSTAT = "),
                           m_str::str_from_int(iostat), str(", "), str(cmp), str(")"));
    say(" Please add the statement FILES=70 to the CONFIG file of your system");
    say(" and then reboot your computer before running this program again.");
    errmes = "E - Not enough file handles";
    termination::error_stop("OPNOFH", errmes, termination::user_err_id);
}
