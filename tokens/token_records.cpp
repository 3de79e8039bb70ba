// Writing and reading token records in a statement store (file or array form).
#include "tokens/token_records.hpp"

#include <algorithm>
#include <cstring>

#include "platform/record_io.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "tokens/kdstack.hpp"

namespace {

// Writer tables: a type code's letter is at half its (aligned) position in the packed codes.
constexpr std::string_view int_codes = "rvarvvlnstineljnosi*j*exdfmpnp";
// Each letter pairs with the two-character code at the same index in int_codes: "in" is pair 5
// counting from 0, so it is stored under I. Inserting a code means inserting its letter at the
// same place, and giving the reader tables a matching entry.
constexpr std::string_view int_letters = "CAVFSIEJoijedmn";
constexpr std::string_view text_codes = "oprcfnhdlg$p";
constexpr std::string_view text_letters = "ORfHLp";
// Reader tables.
constexpr std::string_view int_read_letters = "IJijESVACFedmn";
constexpr std::string_view int_read_codes = "inini*i*elstvvarrvlnexdfmpmp";
constexpr std::string_view text_read_letters = "OXRfHLp";
// O and X both read as "op"; the letter itself then tells kdnxpt2 whether the stored name is
// complete or has to be expanded.
constexpr std::string_view text_read_codes = "opoprcfnhdlg$p";
// Long operators: the three stored characters and the full names.
constexpr std::string_view cop = "RSUVSUESUEALBREEREBWREWRBDIEDIBFAEFABCOECORPREPRMAXEMAMINEMIISUIPRIMAIMIBIC";
// Entry n, five characters with blank padding, is the full name of the three-character entry n of
// cop. The two strings must grow together, and the first three letters of a new long operator must
// differ from those already listed.
constexpr std::string_view xop =
    "RSUM VSUM ESUM EALL BREADEREADBWRITEWRITBDISPEDISPBFARGEFARGBCONDECONDRPRODEPRODMAXS EMAXSMINS EMINSISUM "
    "IPRODIMAXSIMINSBICE ";
constexpr std::size_t max_text = 253;
constexpr char nul = '\0';

// Steps by whole pairs, so a match across two neighbours does not count: "va" occurs in "rvarvv"
// at position 1 but is not a code there. A code that is not exactly two characters long matches
// nothing and gives npos.
std::size_t aligned_find(std::string_view codes, std::string_view code) {
    for (std::size_t p = 0; p + 2 <= codes.size(); p += 2)
        if (codes.substr(p, 2) == code) return p / 2;
    return std::string_view::npos;
}

// Reports first and then ends the run. Callers depend on it not returning: get_record, for
// instance, indexes the array straight after its range check without an else branch.
[[noreturn]] void internal_stop(std::string_view routine, std::string_view text) {
    termination::error_stop(routine, text, termination::prog_err_id);
    termination::vtstop(text);
}

// The record at pos of the store (blank-padded).
tkrec get_record(std::int32_t unit, std::int32_t dim, const tkstore& array, std::int32_t pos, std::string& errmes) {
    // The string must have four characters before the call, since kdgtrc takes the number of
    // characters to read from its size.
    if (unit != 0) {
        std::string r(4, ' ');
        kdgtrc(unit, pos, r, errmes);
        return {r[0], r[1], r[2], r[3]};
    }
    // The position has to fit both the declared dim and the real size of the array, as the two are
    // passed separately and need not agree.
    if (pos < 1 || pos > dim || pos > array.size()) internal_stop("KDNXPT2", "E-MAXPOS too small");
    return array(pos);
}

// The explicit length matters: a text record may hold NUL characters after its text, and the array
// has no terminator.
std::string as_text(const tkrec& r) { return std::string(r.data(), 4); }

}  // namespace

// ---- direct-access records -------------------------------------------------------------------

void kdgtrc(std::int32_t unit, std::int64_t recno, std::string& record, std::string& errmes) {
    std::string msg;
    const int ios = vtio::direct_read(unit, recno, record.data(), record.size(), msg);
    if (ios != 0) termination::error_stop("KDGTRC", errmes, termination::read_err_id, ios, unit);
}

void kdptrc(std::int32_t unit, std::int64_t recno, std::string_view record, std::string& errmes) {
    std::string msg;
    const int ios = vtio::direct_write(unit, recno, record.data(), record.size(), msg);
    if (ios != 0) termination::error_stop("KDPTRC", errmes, termination::write_err_id, ios, unit);
}

// ---- writing ---------------------------------------------------------------------------------

