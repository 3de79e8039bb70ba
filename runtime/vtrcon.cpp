// Run-control settings: setters, checking getters and the keepers.
#include "runtime/vtrcon.hpp"

#include "platform/record_io.hpp"
#include "platform/run_claim.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {

// Flag positions
constexpr int p_rec = 1, p_apn = 2, p_scc = 3, p_fpr = 5, p_cmf = 7, p_sil = 8, p_sti = 9, p_tlf = 10,
              p_sif = 11, p_clf = 12, p_eha = 13, p_efo = 15, p_dupfat = 16, p_eci = 17, p_dupocc = 18,
              p_log = 19, p_dfro = 20, p_stp = 21, p_dfre = 22, p_rpt = 23, p_wer = 25, p_cmp = 27;
// Integer positions
constexpr int i_sti = 1, i_sif = 2, i_log = 3, i_rpt = 5, i_dfro = 6, i_dfre = 7, i_pvi = 15;

using vtrun::flag;
using vtruni::value;

char yn(bool b) { return b ? 'y' : 'n'; }

// Only a text starting with 'E' counts as a pending error. Blank text and warnings such as "W-Have
// been duplicate headers" do not, so a later failure is still reported over them.
bool pending(const std::string& errmes) { return !errmes.empty() && errmes[0] == 'E'; }

// The class defaults to a program error. Callers pass user_err_id where the run's input is at
// fault, as vtdphs does for duplicate headers.
void stop(std::string_view caller, std::string_view errmes, std::int32_t cls = termination::prog_err_id) {
    termination::error_stop(caller, errmes, cls);
}

// Compares a blank-padded field with a word.
bool is_word(std::string_view field, std::string_view word) { return vt::trim_right(field) == word; }

// The second failure style: reset to n, report only when no error is pending.
void reset_and_stop(int pos, std::string_view caller, std::string_view text, std::string& errmes) {
    // The reset comes before the pending test, so the setting becomes a valid 'n' even when the
    // report is suppressed, and the next read succeeds.
    flag(pos) = 'n';
    // An earlier error keeps its text; the caller just gets the getter's fallback value.
    if (pending(errmes)) return;
    errmes = std::string(text);
    stop(caller, errmes);
}

// y or n getters of the second style.
bool yn_checked(int pos, std::string_view caller, std::string_view text, std::string& errmes) {
    char c = flag(pos);
    if (c == 'y') return true;
    // A bad letter gives false just as 'n' does, so the caller always gets a usable answer if
    // control comes back here.
    if (c != 'n') reset_and_stop(pos, caller, text, errmes);
    return false;
}

// y or n getters of the first style: stop at once, value left.
bool yn_strict(int pos, char yes, char no, std::string_view caller, std::string_view text, std::string& errmes,
               std::int32_t cls = termination::prog_err_id) {
    // The pair of letters is passed in because not every flag uses y and n: vtfprt asks for 'f'
    // and 'b'. On a bad letter errmes is overwritten even if an error was pending, and since the
    // flag is not repaired the next read fails again.
    char c = flag(pos);
    if (c == yes) return true;
    if (c == no) return false;
    errmes = std::string(text);
    stop(caller, errmes, cls);
    return false;
}

}  // namespace

namespace vtrun {

void reset() {
    // Reassigning the whole string restores its length as well as its content, which the fixed
    // flag positions depend on.
    vtrcon.assign(flag_count, flag_unset);
    // The -1 also matters to vtpvi, which reads any negative stored value as 1.
    vtruni::vtrcni.fill(-1);
    drofl.clear();
    drefl.clear();
    dupfil.clear();
    // Two entries each: vtstil uses the first for "n" and the second for any other input kind.
    vtruni::svech = {' ', ' '};
    vtruni::svelno = {0, 0};
    vtruni::svecno = {0, 0};
    vtruni::svecur = {0, 0};
}

// Wipes everything and then goes through the public setters, so each flag set here gets a letter
// its getter accepts.
void apply_defaults(std::int32_t prveri) {
    // One blank is not a pending error, so the setters that check their arguments would still
    // report.
    std::string errmes(1, ' ');
    // Must come before vtspvi, because it puts all the integers back to -1 and would wipe out
    // prveri.
    reset();
    vtspvi(prveri);
    vtsapn(" ");
    std::string ch;
    std::int32_t n1 = 0, n2 = 0, n3 = 0;
    // Action "b" uses none of the output arguments; they are there only to fill the parameter
    // list.
    vtstil("b", "n", ch, n1, n2, n3, errmes);
    vtsstp(false);
    // With islog false the setter returns early, so neither the -1 nor the "n" is looked at.
    vtslog(false, -1, "n", errmes);
    vtsrec(true, errmes);
    vtsscc(false, errmes);
    vtsfpr(true, errmes);
    vtscmf(false, errmes);
    vtssti("n", -1, errmes);
    vtssif(false, -1, errmes);
    vtseha("on", errmes);
    vtsefo(true, errmes);
    vtseci(true, errmes);
    vtsrpt(false, -1, errmes);
    vtswer(false, errmes);
    vtstlf(true, errmes);
    // Both true is stored as the single letter 'Y'.
    vtsclf(true, true, errmes);
    bool no = false;
    std::int32_t un = 0;
    std::string name;
    // With the switch false, the unit and name are not read; the keeper stores no_delete_unit and
    // an empty name instead. The next call does the same for the on-error record.
    vtdfro("so", no, un, name, errmes);
    vtdfro("se", no, un, name, errmes);
    // These must be variables because vtdphs takes both by non-const reference and writes to them
    // under other actions.
    std::string fat = "d", occ = "n";
    vtdphs("s", fat, occ, 0, errmes);
}

}  // namespace vtrun

