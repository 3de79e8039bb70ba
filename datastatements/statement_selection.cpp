// Choice of the statements carried out on a pass: a backward scan from what the pass must deliver
// to the READs and FORMULAs that compute it, loops rescanned, then the closing check of WRITEs and
// ASSERTIONs on the preliminary pass and post-simulation pass 2.
#include "datastatements/statement_selection.hpp"

#include <cstdlib>
#include <string_view>

#include "cmdfile/cplog.hpp"
#include "files/kxdebg.hpp"
#include "files/startup.hpp"
#include "headerarray/typed_get_put.hpp"
#include "memory/psimmod1.hpp"
#include "memory/qrinc1.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtrcon.hpp"

namespace {

namespace k = kdkxcom1;
constexpr std::string_view rname = "KXRFTD";

// First entries of a FORMULA that are not coefficients.
constexpr std::int32_t fm_no_lhs = -1;
// An assertion has no left side to be needed, so this code sends it to the doas switch in
// formula() or, on the preliminary pass and post-simulation pass 2, to closing_check().
constexpr std::int32_t fm_assertion = -100;
constexpr std::int32_t fm_loop_control1 = -101;
constexpr std::int32_t fm_loop_control2 = -102;

// The message goes into the caller's errmes before the run is stopped, so the caller's string and
// the reported text agree.
[[noreturn]] void stop(std::string& errmes, std::string text) {
    errmes = std::move(text);
    termination::error_stop(rname, errmes, termination::prog_err_id);
    std::abort();  // error_stop does not return for class 15300
}

// What the pass is.
struct pass_kind {
    // fstpas can hold together with one of the other flags. It says where the pass stands in the
    // steps, not what kind it is, so ordinary() leaves it out.
    bool prelim = false, p1 = false, p2 = false, p3 = false, fstpas = false;
    bool ordinary() const { return !prelim && !p1 && !p2 && !p3; }
};

// Holds the arguments and state of one call. kxrftd fills it by position, so the order of the
// members down to errmes must match the braces there. The results themselves live in k::doig and
// k::cscalc.
struct selector {
    // arguments
    std::int32_t doalli;
    bool dowr, dods, doas, wtalls, dsalls, dodso, dowro;
    std::int32_t numigo, numucs;
    pass_kind pk;
    std::string& errmes;
    // state of the call
    bool random_flag = false;

