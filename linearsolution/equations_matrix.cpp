// rdeq4: the equation matrix of the Equations file.
#include "linearsolution/equations_matrix.hpp"

#include <algorithm>
#include <cstring>

#include "closure/solution_records.hpp"
#include "headerarray/counted_records.hpp"
#include "headerarray/file_metadata.hpp"
#include "headerarray/header_lookup.hpp"
#include "headerarray/typed_get_put.hpp"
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

bool coded_stop(const std::string& errmes) { return !errmes.empty() && errmes[0] == 'E'; }

void stop(std::string_view text, std::int32_t cls, std::string& errmes) {
    errmes = text;
    termination::error_stop(rout, errmes, cls);
}

// A declared size never beyond the array's own.
std::int32_t room(std::int32_t declared, i64 size) {
    return static_cast<std::int32_t>(std::max<i64>(0, std::min<i64>(declared, size)));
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
    tstlei(1, entst, "E 1  80", errmes);
    if (coded_stop(errmes)) return;
    tstlei(1, ptrst, "E 1  90", errmes);
    if (coded_stop(errmes)) return;

    // Model record and variables.
    rmodel(eqsuni, true, readtype, mod.model, mod.versio, mod.modeli, errmes);
    std::int32_t mmcomp = 0;
    rdvars(eqsuni, true, readtype, lim.mmvnme, lim.name1, mmcomp, mod.nvar, mod.var, mod.ncomp, errmes);
    if (coded_stop(errmes)) return;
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
        tsteqc(rec.substr(0, 4), "    ", "E 2 115", errmes);
        if (coded_stop(errmes)) return;
        std::memcpy(&mod.nequat, rec.data() + 4, 4);
    } else {
        vt::array1<std::int32_t> nrow(1, 0);
        std::string lname;
        getimc(eqsuni, "NROW", nrow, 1, 1, 1, 1, lname, errmes);
        if (coded_stop(errmes)) return;
        mod.nequat = nrow(1);
    }
    if (lim.mmtote < mod.nequat) return stop("E-MMTOTE too small", termination::prog_err_id, errmes);
    vt_output::vt_to_out_5('t', 0, " The model has ", m_str::str_from_int8(totnum), " variables and ",
                           str_from_int(mod.nequat), " equations.");

    // Values, rows and column pointers.
    const std::int32_t llicn = room(lim.llicn, a.size()), llirn = room(lim.llirn, irn.size());
    const std::int32_t mmtcol = room(lim.mmtcol, colptr.size() - 1);
    std::int32_t nrows = 0, ncptr = 0;
    if (!ha) {
        posfil(eqsuni, "NONZ", tf, errmes);
        r1r1bd(eqsuni, llicn, lim.name4, a, entst, mod.totnz, "    ", tf, errmes);
        posfil(eqsuni, "RPOS", tf, errmes);
        r1i1bd(eqsuni, llirn, lim.name5, irn, entst, nrows, "    ", tf, errmes);
        tsteqi(nrows, mod.totnz, "E 2 120", errmes);
        if (coded_stop(errmes)) return;
        posfil(eqsuni, "CPTR", tf, errmes);
        r1i1bd(eqsuni, mmtcol, lim.name6, colptr, ptrst, ncptr, "    ", tf, errmes);
    } else {
        std::string lname;
        std::int32_t nc = 0;
        getrvn(eqsuni, "NONZ", a, llicn, entst, mod.totnz, nc, lname, errmes);
        getivn(eqsuni, "RPOS", irn, llirn, entst, nrows, nc, lname, errmes);
        tsteqi(nrows, mod.totnz, "E 2 120", errmes);
        if (coded_stop(errmes)) return;
        getivn(eqsuni, "CPTR", colptr, mmtcol, ptrst, ncptr, nc, lname, errmes);
    }
    if (i64(ncptr) != totnum) {
        tsteqi(ncptr, static_cast<std::int32_t>(std::min<i64>(totnum, 2147483647)), "E 4 130", errmes);
        if (coded_stop(errmes)) return;
        return stop("E 4 130", termination::user_err_id, errmes);
    }
    const i64 nz = mod.totnz;
    colptr(ptrst + totnum) = static_cast<std::int32_t>(nz + 1);

    // Every row inside the equations, every column pointer inside the values, in order.
    for (i64 i = entst; i <= entst + nz - 1; ++i) {
        if (irn(i) >= 1 && irn(i) <= mod.nequat) continue;
        vt_output::vt_to_out_1('t', 0, "\\\\n **STOP because a row is out of range.");
        vt_output::vt_to_out_4('t', 0, " When I = ", m_str::str_from_int8(i), " IRN(I) = ", str_from_int(irn(i)));
        vt_output::vt_to_out_3('t', 0, " but number of equations is ", str_from_int(mod.nequat), ".\\\\n");
        return stop("E--TYPE: 2", termination::user_err_id, errmes);
    }
    for (i64 j = ptrst; j <= ptrst + totnum - 1; ++j) {
        if (colptr(j) >= 1 && colptr(j) <= colptr(j + 1)) continue;
        vt_output::vt_to_out_1('t', 0, " **STOP because inconsistent column pointer (COLPTR) input.");
        vt_output::vt_to_out_4('t', 0, " When I = ", m_str::str_from_int8(j), " COLPTR(I) = ", str_from_int(colptr(j)));
        vt_output::vt_to_out_3('t', 0, " but COLPTR(I+1) = ", str_from_int(colptr(j + 1)), ".\\\\n");
        return stop("E--TYPE: 2", termination::user_err_id, errmes);
    }
    if (entst > 1)
        for (i64 j = ptrst; j <= ptrst + totnum; ++j) colptr(j) += entst - 1;
}