// ---- mechanical setters ----

void vtsrec(bool isrec, std::string&) {
    vt_callinfo::scope ci("VTSREC");
    // The letters must stay the pair that vtrec tests, 'r' and 'n'; a 'y' here would be rejected
    // on reading.
    flag(p_rec) = isrec ? 'r' : 'n';
}
// Only the first character is kept, and an empty argument is stored as a blank.
void vtsapn(std::string_view abbrev) { flag(p_apn) = abbrev.empty() ? ' ' : abbrev[0]; }
void vtsscc(bool iscon, std::string&) {
    vt_callinfo::scope ci("VTSSCC");
    flag(p_scc) = iscon ? 'c' : 'n';
}
void vtsfpr(bool isfpr, std::string&) {
    vt_callinfo::scope ci("VTSFPR");
    flag(p_fpr) = isfpr ? 'f' : 'b';
}
void vtscmf(bool iscmdf, std::string&) {
    vt_callinfo::scope ci("VTSCMF");
    flag(p_cmf) = yn(iscmdf);
}
void vtssil(bool issil, std::string&) {
    vt_callinfo::scope ci("VTSSIL");
    flag(p_sil) = issil ? 's' : 'n';
}
void vtstlf(bool testlf, std::string&) {
    vt_callinfo::scope ci("VTSTLF");
    flag(p_tlf) = yn(testlf);
}

void vtssif(bool sif, std::int32_t sifun, std::string&) {
    vt_callinfo::scope ci("VTSSIF");
    flag(p_sif) = yn(sif);
    // The unit is stored only when switching on. Switching off leaves the old number behind, which
    // does no harm as vtsif reads it only when the flag is 'y'.
    if (sif) value(i_sif) = sifun;
}

void vtsclf(bool convlf, bool echcon, std::string&) {
    vt_callinfo::scope ci("VTSCLF");
    // Two switches share one letter: 'Y' is convert and echo, 'y' is convert without echo, 'n' is
    // neither. With convlf false, echcon is dropped, so vtclf later returns false for both.
    flag(p_clf) = convlf ? (echcon ? 'Y' : 'y') : 'n';
}
void vtsefo(bool efo, std::string&) {
    vt_callinfo::scope ci("VTSEFO");
    flag(p_efo) = yn(efo);
}
void vtseci(bool eci, std::string&) {
    vt_callinfo::scope ci("VTSECI");
    flag(p_eci) = yn(eci);
}
void vtsstp(bool isstop) {
    vt_callinfo::scope ci("VTSSTP");
    flag(p_stp) = yn(isstop);
}

void vtsrpt(bool isrpt, std::int32_t rptun, std::string&) {
    vt_callinfo::scope ci("VTSRPT");
    flag(p_rpt) = yn(isrpt);
    // As in vtssif, the unit number is touched only when reporting is switched on.
    if (isrpt) value(i_rpt) = rptun;
}

void vtswer(bool iswerr, std::string&) {
    vt_callinfo::scope ci("VTSWER");
    flag(p_wer) = yn(iswerr);
}

// Any letter other than 'y', including the unset one, reads as false without a report.
bool vtrun::write_error_recorded() { return flag(p_wer) == 'y'; }
void vtspvi(std::int32_t prveri) {
    vt_callinfo::scope ci("VTSPVI");
    // Stored unchecked; vtpvi maps a negative value to 1 when reading.
    value(i_pvi) = prveri;
}