    static bool in_table(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

    [[noreturn]] void bad(std::int32_t igno, std::string_view what) {
        stop(errmes, "E-Model table entry out of range (" + std::string(what) + ") for statement " +
                         std::to_string(igno));
    }

    // s is the number of CSRIG entries that belong to earlier statements, and i counts from 1.
    // With NCSRIG of 2 and 3, statement 2 has s = 2 and its entries are csrig(3) to csrig(5).
    std::int32_t entry(std::int32_t s, std::int32_t i) const { return k::csrig(s + i); }

    // Sets 'y' and never takes it back, so the set of needed coefficients can only grow while the
    // scans are repeated.
    void mark(std::int32_t igno, std::int32_t csno) {
        if (!in_table(csno, 1, k::numcs)) bad(igno, "coefficient " + std::to_string(csno));
        k::cscalc(csno) = 'y';
    }
    // Compares with 'y' exactly. Other letters, such as those copied from CSRC at the start of the
    // pass, count as not needed.
    bool needed(std::int32_t igno, std::int32_t csno) {
        if (!in_table(csno, 1, k::numcs)) bad(igno, "coefficient " + std::to_string(csno));
        return k::cscalc(csno) == 'y';
    }
    // Entries below 1 are codes, not coefficients, so they are answered before the range check,
    // which would stop the run on them. A mapping has both its domain and its codomain set filled
    // in.
    bool is_mapping(std::int32_t igno, std::int32_t csno) {
        if (csno < 1) return false;
        if (!in_table(csno, 1, k::numcs)) bad(igno, "coefficient " + std::to_string(csno));
        return k::csmpdm(csno) > 0 && k::csmpcd(csno) > 0;
    }
    // Row of the statement in the table for its own type, checked against the count of that table
    // so that callers can index with it directly.
    std::int32_t row(std::int32_t igno, std::int32_t count, std::string_view table) {
        const std::int32_t r = k::igtbn(igno);
        if (!in_table(r, 1, count)) bad(igno, std::string(table) + " row " + std::to_string(r));
        return r;
    }
    // Post-simulation passes 2 and 3 take the statements of the post-simulation part. Other
    // passes, post-simulation pass 1 included, take those outside it.
    bool in_scope(std::int32_t igno) const {
        return (pk.p2 || pk.p3) ? k::igpostsim(igno) == 'y' : k::igpostsim(igno) == 'n';
    }

    // A DISPLAY or WRITE on an ordinary pass or post-simulation pass 3.
    bool output_due(std::int32_t igno, bool doit, bool own_flag, bool alls) const {
        // Statements numbered above numigo do not need the own flag. With numigo = 40, statement
        // 41 is due whenever doit holds, while statement 40 also needs own_flag.
        const bool own = doit && (own_flag || igno > numigo);
        if (pk.p3) return own;
        return own && (pk.fstpas || alls || (cplog1::cpdoac && !cplog1a::cpfstpasdoneaccrun));
    }

    void display(std::int32_t igno, std::int32_t s, std::int32_t n) {
        // Checked before the pass is looked at, so a malformed DISPLAY in scope stops the run even
        // on passes that show nothing.
        if (n != 1) stop(errmes, "E-Expect NCSRIG=1 for display");
        if (pk.prelim || pk.p1 || pk.p2) return;
        if (output_due(igno, dods, dodso, dsalls)) {
            // Since the scan runs backward, marking the coefficient here lets the READs and
            // FORMULAs earlier in the program see that it is needed.
            if (entry(s, 1) > 0) mark(igno, entry(s, 1));
            k::doig(igno) = 'y';
        } else {
            k::doig(igno) = 'n';
        }
    }

    void write(std::int32_t igno, std::int32_t s, std::int32_t n) {
        // The flag is left alone on these passes. On the preliminary pass and post-simulation pass
        // 2 a WRITE is decided by closing_check(), once it is known what has been computed.
        if (pk.prelim || pk.p1 || pk.p2) return;
        if (!output_due(igno, dowr, dowro, wtalls)) {
            k::doig(igno) = 'n';
            return;
        }
        const std::int32_t wrno = row(igno, k::numwr, "write");
        const char vltp = k::wrvltp(wrno);
        const char ttype = k::wrtabletype(wrno);
        if (vltp == 'c' && ttype == 'n') {
            if (n >= 1 && entry(s, 1) > 0) mark(igno, entry(s, 1));
        } else if ((vltp == 'c' || vltp == 'T') && ttype != 'n') {
            // The items of the table writes lie end to end in cvwritetable, so the start is the
            // sum of the counts of earlier table writes. With types S, n, L and counts 4, 0, 2,
            // write 3 has p = 4 and uses items 5 and 6.
            std::int64_t p = 0;
            for (std::int32_t i = 1; i < wrno; ++i)
                if (k::wrtabletype(i) != 'n') p += k::numcvwritetable(i);
            const std::int64_t items = k::numcvwritetable(wrno);
            if (p < 0 || items < 0 || p + items > k::dimcvwritetable) bad(igno, "table write items");
            for (std::int64_t i = p + 1; i <= p + items; ++i) {
                const std::int32_t c = k::cvwritetable[static_cast<std::size_t>(i - 1)];
                // Positive items are coefficients. Negative ones are variables, which have no
                // entry in cscalc, and are passed over.
                if (c > 0) mark(igno, c);
            }
        } else if (vltp == 'T') {
            stop(errmes, "E-Expect WRVLTP to be c or v");
        }
        k::doig(igno) = 'y';
    }

    void read(std::int32_t igno, std::int32_t s, std::int32_t n) {
        const std::int32_t csno = n >= 1 ? entry(s, 1) : 0;
        bool done;
        if (is_mapping(igno, csno)) {
            // A set mapping is read on these passes whether or not a later statement asked for it.
            done = pk.p2 || pk.p3 || pk.fstpas || pk.prelim;
        } else {
            done = doalli != 0 || (csno > 0 && needed(igno, csno)) || pk.p1 || pk.p3 ||
                   (pk.prelim && n == 2 && entry(s, 2) == -1);
        }
        // This only ever raises the flag. The next line tests doig and not done, so a READ
        // switched on by reads_of_one_file() gets its coefficient marked when a later scan comes
        // by.
        if (done) k::doig(igno) = 'y';
        if (k::doig(igno) == 'y' && csno > 0) mark(igno, csno);
    }

    void formula(std::int32_t igno, std::int32_t s, std::int32_t n, bool loopisactive) {
        if (n < 1) bad(igno, "no entries for a formula");
        const std::int32_t lhs = entry(s, 1);
        const std::int32_t fmno = row(igno, k::numfm, "formula");
        const bool mapping = is_mapping(igno, lhs);
        bool need = false;
        // With no left side there is nothing to be needed, so the pass alone decides. When dopre
        // is set the formula is done on the preliminary pass and not again on the first ordinary
        // one.
        if (lhs == fm_no_lhs) {
            if (pk.p2) need = true;
            else if (pk.p3) need = false;
            else if (pk.prelim) need = qrinc1::dopre || pk.fstpas;
            else need = pk.fstpas && !qrinc1::dopre;
        } else if (lhs == fm_assertion) {
            // On the preliminary pass and post-simulation pass 2 the answer waits for
            // closing_check(), which knows whether the coefficients used are available.
            need = (pk.prelim || pk.p2) ? false : doas;
        } else if (lhs == fm_loop_control1 || lhs == fm_loop_control2) {
            // Loop control follows the loop: it is done once some statement of the group is done,
            // which may become known only on a later sweep of backward_scan().
            need = loopisactive;
        } else if (lhs <= 0) {
            stop(errmes, "E-Unexpected CSNO here: " + std::to_string(lhs));
        } else if (mapping) {
            need = pk.p2 || pk.p3 || pk.fstpas || pk.prelim;
        } else {
            need = doalli != 0 || needed(igno, lhs);
        }
        // Random draws: once a needed formula draws, every drawing formula before it is done.
        if (k::fmhasrandom(fmno) == 'y') {
            // On post-simulation pass 3 the flag forces nothing, and on an ordinary pass it does
            // so only on the first one.
            if (random_flag) {
                if (pk.p2) need = true;
                else if (!pk.p3 && (pk.fstpas || pk.prelim)) need = true;
            }
            // Set after the test above, so a formula does not force itself. Assertions, loop
            // control and mappings never raise the flag, nor does a formula done merely because of
            // doalli.
            if (need && (lhs == fm_no_lhs || (lhs > 0 && !mapping && needed(igno, lhs)))) random_flag = true;
        }
        const char ras = k::fmhasras(fmno);
        if (ras == 'y' || ras == 'Y') {
            if (n != 7 && n != 8) {
                vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "  [NCSIV=", std::to_string(n), "]");
                stop(errmes, "E-Unexpected NCSIV for RAS formula");
            }
            // Three neighbouring entries are tested, ending at the last one for 'y' and one before
            // it for 'Y'. With n = 8 these are entries 6 to 8 or 5 to 7. If one of them is needed
            // the formula is done even when its left side is not.
            const std::int32_t last = ras == 'y' ? n : n - 1;
            for (std::int32_t i = last - 2; i <= last; ++i) {
                const std::int32_t c = entry(s, i);
                if (c > 0 && needed(igno, c)) need = true;
            }
        }
        // Post-simulation pass 3 does each formula in scope that has a coefficient on the left,
        // and pass 1 does those whose coefficient number is at most numucs.
        const bool done = need || (pk.p3 && lhs > 0) || (pk.p1 && lhs > 0 && lhs <= numucs);
        if (done) {
            k::doig(igno) = 'y';
            // Entry 1 is the left side, so the coefficients used start at entry 2. Marking them is
            // what carries the need back to earlier statements.
            for (std::int32_t i = 2; i <= n; ++i) {
                const std::int32_t c = entry(s, i);
                if (c > 0) mark(igno, c);
                else if (!pk.p2 && !pk.p3) stop(errmes, "E-Expect CSRIG positive except on PostSimPass3 or 2");
            }
        }
        // A formula may be done without its left side having been needed, for instance through
        // doalli or a random draw. Marking the left side makes earlier READs and FORMULAs of the
        // same coefficient run too, so it does not start from values that were never set.
        if (k::doig(igno) == 'y' && lhs > 0) mark(igno, lhs);
    }

