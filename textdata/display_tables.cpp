// Arrays on the display file as labelled, paged two-dimensional tables.
#include "textdata/display_tables.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/edit_format.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_labels.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vt_text_number.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace textdata {

namespace {

// Writes numeric arrays of several dimensions as a series of two-dimensional tables. wrrimt takes
// the first two dimensions with more than one element as rows and columns, walks over the others,
// and gives each submatrix with its header lines to wr2dmt. That routine splits the columns over
// pages, replaces runs of equal rows by a message and adds totals, with line_builder laying out
// the value lines. Page number, line count and the user's reply travel from table to table through
// fmt, intflg and intres, so the tables must be written in order.
constexpr std::int32_t max_valwid = 39;
constexpr std::size_t tmplin_width = 200;
constexpr std::int32_t int_width = 11;
constexpr std::int32_t max_walk_dims = 12;
constexpr const char* zero_dimension = "\\\\n\\\\n This array has a zero dimension and hence contains no data.\\\\n";

// The abort keeps the noreturn promise even if error_stop comes back, so callers need no return
// after it.
[[noreturn]] void stop(const char* rout, std::string text, std::int32_t cls, std::string& errmes) {
    errmes = std::move(text);
    termination::error_stop(rout, errmes, cls);
    std::abort();
}

// How one table writes its values: fixed or general notation by size, zero marked.
struct value_format {
    std::int32_t valwid = 9, ndec = 0;
    float p = 0.0f, small = 0.0f;  // general notation at or above p, at or below -p/10, within small
    vtfmt::EditDescriptor fixed, general;
    value_format(std::int32_t w, std::int32_t d) : valwid(w), ndec(d) {
        // Fixed notation is kept to values that fit the width. With w = 9 and d = 3, p is 99999:
        // 99998.999 just fills nine characters. The negative limit is a tenth of p because the
        // minus sign takes one place. Values within 30/p of zero, here about 0.0003, would lose
        // their digits and go to general notation.
        p = std::pow(10.0f, static_cast<float>(w - d - 1)) - 1.0f;
        small = 30.0f / p;
        fixed = {vtfmt::EditKind::f, 0, w, d, -1};
        general = {vtfmt::EditKind::g, 0, w, d, -1};
    }
};

// General notation without digits after the point: "0.", then E, the exponent's sign and two
// digits (a three-digit exponent in place of the E), the exponent that of the value rounded to
// one digit; right-justified, asterisks when it does not fit.
template <typename T>
void append_general0(std::string& out, T v, std::int32_t w) {
    std::int32_t expo = 0;
    if (v != T(0) && std::isfinite(v)) {
        char buf[64];
        // Precision 0 rounds to one digit before the exponent is taken, so 96 becomes 1e+02 and
        // not 9e+01.
        const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 0);
        const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
        const std::size_t e = s.find('e');
        std::int32_t x = 0;
        // from_chars does not accept a leading plus sign, so it is stepped over; a minus sign is
        // read as part of the number.
        std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), x);
        // The mantissa is written as "0." and not as one digit before the point, which raises the
        // exponent by one: 1234 gives 1e+03 and is shown as 0.E+04.
        expo = x + 1;
    }
    std::string t;
    const bool neg = std::signbit(v) && v != T(0);
    if (!std::isfinite(v)) {
        t = std::string(static_cast<std::size_t>(w), '*');
    } else {
        const std::string digits = std::to_string(std::abs(expo));
        std::string ex;
        if (std::abs(expo) <= 99) ex = std::string("E") + (expo < 0 ? '-' : '+') + (digits.size() < 2 ? "0" : "") + digits;
        else if (std::abs(expo) <= 999) ex = std::string(1, expo < 0 ? '-' : '+') + digits;
        else ex = std::string(static_cast<std::size_t>(w) + 1, '*');
        t = std::string(neg ? "-" : "") + "0." + ex;
        // The leading zero is given up first: in a width of 6, "-0.E+04" becomes "-.E+04".
        // Asterisks follow if that is still too long, so the padding count below cannot go
        // negative.
        if (static_cast<std::int32_t>(t.size()) > w) t = std::string(neg ? "-" : "") + "." + ex;
        if (static_cast<std::int32_t>(t.size()) > w) t = std::string(static_cast<std::size_t>(w), '*');
    }
    out.append(static_cast<std::size_t>(w) - t.size(), ' ');
    out += t;
}

// A value line under construction: the row label, then each value in valwid characters and one
// blank.
class line_builder {
public:
    // Wrong widths and types are stopped here once, so the add methods do not test them again. One
    // builder serves many rows, as start clears the line.
    line_builder(char dtype, std::int32_t ndec, std::int32_t valwid, std::string& errmes)
        : vf_(valwid, ndec), errmes_(errmes) {
        vt_callinfo::scope ci("WR2D1R");
        if (valwid > max_valwid) stop("WR2D1R", "E-VALWID problem", termination::prog_err_id, errmes_);
        if (dtype != 'r' && dtype != 'd' && dtype != 'i')
            stop("WR2D1R", std::string("E-Unexpected DTYPE: ") + dtype, termination::prog_err_id, errmes_);
        line_.reserve(tmplin_width);
    }
    void start(std::string_view rowst) {
        // The label is cut or filled to exactly lrowlb characters, which fixes the column where
        // the first value begins.
        line_.assign(rowst.substr(0, std::min<std::size_t>(rowst.size(), lrowlb)));
        line_.resize(lrowlb, ' ');
    }
    void add(float v) { add_real(v); }
    void add(double v) { add_real(v); }
    void add(std::int64_t v) {
        room();
        // A number that append_int cannot place, such as a large 64-bit total, is shown as 11
        // asterisks.
        if (!vtfmt::append_int(line_, v, int_desc_)) line_.append(int_width, '*');
        line_ += ' ';
    }
    void write(std::int32_t lout) {
        vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, lout, std::string(vt::trim_right(line_)));
    }

