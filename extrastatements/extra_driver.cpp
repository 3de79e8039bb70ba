// The extra-statement driver, the Extra statements and Information files, and the FILE driver.
#include "extrastatements/extra_driver.hpp"

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cmdfile/cmd_statements.hpp"
#include "cmdfile/cmf_root.hpp"
#include "extrastatements/extra_parsers.hpp"
#include "extrastatements/kdsdec.hpp"
#include "extrastatements/parser_errors.hpp"
#include "extrastatements/set_parser.hpp"
#include "extrastatements/statement_context.hpp"
#include "extrastatements/rwd_parser.hpp"
#include "extrastatements/transfer_parser.hpp"
#include "files/kxdebg.hpp"
#include "memory/qrinc1.hpp"
#include "files/close_position.hpp"
#include "files/file_kinds.hpp"
#include "files/open_files.hpp"
#include "files/temp_delete_copy.hpp"
#include "files/unit_pool.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "platform/fs_process.hpp"
#include "platform/record_io.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/termination_types.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_error_classes.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"

namespace t = kdkxcom1;

namespace {

constexpr std::size_t name_width = 512;
constexpr std::size_t first_word_width = 512;
constexpr std::size_t file_label_width = 80;

using vt_output::say;

// The name of a work file of kind code `code`: the Command-file root and the kind's suffix,
// else a temporary name with that suffix. The name is taken exclusively: false when a file of
// that name is there already (it is left alone).
bool take_work_file_name(std::string_view code, std::string& name, std::string& errmes) {
    std::string suffix;
    std::int32_t lsuf = 0;
    vtsuf(code, suffix, lsuf, errmes);
    // vtsuf reports the used length separately, so the rest is cut off. The lower bound of 0
    // matters because a negative length turned into size_t would become a huge number.
    suffix = suffix.substr(0, static_cast<std::size_t>(std::max<std::int32_t>(lsuf, 0)));
    bool cmrtok = false;
    std::string cmroot(name_width, ' ');
    std::int32_t lcmrot = 0;
    kxcmrt(cmrtok, cmroot, lcmrot, errmes);
    bool made = false;  // vttmpn made the file itself
    // With a root the name is fixed by the Command file, so a file from elsewhere can already bear
    // it. Without one vttmpn chooses the name.
    if (cmrtok) {
        name = cmroot.substr(0, static_cast<std::size_t>(lcmrot)) + suffix;
    } else {
        vttmpn(suffix, name, errmes);
        name = std::string(vt::trim_right(name));
        made = name != "vtxxx" + suffix;  // the fallback name is not made
    }
    if (made) return true;
    std::string msg;
    // Just the "taken" result counts as a refusal. After another failure of the creation the
    // caller goes on to opflpn, whose openok then decides.
    return vtfs::create_exclusive(name, msg) != vtfs::create_taken;
}

// Opens a new work file on `unit` under a name taken exclusively; it is deleted if the run
// stops with an error.
bool open_work_file(std::int32_t unit, std::string_view code, std::string_view ftype, std::string& errmes) {
    std::string name;
    if (!take_work_file_name(code, name, errmes)) {
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, str("\\\\n %% UNABLE TO CREATE NEW FILE '"),
                               str(name), str("'."));
        say(" A file of this name exists already. It has been left as it is.");
        return false;
    }
    bool openok = false;
    opflpn(unit, vt::pad(name, name_width), "new", ftype, openok, errmes);
    // The delete-on-error mark is set after a successful open, so a file that was refused because
    // its name was taken never gets it from here.
    if (openok) termination_types::set_file_handle(unit, "created", "delete");
    return openok;
}

std::string set_name(std::int32_t setno) {
    // Callers pass numbers read from table rows into their messages, so a number outside the rows
    // in use, or outside the array itself, gives an empty name instead of a bad access.
    if (setno < 1 || setno > t::numst || setno > t::stnam.size()) return "";
    return std::string(vt::trim_right(t::stnam(setno)));
}

// Every set and subset must be marked 'y' or 'n' for the post-simulation part.
void check_postsim_flags(std::string& errmes) {
    // Each bad row is printed first and the stop comes once at the end, so one run shows them all.
    bool bad = false;
    for (std::int32_t k = 1; k <= t::numst; ++k) {
        const char f = t::stpostsim(k);
        if (f == 'y' || f == 'n') continue;
        bad = true;
        vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0, str(" \\\\n %% STPOSTSIM("),
                               m_str::str_from_int(k), str(")=\""),
                               str(std::string(vt::trim_right(std::string(1, f)))),
                               str("\" - bad value - STNAM here is \""), str(set_name(k)), str("\""));
    }
    // A subset has no name of its own here, so the message identifies it by its smaller and bigger
    // set, ssltsn and ssbgsn.
    for (std::int32_t k = 1; k <= t::numss; ++k) {
        const char f = t::sspostsim(k);
        if (f == 'y' || f == 'n') continue;
        bad = true;
        vt_output::vt_to_out_9(vt_output::out_mode::terminal, 0, str(" \\\\n %% SSPOSTSIM("),
                               m_str::str_from_int(k), str(")=\""),
                               str(std::string(vt::trim_right(std::string(1, f)))),
                               str("\" - bad value STNAM(LITSN)=\""), str(set_name(t::ssltsn(k))),
                               str("\" and STNAM(BIGSN)=\""), str(set_name(t::ssbgsn(k))), str("\" here"));
    }
    if (bad) {
        errmes = "E-Bad ST/SSPOSTSIM - see earlier messages";
        termination::error_stop("KXPEAC", errmes, termination::prog_err_id);
    }
}

