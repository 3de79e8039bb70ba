// The pivot work file: the decomposition of the first step of a subinterval, kept for a redo
// of that step.
#include <algorithm>
#include <cstdlib>

#include "files/close_position.hpp"
#include "headerarray/counted_records.hpp"
#include "headerarray/header_lookup.hpp"
#include "linearsolution/kxsim_vt.hpp"
#include "linearsolution/lu_file.hpp"
#include "linearsolution/work_records.hpp"
#include "platform/record_io.hpp"
#include "runfiles/mslave.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace {

using i64 = std::int64_t;
constexpr std::string_view rout = "KXSIM_VT";
constexpr std::string_view blank_fill = "    ";

// Puts the text in errmes before the stop call, because error_stop is handed errmes itself. The
// result is false in every case, so a void caller can report and leave in one statement with a
// cast.
bool fail(std::string_view text, std::string& errmes) {
    errmes = text;
    termination::error_stop(rout, errmes, termination::prog_err_id);
    return false;
}

void write_header(std::int32_t unit, std::string_view head, std::string& errmes) {
    linsol_records::write_record(rout, unit, head, "E-Error writing the PWK file", errmes);
}

bool read_header(std::int32_t unit, std::string& head, std::string& errmes) {
    return linsol_records::read_record(rout, unit, head, 0, errmes);
}

// Clamps a declared dimension to what the array holds, with a floor of zero: declared 500 on an
// array of 300 gives 300, and declared -1 gives 0.
std::int32_t cap(std::int32_t declared, i64 size) {
    return static_cast<std::int32_t>(std::max<i64>(0, std::min<i64>(declared, size)));
}

}  // namespace