void kdttk0(std::int32_t unit, std::int32_t dim, std::string_view dname, tkstore& array, std::int32_t stpos,
            std::string_view tktp, std::int32_t tkint, std::string_view tkchar, std::int32_t& nrec, bool prelim,
            std::string& errmes) {
    constexpr std::string_view name = "KDTTK0";
    // An array write may start at dim + 1, just past a full store. This lets a preliminary call
    // count the records before the store is enlarged; the room check further down covers the real
    // write. The sum is formed in 64 bits so that the largest dim cannot overflow.
    const bool in_array = unit == 0;
    // 1. where
    if (in_array && (stpos < 1 || stpos > static_cast<std::int64_t>(dim) + 1))
        internal_stop(name, "E-Impossible starting position");

    // 2.-4. the records
    std::vector<tkrec> recs;
    bool too_large = false;
    const std::string_view code = tktp.substr(0, std::min<std::size_t>(2, tktp.size()));
    // Integer tokens: the decimal text, minus sign included, goes after the letter. Up to three
    // characters fit in one record, so -12 with type "in" becomes "I-12".
    if (const std::size_t li = aligned_find(int_codes, code); li != std::string_view::npos) {
        const char letter = int_letters[li];
        const std::string text = std::to_string(tkint);
        if (text.size() <= 3) {
            tkrec r = blank_tkrec;
            r[0] = letter;
            std::memcpy(r.data() + 1, text.data(), text.size());
            recs.push_back(r);
        } else {
            // A longer number leaves two characters here and marks the fourth place with '*',
            // which tells kdnxti to read one more record. For example 12345 becomes "I12*" and
            // "345 ", and -1234 becomes "I-1*" and "234 ".
            recs.push_back({letter, text[0], text[1], '*'});
            tkrec r2 = blank_tkrec;
            std::memcpy(r2.data(), text.data() + 2, std::min<std::size_t>(4, text.size() - 2));
            recs.push_back(r2);
            // Two records hold at most six characters, sign included. For a longer number only the
            // first record is kept; a real write stores it and then stops at the end of the
            // function, while a preliminary call just returns the count.
            too_large = text.size() > 6;
            if (too_large) recs.resize(1);
        }
    } else if (const std::size_t ti = aligned_find(text_codes, code); ti != std::string_view::npos) {
        char letter = text_letters[ti];
        std::string_view text = tkchar;
        if (code == "$p") text = " ";
        if (text.size() > max_text) internal_stop(name, "E-TKCHA2 too short");
        // Operators take exactly one record. A name of four or more characters before its first
        // blank keeps only three and gets the letter X: "RSUM" is stored as "XRSU", whereas "MAX"
        // is stored as "OMAX". The reader restores the rest from cop and xop, so a long name
        // missing there cannot be read back.
        if (code == "op") {
            const std::size_t blank = text.find(' ');
            if ((blank != std::string_view::npos && blank >= 4) || (blank == std::string_view::npos && text.size() > 3))
                letter = 'X';
            tkrec r = blank_tkrec;
            r[0] = letter;
            std::memcpy(r.data() + 1, text.data(), std::min<std::size_t>(3, text.size()));
            recs.push_back(r);
        } else {
            // first record: the letter and buffer positions 1..3, NUL after the text
            const std::size_t len = text.size();
            // NUL marks the unused places so that kdnxtc can recover a short length: a
            // two-character text ends in one NUL and reads back with lchar 2. Blanks could not
            // serve, as they may belong to the text.
            tkrec r{letter, nul, nul, nul};
            std::memcpy(r.data() + 1, text.data(), std::min<std::size_t>(3, len));
            recs.push_back(r);
            // Seven characters need (7 - 1) / 3 + 1 = 3 records, holding 3, 3 and 1. Continuations
            // are padded with blanks, not NUL, so that text reads back with lchar 9. Testing len >
            // 3 first also keeps len - 1 from wrapping round for an empty text.
            for (std::size_t k = 2; len > 3 && k <= (len - 1) / 3 + 1; ++k) {
                tkrec c = blank_tkrec;
                c[0] = '*';
                const std::size_t from = 3 * (k - 1);
                std::memcpy(c.data() + 1, text.data() + from, std::min<std::size_t>(3, len - from));
                recs.push_back(c);
            }
        }
    } else {
        internal_stop(name, "E-Unexpected TKTP");
    }

    // 5. room
    nrec = static_cast<std::int32_t>(recs.size());
    // A preliminary call returns here with nothing written. For an array nrec then holds the count
    // that kdttk uses to find the room needed; for a file it is 0.
    if (in_array) {
        if (prelim) return;
        incpar(stpos + nrec - 1, std::min<std::int64_t>(dim, array.size()), dname, errmes);
    } else {
        nrec = 0;
        if (prelim) return;
    }
    // 6.-7. write
    for (std::size_t k = 0; k < recs.size(); ++k) {
        const std::int32_t pos = stpos + static_cast<std::int32_t>(k);
        if (in_array) array(pos) = recs[k];
        else kdptrc(unit, pos, std::string_view(recs[k].data(), 4), errmes);
    }
    nrec = static_cast<std::int32_t>(recs.size());
    if (too_large) internal_stop(name, "E-TKINT too large");
}