// The value picks the branch of the switch in kxpeac; "none" has an empty branch and no entry in
// first_words.
enum class extra_kind { none, file, set, subset, write, display, transfer, postsim };

// One row per statement word: igtp is the two-letter group type that kxpeac stores in t::igtp
// before it calls the parser, and that kxpest checks afterwards.
struct first_word {
    std::string_view word;
    extra_kind kind;
    std::string_view igtp;
};
// The words are compared whole and with their case, so "xsets" or "XSET" matches no row. A new
// statement needs a row here and a case in the switch of kxpeac.
constexpr std::array<first_word, 7> first_words{{{"xfile", extra_kind::file, "fl"},
                                                 {"xset", extra_kind::set, "st"},
                                                 {"xsubset", extra_kind::subset, "ss"},
                                                 {"xwrite", extra_kind::write, "wr"},
                                                 {"xdisplay", extra_kind::display, "ds"},
                                                 {"xtransfer", extra_kind::transfer, "tr"},
                                                 {"xpostsim", extra_kind::postsim, "ps"}}};

}  // namespace

// Appends one record: bytes 0 to 3 blank, 4 and 5 the kind, 6 to 9 the group number with its
// lowest byte first. read_extra_record depends on the same offsets, so the two must change
// together.
void write_extra_record(std::int32_t exsun, std::string_view kind, std::int32_t igno, std::string_view caller,
                        std::string& errmes) {
    std::array<char, extra_kinds::record_bytes> rec{};
    std::memcpy(rec.data(), "    ", 4);
    const std::string k = vt::pad(kind, 2);
    std::memcpy(rec.data() + 4, k.data(), 2);
    // The number is split by unsigned shifts, which makes the bytes the same on every machine: 258
    // is stored as 2, 1, 0, 0.
    const std::uint32_t v = static_cast<std::uint32_t>(igno);
    const unsigned char le[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                 static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::memcpy(rec.data() + 6, le, 4);
    std::string msg;
    const int ios = vtio::write_record(exsun, rec.data(), rec.size(), msg);
    if (ios != 0) termination::error_stop(caller, errmes, termination::write_err_id, ios, exsun);
}

// Returns 0 on success. On a read error or a wrong length it returns a nonzero status with the
// text in msg, and leaves kind and igno as they were.
int read_extra_record(std::int32_t exsun, std::string& kind, std::int32_t& igno, std::string& msg) {
    std::vector<std::byte> rec;
    const int ios = vtio::read_record_all(exsun, rec, msg);
    if (ios != 0) return ios;
    // The length is checked before the fixed offsets below are read, since a shorter record would
    // be read past its end.
    if (rec.size() != extra_kinds::record_bytes) {
        msg = "Record of the Extra statements file is " + std::to_string(rec.size()) + " bytes long, not " +
              std::to_string(extra_kinds::record_bytes);
        return vtio::err_corrupt;
    }
    const auto* b = reinterpret_cast<const unsigned char*>(rec.data());
    kind.assign(reinterpret_cast<const char*>(b) + 4, 2);
    // Puts the number together again from its lowest byte up: 2, 1, 0, 0 gives 2 + 256 = 258. Each
    // byte is widened first so that the shift by 24 takes place in 32 unsigned bits.
    igno = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[6]) | static_cast<std::uint32_t>(b[7]) << 8 |
                                     static_cast<std::uint32_t>(b[8]) << 16 | static_cast<std::uint32_t>(b[9]) << 24);
    return 0;
}

