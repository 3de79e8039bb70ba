// Reading and writing set mappings (kxrmpe, kxwmap).
#include "datastatements/set_mappings.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <vector>

#include "datastatements/comment_blocks.hpp"
#include "files/close_position.hpp"
#include "files/prompted_input.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/typed_get_put.hpp"
#include "memory/kxrun1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "platform/record_io.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_say.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "sets/subset_relation.hpp"
#include "textdata/hmd_parser.hpp"
#include "textdata/mapping_writer.hpp"

namespace {

namespace k = kdkxcom1;
// Names are cut or blank-padded to the width of the element store, so that those read from a file
// or the terminal compare with the stored ones.
constexpr std::int32_t name_width = qrinc3::stel_width;
// Room for the sets of one SUBSET chain; kdsmis is told this limit and subset_chain cuts the level
// to it.
constexpr std::int32_t chain_capacity = 60;
constexpr std::size_t lname_width = 70;
constexpr std::int32_t largest_four_digits = 9999;

// The default class is a program error. Callers pass user_err_id where the input data or the
// user's choice is at fault. The abort keeps the function from returning, which code after a stop
// relies on.
[[noreturn]] void stop(const char* rout, std::string& errmes, std::string text,
                       std::int32_t cls = termination::prog_err_id) {
    errmes = std::move(text);
    termination::error_stop(rout, errmes, cls);
    std::abort();
}

using vt_output::say;

std::string trim(std::string_view s) { return std::string(vt::trim(s)); }

std::string name_of_set(std::int32_t s) { return trim(k::stnam(s)); }

// stadd(s) is the store position of the set's first element, so with a start of 101 element 3 is
// at 103. The caller must give an i inside the set, as it is not checked here.
std::string element_name(std::int32_t s, std::int64_t i) { return trim(qrinc3::stel(k::stadd(s) + i - 1)); }

// The mapping's integer storage, positions 1..size.
std::span<std::int32_t> mapping_storage(const char* rout, std::int32_t csno, std::string& errmes) {
    tpcsvcrpointers r;
    tpcsvcdpointers d;
    tpcsvcipointers i;
    tpcscpointers c;
    kxctp(csno, r, d, i, c, errmes);
    // Takes the first integer view that has storage, whatever its rank, as one run of values. The
    // span does not own them: what kxrmpe writes through it goes straight into the coefficient.
    for (auto& v : i.values)
        if (v.first != nullptr) return {v.first, static_cast<std::size_t>(v.count())};
    stop(rout, errmes, "E-No integer storage for the set mapping");
}

// The statement's header of the terminal-input work file: the READ's row in four digits.
std::string work_header(const char* rout, std::int32_t rdno, std::string& errmes) {
    // Row 27 becomes "0027". A larger row than 9999 would not fit a four-character header, so it
    // stops.
    if (rdno < 0 || rdno > largest_four_digits) stop(rout, errmes, "E-Not enough headers", termination::user_err_id);
    const std::string h = std::to_string(rdno);
    return std::string(4 - h.size(), '0') + h;
}

// The SUBSET chain from the small set up to the declared set (none when they are the same).
std::vector<std::int32_t> subset_chain(const char* rout, std::string_view chainname, std::int32_t small,
                                       std::int32_t full, std::int32_t numsstouse, bool ignorepostsimss,
                                       std::string& errmes) {
    // An empty chain tells the callers that positions in the small set are already positions in
    // the declared set.
    if (small == full) return {};
    vt::array1<std::int32_t> chain(chain_capacity, 0);
    bool isok = false;
    std::int32_t level = 0;
    kdsmis(small, full, ignorepostsimss, k::mmnss, numsstouse, k::ssltsn, k::ssbgsn, isok, level, chain_capacity,
           chainname, 0, chain, errmes);
    if (!isok) {
        say("ArgSetNo(1)=" + std::to_string(small) + ", FullArgSetNo(1)=" + std::to_string(full));
        stop(rout, errmes, "E-Not a subset");
    }
    // The clamp keeps the copied range inside the array whatever level comes back.
    return std::vector<std::int32_t>(chain.data(), chain.data() + std::clamp(level, 0, chain_capacity));
}

// Position in the declared set of element p of the small set, along the chain.
std::int64_t along(const char* rout, const std::vector<std::int32_t>& chain, std::int32_t p, std::int32_t small,
                   std::string& errmes) {
    // No steps to take: p is already the position in the declared set.
    if (chain.empty()) return p;
    // The small set's type decides how step_along is called for the whole chain; a type other than
    // 'n' or 'i' stops before a step is taken.
    const char tp = k::sttp(small);
    if (tp != 'n' && tp != 'i') stop(rout, errmes, std::string("E-Unexpected SSTP: ") + tp);
    std::int32_t q = p;
    // The result of one step is the input of the next, so the chain must run upwards from the
    // small set. If element 2 is at 5 in the middle set and that one at 9 in the declared set, 2
    // becomes 5 and then 9.
    for (std::int32_t ss : chain) q = subset_maps::step_along(ss, q, tp == 'i', rout);
    return q;
}

// The element store as 12-character strings, for the text writers that take them so.
vt::array1<std::string> element_strings() {
    // Copies the whole store, with one blank entry if the store is empty, so that the array has at
    // least one element.
    vt::array1<std::string> out(std::max<std::int64_t>(qrinc3::stel.size(), 1), std::string(name_width, ' '));
    for (std::int64_t i = 1; i <= qrinc3::stel.size(); ++i) out(i) = std::string(qrinc3::stel(i));
    return out;
}

}  // namespace

