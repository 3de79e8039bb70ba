// The Auxiliary Table file reader of the statement, set and data tables. Every header's size is
// compared with the count that the statement file (or an earlier header) gives before it is read.
#include <algorithm>
#include <vector>

#include "files/kxdebg.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/typed_get_put.hpp"
#include "headerarray/vt_header_interface.hpp"
#include "memory/qrinc1.hpp"
#include "memory/sim_stores.hpp"
#include "modeltables/aux_files.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/set_expressions.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtrcon.hpp"

namespace k = kdkxcom1;

namespace {

// The default name in the checks below. kxrxt2 passes its own name to those that accept one, so
// that a stop names the routine that was reading.
constexpr std::string_view routine = "KXRXT1";

// Reads headers of the Auxiliary Table file into model-table columns.
struct table_reader {
    std::int32_t unit;
    // A reference to the caller's string, so a reader must not outlive the call that made it.
    std::string& errmes;
    std::string lname;
    std::string_view name = routine;  // the routine that reports a wrong size

    // n strings of len into rows 1..n of col (bound rows allocated).
    void strings(std::string_view h, std::int32_t len, std::int32_t n, vt::array1<std::string>& col,
                 std::int32_t bound) {
        // The header is checked even when n is 0, and only the read is skipped. An empty table
        // therefore still has its header compared with the count.
        check_aux_header(unit, name, h, n, 1, len);
        if (n > 0) getcvc(unit, h, col, bound, 1, n, len, lname, errmes);
    }
    // One-character strings into a column of letters.
    void letters(std::string_view h, std::int32_t n, vt::array1<char>& col) {
        check_aux_header(unit, name, h, n, 1, 1);  // before the count sizes anything
        // The scratch column has just n rows, which is why n is also passed as the bound. The
        // letters go one by one into col, which must already have at least n rows.
        vt::array1<std::string> tmp(std::max(n, 0));
        strings(h, 1, n, tmp, n);
        // A blank may arrive as an empty string. Without the test, element 0 of an empty string
        // would put a null character in the column, and comparisons with ' ' would fail.
        for (std::int32_t i = 1; i <= n; ++i) col(i) = tmp(i).empty() ? ' ' : tmp(i)[0];
    }
    // n rows of one integer column.
    void ints(std::string_view h, std::int32_t n, vt::array1<std::int32_t>& col, std::int32_t bound) {
        // As with strings, the size is compared first and the read is left out when there are no
        // rows.
        check_aux_header(unit, name, h, n, 1, 0);
        if (n > 0) getimc(unit, h, col, bound, 1, n, 1, lname, errmes);
    }
    // Reads the number as a column of one row, so a single value gets the same size check as a
    // table.
    std::int32_t one_int(std::string_view h) {
        vt::array1<std::int32_t> v(1);
        ints(h, 1, v, 1);
        return v(1);
    }
    // n rows of mmnargs columns into a two-dimensional column.
    void args(std::string_view h, std::int32_t n, vt_tables::column2<std::int32_t>& col) {
        // Unlike the one-column readers, this expects a matrix of n rows by mmnargs columns, and
        // it returns with col untouched when n is 0.
        check_aux_header(unit, name, h, n, k::mmnargs, 0);
        if (n <= 0) return;
        vt::array1<std::int32_t> tmp(static_cast<std::int64_t>(n) * k::mmnargs);
        getimc(unit, h, tmp, n, k::mmnargs, n, k::mmnargs, lname, errmes);
        // The matrix arrives column by column, so entry (i, j) is element (j-1)*n+i of the scratch
        // array. With n = 3, row 1 of column 2 is element 4. The product is formed in 64 bits so
        // that it cannot overflow for a large n.
        for (std::int32_t j = 1; j <= k::mmnargs; ++j)
            for (std::int32_t i = 1; i <= n; ++i) col(i, j) = tmp(static_cast<std::int64_t>(j - 1) * n + i);
    }
};

// A count taken from the file that sizes nothing beyond a fixed bound.
void refuse_count(std::string_view header, std::int64_t count, std::int64_t bound) {
    // Both ends are allowed. Callers pass INT32_MAX as the bound where no table sets a limit and
    // the aim is to refuse a negative count or a total that would not fit in 32 bits.
    if (count >= 0 && count <= bound) return;
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n %% Header '", header,
                           "' of the Auxiliary Table file gives ", std::to_string(count), " where at most ",
                           std::to_string(bound), " (and no fewer than 0) can be held.");
    termination::error_stop(routine, "E-Auxiliary Table file count out of range", termination::user_err_id);
}

void stop_letter(std::string_view text) { termination::error_stop(routine, text, termination::prog_err_id); }

// Starts of each object's argument sets in the end-to-end list of `listlen` entries: 1, then the
// running sum of the argument counts of header h. A negative count, or counts that add up to
// more than the list holds, make a file whose lists would be read past their end.
void argument_starts(std::string_view stopper, std::string_view h, std::int32_t n,
                     const vt::array1<std::int32_t>& nind, std::int64_t listlen, vt::array1<std::int32_t>& stnp) {
    // Counts 2, 0 and 3 give the starts 1, 3 and 3 and leave start at 6, so 5 entries are used. An
    // object without arguments shares its start with the next one; its count, not its start, tells
    // that it owns nothing.
    std::int64_t start = 1;
    for (std::int32_t i = 1; i <= n; ++i) {
        stnp(i) = static_cast<std::int32_t>(start);
        if (nind(i) < 0) refuse_count(h, nind(i), INT32_MAX);
        start += nind(i);
        // start - 1 is the number of entries used so far. Testing after each row lets the message
        // name the first row that overruns: counts 2 and 4 against a list of 5 stop at row 2 with
        // 6 arguments.
        if (start - 1 <= listlen) continue;
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n %% Header '", h,
                               "' of the Auxiliary Table file counts ", std::to_string(start - 1),
                               " arguments up to row ", std::to_string(i),
                               ",\\\\n   but the argument list has ", std::to_string(listlen), ".");
        termination::error_stop(stopper, "E-Auxiliary Table file count out of range", termination::user_err_id);
        return;
    }
}


