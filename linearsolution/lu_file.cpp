// znwlu, znrnlu, znrlu: the LU file; lu_factors_consistent: the check of a stored factor
// description.
#include "linearsolution/lu_file.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/close_position.hpp"
#include "files/file_names.hpp"
#include "headerarray/counted_records.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/har_files.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/typed_get_put.hpp"
#include "linearsolution/work_records.hpp"
#include "platform/record_io.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_constants.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vt_text.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace {

using i64 = std::int64_t;
// Leads the fixed-form records. Its length is also the offset of the value in write_fill_value and
// read_fill_value, so a 4-byte number makes a payload of 8 bytes.
constexpr std::string_view blank_fill = "    ";

// ---- "4b" records of one tag or of a fill and one number -----------------------------------

void write_rec(std::string_view rout, std::int32_t unit, std::string_view payload, std::string& errmes) {
    linsol_records::write_record(rout, unit, payload, "E-Error writing the LU file", errmes);
}

// Appends the bytes of value as they lie in memory, with no conversion to text or to another byte
// order; read_fill_value copies them back the same way.
template <typename T>
void write_fill_value(std::string_view rout, std::int32_t unit, T value, std::string& errmes) {
    std::string p(blank_fill);
    p.append(reinterpret_cast<const char*>(&value), sizeof(T));
    write_rec(rout, unit, p, errmes);
}

// Reads one record of a fill and a 4-byte value; false (errmes set) when a stop returned.
template <typename T>
bool read_fill_value(std::string_view rout, std::int32_t unit, T& value, std::string& errmes) {
    // value is left as it was when the read fails. The copy goes through memcpy because the number
    // starts inside a character buffer, where its alignment is not assured.
    std::string payload;
    if (!linsol_records::read_record(rout, unit, payload, blank_fill.size() + sizeof(T), errmes)) return false;
    std::memcpy(&value, payload.data() + blank_fill.size(), sizeof(T));
    return true;
}

// error_stop can return, so a caller must leave at once after this. The result is false
// throughout, which lets a bool routine return it directly; the void routines cast it away.
bool fail(std::string_view rout, std::string_view text, std::int32_t cls, std::string& errmes) {
    errmes = text;
    termination::error_stop(rout, errmes, cls);
    return false;
}

// Limits a declared dimension to what the array really holds: declared 500 with size 300 gives
// 300, and a negative size gives 0. Called with the size twice, it just narrows a 64-bit size to
// the 32-bit argument of the record routines.
std::int32_t cap(std::int64_t declared, std::int64_t size) {
    return static_cast<std::int32_t>(std::max<i64>(0, std::min(declared, size)));
}

// Form of the file ("ha" or "4b") and whether it holds the MA48 layout; the unit is left at the
// start ("4b": just after the tag when found).
void layout_of(std::string_view rout, std::int32_t unit, std::string& form, bool& use48, std::string& errmes) {
    // The form is probed from the first record. In the 4b form the unit is rewound again
    // afterwards, so that the search for the tag covers the whole file however far the probe has
    // read.
    vtrew(unit, errmes);
    vtflwt("rd", unit, form, errmes);
    if (form == "ha") {
        use48 = har_files::file_has_header(unit, "MA48");
    } else {
        std::string& tf = vtbas1_variables::tfilpb;
        vtrew(unit, errmes);
        psfils(unit, "MA48", tf, use48, errmes);
    }
    (void)rout;
}

}  // namespace

// ---- the factor description check -----------------------------------------------------------