// ---- READ ------------------------------------------------------------------------------------

void kxrmpe(std::int32_t igno, std::int32_t& actun, const vt::array1<std::int32_t>& fullargsetno,
            const vt::array1<std::int32_t>& argsetno, const vt::array1<std::int32_t>& argeltno, std::int32_t numsstouse,
            bool ignorepostsimss, std::string& dftopt, std::string& errmes) {
    // The names come from the terminal, a header-array file or a text file, and each source leaves
    // ntruse of them in list. The common end then looks every name up in the codomain and stores
    // its number at the element's position in the declared set.
    constexpr const char* rout = "KXRMPE";
    vt_callinfo::scope ci(rout);
    // 1-2. The mapping, its file and what is read.
    dftopt = "   ";
    const std::int32_t rdno = k::igtbn(igno), csno = k::rdcsn(rdno);
    if (!(k::csmpdm(csno) >= 1 && k::cstp(csno) == 'i')) stop(rout, errmes, "E-Expect set mapping here");
    const std::int32_t flno = k::rdfln(rdno);
    // Padding and then cutting gives exactly four characters, so a missing header is four blanks
    // and leads to the text-file branch.
    std::string readheader = vt::pad(k::rdhd(rdno), 4).substr(0, 4);
    const std::int32_t eltno = argeltno(1), small = argsetno(1), full = fullargsetno(1);
    // A fixed element needs one name, otherwise there is one for each element of the small set: a
    // subset of 4 elements expects 4 strings.
    const std::int32_t ntruse = eltno > 0 ? 1 : k::ssz(small);
    const std::int32_t domset = k::csmpdm(csno), codsetno = k::csmpcd(csno);
    const std::int32_t codsiz = k::ssz(codsetno);
    const std::string csname = trim(k::csnam(csno));
    std::string what = csname;
    if (eltno > 0) what += "(\"" + element_name(domset, eltno) + "\")";
    else if (small != full) what += "(" + name_of_set(small) + ")";
    say("\\\\n Reading the values of set mapping '" + what.substr(0, std::min<std::size_t>(what.size(), 80)) + "'");

    // 3. The source.
    vt::array1<std::string> list(std::max(ntruse, 1), std::string(name_width, ' '));
    const bool terminal = flno == -1;
    // Names typed in the preliminary pass are not asked for again: they are read back from the
    // work file.
    const bool replay = terminal && kxrun1::fstpas && qrinc1::didpre;
    // Typed names are saved in the preliminary pass alone, and not when they have themselves just
    // come from the work file.
    const bool keep_typed = terminal && !replay && qrinc1::prelim;
    auto ask = [&]() {
        say("\\\\n Reading the set mapping '" + csname + "' which maps");
        say("  the set '" + name_of_set(domset) + "' into the set '" + name_of_set(codsetno) + "'.");
        if (eltno > 0) say("Just reading where the mapping maps the element \"" + element_name(domset, eltno) + "\".");
        else if (small != full) say("Just reading where the mapping maps the elements of \\\\n the subset " + name_of_set(small) + ".");
        say("\\\\n Expecting " + std::to_string(ntruse) + " character strings, all elements of\\\\n  the set '" +
            name_of_set(codsetno) + "'. Please input them one per line.");
        for (std::int32_t i = 1; i <= ntruse; ++i) {
            std::string s;
            vtincs(s, errmes, name_width);
            list(i) = vt::pad(s, name_width).substr(0, name_width);
        }
    };
    // Does not return, since stop does not; the reading code after a call can count on ntruse
    // strings.
    auto count_error = [&](std::int32_t found) {
        say("\\\\n %% Error reading elements for set mapping '" + csname + "'.");
        say("\\\\n  Expected " + std::to_string(ntruse) + " strings at header '" + trim(readheader) + "' but found " +
            std::to_string(found) + ".");
        stop(rout, errmes, "E-Unexpected number of strings", termination::user_err_id);
    };
    // A replay is turned into a header-array read: actun, which the caller sees changed, becomes
    // the work file, and the non-blank header leads into that branch below. Rewinding lets the
    // lookup start at the beginning of the file.
    if (replay) {
        actun = qrinc1::rdtun;
        readheader = work_header(rout, rdno, errmes);
        vtrew(qrinc1::rdtun, errmes);
    }
    if (terminal && !replay) {
        ask();
    } else if (!vt::trim(readheader).empty()) {
        // 4. Header-array file.
        char found = ' ';
        std::int32_t numdim = 0, total = 0;
        std::array<std::int32_t, vtbas2::max_ha_args> dimsz{};
        // Fetches type and size before the strings, so that wrong data is reported before getcvn
        // fills list.
        hahmd7(actun, readheader, true, false, false, 'c', found, numdim, dimsz, total, errmes);
        if (found == 'r' || found == 'i') {
            const std::string kind = found == 'r' ? "real" : "integer";
            say("\\\\n Expected character data, found " + kind + " data");
            say("  at header '" + trim(readheader) + "'.");
            stop(rout, errmes, "E-Expected character data, found " + kind + " data", termination::user_err_id);
        }
        if (found != 'c') {
            say("\\\\n Unexpected data type at header '" + trim(readheader) + "'.");
            stop(rout, errmes, std::string("E-Unexpected data type: ") + found);
        }
        if (total != ntruse) count_error(total);
        std::int32_t nsread = 0, chl = 0;
        std::string lname;
        getcvn(actun, readheader, list, static_cast<std::int32_t>(list.size()), 1, nsread, chl, lname, errmes);
        // chl is the string length on the file. With a length of 8, the first 8 characters are
        // kept and the rest is filled with blanks; longer strings are cut to name_width.
        for (std::int32_t i = 1; i <= ntruse; ++i)
            list(i) = vt::pad(std::string_view(list(i)).substr(0, static_cast<std::size_t>(std::clamp(chl, 0, name_width))), name_width);
    } else {
        // 6. Text file.
        vt::array1<std::int32_t> dimsz(15, 0), arg(15, 0);
        vt::array1<std::string> arge(15), nosets;
        std::int32_t numdim = 0, lengthstrings = 0;
        char dattp = 'c';
        bool imeof = false, isok = true, hdfnd = false, lnfnd = false, cffnd = false;
        std::string header(4, ' '), lname(lname_width, ' '), cs;
        std::string order(3, ' ');
        txhmdf(actun, dimsz, numdim, true, dattp, order, imeof, isok, lengthstrings, hdfnd, header, lnfnd, lname, false,
               cffnd, 0, 0, nosets, cs, arg, arge, errmes);
        // Hands the order found in the text header back to the caller; for the other sources
        // dftopt stays blank.
        dftopt = order;
        if (imeof) {
            termination::error_stop(rout, errmes, termination::end_in_read_err_id, std::nullopt, actun);
            std::abort();
        }
        if (!isok) {
            termination::error_stop(rout, errmes, termination::read_err_id, -1, actun);
            std::abort();
        }
        // Dimensions 2 and 3 give 6 strings. No dimensions give 0, not the empty product 1, so
        // such a header is not taken for a single string.
        std::int64_t count = numdim > 0 ? 1 : 0;
        for (std::int32_t d = 1; d <= numdim; ++d) count *= dimsz(d);
        // The product is compared in 64 bits; it is clamped just to fit the number shown in the
        // message.
        if (count != ntruse) count_error(static_cast<std::int32_t>(std::clamp<std::int64_t>(count, INT32_MIN, INT32_MAX)));
        // Tested before reading because a name cut to the store's width could match a different
        // element.
        if (lengthstrings > name_width) {
            say("\\\\n %% Error reading elements for set mapping '" + csname + "'.");
            say("\\\\n Found strings of length " + std::to_string(lengthstrings) + " but expect strings of length 12 or less.");
            stop(rout, errmes, "E-Unexpected length of strings", termination::user_err_id);
        }
        for (std::int32_t i = 1; i <= ntruse; ++i) {
            std::string line, msg;
            const int ios = vtio::read_line(actun, line, msg);
            if (ios == vtio::st_eof) {
                termination::error_stop(rout, errmes, termination::end_in_read_err_id, std::nullopt, actun);
                std::abort();
            }
            if (ios != 0) {
                termination::error_stop(rout, errmes, termination::read_err_id, ios, actun);
                std::abort();
            }
            // One string per record; characters beyond name_width are ignored and short lines are
            // padded.
            list(i) = vt::pad(std::string_view(line).substr(0, std::min<std::size_t>(line.size(), name_width)), name_width);
        }
    }

    // 8-9. The chain, the storage.
    const std::vector<std::int32_t> chain = eltno > 0 ? std::vector<std::int32_t>{}
                                                      : subset_chain(rout, "DSSDECN local to KXRMPE", small, full,
                                                                     numsstouse, ignorepostsimss, errmes);
    // Comes before mapping_storage, which stops when the coefficient has no integer storage.
    kxal1c(csno);
    const std::span<std::int32_t> values = mapping_storage(rout, csno, errmes);
    // 10. Look up and store each string.
    for (std::int32_t i = 1; i <= ntruse; ++i) {
        const std::string s = trim(list(i));
        bool found = false;
        std::int32_t pos = 0;
        // The search covers the codomain's stretch of the store, and pos is a position in the
        // whole store, not in the set.
        gicfd(s, static_cast<std::int32_t>(qrinc3::stel.size()), qrinc3::stel.view(), k::stadd(codsetno), codsiz, found, pos,
              errmes);
        if (!found) {
            say("\\\\n %% The element '" + s + "' is not in the codomain of\\\\n     the set mapping '" + csname + "'.");
            stop(rout, errmes, "E-Element not in codomain", termination::user_err_id);
        }
        // A fixed element is already numbered in the declared set; otherwise the i-th name belongs
        // to element i of the small set and is carried up the chain.
        const std::int64_t p = eltno > 0 ? eltno : along(rout, chain, i, small, errmes);
        if (p < 1 || p > static_cast<std::int64_t>(values.size()))
            stop(rout, errmes, "E-Position " + std::to_string(p) + " outside the storage of the set mapping");
        // The mapping holds element numbers within the codomain: if its names start at 41 and the
        // match is at 43, the value is 3.
        values[static_cast<std::size_t>(p - 1)] = pos - k::stadd(codsetno) + 1;
    }
    // 11. Typed strings kept for the first pass.
    if (keep_typed) {
        // The same header that a replay makes from rdno, so the later pass finds the strings of
        // this statement.
        const std::string header = work_header(rout, rdno, errmes);
        const std::string lname = vt::pad("Strings for KXRMPE: Read number " + header + " from terminal", lname_width);
        putcv(qrinc1::rdtun, header, list, static_cast<std::int32_t>(list.size()), 1, ntruse, name_width, lname, errmes);
    }
}

