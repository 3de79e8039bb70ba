// The factorize driver's diagnostic listings: formatted records on the listing unit, each number
// under its edit descriptor.
#include "sparselu/ma48b_listing.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/edit_format.hpp"
#include "platform/record_io.hpp"

namespace ma48b_listing {
namespace {

using i64 = std::int64_t;

// One listing on one unit: records are built in `line` and written whole.
class writer {
public:
    explicit writer(const listing_args& l) : l_(l) {}

    // Goes to the listing unit `l_.mp` as one record, with the text complete before the call: list
    // and tabbed collect a whole line first.
    void record(std::string_view text) {
        std::string msg;
        vtio::write_line(l_.mp, text, msg);
    }
    // How many items a list shows: 10 at level 3, all above.
    i64 shown(i64 count) const { return l_.level <= 3 ? std::min<i64>(count, 10) : count; }
    bool first_column_only() const { return l_.level <= 3; }
    i64 blocks_shown() const { return first_column_only() ? std::min<i64>(l_.nb, 10) : l_.nb; }

    // The descriptor fixes the field width ("I6" takes six characters), which is what lines the
    // numbers up; callers join fields with no separator of their own.
    static std::string i(i64 v, std::string_view d) { return vtfmt::format_int(v, d); }
    static std::string e(float v) { return vtfmt::format_real(v, "1PE12.4"); }

    // A title record, then the items `per` to a record behind `indent` blanks ("(' T ='/ (8X,10I6))").
    template <class Item>
    void list(std::string_view title, i64 count, std::size_t indent, int per, Item item) {
        // An empty title writes no record, whereas a title with a count of 0 is still written and
        // nothing follows it.
        if (!title.empty()) record(title);
        std::string line;
        const i64 k = shown(count);
        for (i64 t = 1; t <= k; ++t) {
            if (line.empty()) line.assign(indent, ' ');
            line += item(t);
            // A record goes out when it holds `per` items or the last item is reached, so a count
            // that is a multiple of `per` leaves no blank record behind. With 23 items, 10 to a
            // record, level 4 gives records of 10, 10 and 3; level 3 stops after the first 10.
            if ((t % per) == 0 || t == k) {
                record(line);
                line.clear();
            }
        }
    }
    // A lead text, then the items `per` to a record from column `tab` on ("(A,I5,(T13,10I6))").
    template <class Item>
    void tabbed(std::string lead, std::size_t tab, i64 count, int per, Item item) {
        const i64 k = shown(count);
        std::string line = std::move(lead);
        // Pads the lead so that the first item starts in column `tab`; the max keeps resize from
        // cutting off a longer lead. " Column" with an I5 number takes 12 characters, which just
        // fits tab 13, and with " of L" added 17, which fits tab 18.
        line.resize(std::max(line.size(), tab - 1), ' ');
        // Without items the loop never writes, so the lead is written here and an empty column
        // still shows in the listing.
        if (k == 0) record(line);
        for (i64 t = 1; t <= k; ++t) {
            if (line.empty()) line.assign(tab - 1, ' ');
            line += item(t);
            if ((t % per) == 0 || t == k) {
                record(line);
                line.clear();
            }
        }
    }