bool lu_factors_consistent(std::int32_t n, std::int64_t lunz, const std::int32_t* irn_, const std::int32_t* keep_,
                           std::int64_t nkeep) {
    // 6n + 5 is the shortest description there can be, that of a single block, and it is also the
    // position of the block count read below. For n = 100 at least 605 numbers are needed.
    if (n < 1 || lunz < 0 || nkeep < 6 * i64(n) + 5) return false;
    // Both accessors count from 1, so the positions below are the ones MA48 uses for KEEP and IRN.
    auto keep = [&](i64 i) { return keep_[i - 1]; };
    auto irn = [&](i64 p) { return irn_[p - 1]; };
    const i64 N = n;
    // The three numbers of block jb lie at 6N + 3jb, 6N + 3jb + 1 and 6N + 3jb + 2. The third
    // number of block 1 holds the block count instead of a start.
    const i64 nb = keep(6 * N + 5);
    if (nb < 1 || nb > N || nkeep < 6 * N + 2 + 3 * nb) return false;
    const i64 iptrl = 2 * N, iptru = 3 * N, iptrd = 4 * N, iptro = 5 * N + 1, nblock = 6 * N, mblock = 6 * N + 1,
              kblock = 6 * N + 2;
    // Both permutations are bijections of 1..N.
    for (int which = 0; which < 2; ++which) {
        // The range is tested before v indexes seen. N values inside 1..N without a repeat must
        // cover them all, so no final count is needed: for N = 3, the list 2, 3, 2 fails at its
        // third value.
        std::vector<char> seen(N + 1, 0);
        for (i64 i = 1; i <= N; ++i) {
            const i64 v = keep(which * N + i);
            if (v < 1 || v > N || seen[v]) return false;
            seen[v] = 1;
        }
    }
    // Position 6N + 2 holds one past the last matrix entry, so newne entries come first in the
    // stored values and the factor areas follow them. The bound by lunz keeps the later reads of
    // irn inside the array.
    const i64 newne = i64(keep(kblock)) - 1;
    if (newne < 0 || newne > lunz) return false;
    // Entry pointers: non-decreasing inside 1 .. NEWNE + 1, diagonal parts before the others.
    i64 prev = 1;
    for (i64 j = 1; j <= N + 1; ++j) {
        const i64 p = keep(iptrd + j);
        if (p < prev || p > newne + 1) return false;
        prev = p;
    }
    // prev carries on from the first loop, and this is what forces the off-diagonal parts to start
    // no earlier than the end of the diagonal parts.
    for (i64 j = 1; j <= N + 1; ++j) {
        const i64 p = keep(iptro + j);
        if (p < prev || p > newne + 1) return false;
        prev = p;
    }
    if (keep(iptro + N + 1) != newne + 1) return false;
    for (i64 p = 1; p <= newne; ++p)
        if (irn(p) < 1 || irn(p) > N) return false;
    // Blocks: orders summing to N; factor areas inside the stored values.
    i64 j2 = 0;
    // Block jb covers columns j1..j2. nc is compared with the columns still left before it is
    // added, so j2 cannot pass N and the column pointers read below stay inside keep.
    for (i64 jb = 1; jb <= nb; ++jb) {
        const i64 nc = keep(nblock + 3 * jb);
        if (nc < 1 || nc > N - j2) return false;
        const i64 j1 = j2 + 1;
        j2 += nc;
        const i64 nr = nb == 1 ? N : nc;
        const i64 np = keep(mblock + 3 * jb);
        // A negative np marks a block without a factor area. Each of its columns needs a non-empty
        // diagonal part, hence the strict comparison of neighbouring pointers.
        if (np < 0) {
            for (i64 j = j1; j <= j2; ++j)
                if (keep(iptrd + j) >= keep(iptrd + j + 1)) return false;  // the diagonal entry comes first
            continue;
        }
        if (np > nc) return false;
        // Starts count from the end of the matrix entries: with newne = 50, a kb of 1 puts the
        // area at position 51. Block 1 has no start of its own, as its slot holds the block count.
        const i64 kb = jb == 1 ? 1 : keep(kblock + 3 * jb);
        if (kb < 1) return false;
        const i64 start = newne + kb;
        // Column pointers of the block's area: U part after the previous L part, L part after it.
        i64 pl = 2;
        // This pass looks at the pointers alone, as the area has not yet been compared with lunz.
        // The lower limit of 2 keeps the first two positions free, the second of which holds mf.
        for (i64 k = 1; k <= nc; ++k) {
            const i64 u = keep(iptru + j1 + k - 1), l = keep(iptrl + j1 + k - 1);
            if (u < pl || l < u) return false;
            pl = l;
        }
        const i64 f = pl;
        // After the np sparse pivots, the remaining full part takes (nc - np)(nr - np) values,
        // while its row and pivot lists take (nc - np) + (nr - np) integers from the same offset;
        // the longer one sets the length. For nc = nr = 10, np = 7 gives 9 against 6, but np = 9
        // gives 1 against 2.
        const i64 len = f + std::max((nc - np) * (nr - np), (nc - np) + (nr - np));
        if (start < 1 || start + len - 1 > lunz) return false;
        auto irnf = [&](i64 p) { return irn(start + p - 1); };
        // mf is the number of rows in the full part, so it cannot exceed the rows left after np
        // pivots. Together with nf <= nc - np this keeps the list reads below within len.
        const i64 mf = irnf(2);
        const i64 nf = nc - np;
        if (mf < 0 || mf > nr - np) return false;
        pl = 2;
        // Now that the area is known to lie inside the stored values, its indices can be read: pl
        // + 1..u is the U part of column k and u + 1..l its L part, which is checked only for the
        // first np columns.
        for (i64 k = 1; k <= nc; ++k) {
            const i64 u = keep(iptru + j1 + k - 1), l = keep(iptrl + j1 + k - 1);
            for (i64 p = pl + 1; p <= u; ++p)
                if (irnf(p) < 1 || irnf(p) > nc) return false;
            if (k <= np)
                for (i64 p = u + 1; p <= l; ++p)
                    if (irnf(p) < 1 || irnf(p) > nr) return false;
            pl = l;
        }
        // The mf row numbers of the full part come first, then one pivot number per column.
        if (mf > 0 && nf > 0) {
            for (i64 i = 1; i <= mf; ++i)
                if (irnf(f + i) < 1 || irnf(f + i) > nr) return false;
            i64 rank = 0;
            // The leading positive pivot numbers give the rank, and the first one that is zero or
            // negative ends the count: 2, 1, -3 gives rank 2. Each must name one of the mf rows.
            while (rank < nf && irnf(f + mf + rank + 1) > 0) {
                if (irnf(f + mf + rank + 1) > mf) return false;
                ++rank;
            }
            if (rank > mf) return false;
        }
    }
    // The sum cannot have gone over N, so this catches only blocks that leave columns uncovered.
    return j2 == N;
}

