// Closing the data files between passes and at the end of a run.
#include "runfiles/phase_changes.hpp"

#include <algorithm>

#include "cmdfile/cplog.hpp"
#include "files/close_position.hpp"
#include "files/file_names.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "memory/psimmod1.hpp"
#include "platform/record_io.hpp"
#include "runfiles/mslave.hpp"
#include "runfiles/run_file_guard.hpp"
#include "runfiles/run_file_units.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"

namespace {

using vt_output::say;
// An error text is known by a capital E as its very first character; an empty text, or one with a
// leading blank, counts as no error.
bool begins_e(std::string_view s) { return !s.empty() && s[0] == 'E'; }
bool old_or_wuv(const vt_tables::column<std::string>& fltyp, std::int32_t i) {
    return vt::equal_nocase_trimmed(fltyp(i), "old") || vt::equal_nocase_trimmed(fltyp(i), "wuv");
}
// A switch beyond mmdebg or beyond the array counts as off, so debg(k) is not read out of range.
bool debug_on(std::int32_t mmdebg, const vt::array1<std::int32_t>& debg, std::int32_t k) {
    return k <= mmdebg && k <= debg.size() && debg(k) != 0;
}

void internal_stop(const char* routine, std::string& errmes, const char* text) {
    errmes = text;
    termination::error_stop(routine, errmes, termination::prog_err_id);
}

// A position of afs taken from the run state, checked before it is used.
bool in_table(const vt_tables::column2<char>& afs, std::int32_t i, std::int32_t kind) {
    // The upper limit is the smaller of 9 and the table's width: with a width of 7, kind 8 is
    // refused.
    return i >= 1 && i <= afs.rows() && kind >= 1 && kind <= std::min<std::int64_t>(9, afs.width());
}

// The updated file open on wrun loses everything from its creation information on.
void cut_back(std::int32_t wrun, std::string& errmes) {
    std::string msg;
    char first[4];
    std::size_t got = 0;
    vtrew(wrun, errmes);
    if (vtio::read_record(wrun, first, 4, got, msg) != vtio::st_ok) {
        clseq(wrun, "keep", errmes);  // nothing to cut; the file stays as it is
        return;
    }
    // The trial read above has passed the first record, so the search must start again from the
    // beginning to examine that one too.
    vtrew(wrun, errmes);
    for (;;) {
        const int ios = vtio::read_record(wrun, first, 4, got, msg);
        if (ios == vtio::st_eof) {
            errmes = "E-End of file before XXCR record";
            termination::error_stop("KXCDF", errmes, termination::end_in_read_err_id, std::nullopt, wrun);
            return;
        }
        if (ios != vtio::st_ok) {
            errmes = "E-Error reading updated file";
            termination::error_stop("KXCDF", errmes, termination::read_err_id, ios, wrun);
            return;
        }
        if (vt::equal_nocase(std::string_view(first, 4), "XXCR")) break;
    }
    // The search stops just after the XXCR record, so one step back puts the end of the file
    // before it. With records A, B, XXCR, D, only A and B are left.
    vtbsp(wrun, 1, errmes);
    vtwndf(wrun, errmes);
    clseq(wrun, "keep", errmes);
}

// Closes the version on unit: kept with the "Retained" notice, or deleted.
// A new file written under a temporary name is named by that name, where it stays.
void keep_with_notice(std::int32_t unit, std::string& errmes) {
    vtio::UnitInfo info;
    // The file's name is asked of the open unit, so the notice has to come before the close.
    // retained_notice also records the temporary name, which lets stop_new_files keep the file
    // without printing the notice twice.
    if (vtio::inquire_unit(unit, info) && info.opened && !run_file_guard::temporary_name(info.name).empty())
        run_file_guard::retained_notice(info.name);
    else
        vtiefn(0, unit, "%%Information. Retained (possibly incomplete) file", errmes);
    clseq(unit, "keep", errmes);
}

// A version marked 'd' at an error end: kinds 1 and 2 stay with a notice, the others go.
void settle_marked(const vt_tables::column2<std::string>& afn, std::int32_t i, std::int32_t kind, bool formatted,
                   std::int32_t rdun, std::string& errmes) {
    std::string e;
    bool exists = false;
    vtflexst(afn(i, kind), exists, e);
    if (!exists) return;  // opening it for writing would only make an empty file
    bool ok = false;
    std::int32_t acrecl = 0;
    // Without extra update files, kxcdfe deals with the open read file first, since this opening
    // uses the same unit. Failures go into the local e and leave the file where it is, so the
    // run's own error text is not disturbed.
    opseq(rdun, afn(i, kind), "wro", formatted ? "formatted" : "unformatted", 0, acrecl, ok, e);
    if (!ok) return;
    if (kind <= 2) keep_with_notice(rdun, errmes);
    else clseq(rdun, "delete", errmes);
}

}  // namespace