// ---- checking setters ----

void vtseha(std::string_view eha, std::string&) {
    vt_callinfo::scope ci("VTSEHA");
    // Five characters is the length of "local", the longest choice. Shorter words may carry
    // trailing blanks, so "on   " is accepted. On failure the flag keeps its former letter.
    if (eha.size() > 5) {
        stop("VTSEHA", "E-LEN(EHA) problem");
        return;
    }
    if (is_word(eha, "on")) {
        flag(p_eha) = 'y';
    } else if (is_word(eha, "off")) {
        flag(p_eha) = 'n';
    } else if (is_word(eha, "local")) {
        flag(p_eha) = 'l';
    } else {
        stop("VTSEHA", "E-Unexpected EHA");
    }
}

void vtslog(bool islog, std::int32_t logun, std::string_view outch, std::string& errmes) {
    vt_callinfo::scope ci("VTSLOG");
    // Switching off changes the flag alone; the unit number stays but vtlog does not return it
    // while the flag is 'n'.
    if (!islog) {
        flag(p_log) = 'n';
        return;
    }
    // Stored before outch is checked, so the unit is recorded and its file noted even if the
    // letter is then refused.
    value(i_log) = logun;
    // The file that holds the log now is the one a forced end keeps and names.
    if (vtio::UnitInfo info; vtio::inquire_unit(logun, info) && !info.scratch)
        run_claim::note_log(vtio::physical_name(info.name));
    if (is_word(outch, "l") || is_word(outch, "b")) {
        // Taking the first character is sound here: the match ignored trailing blanks only, so the
        // word starts at position 0.
        flag(p_log) = outch[0];
    } else {
        errmes = "E-Unexpected OUTCH";
        stop("VTSLOG", errmes);
    }
}

void vtssti(std::string_view issti, std::int32_t stiun, std::string& errmes) {
    vt_callinfo::scope ci("VTSSTI");
    char c = issti.empty() ? ' ' : issti[0];
    // The letter is stored before it is checked. If control returns after a refusal, the odd
    // letter remains until vtsti reads it and puts 'n' in its place.
    flag(p_sti) = c;
    if (c == 'u' || c == 'a') {
        // Only 'u' and 'a' carry a unit number; 'n' leaves the stored one alone.
        value(i_sti) = stiun;
    } else if (c != 'n') {
        errmes = "E-Unexpected ISSTI";
        stop("VTSSTI", errmes);
    }
}

// ---- getters ----

void vtrec(bool& isrec, std::string& errmes) {
    vt_callinfo::scope ci("VTREC");
    char c = flag(p_rec);
    if (c == 'r') {
        isrec = true;
        return;
    }
    // Set before any report so that the caller has a defined value on every path.
    isrec = false;
    if (c == 'n') return;
    // Same sequence as reset_and_stop, repair first and then report unless an error is pending,
    // but the report goes through peretm.
    flag(p_rec) = 'n';
    if (pending(errmes)) return;
    errmes = "E-UNEXPECTED VALUE OF VTRCON(1:1)";
    peretm("VTREC", errmes);
}

void vtapn(std::string& abbrev, std::size_t abbrev_len) {
    // The explicit length of 1 is needed: the character lies inside the settings string, and what
    // follows it belongs to other flags.
    abbrev = vt::pad(std::string_view(&flag(p_apn), 1), abbrev_len);
}

void vtfprt(bool& fullp, std::string& errmes) {
    vt_callinfo::scope ci("VTFPRT");
    // Reported as a user error, unlike the other strict getters, which take the default class.
    fullp = yn_strict(p_fpr, 'f', 'b', "VTFPRT", "E-UNEXPECTED VALUE OF VTRCON(5:5)", errmes,
                      termination::user_err_id);
}

void vtcmdf(bool& iscmdf, std::string& errmes) {
    vt_callinfo::scope ci("VTCMDF");
    iscmdf = yn_strict(p_cmf, 'y', 'n', "VTCMDF", "E-UNEXPECTED VALUE OF VTRCON(7:7)", errmes);
}

void vtsil(bool& issil, std::string& errmes) {
    vt_callinfo::scope ci("VTSIL");
    char c = flag(p_sil);
    issil = (c == 's');
    // The positive letter is 's', so yn_checked does not fit, but the repair and the pending rule
    // are the same.
    if (c != 's' && c != 'n') reset_and_stop(p_sil, "VTSIL", "E-Unexpected Report info in VTRCON(8:8)", errmes);
}

