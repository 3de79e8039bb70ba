// rdeq4: the equation matrix of the Equations file.
#include "linearsolution/equations_matrix.hpp"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "closure/solution_records.hpp"
#include "headerarray/counted_records.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/typed_get_put.hpp"
#include "linearsolution/lhs_matrix.hpp"
#include "linearsolution/work_records.hpp"
#include "runtime/failure_reports.hpp"
#include "runtime/m_str.hpp"
#include "runtime/termination.hpp"
#include "runtime/vt_callinfo.hpp"
#include "runtime/vt_output.hpp"
#include "runtime/vtbas1_variables.hpp"

namespace {

using i64 = std::int64_t;
constexpr std::string_view rout = "RDEQ4 ";

bool failed(const std::string& errmes) { return !errmes.empty() && errmes[0] == 'E'; }

void stop(std::string_view text, std::int32_t cls, std::string& errmes) {
    errmes = text;
    termination::error_stop(rout, errmes, cls);
}

// A failed coded check (its explanation written, errmes the decoded position) or a failure a
// reader returned stops the run here, as a user error.
bool stopped(bool fault, std::string& errmes) {
    if (fault) termination::error_stop(rout, errmes, termination::user_err_id);
    return fault;
}

// A header-array Equations file holds each array as a matrix of one column: the values of a
// second column would be read past without a word, and a matrix of no columns would leave the
// array as it was. Whether ncols is 1; otherwise the run stops.
bool one_column(std::string_view header, std::int32_t ncols, std::string& errmes) {
    if (ncols == 1) return true;
    stop("E-Header " + std::string(header) + " of the Equations file has " + std::to_string(ncols) +
             " columns instead of 1",
         termination::user_err_id, errmes);
    return false;
}

// A declared size never beyond the array's own.
std::int32_t room(std::int32_t declared, i64 size) {
    return static_cast<std::int32_t>(std::max<i64>(0, std::min<i64>(declared, size)));
}

// Whether some row number of n lies outside 1..nequat. The scan runs from the end, where the
// rows just read still lie in the cache. A copy for processors with AVX2: the scan is bound by its
// instructions more than by memory (6.4M rows from memory 1.3 ms in 4-lane steps, 0.9 in 8-lane
// steps, 0.6 from the cache).
__attribute__((target_clones("avx2", "default"))) bool row_outside(const std::int32_t* rows, i64 n,
                                                                   std::int32_t nequat) {
    const auto neq = static_cast<std::uint32_t>(std::max(nequat, 0));
    std::uint32_t bad = 0;
#pragma omp simd reduction(| : bad)
    for (i64 k = n - 1; k >= 0; --k) bad |= static_cast<std::uint32_t>(static_cast<std::uint32_t>(rows[k]) - 1u >= neq);
    return bad != 0;
}

// Whether some pointer of n is below 1 or beyond the one after it (ptr[n] closes them).
bool pointers_out_of_order(const std::int32_t* ptr, i64 n) {
    std::uint32_t bad = 0;
    for (i64 k = 0; k < n; ++k) bad |= static_cast<std::uint32_t>((ptr[k] < 1) | (ptr[k] > ptr[k + 1]));
    return bad != 0;
}

// Whether some row lies outside the equations (rows_out) and whether some column pointer is out
// of order (ptrs_out), over parts of many rows and pointers shared among threads where the process
// may run on more than one processor (one alone takes rows from memory at about 1 ms for 6.4M),
// the last part of the rows first and the pointers after them.
struct matrix_faults {
    bool rows_out = false, ptrs_out = false;
};
matrix_faults faults_shared(const std::int32_t* rows, i64 n, std::int32_t nequat, const std::int32_t* ptr,
                            i64 np) {
    constexpr i64 part = i64{1} << 20;
    const i64 row_parts = (n + part - 1) / part, ptr_parts = (np + part - 1) / part;
    const i64 parts = row_parts + ptr_parts;
    if (parts < 2 || omp_get_max_threads() < 2)
        return {row_outside(rows, n, nequat), pointers_out_of_order(ptr, np)};
    std::vector<std::uint8_t> bad(static_cast<std::size_t>(parts));
    lhs_threads::share_chunks(parts, [&](i64 c, int) {
        if (c < row_parts) {
            const i64 from = (row_parts - 1 - c) * part;
            bad[static_cast<std::size_t>(c)] = row_outside(rows + from, std::min(part, n - from), nequat);
        } else {
            const i64 from = (c - row_parts) * part;
            bad[static_cast<std::size_t>(c)] = pointers_out_of_order(ptr + from, std::min(part, np - from));
        }
    });
    const auto first_ptr = bad.begin() + row_parts;
    return {std::find(bad.begin(), first_ptr, 1) != first_ptr,
            std::find(first_ptr, bad.end(), 1) != bad.end()};
}

}  // namespace

