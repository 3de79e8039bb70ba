// TRANSFER statements (kxtrhd).
#include "datastatements/transfer.hpp"

#include <algorithm>
#include <cstdlib>

#include "cmdfile/cplog.hpp"
#include "cmdfile/file_switch.hpp"
#include "files/close_position.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/header_lookup.hpp"
#include "memory/kxrun1.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "runfiles/run_file_units.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"

namespace {

namespace k = kdkxcom1;
// Name reported with each stop and used as the call-info label. The two codes below are four
// characters long, leading blank included, because they are compared with the first four
// characters of the row's header.
constexpr const char* me = "KXTRHD";
constexpr std::size_t name_width = 40;
constexpr std::string_view unread_code = " % r";
constexpr std::string_view unwritten_code = " % w";

// Stores the text in errmes before ending the run, so the caller's string and the message agree.
// The abort backs up the noreturn promise, which the callers lean on: they carry on without a
// return after each check.
[[noreturn]] void stop(std::string& errmes, std::string text, std::int32_t cls = termination::prog_err_id) {
    errmes = std::move(text);
    termination::error_stop(me, errmes, cls);
    std::abort();
}

// Equal ignoring case, both blank-padded to the width of a listed header name.
bool same(std::string_view listed, std::string_view statement) {
    bool eq = false;
    std::string e;
    iccheq(vt::pad(listed, name_width), vt::pad(statement, name_width), eq, e);
    return eq;
}

// Works on an upper-cased copy, so "xxcd" counts as well as "XXCD" and the caller's name keeps its
// case. Names shorter than two characters are never matched.
bool begins_xx(std::string_view name, std::string& errmes) {
    std::string up(name);
    kdtrcs(up, "UPPER", errmes);
    return up.size() >= 2 && up[0] == 'X' && up[1] == 'X';
}

// Whether a list transfer leaves header n alone.
bool listed_elsewhere(std::string_view n, bool unread, bool toupdated, std::int32_t fln1, std::int32_t fln2) {
    // Only the unread form cares what the model reads from the source file: ordinary reads, set
    // elements and subset elements each keep their own table. The unwritten form goes straight to
    // the tests on the destination.
    if (unread) {
        for (std::int32_t r = 1; r <= k::numrd; ++r)
            if (k::rdfln(r) == fln1 && same(n, k::rdhd(r))) return true;
        // A set whose header name is blank has nothing to compare, so it is passed over; the
        // subset loop below does the same.
        for (std::int32_t s = 1; s <= k::numst; ++s)
            if (k::stelfn(s) == fln1 && !vt::trim(k::stelhd(s)).empty() && same(n, k::stelhd(s))) return true;
        for (std::int32_t s = 1; s <= k::numss; ++s)
            if (k::ssenfn(s) == fln1 && !vt::trim(k::ssenhd(s)).empty() && same(n, k::ssenhd(s))) return true;
    }
    // With the updated file as destination, fln2 is the negative of fln1 and the write table is
    // not consulted.
    if (!toupdated)
        for (std::int32_t w = 1; w <= k::numwr; ++w)
            if (k::wrfln(w) == fln2 && same(n, k::wrhd(w))) return true;
    // A header with a TRANSFER of its own to the same destination is left to that statement, which
    // prevents a second copy. This works for updated files too, since both rows then carry the
    // same negative number, such as -3 for file 3.
    for (std::int32_t t = 1; t <= k::numtr; ++t) {
        const std::string_view h = k::trhd(t);
        // These rows stand for a list and hold a code where others hold a header name.
        if (h == unread_code || h == unwritten_code) continue;
        if (k::trfln2(t) == fln2 && same(n, h)) return true;
    }
    return false;
}

}  // namespace