// Gets a unit for the Extra statements file itself, but expects infun to be a unit already chosen
// by the caller, as kxpeac does before the call.
void kxpebg(std::int32_t& exsun, bool& exsop, std::int32_t infun, bool& infop, std::string& errmes) {
    vt_callinfo::scope ci("KXPEBG");
    // Switched off for the two opens and on again once both have succeeded.
    vtsefo(false, errmes);
    vtuni2("new", exsun, "EXSUN ", errmes);
    if (!open_work_file(exsun, "exs", "unformatted", errmes)) {
        errmes = "E-Unable to open EXS file";
        termination::error_stop("KXPEBG", errmes, termination::user_err_id);
        return;
    }
    // Each flag is set right after its own open. If the Information file then fails, the caller
    // still learns from exsop that the Extra statements file is open.
    exsop = true;
    if (!open_work_file(infun, "inx", "formatted", errmes)) {
        errmes = "E-Unable to open INF file";
        termination::error_stop("KXPEBG", errmes, termination::user_err_id);
        return;
    }
    infop = true;
    vtsefo(true, errmes);
    // semok starts true and is cleared by any statement with a semantic error; kxpend looks at it
    // after the last statement.
    kdpflags::semchk = true;
    kdpflags::semok = true;
}

// Ends the walk over the statements. It must run after the last record is written, because it adds
// the closing record and rewinds the file for reading.
void kxpend(std::int32_t exsun, bool exsuse, std::int32_t infun, bool& infop, std::string& errmes) {
    vt_callinfo::scope ci("KXPEND");
    // The Information file is deleted whether or not errors were found, so this comes before the
    // test of semok.
    clseq(infun, "delete", errmes);
    infop = false;
    if (!kdpflags::semok) {
        say("\\\\n %% Stopping because errors have been found in\\\\n  the \"extra\" KELDO-like statements on the "
            "Command file.");
        errmes = "E-Errors found in \"extra\" statements on Command file";
        termination::error_stop("KXPEND", errmes, termination::user_err_id);
        return;
    }
    // No statement wrote a record, so the file gets neither a closing record nor a rewind.
    if (!exsuse) return;
    // The closing record belongs to no group, hence the number 0. The rewind after it puts a
    // reader at the first record.
    write_extra_record(exsun, extra_kinds::done, 0, "KXPEND", errmes);
    vtrew(exsun, errmes);
    // The first letter of errmes tells the severity. A message with 'W', such as the one kxpest
    // can leave for a partly assigned coefficient, must not stop the run here.
    if (!errmes.empty() && errmes[0] == 'E') termination::error_stop("KXPEND", errmes, termination::prog_err_id);
}

// Handles an xfile statement. It writes no record and does not touch exsuse, so a Command file
// whose extra statements are all xfile leaves exsuse as it was.
void kxpefl(std::int32_t mmcm, const vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen,
            std::int32_t cmdnum, std::int32_t mmcmch, const vt::array1<char>& cmch, std::int32_t cmchen, bool extras,
            std::string& errmes) {
    vt_callinfo::scope ci("KXPEFL");
    bool eof = false;
    std::int32_t tbn = 0;
    std::string fllab(file_label_width, ' ');
    kdsfl(eof, tbn, fllab, mmcm, cmst, cmen, cmdnum, mmcmch, cmch, cmchen, extras, errmes);
    if (eof) {
        errmes = "E-EOF error";
        termination::error_stop("KXPEFL", errmes, termination::prog_err_id);
        return;
    }
    // The flags go on row numfl, so they may be set just when the parse succeeded and numfl stands
    // for the file of this statement.
    if (kdsdec::vtok) {
        t::flsm(t::numfl) = true;
        t::fludst(t::numfl) = 'n';
    }
}

// Handles an xsubset statement: kdsss parses it, then the subset row numss and the group numig are
// tied together and a record is written.
void kxpess(std::int32_t exsun, bool& exsuse, std::int32_t mmcm, const vt::array1<std::int32_t>& cmst,
            const vt::array1<std::int32_t>& cmen, std::int32_t cmdnum, std::int32_t mmcmch,
            const vt::array1<char>& cmch, std::int32_t cmchen, bool extras, std::string& errmes) {
    vt_callinfo::scope ci("KXPESS");
    const statement_context ctx{mmcm, cmst, cmen, cmdnum, mmcmch, cmch, cmchen, extras};
    bool eof = false;
    std::int32_t tbn = 0, enfn = 0;
    char stp = 'e';
    std::string enhd;
    vt::array1<std::string> setelt(1);
    kdsss(eof, tbn, stp, enfn, enhd, 1, setelt, ctx, errmes);
    if (eof) {
        errmes = "E-EOF error";
        termination::error_stop("KXPESS", errmes, termination::prog_err_id);
        return;
    }
    // A statement that failed leaves before the row, the record and exsuse are touched, so the
    // file holds no record for it.
    if (!kdsdec::vtok) return;
    t::ssenfn(t::numss) = enfn;
    t::ssenhd(t::numss) = vt::pad(enhd, 4);
    t::sstp(t::numss) = stp;
    write_extra_record(exsun, extra_kinds::subset, t::numig, "KXPESS", errmes);
    exsuse = true;
    // The group points to its subset row through igtbn, and the record carries the group number. A
    // reader goes from record to group to row.
    t::igtbn(t::numig) = t::numss;
    t::igtp(t::numig) = "ss";
}