void rdeq4(std::int32_t eqsuni, const rdeq4_limits& lim, std::int32_t entst, std::int32_t ptrst, rdeq4_model& mod,
           vt::array1<float>& a, vt::array1<std::int32_t>& irn, vt::array1<std::int32_t>& colptr,
           std::string& errmes) {
    using m_str::str_from_int;
    vt_callinfo::scope ci("RDEQ4");
    std::string readtype;
    vtflwt("rd", eqsuni, readtype, errmes);
    const bool ha = readtype == "ha";
    if (stopped(tstlei_explain(1, entst, "E 1  80", errmes), errmes)) return;
    if (stopped(tstlei_explain(1, ptrst, "E 1  90", errmes), errmes)) return;

    // Model record and variables.
    rmodel(eqsuni, true, readtype, mod.model, mod.versio, mod.modeli, errmes);
    std::int32_t mmcomp = 0;
    rdvars(eqsuni, true, readtype, lim.mmvnme, lim.name1, mmcomp, mod.nvar, mod.var, mod.ncomp, errmes);
    if (stopped(failed(errmes), errmes)) return;
    mod.totnum = 0;
    for (std::int32_t v = 1; v <= mod.nvar; ++v) mod.totnum += mod.ncomp(v);
    const i64 totnum = mod.totnum;
    if (i64(lim.mmtcol) < ptrst + totnum - 1 || colptr.size() < ptrst + totnum)
        return stop("E-MMTCOL too small", termination::prog_err_id, errmes);

    // Number of equations.
    std::string& tf = vtbas1_variables::tfilpb;
    if (!ha) {
        posfil(eqsuni, "NROW", tf, errmes);
        std::string rec;
        if (!linsol_records::read_record(rout, eqsuni, rec, 8, errmes)) return;
        if (stopped(tsteqc_explain(rec.substr(0, 4), "    ", "E 2 115", errmes), errmes)) return;
        std::memcpy(&mod.nequat, rec.data() + 4, 4);
    } else {
        vt::array1<std::int32_t> nrow(1, 0);
        std::string lname;
        getimc(eqsuni, "NROW", nrow, 1, 1, 1, 1, lname, errmes);
        if (stopped(failed(errmes), errmes)) return;
        mod.nequat = nrow(1);
    }
    if (lim.mmtote < mod.nequat) return stop("E-MMTOTE too small", termination::prog_err_id, errmes);
    vt_output::vt_to_out_5(vt_output::out_mode::terminal, 0, " The model has ", m_str::str_from_int8(totnum),
                           " variables and ", str_from_int(mod.nequat), " equations.");

    // Values, rows and column pointers.
    const std::int32_t llicn = room(lim.llicn, a.size()), llirn = room(lim.llirn, irn.size());
    const std::int32_t mmtcol = room(lim.mmtcol, colptr.size() - 1);
    std::int32_t nrows = 0, ncptr = 0;
    if (!ha) {
        posfil(eqsuni, "NONZ", tf, errmes);
        r1r1bd(eqsuni, llicn, lim.name4, a, entst, mod.totnz, "    ", tf, errmes);
        posfil(eqsuni, "RPOS", tf, errmes);
        r1i1bd(eqsuni, llirn, lim.name5, irn, entst, nrows, "    ", tf, errmes);
    } else {
        std::string lname;
        std::int32_t nc = 0;
        getrvn(eqsuni, "NONZ", a, llicn, entst, mod.totnz, nc, lname, errmes);
        if (!one_column("NONZ", nc, errmes)) return;
        getivn(eqsuni, "RPOS", irn, llirn, entst, nrows, nc, lname, errmes);
        if (!one_column("RPOS", nc, errmes)) return;
    }
    if (stopped(tsteqi_explain(nrows, mod.totnz, "E 2 120", errmes), errmes)) return;
    const i64 nz = mod.totnz;
    // The readers have stopped already when the values do not fit.
    if (nz < 0 || entst - 1 + nz > std::min(a.size(), irn.size())) return;
    if (!ha) {
        posfil(eqsuni, "CPTR", tf, errmes);
        r1i1bd(eqsuni, mmtcol, lim.name6, colptr, ptrst, ncptr, "    ", tf, errmes);
    } else {
        std::string lname;
        std::int32_t nc = 0;
        getivn(eqsuni, "CPTR", colptr, mmtcol, ptrst, ncptr, nc, lname, errmes);
        if (!one_column("CPTR", nc, errmes)) return;
    }
    // totnum fits in 32 bits here (it is within mmtcol).
    if (stopped(tsteqi_explain(ncptr, static_cast<std::int32_t>(totnum), "E 4 130", errmes), errmes)) return;
    colptr(ptrst + totnum) = static_cast<std::int32_t>(nz + 1);

    // Every row inside the equations, every column pointer inside the values, in order; the
    // place of a fault is looked for only when there is one.
    const std::int32_t* ptr = colptr.data() + (ptrst - 1);
    const matrix_faults faults = faults_shared(irn.data() + (entst - 1), nz, mod.nequat, ptr, totnum);
    for (i64 i = entst; faults.rows_out && i <= entst + nz - 1; ++i) {
        if (irn(i) >= 1 && irn(i) <= mod.nequat) continue;
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               "\\\\n **STOP because a row is out of range.");
        vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, " When I = ", m_str::str_from_int8(i),
                               " IRN(I) = ", str_from_int(irn(i)));
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0, " but number of equations is ",
                               str_from_int(mod.nequat), ".\\\\n");
        return stop("E--TYPE: 2", termination::user_err_id, errmes);
    }
    for (i64 j = ptrst; faults.ptrs_out && j <= ptrst + totnum - 1; ++j) {
        if (colptr(j) >= 1 && colptr(j) <= colptr(j + 1)) continue;
        vt_output::vt_to_out_1(vt_output::out_mode::terminal, 0,
                               " **STOP because inconsistent column pointer (COLPTR) input.");
        vt_output::vt_to_out_4(vt_output::out_mode::terminal, 0, " When I = ", m_str::str_from_int8(j),
                               " COLPTR(I) = ", str_from_int(colptr(j)));
        vt_output::vt_to_out_3(vt_output::out_mode::terminal, 0,
                               " but COLPTR(I+1) = ", str_from_int(colptr(j + 1)), ".\\\\n");
        return stop("E--TYPE: 2", termination::user_err_id, errmes);
    }
    if (entst > 1)
        for (i64 j = ptrst; j <= ptrst + totnum; ++j) colptr(j) += entst - 1;
}