private:
    // Called before each value: the field and its blank must still fit in the 200 characters of
    // the line.
    void room() {
        if (line_.size() + static_cast<std::size_t>(vf_.valwid) + 1 > tmplin_width) {
            vt_callinfo::scope ci("WR2D1R");
            stop("WR2D1R", "E-TMPLIN too short", termination::prog_err_id, errmes_);
        }
    }
    template <typename T>
    void add_real(T v) {
        room();
        const std::size_t at = line_.size();
        const T p = static_cast<T>(vf_.p);
        // Zero satisfies the last test, so it takes general notation. The limits were computed as
        // float and are widened for double values.
        const bool general = v >= p || v <= -static_cast<T>(vf_.p / 10.0f) || std::fabs(v) <= static_cast<T>(vf_.small);
        if (!general) {
            vtfmt::append_real(line_, v, vf_.fixed);
        } else if (vf_.ndec >= 1) {
            vtfmt::append_real(line_, v, vf_.general);
        } else {
            append_general0(line_, v, vf_.valwid);
        }
        // The field is brought to valwid characters whatever the formatter produced, so later
        // columns stay aligned.
        line_.resize(at + static_cast<std::size_t>(vf_.valwid), ' ');
        line_ += ' ';
        // This must follow the appended blank: without decimals the star can go into that very
        // position, and line_[last] has to exist.
        if (v == T(0)) mark_zero(at);
    }
    // A zero is marked with "*": in place of its last digit, or after it when there are none.
    void mark_zero(std::size_t at) {
        const std::size_t end = at + static_cast<std::size_t>(vf_.valwid);
        // General notation may leave blanks behind the digits, so the end of the number is
        // searched for. With decimals "0.000" becomes "0.00*"; without them "0.E+00" becomes
        // "0.E+00*", the star taking the blank between two columns.
        std::size_t last = end;
        while (last > at && line_[last - 1] == ' ') --last;
        vt_callinfo::scope ci("WR2D1R");
        if (vf_.ndec >= 1) {
            if (last == at || line_[last - 1] != '0') stop("WR2D1R", "E-Expect 0", termination::prog_err_id, errmes_);
            line_[last - 1] = '*';
        } else {
            if (line_[last] != ' ') stop("WR2D1R", "E-Expect blank", termination::prog_err_id, errmes_);
            line_[last] = '*';
        }
    }

    value_format vf_;
    vtfmt::EditDescriptor int_desc_{vtfmt::EditKind::i, 0, int_width, -1, -1};
    std::string line_;
    std::string& errmes_;
};

// Values of the table: element (i, j) of the declared d1 x d2 array.
struct table_values {
    const table_array& t;
    float r(std::int64_t i, std::int64_t j) const { return t.rarray[static_cast<std::size_t>((j - 1) * t.d1 + i - 1)]; }
    double d(std::int64_t i, std::int64_t j) const {
        return t.doublearray[static_cast<std::size_t>((j - 1) * t.d1 + i - 1)];
    }
    std::int32_t n(std::int64_t i, std::int64_t j) const { return t.iarray[static_cast<std::size_t>((j - 1) * t.d1 + i - 1)]; }
    // Exact equality; a value that is not a number never equals.
    bool same(std::int64_t i1, std::int64_t i2, std::int64_t j) const {
        switch (t.dtype) {
        case 'r': return r(i1, j) == r(i2, j);
        case 'd': return d(i1, j) == d(i2, j);
        default: return n(i1, j) == n(i2, j);
        }
    }
};

// A row total in the element type (integers in 64 bits).
struct row_total {
    float r = 0.0f;
    double d = 0.0;
    std::int64_t i = 0;
    bool equals(const row_total& o, char dtype) const {
        return dtype == 'r' ? r == o.r : dtype == 'd' ? d == o.d : i == o.i;
    }
};

std::string element_name(const txsets& sets, std::int32_t s, std::int64_t i) {
    return std::string(vt::trim_right(sets.element(s, i)));
}

// Names are used for a dimension that runs over a whole set. An element number other than 0 means
// it is fixed to one element, and plain numbers are shown instead.
bool names_known(bool usesei, std::int32_t stn, std::int64_t eln, const txsets& sets) {
    return usesei && stn > 0 && eln == 0 && sets.known(stn);
}

}  // namespace

// The number and name go to fixed places in a blank label, so the names line up below each other.
// Row 7 named wheat gives "   7 wheat".
void wr2drs(std::string& rowst, std::int64_t rowint, std::int32_t stn1, std::int64_t eln1, bool usesei,
            const txsets& sets, std::string& errmes) {
    if (rowint <= 0) {
        vt_callinfo::scope ci("WR2DRS");
        stop("WR2DRS", "E-ROWINT problem", termination::prog_err_id, errmes);
    }
    rowst.assign(lrowlb, ' ');
    if (names_known(usesei, stn1, eln1, sets)) {
        const std::string name = element_name(sets, stn1, rowint);
        if (rowint < 1000) {
            const std::string num = vtfmt::format_int(rowint, "I3");
            rowst.replace(1, 3, num);
            rowst.replace(5, std::min<std::size_t>(name.size(), 12), name.substr(0, 12));
        } else {
            // From 1000 on the number no longer fits its three places, so the name moves right and
            // gets what is left. A longer name loses its end to "..".
            const std::string head = " " + std::to_string(rowint) + " ";
            const std::size_t room = head.size() < lrowlb ? lrowlb - head.size() : 0;
            std::string field;
            if (name.size() <= room) field = name;
            else if (room > 2) field = name.substr(0, room - 2) + "..";
            rowst = vt::pad(head + field, lrowlb);
        }
    } else {
        rowst.replace(5, 5, vtfmt::format_int(rowint, "I5"));
    }
}