    // The rule of one statement of the backward scan, then the loop rule.
    void statement(std::int32_t igno, std::int32_t s, bool& loopisactive) {
        // A statement out of scope marks nothing and cannot make its loop active.
        if (!in_scope(igno)) return;
        const std::int32_t n = k::ncsrig(igno);
        const std::string& tp = k::igtp(igno);
        const std::string_view kind = std::string_view(tp).substr(0, 2);
        if (kind == "ds") display(igno, s, n);
        else if (kind == "wr") write(igno, s, n);
        else if (kind == "rd") read(igno, s, n);
        else if (kind == "fm") formula(igno, s, n, loopisactive);
        else if (kind == "st") {
            // These statements get no do flag here. They only ask for their coefficients, and only
            // on the preliminary pass and post-simulation pass 2.
            if (pk.prelim || pk.p2)
                for (std::int32_t i = 1; i <= n; ++i)
                    if (entry(s, i) > 0) mark(igno, entry(s, i));
        } else if (kind == "zd") {
            if (n > 0) {
                if (n != 1) stop(errmes, "E-NCSIV/zd problem");
                mark(igno, entry(s, 1));
            }
        }
        // One done statement makes the group active, and then its LOOP and END LOOP are done as
        // well. The END LOOP is met first in a backward sweep, so it usually gets its flag on the
        // next sweep.
        if (k::doig(igno) == 'y') loopisactive = true;
        else if (kind == "lp" && loopisactive) k::doig(igno) = 'y';
    }