// Chooses the store. A file is written directly; the named arrays are first sized with a
// preliminary kdttk0 call, so that the shortage is reported or the stack enlarged before any
// record is written.
void kdttk(std::int32_t unit, const std::int32_t& dim, std::string_view dname, tkstore& array, std::int32_t stpos,
           std::string_view tktp, std::int32_t tkint, std::string_view tkchar, std::int32_t& nrec,
           std::string& errmes) {
    constexpr std::string_view name = "KDTTK";
    if (unit != 0) {
        kdttk0(unit, dim, dname, array, stpos, tktp, tkint, tkchar, nrec, false, errmes);
        return;
    }
    const std::string_view dn = vt::trim_right(dname);
    std::int32_t nrec0 = 0;
    if (dn == "MMREC") {
        kdttk0(unit, dim, dname, array, stpos, tktp, tkint, tkchar, nrec0, true, errmes);
        if (dim < stpos + nrec0 - 1) {
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                                   " KDTTK. STPOS=", m_str::str_from_int(stpos),
                                   ", NREC0=", m_str::str_from_int(nrec0), ", DNAME=MMREC");
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, " But DIM=", m_str::str_from_int(dim));
            internal_stop(name, "E-Not enough room in REC [declared in KXPE3T?]");
        }
        kdttk0(unit, dim, dname, array, stpos, tktp, tkint, tkchar, nrec, false, errmes);
        return;
    }
    if (dn == "MMVESK" || dn == "MMOESK") {
        const bool values = dn == "MMVESK";
        kdttk0(unit, dim, dname, array, stpos, tktp, tkint, tkchar, nrec0, true, errmes);
        // The last position the token will occupy: two records from 100 need 101. If dim is
        // smaller, twice that, 202, is passed through stack_size as the requested size, with 101
        // as the requirement.
        const std::int32_t need = stpos + nrec0 - 1;
        if (dim < need) {
            if (values) kdstack::kdavek("d", stack_size(2 * std::int64_t{need}), need, errmes);
            else kdstack::kdaoek("d", stack_size(2 * std::int64_t{need}), need, errmes);
        }
        // dim is a reference to the stack's size variable, so this call sees the enlarged value.
        // Copying dim before the growth step would make the range and room checks use the old
        // size. The records go to the stack selected by dname, not to the array argument.
        kdttk0(unit, dim, dname, values ? kdstack::vesk : kdstack::oesk, stpos, tktp, tkint, tkchar, nrec, false,
               errmes);
        if (nrec != nrec0) internal_stop(name, "E-NREC problem");
        return;
    }
    // any other store: the placeholder of the statement parser
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Subroutine '", "KDTTK9",
                           "' should not be called in this setting.");
    errmes = "E-Routine should not be called";
    termination::print_original_err_format("KDTTK9", errmes);
}

// Unlike kdttk, this accepts any dname and never enlarges a store; the room check is the one
// inside kdttk0.
void kdttk1(std::int32_t unit, const std::int32_t& dim, std::string_view dname, tkstore& array, std::int32_t stpos,
            std::string_view tktp, std::int32_t tkint, std::string_view tkchar, std::int32_t& nrec,
            std::string& errmes) {
    vt_callinfo::scope trace("KDTTK1");
    kdttk0(unit, dim, dname, array, stpos, tktp, tkint, tkchar, nrec, false, errmes);
}

// ---- reading ---------------------------------------------------------------------------------