// ---- the left-hand side kept with a decomposition ------------------------------------------

namespace {

// One SplitMix64 step. Each operation can be undone on 64 bits, so different inputs give different
// results; the addition at the start keeps 0 from mapping to 0. Unsigned overflow wraps by
// definition.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Sums of two hashes of every entry: the same for the same entries in any order.
struct entry_sums {
    // The sums wrap modulo 2^64. Adding rather than xoring makes repeated entries count, since two
    // equal hashes would cancel under xor.
    std::uint64_t first = 0, second = 0;
    void add(std::int32_t row, std::int32_t col, float value) {
        if (value == 0.0f) value = 0.0f;  // both zeros alike
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        // The row fills the upper half and the column the lower: row 2, column 3 gives
        // 0x0000000200000003. The step through uint32_t keeps a sign bit in col from spreading
        // into the row half.
        const std::uint64_t place = (std::uint64_t(std::uint32_t(row)) << 32) | std::uint32_t(col);
        const std::uint64_t h = mix(place ^ mix(bits));
        first += h;
        // The second sum mixes the hash once more, so two different matrices pass as equal only if
        // both sums happen to agree.
        second += mix(h ^ 0x5851f42d4c957f2dULL);
    }
    bool operator==(const entry_sums&) const = default;
};

}  // namespace

