// Captions, input order and string lines of text arrays.
#include "textdata/captions.hpp"

#include <algorithm>

#include "files/prompted_input.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_labels.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "textdata/size_checks.hpp"

namespace {

// Builds the texts that go around array data: the caption and array expression of one matrix, the
// choice between row and column order, and a labelled line for one string value. txsmhd writes the
// caption first and the expression second. Both use meln as scratch space for the two shown
// dimensions, so the caller gets it back changed. Caption lines are held to 78 characters, and
// failed checks leave their text in errmes before termination::error_stop is called.
constexpr std::size_t caption_width = 78;

// The set and element text of the array, "(...)", in a field of `width` characters.
std::string set_text(std::int32_t csdim, std::string_view sep, const textdata::dim_sets& stn,
                     const textdata::dim_elements& meln, const textdata::txsets& sets, std::size_t width,
                     std::int32_t& len, std::string& errmes) {
    // The label routine takes 1-based arrays, so positions 1 to max_dims are copied over and
    // position 0 stays behind.
    vt::array1<std::int32_t> s(textdata::max_dims, 0);
    vt::array1<std::int64_t> e(textdata::max_dims, 0);
    for (std::int32_t d = 1; d <= textdata::max_dims; ++d) {
        s(d) = stn[static_cast<std::size_t>(d)];
        e(d) = meln[static_cast<std::size_t>(d)];
    }
    std::string text(width, ' ');
    vtses3i8(csdim, sep, textdata::max_dims, s, e, sets.mmnst, sets.names(), sets.states(), sets.starts(), sets.mmel,
             sets.elements(), text, len, errmes);
    return text.substr(0, static_cast<std::size_t>(std::max(len, 0)));
}

// A number outside the name table and a blank name both give one blank, so the length sums in
// txsmhd count at least one character for a set.
std::string set_name(const textdata::txsets& sets, std::int32_t s) {
    std::string n = s >= 1 && s <= sets.names().size() ? std::string(vt::trim_right(sets.names()(s))) : "";
    return n.empty() ? " " : n;
}

}  // namespace

void txsmhd(bool dowrite, std::int32_t actun, std::int32_t csdim, bool usesei, std::string_view csname,
            std::string_view sep, const textdata::dim_sets& stn, textdata::dim_elements& meln,
            const vt::array1<std::int32_t>& rqmap, const vt::array1<std::int32_t>& rqsz, const textdata::txsets& sets,
            std::string& csexp, std::int32_t& lcsexp, std::string& errmes) {
    vt_callinfo::scope ci("TXSMHD");
    // A map entry of 0 lands on the unused position 0, so the marks below need no test for an
    // absent dimension. The clamp keeps other values within the 16 positions.
    const std::size_t r1 = static_cast<std::size_t>(std::clamp(rqmap(1), 0, 15));
    const std::size_t r2 = static_cast<std::size_t>(std::clamp(rqmap(2), 0, 15));
    std::string name(vt::trim_right(csname));
    if (name.empty()) name = " ";
    if (dowrite && usesei) {
        // The two shown dimensions carry -1 while the caption is built and 0 while the expression
        // is built, so each block sets its own marks first.
        meln[r1] = meln[r2] = -1;
        std::int32_t lsech = 0;
        const std::string sech = set_text(csdim, sep, stn, meln, sets, caption_width, lsech, errmes);
        const std::string set1 = set_name(sets, stn[r1]), set2 = set_name(sets, stn[r2]);
        std::string first = "! The matrix " + name + sech;
        // "! The matrix " has 13 characters; the fourteenth makes pad leave one more blank after
        // the set text.
        const std::size_t h = name.size() + sech.size() + 14;
        if (first.size() > caption_width) first.resize(caption_width);
        // This is the exact length of the one-line caption, the fixed words after h taking 24
        // characters. With a 1-character name, 7 characters of set text and two 3-character set
        // names, h is 22 and a is 52.
        std::size_t a = h + set1.size() + set2.size() + 24;
        std::string cap;
        if (a <= 72) {
            cap = vt::pad(first, h) + " with %1 in " + set1 + " and %2 in " + set2 + ".";
        } else {
            // A caption over 72 characters is split over two lines. The second line has 27 fixed
            // characters, so a is counted afresh for the filler.
            vt_output::vt_to_out_n(vt_output::out_mode::file_if_unit, actun, vt::trim_right(first));
            cap = "!   with %1 in " + set1 + " and %2 in " + set2 + ".";
            a = set1.size() + set2.size() + 27;
        }
        if (cap.size() > caption_width) cap.resize(caption_width);
        // Plus signs fill the line to 78: with a = 52, one blank and 25 signs. The test also keeps
        // the unsigned subtraction from wrapping when a is larger than the line.
        if (a < 77) cap = vt::pad(cap, a + 1) + std::string(caption_width - a - 1, '+');
        vt_output::vt_to_out_n(vt_output::out_mode::file_if_unit, actun, vt::trim_right(cap));
    } else if (dowrite) {
        meln[r1] = meln[r2] = -1;
        vt::array1<std::int32_t> starts(textdata::max_dims, 1), ones(textdata::max_dims, 1);
        for (std::int32_t d = 1; d <= textdata::max_dims; ++d)
            starts(d) = static_cast<std::int32_t>(meln[static_cast<std::size_t>(d)]);
        std::string sech(caption_width, ' ');
        std::int32_t lsech = 0;
        vtcpsz2(csdim, textdata::max_dims, starts, ones, sech, lsech, errmes);
        const std::string n1 = std::to_string(rqsz(1)), n2 = std::to_string(rqsz(2));
        const std::string cap = "! The " + sech.substr(0, static_cast<std::size_t>(lsech)) + " submatrix with %1=1-" +
                                n1 + ", %2=1-" + n2 + ".";
        // The fixed words take 35 characters. The limit of 70 leaves room for two blanks and at
        // least six plus signs.
        const std::size_t n = static_cast<std::size_t>(lsech) + n1.size() + n2.size() + 35;
        if (n > 70) {
            errmes = "E-Line too long";
            return termination::error_stop("TXSMHD", errmes, termination::prog_err_id);
        }
        vt_output::vt_to_out_n(vt_output::out_mode::file_if_unit, actun,
                               vt::pad(cap, n + 2) + std::string(caption_width - n - 2, '+'));
    }
    if (usesei) {
        // This runs with or without a caption. The text may take 128 characters here because it
        // goes to csexp, not to a caption line.
        meln[r1] = meln[r2] = 0;
        std::int32_t lsech = 0;
        const std::string sech = set_text(csdim, sep, stn, meln, sets, 128, lsech, errmes);
        const std::string expr = name + sech;
        // The size of csexp on entry is its fixed width, so a longer expression stops the run
        // instead of being cut.
        if (expr.size() > csexp.size()) {
            errmes = "E-CSEXP too short";
            return termination::error_stop("TXSMHD", errmes, termination::prog_err_id);
        }
        csexp = vt::pad(expr, csexp.size());
        lcsexp = static_cast<std::int32_t>(expr.size());
    }
}

