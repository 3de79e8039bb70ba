// WRITE as a table: the heading, the column line and one comma-separated line per row.
#include "datastatements/table_writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "datastatements/item_tables.hpp"
#include "datastatements/value_access.hpp"
#include "memory/qrinc3.hpp"
#include "memory/qrinc6.hpp"
#include "modeltables/kdkxcom1.hpp"
#include "modeltables/kxbas1.hpp"
#include "modeltables/program_callbacks.hpp"
#include "platform/edit_format.hpp"
#include "platform/record_io.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "sets/subset_relation.hpp"

namespace {

namespace k = kdkxcom1;
constexpr const char* me = "KXWRTBL";
constexpr std::int32_t max_items = 200;
// Sizes the per-argument arrays and is the highest number of arguments accepted. Raising it also
// means changing the row loops, which are written for two indexes.
constexpr std::int32_t max_table_args = 2;    // arguments of the first item that a table can have
constexpr std::int32_t tot_num_ssmap = 1000;  // subset maps of one table
constexpr std::int32_t max_chain_levels = 30;
constexpr std::size_t max_len_line = 4095;
constexpr std::size_t string_value_width = 64;

[[noreturn]] void stop(std::string text, std::int32_t cls, std::string& errmes) {
    errmes = std::move(text);
    termination::error_stop(me, errmes, cls);
    std::abort();
}
// For tables that do not fit together. Mistakes in the user's own table request go through stop()
// with the user error class instead.
[[noreturn]] void internal(std::string text, std::string& errmes) { stop(std::move(text), termination::prog_err_id, errmes); }

std::string trimmed(std::string_view s) { return std::string(vt::trim_right(s)); }

// Name of element pos of set s in the short or long element store.
std::string element_name(std::int32_t s, std::int64_t pos, bool longname, std::string& errmes) {
    // stadd gives the 1-based place of the set's first element, so with stadd = 10 element 3 is at
    // 12. The checks below guard the store, not the size of the set, which callers must respect.
    const std::int64_t at = static_cast<std::int64_t>(k::stadd(s)) + pos - 1;
    const auto& store = longname ? qrinc3::longstel : qrinc3::stel;
    if (k::stadd(s) < 1 || at < 1 || at > store.size() || at > qrinc3::mmel)
        internal("E-Element position outside the element store", errmes);
    return trimmed(store(at));
}

std::int32_t set_size(std::int32_t s, std::string& errmes) {
    if (s < 1 || s > k::numst || s > k::ssz.size()) internal("E-Set number out of range: " + std::to_string(s), errmes);
    // A negative size is taken as an empty set, so callers can use the result as a loop limit.
    return std::max(k::ssz(s), 0);
}

// One item of the table with its storage and, per argument, the item position of each row index.
struct table_item {
    // source tells which of the views rv, dv and iv, or the string storage in h, holds the values.
    // mult and positions together turn a row into one offset in that storage.
    ds_items::item it;
    char source = 'r';  // r single, d double, i integer, c strings
    std::int32_t chlen = 1;  // length of a string value
    ds_items::holders h;
    vt_pointers::flat_view<float> rv;
    vt_pointers::flat_view<double> dv;
    vt_pointers::flat_view<std::int32_t> iv;
    std::array<std::int64_t, ds_items::max_args> mult{};
    std::array<std::vector<std::int64_t>, max_table_args> positions;  // by row index, from 0
};

// The value text of one table cell.
class cell_writer {
public:
    // The edit descriptors are parsed once here and used for every cell.
    cell_writer() {
        vtfmt::parse_descriptor("1PG15.8E2", g2_);
        vtfmt::parse_descriptor("1PG16.8E3", g3_);
    }
    void real(std::string& out, float v) { trim_field(out, [&] { vtfmt::append_real(out, v, g2_); }); }
    void real(std::string& out, double v) {
        const std::size_t at = out.size();
        vtfmt::append_real(out, v, g2_);
        // A double whose exponent needs three digits is given them.
        if (std::isfinite(v) && out.find('*', at) != std::string::npos) {
            out.resize(at);
            vtfmt::append_real(out, v, g3_);
        }
        out.resize(at + vt::len_trim(std::string_view(out).substr(at)));
    }
    void integer(std::string& out, std::int32_t v) {
        // Sixteen characters are enough for any 32-bit integer, the longest being -2147483648 with
        // 11, so the conversion cannot run out of room.
        char buf[16];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, r.ptr);
    }

private:
    // Trims the text just appended and nothing before it. The blanks that separate the columns are
    // already in the line and must stay.
    template <typename F>
    void trim_field(std::string& out, F write) {
        const std::size_t at = out.size();
        write();
        out.resize(at + vt::len_trim(std::string_view(out).substr(at)));
    }
    vtfmt::EditDescriptor g2_, g3_;
};