void vtsti(char& issti, std::int32_t& stiun, std::string& errmes) {
    vt_callinfo::scope ci("VTSTI");
    char c = flag(p_sti);
    if (c == 'u' || c == 'a') {
        issti = c;
        stiun = value(i_sti);
        return;
    }
    // For 'n' or a bad letter stiun is not written, so callers must look at issti before using the
    // unit.
    issti = 'n';
    if (c != 'n') reset_and_stop(p_sti, "VTSTI", "E-Unexpected STI info in VTRCON(9:9)", errmes);
}

void vttlf(bool& testlf, std::string& errmes) {
    vt_callinfo::scope ci("VTTLF");
    testlf = yn_checked(p_tlf, "VTTLF", "E-Unexpected Report info in VTRCON(10:10)", errmes);
}

void vtsif(bool& sif, std::int32_t& sifun, std::string& errmes) {
    vt_callinfo::scope ci("VTSIF");
    sif = yn_checked(p_sif, "VTSIF", "E-Unexpected SIF info in VTRCON(11:11)", errmes);
    // sifun keeps the caller's value when the switch is off.
    if (sif) sifun = value(i_sif);
}

void vtclf(bool& convlf, bool& echcon, std::string& errmes) {
    vt_callinfo::scope ci("VTCLF");
    char c = flag(p_clf);
    // Decodes what vtsclf packed: 'y' gives convlf true and echcon false, 'Y' gives both true.
    convlf = (c == 'y' || c == 'Y');
    echcon = (c == 'Y');
    if (!convlf && c != 'n') reset_and_stop(p_clf, "VTCLF", "E-Unexpected Report info in VTRCON(12:12)", errmes);
}

void vteha(std::string& eha, std::size_t eha_len, std::string& errmes) {
    vt_callinfo::scope ci("VTEHA");
    // The declared length must be exactly 5, the size of "local". The words handed back are not
    // padded to it.
    if (eha_len != 5) {
        errmes = "E-LLEHA problem";
        stop("VTEHA", errmes);
        return;
    }
    switch (flag(p_eha)) {
        case 'y': eha = "on"; break;
        case 'n': eha = "off"; break;
        case 'l': eha = "local"; break;
        default:
            // eha and the flag both stay as they were, and a pending error does not hold back this
            // report.
            errmes = "E-UNEXPECTED VALUE OF VTRCON(13:13)";
            stop("VTEHA", errmes);
    }
}

void vtefo(bool& efo, std::string& errmes) {
    vt_callinfo::scope ci("VTEFO");
    efo = yn_strict(p_efo, 'y', 'n', "VTEFO", "E-UNEXPECTED VALUE OF VTRCON(15:15)", errmes);
}

void vteci(bool& eci, std::string& errmes) {
    vt_callinfo::scope ci("VTECI");
    eci = yn_strict(p_eci, 'y', 'n', "VTECI", "E-UNEXPECTED VALUE OF VTRCON(17:17)", errmes);
}

void vtlog(char& logch, std::int32_t& logun, std::string& errmes) {
    char c = flag(p_log);
    // Only 'b' and 'l' mean there is a log, and only then is logun written; on the other paths the
    // caller's unit number is left as it was.
    if (c == 'b' || c == 'l') {
        logch = c;
        logun = value(i_log);
        return;
    }
    logch = 'n';
    if (c != 'n') reset_and_stop(p_log, "VTLOG", "E-Unexpected LOG info in VTRCON(19:19)", errmes);
}

void vtistp(bool& isstop) {
    vt_callinfo::scope ci("VTISTP");
    // No check of the letter: whatever is not 'y', the unset letter included, means do not stop.
    isstop = (flag(p_stp) == 'y');
}

void vtrpt(bool& isrpt, std::int32_t& rptun, std::string& errmes) {
    vt_callinfo::scope ci("VTRPT");
    isrpt = yn_checked(p_rpt, "VTRPT", "E-Unexpected Report info in VTRCON(23:23)", errmes);
    if (isrpt) rptun = value(i_rpt);
}

void vtpvi(std::int32_t& prveri) {
    vt_callinfo::scope ci("VTPVI");
    // After a reset the stored -1 reads as 1, whereas 0 or 5 come back unchanged.
    prveri = value(i_pvi) < 0 ? 1 : value(i_pvi);
}

// ---- keepers ----