// Numbers of the file that later index a table are held against that table where they are
// read: a value outside first..last (or one of the legal markers `also`) is a damaged file.
void refuse_number(std::string_view header, std::int32_t row, std::int32_t value, std::string_view what,
                   std::int64_t first, std::int64_t last, std::string_view by = routine) {
    // Reports without testing anything, for callers that have already found the value wrong. `by`
    // is the routine named in the stop.
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n %% Header '", header,
                           "' of the Auxiliary Table file holds ", std::to_string(value), " in row ",
                           std::to_string(row), ", where ", what, " from ", std::to_string(first), " to ",
                           std::to_string(last), " is expected.");
    termination::error_stop(by, "E-Unexpected " + std::string(header), termination::prog_err_id);
}

void check_number(std::string_view header, std::int32_t row, std::int32_t value, std::string_view what,
                  std::int64_t first, std::int64_t last, std::initializer_list<std::int32_t> also = {},
                  std::string_view by = routine) {
    // The limits are 64-bit and inclusive. With 1 to 10 and the markers 0 and -1, the values 10, 0
    // and -1 pass while 11 and -2 stop. If the table is empty the range is 1 to 0, and only a
    // marker can pass.
    if (value >= first && value <= last) return;
    for (const std::int32_t a : also)
        if (value == a) return;
    refuse_number(header, row, value, what, first, last, by);
}

void check_numbers(std::string_view header, const vt::array1<std::int32_t>& col, std::int32_t n,
                   std::string_view what, std::int64_t first, std::int64_t last,
                   std::initializer_list<std::int32_t> also = {}, std::string_view by = routine) {
    // With n of 0 or less no element is touched, so a column whose table was skipped can be passed
    // here.
    for (std::int32_t i = 1; i <= n; ++i) check_number(header, i, col(i), what, first, last, also, by);
}

// The row that each statement names in its kind's table (the kinds the run acts on).
void check_statement_rows() {
    // The counts are copied into this list at the time of the call. numloopig is set by kxrxt1
    // while it reads the loops, so the call has to come after that section.
    const struct {
        std::string_view code, what;
        std::int32_t count;
    } kinds[] = {{"st", "a set number", k::numst},        {"ss", "a subset number", k::numss},
                 {"rd", "a read number", k::numrd},       {"wr", "a write number", k::numwr},
                 {"ds", "a display number", k::numds},    {"tr", "a transfer number", k::numtr},
                 {"fm", "a formula number", k::numfm},    {"eq", "an equation number", k::numeq},
                 {"lp", "a loop record number", k::numloopig}};
    // The codes differ, so a statement matches at most one entry. A statement whose code is not
    // listed passes without a check of its row number.
    for (std::int32_t g = 1; g <= k::numig; ++g) {
        const std::string_view code = k::igtp(g);
        for (const auto& kind : kinds)
            if (code == kind.code) check_number("IGTN", g, k::igtbn(g), kind.what, 1, kind.count);
    }
}

// Kind codes of sets defined by a set operation (headers "STIS" and "STIE").
bool is_set_kind_code(std::int32_t v) {
    // The headers 'STIS' and 'STIE' hold either coefficient numbers or one of these codes, so
    // check_set_numbers asks this first and applies the coefficient range only to the rest.
    return v == kxbas1::setcomplementint || v == kxbas1::setequalityint || v == kxbas1::setproductint ||
           v == kxbas1::setexpressionint || v == kxbas1::setconditionint || v == kxbas1::setrankedint;
}

// The set table's numbers: coefficients and files, and the operands of the set operations.
void check_set_numbers() {
    // Runs after the coefficient, set, subset and file counts are known. What the operand columns
    // mean depends on the kind code of the same row, which is why the row is checked as a whole
    // and not column by column.
    for (std::int32_t i = 1; i <= k::numst; ++i) {
        check_number("STZC", i, k::stszcn(i), "a coefficient number", 0, k::numcs);
        check_number("STEF", i, k::stelfn(i), "a file number", 0, k::numfl);
        const std::int32_t is = k::stiscn(i), ie = k::stiecn(i);
        if (!is_set_kind_code(is)) check_number("STIS", i, is, "a coefficient number or set kind code", 0, k::numcs);
        if (!is_set_kind_code(ie)) check_number("STIE", i, ie, "a coefficient number or set kind code", 0, k::numcs);
        // A set operation is marked by the same code in both columns. If one column holds a code
        // and the other holds anything else, the row is refused, and the message gives the value
        // of 'STIS' as the only one expected.
        if ((is_set_kind_code(is) || is_set_kind_code(ie)) && is != ie)
            refuse_number("STIE", i, ie, "the set kind code of header 'STIS'", is, is);
        // Two different values are two coefficient numbers, already checked above, so there are no
        // operands to look at. Equal coefficient numbers do go on, and end in the default branch.
        if (is != ie) continue;
        switch (is) {
            case kxbas1::setequalityint:
            case kxbas1::setrankedint:
            case kxbas1::setconditionint:
                check_number("STSI", i, k::stisin(i), "a set number", 1, k::numst);
                break;
            case kxbas1::setproductint:
                // A product takes two sets, so here the second operand is a set number as well.
                check_number("STSI", i, k::stisin(i), "a set number", 1, k::numst);
                check_number("STEI", i, k::stiein(i), "a set number", 1, k::numst);
                break;
            default: break;
        }
        // The sign of the second operand tells the tables apart: 4 is coefficient 4 and -3 is
        // variable 3. The lower limit is therefore minus the number of variables.
        if (is == kxbas1::setrankedint)
            check_number("STEI", i, k::stiein(i), "a coefficient or minus a variable number", -k::numvc, k::numcs);
        // For a condition the second operand is a row of the subset table, whose count is known
        // although that table is read after the sets.
        if (is == kxbas1::setconditionint)
            check_number("STEI", i, k::stiein(i), "a subset number", 1, k::numss);
    }
}

