// Writing sets and GAMS text (kxwse, kxwase, kxwseg, kxwrig).
#include "datastatements/set_writes.hpp"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "headerarray/header_lookup.hpp"
#include "headerarray/typed_get_put.hpp"
#include "memory/qrinc3.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "platform/edit_format.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_words.hpp"
#include "textdata/hmd_writer.hpp"

namespace {

namespace k = kdkxcom1;
constexpr std::size_t lname_width = 70;
constexpr std::size_t line_width = 200;
constexpr std::int32_t largest_four_digits = 9999;

// Leaves the text in errmes for the caller's view of the failure, then hands it to error_stop with
// its error class. The abort keeps the noreturn promise even if error_stop were to come back.
[[noreturn]] void stop(const char* rout, std::string& errmes, std::string text,
                       std::int32_t cls = termination::prog_err_id) {
    errmes = std::move(text);
    termination::error_stop(rout, errmes, cls);
    std::abort();
}

// Must pass before a set's positions are used to index the element store. The number is compared
// with each column's own size as well as numst, since a column may have fewer rows.
void check_set(const char* rout, std::int32_t setno, std::string& errmes) {
    if (setno < 1 || setno > k::numst || setno > k::stelst.size() || setno > k::ssz.size() || setno > k::stadd.size() ||
        setno > k::stnam.size())
        stop(rout, errmes, "E-SETNO problem");
    if (k::stelst(setno) != 'k') stop(rout, errmes, std::string("E-Unexpected STELST ") + k::stelst(setno));
    // The elements occupy positions first to first + n - 1, counted from 1: a start of 5 and size
    // 3 use 5, 6 and 7, so 7 must not exceed the store's size. An empty set passes whatever its
    // start is.
    const std::int64_t first = k::stadd(setno), n = k::ssz(setno);
    if (n < 0 || (n > 0 && (first < 1 || first + n - 1 > qrinc3::stel.size())))
        stop(rout, errmes, "E-Elements of set " + std::string(vt::trim(k::stnam(setno))) + " outside the element store");
}

// A name without trailing blanks, at least its first character.
std::string at_least_one(std::string_view s) {
    std::string t(vt::trim_right(s));
    if (t.empty()) t = s.empty() ? std::string(" ") : std::string(s.substr(0, 1));
    return t;
}

// Here i counts from 1 within the set, so element 1 lies at stadd itself.
std::string element(std::int32_t setno, std::int64_t i) { return at_least_one(qrinc3::stel(k::stadd(setno) + i - 1)); }

std::string four_digits(std::int32_t n) {
    std::string h = std::to_string(n);
    // The min keeps the unsigned subtraction from wrapping: 7 gives 0007, while 12345 comes back
    // unchanged with five digits.
    return std::string(4 - std::min<std::size_t>(4, h.size()), '0') + h;
}

// A column of the set table that the model may leave out: blank beyond its rows.
std::string column_text(const vt_tables::column<std::string>& col, std::int32_t s) {
    return s >= 1 && s <= col.size() ? col(s) : std::string();
}

// Whether the set's header is used: the passes of kxwase.
bool written_by_all_sets(std::int32_t s, bool fstpas) {
    if (s > k::stelst.size() || k::stelst(s) != 'k') return false;
    // A set beyond the end of the column counts as 'n', thus as belonging to the ordinary part. A
    // mark other than 'n' or 'y' is written on neither pass.
    const char post = s <= k::stpostsim.size() ? k::stpostsim(s) : 'n';
    return fstpas ? post == 'n' : post == 'y';
}

}  // namespace