void kdnxti(std::int32_t unit, std::int32_t dim, const tkstore& array, std::int32_t stpos, std::int32_t maxpos,
            std::string_view curcon, std::int32_t& tkint, std::int32_t& nread, std::string& errmes) {
    if (maxpos < stpos) {
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "KDNXTI. STPOS=", m_str::str_from_int(stpos),
                               ", MAXPOS=", m_str::str_from_int(maxpos), ", CURCON=\"",
                               vt::trim_right(curcon), "\"");
        internal_stop("KDNXTI", "E-MAXPOS too small");
    }
    const std::string cur = vt::pad(curcon.substr(0, std::min<std::size_t>(4, curcon.size())), 4);
    std::int32_t factor = 1;
    std::size_t first = 1;  // 0-based position of the first digit
    // A sign takes up the first payload place, so the digits start one later; it is applied only
    // after both records have been joined.
    if (cur[1] == '-') {
        factor = -1;
        first = 2;
    } else if (cur[1] == '+') {
        first = 2;
    }
    std::int64_t v = 0;
    auto take = [&](std::string_view chars) {
        for (char c : chars) {
            if (c == ' ') break;
            v = 10 * v + (c - '0');
        }
    };
    // For "I12*" and "345 " the first take leaves 12 and the second carries on to 12345; the '*'
    // itself is excluded by the length 3 - first. nread tells the caller how many records to skip.
    if (cur[3] == '*') {
        // the continuation belongs to the token: read even beyond maxpos, never beyond the store
        const tkrec next = get_record(unit, dim, array, stpos + 1, errmes);
        take(std::string_view(cur).substr(first, 3 - first));
        take(std::string_view(next.data(), 4));
        nread = 2;
    } else {
        take(std::string_view(cur).substr(first));
        nread = 1;
    }
    tkint = static_cast<std::int32_t>(factor * v);
}

void kdnxtc(std::int32_t unit, std::int32_t dim, const tkstore& array, std::int32_t stpos, std::int32_t maxpos,
            std::string& curcon, std::string& chr, std::int32_t& lchar, std::int32_t& nread, std::string& errmes) {
    if (maxpos < stpos) internal_stop("KDNXTC", "E-MAXPOS too small");
    const std::size_t width = chr.size();
    std::string collected;
    lchar = 0;
    nread = 1;
    curcon = vt::pad(curcon.substr(0, std::min<std::size_t>(4, curcon.size())), 4);
    for (;;) {
        // Each record adds its three payload characters, padding included. Unlike an integer, a
        // text is cut off at maxpos even if a continuation follows. Otherwise the loop ends at the
        // first record not starting with '*', which belongs to the next token and is not counted
        // in nread.
        collected.append(curcon, 1, 3);
        lchar += 3;
        if (stpos + nread > maxpos) break;
        const tkrec next = get_record(unit, dim, array, stpos + nread, errmes);
        curcon = as_text(next);
        if (curcon[0] != '*') break;
        if (static_cast<std::size_t>(lchar) >= width) internal_stop("KDNXTC", "E-No room for continuation");
        ++nread;
    }
    // Whole records are counted before trailing NULs are dropped, so chr needs at least three
    // places even for a one-character text. A width of 80 holds 26 records, or 78 characters: a
    // 27th makes 81 and stops here.
    if (static_cast<std::size_t>(lchar) > width) internal_stop("KDNXTC", "E-CHAR not long enough");
    while (lchar > 0 && collected[static_cast<std::size_t>(lchar - 1)] == nul) --lchar;
    chr = vt::pad(collected.substr(0, static_cast<std::size_t>(lchar)), width);
}