// A WRITE names the coefficient, variable or (as minus its number) set that it writes; a
// WRITE(TABLE) and a write of all sets name none here.
void check_write_numbers() {
    // Relies on both letter columns of the writes being final: wrvar comes from header 'WRVR' and
    // wrtp from 'WRTP', and the first of these passes through wrtp on its way.
    for (std::int32_t i = 1; i <= k::numwr; ++i) {
        check_number("WRFN", i, k::wrfln(i), "a file number (0 or -1 for none or the terminal)", 1, k::numfl, {0, -1});
        // These rows are left before the test of wrcsn, but after the test of their file number,
        // which applies to every write.
        if (k::wrtabletype(i) != 'n' || k::wrtp(i) == 'S') continue;
        // With 12 sets the values -12 to -1 are accepted. The count is widened to 64 bits before
        // its sign is changed, to match the type of the limits.
        if (k::wrtp(i) == 's')
            check_number("WRCN", i, k::wrcsn(i), "minus a set number", -std::int64_t{k::numst}, -1);
        else if (k::wrvar(i))
            check_number("WRCN", i, k::wrcsn(i), "a variable number", 1, k::numvc);
        else
            check_number("WRCN", i, k::wrcsn(i), "a coefficient number", 1, k::numcs);
    }
}

// The variables the simulation lists, condensed ('c') and condensed or backsolved ('c', 'b'), of
// the n variables of headers 'VCST' and 'VNIN': as many as the Auxiliary Statement file counts
// (NUMBVC; NUMCVC is checked with the variable types), their argument sets within the room the
// file makes for them (XCVCSN, XBVCSN). False after the stop that names the count.
bool argument_lists_fit(std::int32_t n) {
    // Suppose a 'c' variable has 2 arguments, a 'b' variable 3, and a third variable neither
    // letter. Then nbv is 2, ncvsn is 2 and nbvsn is 5, because a condensed variable counts in
    // both lists. kxrxt2 calls this only after 'VCST' and 'VNIN' are read.
    constexpr std::string_view name2 = "KXRXT2";
    std::int64_t nbv = 0, ncvsn = 0, nbvsn = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const char st = k::vcstat(i);
        if (st != 'c' && st != 'b') continue;
        ++nbv;
        // argument_starts has already refused negative counts; the limit at 0 keeps one from
        // lowering the totals here.
        const std::int64_t narg = std::max(k::vcnind(i), 0);
        nbvsn += narg;
        if (st == 'c') ncvsn += narg;
    }
    // The number of variables must agree exactly, while the argument sets below need only fit.
    if (nbv != qrinc1::numbvc) {
        vt_output::vt_to_out_n(
            vt_output::out_mode::terminal, 0, "\\\\n %% The Auxiliary Statement file gives NUMBVC as ",
            std::to_string(qrinc1::numbvc), ", but header 'VCST' of the Auxiliary Table file has ",
            std::to_string(nbv), " condensed and backsolved variables.");
        termination::error_stop(name2, "E-KBVC/NUMBVC problem", termination::prog_err_id);
        return false;
    }
    const struct {
        std::string_view count, what, stop;
        std::int64_t needed;
        std::int32_t room;
    } lists[] = {{"XCVCSN", "condensed", "E-DCVCSN error", ncvsn, qrinc1::dcvcsn},
                 {"XBVCSN", "condensed and backsolved", "E-DBVCSN error", nbvsn, qrinc1::dbvcsn}};
    // Room beyond the need is accepted. The lists are tested in order, so the message is about the
    // condensed one if both are too short.
    for (const auto& l : lists) {
        if (l.needed <= l.room) continue;
        vt_output::vt_to_out_n(
            vt_output::out_mode::terminal, 0, "\\\\n %% The Auxiliary Statement file makes room (", l.count,
            ") for ", std::to_string(l.room), " argument sets of the ", l.what,
            " variables,\\\\n    but header 'VNIN' of the Auxiliary Table file gives them ",
            std::to_string(l.needed), ".");
        termination::error_stop(name2, l.stop, termination::prog_err_id);
        return false;
    }
    return true;
}

}  // namespace