void txortr(std::int32_t rqdim, std::string& dftopt, std::string& errmes) {
    vt_callinfo::scope ci("TXORTR");
    // With at most one dimension both orders are the same, so nothing is asked.
    if (rqdim <= 1) {
        dftopt = "col";
        return;
    }
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                           "\\\\n Are you going to input the data in row order [R]   (the default)",
                           std::string(23, ' '), "or in column order     [c] ?");
    char c = ' ';
    ansck(c, "rc ", errmes);
    // Answers other than 'c', the blank included, give row order.
    dftopt = (c == 'c') ? "col" : "row";
}

void wronestring(std::int32_t actun, std::int64_t thisstringnumber, std::span<const char> stringchararray,
                 std::int32_t charstpos, std::int32_t lenstringsinmemory, std::int32_t lenstringstoreadorwrite,
                 std::int32_t csdim, const vt::array1<std::int64_t>& thisargposarray,
                 const vt::array1<std::int32_t>& setnoarray, const textdata::txsets& sets, std::string& errmes) {
    vt_callinfo::scope ci("WrOneString");
    // Zero-based start of the string, computed in 64 bits because stride times number can pass 32
    // bits. With stride 10, string 3 and charstpos 1 it is 20.
    const std::int64_t skip =
        static_cast<std::int64_t>(lenstringstoreadorwrite) * (thisstringnumber - 1) + charstpos - 1;
    if (skip < 0) {
        errmes = "E-Expect SkipPosCharArray at least 0";
        return termination::error_stop("WrOneString", errmes, termination::prog_err_id);
    }
    // Characters beyond the length held in memory are not read; the resize below turns them into
    // blanks.
    const std::int64_t n = std::max(0, std::min(lenstringstoreadorwrite, lenstringsinmemory));
    if (skip + n > static_cast<std::int64_t>(stringchararray.size())) {
        errmes = "E-SizeStringCharArray problem";
        return termination::error_stop("WrOneString", errmes, termination::prog_err_id);
    }
    constexpr std::size_t width = 1024;
    const std::size_t lsw = static_cast<std::size_t>(std::max(lenstringstoreadorwrite, 0));
    std::string line(stringchararray.data() + skip, static_cast<std::size_t>(n));
    // The columns depend on the stride alone, so labels line up whatever the values hold. With
    // stride 10 the value fills columns 1-10, "!" is in column 13 and the label starts in column
    // 16.
    line.resize(lsw + 2, ' ');
    line += "! ";
    line.resize(lsw + 5, ' ');
    std::string label(lsw + 5 < width ? width - lsw - 5 : 0, ' ');
    std::int32_t llab = 0;
    const vt::array1<std::string> nonames;
    vtatc3i8(csdim, thisargposarray, true, setnoarray, sets.mmnst, sets.states(), sets.starts(), sets.mmel,
             sets.lenstringsinstel, sets.elements(), ":", false, false, nonames, label, llab, errmes);
    line += label.substr(0, static_cast<std::size_t>(std::max(llab, 0)));
    vt_output::vt_to_out_n(vt_output::out_mode::file_if_unit, actun, vt::trim_right(line));
}