void kdnxpt2(std::int32_t unit, std::int32_t dim, const tkstore& array, std::int32_t stpos, std::int32_t maxpos,
             std::int32_t& nxtpos, std::string& tktp, std::int32_t& tkint, std::string& tkop, std::int32_t& tkos,
             std::string& chr, std::int32_t& lchar, std::string& errmes) {
    constexpr std::string_view name = "KDNXPT2";
    if (stpos > maxpos) internal_stop(name, "E-MAXPOS too small");
    std::string curcon = as_text(get_record(unit, dim, array, stpos, errmes));
    const char letter = curcon[0];
    std::int32_t nread = 0;
    // The first character alone decides how the token is decoded. Starting on a continuation or an
    // offset record is therefore an error, so callers should move on by nxtpos and not by one
    // record.
    if (const std::size_t li = int_read_letters.find(letter); li != std::string_view::npos && letter != nul) {
        tktp = std::string(int_read_codes.substr(2 * li, 2));
        kdnxti(unit, dim, array, stpos, maxpos, curcon, tkint, nread, errmes);
        lchar = 1;
        chr.assign(chr.size(), ' ');
        tkos = 0;
        // These letters must be followed by an o record with the offset: "J3  " and "o-1 " give
        // type "in", tkint 3, tkos -1 and a nxtpos two records on. The offset is looked for after
        // nread records, since the number before it may take two.
        if (letter == 'J' || letter == 'j' || letter == 'n') {
            const std::int32_t opos = stpos + nread;
            const std::string orec = as_text(get_record(unit, dim, array, opos, errmes));
            if (orec[0] != 'o') internal_stop(name, "E-Expected offset");
            std::int32_t n2 = 0;
            // The limit is raised to opos because the offset belongs to the token even when maxpos
            // falls between them; kdnxti would otherwise stop. nxtpos can thus end up more than
            // one past maxpos.
            kdnxti(unit, dim, array, opos, std::max(maxpos, opos), orec, tkos, n2, errmes);
            nread += n2;
        }
    } else if (const std::size_t ti = text_read_letters.find(letter); ti != std::string_view::npos && letter != nul) {
        tktp = std::string(text_read_codes.substr(2 * ti, 2));
        kdnxtc(unit, dim, array, stpos, maxpos, curcon, chr, lchar, nread, errmes);
        tkint = 0;
        tkos = 0;
    } else {
        termination::error_stop(name, "E-Unexpected next token: \"" + std::string(curcon) + "\"",
                                termination::prog_err_id);
        return;
    }
    nxtpos = stpos + nread;

    if (tktp == "op") {
        const std::size_t width = tkop.size();
        tkop = vt::pad(std::string_view(chr).substr(0, std::min<std::size_t>(static_cast<std::size_t>(lchar), width)),
                       width);
        if (letter == 'X') {
            // The position in cop divided by 3 is the entry number, and 5 times that is its place
            // in xop: "IPR" is found at 63, entry 21, and characters 105 to 109 of xop are
            // "IPROD".
            const std::size_t p = cop.find(std::string_view(vt::pad(tkop, 3)).substr(0, 3));
            if (p == std::string_view::npos) internal_stop(name, "E-Unexpected operator:" + tkop);
            tkop = vt::pad(vt::trim_right(xop.substr((p / 3) * 5, 5)), width).substr(0, width);
        }
    }
}

void kdnxpt(std::int32_t unit, std::int32_t dim, const tkstore& array, std::int32_t stpos, std::int32_t maxpos,
            std::int32_t& nxtpos, std::string& tktp, std::int32_t& tkint, std::string& tkop, std::int32_t& tkos,
            std::string& chr, std::int32_t& lchar, std::string& errmes) {
    kdnxpt2(unit, dim, array, stpos, maxpos, nxtpos, tktp, tkint, tkop, tkos, chr, lchar, errmes);
    // Must follow the decoding, because the replacement compares full names and an X record holds
    // only three letters until kdnxpt2 has expanded it.
    if (tktp == "op") real_operator_form(tkop);
}

void real_operator_form(std::string& tkop) {
    static constexpr std::pair<std::string_view, std::string_view> real_forms[] = {
        {"BICE", "BCE"}, {"IMAXS", "MAXS"}, {"IMINS", "MINS"}, {"IPROD", "RPROD"}, {"ISUM", "RSUM"}};
    const std::string_view op = vt::trim_right(tkop);
    // The whole trimmed name has to match, so EMAXS is not touched by the IMAXS entry. No
    // replacement is itself a name to be replaced, so one pass is enough.
    for (const auto& [from, to] : real_forms)
        if (op == from) {
            tkop = vt::pad(to, tkop.size());
            return;
        }
}

void kdtoix(std::int32_t expun, std::int32_t dexp, const tkstore& exparr, std::int32_t start, std::int32_t end,
            std::string_view sptktp, std::string_view logval, std::int32_t dlog, vt::array1<std::string>& logarr,
            std::string& errmes) {
    constexpr std::string_view name = "KDTOIX";
    vt_callinfo::scope trace(name);
    std::int32_t nxtpos = start;
    // The 24 places of chr also limit the texts in the scanned range: one that needs more than
    // eight records stops the run in kdnxtc, even if its type is not the one sought.
    std::string tktp(2, ' '), tkop(6, ' '), chr(24, ' ');
    do {
        std::int32_t tkint = 0, tkos = 0, lchar = 0, pos = nxtpos;
        // The limit is at least pos, so the first token is read even when start is greater than
        // end. A token that begins at or before end is handled, and the loop ends once nxtpos has
        // passed end.
        kdnxpt(expun, dexp, exparr, pos, std::max(end, pos), nxtpos, tktp, tkint, tkop, tkos, chr, lchar, errmes);
        // The comparison uses the reader's codes, so "in" finds indexes with and without offset,
        // while the writer's "jn" would match nothing.
        if (tktp == vt::pad(sptktp, 2).substr(0, 2)) {
            if (tkint < 1 || tkint > dlog || tkint > logarr.size()) internal_stop(name, "E-TKINT out of range");
            logarr(tkint) = std::string(logval);
        }
    } while (nxtpos <= end);
}