    // Lowest statement of the group that ends at igno: the LOOP of an END LOOP, else igno.
    std::int32_t group_start(std::int32_t igno) {
        // An END LOOP is met before its body, so the outermost loop sets the group and loops
        // nested in it share its sweeps and its active flag.
        if (std::string_view(k::igtp(igno)).substr(0, 2) != "lp") return igno;
        const std::int32_t r = row(igno, k::numloopig, "loop");
        const k::tploopig& rec = k::loopigarray[static_cast<std::size_t>(r - 1)];
        if (rec.beginendtype != 'e') return igno;
        // The match must lie at or before igno. Otherwise the number of sweeps would be zero or
        // negative and the scan could not move down properly.
        if (!in_table(rec.matchingigno, 1, igno)) bad(igno, "matching LOOP " + std::to_string(rec.matchingigno));
        return rec.matchingigno;
    }

    void backward_scan(std::int32_t total) {
        // Starting from the total, subtracting a statement's count gives its offset. With NCSRIG
        // 2, 3, 1 the total is 6 and the offsets met are 5, 2 and 0.
        std::int32_t s = total;
        std::int32_t igno = k::numig;
        while (igno >= 1) {
            const std::int32_t lo = group_start(igno);
            const std::int32_t start_s = s;
            bool loopisactive = false;
            // A value needed at the top of a loop can come from a statement further down, computed
            // on the previous turn, so one sweep is not enough. A group gets as many sweeps as it
            // has statements: a loop from 3 to 6 is swept four times, a single statement once.
            const std::int32_t reps = igno - lo + 1;
            for (std::int32_t r = 1; r <= reps; ++r) {
                // Each sweep goes back to the offset at the end of the group. After the last sweep
                // s is the offset of statement lo, which is where the next group down ends.
                s = start_s;
                for (std::int32_t j = igno; j >= lo; --j) {
                    s -= k::ncsrig(j);
                    statement(j, s, loopisactive);
                }
            }
            igno = lo - 1;
        }
    }