// The row is validated before the pass is looked at, so a malformed statement stops the run even
// on a pass that would transfer nothing. After that the order is fixed: check the files, echo,
// open source and destination, copy, close.
void kxtrhd(std::string_view caller, std::int32_t igno, bool doud, std::string& errmes) {
    vt_callinfo::scope ci(me);
    (void)caller;
    // 1-2. The statement and its files.
    if (igno < 1 || igno > k::numig || vt::trim_right(k::igtp(igno)) != "tr") stop(errmes, "E-Expect transfer here");
    const std::int32_t row = k::igtbn(igno);
    if (row < 1 || row > k::numtr) stop(errmes, "E-Expect transfer here");
    // Padding before the cut gives exactly four characters even for a shorter stored name.
    const std::string thd = vt::pad(k::trhd(row), 4).substr(0, 4);
    const std::int32_t fln1 = k::trfln1(row), fln2 = k::trfln2(row);
    const bool ifexists = k::trifheaderexists(row) == 'y';
    if (fln1 < 1 || fln1 > k::numfl) stop(errmes, "E-FLN1 problem");
    // A destination below 1 means the updated version of the source, and must then be exactly its
    // negative: with fln1 = 3, -3 is accepted while 0 and -2 stop.
    const bool toupdated = fln2 < 1;
    if ((toupdated && fln2 != -fln1) || fln2 > k::numfl) stop(errmes, "E-FLN2 problem");
    // 3. This pass?
    if (!kxrun1::fstpas) return;
    if (toupdated ? !doud : !kxrun1::dowr) return;
    if (cplog1::cpdoap && !cplog7::cpskac) return;
    // 4. The two files.
    if (k::flfm(fln1) != 'h') stop(errmes, "E-FLFM(FLN1) problem");
    if (!toupdated) {
        if (k::flfm(fln2) != 'h') stop(errmes, "E-FLFM(FLN2) problem");
        if (vt::trim(k::fltyp(fln2)) != "new") stop(errmes, "E-FLTYP(FLN2) problem");
    }
    if (vt::trim(k::fltyp(fln1)) != "old") stop(errmes, "E-FLTYP(FLN1) problem");
    const bool unread = thd == unread_code;
    // Unwritten to the updated file is not a form of its own: that row names a header.
    const bool unwritten = thd == unwritten_code && !toupdated;
    const bool named = !unread && !unwritten;
    // A header transfer needs its header, whatever the echo: refused before anything is opened.
    if (named && vt::trim(thd).empty()) stop(errmes, "E-TRHEAD is blank");
    // 5. The echo line.
    if (qrinc1::echo1) {
        const std::string l1(vt::trim_right(k::fllnam(fln1)));
        std::string line = "Transferring ";
        if (named) line += "\"" + thd + "\" from file '" + l1 + "'";
        else line += std::string(unread ? "unread" : "unwritten") + " from file '" + l1 + "'";
        line += toupdated ? std::string(" to updated file") : " to file '" + std::string(vt::trim_right(k::fllnam(fln2))) + "'";
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, line);
    }
    // 6. The source on the read unit.
    auto open_write_file = [&]() {
        // Serves two moments: switching the write unit to this destination before the copy, and
        // opening the same file again once it has been closed at the end.
        kxcfn(k::mmnfl, k::afn, fln2, kxrun1::wrfsno, errmes);
        kxcofl(k::afn(fln2, kxrun1::wrfsno), kxrun1::wrun, kxrun1::lfnowr, kxrun1::lffowr, 'w', k::flfm(fln2), fln2,
               kxrun1::wrfsno, k::mmnfl, k::afs, 0, errmes);
        kxrun1::lffowr = k::flfm(fln2);
    };
    // A source already on the read unit is used as it stands; opening is needed only when another
    // file is there.
    if (kxrun1::lfnord != fln1) {
        kxcfn(k::mmnfl, k::afn, fln1, kxrun1::rdfsno, errmes);
        kxcofl(k::afn(fln1, kxrun1::rdfsno), kxrun1::rdun, kxrun1::lfnord, ' ', 'r', k::flfm(fln1), fln1,
               kxrun1::rdfsno, k::mmnfl, k::afs, 0, errmes);
    }
    // 7. The destination.
    std::int32_t dest = kxrun1::wrun;
    if (!toupdated) {
        if (kxrun1::lfnowr != fln2) open_write_file();
    } else {
        // The updated file gets a unit of its own, so the current write file on wrun is not
        // disturbed. The unit is handed back after the close at the end.
        vtunit("new", dest, errmes);
        bool ok = false;
        opflpn(dest, k::afn(fln1, 2), "WRO", "HEADER", ok, errmes);
        if (!ok) stop(errmes, "E-Unable to open the updated file", termination::user_err_id);
        bool endok = false;
        endseq(dest, "header", endok, errmes);
        // Nothing may be appended to an updated file that is not positioned at its end.
        if (!endok) {
            clnwhf(dest, "keep", errmes);
            errmes = "E-ENDSEQ failed";
            termination::error_stop(me, errmes, termination::write_err_id, std::nullopt, dest);
            std::abort();
        }
    }
    // 8. Copy.
    auto copy = [&](std::string_view h) {
        vttrhd(h, kxrun1::rdun, dest, errmes);
        // Counts the headers put into the updated file of fln1; copies to an ordinary write file
        // are not counted.
        if (toupdated) ++k::flntru(fln1);
    };
    if (named) {
        // Only a statement marked "if exists" looks for the header first and treats its absence as
        // nothing to do. Otherwise the copy is attempted directly.
        if (ifexists && !har_files::file_has_header(kxrun1::rdun, thd)) {
            if (qrinc1::echo1)
                vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                       "[Header \"" + thd + "\" does not exist. Nothing to transfer.]");
        } else {
            copy(thd);
        }
    } else {
        vt::array1<std::string> names(1, std::string());
        std::int32_t nhead = 0;
        // Two calls are needed because the number of headers is not known beforehand: the first
        // obtains nhead with a one-slot array, the second fills an array of that size. With no
        // headers the array still has one slot and the loop runs zero times.
        lsthd2(kxrun1::rdun, true, true, 1, "TRANSFER", names, name_width, nhead, errmes);
        names.assign(std::max(nhead, 1), std::string());
        lsthd2(kxrun1::rdun, false, true, std::max(nhead, 1), "TRANSFER", names, name_width, nhead, errmes);
        for (std::int32_t i = 1; i <= nhead; ++i) {
            const std::string n = vt::pad(names(i), name_width).substr(0, name_width);
            if (begins_xx(n, errmes)) continue;
            if (listed_elsewhere(n, unread, toupdated, fln1, fln2)) continue;
            // The padding served the comparisons only; the copy gets the name without trailing
            // blanks.
            copy(vt::trim_right(n));
        }
    }
    // 9. Close.
    if (toupdated) {
        clnwhf(dest, "keep", errmes);
        vtunit("end", dest, errmes);
    } else {
        clnwhf(kxrun1::wrun, "keep", errmes);
        // The unit has just been closed, so the record of the file on it is cleared before
        // reopening. Otherwise kxcofl would be told that fln2 is still open there.
        kxrun1::lfnowr = 0;
        open_write_file();
    }
}