// ---- WRITE -----------------------------------------------------------------------------------

void kxwmap(std::int32_t flno, std::string_view thisheader, char wrmapc, std::int32_t csno, std::int32_t writearg,
            const vt::array1<std::int32_t>& fullargsetno, const vt::array1<std::int32_t>& argsetno,
            const vt::array1<std::int32_t>& argeltno, bool fndlnm, std::string_view longnamefromtabfile,
            std::int32_t actun, bool neltx, std::string_view wtmo, std::int32_t numsstouse, bool ignorepostsimss,
            std::string& errmes) {
    // The values to write are gathered and checked first, and then go out as a header array (names
    // or integers) or as text (the whole mapping or a part).
    constexpr const char* rout = "KXWMAP";
    vt_callinfo::scope ci(rout);
    (void)neltx;
    (void)wtmo;  // the text forms of a mapping have one order
    // 1-4. What is written, and where.
    const bool ha = flno > 0 && k::flfm(flno) == 'h';
    // Surrounding blanks do not count towards the four characters.
    if (ha && vt::trim(thisheader).size() > 4) stop(rout, errmes, "E-Cannot write header longer than 4 here");
    if (k::csnind(csno) != 1) stop(rout, errmes, "E-Expect NIND=1 when writing set mapping");
    const std::string mapnam = trim(k::csnam(csno));
    const std::int32_t domstn = k::csmpdm(csno), codstn = k::csmpcd(csno);
    const std::int32_t ndom = k::ssz(domstn), ncod = k::ssz(codstn);
    const std::int32_t small = argsetno(1), full = fullargsetno(1), elt = argeltno(1);
    const std::int32_t d1 = k::ssz(full);
    // Start and count in the declared set: fixed element 5 gives s1 = 5 and n1 = 1, a whole set
    // starts at 1.
    const std::int32_t n1 = elt > 0 ? 1 : k::ssz(small), s1 = elt > 0 ? elt : 1;
    // writearg is the set written over; without one, a single value is written.
    const std::int32_t ntowrite = writearg > 0 ? k::ssz(writearg) : 1;
    const bool names = wrmapc == 'c';
    // 5-6. Subsets, storage.
    const std::vector<std::int32_t> chain =
        elt > 0 ? std::vector<std::int32_t>{}
                : subset_chain(rout, "DSSDECN local to KXWMAP", small, full, numsstouse, ignorepostsimss, errmes);
    const std::span<std::int32_t> values = mapping_storage(rout, csno, errmes);
    // Both copies of the whole mapping below take d1 values from the storage, so it must hold that
    // many.
    if (static_cast<std::int64_t>(values.size()) < d1) stop(rout, errmes, "E-Storage of the set mapping below its domain");
    // The values written, in order: at s1 .. s1 + ntowrite - 1 without subsets, else along the chain.
    vt::array1<std::int32_t> out(std::max(ntowrite, 1), 0);
    for (std::int32_t i = 1; i <= ntowrite; ++i) {
        // Without a chain the positions are consecutive: 5 alone for fixed element 5, or 1, 2, 3
        // for a set of three. With a chain they may be scattered over the declared set.
        const std::int64_t p = chain.empty() ? s1 + i - 1 : along(rout, chain, i, small, errmes);
        if (p < 1 || p > d1) stop(rout, errmes, "E-Position " + std::to_string(p) + " outside the domain of the set mapping");
        out(i) = values[static_cast<std::size_t>(p - 1)];
    }
    vt::array1<std::string> codnames(std::max(ntowrite, 1), std::string(name_width, ' '));
    if (names)
        for (std::int32_t i = 1; i <= ntowrite; ++i) {
            const std::int32_t v = out(i);
            // The value becomes an offset into the element store, so one outside 1..ncod would
            // fetch a name of some other set. Integer output does not look names up and skips this
            // check.
            if (v < 1 || v > ncod) stop(rout, errmes, "E-Value " + std::to_string(v) + " of the set mapping outside its codomain",
                                        termination::user_err_id);
            codnames(i) = std::string(qrinc3::stel(k::stadd(codstn) + v - 1));
        }
    // 7. Long name.
    std::string lname;
    if (ha) {
        // A generated long name reads like "Mapping M from A(10) to B(3)", with the sizes of
        // domain and codomain. Either form is then made exactly lname_width characters long.
        lname = fndlnm ? "Mapping " + mapnam + " from " + name_of_set(domstn) + "(" + std::to_string(ndom) + ") to " +
                             name_of_set(codstn) + "(" + std::to_string(ncod) + ")"
                       : std::string(longnamefromtabfile);
        lname = vt::pad(lname, lname_width).substr(0, lname_width);
    }
    if (ha) {
        const std::string header(vt::trim(thisheader));
        if (names) {
            putcv(actun, header, codnames, std::max(1, ntowrite), 1, ntowrite, name_width, lname, errmes);
        } else if (chain.empty()) {
            // putis gets the whole mapping with start s1 and count n1 and picks the part itself.
            // The array has at least one element even for an empty domain.
            vt::array1<std::int32_t> all(std::max(d1, 1), 0);
            std::copy_n(values.data(), d1, all.data());
            putis(actun, header, all, std::max(d1, 1), 1, s1, 1, n1, 1, lname, errmes);
        } else {
            // Values found along a chain need not lie side by side in the mapping, so the gathered
            // list is written instead of a section of the storage.
            putim(actun, header, out, std::max(1, n1), 1, n1, 1, lname, errmes);
        }
        return;
    }
    // 8-10. Text: the comment block, then the whole mapping or the part written.
    const vt::array1<std::string> stel = element_strings();
    // Start and count of the mapping's one argument; the other entries stay 1.
    vt::array1<std::int32_t> num(15, 1), st(15, 1);
    num(1) = n1;
    st(1) = s1;
    kxhwct(actun, mapnam, 1, st, num, ",", "", small, 0, 0, 0, 0, 0, 0, std::max(elt, 0), 0, 0, 0, 0, 0, 0, k::mmnst,
           k::stnam, k::stelst, k::stadd, qrinc3::mmel, stel, errmes);
    // A mapping written over its full domain goes to wrmptx. A subset or a fixed element takes the
    // plain list below.
    if (chain.empty() && writearg == domstn) {
        vt::array1<std::int32_t> all(std::max(d1, 1), 0);
        std::copy_n(values.data(), d1, all.data());
        wrmptx(names ? 'c' : 'i', actun, mapnam, static_cast<std::int32_t>(all.size()), all, 0, domstn, codstn, k::mmnst,
               k::ssz, k::stnam, k::stadd, qrinc3::mmel, stel, errmes);
        return;
    }
    // The count and type line comes before the values, as in "3 strings length 12 ;" or "3 integer
    // ;".
    vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, actun,
                           std::to_string(ntowrite) + (names ? " strings length 12 ;" : " integer ;"));
    // One value per line, in the order gathered in out; names lose their padding.
    for (std::int32_t i = 1; i <= ntowrite; ++i)
        vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, actun,
                               names ? trim(codnames(i)) : std::to_string(out(i)));
}
