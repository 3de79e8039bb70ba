// Element names of SET statements: intertemporal names from a stem, names read from a header and
// checked, names of set expressions, equal sets, products, conditions and ranked sets.
#include "sets/set_names.hpp"

#include <algorithm>
#include <cmath>

#include "cmdfile/file_switch.hpp"
#include "headerarray/typed_get_put.hpp"
#include "manualrefs/vtmanref.hpp"
#include "memory/kxrun1.hpp"
#include "memory/qrinc1.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/set_expressions.hpp"
#include "runfiles/run_file_units.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_labels.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vt_words.hpp"
#include "sets/set_statements.hpp"
#include "sets/set_store.hpp"

using namespace kdkxcom1;

namespace {

// Error reports from the helpers below carry this name; kxstrnk reports under its own name
// instead.
constexpr const char* routine = "KXST";

// Reports a state the program's own tables should never reach, where user_error reports input that
// the user can correct. Callers return straight after either helper, so nothing below relies on
// error_stop not coming back.
void internal(std::string_view text) { termination::error_stop(routine, text, termination::prog_err_id); }
void user_error(std::string_view text) { termination::error_stop(routine, text, termination::user_err_id); }

std::string trimmed(std::string_view s) { return std::string(vt::trim_right(s)); }

// The store holds positions 1..last.
void store_to(std::int64_t last, std::string& errmes) {
    // Positions are worked out in 64 bits, but kxincp takes a 32-bit length. A larger value would
    // be changed by the cast, so it is reported as a lack of memory.
    if (last > INT32_MAX) {
        termination::error_stop(routine, errmes, termination::alloc_err_id, vt_tables::status_no_memory);
        return;
    }
    // The store grows only when last lies beyond mmel. For an empty set starting at 101 the
    // callers pass 100, which asks for no extra room.
    if (last > qrinc3::mmel) kxincp(static_cast<std::int32_t>(last), qrinc3::mmel, "MMEL", errmes);
}

void set_name(std::int64_t p, std::string_view name, std::string_view longname) {
    qrinc3::stel.set(p, name);
    qrinc3::longstel.set(p, longname);
}

// Both names are copied into strings of their own before the write, so writing the target cannot
// alter what is still to be read.
void copy_name(std::int64_t from, std::int64_t to) {
    if (from == to) return;
    const std::string s(qrinc3::stel(from)), l(qrinc3::longstel(from));
    set_name(to, s, l);
}

// Builds names from the stem and a running number that begins at start: stem "t", start 0 and size
// 3 give t[0], t[1], t[2]. The brackets are dropped when the set is too large for them to fit in
// 12 characters.
void stem_names(std::int32_t setno, std::int32_t start, std::string& errmes) {
    const std::int32_t n = ssz(setno);
    // A blank stem is kept as one space rather than an empty string, so m is 1 and each name
    // begins with that space.
    const std::string stem = vt::is_blank(stistm(setno)) ? std::string(" ") : trimmed(stistm(setno));
    const auto m = static_cast<std::int32_t>(stem.size());
    const double size = n;
    // A name has 12 characters, so stem and two brackets leave 10 - m for digits. A 6-character
    // stem has brackets below 10^4 elements, plain digits from there up to 10^6, and is refused
    // from 10^6 on.
    const bool brackets = size < std::pow(10.0, 10 - m);
    if (!brackets && size >= std::pow(10.0, 12 - m)) return internal("E-ISTEM too long");
    const std::int64_t a = stadd(setno);
    store_to(a + n - 1, errmes);
    std::int32_t count = n;
    // With runtsz off, no more than stszub(setno) names are written, even if the set's size is
    // larger.
    if (!qrinc1::runtsz) count = std::min(count, stszub(setno));
    for (std::int32_t i = 0; i < count; ++i) {
        // store_to returns no result, so each position is checked against mmel again before it is
        // written.
        if (a + i > qrinc3::mmel || a + i < 1) return internal("mmel < elpos+i");
        const std::string number = std::to_string(std::int64_t{start} + i);
        const std::string name = brackets ? stem + "[" + number + "]" : stem + number;
        const std::string cut = vt::pad(name.substr(0, std::min<std::size_t>(name.size(), 12)), 12);
        set_name(a + i, cut, cut);
    }
    stist(setno) = start;
}

// Common ending for the style tests in names_from_file. The caller has already printed which
// element is wrong and why; this adds the remedy and the manual reference, then stops with a user
// error.
void style_fault(std::int32_t k, const std::string& e, std::string& errmes) {
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                           str("\\\\n If you wish to use this element name, add the statement\\\\n   "
                               "\"set elements read style = flexible ;\" \\\\n to your Command file."));
    vtmanref::manreftt("vtd2.4.6.9", "[See section 4.6.9 of VTD-2.]", errmes);
    (void)k;
    (void)e;
    user_error("E-Illegal element name (KELDO style)");
}