// Handles an xset statement, which may add subsets as well as the set. The parser then raises
// numig and numss, and the tables and records are filled for all the new groups together.
void kxpest(std::int32_t exsun, bool& exsuse, std::int32_t mmcm, const vt::array1<std::int32_t>& cmst,
            const vt::array1<std::int32_t>& cmen, std::int32_t cmdnum, std::int32_t mmcmch,
            const vt::array1<char>& cmch, std::int32_t cmchen, bool extras, std::string& errmes) {
    constexpr std::string_view name = "KXPEST";
    vt_callinfo::scope ci(name);
    const statement_context ctx{mmcm, cmst, cmen, cmdnum, mmcmch, cmch, cmchen, extras};
    auto internal = [&](std::string text) {
        errmes = std::move(text);
        termination::error_stop(name, errmes, termination::prog_err_id);
    };
    // 1.-2. the statement
    const std::int32_t numigo = t::numig, numsso = t::numss;
    bool eof = false;
    set_results res;
    vt::array1<std::string> setelt(1);
    kdsst(eof, false, 1, "MMEL1", qrinc1::tpstel, setelt, res, ctx, kxdebg::debg(211) == 0, errmes);
    if (eof) return internal("E-EOF error");
    if (!kdsdec::vtok) return;

    // 3. the coefficients the set needs must have values
    for (const std::int32_t c : {res.szcn, res.iscn, res.iecn}) {
        // A number of 0 or less means that the set does not use this coefficient.
        if (c <= 0) continue;
        // 'a' passes, 'n' (no values) is an error and 's' (some values) is a warning. Any other
        // mark is an internal error.
        const char as = t::csas(c);
        if (as == 'a') continue;
        if (as != 'n' && as != 's') return internal("E-Unexpected CSAS");
        vt_output::vt_to_out_n(vt_output::out_mode::both, kdunits::infun, "\\\\n Coefficient '",
                               std::string(vt::trim_right(t::csnam(c))),
                               "' used in \"extra\" statement to define set '", set_name(t::numst), "'.");
        if (as == 'n') {
            vt_output::vt_to_out_1(vt_output::out_mode::both, kdunits::infun,
                                   str("%% Semantic problem. No values have been assigned to this coefficient."));
            // vtok drops this statement, while semok lets the walk go on and makes kxpend stop at
            // the end. The loop is not left, so the other coefficients are reported too.
            kdsdec::vtok = false;
            kdpflags::semok = false;
        } else {
            vt_output::vt_to_out_1(vt_output::out_mode::both, kdunits::infun,
                                   str("%%WARNING Only some values have been assigned to this coefficient."));
            termination::vtwrn("in", 1);
            errmes = "W-Only some values assigned to coefficient in \"extra\" set statement";
        }
    }
    if (!kdsdec::vtok) return;

    // 4. the set row, the groups and the records
    const std::int32_t s = t::numst;
    // The row is filled after all three coefficients have passed the checks above.
    t::stiscn(s) = res.iscn;
    t::stiecn(s) = res.iecn;
    t::stisin(s) = res.isin;
    t::stiein(s) = res.iein;
    t::stistm(s) = vt::pad(res.istm, 6);
    t::stelhd(s) = vt::pad(res.elhd, 4);
    t::stelfn(s) = res.elfn;
    t::stszst(s) = res.szst;
    t::stszcn(s) = res.szcn;
    // The counts must be zero before append is used, since it adds to the count of the set's own
    // group.
    for (std::int32_t g = numigo; g <= t::numig; ++g) t::ncsrig(g) = 0;
    // Coefficients of successive groups lie one after another in csrig, and ncsrig says how many
    // belong to each. Space is made before tcsrig is raised, because the new element is written at
    // once.
    auto append = [&](std::int32_t c) {
        incpar(t::tcsrig + 1, t::dcsrig, "DCSRIG", errmes);
        t::csrig(++t::tcsrig) = c;
        ++t::ncsrig(numigo);
    };
    // A set of type 'n' may need its size coefficient, and one of type 'i' the coefficients giving
    // its start and end. Values below 1 mean none, so the group can end with a count of 0.
    if (t::sttp(s) == 'n') {
        if (res.szcn >= 1) append(res.szcn);
        // A set ranked by a coefficient needs its values when the set is made.
        if (res.stcui == 'r' && res.iein >= 1) append(res.iein);
    } else if (t::sttp(s) == 'i') {
        if (res.iscn >= 1) append(res.iscn);
        if (res.iecn >= 1) append(res.iecn);
    } else {
        return internal("E-Unexpected STTP");
    }
    for (std::int32_t g = numigo; g <= t::numig; ++g) t::igpostsim(g) = kdsdec::dfpostsim;
    // kxpeac stored "st" here before the parse; another value means that the groups were moved,
    // and the numbering below would be wrong.
    if (vt::trim_right(t::igtp(numigo)) != "st") return internal("E-Expect Set");
    write_extra_record(exsun, extra_kinds::set, numigo, name, errmes);
    t::igtbn(numigo) = s;
    t::igtp(numigo) = "st";
    exsuse = true;
    // Added subsets get rows in the order of their groups. With numigo = 5, numig = 7 and numsso =
    // 10, group 5 is the set, group 6 gets subset 11 and group 7 subset 12.
    for (std::int32_t g = numigo + 1, m = 1; g <= t::numig; ++g, ++m) {
        if (vt::trim_right(t::igtp(g)) != "ss") return internal("E-Expect ss");
        write_extra_record(exsun, extra_kinds::subset, g, name, errmes);
        t::igtbn(g) = numsso + m;
        t::igtp(g) = "ss";
        t::sstp(numsso + m) = res.stp;
        t::ssenhd(numsso + m) = vt::pad(res.enhd, 4);
        t::ssenfn(numsso + m) = res.enfn;
    }
}