// Works in two stages: the files open on rdun and wrun are closed and their states recorded,
// whatever the phase; then phases 'u' and 'e' go through the table and delete or cut back single
// versions. Phase 'c' ends after the first stage, and so does 'e' without autacc.
void kxcdf(char phase, std::int32_t mmnfl, std::int32_t numfl, const vt_tables::column2<std::string>& afn,
           vt_tables::column2<char>& afs, const vt_tables::column<vt_tables::lbool>& flsm,
           const vt_tables::column<std::string>& fltyp, const vt_tables::column<char>& flfm,
           const vt_tables::column<char>& fludst, const vt_tables::column<std::string>& fludh1, std::int32_t rdun,
           std::int32_t& lfnord, std::int32_t wrun, std::int32_t& lfnowr, char& lffowr, std::int32_t rdfsno,
           std::int32_t wrfsno, bool extif, bool ucshm, std::int32_t mmdebg, const vt::array1<std::int32_t>& debg,
           bool autacc, bool accok, std::int32_t ksint, std::int32_t nsint, std::string& errmes) {
    vt_callinfo::scope ci("KXCDF");
    (void)fludh1;
    // Notes whether an error was already there on entry, so that the stop after the two closings
    // answers only to an error the closings raised.
    const bool pending = begins_e(errmes);

    // 1. the read file
    if (lfnord != 0) {
        if (!in_table(afs, lfnord, rdfsno)) return internal_stop("KXCDF", errmes, "E-Unexpected LFNORD or RDFSNO");
        clseq(rdun, "keep", errmes);
        if (psimmod1::postsimpass1) {
            if (rdfsno != 3) return internal_stop("KXCDF", errmes, "E-Expect RDFSNO=3 during PostsimPass1");
            char& st = afs(lfnord, 3);
            // The first reading in this pass turns 'r' into 'k'; a 'k' is accepted as already
            // recorded, and any other state stops the run.
            if (st == 'r') st = 'k';
            else if (st != 'k') return internal_stop("KXCDF", errmes, "E-Unexpected AFS(,3) value");
        } else {
            // Kinds 3 to 7 are intermediate versions and become 'd', the rest 'k': a file read as
            // kind 4 is marked 'd', one read as kind 8 is marked 'k'.
            afs(lfnord, rdfsno) = (rdfsno >= 3 && rdfsno <= 7) ? 'd' : 'k';
        }
        // Zero means that no file is open, so a later call does not close this one again.
        lfnord = 0;
    }
    // 2. the write file
    if (lfnowr != 0) {
        if (!in_table(afs, lfnowr, wrfsno)) return internal_stop("KXCDF", errmes, "E-Unexpected LFNOWR or WRFSNO");
        // A file written with format 'h' goes through its own closing routine; the others take the
        // plain close.
        if (lffowr == 'h') clnwhf(wrun, "keep", errmes);
        else clseq(wrun, "keep", errmes);
        // Differs from the read side in one case: a servant's written versions of kinds 3 to 7 are
        // marked 'k', not 'd'.
        afs(lfnowr, wrfsno) = (wrfsno >= 3 && wrfsno <= 7 && !mslave::isslave) ? 'd' : 'k';
        lfnowr = 0;
        lffowr = ' ';
    }
    // A file that could not be closed as it should (reported above) ends the run: the pass did
    // not leave its files complete.
    if (!pending && begins_e(errmes)) {
        termination::error_stop("KXCDF", errmes, termination::user_err_id);
        return;
    }
    // 3. - 5. what takes part
    if (phase != 'u' && phase != 'c' && phase != 'e') return internal_stop("KXCDF", errmes, "E-Unexpected PHASE");
    if (phase == 'e' && !autacc) return;
    bool txtupd = false;
    for (std::int32_t i = 1; i <= numfl && i <= flsm.size(); ++i)
        if (flsm(i) && flfm(i) == 't' && old_or_wuv(fltyp, i)) txtupd = true;
    std::int32_t ntodo = numfl;
    if ((txtupd || extif) && ((phase == 'u' && (rdfsno == 3 || rdfsno == 4) && ucshm) ||
                              (phase == 'c' && (rdfsno == 8 || rdfsno == 9)) || phase == 'e')) {
        // The extra file takes the row after the last model file, so one row must be free: with
        // mmnfl 20, numfl 19 gives ntodo 20, while numfl 20 stops the run. In phase 'c' this room
        // check is the only effect, as the function returns just below.
        if (numfl >= mmnfl) {
            errmes = "MMNFL < NUMFL+1";
            termination::error_stop("KXCDF", errmes, termination::user_err_id);
            return;
        }
        ntodo = numfl + 1;
    }
    if (phase == 'c') return;  // nothing more to do after an ordinary pass
    const bool cpdoap = cplog1::cpdoap;
    // The loop indexes afs(i, kind) without a check of its own, so the table must reach the extra
    // row.
    if (ntodo > afs.rows()) return internal_stop("KXCDF", errmes, "E-File table smaller than NUMFL+1");

    // 6., 7. the versions acted on
    for (std::int32_t i = 1; i <= ntodo; ++i) {
        const bool model = i <= numfl;
        // Model rows take part only when selected, "old" or "wuv", and of format 'h'. Text files
        // are not handled row by row; they only cause the extra row to be added.
        if (model && !(flsm(i) && old_or_wuv(fltyp, i) && flfm(i) == 'h')) continue;
        const bool updated = !model || fludst(i) == 'y' || vt::equal_nocase_trimmed(fltyp(i), "wuv");
        std::int32_t kind = 0;
        if (phase == 'u') {
            // Deletes the version that was read in the pass just ended, kind 3 or 4, and only for
            // files that are updated.
            if (!(ucshm && (rdfsno == 3 || rdfsno == 4)) || !updated) continue;
            kind = rdfsno;
        } else {
            if (debug_on(mmdebg, debg, 6) || cpdoap || !updated) continue;
            // Versions are touched only when accok is false and ksint has reached nsint: with
            // ksint 2 and nsint 3, all files are left alone.
            if (accok || ksint != nsint) continue;
            // The extra row may have no kind 2 name, and then there is nothing to open.
            if (!model && vt::trim_right(afn(i, 2)).empty()) continue;
            kind = 2;
        }
        kxcfn(mmnfl, afn, i, kind, errmes);
        bool ok = false;
        opflpn(wrun, afn(i, kind), "wro", "unformatted", ok, errmes);
        // A version that will not open does not end the run; its state in afs stays as it was and
        // the loop goes on.
        if (!ok) {
            say(" [\"Unable to open\" message above comes from KXCDF.]");
            continue;
        }
        // At phase 'e' a model file's kind 2 version is shortened, not deleted; the extra row
        // falls through to the deletion. cut_back closes the unit itself on its normal path, hence
        // the continue.
        if (phase == 'e' && kind == 2 && model && flfm(i) == 'h') {
            cut_back(wrun, errmes);
            continue;
        }
        clseq(wrun, "delete", errmes);
        // With 'n' recorded, kxcdfe does not take the deleted version for one to settle, since it
        // acts on 'r', 'w' and 'd' only.
        afs(i, kind) = 'n';
        bool efo = false;
        vtefo(efo, errmes);
        if (efo) say("      ... and has now been deleted.");
    }
}