// Reads nread names from the header, splits each into a short and a long name and stores both,
// then compares the count with the set's size. The later checks work on the short names as stored.
// Blank and duplicate names are refused whatever sertab is; the tests on characters apply only
// when it is true.
void names_from_file(std::int32_t setno, bool sertab, std::int32_t nread, std::string& errmes) {
    const std::int64_t a = stadd(setno);
    const std::string hd = trimmed(stelhd(setno));
    // Room is made for nread names, not for ssz(setno), because all of them are stored before the
    // two counts are compared.
    store_to(a + nread - 1, errmes);
    {
        vt::array1<std::string> raw;
        try {
            raw.assign(nread > 0 ? nread : 1, std::string(260, ' '));
        } catch (const std::exception&) {
            termination::error_stop(routine, errmes, termination::alloc_err_id, vt_tables::status_no_memory);
            return;
        }
        std::int32_t nsread = 0, chl = 0;
        std::string lname;
        // With nread 0 nothing is read and nsread stays 0, so the comparison below passes. A
        // negative nread also skips the read, but then fails it.
        if (nread > 0) getcvn(kxrun1::rdun, stelhd(setno), raw, nread, 1, nsread, chl, lname, errmes);
        if (nsread != nread) return user_error("nread /= n1");
        for (std::int32_t i = 1; i <= nread; ++i) {
            std::string s(12, ' '), l(40, ' ');
            std::string split;  // the split's own report, apart from the caller's text
            qrhlngelt(raw(i), s, l, split);
            // Only a report that begins with 'E' stops the run; other text from the split is
            // ignored.
            if (!split.empty() && split[0] == 'E') return user_error(split);
            set_name(a + i - 1, s, l);
        }
        if (!qrinc1::runtsz && nread > stszub(setno)) {
            vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0, "\\\\n  At header '", hd,
                                   "' expected at most ", m_str::str_from_int(stszub(setno)),
                                   " names but found ", m_str::str_from_int(nread), ".");
            return user_error("E-Too many names");
        }
        // A set whose stszst is 'e' is let off the exact match; for the others the header must
        // hold just as many names as the set has elements.
        if (stszst(setno) != 'e' && ssz(setno) != nread) {
            vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0, "\\\\n  At header '", hd, "' expected ",
                                   m_str::str_from_int(ssz(setno)), " names but found ",
                                   m_str::str_from_int(nread), ".");
            return user_error("E-Unexpected number of names");
        }
        const std::int32_t n = ssz(setno);
        // Short names are blanked from character chl + 1 on: with chl 8, characters 9 to 12 become
        // spaces. The long names keep their text. This comes before the duplicate check, so names
        // that differ only in the blanked part count as equal there.
        if (n > 0 && chl < 12)
            for (std::int32_t k = 0; k < n; ++k) {
                std::string s(qrinc3::stel(a + k));
                std::fill(s.begin() + std::max(chl, 0), s.end(), ' ');
                qrinc3::stel.set(a + k, s);
            }
    }
    const std::int32_t n = ssz(setno);
    static constexpr std::string_view allowed = "abcdefghijklmnopqrstuvwxyz0123456789_@";
    for (std::int32_t k = 1; k <= n; ++k) {
        const std::string_view e = qrinc3::stel(a + k - 1);
        const std::string t = trimmed(e);
        if (t.empty()) {
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, "\\\\n  Element name number ",
                                   m_str::str_from_int(k), " is all blanks.\\\\n  This is not allowed.");
            return user_error("E-One name blank");
        }
        if (!sertab) continue;
        const std::string head = "\\\\n Element number " + std::to_string(k) + " \"" + t + "\"";
        const std::string normally = "\\\\n  Normally characters must be letters, digits, \"_\" or \"@\".";
        bool letter = false;
        // t[0] exists because blank names have already been refused.
        vtislt(t[0], letter, errmes);
        if (!letter) {
            vt_output::vt_to_out_2(vt_output::out_mode::terminal, 0, head,
                                   " does not begin with a letter.\\\\n  This is normally not allowed.");
            return style_fault(k, t, errmes);
        }
        // Trailing spaces were trimmed, so this finds spaces inside the name. The character loop
        // below would refuse them too, but this test gives them a message of their own.
        if (t.find(' ') != std::string::npos) {
            vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, head, " has a space in its name.",
                                   normally);
            return style_fault(k, t, errmes);
        }
        for (char c : t) {
            // The character is put in lower case first, so the allowed list needs no capitals.
            std::string lc(1, c);
            kdtrcs(lc, "LOWER", errmes);
            if (allowed.find(lc[0]) != std::string_view::npos) continue;
            vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, head, " contains character \"", lc,
                                   "\"." + normally);
            return style_fault(k, t, errmes);
        }
    }
    if (n <= 0) return;
    bool isdup = false;
    std::int32_t k1 = 0, k2 = 0;
    // k1 and k2 come back as element numbers counted from 1, hence the - 1 when the name is
    // fetched for the message.
    vtcda("first", n, set_methods::names_of(setno, routine), 12, true, isdup, k1, k2, errmes);
    if (isdup) {
        vt_output::vt_to_out_7(vt_output::out_mode::terminal, 0, "\\\\n  Element numbers ",
                               m_str::str_from_int(k1), " and ", m_str::str_from_int(k2), " are the same '",
                               trimmed(qrinc3::stel(a + k1 - 1)),
                               "' (ignoring case).\\\\n  This is not allowed.");
        user_error("E-Duplicate names");
    }
}