    // READs of one file: a READ done from a file makes the other READs of that file done.
    void reads_of_one_file(std::int32_t total) {
        std::int32_t s = total;
        for (std::int32_t igno = k::numig; igno >= 1; --igno) {
            s -= k::ncsrig(igno);
            if (std::string_view(k::igtp(igno)).substr(0, 2) != "rd" || k::ncsrig(igno) != 2 || k::doig(igno) != 'y')
                continue;
            const std::int32_t flno = entry(s, 2);
            // The preliminary pass takes in the whole program, other passes only what stands
            // before the READ. If READs 3, 5 and 8 share a file and only 5 is done, an ordinary
            // pass adds 3 and the preliminary pass adds 3 and 8.
            const std::int32_t last = pk.prelim ? k::numig : igno - 1;
            // The inner search runs forward and so needs an offset of its own, starting at 0. s
            // must stay on the outer statement.
            std::int32_t t = 0;
            for (std::int32_t j = 1; j <= last; ++j) {
                if (std::string_view(k::igtp(j)).substr(0, 2) == "rd" && k::ncsrig(j) == 2 && entry(t, 2) == flno)
                    k::doig(j) = 'y';
                t += k::ncsrig(j);
            }
        }
    }

    // Returns true when a WRITE or ASSERTION became done that was not before.
    bool closing_check() {
        bool found = false;
        std::int32_t s = 0;
        for (std::int32_t igno = 1; igno <= k::numig; ++igno) {
            const std::int32_t n = k::ncsrig(igno);
            const std::string_view kind = std::string_view(k::igtp(igno)).substr(0, 2);
            const bool post = k::igpostsim(igno) == 'y';
            const bool wrong_part = (pk.prelim && post) || (pk.p2 && !post);
            int verdict = 0;  // 1 accept, -1 refuse, 0 unchanged
            if (kind == "fm" && n >= 1 && entry(s, 1) == fm_assertion) {
                if (wrong_part || kxbas1::doasch == 'n') {
                    verdict = -1;
                } else {
                    bool all = true;
                    // Stops at the first coefficient that is not available. Codes of zero or below
                    // are skipped, and so, on post-simulation pass 2, are coefficients not marked
                    // post-simulation. An assertion left with nothing to test is accepted.
                    for (std::int32_t i = 2; i <= n && all; ++i) {
                        const std::int32_t c = entry(s, i);
                        if (c <= 0) continue;
                        if (!in_table(c, 1, k::numcs)) bad(igno, "coefficient " + std::to_string(c));
                        if (pk.p2 && k::cspostsim(c) != 'y') continue;
                        // Only 'n' refuses. A letter other than 'y' taken from CSRC does not hold
                        // the assertion back.
                        if (k::cscalc(c) == 'n') all = false;
                    }
                    verdict = all ? 1 : -1;
                }
            } else if (kind == "wr") {
                if (wrong_part || !dowr) verdict = -1;
                else if (n >= 1 && entry(s, 1) > 0) verdict = needed(igno, entry(s, 1)) ? 1 : -1;
            }
            if (verdict == 1) {
                // Only a change to done counts. Since needed coefficients are never withdrawn, an
                // accepted statement stays accepted, so the repeated scans come to an end.
                if (k::doig(igno) != 'y') found = true;
                k::doig(igno) = 'y';
            } else if (verdict == -1) {
                k::doig(igno) = 'n';
            }
            s += n;
        }
        return found;
    }
};

// The tables must hold what their counts say before anything is indexed.
void check_tables(std::int32_t& total, std::string& errmes) {
    // A count of zero or less passes even when the column was never allocated.
    const auto rows_ok = [](const auto& col, std::int32_t n) { return n <= 0 || col.size() >= n; };
    if (!rows_ok(k::doig, k::numig) || !rows_ok(k::igtp, k::numig) || !rows_ok(k::ncsrig, k::numig) ||
        !rows_ok(k::igtbn, k::numig) || !rows_ok(k::igpostsim, k::numig) || !rows_ok(k::cscalc, k::numcs))
        stop(errmes, "E-Model tables smaller than their counts");
    if (k::numloopig < 0 || k::numloopig > k::mmnloopig) stop(errmes, "E-Loop table count out of range");
    // Summed in 64 bits so that large counts cannot wrap round before the comparison with the size
    // of CSRIG. Once that has passed, the total fits the 32-bit offsets used by the scans.
    std::int64_t t = 0;
    for (std::int32_t i = 1; i <= k::numig; ++i) {
        if (k::ncsrig(i) < 0)
            stop(errmes, "E-Model table entry out of range (negative NCSRIG) for statement " + std::to_string(i));
        t += k::ncsrig(i);
    }
    if (t > k::csrig.size()) stop(errmes, "E-Model table entry out of range (CSRIG shorter than its entries)");
    total = static_cast<std::int32_t>(t);
}

}  // namespace