namespace kxsim_vt {

// The records go out in a fixed sequence: PIV1, MA48, row numbers, entry map, IKP1, keep array,
// coefficients, the two scale vectors when scaleq is set, then LH2. read_pwk_file takes them in
// the same sequence, so a change here needs the same change there, and scaleq must agree between
// the two calls.
void write_pwk_file(std::int32_t pwkun, std::int32_t n, std::int32_t info4, std::int32_t lhsnz, bool scaleq,
                    const pwk_arrays& arr, std::int32_t mmi, std::int32_t mmr, std::string& errmes) {
    const i64 N = n;
    auto& ikeep1 = *arr.ikeep1;
    vtrew(pwkun, errmes);
    write_header(pwkun, "PIV1", errmes);
    write_header(pwkun, "MA48", errmes);
    wr1i1b(pwkun, cap(arr.mmnz48, arr.eqrow->size()), *arr.eqrow, 1, info4, mmi, blank_fill, errmes);
    wr1i1b(pwkun, cap(arr.mmnz2, arr.eqcol->size()), *arr.eqcol, 1, lhsnz, mmi, blank_fill, errmes);
    // The block count sits at position 6N+5 of the keep array. When the array is too short to have
    // that position, N+1 is substituted, which the range test below rejects.
    const i64 nb = 6 * N + 5 <= ikeep1.size() ? ikeep1(6 * N + 5) : N + 1;
    if (nb > N || nb < 1) {
        fail("E-NumDiagBlocks problem", errmes);
        return;
    }
    // Length of the part of the keep array worth saving. With N = 4 and nb = 2 it is 24 + 6 + 2 =
    // 32 values; the reader recomputes this to check the count it finds.
    const auto nkeep1 = static_cast<std::int32_t>(6 * N + 3 * nb + 2);
    write_header(pwkun, "IKP1", errmes);
    wr1i1b(pwkun, cap(arr.dkeep1, ikeep1.size()), ikeep1, 1, nkeep1, mmi, blank_fill, errmes);
    wr1r1b(pwkun, cap(arr.mmnz48, arr.eqcoef->size()), *arr.eqcoef, 1, info4, mmr, blank_fill, errmes);
    if (scaleq) {
        wr1r1b(pwkun, cap(arr.dscal, arr.rscal->size()), *arr.rscal, 1, n, mmr, blank_fill, errmes);
        wr1r1b(pwkun, cap(arr.dscal, arr.cscal->size()), *arr.cscal, 1, n, mmr, blank_fill, errmes);
    }
    write_header(pwkun, "LH2 ", errmes);
    // Reached only when the block count was accepted; the early return above leaves this flag as
    // it was.
    kxpiv2lh2::piv2lh2valid = false;
}

// Each count read back is checked against another one before it is relied on. The arrays, lhsnz
// and lhnzor are filled along the way, so after a failed check they already hold data from the
// file.
void read_pwk_file(std::int32_t pwkun, std::int32_t n, bool scaleq, const pwk_arrays& arr, std::int32_t& lhsnz,
                   std::int32_t& lhnzor, std::string& errmes) {
    const i64 N = n;
    std::string& tf = vtbas1_variables::tfilpb;
    std::string head;
    vtrew(pwkun, errmes);
    posfil(pwkun, "PIV1", tf, errmes);
    if (!read_header(pwkun, head, errmes)) return;
    if (head != "MA48") return (void)fail("E-THEAD should be MA48", errmes);
    std::int32_t n1 = 0, n2 = 0, n3 = 0;
    rd1i1b(pwkun, cap(arr.mmnz48, arr.eqrow->size()), *arr.eqrow, 1, n2, blank_fill, tf, errmes);
    rd1i1b(pwkun, cap(arr.mmnz2, arr.eqcol->size()), *arr.eqcol, 1, n1, blank_fill, tf, errmes);
    lhsnz = lhnzor = n1;
    // Saved here because n1 is reused below for the length of the keep array, while the final loop
    // still needs the number of map entries.
    const std::int32_t nentries = n1;
    if (!read_header(pwkun, head, errmes)) return;
    tf = head;
    if (head != "IKP1") return (void)fail("E-Expect IKP1 here", errmes);
    auto& ikeep1 = *arr.ikeep1;
    rd1i1b(pwkun, cap(arr.dkeep1, ikeep1.size()), ikeep1, 1, n1, blank_fill, tf, errmes);
    // At least 6N+5 values must have been read, or the block count used in the next test would not
    // come from the file.
    if (n1 <= 6 * N + 4) return (void)fail("E-N1 problem", errmes);
    if (n1 != 6 * N + 3 * i64(ikeep1(6 * N + 5)) + 2) return (void)fail("nkeep1 is not equal n1", errmes);
    r1r1bd(pwkun, cap(arr.mmnz48, arr.eqcoef->size()), "MMNZ48", *arr.eqcoef, 1, n3, blank_fill, tf, errmes);
    // Row numbers and coefficients describe the same stored entries, so their counts have to
    // agree.
    if (n3 != n2) return (void)fail("n2 is not equal n3", errmes);
    if (scaleq) {
        r1r1bd(pwkun, cap(arr.dscal, arr.rscal->size()), "DSCAL", *arr.rscal, 1, n3, blank_fill, tf, errmes);
        if (n3 != n) return (void)fail("totrow is not equal n3", errmes);
        r1r1bd(pwkun, cap(arr.dscal, arr.cscal->size()), "DSCAL", *arr.cscal, 1, n3, blank_fill, tf, errmes);
        if (n3 != n) return (void)fail("totrow is not equal n3", errmes);
    }
    // Our own work file, but still checked before the solve indexes with it: the factor
    // description and the map of every entry into the stored values.
    bool ok = lu_factors_consistent(n, n2, arr.eqrow->data(), ikeep1.data(), n1);
    if (ok) {
        // Position 6N+2 of the keep array holds one more than the number of stored values, which
        // gives the upper limit for the map. It is read after the factor description has passed
        // its own check.
        const i64 newne = i64(ikeep1(6 * N + 2)) - 1;
        const std::int32_t* jcn = arr.eqcol->data();
        for (i64 k = 0; ok && k < nentries; ++k) {
            // The first map element may carry a sign, so its magnitude is tested: -7 counts as 7.
            // A negative value at a later position fails the range test.
            const i64 p = k == 0 ? std::llabs(jcn[0]) : jcn[k];
            ok = p >= 1 && p <= newne;
        }
    }
    if (!ok) return (void)fail("E-Inconsistent factor description on PWK file", errmes);
    vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0, " (Read LU decomposition from PWK file.)");
}

}  // namespace kxsim_vt