// Writes one separate line with its own builder, reading just the span that dtype selects. Paging
// and line counts are left to the caller.
void wr2d1r(char dtype, std::int32_t lout, std::int32_t ndec, std::int32_t valwid, std::string_view rowst,
            std::span<const float> rval, std::span<const std::int64_t> ival, std::span<const double> dval,
            std::string& errmes) {
    line_builder b(dtype, ndec, valwid, errmes);
    b.start(rowst);
    if (dtype == 'r') for (float v : rval) b.add(v);
    else if (dtype == 'd') for (double v : dval) b.add(v);
    else for (std::int64_t v : ival) b.add(v);
    b.write(lout);
}

// Runs over the columns one page-width at a time and, within that, over the rows. chknpg decides
// on page breaks before rows and may set intflg and intres; the reply 'f' ends the table early.
// Every exit after the paging set-up goes through finish or stops the run, so the caller gets the
// current page and line numbers back.
void wr2dmt(const table_array& t, std::int64_t n1, std::int64_t n2, std::int64_t s1, std::int64_t s2,
            display_formats& fmt, page_blocks& blocks, std::int32_t lout, std::string& result, bool& intflg,
            char& intres, bool fpfm, std::int32_t nemhst, bool usesei, std::int32_t stn1, std::int32_t stn2,
            std::int64_t eln1, std::int64_t eln2, const txsets& sets, std::string& errmes) {
    vt_callinfo::scope ci("WR2DMT");
    const char* me = "WR2DMT";
    const char dtype = t.dtype;
    // 1. Checks.
    if (dtype != 'r' && dtype != 'd' && dtype != 'i')
        stop(me, std::string("E-Unexpected DTYPE: ") + dtype, termination::prog_err_id, errmes);
    if (t.d1 < 1 || t.d2 < 1) stop(me, "E - Array dimensions non positive", termination::user_err_id, errmes);
    if (n1 < 0 || n2 < 0) stop(me, "E - Sub array dimensions non positive", termination::user_err_id, errmes);
    if (s1 < 1 || s2 < 1) stop(me, "E - Start positions non positive", termination::user_err_id, errmes);
    const std::int64_t e1 = s1 + n1 - 1, e2 = s2 + n2 - 1;
    const std::size_t held = dtype == 'r' ? t.rarray.size() : dtype == 'd' ? t.doublearray.size() : t.iarray.size();
    // The last element read is at 1-based position (e2 - 1) * d1 + e1, so comparing that with the
    // held size covers the whole block. An empty block reads nothing and skips the size test.
    const bool outside = e1 > t.d1 || e2 > t.d2 || (n1 > 0 && n2 > 0 && static_cast<std::int64_t>(held) < (e2 - 1) * t.d1 + e1);
    if (outside) {
        if (dtype == 'r') stop(me, "E - End positions outside real array bounds", termination::prog_err_id, errmes);
        if (dtype == 'i') stop(me, "E - End positions outside integer array bounds", termination::prog_err_id, errmes);
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "E1=", std::to_string(e1),
                               ", E2=", std::to_string(e2));
        vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "DoubleDim1,2 =", std::to_string(t.d1), " ",
                               std::to_string(t.d2));
        stop(me, "E - End positions outside double prec array bounds", termination::prog_err_id, errmes);
    }
    // 2. Nothing to show.
    if (n1 == 0 || n2 == 0) {
        // This return comes before the settings are normalised, so fmt is unchanged after an empty
        // table.
        vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, lout, zero_dimension);
        return;
    }
    // 3. Normalised settings.
    auto& pf = fmt.pgefmt;
    auto& cf = fmt.cntfmt;
    auto& vf = fmt.valfmt;
    fmt.outfmt(1) = 1;
    pf(1) = std::max(pf(1), 15);
    pf(2) = std::max(pf(2), 40);
    pf(3) = std::max(pf(3), 0);
    if (pf(4) < 0 || pf(4) > 3) pf(4) = 0;
    // The line count is limited by the page length, so that must have been raised to its minimum
    // first. The corrected settings stay in fmt for the caller.
    pf(5) = std::clamp(pf(5), 0, pf(1));
    pf(6) = std::max(pf(6), 2);
    const std::int32_t pgelen = pf(1), pgewid = pf(2), mode = pf(4), minlin = pf(6);
    paging_state pg;
    pg.pgenum = pf(3);
    pg.newpge = mode & 1;
    // An odd mode starts on a new page with the line count at zero. Otherwise the table goes on at
    // the line where the previous one stopped, taken from pf(5).
    if (mode & 1) {
        pg.chkpft = 0;
        pg.curlin = 0;
    } else {
        pg.chkpft = 1;
        pg.curlin = pf(5);
    }
    pg.lfpfm = fpfm;
    pg.intflg = intflg;
    pg.intres = intres;
    const std::int32_t cntfmt1 = cf(1);
    // 1 shows values with row and column totals, 2 values alone, 3 totals alone, 4 values with
    // column totals and 5 values with row totals. Other numbers count as 1.
    std::int32_t conten = cf(1) < 1 || cf(1) > 5 ? 1 : cf(1);
    // Totals over a single row or column would repeat the values, so they are dropped: one row
    // turns 1 into 5 and 4 into 2, one column turns 1 into 4. A single element goes from 1 to 5
    // and then to 2.
    if (n1 == 1) {
        if (conten == 1) conten = 5;
        else if (conten == 4) conten = 2;
    } else if (n2 == 1 && conten == 1) {
        conten = 4;
    }
    if (n2 == 1 && conten == 5) conten = 2;
    cf(2) = std::max(cf(2), 1);
    cf(3) = std::max(cf(3), 1);
    cf(4) = 1;
    // Offsets from array position to shown number. With s1 = 3 and cf(2) = 11 the offset is 8, so
    // row 3 is labelled 11.
    const std::int64_t rowoff = cf(2) - s1, coloff = cf(3) - s2;
    vf(1) = std::max(vf(1), 3);
    vf(2) = std::max(vf(2), 0);
    if (vf(3) < 1 || vf(3) > 2) vf(3) = 1;
    // The number of equal rows from which a message replaces them. Zero is kept and turns the
    // comparison off; a negative value becomes 2.
    if (vf(4) < 0) vf(4) = 2;
    if (vf(5) != 0 && vf(5) != 1) vf(5) = 1;
    const std::int32_t ndec = vf(2), threshold = vf(4);
    // 4. Room on a page.
    const std::int32_t L = pgelen - blocks.npfoot - blocks.nphead - 2;
    if (L < minlin + blocks.nmhead) {
        result = "E-Page length too small";
        stop(me, result, termination::user_err_id, errmes);
    }
    // 5. Form feed.
    std::int32_t ff = 12;
    // 12 is the form feed of ASCII. The call receives ff by reference, so the character is made
    // afterwards.
    vtbnf1("ff", ff, errmes);
    const std::string ffch(1, static_cast<char>(ff));
    // 6. Widths.
    const std::int32_t valwid = dtype == 'i' ? int_width : std::max({6, vf(1), ndec + 6});
    const std::int32_t repwid = valwid + 1;
    column_page cp;
    cp.conten = conten;
    cp.rowoff = rowoff;
    cp.coloff = coloff;
    cp.valwid = valwid;
    // The blanks on both sides of a three-character text centred in the field: 3 and 3 for width
    // 9, 3 and 4 for width 10.
    cp.lsp = (valwid - 3) / 2;
    cp.rsp = std::max(0, valwid - cp.lsp - 3);
    // 7. Columns per page.
    std::int64_t maxnc = (pgewid - lrowlb) / repwid;
    // The row totals count as one more column where they are shown. The minimum of 1 also keeps
    // the remainder below from dividing by zero.
    maxnc = std::min<std::int64_t>(maxnc, (conten == 2 || conten == 4) ? n2 : n2 + 1);
    maxnc = std::max<std::int64_t>(maxnc, 1);
    if (maxnc > mmnc) incpar(static_cast<std::int32_t>(maxnc), mmnc, "MMNC", errmes);
    cp.maxnc = static_cast<std::int32_t>(maxnc);
    // Columns on an unfilled last page. With 12 columns and 5 to a page it is 2, so the row totals
    // join that page. With 10 columns it is 0, and the totals need a page of their own.
    cp.ncleft = (conten == 1 || conten == 5) ? static_cast<std::int32_t>(n2 % maxnc) : 0;
    const bool rowtot_content = conten == 1 || conten == 5;

    table_values tv{t};
    line_builder line(dtype, ndec, valwid, errmes);
    line_builder totline(dtype, ndec, valwid, errmes);
    std::string rowst;
    // Adds up the whole row s2..e2, not just the columns on the current page.
    auto rowsum = [&](std::int64_t i) {
        row_total s;
        for (std::int64_t j = s2; j <= e2; ++j) {
            if (dtype == 'r') s.r += tv.r(i, j);
            else if (dtype == 'd') s.d += tv.d(i, j);
            else s.i += tv.n(i, j);
        }
        return s;
    };
    // Hands the paging state and the reply back; an early exit must call it too, or the next table
    // would count from old lines.
    auto finish = [&]() {
        pf(3) = pg.pgenum;
        pf(5) = pg.curlin;
        cf(1) = cntfmt1;
        intflg = pg.intflg;
        intres = pg.intres;
    };

    double mattot = 0.0;
    std::int64_t imattot = 0;
    std::vector<double> coltot(static_cast<std::size_t>(maxnc), 0.0);
    std::vector<std::int64_t> icoltot(static_cast<std::size_t>(maxnc), 0);
    std::string chhead;

    // 9. Column pages.
    const std::int64_t pages_end = rowtot_content ? e2 + 1 : (conten == 3 ? s2 : e2);
    for (std::int64_t start = s2; start <= pages_end; start += maxnc) {
        cp.firstc = start;
        cp.lastc = start + maxnc - 1;
        if (cp.lastc >= e2) {
            cp.lastc = e2;
            if (cp.ncleft > 0) cp.lastcl = 1;
        }
        // In this state the page has no value columns, just row totals. firstc and lastc are set
        // to 1 because no real column belongs to it.
        cp.sloop = (conten == 3 || (rowtot_content && start > e2 && cp.ncleft == 0)) ? 1 : 0;
        if (cp.sloop == 1) cp.firstc = cp.lastc = 1;
        const bool shows_rowtot = (cp.lastcl == 1 && rowtot_content) || cp.sloop == 1;
        // 10. Column element names.
        chhead.clear();
        if (cp.sloop == 0 && names_known(usesei, stn2, eln2, sets)) {
            chhead = vt::pad(names_known(usesei, stn1, eln1, sets) ? " No. Name" : " No.", lrowlb);
            for (std::int64_t j = cp.firstc; j <= cp.lastc; ++j) {
                std::string name = element_name(sets, stn2, j + coloff);
                if (name.empty()) name = " ";
                // The name may use the value width and its blank. A longer one keeps repwid - 2
                // characters and ends in "..".
                if (static_cast<std::int32_t>(name.size()) > repwid)
                    name = name.substr(0, static_cast<std::size_t>(std::max(repwid - 2, 0))) + "..";
                const std::size_t left = (static_cast<std::size_t>(repwid) - name.size()) / 2;
                chhead += vt::pad(std::string(left, ' ') + name, static_cast<std::size_t>(repwid));
            }
        }

        // 11. Rows.
        std::int64_t lastrw = s1 - 1, pendfrom = s1;
        row_total lasttot;
        auto write_row = [&](std::int64_t i, const row_total& tot) {
            wr2drs(rowst, i + rowoff, stn1, eln1, usesei, sets, errmes);
            line.start(rowst);
            if (cp.sloop == 0) {
                for (std::int64_t j = cp.firstc; j <= cp.lastc; ++j) {
                    if (dtype == 'r') line.add(tv.r(i, j));
                    else if (dtype == 'd') line.add(tv.d(i, j));
                    else line.add(static_cast<std::int64_t>(tv.n(i, j)));
                }
            }
            if (shows_rowtot) {
                if (dtype == 'r') line.add(tot.r);
                else if (dtype == 'd') line.add(tot.d);
                else line.add(tot.i);
            }
            line.write(lout);
            ++pg.curlin;
        };
        auto check = [&](std::int64_t row) {
            // chknpg may begin a new page and then leaves that in pg.newpge. The result is true
            // when the user's reply ends the table.
            chknpg(lout, row, s1, e1, L, pgewid, minlin, ffch, blocks, cp, chhead, nemhst, pg, errmes);
            return pg.intflg && pg.intres == 'f';
        };
        // The rows pendfrom..upto-1, equal to row lastrw, are announced or written.
        auto settle = [&](std::int64_t upto) {
            const std::int64_t m = upto - pendfrom;
            if (m <= 0) return false;
            // With a threshold of 2 and rows 5 to 7 equal to row 4, one line says that the next 3
            // rows are identical with row 4. A shorter run is written out row by row.
            if (m >= threshold) {
                vt_output::vt_to_out_n(vt_output::out_mode::file_if_unit, lout, std::string(22, ' '), "NEXT ",
                                       std::to_string(m), " ROWS ARE IDENTICAL WITH ROW ",
                                       std::to_string(lastrw + rowoff), ".");
                ++pg.curlin;
                pendfrom = upto;
                return false;
            }
            for (std::int64_t k = pendfrom; k < upto; ++k) {
                write_row(k, shows_rowtot ? rowsum(k) : row_total{});
                lastrw = k;
                pendfrom = k + 1;
                // No check follows the last of these rows, since the row after them is in the
                // caller's hands.
                if (k < upto - 1) {
                    if (check(k + 1)) return true;
                    if (pg.newpge == 1) pg.newpge = 0;
                }
            }
            return false;
        };
        for (std::int64_t row = s1; row <= e1; ++row) {
            const row_total tot = shows_rowtot ? rowsum(row) : row_total{};
            // Rows pending as identical are settled before a page break, never dropped by it.
            if (row != s1 && pendfrom < row && pg.newpge == 0 &&
                page_due(row, s1, e1, L, minlin, blocks, chhead, nemhst, pg)) {
                const bool announced = row - pendfrom >= threshold;
                if (settle(row)) return finish();
                // The break that was due follows the message.
                if (announced) pg.newpge = 1;
            }
            if (check(row)) return finish();
            const bool first = row == s1 || pg.newpge == 1;
            if (pg.newpge == 1) pg.newpge = 0;
            // The first row of a page is written even when it equals the one before, so a page
            // never opens with a message about a row on another page.
            if (first) {
                lastrw = row - 1;
                pendfrom = row;
            } else if (threshold >= 1) {
                // Just what this page shows is compared: the columns firstc..lastc and the total,
                // if there is one. The same row can therefore be skipped on one column page and
                // written on the next.
                bool equal = !shows_rowtot || tot.equals(lasttot, dtype);
                if (equal && cp.sloop == 0)
                    for (std::int64_t j = cp.firstc; j <= cp.lastc && equal; ++j) equal = tv.same(row, lastrw, j);
                // The row stays pending: lastrw and pendfrom are unchanged until a different row,
                // a page break or the end settles it.
                if (equal) continue;
                if (settle(row)) return finish();
            }
            write_row(row, tot);
            lastrw = row;
            pendfrom = row + 1;
            lasttot = tot;
        }
        // A run that reaches the last row has no different row after it, so it is settled here
        // before the totals.
        if (settle(e1 + 1)) return finish();

        // 12. Totals.
        auto add_total = [&](double v, std::int64_t iv) {
            if (dtype == 'r') totline.add(static_cast<float>(v));
            else if (dtype == 'd') totline.add(v);
            else totline.add(iv);
        };
        if (conten == 2 || conten == 5) continue;
        if (cp.sloop == 0) {
            const std::int64_t ncols = cp.lastc - cp.firstc + 1;
            // Column totals cover the rows s1..e1 on all pages. They are also added to the matrix
            // total, which is complete after the last value columns.
            for (std::int64_t c = 0; c < ncols; ++c) {
                const std::int64_t j = cp.firstc + c;
                double s = 0.0;
                std::int64_t is = 0;
                for (std::int64_t i = s1; i <= e1; ++i) {
                    if (dtype == 'r') s += tv.r(i, j);
                    else if (dtype == 'd') s += tv.d(i, j);
                    else is += tv.n(i, j);
                }
                coltot[static_cast<std::size_t>(c)] = s;
                icoltot[static_cast<std::size_t>(c)] = is;
                mattot += s;
                imattot += is;
            }
            totline.start("   COLUMN");
            totline.write(lout);
            totline.start("   TOTALS");
            for (std::int64_t c = 0; c < ncols; ++c) add_total(coltot[static_cast<std::size_t>(c)], icoltot[static_cast<std::size_t>(c)]);
            // The corner below the row totals shows the matrix total when both are on this page.
            if (cp.lastcl == 1 && cp.ncleft > 0) add_total(mattot, imattot);
            totline.write(lout);
        } else {
            // With totals alone no column page has run, so the matrix total is added up here. On a
            // separate page of row totals it already holds the sums of the earlier pages.
            if (conten == 3) {
                mattot = 0.0;
                imattot = 0;
                for (std::int64_t j = s2; j <= e2; ++j)
                    for (std::int64_t i = s1; i <= e1; ++i) {
                        if (dtype == 'r') mattot += tv.r(i, j);
                        else if (dtype == 'd') mattot += tv.d(i, j);
                        else imattot += tv.n(i, j);
                    }
            }
            totline.start("   MATRIX");
            totline.write(lout);
            totline.start("   TOTAL");
            add_total(mattot, imattot);
            totline.write(lout);
        }
        pg.curlin += 3;
    }
    // 13. End of the table.
    if (mode & 2) {
        pg.newpge = 2;
        chknpg(lout, e1, s1, e1, L, pgewid, minlin, ffch, blocks, cp, chhead, nemhst, pg, errmes);
    }
    finish();
}