// Tells whether the matrix entries stored in front of the factors are the current left-hand side,
// given as value, row and col. Values must agree to the last bit, apart from the sign of zero. The
// entry pointers in keep are used as they stand, so the description must have passed
// lu_factors_consistent first.
bool lu_file_lhs_matches(std::int32_t n, std::int64_t lhsnz, const float* a, const std::int32_t* irn,
                         const std::int32_t* keep, const float* value, const std::int32_t* row,
                         const std::int32_t* col) {
    if (n < 1 || lhsnz < 0) return false;
    const i64 N = n, iptrd = 4 * N, iptro = 5 * N + 1;
    // Stored row s holds the original row rowinv(s).
    std::vector<std::int32_t> rowinv(static_cast<std::size_t>(N), 0);
    // Inverts the row permutation and rejects repeats on the way, as a filled slot is non-zero.
    // The sign is dropped first. For example, keep = 3, 1, 2 gives rowinv = 2, 3, 1.
    for (i64 i = 0; i < N; ++i) {
        const i64 s = std::abs(keep[i]);
        if (s < 1 || s > N || rowinv[static_cast<std::size_t>(s - 1)] != 0) return false;
        rowinv[static_cast<std::size_t>(s - 1)] = static_cast<std::int32_t>(i + 1);
    }
    entry_sums stored, current;
    i64 count = 0;
    for (i64 j = 1; j <= N; ++j) {
        // The column list already runs from stored position to original column, so unlike the rows
        // it needs no inverse.
        const i64 c = keep[N + j - 1];
        if (c < 1 || c > N) return false;
        // Each stored column has two stretches of entries, one in the diagonal parts and one in
        // the off-diagonal parts; both must be added to get the whole column. The end pointer is
        // exclusive.
        for (const i64 p : {iptrd, iptro})
            for (i64 k = keep[p + j - 1]; k < keep[p + j]; ++k) {
                const i64 s = irn[k - 1];
                if (s < 1 || s > N) return false;
                stored.add(rowinv[static_cast<std::size_t>(s - 1)], static_cast<std::int32_t>(c), a[k - 1]);
                ++count;
            }
    }
    // A different number of entries settles the matter before the current matrix is hashed.
    if (count != lhsnz) return false;
    for (i64 k = 0; k < lhsnz; ++k) current.add(row[k], col[k], value[k]);
    return stored == current;
}

// ---- writing --------------------------------------------------------------------------------