void kxrftd(std::int32_t doalli, std::int32_t axtun, range_test_modes::initial_values inrtst,
            std::int32_t kstep, std::int32_t kmstsl, std::int32_t ksint, bool dowr, bool dods, bool doas,
            bool wtalls, bool dsalls, bool pgdsim, bool doeq, bool /*pgdms*/, bool /*usoebc*/,
            std::int32_t numigo, bool dodso, bool dowro, bool /*doaso*/, bool alluc1, bool alluc2,
            std::int32_t numucs, bool slcasc, bool dolev, std::string& errmes) {
    vt_callinfo::scope ci(rname);
    // 1. header-array reads are not echoed while the tables are read
    std::string eha;
    // The echo setting is saved here and put back at both ordinary returns, the early one for a
    // program without statements included. A new return must restore it too.
    vteha(eha, errmes);
    vtseha("off", errmes);

    pass_kind pk;
    pk.prelim = qrinc1::prelim;
    pk.p1 = psimmod1::postsimpass1;
    pk.p2 = psimmod1::postsimpass2;
    pk.p3 = psimmod1::postsimpass3;
    if (pk.prelim && doalli != 0) stop(errmes, "E-PRELIM/DOALLI problem");

    std::int32_t total = 0;
    check_tables(total, errmes);
    // Everything starts as not done and not needed, and the later steps mostly just raise flags. A
    // statement that no rule touches is therefore skipped.
    for (std::int32_t i = 1; i <= k::numig; ++i) k::doig(i) = 'n';
    for (std::int32_t i = 1; i <= k::numcs; ++i) k::cscalc(i) = 'n';
    if (k::numig == 0) {
        vtseha(eha, errmes);
        return;
    }

    // Must be set before the selector is built, because the selector takes its own copy of pk.
    pk.fstpas = kstep == 1 && kmstsl == 1 && ksint == 1;
    selector sel{doalli, dowr, dods, doas, wtalls, dsalls, dodso, dowro, numigo, numucs, pk, errmes};

    // 4. the range-tested coefficients start out needed
    if (pk.fstpas && inrtst != range_test_modes::initial_values::none && k::numcs > 0) {
        vt::array1<std::string> csrc(k::numcs);
        std::string lname;
        getcvc(axtun, "CSRC", csrc, k::numcs, 1, k::numcs, 1, lname, errmes);
        // This overwrites cscalc for all coefficients, so it has to come before the other steps
        // that mark coefficients. An empty text becomes a blank, which is neither 'y' nor 'n'.
        for (std::int32_t i = 1; i <= k::numcs; ++i) k::cscalc(i) = csrc(i).empty() ? ' ' : csrc(i)[0];
    }
    // 5. set mappings read from files ('p' second letter of the mapping type)
    for (std::int32_t c = 1; c <= k::numcs; ++c) {
        if (k::csmpdm(c) <= 0 || k::csmpcd(c) <= 0) continue;
        const std::string& tp = k::csmptp(c);
        if (tp.size() < 2 || tp[1] != 'p') continue;
        if ((k::cspostsim(c) == 'n' && (pk.fstpas || pk.prelim)) || (k::cspostsim(c) == 'y' && (pk.p2 || pk.p3)))
            k::cscalc(c) = 'y';
    }
    // 6. coefficient-value files
    if (alluc1 || alluc2) {
        // With slcasc the whole coefficient table is covered, otherwise the first numucs. alluc1
        // takes precedence: when both switches are on, only coefficients outside the
        // post-simulation part are marked.
        const std::int32_t last = slcasc ? k::numcs : numucs;
        if (last > k::numcs) stop(errmes, "E-Model table entry out of range (NUMUCS above NUMCS)");
        for (std::int32_t c = 1; c <= last; ++c) {
            if (k::csow(c)) continue;
            if ((alluc1 && k::cspostsim(c) == 'n') || (!alluc1 && alluc2)) k::cscalc(c) = 'y';
        }
    }
    // 7. levels of variables
    if (pk.fstpas && (dolev || kxbas1::homotypetocheck != ' ')) {
        for (std::int32_t v = 1; v <= k::numvc; ++v) {
            // A value of zero or below means the variable has no levels coefficient to mark.
            const std::int32_t c = k::vclev(v);
            if (c <= 0) continue;
            if (c > k::numcs) stop(errmes, "E-Model table entry out of range (VCLEV) for variable " + std::to_string(v));
            k::cscalc(c) = 'y';
        }
    }
    // 8. updates
    if (pgdsim && pk.ordinary())
        for (std::int32_t c = 1; c <= k::numcs; ++c)
            if (k::csnud(c) == 'y') k::cscalc(c) = 'y';
    // 9. equations
    if (doeq && pk.ordinary()) {
        // CSMVC holds one run of coefficients per variable, end to end. With NCSMVC of 3 and 2,
        // variable 2 owns entries 4 and 5.
        std::int64_t p = 0;
        for (std::int32_t v = 1; v <= k::numvc; ++v) {
            const std::int32_t n = k::ncsmvc(v);
            if (n < 0 || p + n > qrinc1::csmvc.size())
                stop(errmes, "E-Model table entry out of range (CSMVC) for variable " + std::to_string(v));
            if (k::smnd(v) == 'y') {
                for (std::int64_t i = p + 1; i <= p + n; ++i) {
                    const std::int32_t c = qrinc1::csmvc(i);
                    if (c < 1 || c > k::numcs)
                        stop(errmes, "E-Model table entry out of range (CSMVC) for variable " + std::to_string(v));
                    k::cscalc(c) = 'y';
                }
            }
            // The offset moves on for skipped variables too, or the runs of later variables would
            // be read from the wrong place.
            p += n;
        }
    }

    // 11 - 14.
    const bool repeat = pk.prelim || pk.p2;
    for (;;) {
        sel.backward_scan(total);
        if (pk.prelim || pk.fstpas) sel.reads_of_one_file(total);
        if (!repeat || !sel.closing_check()) break;
    }

    if (kxdebg::debg(176) != 0) {
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, "DOIG values at end of KXRFTD:");
        vt::array1<std::string> flags(k::numig);
        for (std::int32_t i = 1; i <= k::numig; ++i) flags(i) = std::string(1, k::doig(i));
        vttoac(vt_output::out_mode::terminal, 0, k::numig, flags, 1, k::numig, errmes);
    }
    vtseha(eha, errmes);
}