// The counts in kdkxcom1 must be set before the call, since they are what each header is compared
// with. The loop count, the length of the formula map list and the total for written tables come
// from this file and are set here. Numbers that point into other tables are mostly checked at the
// end, when all the counts are in place.
void kxrxt1(std::int32_t axtun, std::string_view caller, std::string& datext, bool pgdoeq, std::int32_t& numucs,
            std::string& errmes) {
    (void)caller;
    (void)pgdoeq;
    vt_callinfo::scope trace(routine);
    // eha takes the setting in force on entry, and the last statement hands it back. A new way out
    // of this routine has to do the same, or "off" would remain in force for the caller.
    std::string eha(5, ' ');
    vteha(eha, errmes);
    vtseha("off", errmes);
    table_reader r{axtun, errmes, {}};

    {
        vt::array1<std::string> d(1);
        // The stamp is read as a column of one row, with the same width that kxraxs uses for the
        // stamp of the statement file.
        r.strings("DTXT", static_cast<std::int32_t>(stamp_len), 1, d, 1);
        datext = d(1);
    }

    // instruction groups
    r.strings("IGTP", 2, k::numig, k::igtp, k::mmnig);
    r.ints("IGLN", k::numig, k::iglno, k::mmnig);
    r.ints("IGCN", k::numig, k::igcno, k::mmnig);
    // These counts divide the single list of header 'CSRI' among the statements. With counts 2, 0
    // and 3 the third statement's coefficients are entries 3 to 5.
    r.ints("NCSR", k::numig, k::ncsrig, k::mmnig);
    r.ints("CSRI", k::tcsrig, k::csrig, k::dcsrig);
    r.letters("IGPS", k::numig, k::igpostsim);
    r.ints("IGTN", k::numig, k::igtbn, k::mmnig);

    // formulas
    r.letters("FMHR", k::numfm, k::fmhasras);
    // The sizes are read before the map list, because their sum is the number of rows that header
    // 'FMLM' must have.
    r.ints("FSLM", k::numfm, k::fmsizelhsmapinfo, k::mmnfm);
    {
        std::int64_t top = 0;
        for (std::int32_t i = 1; i <= k::numfm; ++i) {
            // Each size is tested as well as the sum, because a negative one could hide in it: -1
            // and 4 would add up to a harmless-looking 3.
            if (k::fmsizelhsmapinfo(i) < 0) refuse_count("FSLM", k::fmsizelhsmapinfo(i), INT32_MAX);
            top += k::fmsizelhsmapinfo(i);
        }
        // The total is kept in 64 bits and tested here, so the conversion to 32 bits on the next
        // line keeps its value.
        refuse_count("FSLM", top, INT32_MAX);
        k::topfmlhsmapinfo = static_cast<std::int32_t>(top);
        // At least one row is allocated even when no formula has map information; topfmlhsmapinfo
        // stays 0 and the read is then skipped.
        k::dimfmlhsmapinfo = std::max(k::topfmlhsmapinfo, 1);
        if (!k::fmlhsmapinfo.allocate(k::dimfmlhsmapinfo)) vt_tables::stop_alloc("KXRXT1", errmes);
        r.ints("FMLM", k::topfmlhsmapinfo, k::fmlhsmapinfo, k::dimfmlhsmapinfo);
    }
    r.letters("FMIN", k::numfm, k::fminit);
    r.ints("FMLC", k::numfm, k::fmlscn, k::mmnfm);
    r.letters("FMTP", k::numfm, k::fmtp);
    r.letters("FMRA", k::numfm, k::fmhasrandom);

    // loops
    {
        // The loop count comes from this file and not from the statement file. It is held against
        // the fixed size of loopigarray before it sizes the scratch arrays or steers any loop.
        const std::int32_t n = r.one_int("NMLP");
        refuse_count("NMLP", n, k::mmnloopig);
        k::numloopig = n;
        // One pair of scratch columns serves all the loop headers, so every read must be followed
        // by its copy into the records before the next read overwrites it.
        vt::array1<std::int32_t> v(std::max(n, 1));
        vt::array1<std::string> s(std::max(n, 1));
        // Turns a column into one member of the loop records. Rows count from 1 while loopigarray
        // counts from 0, hence the i - 1.
        auto each = [&](auto set) {
            for (std::int32_t i = 1; i <= n; ++i) set(k::loopigarray[static_cast<std::size_t>(i - 1)], i);
        };
        r.ints("LPIG", n, v, n);
        each([&](k::tploopig& e, std::int32_t i) { e.igno = v(i); });
        r.ints("LPIN", n, v, n);
        each([&](k::tploopig& e, std::int32_t i) { e.indexnumber = v(i); });
        r.ints("LPSN", n, v, n);
        each([&](k::tploopig& e, std::int32_t i) { e.setnumber = v(i); });
        r.ints("LPMI", n, v, n);
        each([&](k::tploopig& e, std::int32_t i) { e.matchingigno = v(i); });
        r.strings("LPBE", 1, n, s, n);
        each([&](k::tploopig& e, std::int32_t i) { e.beginendtype = s(i).empty() ? ' ' : s(i)[0]; });
        r.strings("LPNM", 32, n, s, n);
        each([&](k::tploopig& e, std::int32_t i) { e.loopname = s(i); });
        r.ints("LPLV", n, v, n);
        each([&](k::tploopig& e, std::int32_t i) {
            e.looplevel = v(i);
            // The loop's value has no header of its own, so it is given the starting value -1
            // here.
            e.loopvalue = -1;
        });
        // Placed after the last loop header, when all the members of the records have been filled.
        axs_splitting::assign_loop_axs_files(n);
    }

    // indices
    r.strings("INNM", 12, qrinc5::numin, qrinc5::innam, qrinc5::mmnin);

    // coefficients
    if (k::numcs > 0) {
        const std::int32_t n = k::numcs, b = k::mmncs;
        r.strings("CSNM", 12, n, k::csnam, b);
        r.ints("CNIN", n, k::csnind, b);
        // The set numbers of all coefficients stand end to end in this list. A coefficient with
        // start 3 and 2 arguments owns entries 3 and 4.
        r.ints("CSTN", k::ncsstn, qrinc1::csstn, qrinc1::dcsstn);
        check_numbers("CSTN", qrinc1::csstn, k::ncsstn, "a set number", 1, k::numst);
        // Turns the counts of 'CNIN' into starts and makes sure they stay within the list just
        // read. Later code can then take entry csstnp(i) onwards for csnind(i) entries.
        argument_starts(routine, "CNIN", n, k::csnind, k::ncsstn, k::csstnp);
        // cstp is borrowed to hold these letters until the loop below has turned them into csow.
        // Its own header 'CSTP' is read later, so moving that read above the loop would lose its
        // contents.
        r.letters("CSOW", n, k::cstp);
        for (std::int32_t i = 1; i <= n; ++i) {
            if (k::cstp(i) == 'y') k::csow(i) = true;
            else if (k::cstp(i) == 'n') k::csow(i) = false;
            else stop_letter("E-Unexpected CSOW");
        }
        r.letters("CSSM", n, k::cssmch);
        r.letters("CSTP", n, k::cstp);
        r.letters("CSAS", n, k::csas);
        r.letters("CSVT", n, k::csvpqtype);
        r.ints("CSCL", n, k::cschlen, b);
        r.letters("CSNU", n, k::csnud);
        r.ints("CSMD", n, k::csmpdm, b);
        r.ints("CSMC", n, k::csmpcd, b);
        check_numbers("CSMD", k::csmpdm, n, "a set number (0 for none)", 0, k::numst);
        check_numbers("CSMC", k::csmpcd, n, "a set number (0 for none)", 0, k::numst);
        r.letters("CSIU", n, k::csiufm);
        r.ints("CSDI", n, k::csdif, b);
        r.strings("CSLB", 80, n, k::cslb, b);
        r.ints("CSRP", n, k::csvrp, b);
        // The number of rows of 'CSRT' is itself on the file, so it is tested against the room in
        // csvrst before it is used to read that header.
        qrinc1::tpcsvr = r.one_int("TPCR");
        refuse_count("TPCR", qrinc1::tpcsvr, qrinc1::dcsvrs);
        r.letters("CSRT", qrinc1::tpcsvr, qrinc1::csvrst);
        // Set only when there are coefficients; otherwise the caller's value of numucs remains.
        numucs = r.one_int("NUCS");
        r.letters("CSPI", n, k::cspostsim);
        r.strings("CSMT", 2, n, k::csmptp, b);
    }

    // sets
    if (k::numst > 0) {
        const std::int32_t n = k::numst, b = k::mmnst;
        r.strings("STNM", 12, n, k::stnam, b);
        r.ints("SZUB", n, k::stszub, b);
        r.ints("ELAD", n, k::stadd, b);
        r.strings("STLB", 80, n, k::stlb, b);
        r.strings("STEH", 4, n, k::stelhd, b);
        r.ints("STEF", n, k::stelfn, b);
        r.letters("ELST", n, k::stelst);
        r.letters("STTP", n, k::sttp);
        // This column and the next three are stored as they come. Their meaning depends on each
        // other, and check_set_numbers looks at them once the whole file is read.
        r.ints("STIS", n, k::stiscn, b);
        r.ints("STIE", n, k::stiecn, b);
        r.ints("STSI", n, k::stisin, b);
        r.ints("STEI", n, k::stiein, b);
        r.strings("STTM", 6, n, k::stistm, b);
        r.ints("STZC", n, k::stszcn, b);
        r.letters("STZS", n, k::stszst);
        r.letters("STPS", n, k::stpostsim);
    }
    // Rows beyond the last set are marked '?', so that letters from an earlier use of the table do
    // not remain. Without sets the marking starts at row 1.
    for (std::int32_t i = std::max(k::numst, 0) + 1; i <= k::mmnst; ++i) k::stpostsim(i) = '?';
    // Called even when there are no sets, with a count of 0, and always after the set headers.
    kxbas1::kxrdsetexpinfo(std::max(k::numst, 0), axtun, errmes);
    kxbas1::kxasetexpstack(kxdebg::debg(211) != 0, errmes);

    // subsets
    {
        // There is no test for an empty table around this section, unlike the one for sets. The
        // subset headers are thus compared with the count even when it is 0, and the unused rows
        // are reset each time.
        const std::int32_t n = k::numss, b = k::mmnss;
        r.ints("SSLS", n, k::ssltsn, b);
        r.ints("SSBS", n, k::ssbgsn, b);
        r.ints("SSEF", n, k::ssenfn, b);
        r.strings("SSEH", 4, n, k::ssenhd, b);
        r.letters("SSPS", n, k::sspostsim);
        r.letters("SSTP", n, k::sstp);
        // Starts just after the last subset and runs to the table's end, clearing the three
        // columns named here.
        for (std::int32_t i = std::max(n, 0) + 1; i <= b; ++i) {
            k::sspostsim(i) = '?';
            k::ssenhd(i) = "";
            k::ssenfn(i) = 0;
        }
    }

    // files
    if (k::numfl > 0) {
        const std::int32_t n = k::numfl, b = k::mmnfl;
        // flstat is used as scratch here: the letters become the logical column flsm before header
        // 'FLST' overwrites them. Any letter other than 'y' gives false.
        r.letters("FLSM", n, k::flstat);
        for (std::int32_t i = 1; i <= n; ++i) k::flsm(i) = k::flstat(i) == 'y';
        r.strings("FLTP", 3, n, k::fltyp, b);
        r.letters("FLST", n, k::flstat);
        r.letters("FLFM", n, k::flfm);
        r.strings("FLLN", 20, n, k::fllnam, b);
        r.strings("FLAN", 40, n, k::flanam, b);
        r.strings("FLTO", 3, n, k::fltoo, b);
        r.letters("FLSP", n, k::flspsp);
    }
    {
        // This header has one row more than there are files: 4 files give 5 rows, and no files
        // still give 1. That is why it stands outside the block above and is tested against the
        // column's actual size.
        const std::int32_t n = std::max(k::numfl, 0) + 1;
        refuse_count("FLUS", n, k::fludst.size());
        r.letters("FLUS", n, k::fludst);
    }

    // reads
    if (k::numrd > 0) {
        const std::int32_t n = k::numrd, b = k::mmnrd;
        r.ints("RDFN", n, k::rdfln, b);
        r.args("RDAG", n, k::rdarg);
        r.args("RDEI", n, k::rdseteltisin);
        r.letters("RDIN", n, k::rdinit);
        r.strings("RDHD", 4, n, k::rdhd, b);
        r.letters("RDTP", n, k::rdtp);
        r.strings("RDLN", 70, n, k::rdlnm, b);
        r.letters("RDIH", n, k::rdifheaderexists);
        // p counts the entries of csrig that belong to the statements already passed. If a read
        // with 1 coefficient is followed by a formula with 2 and another read, p is 0 at the first
        // read and 3 at the second, so their coefficients are entries 1 and 4.
        std::int64_t p = 0;
        std::int32_t kth = 0;
        for (std::int32_t g = 1; g <= k::numig; ++g) {
            // The kth read statement fills row kth of the read table. The limit keeps a file with
            // more "rd" statements than numrd from writing past the n rows.
            if (k::igtp(g) == "rd" && kth < n) {
                ++kth;
                // Entry p + 1 is about to be read, so it must still lie within the tcsrig entries
                // that were taken from the file.
                if (p + 1 > k::tcsrig) {
                    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n %% READ statement ",
                                           std::to_string(g),
                                           " of the Auxiliary Table file names no coefficient.");
                    termination::error_stop(routine, "E-Auxiliary Table file READ without coefficient",
                                            termination::user_err_id);
                }
                k::rdcsn(kth) = k::csrig(p + 1);
            }
            // A negative count would move p backwards and make later reads pick up the
            // coefficients of other statements.
            if (k::ncsrig(g) < 0) refuse_count("NCSR", k::ncsrig(g), INT32_MAX);
            // Advances for every statement and not for reads alone, because all of them have their
            // share of csrig.
            p += k::ncsrig(g);
        }
    }

    // transfers
    if (k::numtr > 0) {
        const std::int32_t n = k::numtr, b = k::mmntr;
        r.ints("TRF1", n, k::trfln1, b);
        r.ints("TRF2", n, k::trfln2, b);
        r.strings("TRHD", 4, n, k::trhd, b);
        r.letters("TRIH", n, k::trifheaderexists);
    }

    // writes
    if (k::numwr > 0) {
        const std::int32_t n = k::numwr, b = k::mmnwr;
        r.ints("WRFN", n, k::wrfln, b);
        r.strings("WRHD", 4, n, k::wrhd, b);
        r.letters("WRVL", n, k::wrvltp);
        r.strings("WRLN", 70, n, k::wrln, b);
        r.strings("WRLB", 80, n, k::wrlb, b);
        r.args("WRAG", n, k::wrarg);
        r.args("WREI", n, k::wrseteltisin);
        r.ints("WRCN", n, k::wrcsn, b);
        r.letters("WRTB", n, k::wrtabletype);
        r.ints("WRTN", n, k::numcvwritetable, b);
        // Added up in 64 bits. Each count is tested before it is added and the total afterwards,
        // since counts that fit one by one can together exceed the table.
        std::int64_t tot = 0;
        for (std::int32_t i = 1; i <= n; ++i) {
            // Rows of type 'n' have no list of their own, so their count is neither tested nor
            // added.
            if (k::wrtabletype(i) == 'n') continue;
            refuse_count("WRTN", k::numcvwritetable(i), k::dimcvwritetable);
            tot += k::numcvwritetable(i);
        }
        refuse_count("WRTN", tot, k::dimcvwritetable);
        k::totcvwritetable = static_cast<std::int32_t>(tot);
        {
            // Goes through a scratch column because cvwritetable is indexed from 0 and is filled
            // element by element.
            vt::array1<std::int32_t> v(std::max(k::totcvwritetable, 1));
            r.ints("WRCV", k::totcvwritetable, v, k::totcvwritetable);
            for (std::int32_t i = 1; i <= k::totcvwritetable; ++i) k::cvwritetable[static_cast<std::size_t>(i - 1)] = v(i);
        }
        // wrtp holds the letters of 'WRVR' only until the loop has turned them into wrvar; header
        // 'WRTP' then fills it with its own. A letter other than 'y' or 'n' stops the run and is
        // shown in the message.
        r.letters("WRVR", n, k::wrtp);
        for (std::int32_t i = 1; i <= n; ++i) {
            if (k::wrtp(i) == 'y') k::wrvar(i) = true;
            else if (k::wrtp(i) == 'n') k::wrvar(i) = false;
            else stop_letter("E-Unexpected WRTP value: " + std::string(1, k::wrtp(i)));
        }
        r.letters("WRTP", n, k::wrtp);
        r.letters("WRMT", n, k::wrmaptp);
    }

    // displays
    if (k::numds > 0) {
        const std::int32_t n = k::numds, b = k::mmnds;
        r.strings("DSLB", 80, n, k::dslb, b);
        r.args("DSAG", n, k::dsarg);
        r.args("DSEI", n, k::dsseteltisin);
        r.ints("DSCN", n, k::dscsn, b);
    }

    // The numbers that index other tables, now that every count is known.
    check_numbers("CSRI", k::csrig, k::tcsrig, "a coefficient number", 1, k::numcs);
    // The lower limit is the smallest 32-bit number, so every value of 0 or less passes as "none"
    // and only numbers above the coefficient count are refused.
    check_numbers("FMLC", k::fmlscn, k::numfm, "a coefficient number (0 or less for none)", INT32_MIN, k::numcs);
    // The loop records point into four other places, and matchingigno is a statement number just
    // like igno. None has a marker for "none", so 0 is refused in each.
    for (std::int32_t i = 1; i <= k::numloopig; ++i) {
        const k::tploopig& e = k::loopigarray[static_cast<std::size_t>(i - 1)];
        check_number("LPIG", i, e.igno, "a statement number", 1, k::numig);
        check_number("LPMI", i, e.matchingigno, "a statement number", 1, k::numig);
        check_number("LPIN", i, e.indexnumber, "an index number", 1, qrinc5::numin);
        check_number("LPSN", i, e.setnumber, "a set number", 1, k::numst);
    }
    check_statement_rows();
    check_set_numbers();
    // The two set numbers are required, while the file number may be 0.
    for (std::int32_t i = 1; i <= k::numss; ++i) {
        check_number("SSLS", i, k::ssltsn(i), "a set number", 1, k::numst);
        check_number("SSBS", i, k::ssbgsn(i), "a set number", 1, k::numst);
        check_number("SSEF", i, k::ssenfn(i), "a file number (0 for none)", 0, k::numfl);
    }
    check_numbers("RDFN", k::rdfln, k::numrd, "a file number (0 or -1 for none or the terminal)", 1, k::numfl,
                  {0, -1});
    // Both ends of a transfer must be files of the table; the markers 0 and -1 that reads and
    // writes accept are refused here.
    for (std::int32_t i = 1; i <= k::numtr; ++i) {
        check_number("TRF1", i, k::trfln1(i), "a file number", 1, k::numfl);
        check_number("TRF2", i, k::trfln2(i), "a file number", 1, k::numfl);
    }
    check_write_numbers();
    check_numbers("DSCN", k::dscsn, k::numds, "a coefficient number", 1, k::numcs);

    // Hands back the setting saved on entry, after the last read and check.
    vtseha(eha, errmes);
}