// Lays out an array of up to 12 active dimensions as tables. It checks the positions, picks the
// dimensions with more than one element, reserves header lines and calls wr2dmt once per
// submatrix. blocks gets its header counts back at the end, while fmt keeps the page and line
// numbers reached.
void wrrimt(std::int32_t adim, const vt::array1<std::int64_t>& dimarray, const vt::array1<std::int64_t>& stposarray,
            const txarrays& arrays, const vt::array1<std::int64_t>& hmtowritearray, display_formats& fmt,
            page_blocks& blocks, std::int32_t lout, std::string& result, bool& intflg, char& intres, bool fpfm,
            std::int32_t nemhst, bool usesei, std::string_view cname, const vt::array1<std::int32_t>& setnoarray,
            const vt::array1<std::int64_t>& eltnoarray, const txsets& sets, bool d1drow, std::string& errmes) {
    vt_callinfo::scope ci("WRRIMT");
    const char* me = "WRRIMT";
    // 1. Checks.
    if (int(arrays.usesinglearray) + int(arrays.usedoublearray) + int(arrays.useintarray) != 1 || arrays.usechararray)
        stop(me, "E-NHERE problem", termination::prog_err_id, errmes);
    if (dimarray.size() < max_dims || stposarray.size() < max_dims || hmtowritearray.size() < max_dims ||
        (usesei && (setnoarray.size() < max_dims || eltnoarray.size() < max_dims)))
        stop(me, "E-Dimension arrays too short", termination::prog_err_id, errmes);
    for (std::int32_t m = 1; m <= max_dims; ++m)
        if (dimarray(m) < 0) stop(me, "E-Expect DimArray to be at least 0", termination::prog_err_id, errmes);
    for (std::int32_t m = 1; m <= max_dims; ++m)
        if (hmtowritearray(m) < 0) stop(me, "E-Expect HMToWRiteArray to be at least 0", termination::prog_err_id, errmes);
    for (std::int32_t m = 1; m <= max_dims; ++m)
        if (stposarray(m) < 1) {
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "StposArray(", std::to_string(m),
                                   ")=", std::to_string(stposarray(m)));
            stop(me, "E-Expect StposArray to be at least 1", termination::prog_err_id, errmes);
        }
    std::int32_t actdim = adim;
    // Without a given count the last dimension that has several elements or starts beyond 1 is
    // taken. A single element at position 1 gives 0, and the loops over dimensions then do
    // nothing.
    if (adim < 1) {
        actdim = 0;
        for (std::int32_t m = 1; m <= max_dims; ++m)
            if (hmtowritearray(m) > 1 || stposarray(m) > 1) actdim = m;
    }
    actdim = std::min(actdim, max_dims);
    for (std::int32_t m = 1; m <= actdim; ++m)
        if (stposarray(m) + hmtowritearray(m) - 1 > dimarray(m)) {
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0, "HMToWriteArray(", std::to_string(m),
                                   ")=", std::to_string(hmtowritearray(m)));
            vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                                   "StposArray=", std::to_string(stposarray(m)),
                                   ", DimArray=", std::to_string(dimarray(m)));
            stop(me, "E-Endpos/DimArray problem", termination::prog_err_id, errmes);
        }
    // 2. Nothing to show.
    for (std::int32_t m = 1; m <= actdim; ++m)
        if (hmtowritearray(m) == 0) {
            vt_output::vt_to_out_1(vt_output::out_mode::file_if_unit, lout, zero_dimension);
            return;
        }
    // 3. Multipliers; the array must hold every position the display reads.
    vt::array1<std::int64_t> mult(max_dims, 1);
    vtcmultarr(actdim, dimarray, mult, errmes);
    if (!errmes.empty() && errmes[0] == 'E') stop(me, errmes, termination::user_err_id, errmes);
    // 1-based position of the last element to be read. For a full 4 by 3 array with multipliers 1
    // and 4 it is 1 + 3 * 1 + 2 * 4 = 12.
    std::int64_t lastpos = 1;
    for (std::int32_t m = 1; m <= actdim; ++m) lastpos += (stposarray(m) + hmtowritearray(m) - 2) * mult(m);
    const std::size_t held = arrays.usesinglearray ? arrays.singlearray.size()
                             : arrays.usedoublearray ? arrays.doublearray.size()
                                                     : arrays.intarray.size();
    if (static_cast<std::int64_t>(held) < lastpos) stop(me, "E-ArrPos/X error", termination::prog_err_id, errmes);
    // 4. Real dimensions.
    vt::array1<std::int32_t> rmap(max_dims, 0), mst(max_dims, 1), meln(max_dims, 1);
    std::int32_t nreal = 0;
    for (std::int32_t m = 1; m <= actdim; ++m)
        if (hmtowritearray(m) > 1) {
            ++nreal;
            rmap(nreal) = m;
            vti8toi4(stposarray(m), mst(nreal), errmes);
            vti8toi4(hmtowritearray(m), meln(nreal), errmes);
        }
    // 5. Full description: the name and the sets of the whole array.
    std::string fulldesc;
    const std::string name(vt::trim(cname));
    auto set_text = [&](const vt::array1<std::int64_t>& eln) {
        std::string sech(tmplin_width, ' ');
        std::int32_t lsech = 0;
        vtses3i8(actdim, ",", max_dims, setnoarray, eln, sets.mmnst, sets.names(), sets.states(), sets.starts(),
                 sets.mmel, sets.elements(), sech, lsech, errmes);
        return sech.substr(0, static_cast<std::size_t>(std::clamp<std::int32_t>(lsech, 0, static_cast<std::int32_t>(sech.size()))));
    };
    if (usesei) fulldesc = name + (actdim >= 1 ? set_text(vt::array1<std::int64_t>(max_dims, 0)) : std::string());
    // 6. Room for the submatrix lines.
    const std::int32_t nphead0 = blocks.nphead, npfoot0 = blocks.npfoot, nmhead0 = blocks.nmhead;
    // The lines are counted in before the first table, because wr2dmt takes the header count into
    // its page-length check.
    const std::int32_t sublines = usesei ? 2 : 1;
    if (actdim >= 1) {
        if (blocks.linewidth < 70) result = "E-Matrix headers too short";
        else if (blocks.nmhead + sublines > blocks.mmhead || blocks.nmhead + sublines > blocks.mhead.size())
            result = "E-Too many matrix headers already defined";
        if (!result.empty() && result[0] == 'E') stop(me, result, termination::user_err_id, errmes);
        blocks.nmhead += sublines;
    }
    // 7. Whole or part.
    bool part = false;
    for (std::int32_t m = 1; m <= actdim; ++m)
        if (hmtowritearray(m) != dimarray(m) || stposarray(m) >= 2) part = true;
    // 8.
    if (actdim > max_walk_dims) stop(me, "E-Not implemented for ACTDIM>12", termination::prog_err_id, errmes);
    const std::int64_t tabsize = static_cast<std::int64_t>(meln(1)) * meln(2);
    std::vector<float> wr;
    std::vector<double> wd;
    std::vector<std::int32_t> wi;
    if (part) {
        try {
            if (arrays.usesinglearray) wr.resize(static_cast<std::size_t>(tabsize));
            else if (arrays.usedoublearray) wd.resize(static_cast<std::size_t>(tabsize));
            else wi.resize(static_cast<std::size_t>(tabsize));
        } catch (const std::bad_alloc&) {
            errmes = "E-Allocation of the display work array failed";
            termination::error_stop(me, errmes, termination::alloc_err_id, 5014);
        }
    }

    // 9. The walk over the submatrices, real dimension 3 fastest.
    vt::array1<std::int64_t> pos(max_dims, 1);
    for (std::int32_t m = 1; m <= max_dims; ++m) pos(m) = stposarray(m);
    std::int64_t nsub = 1;
    for (std::int32_t j = 3; j <= nreal; ++j) nsub *= meln(j);
    const std::int32_t r1 = rmap(1), r2 = rmap(2);
    bool lfpfm = fpfm;
    // Saved because fmt is overwritten after each table, including the mode chosen for that
    // submatrix.
    const std::int32_t caller_mode = fmt.pgefmt(4);
    for (std::int64_t sub = 0; sub < nsub; ++sub) {
        const bool sta7d = sub == 0, end7d = sub == nsub - 1;
        // a. The values of the table.
        for (std::int32_t m = 1; m <= actdim; ++m)
            if (m == r1 || m == r2) pos(m) = stposarray(m);
        auto offset_of = [&]() {
            std::int64_t off = 0;
            for (std::int32_t m = 1; m <= actdim; ++m) off += (pos(m) - 1) * mult(m);
            // An optional cross-check: vtarrposi8 gives the 1-based position, so it must be one
            // more than the offset.
            if (vtbas1_variables::checkwithvtarrpos) {
                std::int64_t x = 0;
                vtarrposi8(actdim, max_dims, pos, dimarray, x, errmes);
                if (actdim >= 1 && x != off + 1) {
                    vt_output::vt_to_out_n(vt_output::out_mode::terminal, 0,
                                           "ArrPos,X=", std::to_string(off + 1), " ", std::to_string(x));
                    stop(me, "E-ArrPos/X error", termination::prog_err_id, errmes);
                }
            }
            return off;
        };
        table_array t;
        t.dtype = arrays.usesinglearray ? 'r' : arrays.usedoublearray ? 'd' : 'i';
        if (part) {
            // Gathers the part column by column into a gapless table. The offset is computed once
            // for the top of a column, and the rows follow at the multiplier of the row dimension.
            for (std::int64_t c = 0; c < meln(2); ++c) {
                if (r2 > 0) pos(r2) = stposarray(r2) + c;
                if (r1 > 0) pos(r1) = stposarray(r1);
                const std::int64_t base = offset_of();
                const std::int64_t step = r1 > 0 ? mult(r1) : 1;
                for (std::int64_t r = 0; r < meln(1); ++r) {
                    const auto from = static_cast<std::size_t>(base + r * step);
                    const auto to = static_cast<std::size_t>(c * meln(1) + r);
                    if (arrays.usesinglearray) wr[to] = arrays.singlearray[from];
                    else if (arrays.usedoublearray) wd[to] = arrays.doublearray[from];
                    else wi[to] = arrays.intarray[from];
                }
            }
            t.rarray = wr;
            t.doublearray = wd;
            t.iarray = wi;
        } else {
            const auto base = static_cast<std::size_t>(offset_of());
            if (arrays.usesinglearray) t.rarray = std::span<const float>(arrays.singlearray).subspan(base);
            else if (arrays.usedoublearray) t.doublearray = std::span<const double>(arrays.doublearray).subspan(base);
            else t.iarray = std::span<const std::int32_t>(arrays.intarray).subspan(base);
        }
        // b. The position text.
        if (actdim >= 1) {
            std::string postext;
            for (std::int32_t m = 1; m <= actdim; ++m) {
                // A dimension fixed to one element shows that element's number, not its position
                // in the array. A table over rows 1-4 and columns 1-3 with third position 2 gives
                // "1-4, 1-3, 2)"; the opening bracket comes with the header text.
                const bool fixed = usesei && eltnoarray(m) != 0;
                if (m == r1 || m == r2) {
                    const std::int64_t first = fixed ? eltnoarray(m) : stposarray(m);
                    postext += std::to_string(first) + "-" + std::to_string(first + hmtowritearray(m) - 1);
                } else if (hmtowritearray(m) > 1) {
                    postext += std::to_string(pos(m));
                } else {
                    postext += std::to_string(fixed ? eltnoarray(m) : pos(m));
                }
                postext += m < actdim ? ", " : ")";
            }
            // c. The matrix-header lines.
            std::string l1, l2;
            if (!usesei) {
                l1 = "Next submatrix contains numbers from (" + postext;
            } else {
                vt::array1<std::int64_t> eln(max_dims, 0);
                for (std::int32_t m = 1; m <= actdim; ++m) {
                    // The shown dimensions keep 0 and so stand for their whole sets, while a
                    // walked dimension gets its current position as element number.
                    if (m == r1 || m == r2) continue;
                    if (eltnoarray(m) != 0) eln(m) = eltnoarray(m);
                    else if (hmtowritearray(m) > 1) eln(m) = pos(m);
                }
                l1 = " Next submatrix contains numbers from " + name + set_text(eln) + " part, which are";
                l2 = "  positions (" + postext + " of " + name + fulldesc.substr(std::min(fulldesc.size(), name.size())) + ".";
            }
            // The saved count is used, so each submatrix overwrites the header lines of the one
            // before.
            blocks.mhead(nmhead0 + 1) = vt::pad(l1, blocks.linewidth);
            if (usesei) blocks.mhead(nmhead0 + 2) = vt::pad(l2, blocks.linewidth);
        }
        // d. Page-break mode of this submatrix.
        display_formats f = fmt;
        std::int32_t mode = caller_mode;
        // A break before belongs to the first submatrix and a break after to the last. Mode 3 over
        // three submatrices gives 1, 0 and 2; a lone submatrix keeps 3. Other numbers go through
        // and are set to 0 by wr2dmt.
        if (caller_mode >= 0 && caller_mode <= 3) {
            const bool only = sta7d && end7d;
            if (caller_mode == 0) mode = 0;
            else if (caller_mode == 1) mode = sta7d ? 1 : 0;
            else if (caller_mode == 2) mode = only ? 3 : end7d ? 2 : 0;
            else mode = only ? 3 : sta7d ? 1 : end7d ? 2 : 0;
        }
        f.pgefmt(4) = mode;
        // e, f. Shape and numbering.
        std::int64_t n1 = meln(1), n2 = meln(2);
        std::int32_t stn1 = 0, stn2 = 0;
        std::int64_t eln1 = 0, eln2 = 0;
        // The table itself starts at (1, 1), so these settings make the labels show the positions
        // in the full array.
        f.cntfmt(2) = mst(1);
        f.cntfmt(3) = mst(2);
        if (usesei) {
            if (r1 > 0) {
                stn1 = setnoarray(r1);
                eln1 = eltnoarray(r1);
            }
            if (r2 > 0) {
                stn2 = setnoarray(r2);
                eln2 = eltnoarray(r2);
            }
        }
        // A vector can be written as one row without moving data, as its elements are already
        // adjacent. Its set, element and first number go over to the columns.
        if (nreal == 1 && d1drow) {
            if (meln(2) != 1) stop(me, "E-MDO(1) error", termination::prog_err_id, errmes);
            n1 = 1;
            n2 = meln(1);
            f.cntfmt(2) = 1;
            f.cntfmt(3) = mst(1);
            stn2 = stn1;
            eln2 = eln1;
            stn1 = 0;
            eln1 = 0;
        }
        t.d1 = n1;
        t.d2 = n2;
        // g. The table.
        wr2dmt(t, n1, n2, 1, 1, f, blocks, lout, result, intflg, intres, lfpfm, nemhst, usesei, stn1, stn2, eln1, eln2,
               sets, errmes);
        // Carries the page number and line count to the next submatrix, also when an error is
        // found below.
        fmt = f;
        if ((!errmes.empty() && errmes[0] == 'E') || (!result.empty() && result[0] == 'E')) {
            peret(me);
            // Leaving the loop instead of returning lets the header counts be restored.
            break;
        }
        // h.
        lfpfm = false;
        if (intflg && intres == 'f') break;
        // The next combination of the walked dimensions.
        for (std::int32_t j = 3; j <= nreal; ++j) {
            const std::int32_t m = rmap(j);
            if (pos(m) < stposarray(m) + hmtowritearray(m) - 1) {
                ++pos(m);
                break;
            }
            pos(m) = stposarray(m);
        }
    }
    // 10. The header counts as they were.
    blocks.nphead = nphead0;
    blocks.npfoot = npfoot0;
    blocks.nmhead = nmhead0;
}

}  // namespace textdata