// Copies the names of the set given by stisin(setno), place by place. The number copied is the new
// set's size, and the source range is checked against the store before any copy.
void equal_names(std::int32_t setno, std::string& errmes) {
    const std::int32_t o = stisin(setno), n = ssz(setno);
    if (n <= 0) return;
    const std::int64_t from = stadd(o), to = stadd(setno);
    store_to(to + n - 1, errmes);
    if (from < 1 || from + n - 1 > qrinc3::stel.size()) return internal("E-Set names outside the element store");
    // Applies when a set of type 'n' is made equal to one of type 'i'. The first element alone
    // decides for the whole set; t[0] then becomes t(0) in the short name, while the long name
    // keeps its square brackets.
    const bool brackets =
        sttp(setno) == 'n' && sttp(o) == 'i' && qrinc3::stel(from).find('[') != std::string_view::npos;
    for (std::int32_t k = 0; k < n; ++k) {
        if (to + k > qrinc3::mmel || to + k < 1) return internal("mmel < stnew+k1-1");
        if (brackets) {
            std::string s(qrinc3::stel(from + k));
            if (auto p = s.find('['); p != std::string::npos) s[p] = '(';
            if (auto p = s.find(']'); p != std::string::npos) s[p] = ')';
            const std::string l(qrinc3::longstel(from + k));
            set_name(to + k, s, l);
        } else {
            copy_name(from + k, to + k);
        }
    }
}

// kxelpr builds the names from the two factor sets. When it fails, probsetno selects the report: 3
// for two pairs that join into one name, 1 or 2 for two elements of that factor set which become
// equal once truncated. Other values are an internal error.
void product_names(std::int32_t setno, std::string& errmes) {
    const std::int32_t f1 = stisin(setno), f2 = stiein(setno);
    // This must come before the kxelpr call, which is handed mmel and the store as they stand at
    // that moment.
    store_to(std::int64_t{stadd(setno)} + ssz(setno) - 1, errmes);
    bool doneok = false;
    std::string prbel1, prbel2, orig1, orig2;
    std::int64_t prben1 = 0, prben2 = 0;
    std::int32_t probsetno = 0;
    kxelpr(0, qrinc3::mmel, qrinc3::stel, stnam(f1), stnam(f2), stnam(setno), vtinti8(stadd(f1)), vtinti8(stadd(f2)),
           vtinti8(stadd(setno)), vtinti8(ssz(f1)), vtinti8(ssz(f2)), doneok, prbel1, prbel2, prben1, prben2,
           probsetno, orig1, orig2, errmes);
    if (doneok) return;
    const std::string q = "\"";
    if (probsetno == 3) {
        // Two pairs joined into the same name.
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, product_name_clash(prben1, prben2, prbel1));
    } else if (probsetno == 1 || probsetno == 2) {
        const std::string word = probsetno == 1 ? "first " : "second";
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                               " Unable to assign names for elements of Set product.\\\\n [Problem occurs with elements ",
                               q, vt::pad(orig1, 12), q, " (number ", m_str::str_from_int8(prben1), " and\\\\n   ", q,
                               vt::pad(orig2, 12), q, " (number ", m_str::str_from_int8(prben2), ") of the ", word,
                               " set.");
        vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0,
                               "  When trying to assign elements, these elements are both\\\\n   truncated to \"",
                               trimmed(prbel1), "\".]", "");
    } else {
        return internal("E-Unexpected ProbSetNo");
    }
    vtmanref::manreftt("vtd2.4.6.10", "[See Section 4.6.10 of VTD-2.]", errmes);
    user_error("E-Product not set up");
}