    // Value and index pairs of positions p1..p2 of the storage.
    auto pair_at(i64 p1) const {
        // Item t stands at position p1 + t - 1. The function returned holds this writer's pointer,
        // so it must not outlive the writer; p1 is copied.
        return [this, p1](i64 t) {
            const i64 p = p1 + t - 1;
            return e(value(p)) + i(index(p), "I5");
        };
    }
    // Positions count from 1 as in the pointers kept in KEEP. One outside 1..la reads as 0 here
    // and in index, so a pointer past the storage prints zeros instead of reading beyond the
    // arrays.
    float value(i64 p) const { return p >= 1 && p <= l_.la ? l_.a[p - 1] : 0.0f; }
    std::int32_t index(i64 p) const { return p >= 1 && p <= l_.la ? l_.irn[p - 1] : 0; }

private:
    // Held by reference, not copied: the arguments must live as long as the writer.
    const listing_args& l_;
};

// KEEP(first + stride*t) for t = 1..count under a title.
void keep_list(writer& w, const listing_args& l, std::string_view title, i64 first, i64 count, i64 stride = 1) {
    // The -1 turns a position counted from 1 into a C++ index. With first = m and stride 1, item 1
    // is keep[m], the entry right after the m row positions; stride 3 picks one value out of each
    // group of three per block.
    w.list(title, count, 8, 10, [&](i64 t) { return writer::i(l.keep[first + stride * t - 1], "I6"); });
}

void permutations(writer& w, const listing_args& l) {
    w.record(" Contents of KEEP array");
    keep_list(w, l, " Positions of original rows in permuted matrix =", 0, l.m);
    keep_list(w, l, " Columns of original matrix in permuted order =", l.m, l.n);
}

// Per block and column, the entries of the column's range in one of the two pointer lists.
template <class Column>
void by_blocks(writer& w, const listing_args& l, Column column) {
    const keep_offsets ko(l.m, l.n, l.nb);
    // Last column of the previous block, 0 before the first, so blocks of orders 3 and 2 cover
    // columns 1..3 and 4..5.
    i64 j2 = 0;
    for (i64 jb = 1; jb <= l.nb; ++jb) {
        const i64 nc = l.keep[ko.nblock + 3 * jb - 1];
        const i64 j1 = j2 + 1;
        j2 = j1 + nc - 1;
        if (jb > w.blocks_shown()) continue;
        w.record(" Block" + writer::i(jb, "I6"));
        // At level 3 and below the loop ends after the block's first column; a block of order 0
        // would give none.
        for (i64 j = j1; j <= j2 && (j == j1 || !w.first_column_only()); ++j) column(jb, j);
    }
}

}  // namespace

// Reads KEEP as it stands on entry, so the block structure and the IPTRD and IPTRO pointers must
// already be set. The factor pointers are listed for job above 1 only.
void entry(const listing_args& l, const std::int32_t* jcn) {
    writer w(l);
    const keep_offsets ko(l.m, l.n, l.nb);
    w.record("");
    w.record(" Entering MA48B with");
    w.record(" M =" + writer::i(l.m, "I8") + "     N =" + writer::i(l.n, "I8") + "     NE =" + writer::i(l.ne, "I8") +
             "     JOB =" + writer::i(l.job, "I2") + "     LA =" + writer::i(l.la, "I8"));
    w.record(" CNTL (2:4) =" + writer::e(l.cntl[1]) + writer::e(l.cntl[2]) + writer::e(l.cntl[3]));
    w.record(" ICNTL(1:3) =" + writer::i(l.icntl[0], "I8") + writer::i(l.icntl[1], "I8") + writer::i(l.icntl[2], "I8"));
    w.record(" ICNTL(5)   =" + writer::i(l.icntl[4], "I8"));
    w.record(" ICNTL(8)   =" + writer::i(l.icntl[7], "I8"));
    w.list(" A =", l.ne, 4, 5, [&](i64 t) { return writer::e(w.value(t)); });

    w.record(" Indices for permuted matrix by blocks");
    if (w.first_column_only()) w.record(" Only first column of up to 10 blocks printed");
    // Makes the column printer for one pointer list. `base` is captured by value because the
    // parameter is gone once rows_of returns, while `w` and `l` outlast both uses.
    auto rows_of = [&](i64 base) {
        return [&, base](i64, i64 j) {
            // A column ends just before the next one starts, so the list needs n + 1 pointers.
            // With pointers 1, 4, 4, column 1 has positions 1..3, and column 2 runs from 4 to 3, a
            // count of 0.
            const i64 p1 = l.keep[base + j - 1], p2 = l.keep[base + j] - 1;
            w.tabbed(" Column" + writer::i(j, "I5"), 13, std::max<i64>(p2 - p1 + 1, 0), 10,
                     [&, p1](i64 t) { return writer::i(w.index(p1 + t - 1), "I6"); });
        };
    };
    w.record(" Diagonal blocks");
    by_blocks(w, l, rows_of(ko.iptrd));
    // The pointer after the last column exceeds the first one exactly when there are off-diagonal
    // entries to show.
    if (l.keep[ko.iptro + l.n] > l.keep[ko.iptro]) {
        w.record(" Off-diagonal entries");
        by_blocks(w, l, rows_of(ko.iptro));
    }
    w.list(" JCN (MAP) =", l.ne, 6, 10, [&](i64 t) { return writer::i(jcn[t - 1], "I6"); });

    permutations(w, l);
    w.record(" Pointer information from KEEP");
    keep_list(w, l, " IPTRD =", ko.iptrd, i64(l.n) + 1);
    keep_list(w, l, " IPTRO =", ko.iptro, i64(l.n) + 1);
    if (l.job > 1) {
        keep_list(w, l, " IPTRL =", ko.iptrl, l.n);
        keep_list(w, l, " IPTRU =", ko.iptru, l.n);
    }
    w.record(" Block structure information from KEEP");
    keep_list(w, l, " NBLOCK (order blocks) =", ko.nblock, l.nb, 3);
    keep_list(w, l, " MBLOCK (ns cols blocks) =", ko.mblock, l.nb, 3);
    if (l.job > 1) keep_list(w, l, " KBLOCK (start blocks) =", ko.kblock, l.nb, 3);
    if (l.job > 1 && l.icntl[7] != 0) keep_list(w, l, " LBLOCK (changed cols blocks) =", ko.lblock, l.nb);
}

void exit(const listing_args& l, const std::int32_t* info, float rinfo) {
    writer w(l);
    const keep_offsets ko(l.m, l.n, l.nb);
    w.record("");
    w.record(" Leaving MA48B with");
    w.record(" INFO(1)   =" + writer::i(info[0], "I6"));
    w.record(" INFO(4:6) =" + writer::i(info[3], "I6") + writer::i(info[4], "I6") + writer::i(info[5], "I6"));
    w.record(" RINFO     =" + vtfmt::format_real(rinfo, "F12.1"));

    w.record(" Permuted matrix by blocks");
    if (w.first_column_only()) w.record(" Only first column of up to 10 blocks printed");
    by_blocks(w, l, [&](i64, i64 j) {
        const i64 p1 = l.keep[ko.iptrd + j - 1], p2 = l.keep[ko.iptrd + j] - 1;
        w.tabbed(" Column" + writer::i(j, "I5"), 13, std::max<i64>(p2 - p1 + 1, 0), 3, w.pair_at(p1));
    });

    w.record(" Factorized matrix by blocks");
    if (w.first_column_only()) w.record(" Only first column of up to 10 blocks printed");
    i64 j2 = 0;
    for (i64 jb = 1; jb <= l.nb; ++jb) {
        const i64 nc = l.keep[ko.nblock + 3 * jb - 1], np = l.keep[ko.mblock + 3 * jb - 1];
        const i64 j1 = j2 + 1;
        j2 = j1 + nc - 1;
        // Comes after j2 has moved on, so that a block skipped for its negative MBLOCK value does
        // not shift the column numbers of the blocks after it.
        if (jb > w.blocks_shown() || np < 0) continue;
        w.record(" Block" + writer::i(jb, "I6"));
        // The block's factor area and its column pointers (the L pointer before the first
        // column is the area's two header positions).
        const i64 base = l.newne + (jb == 1 ? 1 : l.keep[ko.kblock + 3 * jb - 1]) - 1;
        auto iptrl = [&](i64 k) { return k == 0 ? i64(2) : i64(l.keep[ko.iptrl + j1 + k - 2]); };
        auto iptru = [&](i64 k) { return i64(l.keep[ko.iptru + j1 + k - 2]); };
        for (i64 k = 1; k <= nc && (k == 1 || !w.first_column_only()); ++k) {
            // Within the area a column's U part comes first and its L part follows. If the
            // previous L pointer is 2, the U pointer 4 and the L pointer 7, U takes 3..4, L takes
            // 5..7 and the next column starts at 8. An empty part prints no line.
            const i64 u1 = iptrl(k - 1) + 1, u2 = iptru(k), l1 = u2 + 1, l2 = iptrl(k);
            if (l2 >= l1)
                w.tabbed(" Column" + writer::i(j1 + k - 1, "I5") + " of L", 18, l2 - l1 + 1, 3, w.pair_at(base + l1));
            if (u2 >= u1)
                w.tabbed(" Column" + writer::i(j1 + k - 1, "I5") + " of U", 18, u2 - u1 + 1, 3, w.pair_at(base + u1));
        }
        // The full block's row count is in the area's second header position, its column count is
        // what MBLOCK leaves of the block's order, and it starts right after the last column's L
        // part.
        const i64 mf = w.index(base + 2), nf = nc - np, f = base + iptrl(nc);
        if (mf > 0 && nf > 0) {
            w.record(" Full block");
            // Integers and reals share the positions after f: for 3 rows and 2 columns, irn holds
            // the row indices at f+1..f+3 and the pivoting information at f+4..f+5, while a holds
            // the 6 reals at f+1..f+6.
            w.list(" Row indices", mf, 0, 10, [&](i64 t) { return writer::i(w.index(f + t), "I6"); });
            w.list(" Column pivoting information", nf, 0, 10,
                   [&](i64 t) { return writer::i(w.index(f + mf + t), "I6"); });
            w.list(" Reals by columns", mf * nf, 0, 5, [&](i64 t) { return writer::e(w.value(f + t)); });
        }
    }

    // For jobs 1 and 3 the permutations and factor pointers are listed again as they stand on
    // leaving; for job 2 the entry listing has already shown them.
    if (l.job == 1 || l.job == 3) {
        permutations(w, l);
        w.record(" Pointer information from KEEP");
        keep_list(w, l, " IPTRL =", ko.iptrl, l.n);
        keep_list(w, l, " IPTRU =", ko.iptru, l.n);
        w.record(" Block structure information from KEEP");
        keep_list(w, l, " KBLOCK (start blocks) =", ko.kblock, l.nb, 3);
    }
}

}  // namespace ma48b_listing
