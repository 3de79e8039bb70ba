// Size checks and size texts of text data reads and captions.
#include "textdata/size_checks.hpp"

#include <algorithm>
#include <vector>

#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"

namespace {

// Sizes joined by "x" ("1" for none).
template <typename I>
std::string size_text(const std::vector<I>& sizes) {
    // Reached with an empty list when each requested size is 1, that is, for a single value.
    if (sizes.empty()) return "1";
    std::string t;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        if (i) t += 'x';
        t += std::to_string(sizes[i]);
    }
    return t;
}

// Works in two stages. The first compares dimension by dimension, taking a dimension that one side
// lacks as size 1. Only if that fails are the 1s dropped and the remaining sizes compared in
// order. A request of 3x1x4 against a file of 3x4 fails the first stage at dimension 2, then
// matches as {3,4}, giving szok true and perfm false.
template <typename I>
void check_sizes(const char* name, const vt::array1<I>& rqsz, std::int32_t fldim, const vt::array1<I>& flsz,
                 std::string_view dataslicestring, bool& szok, bool& perfm) {
    vt_callinfo::scope ci(name);
    const std::int32_t nrq = static_cast<std::int32_t>(std::min<std::int64_t>(rqsz.size(), 15));
    // Keeps the loops below inside flsz when fldim is negative or larger than the array.
    const std::int32_t nfl = std::clamp<std::int32_t>(fldim, 0, static_cast<std::int32_t>(flsz.size()));
    bool same = true;
    for (std::int32_t i = 1; i <= nrq && same; ++i) same = i <= nfl ? rqsz(i) == flsz(i) : rqsz(i) == 1;
    // Runs only when the file has more dimensions than the request; the extra ones must be 1 to
    // count as a perfect match.
    for (std::int32_t i = nrq + 1; i <= nfl && same; ++i) same = flsz(i) == 1;
    if (same) {
        szok = perfm = true;
        return;
    }
    perfm = false;
    std::vector<I> want, found, all;
    for (std::int32_t i = 1; i <= nrq; ++i)
        if (rqsz(i) > 1) want.push_back(rqsz(i));
    for (std::int32_t i = 1; i <= nfl; ++i) {
        // The full list keeps its 1s, so the message shows the shape as it stands on the file,
        // while the requested shape is shown without them.
        all.push_back(flsz(i));
        if (flsz(i) > 1) found.push_back(flsz(i));
    }
    szok = want == found;
    // Agreement apart from 1s is accepted silently; perfm stays false so that the caller can still
    // tell the two cases apart.
    if (szok) return;
    const std::string ds(vt::trim_right(dataslicestring));
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "\\\\n Expecting ", ds, " of size ",
                           size_text(want), " but found");
    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "     ", ds, " of size ", size_text(all),
                           " on the file.");
}

// Builds the text in t and hands it over only at the end, so chr and lchar keep their old values
// when an error ends the call early. Starts 1, 3, -1 with sizes 5, 1, 1 give "(1-5, 3, %1)" and
// lchar 12.
template <typename I>
void range_text(const char* name, std::int32_t acdim, const vt::array1<I>& startpos, const vt::array1<I>& sizes,
                std::string& chr, std::int32_t& lchar, std::string& errmes, const char* negsize) {
    vt_callinfo::scope ci(name);
    if (acdim < 1) {
        errmes = "E-Expected ACDIM at least 1";
        termination::error_stop(name, errmes, termination::prog_err_id);
        return;
    }
    const std::size_t width = chr.size();
    std::string t = "(";
    std::int32_t nfree = 0;
    // Tests the room before adding, so t never outgrows the width; the opening bracket already
    // counts.
    auto put = [&](const std::string& piece) {
        if (t.size() + piece.size() > width) {
            errmes = "E-CHAR not long enough";
            termination::error_stop(name, errmes, termination::user_err_id);
            return false;
        }
        t += piece;
        return true;
    };
    for (std::int32_t i = 1; i <= acdim; ++i) {
        // A dimension past the end of either array counts as start 1 or size 1.
        const I s = i <= startpos.size() ? startpos(i) : 1;
        const I n = i <= sizes.size() ? sizes(i) : 1;
        std::string piece;
        // A negative start is tested first, so its size has no effect. The number after % counts
        // such dimensions from the left and is not the dimension number: starts -1, 2, -5 with
        // size 1 give "%1, 2, %2".
        if (s < 0) piece = "%" + std::to_string(++nfree);
        else if (n == 1) piece = std::to_string(s);
        else if (n == 0) piece = "0";
        else if (n >= 2) piece = std::to_string(s) + "-" + std::to_string(s + n - 1);
        else {
            errmes = negsize;
            termination::error_stop(name, errmes, termination::prog_err_id);
            return;
        }
        if (i > 1 && !put(", ")) return;
        if (!put(piece)) return;
    }
    if (!put(")")) return;
    // Taken before the padding, which brings chr back to its width on entry.
    lchar = static_cast<std::int32_t>(t.size());
    chr = vt::pad(t, width);
}

}  // namespace