void vtdfro(std::string_view action, bool& dfro, std::int32_t& dfroun, std::string& drofil, std::string& errmes) {
    vt_callinfo::scope ci("VTDFRO");
    // Two independent records share this code, chosen by the second letter of the action. An
    // unknown action selects the first record here, but the last branch refuses it before anything
    // is stored.
    const bool on_error = (action == "se" || action == "?e");
    const int pos = on_error ? p_dfre : p_dfro;
    const int ipos = on_error ? i_dfre : i_dfro;
    std::string& kept = on_error ? vtrun::drefl : vtrun::drofl;
    if (action == "so" || action == "se") {
        if (dfro) {
            flag(pos) = 'y';
            value(ipos) = dfroun;
            kept = std::string(vt::trim_right(drofil));  // kept whole, never cut
        } else {
            flag(pos) = 'n';
            // Unit and name are overwritten too, so a later query cannot return those of an
            // earlier request.
            value(ipos) = vtrun::no_delete_unit;
            kept.clear();
        }
    } else if (action == "?o" || action == "?e") {
        // The unit is returned even when the answer is no; after a switch-off it is
        // no_delete_unit. The name is then empty.
        dfro = (flag(pos) == 'y');
        drofil = dfro ? kept : std::string();
        dfroun = value(ipos);
    } else {
        if (pending(errmes)) return;
        errmes = "E-Unexpected ACTION " + std::string(action);
        stop("VTDFRO", errmes);
    }
}

void vtdphs(std::string_view action, std::string& dupfat, std::string& dupocc, std::int32_t dupun,
            std::string& errmes) {
    vt_callinfo::scope ci("VTDPHS");
    auto in_set = [](std::string_view v, std::string_view letters) {
        // After trimming, exactly one letter must remain: "d  " passes, while "dk" and a blank
        // field fail.
        std::string_view t = vt::trim_right(v);
        return t.size() == 1 && letters.find(t[0]) != std::string_view::npos;
    };
    if (is_word(action, "s")) {
        if (in_set(dupfat, "dkwi")) {
            flag(p_dupfat) = dupfat[0];
        } else {
            // Falls back to 'd', the policy that stops at a duplicate, and does so even when a
            // pending error silences the report.
            flag(p_dupfat) = 'd';
            if (!pending(errmes)) {
                errmes = "E-Unexpected DUPFAT value to set";
                stop("VTDPHS", errmes);
            }
        }
        // Forgetting the name here lets the next "o" action record a first file again.
        vtrun::dupfil.clear();
        // A blank dupocc is neither stored nor refused, so a caller can change the policy and
        // leave the occurrence flag as it is.
        if (in_set(dupocc, "yn")) {
            flag(p_dupocc) = dupocc[0];
        } else if (!vt::is_blank(dupocc)) {
            flag(p_dupocc) = 'n';
            if (!pending(errmes)) {
                errmes = "E-Unexpected DUPOCC value to set";
                stop("VTDPHS", errmes);
            }
        }
    } else if (is_word(action, "o")) {
        flag(p_dupocc) = dupocc.empty() ? ' ' : dupocc[0];
        // Only the first file with duplicates is remembered. If its unit is unknown or has no
        // name, dupfil stays blank and a later occurrence gets another try.
        if (vt::is_blank(vtrun::dupfil)) {
            vtio::UnitInfo info;
            if (vtio::inquire_unit(dupun, info) && !vt::is_blank(info.name))
                vtrun::dupfil = std::string(vt::trim_right(info.name));
        }
        const char policy = flag(p_dupfat);
        // The policy is handed back because with 'w' or 'i' control returns normally and the
        // caller needs to know which applies.
        dupfat = std::string(1, policy);
        // 'd' and 'k' end the run here, unless an error is already pending, in which case that one
        // is left to stand.
        if ((policy == 'd' || policy == 'k') && !pending(errmes)) {
            errmes = "E-Duplicate headers";
            stop("VTDPHS", errmes, termination::user_err_id);
        }
    } else if (is_word(action, "?")) {
        // The arguments receive the letters as stored, before the checks. A bad letter is repaired
        // in the flag, but the argument still shows what was found.
        dupfat = std::string(1, flag(p_dupfat));
        dupocc = std::string(1, flag(p_dupocc));
        if (!in_set(dupfat, "dkwi")) {
            flag(p_dupfat) = 'd';
            if (!pending(errmes)) {
                errmes = "E-Unexpected value in VTRCON(16:16)";
                stop("VTDPHS", errmes);
                // One report per call: the occurrence letter is not checked after this one. With
                // an error already pending there is no return here, and both flags are repaired
                // silently.
                return;
            }
        }
        if (!in_set(dupocc, "yn")) {
            flag(p_dupocc) = 'n';
            if (!pending(errmes)) {
                errmes = "E-Unexpected value in VTRCON(18:18) ";
                stop("VTDPHS", errmes);
            }
        }
    } else if (is_word(action, "m")) {
        const char policy = flag(p_dupfat);
        // The message is for policies that let the run go on after a duplicate, so 'd' and 'k' are
        // left out, as is a run where no 'y' was recorded.
        if (flag(p_dupocc) != 'y' || policy == 'd' || policy == 'k') return;
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, " ");
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               "%%WARNING. There have been duplicate headers on at least one file.");
        if (!vt::is_blank(vtrun::dupfil)) {
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, "First such file is");
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, vtrun::dupfil);
        }
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, "See the LOG file (if is one) for details.");
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, " ");
        termination::vtwrn("in", 1);
        // Fills in the warning only if errmes is blank, so an earlier error or warning is not
        // lost. The leading 'W' keeps it from counting as pending.
        if (vt::is_blank(errmes)) errmes = "W-Have been duplicate headers";
    } else {
        if (pending(errmes)) return;
        errmes = "E-Unexpected ACTION=" + std::string(action);
        stop("VTDPHS", errmes);
    }
}