void znwlu(std::int32_t luunit, bool use48, float u, std::int32_t nendog, const std::array<std::int32_t, 2>& idisp,
           const vt::array1<float>& a, const vt::array1<std::int32_t>& icn, const vt::array1<std::int32_t>& irn,
           const vt::array1<std::int32_t>& ikeep1, bool scaleq, const vt::array1<float>& rscal,
           const vt::array1<float>& cscal, std::string& errmes) {
    constexpr std::string_view rout = "ZNWLU ";
    vt_callinfo::scope ci("ZNWLU");
    // Default record lengths for integers and reals, passed by name to vtbnf1 before use. They are
    // used only by the 4b branches.
    std::int32_t mmrli = 8000, mmrlr = 8000;
    vtbnf1("mmrli", mmrli, errmes);
    vtbnf1("mmrlr", mmrlr, errmes);
    const bool ha = vt::trim_right(vtbas1_variables::programenvfilewritetype) == "ha";
    const i64 N = nendog;
    // In both layouts the second number of idisp is the count of stored values, and it is checked
    // against the arrays before anything of that length is written.
    const std::int32_t lunz = idisp[1];
    if (ha) {
        vt::array1<float> uv(1, u);
        putrv(luunit, "UVAL", uv, 1, 1, 1, 1, "Value of Harwell U parameter", errmes);
    } else {
        write_rec(rout, luunit, "UVAL", errmes);
        write_fill_value(rout, luunit, u, errmes);
    }
    if (use48) {
        if (lunz < 0 || lunz > std::min(irn.size(), a.size())) {
            fail(rout, "E-LUNZ,DimA,DimIRN error", termination::prog_err_id, errmes);
            return;
        }
        // A description too short to hold the block count gives -1, which the next test turns into
        // the error. The length is 6N + 3nb + 2, so N = 100 with 4 blocks writes 614 numbers;
        // znrlu expects the same length.
        const i64 nb = 6 * N + 5 <= ikeep1.size() ? ikeep1(6 * N + 5) : -1;
        const i64 nkeep = 6 * N + 3 * nb + 2;
        if (nb < 1 || nb > N || nkeep > ikeep1.size()) {
            fail(rout, "E-NumDiagBlocks problem", termination::prog_err_id, errmes);
            return;
        }
        const auto nk = static_cast<std::int32_t>(nkeep);
        if (ha) {
            putrv(luunit, "MA48", a, cap(a.size(), a.size()), 1, lunz, 1, "A array - entries", errmes);
            putiv(luunit, "IR48", irn, cap(irn.size(), irn.size()), 1, lunz, 1, "IRN array - row position", errmes);
            putiv(luunit, "IK48", ikeep1, cap(ikeep1.size(), ikeep1.size()), 1, nk, 1, "IKEEP1 array", errmes);
        } else {
            // The three arrays follow one tag without tags of their own, so their order here has
            // to stay the order in which znrlu reads them.
            write_rec(rout, luunit, "MA48", errmes);
            // znrnlu relies on this count being the first record after the tag.
            write_fill_value(rout, luunit, lunz, errmes);
            wr1r1b(luunit, cap(a.size(), a.size()), a, 1, lunz, mmrlr, blank_fill, errmes);
            wr1i1b(luunit, cap(irn.size(), irn.size()), irn, 1, lunz, mmrli, blank_fill, errmes);
            wr1i1b(luunit, cap(ikeep1.size(), ikeep1.size()), ikeep1, 1, nk, mmrli, blank_fill, errmes);
        }
    } else {
        if (lunz < 0 || lunz > std::min(icn.size(), a.size())) {
            fail(rout, "E-LUNZ,DimA,DimICN error", termination::prog_err_id, errmes);
            return;
        }
        const auto nk = static_cast<std::int32_t>(5 * N);
        if (nk > ikeep1.size()) {
            fail(rout, "E-LUNZ,DimA,DimICN error", termination::prog_err_id, errmes);
            return;
        }
        if (ha) {
            // The header form keeps both numbers of idisp. The 4b form writes only the first, and
            // the readers get the second from the header of the value array's record.
            vt::array1<std::int32_t> id{idisp[0], idisp[1]};
            putiv(luunit, "MA28", id, 2, 1, 2, 1, "IDISP(1,2)", errmes);
            putrv(luunit, "AE28", a, cap(a.size(), a.size()), 1, lunz, 1, "A array - entries", errmes);
            putiv(luunit, "IC28", icn, cap(icn.size(), icn.size()), 1, lunz, 1, "ICN array - column positions",
                  errmes);
            putiv(luunit, "IK28", ikeep1, cap(ikeep1.size(), ikeep1.size()), 1, nk, 1, "IKEEP1 array", errmes);
        } else {
            write_rec(rout, luunit, "MA28", errmes);
            write_fill_value(rout, luunit, idisp[0], errmes);
            wr1r1b(luunit, cap(a.size(), a.size()), a, 1, lunz, mmrlr, blank_fill, errmes);
            wr1i1b(luunit, cap(icn.size(), icn.size()), icn, 1, lunz, mmrli, blank_fill, errmes);
            wr1i1b(luunit, cap(ikeep1.size(), ikeep1.size()), ikeep1, 1, nk, mmrli, blank_fill, errmes);
        }
    }
    // The scaling headers or tag are written only for a scaled system; znrlu takes their presence
    // as the value of scaleq.
    if (scaleq) {
        if (N > std::min(rscal.size(), cscal.size())) {
            fail(rout, "E-Scaling arrays too short", termination::prog_err_id, errmes);
            return;
        }
        const auto n32 = static_cast<std::int32_t>(N);
        if (ha) {
            putrv(luunit, "RSCL", rscal, cap(rscal.size(), rscal.size()), 1, n32, 1, "RSCAL array - row scaling values",
                  errmes);
            putrv(luunit, "CSCL", cscal, cap(cscal.size(), cscal.size()), 1, n32, 1,
                  "CSCAL array - column scaling values", errmes);
        } else {
            write_rec(rout, luunit, "SCAL", errmes);
            wr1r1b(luunit, cap(rscal.size(), rscal.size()), rscal, 1, n32, mmrlr, blank_fill, errmes);
            wr1r1b(luunit, cap(cscal.size(), cscal.size()), cscal, 1, n32, mmrlr, blank_fill, errmes);
        }
    }
}