// Handles an xtransfer statement. tbn, returned by kdstr, is the file-table row used for the
// check; the group itself is tied to row numtr.
void kxpetr(std::int32_t exsun, bool& exsuse, std::int32_t mmcm, const vt::array1<std::int32_t>& cmst,
            const vt::array1<std::int32_t>& cmen, std::int32_t cmdnum, std::int32_t mmcmch,
            const vt::array1<char>& cmch, std::int32_t cmchen, bool extras, std::string& errmes) {
    vt_callinfo::scope ci("KXPETR");
    const statement_context ctx{mmcm, cmst, cmen, cmdnum, mmcmch, cmch, cmchen, extras};
    bool eof = false;
    std::int32_t tbn = 0;
    kdstr(eof, tbn, ctx, errmes);
    if (eof) {
        errmes = "E-EOF error";
        termination::error_stop("KXPETR", errmes, termination::prog_err_id);
        return;
    }
    if (!kdsdec::vtok) return;
    const std::int32_t f = t::trfln1(tbn);
    // The sum is zero when the second number is the negative of the first, for example 3 and -3: a
    // transfer from file 3 to its own updated version. That needs fludst of file 3 to be 'y'.
    if (t::trfln1(tbn) + t::trfln2(tbn) == 0 && t::fludst(f) != 'y') {
        vt_output::vt_to_out_n(
            vt_output::out_mode::both, kdunits::infun, "%% Semantic problem. Nothing on file '",
            std::string(vt::trim_right(t::fllnam(f))),
            "' is being\\\\n   updated, so updated version of this file is  .\\\\n  Hence transferring "
            "to updated version is not allowed.");
        // The statement gets no record, and the cleared semok makes kxpend stop after the
        // remaining statements have been checked.
        kdsdec::vtok = false;
        kdpflags::semok = false;
        return;
    }
    write_extra_record(exsun, extra_kinds::transfer, t::numig, "KXPETR", errmes);
    exsuse = true;
    t::igtbn(t::numig) = t::numtr;
    t::igtp(t::numig) = "tr";
}