void write_line(std::int32_t wrun, const std::string& line, std::string& errmes) {
    std::string msg;
    const int ios = vtio::write_line(wrun, line, msg);
    if (ios != 0) {
        errmes = "E-" + msg;
        termination::error_stop(me, errmes, termination::write_err_id, ios, wrun);
    }
}

}  // namespace

void kxwrtbl(std::int32_t igno, std::int32_t thiswriteno, std::int32_t wrun, std::string& errmes) {
    vt_callinfo::scope ci(me);
    const std::int32_t t = thiswriteno;
    // The number is checked against each per-write column used below, since these are indexed
    // before anything else is tested.
    if (t < 1 || t > k::numwr || t > k::wrtabletype.size() || t > k::numcvwritetable.size() || t > k::wrarg.rows() ||
        t > k::wrseteltisin.rows())
        internal("E-Write number out of range: " + std::to_string(t), errmes);
    // 1. The table type.
    const char tp = k::wrtabletype(t);
    // The letter 'n' marks a write that is not a table, so it is refused here. S and L choose
    // short or long element names for the row labels, and N leaves the label column out.
    if (tp != 'S' && tp != 'L' && tp != 'N') internal(std::string("E-Unexpected wrTableType: ") + tp, errmes);
    const bool longnames = tp == 'L', firstcol = tp != 'N';

    // 2. The items.
    std::int64_t off = 0;
    // Table items are stored end to end, so the offset is the sum of the counts of earlier table
    // writes. Writes of type 'n' own no items and must not be counted, just as when the
    // statement's coefficients are marked for the pass.
    for (std::int32_t w = 1; w < t; ++w)
        if (k::wrtabletype(w) != 'n') off += k::numcvwritetable(w);
    const std::int32_t nitems = k::numcvwritetable(t);
    const std::int64_t room = std::min<std::int64_t>(k::totcvwritetable, k::dimcvwritetable);
    if (nitems < 1 || nitems > max_items || off < 0 || off + nitems > room)
        internal("E-Model table entry out of range (table items) for write " + std::to_string(t), errmes);
    std::vector<table_item> items(static_cast<std::size_t>(nitems));
    for (std::int32_t j = 0; j < nitems; ++j) {
        const std::int32_t cv = k::cvwritetable[static_cast<std::size_t>(off + j)];
        const bool iscs = cv > 0;
        // The sign tells the kind: 7 is coefficient 7, -7 is variable 7. Zero gives no = 0 and is
        // refused.
        const std::int32_t no = iscs ? cv : -cv;
        if (no < 1 || no > (iscs ? k::numcs : k::numvc)) internal("E-Model table entry out of range (table item)", errmes);
        items[static_cast<std::size_t>(j)].it = ds_items::item_args(me, iscs, no);
    }
    const std::int32_t nind = items[0].it.nind;
    // One row index serves all the columns, so the items must have the same number of arguments.
    for (const auto& item : items)
        if (item.it.nind != nind) internal("E-Items of a table differ in their number of arguments", errmes);
    if (nind > max_table_args) internal("E-Not implemented", errmes);

    // 3. Row sizes and the description of the rows.
    std::array<std::int64_t, max_table_args> rowsize{1, 1};
    std::array<std::int32_t, max_table_args> wset{}, fixedpos{};
    std::string desc;
    for (std::int32_t a = 1; a <= nind; ++a) {
        // A positive entry is the set the rows range over. A negative one fixes the argument: -3
        // means the third element of the set in wrseteltisin. Zero passes neither test and stops
        // the run.
        const std::int32_t w = k::wrarg(t, a);
        const auto u = static_cast<std::size_t>(a - 1);
        if (w > 0) {
            wset[u] = w;
            rowsize[u] = set_size(w, errmes);
            desc += trimmed(k::stnam(w));
        } else {
            const std::int32_t s = k::wrseteltisin(t, a);
            if (-w < 1 || -w > set_size(s, errmes) || s > k::stelst.size() || k::stelst(s) != 'k')
                internal("E-Fixed element out of range in write " + std::to_string(t), errmes);
            wset[u] = s;
            // A nonzero fixedpos is how the later steps recognise a fixed argument. Its row size
            // stays 1.
            fixedpos[u] = -w;
            desc += "\"" + element_name(s, -w, false, errmes) + "\"";
        }
        if (a < nind) desc += ":";
    }
    // One argument is shown bare, two as in (COM:REG), and no arguments give an empty pair of
    // brackets.
    if (nind != 1) desc = "(" + desc + ")";
    const std::int64_t nrows = rowsize[0] * rowsize[1];

    // 4. Each item's positions: subset chains, intertemporal offsets and fixed elements, all
    // checked within the item's own sets.
    const bool ignorepostsimss = !(igno >= 1 && igno <= k::igpostsim.size() && k::igpostsim(igno) == 'y');
    std::int32_t pooled = 0;
    for (auto& item : items) {
        for (std::int32_t a = 1; a <= nind; ++a) {
            const auto u = static_cast<std::size_t>(a - 1);
            const std::int32_t own = item.it.sets[u];
            const std::int64_t ownsize = set_size(own, errmes);
            auto& pos = item.positions[u];
            if (fixedpos[u] > 0) {
                // The element is looked up by name because it can stand at another place in the
                // item's own set, for example second in one set and fifth in the other. Case and
                // trailing blanks do not matter.
                const std::string name = element_name(wset[u], fixedpos[u], false, errmes);
                std::int64_t found = 0;
                if (own <= k::stelst.size() && k::stelst(own) == 'k')
                    for (std::int64_t e = 1; e <= ownsize && found == 0; ++e)
                        if (vt::equal_nocase_trimmed(element_name(own, e, false, errmes), name)) found = e;
                if (found == 0) internal("E-Element " + name + " not found in " + vt::pad(k::stnam(own), 12), errmes);
                // A fixed argument keeps a single position, so readers must use index 0 for it and
                // not the row index.
                pos.assign(1, found);
                continue;
            }
            const std::int32_t w = wset[u];
            pos.resize(static_cast<std::size_t>(rowsize[u]));
            // Starts with the positions in the set of the rows. If that is already the item's own
            // set nothing more is needed. Otherwise the chain below turns them into positions in
            // the own set.
            for (std::int64_t p = 1; p <= rowsize[u]; ++p) pos[static_cast<std::size_t>(p - 1)] = p;
            if (w != own) {
                bool answer = false;
                std::int32_t level = 0;
                vt::array1<std::int32_t> chain(max_chain_levels, 0);
                kdsmis(w, own, ignorepostsimss, k::mmnss, k::numss, k::ssltsn, k::ssbgsn, answer, level,
                       max_chain_levels, "SSDECN local to KXWRTBL", 0, chain, errmes);
                // This depends on the sets the user chose for the table, so it is reported as a
                // user error and not as a program error.
                if (!answer)
                    stop("E-Set " + trimmed(k::stnam(w)) + " is not a subset of " + trimmed(k::stnam(own)) +
                             ", the argument set of " + item.it.name + " in this table",
                         termination::user_err_id, errmes);
                // Added up over all items and arguments, so the limit applies to the table as a
                // whole.
                pooled += level;
                if (pooled > tot_num_ssmap) internal("E-TotNumSSMap is too small", errmes);
                // An intertemporal index set moves by the offsets of its chain, as reads and
                // writes over subsets do.
                const bool intertemporal = w <= k::sttp.size() && k::sttp(w) == 'i';
                // The links must be taken in chain order, as each one works on the positions left
                // by the one before.
                for (std::int32_t l = 1; l <= level; ++l) {
                    const std::int32_t s = chain(l);
                    if (s < 1 || s > k::ssmpst.size() || s > k::ssios.size()) internal("E-Subset number out of range", errmes);
                    for (auto& p : pos) {
                        if (intertemporal) {
                            // With an offset of 2, positions 1, 2, 3 become 3, 4, 5. No range test
                            // is made here; the check after the chain covers it.
                            p += k::ssios(s);
                        } else {
                            // The map of a subset starts at ssmpst. With a start of 11, position 2
                            // is looked up at 12, and the value found there is the position in the
                            // next larger set.
                            const std::int64_t at = k::ssmpst(s) + p - 1;
                            if (at < 1 || at > std::min<std::int64_t>(qrinc6::dssmp, qrinc6::ssmp.size()))
                                internal("E-Subset map position out of range", errmes);
                            p = qrinc6::ssmp(at);
                        }
                    }
                }
            }
            // Holds for each way the positions were found, and catches intertemporal offsets that
            // lead past either end of the set.
            for (std::int64_t p : pos)
                if (p < 1 || p > ownsize) internal("E-Position outside the set of " + item.it.name, errmes);
        }
        // The item's storage.
        const std::string_view kind = item.it.iscs ? "cs" : "vc";
        if (item.it.iscs) {
            switch (item.it.type) {
            // Real coefficients and variables have separate switches for double precision, so one
            // table can mix both kinds of storage.
            case 'r': item.source = kxbas1::usedoublec ? 'd' : 'r'; break;
            case 'i': item.source = 'i'; break;
            default: item.source = 'c';
            }
            kxctp(item.it.no, item.h.r, item.h.d, item.h.i, item.h.c, errmes);
        } else {
            item.source = kxbas1::usedoublev ? 'd' : 'r';
            kxvtp(item.it.no, item.h.r, item.h.d, errmes);
        }
        // The first argument varies fastest in storage. With dimensions 4 and 3 the multipliers
        // are 1 and 4, so position (2,3) has the offset 1 + 2 * 4 = 9.
        std::int64_t flatsize = 1;
        for (std::int32_t a = 1; a <= nind; ++a) {
            item.mult[static_cast<std::size_t>(a - 1)] = flatsize;
            flatsize *= std::max<std::int64_t>(ds_items::storage_dim(me, item.it, a), 0);
        }
        if (item.source == 'c') {
            item.chlen = item.it.no <= k::cschlen.size() ? std::max(k::cschlen(item.it.no), 1) : 1;
            // String values are laid end to end with chlen characters each, so the storage must
            // hold flatsize times that length.
            if (item.h.c.pcvalues1.first == nullptr || item.h.c.pcvalues1.count() < flatsize * item.chlen)
                internal("E-ArrPosition error", errmes);
        } else {
            std::int32_t pointerdim = 0;
            kxptrdim(kind, item.it.no, pointerdim, errmes);
            if (pointerdim < 1 || pointerdim >= vt_pointers::max_rank) internal("E-Unexpected pointer dimension", errmes);
            array_utils::flatten_ptr_array(item.h.r, item.h.d, item.h.i, item.rv, item.dv, item.iv, 1, 1, 1, pointerdim);
            // Together with the check of the positions below, this keeps every offset worked out
            // in row_text inside the storage.
            const std::int64_t have = item.source == 'r' ? item.rv.n : item.source == 'd' ? item.dv.n : item.iv.n;
            if (have < flatsize) internal("E-ArrPosition error", errmes);
        }
        for (std::int32_t a = 1; a <= nind; ++a) {
            // The storage dimension is tested separately from the set size, because a position
            // valid in the set must also fit the array as allocated.
            const std::int64_t dim = ds_items::storage_dim(me, item.it, a);
            for (std::int64_t p : item.positions[static_cast<std::size_t>(a - 1)])
                if (p > dim) internal("E-Position outside the storage of " + item.it.name, errmes);
        }
    }

    // The row label and the values of one row.
    cell_writer cells;
    // Builds the line afresh for one pair of row indexes, counted from 1. It writes nothing, so it
    // can also serve to measure the rows beforehand.
    auto row_text = [&](std::int64_t r1, std::int64_t r2, std::string& line) {
        line.assign(firstcol ? 4 : 5, ' ');
        const std::array<std::int64_t, max_table_args> ri{r1, r2};
        if (firstcol) {
            const table_item& first = items[0];
            std::string label;
            for (std::int32_t a = 1; a <= nind; ++a) {
                const auto u = static_cast<std::size_t>(a - 1);
                // The label comes from the first item's positions in its own sets, so it names the
                // element whose value stands in the first column.
                const std::int64_t p = first.positions[u][static_cast<std::size_t>(fixedpos[u] > 0 ? 0 : ri[u] - 1)];
                const std::int32_t s = first.it.sets[u];
                const char st = s <= k::stelst.size() ? k::stelst(s) : ' ';
                if (st == 'e') internal("E-STELST=\"e\" not allowed here", errmes);
                // Sets without known element names are labelled by position number.
                label += st == 'k' ? element_name(s, p, longnames, errmes) : std::to_string(p);
                if (a < nind) label += ":";
            }
            if (nind == 0) label = "1";
            else if (nind > 1) label = "(" + label + ")";
            line += label + " ,";
        }
        for (auto& item : items) {
            line += "  ";
            std::int64_t at = 0;
            for (std::int32_t a = 1; a <= nind; ++a) {
                const auto u = static_cast<std::size_t>(a - 1);
                const std::int64_t p = item.positions[u][static_cast<std::size_t>(fixedpos[u] > 0 ? 0 : ri[u] - 1)];
                // With multipliers 1 and 4, positions 2 and 3 give at = 9. The views count from 1
                // and so read at + 1, while the string case uses at as a zero-based count of
                // values.
                at += (p - 1) * item.mult[u];
            }
            switch (item.source) {
            case 'r': cells.real(line, item.rv(at + 1)); break;
            case 'd': cells.real(line, item.dv(at + 1)); break;
            case 'i': cells.integer(line, item.iv(at + 1)); break;
            default: {
                // At most 64 characters of a string value are shown, and trailing blanks are
                // dropped.
                const std::string_view v(item.h.c.pcvalues1.first + at * item.chlen,
                                         std::min<std::size_t>(static_cast<std::size_t>(item.chlen), string_value_width));
                line += vt::trim_right(v);
            }
            }
            // Each value is followed by a comma, the last one included, which matches the column
            // line.
            line += ',';
            if (line.size() > max_len_line) internal("E-MaxLenLine is too small", errmes);
        }
    };

    // Rows that could be too long are measured before anything is written.
    std::size_t bound = 5 + (firstcol ? desc.size() + 2 + 40 * max_table_args : 0);
    for (const auto& item : items) bound += 3 + (item.source == 'c' ? string_value_width : 16);
    std::string line;
    // When the estimate is too large, the rows are built once without writing. A row beyond the
    // limit then stops the run before the heading is out, so no half-written table is left.
    if (bound > max_len_line)
        for (std::int64_t r2 = 1; r2 <= rowsize[1]; ++r2)
            for (std::int64_t r1 = 1; r1 <= rowsize[0]; ++r1) row_text(r1, r2, line);

    // The heading.
    for (int i = 0; i < 3; ++i) write_line(wrun, "   ", errmes);
    write_line(wrun, "    ! Table with " + std::to_string(nitems) + " columns of values", errmes);
    write_line(wrun, "    ! Table has " + std::to_string(nrows) + " rows which range over " + desc, errmes);
    write_line(wrun, "   ", errmes);
    // The first column carries the description of the rows, and without labels five blanks take
    // its place, the same indent as row_text uses.
    line = firstcol ? "    " + desc + "  ," : std::string(5, ' ');
    for (const auto& item : items) line += "  " + item.it.name + ",";
    write_line(wrun, " " + line + " ", errmes);

    // The rows, the first argument fastest.
    std::string out;
    // r2 is the outer loop, which keeps the rows in the order of storage. An empty set gives no
    // passes, so such a table has its heading and no rows.
    for (std::int64_t r2 = 1; r2 <= rowsize[1]; ++r2)
        for (std::int64_t r1 = 1; r1 <= rowsize[0]; ++r1) {
            row_text(r1, r2, line);
            out.assign(1, ' ');
            out += line;
            write_line(wrun, out, errmes);
        }
}