// ---- reading --------------------------------------------------------------------------------

void znrnlu(std::int32_t oldnvu, bool& use48, std::int32_t& lunz, std::string& errmes) {
    constexpr std::string_view rout = "ZNRNLU";
    vt_callinfo::scope ci("ZNRNLU");
    std::string form;
    // When the MA48 tag is found in a 4b file, the unit stands just behind it, so the count can be
    // read without a further search.
    layout_of(rout, oldnvu, form, use48, errmes);
    bool found = false;
    if (form == "ha") {
        // Both names belong to the value array of their layout, so its dimension on the file is
        // the count wanted.
        if (use48) rhmdv2(oldnvu, "ha", "MA48", true, found, lunz, errmes);
        else rhmdv2(oldnvu, "ha", "AE28", true, found, lunz, errmes);
        return;
    }
    std::string& tf = vtbas1_variables::tfilpb;
    if (use48) {
        // The record after the tag holds the count of stored values.
        read_fill_value(rout, oldnvu, lunz, errmes);
        return;
    }
    // The search for MA48 has moved through the file, so it must be rewound before looking for the
    // other tag.
    vtrew(oldnvu, errmes);
    posfil(oldnvu, "MA28", tf, errmes);
    std::int32_t idisp1 = 0;
    // Read to step over the record between the tag and the value array; the number itself is not
    // used.
    if (!read_fill_value(rout, oldnvu, idisp1, errmes)) return;
    rhmd1(oldnvu, true, lunz, errmes);
}

