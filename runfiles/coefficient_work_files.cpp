// The coefficient work files: Update Work, Interval Work, the SLC file read back, the UC files.
#include "runfiles/coefficient_work_files.hpp"

#include <array>
#include <vector>

#include "datastatements/coef_reader.hpp"
#include "datastatements/item_tables.hpp"
#include "datastatements/value_writer.hpp"
#include "files/close_position.hpp"
#include "files/kxdebg.hpp"
#include "files/open_files.hpp"
#include "files/unit_pool.hpp"
#include "headerarray/closing.hpp"
#include "headerarray/typed_get_put.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "runfiles/cvl_headers.hpp"
#include "runfiles/kxun1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"

namespace {

// Moves coefficient values between memory and the work files, one header per coefficient. The
// entry routine checks the request, gets the file open and positioned, runs one loop over the
// coefficients that both writes and reads, and then leaves the file in the state its next user
// needs. A single filter decides who takes part, so a file must be read with the same marks and
// choices it was written with. Reading an SLC file also overwrites columns of the shared tables,
// and the filter depends on one of them, so that read has to come before the loop.
constexpr const char* rname = "KXRWCV";

void stop(std::string& errmes, std::string text, std::int32_t cls) {
    errmes = std::move(text);
    termination::error_stop(rname, errmes, cls);
}

using vt_output::say;

// The message from the open is dropped; the caller words the failure, since only it knows which
// file was wanted.
bool open_header(std::int32_t unit, std::string_view name, const char* status) {
    std::string em;
    bool ok = false;
    opflpn(unit, vt::trim_right(name), status, "header", ok, em);
    return ok;
}

// One character per entry of a character header read into a column of single letters.
void read_letters(std::int32_t unit, const char* header, vt_tables::column<char>& col, std::int32_t n,
                  std::string& errmes) {
    // An empty table reads nothing, and its header need not be in the file.
    if (n <= 0) return;
    if (col.size() < n) return stop(errmes, std::string("E-Table too small for header ") + header, termination::prog_err_id);
    vt::array1<std::string> v(n);
    std::string lname;
    getcvc(unit, header, v, n, 1, n, 1, lname, errmes);
    // An empty string has no first letter, so it becomes a blank in the column.
    for (std::int32_t k = 1; k <= n; ++k) col(k) = v(k).empty() ? ' ' : v(k)[0];
}

// Whether coefficient c takes part.
bool takes_part(std::int32_t c, char cfhtp, bool reading_slc, bool usecsnud) {
    using namespace kdkxcom1;
    // The Interval Work file keeps a coefficient with csmpdm above 0 even when csnud is not 'y'.
    // With csmpdm 2 and csnud 'n' it takes part for 'b' but not for 'u'.
    if (usecsnud && !(cfhtp == 'b' && csmpdm(c) > 0) && csnud(c) != 'y') return false;
    // An SLC file has no values for coefficients its own "CSCL" marks 'n', so looking for their
    // headers would fail.
    if (reading_slc && cscalc(c) == 'n') return false;
    if (cfhtp == 'U' && csiufm(c) != 'y') return false;
    return !csow(c) && cspostsim(c) != 'y';
}

}  // namespace