void kxwse(char flform, std::int32_t actun, std::int32_t setno, std::string_view header, std::string_view lname,
           std::string& errmes) {
    constexpr const char* rout = "KXWSE";
    vt_callinfo::scope ci(rout);
    check_set(rout, setno, errmes);
    const std::int64_t first = k::stadd(setno), n = k::ssz(setno);
    switch (flform) {
        case 'h': putcv(actun, header, qrinc3::stel.view(), first, n, lname, errmes); break;
        case 't': {
            // The array has at least one entry even for an empty set, while the count passed to
            // txwcar stays n.
            vt::array1<std::string> names(std::max<std::int64_t>(n, 1), std::string());
            for (std::int64_t i = 1; i <= n; ++i) names(i) = std::string(qrinc3::stel(first + i - 1));
            txwcar(actun, names, static_cast<std::int32_t>(names.size()), 1, static_cast<std::int32_t>(n), qrinc3::stel_width,
                   false, "", "", errmes);
            break;
        }
        case 'g': kxwseg(actun, setno, errmes); break;
        default: stop(rout, errmes, std::string("E-Unexpected FLFORM: ") + flform);
    }
}

// Tries the set's own header first, or its number when it has none, and moves on by numst until no
// other set's stored header matches. Fallback numbers of different sets cannot meet, because each
// keeps its remainder modulo numst; so only stored headers need comparing, not those already
// handed out.
std::string kxwase_header(std::int32_t setno, std::string& errmes) {
    constexpr const char* rout = "KXWASE";
    std::int32_t tryno = setno, excluded = 0;
    std::string candidate;
    if (!vt::trim(column_text(k::stelhd, setno)).empty()) {
        candidate = std::string(vt::trim(column_text(k::stelhd, setno)));
        if (candidate.size() > 4) stop(rout, errmes, "E-Cannot write header longer than 4 here");
        // Without this the set would clash with its own entry in the table.
        excluded = setno;
    } else {
        candidate = four_digits(tryno);
    }
    for (;;) {
        if (tryno > largest_four_digits)
            stop(rout, errmes, "E-Not enough headers", termination::user_err_id);
        bool clash = false;
        for (std::int32_t i = 1; i <= k::numst && !clash; ++i) {
            const std::string other(vt::trim(column_text(k::stelhd, i)));
            if (i == excluded || other.empty()) continue;
            bool eq = false;
            // Both sides are padded to the four characters of a header, so shorter ones compare at
            // equal width.
            iccheq(vt::pad(candidate, 4), vt::pad(other, 4), eq, errmes);
            clash = eq;
        }
        if (!clash) return candidate;
        // With numst 12, set 3 whose header is also held by set 7 goes on to 0015, then 0027 if
        // that is taken too. From here the set's own stored header is compared like the others.
        tryno += k::numst;
        excluded = 0;
        // Past the limit the old candidate is left alone, since the top of the loop stops before
        // using it.
        if (tryno <= largest_four_digits) candidate = four_digits(tryno);
    }
}

void kxwase(char flform, std::int32_t actun, bool fstpas, bool postsimpass3, std::string& errmes) {
    constexpr const char* rout = "KXWASE";
    vt_callinfo::scope ci(rout);
    if (!fstpas && !postsimpass3) stop(rout, errmes, "E-Expect FSTPAS or PostsimPass3 to be true here");
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, "\\\\n (Writing all sets with known elements.)");
    if (flform != 'h') stop(rout, errmes, "E-Unexpected FLFORM");
    // Every header is chosen, and refused if need be, before anything is written.
    std::vector<std::string> headers(static_cast<std::size_t>(std::max(k::numst, 0)) + 1);
    // Headers are kept by set number, so slot 0 stays unused and sets outside this pass keep a
    // blank.
    for (std::int32_t s = 1; s <= k::numst; ++s)
        if (written_by_all_sets(s, fstpas)) headers[static_cast<std::size_t>(s)] = kxwase_header(s, errmes);
    for (std::int32_t s = 1; s <= k::numst; ++s) {
        if (!written_by_all_sets(s, fstpas)) continue;
        check_set(rout, s, errmes);
        // Padding the name to the element width lines up the labels for names within that width;
        // the result is held to 70 characters.
        const std::string lname =
            vt::pad("Set " + vt::pad(k::stnam(s), qrinc3::stel_width) + " " + column_text(k::stlb, s), lname_width).substr(0, lname_width);
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               " (Set '" + std::string(vt::trim_right(k::stnam(s))) + "')");
        putcv(actun, headers[static_cast<std::size_t>(s)], qrinc3::stel.view(), k::stadd(s), k::ssz(s), lname, errmes);
    }
}