// Copies from the big set the elements that the subset map selects, closing up the gaps. Map
// entries 1, 0, 3 put elements 1 and 3 of the big set at places 1 and 2 of the new one.
void condition_names(std::int32_t setno, bool setcnd, std::string& errmes) {
    if (!setcnd) return internal("E-Expect SETCND");
    const std::int32_t b = stisin(setno), ssno = stiein(setno);
    const std::int64_t s = ssmpst(ssno);
    const std::int32_t n = ssz(b);
    std::int64_t k = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int64_t p = qrinc6::ssmp(s + i - 1);
        if (p <= 0) continue;
        if (p > n) return internal("E-Subset map entry outside its big set");
        // The store grows one place at a time, since the number of selected elements is known only
        // once the map has been walked.
        store_to(stadd(setno) + k, errmes);
        copy_name(stadd(b) + p - 1, stadd(setno) + k);
        ++k;
    }
}

void ranked_names(std::string_view caller, std::int32_t setno, std::string& errmes) {
    const std::int32_t o = stisin(setno), n = ssz(o);
    store_to(std::int64_t{stadd(setno)} + n, errmes);
    // The sign of stiein tells where the ranking values come from: a positive number is passed on
    // with "cs", a negative one with "vc" and its sign removed. Zero names no source.
    const std::int32_t src = stiein(setno);
    if (src == 0) return internal("E-Unexpected IEIN value for ranked set");
    vt::array1<float> values;
    try {
        values.assign(n > 0 ? n : 1, 0.0f);
    } catch (const std::exception&) {
        termination::error_stop(routine, errmes, termination::alloc_err_id, vt_tables::status_no_memory);
        return;
    }
    set_names::ranking_values(caller, src > 0 ? "cs" : "vc", src > 0 ? src : -src, n, values, errmes);
    // For a ranked set the stem field holds the direction, "d" for down or "u" for up, instead of
    // a name stem.
    const std::string dir = trimmed(stistm(setno));
    if (dir != "d" && dir != "u")
        return internal("E-Unexpected ISTEM value for Set Ranked:" + vt::pad(stistm(setno), 6));
    kxstrnk(n, dir == "d", stadd(o), stadd(setno), qrinc3::mmel, qrinc3::stel, values, errmes);
}

}  // namespace