// The message argument is never written: a mismatch shows only in szok, perfm and the terminal
// lines.
void vtchmd2(const vt::array1<std::int32_t>& rqsz, std::int32_t fldim, const vt::array1<std::int32_t>& flsz,
             std::string_view dataslicestring, bool& szok, bool& perfm, std::string&) {
    check_sizes("VTCHMD2", rqsz, fldim, flsz, dataslicestring, szok, perfm);
}

void vtchmd(const vt::array1<std::int32_t>& rqsz, std::int32_t fldim, const vt::array1<std::int32_t>& flsz,
            bool& szok, bool& perfm, std::string& errmes) {
    vtchmd2(rqsz, fldim, flsz, "data", szok, perfm, errmes);
}

void vtchmd2i8(const vt::array1<std::int64_t>& rqsz, std::int32_t fldim, const vt::array1<std::int64_t>& flsz,
               std::string_view dataslicestring, bool& szok, bool& perfm, std::string&) {
    check_sizes("VTCHMD2I8", rqsz, fldim, flsz, dataslicestring, szok, perfm);
}

void vtchmdi8(const vt::array1<std::int64_t>& rqsz, std::int32_t fldim, const vt::array1<std::int64_t>& flsz,
              bool& szok, bool& perfm, std::string& errmes) {
    vtchmd2i8(rqsz, fldim, flsz, "data", szok, perfm, errmes);
}

// The unnamed argument is not used; the bounds come from the arrays themselves.
void vtcpsz2(std::int32_t acdim, std::int32_t, const vt::array1<std::int32_t>& startposarray,
             const vt::array1<std::int32_t>& sizearray, std::string& chr, std::int32_t& lchar, std::string& errmes) {
    range_text("VTCPSZ2", acdim, startposarray, sizearray, chr, lchar, errmes, "E-Unexpected SizeArray value");
}

void vtcpsz3(std::int32_t acdim, std::int32_t, const vt::array1<std::int64_t>& startposarray,
             const vt::array1<std::int64_t>& sizearray, std::string& chr, std::int32_t& lchar, std::string& errmes) {
    range_text("VTCPSZ3", acdim, startposarray, sizearray, chr, lchar, errmes, "E-Unexpected SizeArray value");
}

void vtcpsz(std::int32_t acdim, std::int32_t st1, std::int32_t st2, std::int32_t st3, std::int32_t st4,
            std::int32_t st5, std::int32_t st6, std::int32_t st7, std::int32_t n1, std::int32_t n2, std::int32_t n3,
            std::int32_t n4, std::int32_t n5, std::int32_t n6, std::int32_t n7, std::string& chr,
            std::int32_t& lchar, std::string& errmes) {
    // The scope is opened only in this branch because range_text opens one under the same name for
    // the normal path.
    if (acdim > 7) {
        vt_callinfo::scope ci("VTCPSZ");
        errmes = "E-Cannot handle ACDIM>7. Use VTCPSZ2 instead?";
        termination::error_stop("VTCPSZ", errmes, termination::prog_err_id);
        return;
    }
    const vt::array1<std::int32_t> st{st1, st2, st3, st4, st5, st6, st7};
    const vt::array1<std::int32_t> n{n1, n2, n3, n4, n5, n6, n7};
    range_text("VTCPSZ", acdim, st, n, chr, lchar, errmes, "E-Unexpected N value");
}