// Gives code outside this file the range check used above. No markers are accepted, so only first
// to last passes, and the stop names the caller.
void check_table_number(std::string_view header, std::int32_t row, std::int32_t value, std::string_view what,
                        std::int64_t first, std::int64_t last, std::string_view caller) {
    check_number(header, row, value, what, first, last, {}, caller);
}

// Reads the variable and equation tables when pgdoeq is set and the complementarity headers in
// every case. It needs the set, coefficient and variable counts in place, since the numbers read
// here are held against them straight away.
void kxrxt2(std::int32_t axtun, std::string_view caller, bool pgdoeq, bool pgdsim, std::string& errmes) {
    (void)caller;
    constexpr std::string_view name2 = "KXRXT2";
    vt_callinfo::scope trace(name2);
    std::string eha(5, ' ');
    vteha(eha, errmes);
    vtseha("off", errmes);
    // The fourth member replaces the default name, so a wrong header size is reported under
    // KXRXT2.
    table_reader r{axtun, errmes, {}, name2};

    if (pgdoeq && k::numvc > 0) {
        const std::int32_t n = k::numvc, b = k::mmnvc;
        r.strings("VCNM", 15, n, k::vcnam, b);
        r.letters("VCST", n, k::vcstat);
        r.ints("VNIN", n, k::vcnind, b);
        // The starts depend only on the counts and on the length nvcstn, so an impossible file is
        // stopped before the set list itself is read.
        argument_starts(name2, "VNIN", n, k::vcnind, k::nvcstn, k::vcstnp);
        r.ints("VSTN", k::nvcstn, qrinc1::vcstn, qrinc1::dvcstn);
        r.letters("VCPG", n, k::vcpgch);
        r.strings("VCLB", 80, n, k::vclb, b);
        r.ints("NCSV", n, k::ncsmvc, b);
        r.ints("CSMV", k::tcsmvc, qrinc1::csmvc, qrinc1::dcsmvc);
        r.ints("VCLV", n, k::vclev, b);
        r.strings("VCLC", 16, n, k::vclevc, b);
        r.letters("VCVT", n, k::vcvpqtype);
        r.ints("VCBE", n, k::vcbseq, b);
        // Unlike most of the checks in kxrxt1, these can follow the reads at once, because the set
        // and coefficient counts were known beforehand.
        check_numbers("VSTN", qrinc1::vcstn, k::nvcstn, "a set number", 1, k::numst, {}, name2);
        check_numbers("CSMV", qrinc1::csmvc, k::tcsmvc, "a coefficient number", 1, k::numcs, {}, name2);
        // VCLV numbers the coefficient that holds each variable's levels values.
        check_numbers("VCLV", k::vclev, n, "a coefficient number (0 or less for none)", INT32_MIN, k::numcs, {},
                      name2);
        // The VPQ types of the condensed variables, in variable order; the count must come out
        // at numcvc, and no entry is written past it.
        std::int32_t kc = 0;
        // The test comes before the write. With numcvc of 2 and three 'c' variables, kc becomes 3
        // and the loop ends with two entries stored, and the comparison below then sees 3 against
        // 2. Too few variables leave kc below numcvc and are caught by the same comparison.
        for (std::int32_t i = 1; i <= n; ++i) {
            if (k::vcstat(i) != 'c') continue;
            if (++kc > qrinc1::numcvc) break;
            qrinc1::cvcvpqtype(kc) = k::vcvpqtype(i);
        }
        if (kc != qrinc1::numcvc) {
            // Counted afresh because kc stops at one past numcvc; the message is to give the full
            // number of condensed variables in the file.
            std::int32_t ncond = 0;
            for (std::int32_t i = 1; i <= n; ++i) ncond += k::vcstat(i) == 'c' ? 1 : 0;
            vt_output::vt_to_out_n(
                vt_output::out_mode::terminal, 0, "\\\\n %% The Auxiliary Statement file gives NUMCVC as ",
                std::to_string(qrinc1::numcvc), ", but header 'VCST' of the Auxiliary Table file has ",
                std::to_string(ncond), " condensed variables.");
            termination::error_stop(name2, "E-KCVC/NUMCVC problem", termination::prog_err_id);
            return;
        }
        // Asked for only when simulating, and placed after the test of numcvc so that the
        // condensed count is already known to agree.
        if (pgdsim && !argument_lists_fit(n)) return;
        r.letters("VCTP", n, k::vctp);
        r.letters("VCHO", n, k::vchasios);
        if (pgdsim || pgdoeq) {
            // These two headers have a row for each variable in the simulation's lists and not for
            // each variable of the model, hence the different counts.
            r.letters("CVTP", qrinc1::numcvc, qrinc1::cvctp);
            r.letters("BVTP", qrinc1::numbvc, qrinc1::bvctp);
        }
    }

    if (pgdoeq && k::numeq > 0) {
        const std::int32_t n = k::numeq, b = k::mmneq;
        r.strings("EQNM", 20, n, k::eqnam, b);
        r.strings("EQLB", 80, n, k::eqlb, b);
        r.letters("EQST", n, k::eqstat);
        r.ints("ENIN", n, k::eqnind, b);
        // Repeats for equations what was done for variables: counts are turned into starts and
        // held against neqstn before the set list is read.
        argument_starts(name2, "ENIN", n, k::eqnind, k::neqstn, k::eqstnp);
        r.ints("ESTN", k::neqstn, k::eqstn, k::deqstn);
        r.letters("EQPG", n, k::eqpgch);
        r.ints("ENSB", n, k::eqnsubmat, b);
        check_numbers("ESTN", k::eqstn, k::neqstn, "a set number", 1, k::numst, {}, name2);
        // The next three lists are sized by counts from the statement file. 'VOIN' and 'VOSI'
        // share one count, so they have the same number of rows.
        r.ints("EOIN", k::topeqoccinfo, k::eqoccinfo, k::dimeqoccinfo);
        r.ints("VOIN", k::topvcoccinfo, k::vcoccinfo, k::dimvcoccinfo);
        r.ints("VOSI", k::topvcoccinfo, k::vcoccsinfo, k::dimvcoccinfo);
        // The condensed equations: their names, and the table of their real information.
        k::numceq = 0;
        for (std::int32_t i = 1; i <= n; ++i)
            if (k::eqstat(i) == 'c') ++k::numceq;
        if (!k::ceqnam.allocate(k::numceq)) {
            vt_tables::stop_alloc("KXRXT2", errmes);
            return;
        }
        std::int32_t kc = 0;
        for (std::int32_t i = 1; i <= n; ++i)
            if (k::eqstat(i) == 'c') k::ceqnam(++kc) = k::eqnam(i);
        // One cell for each pair of a condensed equation and a condensed variable. The product is
        // formed in 64 bits: 50000 of each make 2500000000, more than a 32-bit integer holds.
        const std::int64_t cells = std::int64_t{k::numceq} * std::max(qrinc1::numcvc, 0);
        if (!k::ceqrinfo.allocate(cells)) {
            vt_tables::stop_alloc("KXRXT2", errmes);
            return;
        }
        // Every cell starts at -1, so none is left with whatever the allocation contained. With no
        // cells the range is empty and nothing is written.
        std::fill(k::ceqrinfo.data(), k::ceqrinfo.data() + cells, -1.0f);
    }

    // Complementarities, always (also without any).
    {
        const std::int32_t n = qrcomp::numcp;
        // This header is a matrix of 11 rows with a column for each complementarity, which the
        // one-column reader does not handle. The size check and the read are therefore called
        // directly, in the same order as in the reader: check first, then read if n is above 0.
        check_aux_header(axtun, name2, "CPIN", 11, n, 0);
        if (n > 0) getimc(axtun, "CPIN", qrcomp::cpint, 11, qrcomp::mmncp, 11, n, r.lname, errmes);
        r.strings("CPCH", 63, n, qrcomp::cpchar, qrcomp::mmncp);
    }

    // Puts back the setting that was in force when the routine was entered.
    vtseha(eha, errmes);
}