namespace set_names {

// Does nothing when lfnord already equals this set's file number, so sets read one after another
// from the same file do not open it again. kxcfn comes first because the kxcofl call uses rdfsno.
void open_names_file(std::int32_t setno, std::string& errmes) {
    const std::int32_t fno = stelfn(setno);
    if (kxrun1::lfnord == fno) return;
    kxcfn(mmnfl, afn, fno, kxrun1::rdfsno, errmes);
    kxcofl(afn(fno, kxrun1::rdfsno), kxrun1::rdun, kxrun1::lfnord, ' ', 'r', 'h', fno, kxrun1::rdfsno, mmnfl, afs, 0,
           errmes);
}

// Picks the way to name a set from its type and origin code. Code 'i' counts only with type 'i',
// and 'r' only with type 'n'; a pair that matches no branch leaves the store untouched. Several
// arguments serve one branch only: start for stems, sertab and nread for headers, setcnd for
// conditions, setsize and neweltstart for set expressions.
void name_step(std::string_view caller, std::int32_t setno, bool sertab, std::int32_t nread, std::int32_t start,
               bool setcnd, std::int32_t setsize, std::int32_t neweltstart, std::string& errmes) {
    const char tp = sttp(setno), code = stelstorig(setno);
    // Clears the starting number for all sets but those named from a stem; for those, stem_names
    // records it once the names are written.
    if (!(tp == 'i' && code == 'i')) stist(setno) = 0;
    // Names are written only at a place in the store.
    const bool writes = std::string_view("irE=pFR").find(code) != std::string_view::npos;
    // An empty set may have no place in the store, so the address is tested only when the size is
    // above zero.
    if (writes && ssz(setno) > 0 && stadd(setno) < 1) return internal("E-ELAD,SSZ,STELST not consistent");
    if (tp == 'i' && code == 'i') {
        stem_names(setno, start, errmes);
    } else if (tp == 'n' && code == 'r') {
        names_from_file(setno, sertab, nread, errmes);
    } else if (code == 'E') {
        // The size comes from the caller here, not from ssz(setno). The names are taken from
        // consecutive stack entries beginning at neweltstart.
        if (setsize > 0) store_to(std::int64_t{stadd(setno)} + setsize - 1, errmes);
        for (std::int32_t i = 1; i <= setsize; ++i)
            set_name(stadd(setno) + i - 1, kxbas1::setexpeltstack(neweltstart + i - 1),
                     kxbas1::setexplongeltstack(neweltstart + i - 1));
    } else if (code == '=') {
        equal_names(setno, errmes);
    } else if (code == 'p') {
        product_names(setno, errmes);
    } else if (code == 'F') {
        condition_names(setno, setcnd, errmes);
    } else if (code == 'R') {
        ranked_names(caller, setno, errmes);
    }
}

}  // namespace set_names

// Writes the names of one set in ranked order at the place of another. positions(i) is the
// original element that takes rank i: with names a, b, c and positions 2, 3, 1 the ranked set
// becomes b, c, a.
void kxstrnk(std::int32_t thissetsize, bool rankdown, std::int32_t origsetelad, std::int32_t rankedsetelad,
             std::int32_t mmel, qrinc3::fixed_names& stel, const vt::array1<float>& rankingvalues, std::string& errmes) {
    vt_callinfo::scope ci("KXSTRNK");
    const std::int32_t n = thissetsize > 0 ? thissetsize : 0;
    if (n == 0) return;
    // Both ranges must fit within the smaller of mmel and the store's real size. The sums are made
    // in 64 bits so that a large address cannot overflow.
    if (origsetelad < 1 || rankedsetelad < 1 || std::int64_t{origsetelad} + n - 1 > std::min<std::int64_t>(mmel, stel.size()) ||
        std::int64_t{rankedsetelad} + n - 1 > std::min<std::int64_t>(mmel, stel.size())) {
        termination::error_stop("KXSTRNK", "E-Ranked set outside the element store", termination::prog_err_id);
        return;
    }
    vt::array1<float> ranked;
    vt::array1<std::int32_t> positions;
    try {
        ranked.assign(n, 0.0f);
        positions.assign(n, 0);
    } catch (const std::exception&) {
        termination::error_stop("KXSTRNK", errmes, termination::alloc_err_id, vt_tables::status_no_memory);
        return;
    }
    vtrank(n, rankdown, rankingvalues, ranked, positions, errmes);
    // The names are read before any is written, since the two places may overlap.
    std::vector<std::string> s(static_cast<std::size_t>(n)), l(static_cast<std::size_t>(n));
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t p = positions(i);
        // This check runs while names are still being collected, so a bad position stops the work
        // with the store unchanged.
        if (p < 1 || p > n) {
            termination::error_stop("KXSTRNK", "E-Rank position out of range", termination::prog_err_id);
            return;
        }
        s[static_cast<std::size_t>(i - 1)] = stel(origsetelad + p - 1);
        // Short names go through the stel argument but long names through the shared longstel, so
        // the store passed in must use the same positions as longstel.
        l[static_cast<std::size_t>(i - 1)] = qrinc3::longstel(origsetelad + p - 1);
    }
    for (std::int32_t i = 1; i <= n; ++i) {
        stel.set(rankedsetelad + i - 1, s[static_cast<std::size_t>(i - 1)]);
        qrinc3::longstel.set(rankedsetelad + i - 1, l[static_cast<std::size_t>(i - 1)]);
    }
}