// Writes the heading, the elements in store order and the closing mark. An empty set still gives a
// heading and an end.
void kxwseg(std::int32_t actun, std::int32_t setno, std::string& errmes) {
    constexpr const char* rout = "KXWSEG";
    vt_callinfo::scope ci(rout);
    check_set(rout, setno, errmes);
    vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, actun,
                           "SET " + at_least_one(k::stnam(setno)) + " /\\\\n\\\\n");
    for (std::int64_t i = 1; i <= k::ssz(setno); ++i)
        vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, actun, element(setno, i));
    vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, actun, "/;\\\\n");
}

// Works in a fixed order, because the SET statements must come before the heading that may name
// them: argument checks and sets, heading, values, end mark, report. The caller keeps setdn
// between calls, which is how a later coefficient on the same file avoids repeating a set.
void kxwrig(std::int32_t actun, char dattp, std::int32_t csdim, const std::array<std::int64_t, 7>& d,
            std::span<const float> arr, const std::array<std::int64_t, 7>& id, std::span<const std::int32_t> iarr,
            std::string_view csname, const std::array<std::int32_t, 7>& stn, bool report, bool wrsets,
            std::int32_t mmnst2, std::span<char> setdn, bool gmshsa, std::string_view gmdesc, std::string& errmes) {
    constexpr const char* rout = "KXWRIG";
    vt_callinfo::scope ci(rout);
    // 1-2. Checks and the argument sets not yet on this file.
    if (dattp != 'r' && dattp != 'i') stop(rout, errmes, "E-Unexpected DATTP");
    if (csdim < 0 || csdim > 7) stop(rout, errmes, "E-Unexpected CSDIM");
    if (wrsets && mmnst2 != k::mmnst) stop(rout, errmes, "E-MMNST2 problem");
    for (std::int32_t a = 0; a < csdim; ++a) {
        const std::int32_t s = stn[static_cast<std::size_t>(a)];
        if (s < 1 || s > k::numst) stop(rout, errmes, "E-SETNO problem");
        if (k::stelst(s) != 'k') stop(rout, errmes, "E-The elements of one of the sets have not been specified");
        if (!wrsets) continue;
        if (static_cast<std::size_t>(s) > setdn.size()) stop(rout, errmes, "E-SETDN problem");
        // Marks are stored from 0 while sets count from 1. Marking at once also covers a set used
        // for two arguments of the same coefficient: the second time it is found as 'w' and
        // skipped.
        char& mark = setdn[static_cast<std::size_t>(s - 1)];
        if (mark == 'n') {
            kxwseg(actun, s, errmes);
            mark = 'w';
        } else if (mark != 'w') {
            stop(rout, errmes, "E-SETDN problem");
        }
    }
    // 3. The heading line.
    std::string line = csdim > 0 ? "PARAMETER " : "SCALAR ";
    line += at_least_one(csname).substr(0, 10);
    // For COEF over COM and REG with the text "demand" the line becomes "PARAMETER COEF( COM, REG)
    // demand /".
    if (csdim > 0 && gmshsa) {
        line += "(";
        for (std::int32_t a = 0; a < csdim; ++a)
            line += std::string(a > 0 ? "," : "") + " " + at_least_one(k::stnam(stn[static_cast<std::size_t>(a)]));
        line += ")";
    }
    line += " " + at_least_one(gmdesc) + " /";
    line = std::string(vt::trim_right(line.substr(0, std::min(line.size(), line_width))));
    vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, actun, line + "\\\\n\\\\n");
    // 4. One line per nonzero value, the first argument fastest; at least one line.
    const std::array<std::int64_t, 7>& bounds = dattp == 'r' ? d : id;
    // The sizes come from the sets and say how far to walk; the strides come from the declared
    // bounds and say where a value lies, since the array may be larger than its sets. With sizes 2
    // and 3 and bounds 4 and 3 the strides are 1 and 4, so element (2,3) is at offset 1 + 2*4 = 9.
    std::array<std::int64_t, 7> size{}, stride{};
    std::int64_t total = 1, extent = 1;
    for (std::size_t a = 0; a < 7; ++a) {
        // Unused arguments get size 1, so the seven-fold walk also serves fewer arguments, and a
        // scalar has a total of 1.
        size[a] = static_cast<std::int32_t>(a) < csdim ? std::max<std::int64_t>(k::ssz(stn[a]), 0) : 1;
        stride[a] = extent;
        // A size above its bound would make the offset run into values of the next argument's
        // elements.
        if (size[a] > std::max<std::int64_t>(bounds[a], 1)) stop(rout, errmes, "E-Array bounds below the set sizes");
        extent *= std::max<std::int64_t>(bounds[a], 1);
        total *= size[a];
    }
    const std::size_t have = dattp == 'r' ? arr.size() : iarr.size();
    // An empty argument set makes total 0: the array is then never read, its length does not
    // matter, and no value line is written.
    if (total > 0 && static_cast<std::int64_t>(have) < extent) stop(rout, errmes, "E-Array smaller than its bounds");
    std::array<std::int64_t, 7> at{1, 1, 1, 1, 1, 1, 1};
    bool written = false;
    for (std::int64_t c = 1; c <= total; ++c) {
        std::int64_t pos = 0;
        for (std::size_t a = 0; a < 7; ++a) pos += (at[a] - 1) * stride[a];
        const float v = dattp == 'r' ? arr[static_cast<std::size_t>(pos)] : static_cast<float>(iarr[static_cast<std::size_t>(pos)]);
        // Zeros are left out, but if nothing has been written by the last element, that one goes
        // out even when zero. Four zero values thus give a single line, for the fourth.
        if (v != 0.0f || (!written && c == total)) {
            std::string out;
            if (csdim == 0) {
                out = " ";
            } else {
                // Names are quoted and joined by points, as in "wheat"."north", followed by two
                // blanks and the value.
                for (std::int32_t a = 0; a < csdim; ++a)
                    out += std::string(a > 0 ? "." : "") + "\"" + element(stn[static_cast<std::size_t>(a)], at[static_cast<std::size_t>(a)]) + "\"";
                out += "  ";
            }
            const std::string field = vtfmt::format_real(v, "E20.12");
            // The field must fill its 20 characters exactly; otherwise the run stops before the
            // line is sent.
            if (field.size() != 20) stop(rout, errmes, "E-INTERNAL WRITE ERROR", termination::int_write_err_id);
            vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, actun,
                                   std::string(vt::trim_right(out + field)));
            written = true;
        }
        // Steps like an odometer: an index past its size returns to 1 and carries to the next.
        // Sizes 2 and 3 give (1,1), (2,1), (1,2) and so on; the count c, not the carry, ends the
        // walk.
        for (std::size_t a = 0; a < 7; ++a) {
            if (++at[a] <= size[a]) break;
            at[a] = 1;
        }
    }
    // 5-6. The end, and the report.
    vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, actun, "/;\\\\n");
    if (report) {
        // The report takes 32-bit sizes, and gets those of the sets rather than the array's
        // bounds.
        std::array<std::int32_t, 7> s32{};
        for (std::size_t a = 0; a < 7; ++a) s32[a] = static_cast<std::int32_t>(size[a]);
        rprwhs("w", "r", csdim, s32.data(), false, "", 78, errmes);
    }
}