void vtstil(std::string_view action, std::string_view issti, std::string& errch, std::int32_t& errlno,
            std::int32_t& errcno, std::int32_t& curlno, std::string& errmes) {
    vt_callinfo::scope ci("VTSTIL");
    // Anything other than "n" shares the second slot, so positions in the two kinds of input are
    // counted separately.
    const std::size_t slot = is_word(issti, "n") ? 0 : 1;
    if (is_word(action, "b")) {
        // Beginning clears both slots, whatever issti says.
        vtruni::svech = {' ', ' '};
        vtruni::svelno = {0, 0};
        vtruni::svecno = {0, 0};
        vtruni::svecur = {0, 0};
    } else if (is_word(action, "s")) {
        // Saves the error position only; the running line count in svecur is not touched.
        vtruni::svech[slot] = errch.empty() ? ' ' : errch[0];
        vtruni::svelno[slot] = errlno;
        vtruni::svecno[slot] = errcno;
    } else if (is_word(action, "i")) {
        // Increments before returning: after "b" the first call gives 1, the second 2.
        curlno = ++vtruni::svecur[slot];
    } else if (is_word(action, "L")) {
        // Returns the count without advancing it. The action is a capital letter and the
        // comparison is case-sensitive, so "l" is refused.
        curlno = vtruni::svecur[slot];
    } else if (is_word(action, "?")) {
        errch = std::string(1, vtruni::svech[slot]);
        errlno = vtruni::svelno[slot];
        errcno = vtruni::svecno[slot];
        curlno = vtruni::svecur[slot];
    } else {
        errmes = "E-Unexpected ACTION=" + std::string(action);
        stop("VTSTIL", errmes);
    }
}

void vtccmp(std::string& cmpile, std::size_t cmpile_len, std::string& errmes) {
    vt_callinfo::scope ci("VTCCMP");
    // At least 6 characters are required, the length of the longest names, "IF64IT" and "GFUnix".
    // A pending error skips this check and the lookup still runs.
    if (cmpile_len <= 5 && !pending(errmes)) {
        errmes = "E-CMPILE not long enough";
        stop("VTCCMP", errmes);
        return;
    }
    static constexpr std::pair<std::string_view, std::string_view> table[] = {
        {"L9", "LF90"}, {"L5", "LF95"}, {"I3", "IF32"}, {"I6", "IF64"}, {"4I", "IF64IT"},
        {"UN", "Unix"}, {"??", "??"},   {"GU", "GFUnix"}, {"G3", "GF32"}, {"G6", "GF64"},
    };
    // Flag positions count from 1 and substr from 0, hence the minus one: position 27 gives offset
    // 26, and the code covers positions 27 and 28.
    const std::string code = vtrun::vtrcon.substr(p_cmp - 1, 2);
    for (const auto& [c, name] : table) {
        if (code == c) {
            cmpile = std::string(name);
            return;
        }
    }
    // Reached only when no entry matches; cmpile is left unchanged, and errmes is replaced even if
    // it held an error.
    errmes = "E-Unknown compiler:" + code;
    stop("VTCCMP", errmes);
}