void kxrwcv(char act, char cfhtp, std::int32_t cfhun, std::string_view cfhfil, std::int32_t ksint,
            std::int32_t kmstsl, bool& uwkop, bool usecsnud, std::string& errmes) {
    vt_callinfo::scope ci(rname);
    using namespace kdkxcom1;
    // 1. the arguments
    if (cfhtp != 'u' && cfhtp != 'U' && cfhtp != 'b')
        return stop(errmes, std::string("E-Unexpected CFHTP: ") + cfhtp, termination::prog_err_id);
    // Kind 'b' with ksint 1 means an SLC file, which is only read here. A write would reach step
    // 5, where the file on the unit is deleted and created anew.
    if (act == 'w' && cfhtp == 'b' && ksint == 1)
        return stop(errmes, "E-Should not be called here", termination::prog_err_id);
    if (act != 'r' && act != 'w') {
        if (cfhtp == 'U')
            return stop(errmes, std::string("E-Expect ACT=\"w\" when CFHTP=\"U\" but ACT=") + act,
                        termination::prog_err_id);
        return stop(errmes, "E-Unexpected ACT", termination::prog_err_id);
    }
    const bool write = act == 'w';
    const bool reading_slc = !write && cfhtp == 'b' && ksint == 1;
    // The unit number alone tells the current SLC file from an old one. The current file is still
    // being built, so it has to be reopened for reading and put back at its end afterwards.
    const bool current_slc = reading_slc && cfhun == kxslc1::slcun;
    const std::int32_t ncs = numcs;
    if (csnam.size() < ncs || csnud.size() < ncs || cscalc.size() < ncs || csiufm.size() < ncs ||
        csow.size() < ncs || cspostsim.size() < ncs || csmpdm.size() < ncs)
        return stop(errmes, "E-Coefficient table smaller than NUMCS", termination::prog_err_id);

    // The headers have four digits: a coefficient beyond 9999 taking part is refused before
    // anything is written or read (its values would go under another coefficient's header).
    // An SLC file's own "CSCL" decides later who takes part; its limit is that of its writer.
    if (!reading_slc)
        for (std::int32_t c = 10000; c <= ncs; ++c)
            if (takes_part(c, cfhtp, false, usecsnud))
                return stop(errmes, "E-Not enough headers", termination::user_err_id);

    // 2. the UC file
    std::int32_t unit = cfhun;
    if (cfhtp == 'U') {
        if (!write)
            return stop(errmes, std::string("E-Expect ACT=\"w\" when CFHTP=\"U\" but ACT=") + act,
                        termination::prog_err_id);
        // The UC file gets a unit and a name of its own; cfhun and cfhfil play no part for this
        // kind.
        vtuni2("new", unit, "UC567 ", errmes);
        std::string fname;
        kxbas1::getucxfilename(kmstsl, ksint, fname, errmes);
        if (!open_header(unit, fname, "new"))
            return stop(errmes, "E-Error opening UC567 file: " + std::string(vt::trim_right(fname)),
                        termination::prog_err_id);
    }

    // 3. the message (the current SLC file is first closed and opened again to be read)
    if (write) {
        say(cfhtp == 'u'   ? "\\\\n (Writing the Update Work file.)"
            : cfhtp == 'U' ? "\\\\n (Writing the UC5/6/7 file.)"
                           : "\\\\n (Writing the Interval Work file.)");
    } else if (cfhtp == 'u') {
        say("\\\\n (Reading the Update Work file.)");
    } else if (!reading_slc) {
        say("\\\\n (Reading the Interval Work file.)");
    } else if (current_slc) {
        std::string em;
        clnwhf(unit, "keep", em);
        if (!open_header(unit, cfhfil, "old"))
            return stop(errmes, "E-Unable to re-open current SLC file", termination::prog_err_id);
        say("\\\\n (Reading pre-sim values from the current SLC file.)");
        // Replaces cscalc in the shared tables with what the file says, before takes_part asks for
        // it.
        read_letters(unit, "CSCL", cscalc, ncs, errmes);
    } else {
        say("\\\\n (Reading pre-sim values from the old SLC file.)");
    }

    // 4. no echo of header reads and writes
    std::string eha, em;
    vteha(eha, em);
    vtseha("off", em);

    // 5. the file's position
    if (write && cfhtp == 'u') {
        // The setting held by vtefo is false for this one open only. It is put back before the
        // result is tested, so a failed open leaves it as it was.
        bool efo = false;
        vtefo(efo, em);
        vtsefo(false, em);
        const bool ok = open_header(unit, cfhfil, "new");
        vtsefo(efo, em);
        if (!ok) return stop(errmes, "E-Unable to open UW file", termination::user_err_id);
        // Set only after a successful open, and cleared in step 7 once the file has been read and
        // closed.
        uwkop = true;
    } else if (!write) {
        vtrew(unit, errmes);
        // For an old SLC file rdtxor, rdlnm and cscalc in the shared tables are all replaced by
        // the file's own entries, and they stay so after the return.
        if (reading_slc && !current_slc) {
            read_letters(unit, "RDTX", rdtxor, numrd, errmes);
            if (numrd > 0) {
                if (rdlnm.size() < numrd) return stop(errmes, "E-Table too small for header RDLN", termination::prog_err_id);
                vt::array1<std::string> v(numrd);
                std::string lname;
                getcvc(unit, "RDLN", v, numrd, 1, numrd, 70, lname, errmes);
                for (std::int32_t r = 1; r <= numrd; ++r) rdlnm(r) = v(r);
            }
            read_letters(unit, "CSCL", cscalc, ncs, errmes);
        }
    } else if (cfhtp == 'b') {
        // The Interval Work file is replaced at each write, so values from an earlier subinterval
        // cannot remain under the same headers. It stays open on the caller's unit.
        clnwhf(unit, "delete", em);
        if (!open_header(unit, cfhfil, "new")) return stop(errmes, "E-Unable to open UW file", termination::user_err_id);
    }

    // 6. the coefficients
    const std::array<std::int32_t, 7> none{};
    for (std::int32_t c = 1; c <= ncs; ++c) {
        if (!takes_part(c, cfhtp, reading_slc, usecsnud)) continue;
        std::string header;
        // The pre-simulation form of the header is used for reading too. In an SLC file that also
        // holds updated values, those stand under headers starting with a letter and are not
        // picked up.
        if (!cvl_headers::value_header(c, false, header))
            return stop(errmes, "E-Not enough headers", termination::user_err_id);
        if (write) {
            kxwcuvv(cfhtp == 'U' ? "uc" : "cs", c, "har", unit, header, vt::pad(csnam(c), 12), false, false, errmes);
        } else {
            const ds_items::item it = ds_items::item_args(rname, true, c);
            // The reader takes a fixed row of seven set numbers. A coefficient with two indices
            // fills the first two and leaves the other five at 0.
            std::array<std::int32_t, 7> sets{};
            for (std::int32_t i = 0; i < it.nind && i < 7; ++i) sets[static_cast<std::size_t>(i)] = it.sets[static_cast<std::size_t>(i)];
            std::string txoo;
            kxrdpcu(unit, 'h', header, "cs", c, sets, none, false, "nnnn", true, txoo, errmes);
        }
    }

    // 7. after the loop
    if (!write && cfhtp == 'u') {
        // The Update Work file serves one read and is then removed, unless debug switch 124 is on.
        clseq(unit, kxdebg::debg(124) != 0 ? "keep" : "delete", em);
        uwkop = false;
    } else if (current_slc) {
        // After being read, the current SLC file is opened again and moved to its end, so that
        // headers written later follow those already there. Without this the next write would not
        // start behind the existing data.
        clseq(unit, "keep", em);
        if (!open_header(unit, cfhfil, "wro"))
            return stop(errmes, "E-Unable to open current SLC file for repositioning", termination::prog_err_id);
        bool endok = false;
        endseq(unit, "header", endok, em);
        if (!endok) return stop(errmes, "E-Could not go to end of SLC file", termination::prog_err_id);
    } else if (cfhtp == 'U') {
        // Only this unit was taken here, so only this one is given back. The Interval Work file
        // and an old SLC file are left open for the caller.
        clnwhf(unit, "keep", em);
        vtunit("end", unit, em);
    }
    // 8. the echo as it was
    vtseha(eha, em);
}