// Handles xwrite and xdisplay, which may add sets and subsets of their own. The group order is
// rearranged after the parse so that those come before the statement that uses them.
void kxpe3t(std::string_view caller, std::string_view igtype, std::int32_t exsun, std::int32_t,
            vt::array1<std::string>&, bool& exsuse, std::int32_t mmcm, const vt::array1<std::int32_t>& cmst,
            const vt::array1<std::int32_t>& cmen, std::int32_t cmdnum, std::int32_t mmcmch,
            const vt::array1<char>& cmch, std::int32_t cmchen, bool extras, std::string& errmes) {
    constexpr std::string_view name = "KXPE3T";
    vt_callinfo::scope ci(name);
    auto internal = [&](std::string text) {
        errmes = std::move(text);
        termination::error_stop(name, errmes, termination::prog_err_id);
    };
    // 1. the call
    if (caller != "kx" && caller != "qr") return internal("E-unexpected caller");
    const bool is_wr = igtype == "wr";
    if (!is_wr && igtype != "ds") return internal("E-Unexpected IGTYPE");
    if (!extras) return internal("E-Expect EXTRAS true");
    if (is_wr) incpar(t::numwr + 1, t::mmnwr, "MMNWR", errmes);
    // 2.-3. the statement; its tokens are only looked at while it is parsed, in a buffer with room
    // for every legal statement (quantifiers, a long name, 200 table names)
    const std::int32_t numigo = t::numig;
    // Last set and subset rows before the parse. They are counted up below as each added group is
    // given its row.
    std::int32_t kst = t::numst, kss = t::numss;
    const statement_context ctx{mmcm, cmst, cmen, cmdnum, mmcmch, cmch, cmchen, extras};
    static constexpr std::int32_t mmrec = 2000;
    tkstore rec(mmrec, blank_tkrec);
    std::int32_t tprec = 0;
    index_names names{kxpeac_indices::mmnin, kxpeac_indices::numin, kxpeac_indices::innam};
    // The index-name array must have room for mmnin names before the parser works on it.
    if (kxpeac_indices::innam.size() < kxpeac_indices::mmnin) kxpeac_indices::reset();
    bool eof = false, echinf = true;
    rwd_fields f;
    kdsrwd(igtype, eof, false, echinf, qrinc1::tpstel, names, mmrec, rec, tprec, f, ctx, errmes);
    // The number of index names is copied back, so names known after this statement are still
    // counted when the next one is parsed.
    kxpeac_indices::numin = names.numin;
    if (eof) return internal("E-EOF encountered");
    // 4. nothing more once any extra statement had an error
    if (!kdpflags::semok) return;
    // 5.-6. the statement's group goes behind those of the sets and subsets it added
    incpar(t::tcsrig + 1, t::dcsrig, "DCSRIG", errmes);
    // The place for the statement's one coefficient is reserved now and filled in step 10, when
    // the coefficient number is taken from the parsed fields.
    const std::int32_t csrigpos = ++t::tcsrig;
    // Moves the added groups down by one and frees the last place for the statement. With numigo =
    // 5 and numig = 7, groups 6 and 7 become 5 and 6, and the statement becomes 7. Going upwards
    // keeps each entry from being overwritten before it is copied.
    for (std::int32_t g = numigo; g < t::numig; ++g) {
        t::igtp(g) = t::igtp(g + 1);
        t::igtbn(g) = t::igtbn(g + 1);
        t::ncsrig(g) = t::ncsrig(g + 1);
    }
    t::igtp(t::numig) = std::string(igtype);
    t::igtbn(t::numig) = f.tbn;
    t::ncsrig(t::numig) = 1;
    // 7. the new row
    if (is_wr) {
        const std::int32_t w = t::numwr;
        t::wrfln(w) = f.xwrfln;
        t::wrhd(w) = vt::pad(f.xwrhd, 4);
        t::wrvltp(w) = f.xwrvltp;
        t::wrcsn(w) = f.xwrcsn;
        t::wrlb(w) = vt::pad(f.xwrlb, 80);
        t::wrln(w) = vt::pad(f.xwrln, 70);
        // Arguments are numbered from 1 in both the table and the parsed fields; element 0 is not
        // copied. The seteltisin values come from shared parser state, so they must be saved
        // before another statement is parsed.
        for (std::int32_t k = 1; k <= max_arguments; ++k) {
            t::wrarg(w, k) = f.xrdarg[static_cast<std::size_t>(k)];
            t::wrseteltisin(w, k) = kdsrwd1::seteltisin[static_cast<std::size_t>(k)];
        }
        t::wrvar(w) = f.xwrvar;
        t::wrtp(w) = f.wrtype;
        t::wrmaptp(w) = f.xwrmaptp;
    } else {
        const std::int32_t d = t::numds;
        t::dscsn(d) = f.xdscsn;
        t::dslb(d) = vt::pad(f.xdslb, 80);
        for (std::int32_t k = 1; k <= max_arguments; ++k) {
            t::dsarg(d, k) = f.xrdarg[static_cast<std::size_t>(k)];
            t::dsseteltisin(d, k) = kdsrwd1::seteltisin[static_cast<std::size_t>(k)];
        }
    }
    // 8.-9. post-simulation marks and the records of the added sets and subsets
    const char mark = f.xigpsim == 'y' ? 'y' : kdsdec::dfpostsim;
    // A 'y' from the statement itself wins over the default, and it applies to the sets and
    // subsets the statement added as well, since they are needed at the same stage.
    for (std::int32_t g = numigo; g <= t::numig; ++g) t::igpostsim(g) = mark;
    // Stops before numig, whose record must come last. Records are thus written in group order,
    // with the added sets and subsets ahead of the statement.
    for (std::int32_t g = numigo; g < t::numig; ++g) {
        // Added groups need no coefficient of their own here; the one place reserved above belongs
        // to the statement's group.
        t::ncsrig(g) = 0;
        const std::string kind(vt::trim_right(t::igtp(g)));
        if (kind == "st") {
            write_extra_record(exsun, extra_kinds::set, g, name, errmes);
            t::igtbn(g) = ++kst;
            t::stpostsim(kst) = mark;
        } else if (kind == "ss") {
            write_extra_record(exsun, extra_kinds::subset, g, name, errmes);
            t::igtbn(g) = ++kss;
            t::sspostsim(kss) = mark;
        } else {
            return internal("E - Unexpected IGTP");
        }
    }
    // 10.-12. the coefficient the group needs, and the statement's own record
    t::csrig(csrigpos) = is_wr ? f.xwrcsn : f.xdscsn;
    nssbfi::nssbefig = t::numss;
    // Each added subset must have had a group, so the count has to arrive at numss. If numss went
    // from 10 to 12 while one "ss" group was found, kss is 11 and the run stops.
    if (t::numig > numigo && kss != t::numss) return internal("E-expect NUMSS=KSS here");
    write_extra_record(exsun, igtype, t::numig, name, errmes);
    exsuse = true;
    // The group now points to the write or display row just filled, replacing the value taken from
    // the parser earlier.
    t::igtbn(t::numig) = is_wr ? t::numwr : t::numds;
    t::igtp(t::numig) = std::string(igtype);
    // 13. values of variables substituted out of the model cannot be written or displayed
    auto refuse_if_substituted = [&](std::int32_t v) {
        // Numbers outside 1 to numvc are passed over, so vcstat is read just for existing
        // variables.
        if (v < 1 || v > t::numvc) return;
        const char st = t::vcstat(v);
        // Variables with these two states may be written or displayed; with another state the run
        // stops with a user error.
        if (st == 'b' || st == 'c') return;
        vt_output::vt_to_out_n(
            vt_output::out_mode::terminal, 0, "\\\\n %% Sorry, cannot write or display values of variable \"",
            vt::pad(t::vcnam(v), 15), "\"\\\\n  since it has been substituted out of the model.\\\\n");
        errmes = "E-Cannot write subbed out variable";
        termination::error_stop(name, errmes, termination::user_err_id);
    };
    if (is_wr) {
        const std::int32_t w = t::numwr;
        // For table type 'n' the row has a single item in wrcsn, which is a variable number when
        // wrvar is true. Other types keep a list of items in cvwritetable.
        if (t::wrtabletype(w) == 'n') {
            if (t::wrvar(w)) refuse_if_substituted(t::wrcsn(w));
        } else {
            // The lists of all writes lie end to end in cvwritetable, so the counts of the earlier
            // rows give the offset. With earlier counts 0, 3 and 2 this row starts at index 5.
            std::int32_t skip = 0;
            for (std::int32_t p = 1; p < w; ++p) skip += t::numcvwritetable(p);
            for (std::int32_t k = 1; k <= t::numcvwritetable(w); ++k) {
                // The array is indexed from 0 and k from 1, hence the - 1. A negative entry stands
                // for a variable: -12 is variable 12. Other entries are not checked.
                const std::int32_t e = t::cvwritetable[static_cast<std::size_t>(skip + k - 1)];
                if (e < 0) refuse_if_substituted(-e);
            }
        }
    } else if (f.xdscsn < 0) {
        // A display marks a variable by sign as well, so the number is turned positive before the
        // test.
        refuse_if_substituted(-f.xdscsn);
    }
}