// Reads the LU file into the arrays of arr, checking lengths against their room and against
// nendog. Action all reads everything; pivot, allowed only for the MA28 layout, leaves out the
// values and returns before the scaling, so that scaleq keeps its old value.
void znrlu(std::int32_t oldnvu, std::string_view action_in, std::int32_t nendog, std::array<std::int32_t, 2>& idisp,
           const znrlu_arrays& arr, bool& use48, bool& scaleq, std::int32_t lhscst, std::int64_t lhsnz,
           std::string& errmes) {
    constexpr std::string_view rout = "ZNRLU ";
    vt_callinfo::scope ci("ZNRLU");
    const std::string_view action = vt::trim_right(action_in);
    const bool all = action == "all";
    if (!all && action != "pivot") {
        fail(rout, "E-Unexpected action", termination::prog_err_id, errmes);
        return;
    }
    std::string form;
    layout_of(rout, oldnvu, form, use48, errmes);
    const bool ha = form == "ha";
    std::string& tf = vtbas1_variables::tfilpb;
    std::string lname;
    const i64 N = nendog;
    auto& a = *arr.a;
    auto& ikeep1 = *arr.ikeep1;
    // The declared dimension is not relied on alone: the real size of the array also limits how
    // much is read.
    const std::int32_t dkeep1 = cap(arr.dkeep1, ikeep1.size());
    if (use48) {
        if (!all) {
            fail(rout, "E-cannot read pivots from MA48 LU file", termination::prog_err_id, errmes);
            return;
        }
        auto& irn = *arr.irn;
        // a and irn are filled to the same length, so the shorter of them sets the room for both.
        const std::int32_t mmnz48 = cap(arr.mmnz48, std::min(a.size(), irn.size()));
        std::int32_t lunz = 0, nkread = 0;
        if (!ha) {
            if (!read_fill_value(rout, oldnvu, lunz, errmes)) return;
            std::int32_t n3 = 0, n2 = 0;
            r1r1bd(oldnvu, mmnz48, arr.dnam48, a, 1, n3, blank_fill, tf, errmes);
            // The count behind the tag and the lengths of both arrays must all be the same number,
            // since a and irn are read as pairs.
            if (n3 != lunz) return (void)fail(rout, "N3 /= lunz ", termination::prog_err_id, errmes);
            r1i1bd(oldnvu, mmnz48, arr.dnam48, irn, 1, n2, blank_fill, tf, errmes);
            if (n2 != lunz) return (void)fail(rout, "N2 /= lunz ", termination::prog_err_id, errmes);
            r1i1bd(oldnvu, dkeep1, arr.dnamkp, ikeep1, 1, nkread, blank_fill, tf, errmes);
        } else {
            std::int32_t nr = 0, nc = 0;
            getrvn(oldnvu, "MA48", a, mmnz48, 1, nr, nc, lname, errmes);
            // The header form has no separate count, so the length of the value array gives lunz
            // and the row numbers must then match it.
            lunz = nr;
            getimc(oldnvu, "IR48", irn, lunz, 1, lunz, 1, lname, errmes);
            getivn(oldnvu, "IK48", ikeep1, dkeep1, 1, nr, nc, lname, errmes);
            // The product is formed in 64 bits and held at the largest 32-bit number, so a huge
            // header cannot wrap round to a length that looks right.
            nkread = static_cast<std::int32_t>(std::min<i64>(i64(nr) * nc, 2147483647));
        }
        idisp[1] = lunz;
        // Position 6N + 5 must have been read before the next test can use it as the block count.
        if (nkread <= 6 * N + 4) return (void)fail(rout, "E-NIKeep1Read error", termination::prog_err_id, errmes);
        if (nkread != 6 * N + 2 + 3 * i64(ikeep1(6 * N + 5)))
            return (void)fail(rout, "NIKeep1Read /=  6*NENDOG+2+3*nblock ", termination::prog_err_id, errmes);
        // The stored number is one past the last matrix entry: with 1200 nonzeros it must be 1201.
        // This compares only the count; lu_file_lhs_matches compares the entries themselves.
        if (ikeep1(6 * N + 2) != lhsnz + 1) {
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                                   "\\\\n %% Cannot use this LU file since the number of LHS nonzeros when\\\\n  LU decomp "
                                   "was calculated is different from the \\\\n   current number of LHS nonzeros.\\\\n");
            vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, " Old LU file is");
            vtiefn(0, oldnvu, " ", errmes);
            return (void)fail(rout, "E-LHSNZ mismatch on LU file", termination::user_err_id, errmes);
        }
        // The description is outside input: nothing indexes with it until it has been checked.
        if (!lu_factors_consistent(nendog, lunz, irn.data(), ikeep1.data(), nkread))
            return (void)fail(rout, "E-Inconsistent factor description on LU file", termination::user_err_id, errmes);
    } else {
        auto& icn = *arr.icn;
        // The factors are read from position 1 and must end before lhscst, so lhscst = 501 leaves
        // room for 500 entries even when the arrays are longer.
        const std::int32_t room = cap(i64(lhscst) - 1, std::min(a.size(), icn.size()));
        std::int32_t nkread = 0;
        if (ha) {
            vt::array1<std::int32_t> id(2, 0);
            getimc(oldnvu, "MA28", id, 2, 1, 2, 1, lname, errmes);
            idisp = {id(1), id(2)};
            std::int32_t nr = 0, nc = 0;
            if (all) getrvn(oldnvu, "AE28", a, room, 1, nr, nc, lname, errmes);
            // Tested before idisp[1] becomes the exact length of the next read. The size asked for
            // adds the shortage to llicn: with llicn = 1000, lhscst = 501 and 650 entries it is
            // 1150.
            if (idisp[1] < 0 || idisp[1] > room) {
                incpar(static_cast<std::int32_t>(std::min<i64>(i64(arr.llicn) + idisp[1] - lhscst + 1, 2147483647)),
                       arr.llicn, arr.name1, errmes);
                return;
            }
            getimc(oldnvu, "IC28", icn, idisp[1], 1, idisp[1], 1, lname, errmes);
            getivn(oldnvu, "IK28", ikeep1, dkeep1, 1, nr, nc, lname, errmes);
            nkread = static_cast<std::int32_t>(std::min<i64>(i64(nr) * nc, 2147483647));
            if (nkread != 5 * N) return (void)fail(rout, "NIKeep1Read /= 5*NENDOG ", termination::prog_err_id, errmes);
        } else {
            vtrew(oldnvu, errmes);
            posfil(oldnvu, "MA28", tf, errmes);
            // The second number is not in this record; rhmd1 takes it from the array record that
            // follows.
            if (!read_fill_value(rout, oldnvu, idisp[0], errmes)) return;
            rhmd1(oldnvu, true, idisp[1], errmes);
            // When the factors fit in front of lhscst, the size asked for here is no larger than
            // llicn.
            incpar(static_cast<std::int32_t>(std::min<i64>(i64(arr.llicn) + idisp[1] - lhscst + 1, 2147483647)),
                   arr.llicn, arr.name1, errmes);
            if (idisp[1] > room) {
                incpar(idisp[1], room, arr.name1, errmes);
                return;
            }
            // Getting the length has used up part of the value array's record, so the unit goes
            // back to the tag to read the array from its beginning.
            vtrew(oldnvu, errmes);
            posfil(oldnvu, "MA28", tf, errmes);
            std::int32_t again = 0, n2 = 0, n3 = 0;
            if (!read_fill_value(rout, oldnvu, again, errmes)) return;
            if (again != idisp[0]) return (void)fail(rout, "n2 /= idisp(1) ", termination::prog_err_id, errmes);
            // For pivot the value array still has to be passed over, because the column numbers
            // come right after it.
            if (all) r1r1bd(oldnvu, room, "?LLICN", a, 1, n3, blank_fill, tf, errmes);
            else skarb(oldnvu, 1, blank_fill, tf, errmes);
            r1i1bd(oldnvu, room, "?LLICN", icn, 1, n2, blank_fill, tf, errmes);
            if (n2 != idisp[1]) return (void)fail(rout, "N2 /= idisp(2) ", termination::prog_err_id, errmes);
            // n3 is filled only when the values were read, so it takes part in the check only for
            // all.
            if (all && n3 != n2) return (void)fail(rout, "N2 /= N3 ", termination::prog_err_id, errmes);
            r1i1bd(oldnvu, dkeep1, arr.dnamkp, ikeep1, 1, nkread, blank_fill, tf, errmes);
            if (nkread != 5 * N) return (void)fail(rout, "N2 /= 5*NENDOG ", termination::prog_err_id, errmes);
        }
    }
    if (!all) return;
    auto& rscal = *arr.rscal;
    auto& cscal = *arr.cscal;
    // Row and column scaling share one limit, so the shorter array decides.
    const std::int32_t mmtend = cap(arr.mmtend, std::min(rscal.size(), cscal.size()));
    if (ha) {
        scaleq = har_files::file_has_header(oldnvu, "RSCL");
        if (scaleq) {
            if (N > mmtend) {
                incpar(nendog, mmtend, arr.name2, errmes);
                return;
            }
            getrmc(oldnvu, "RSCL", rscal, nendog, 1, nendog, 1, lname, errmes);
            getrmc(oldnvu, "CSCL", cscal, nendog, 1, nendog, 1, lname, errmes);
        }
    } else {
        // znwlu puts the tag directly after the ikeep1 records, which is where the unit now
        // stands.
        psfils(oldnvu, "SCAL", tf, scaleq, errmes);
        if (scaleq) {
            std::int32_t n3 = 0;
            r1r1bd(oldnvu, mmtend, arr.name2, rscal, 1, n3, blank_fill, tf, errmes);
            // Each equation needs its own factor, so a list of any other length is refused, and n3
            // is tested again after the column factors.
            if (n3 != nendog) return (void)fail(rout, "nendog /= N3 ", termination::prog_err_id, errmes);
            r1r1bd(oldnvu, mmtend, arr.name2, cscal, 1, n3, blank_fill, tf, errmes);
            if (n3 != nendog) return (void)fail(rout, "nendog /= N3 ", termination::prog_err_id, errmes);
        }
    }
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, "\\\\n  (Old LU decomposition read.)");
    if (scaleq) vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, "  (Equations are scaled.)");
}