// Runs in two parts: temporary copies are deleted after every run, while open and marked versions
// are settled only after an error. The second part puts its messages in a local text, so trouble
// while cleaning up does not replace the error that ended the run.
void kxcdfe(std::int32_t mmnfl, std::int32_t numfl, const vt_tables::column2<std::string>& afn,
            const vt_tables::column<std::string>& fltyp, const vt_tables::column<char>& flfm,
            vt_tables::column2<char>& afs, const vt_tables::column<char>& fludst,
            vt_tables::column<char>& fltempcopy, std::int32_t rdun, std::int32_t& lfnord, std::int32_t wrun,
            std::int32_t& lfnowr, std::int32_t rdfsno, std::int32_t wrfsno, bool extif, bool isextp,
            std::int32_t uxun1, std::int32_t uxun2, std::int32_t uxun3, std::int32_t uxun4, std::int32_t mmdebg,
            const vt::array1<std::int32_t>& debg, std::string& errmes) {
    vt_callinfo::scope ci("KXCDFE");
    // 1. the run's error text is kept aside
    const std::string saved = errmes.substr(0, std::min<std::size_t>(errmes.size(), 70));
    const bool fatal = begins_e(saved);
    // Cleared so that an E found in errmes below can only come from deleting the copies.
    errmes.clear();

    // 2. temporary converted copies of original files
    const std::int32_t nrows = static_cast<std::int32_t>(
        std::min<std::int64_t>({static_cast<std::int64_t>(mmnfl), fltempcopy.size(), afn.rows()}));
    bool any_copy = false;
    for (std::int32_t i = 1; i <= nrows; ++i) any_copy = any_copy || fltempcopy(i) == 'y';
    if (any_copy) {
        std::int32_t unit = 0;
        vtunit("new", unit, errmes);
        for (std::int32_t i = 1; i <= nrows && !begins_e(errmes); ++i) {
            if (fltempcopy(i) != 'y') continue;
            // A copy may still be open for reading as kind 1; it is released from rdun before it
            // is opened on another unit for deletion.
            if (rdfsno == 1 && lfnord == i) {
                clseq(rdun, "keep", errmes);
                lfnord = 0;
            }
            bool ok = false;
            std::int32_t acrecl = 0;
            opsfpn(unit, afn(i, 1), "old", "unformatted", 0, acrecl, ok, errmes);
            if (!ok) continue;
            clseq(unit, "delete", errmes);
            // The flag is cleared only after the file has been opened and closed with "delete"; a
            // copy that did not open keeps its 'y'.
            fltempcopy(i) = 'n';
            if (debug_on(mmdebg, debg, 201)) {
                say("Deleted following file - it is a temporary copy of an original file:");
                say(" " + std::string(vt::trim_right(afn(i, 1))));
            }
        }
        // Giving the unit back uses a separate text, so that it cannot overwrite an error from the
        // loop before that error is tested.
        std::string e;
        vtunit("end", unit, e);
        if (begins_e(errmes)) {
            // In a run without an earlier error, the failed deletion becomes the run's error and
            // errmes is returned with it. Otherwise the first error wins and this one is dropped.
            if (!fatal) {
                peret("KXCDFE");
                return;
            }
            errmes.clear();
        }
    }

    // 3. a run without an error text ends here
    errmes = saved;
    if (!fatal) return;

    // 4. error end
    std::string e;
    vtsefo(false, e);
    // One row more than the model files, for the extra file, but limited to the size of each
    // table. kxcdf stops the run when the row is lacking; here the run is already ending in error,
    // so the row is simply left out.
    const std::int32_t ntodo = static_cast<std::int32_t>(
        std::min<std::int64_t>({static_cast<std::int64_t>(mmnfl), static_cast<std::int64_t>(numfl) + 1, afs.rows(),
                                afn.rows()}));
    // Tells how a version must be opened: a model row goes by its format letter, and the extra row
    // is text for kind 2 only.
    auto formatted_form = [&](std::int32_t i, std::int32_t kind) {
        if (i <= numfl) return i <= flfm.size() && flfm(i) == 't';
        return kind == 2;
    };
    if (!isextp) {
        // 5. the open read and write files, then every version marked 'd'
        if (lfnord > 0) {
            // The unit is closed only when the table agrees that this version is being read; on a
            // mismatch a message is printed and lfnord is left as it is.
            if (in_table(afs, lfnord, rdfsno) && afs(lfnord, rdfsno) == 'r') {
                bool keep = rdfsno == 1 || rdfsno == 3;
                if (rdfsno == 3 && !psimmod1::postsimpass1) say(" ?? [Expected PostsimPass1 true when RDFSNO=3]");
                // Kinds 8 and 9 stay unless the file is being updated: kind 8 with fludst 'y' is
                // deleted, with neither 'y' nor "wuv" it is kept. Kinds 1 and 3 are kept, the
                // others deleted.
                if (rdfsno == 8 || rdfsno == 9) {
                    const bool upd = (lfnord <= fludst.size() && fludst(lfnord) == 'y') ||
                                     (lfnord <= fltyp.size() && vt::equal_nocase_trimmed(fltyp(lfnord), "wuv"));
                    keep = !upd;
                }
                clseq(rdun, keep ? "keep" : "delete", e);
                lfnord = 0;
            } else {
                say("[Inconsistent LFNORD]");
            }
        }
        if (lfnowr > 0) {
            if (in_table(afs, lfnowr, wrfsno) && afs(lfnowr, wrfsno) == 'w') {
                // A half-written kind 1 or 2 may still be of use to the user and stays with a
                // notice; higher kinds are working versions and go.
                if (wrfsno <= 2) keep_with_notice(wrun, e);
                else clseq(wrun, "delete", e);
                lfnowr = 0;
            } else {
                say("[Inconsistent LFNOWR]");
            }
        }
        for (std::int32_t i = 1; i <= ntodo; ++i) {
            for (std::int32_t kind = 1; kind <= 9; ++kind) {
                if (afs(i, kind) != 'd') continue;
                if (i > numfl && !extif) say("[EXTIF problem]");
                settle_marked(afn, i, kind, formatted_form(i, kind), rdun, e);
            }
        }
    } else {
        // 6. extra temporary update files: what is open on them goes, marked versions as above
        for (std::int32_t i = 1; i <= ntodo; ++i) {
            // Kinds 1, 3 and 4 are passed over here, whatever their state.
            for (std::int32_t kind : {2, 5, 6, 7, 8, 9}) {
                const char st = afs(i, kind);
                if (st == 'r' || st == 'w') {
                    // Kinds 5, 6 and 7 have a unit each; 2, 8 and 9 share uxun4.
                    const std::int32_t un = kind == 5 ? uxun1 : kind == 6 ? uxun2 : kind == 7 ? uxun3 : uxun4;
                    clseq(un, "delete", e);
                } else if (st == 'd') {
                    settle_marked(afn, i, kind, kind == 2 && formatted_form(i, kind), rdun, e);
                }
            }
        }
    }
    // 7. the run's error text goes back unchanged
    errmes = saved;
}