// Entry point: opens the two files, sends each extra statement to its handler, closes off the
// files and checks the post-simulation marks. Statements that do not start with an extra word are
// passed over without a message.
void kxpeac(std::int32_t& exsun, bool& exsop, bool& exsuse, bool allexs, std::int32_t mmcm,
            const vt::array1<std::int32_t>& cmst, const vt::array1<std::int32_t>& cmen, std::int32_t ncm,
            std::int32_t mmcmch, const vt::array1<char>& cmch, bool extras, std::int32_t el2un, std::string& errmes) {
    vt_callinfo::scope ci("KXPEAC");
    say("\\\\n [Starting to check \"extra\" statements on the Command file.]\\\\n");

    // 1. state of the walk and the two files
    vtuni2("new", kdunits::infun, "INFUN ", errmes);
    qrl1::quorin = true;
    qrl1::kxprog = false;
    kdunits::eltun = el2un;
    kdunits::recun = 0;
    kdpflags::semchk = true;
    kdpflags::semok = true;
    kdsdec::rqszub = false;
    // This is the mark given to new groups, sets and subsets. It is read again for each statement,
    // so a change made on the way affects the rows marked after it.
    kdsdec::dfpostsim = 'n';
    kdsdec::currentpostsim = 'n';
    kxpeac_indices::reset();
    bool infop = false;
    kxpebg(exsun, exsop, kdunits::infun, infop, errmes);

    // 2. the statements
    for (std::int32_t i = 1; i <= ncm; ++i) {
        if (cmst(i) < 0) continue;  // taken by another reader
        // cmgnwc takes the width from the size on entry, so the buffer must be made at full width
        // and not empty.
        std::string word(first_word_width, ' ');
        std::int32_t nextp = 0;
        cmgnwc(word, i, 1, nextp, 0, mmcmch, cmch, mmcm, cmst, cmen, errmes);
        const std::string_view w = vt::trim_right(word);
        const first_word* fw = nullptr;
        for (const first_word& f : first_words)
            if (w == f.word) fw = &f;
        if (fw == nullptr) continue;
        // Tested after the word is recognised, so a Command file without extra statements passes
        // even when they are not allowed.
        if (!allexs) {
            say("\\\\n Cannot have \"extra\" statements here.\\\\n (These can only be allowed if you rerun KELDO\\\\n  "
                "without selecting option NXS at the Code stage.)");
            errmes = "E-Extra statements not allowed";
            termination::error_stop("KXPEAC", errmes, termination::user_err_id);
            return;
        }
        const std::int32_t cmchen = cmen(i);
        // The group is opened before the parse, because the handlers and parsers work on group
        // numig and may add more behind it.
        ++t::numig;
        // Store position just after the first word when the statement starts with that word. A
        // start of 101 and "xset" give 101 + 4 = 105.
        kdsdec::rdcpos = std::abs(cmst(i)) + std::max<std::int32_t>(1, static_cast<std::int32_t>(w.size()));
        nssbfi::nssbefig = t::numss;
        // Makes room for the new group; it must come before igtp and the other group arrays are
        // written at numig.
        incpar(t::numig, t::mmnig, "MMNIG", errmes);
        // Reset for each statement, unlike semok, so an error in one statement does not make the
        // next one look bad.
        kdsdec::vtok = true;
        t::igtp(t::numig) = std::string(fw->igtp);
        switch (fw->kind) {
            case extra_kind::file:
                t::igpostsim(t::numig) = kdsdec::dfpostsim;
                incpar(t::numfl + 1, t::mmnfl, "MMNFL", errmes);
                kxpefl(mmcm, cmst, cmen, i, mmcmch, cmch, cmchen, extras, errmes);
                // The group needs no coefficients. The count is set even when the parse failed, so
                // no old value stays in it; xset, xwrite and xdisplay groups get their counts in
                // their own handlers.
                t::ncsrig(t::numig) = 0;
                break;
            case extra_kind::set: {
                incpar(t::numst + 1, t::mmnst, "MMNST", errmes);
                // Taken before the call, because a failed statement may add no row, and numst and
                // numss would then point to rows of an earlier statement.
                const std::int32_t numst0 = t::numst, numss0 = t::numss;
                kxpest(exsun, exsuse, mmcm, cmst, cmen, i, mmcmch, cmch, cmchen, extras, errmes);
                // only rows this statement added take the statement's mark
                if (t::numst > numst0) t::stpostsim(t::numst) = kdsdec::dfpostsim;
                for (std::int32_t k = numss0 + 1; k <= t::numss; ++k) t::sspostsim(k) = kdsdec::dfpostsim;
                break;
            }
            case extra_kind::subset: {
                t::igpostsim(t::numig) = kdsdec::dfpostsim;
                incpar(t::numss + 1, t::mmnss, "MMNSS", errmes);
                const std::int32_t numss0 = t::numss;
                kxpess(exsun, exsuse, mmcm, cmst, cmen, i, mmcmch, cmch, cmchen, extras, errmes);
                t::ncsrig(t::numig) = 0;
                // Without this test a failed xsubset would change the mark of the subset before
                // it.
                if (t::numss > numss0) t::sspostsim(t::numss) = kdsdec::dfpostsim;
                break;
            }
            case extra_kind::write:
            case extra_kind::display: {
                vt::array1<std::string> stel1(1);
                // The caller name must be one that kxpe3t accepts, and the word's igtp tells it
                // whether to write or to display. The set-element array is not used by it.
                kxpe3t("qr", fw->igtp, exsun, 1, stel1, exsuse, mmcm, cmst, cmen, i, mmcmch, cmch, cmchen, extras,
                       errmes);
                break;
            }
            case extra_kind::transfer:
                t::igpostsim(t::numig) = kdsdec::dfpostsim;
                kxpetr(exsun, exsuse, mmcm, cmst, cmen, i, mmcmch, cmch, cmchen, extras, errmes);
                t::ncsrig(t::numig) = 0;
                break;
            case extra_kind::postsim: {
                // The statement's own group takes the mark that holds before kdsps runs.
                t::igpostsim(t::numig) = kdsdec::dfpostsim;
                bool eof = false;
                kdsps(eof, mmcm, cmst, cmen, i, mmcmch, cmch, cmchen, extras, errmes);
                t::ncsrig(t::numig) = 0;
                break;
            }
            case extra_kind::none:
                break;
        }
    }

    // 3. end of the files, then the post-simulation marks of all sets and subsets
    kxpend(exsun, exsuse, kdunits::infun, infop, errmes);
    // Done last because the marks of set and subset rows are filled in after their handlers
    // return, in the loop above.
    check_postsim_flags(errmes);
    say("\\\\n [Finished checking \"extra\" statements on the Command file.]\\\\n");
}
